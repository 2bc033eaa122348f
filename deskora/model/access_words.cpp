#include "deskora/model/access_words.h"

#include <initializer_list>
#include <optional>

#include "deskora/model/operator.h"
#include "platform/sys/settings.h"

namespace {

constexpr const char* kKey = "Deskora";
constexpr std::size_t kAboutLength = 6;
constexpr std::size_t kSystemSetupMax = 15;

// Pieces put end to end.
std::string Sentence(std::initializer_list<std::string> pieces) {
  std::string out;
  for (const std::string& p : pieces) out += p;
  return out;
}

struct Word {
  const char* setting;
  const char* fallback;
  std::optional<std::string> set;  // as configured, in capitals
  std::string in_force;
  std::string refusal;  // why the setting is refused, "" when it is not

  void Refuse(const std::string& why) {
    refusal = Sentence({setting, " \"", *set, "\" refused: ", why, "."});
    in_force = fallback;
  }
  bool Taken() const { return set && refusal.empty(); }
};

// Only a-z is raised: the typed letters are A-Z.
std::string Capitals(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool LettersOnly(const std::string& s) {
  for (char c : s)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

Word Read(const char* setting, const char* fallback) {
  Word w{setting, fallback, std::nullopt, fallback, {}};
  if (auto v = plat::sys::ReadStringSetting(kKey, setting)) {
    w.set = Capitals(*v);
    w.in_force = *w.set;
  }
  return w;
}

// The letters typed after a word's first one that would start a word anew.
std::optional<char> LaterFirstLetter(const std::string& word, char a, char b) {
  for (std::size_t i = 1; i < word.size(); ++i)
    if (word[i] == a || word[i] == b) return word[i];
  return std::nullopt;
}

struct AboutWords {
  Word setup = Read("Setup access word", "GALTER");
  Word update = Read("Update access word", "BROMEX");

  AboutWords() {
    for (Word* w : {&setup, &update})
      if (w->set && (w->set->size() != kAboutLength || !LettersOnly(*w->set))) w->Refuse("it is not six letters A-Z");
    // A refusal brings a default back, which the other word must then suit too.
    for (bool changed = true; changed;) {
      changed = false;
      for (Word* w : {&setup, &update}) {
        const Word& other = w == &setup ? update : setup;
        if (!w->Taken()) continue;
        if (auto c = LaterFirstLetter(w->in_force, w->in_force.front(), other.in_force.front())) {
          w->Refuse(Sentence({"it holds ", {*c}, " after its first letter, and ", {*c}, " starts an access word"}));
          changed = true;
        }
      }
      // A default the other word's first letter would cut short.
      for (Word* w : {&setup, &update}) {
        const Word& other = w == &setup ? update : setup;
        const char first = w->in_force.front();
        if (!w->Taken() || !LaterFirstLetter(other.in_force, first, first)) continue;
        w->Refuse(Sentence({"its first letter ", {first}, " comes later in the ", w == &setup ? "update" : "setup",
                            " access word"}));
        changed = true;
      }
      // The same word twice: the box takes it as the setup word, and the update is lost.
      if (setup.in_force == update.in_force) {
        Word& w = update.Taken() ? update : setup;
        if (w.Taken()) {
          w.Refuse(Sentence({"it is the ", &w == &update ? "setup" : "update", " access word"}));
          changed = true;
        }
      }
    }
  }
};

Word SystemSetupWord() {
  Word w = Read("System setup access word", "TAVU");
  if (!w.set) return w;
  if (w.set->empty() || w.set->size() > kSystemSetupMax || !LettersOnly(*w.set))
    w.Refuse("it is not 1 to 15 letters A-Z");
  else if (w.set->find(w.set->front(), 1) != std::string::npos)
    w.Refuse(Sentence({"it holds ", {w.set->front()}, " again after its first letter"}));
  return w;
}

}  // namespace

AboutAccessWords AccessWords_About() {
  const AboutWords words;
  return {words.setup.in_force, words.update.in_force};
}

std::string AccessWords_SystemSetup() { return SystemSetupWord().in_force; }

std::vector<std::string> AccessWords_Refusals() {
  const AboutWords about;
  std::vector<std::string> out;
  for (const Word& w : {about.setup, about.update, SystemSetupWord()})
    if (!w.refusal.empty()) out.push_back(w.refusal);
  return out;
}

void AccessWords_CheckAtStart() {
  const std::vector<std::string> refusals = AccessWords_Refusals();
  if (refusals.empty()) return;
  std::string text;
  for (const std::string& r : refusals) text += r + " ";
  // The box ends the text with its own mark.
  text += refusals.size() == 1 ? "Its default stays in force" : "Their defaults stay in force";
  // Held with the start's other notices: the show is loaded and the surface and MIDI run
  // under its box.
  Operator_Notice(text, kMsgIconWarning);
}
