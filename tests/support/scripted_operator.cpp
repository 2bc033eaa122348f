#include "tests/support/scripted_operator.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "deskora/model/operator.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_hooks.h"
#include "tests/support/text_entry_seam.h"

namespace {

// The button that gives each answer of a modal box; null: the close box.
using ButtonFor = const char* (*)(int answer);
const char* OkButton(int answer) { return answer == 1 ? "BtnOK" : nullptr; }
const char* OkCancelButton(int answer) { return answer == 1 ? "BtnOK" : "BtnCancel"; }
const char* SaveAllButton(int answer) {
  static constexpr const char* kButtons[] = {"BtnCancel", "BtnOK", "BtnYes", "BtnNo", "BtnNoAll"};
  return answer >= 0 && answer < 5 ? kButtons[answer] : nullptr;
}

// What the box answers when `answer` is given by its button, or by its close box (0).
int DirectAnswer(int answer, ButtonFor button_for) {
  const char* button = button_for(answer);
  if (button == nullptr) return 0;
  const std::string name = button;
  if (name == "BtnCancel") return 0;
  if (name == "BtnOK") return 1;
  return answer;  // the save-all box's own buttons answer as queued
}

enum Modal { kOk, kOkCancel, kSaveAll, kListOkCancel, kModalCount };

struct State {
  // The boxes installed before the scripted operator; null when the program links none.
  const OperatorBoxes* boxes = nullptr;
  std::vector<std::string> calls;
  std::vector<std::string> asked;
  std::deque<int> answers;
  // Modal boxes of each kind open now: a question asked again from inside its own box
  // takes no answer (the open box answers it at once).
  int open[kModalCount] = {};
  // The text entries installed before the scripted operator; null when the program links none.
  const OperatorTextEntries* entries = nullptr;
  std::vector<std::string> text_calls;
  std::deque<std::optional<std::string>> text_answers;
  // The three entries share one popup.
  int text_open = 0;
};

// Never destroyed: a box may be shown while the program ends.
State& S() {
  static State* s = new State;
  return *s;
}

// The program records as it runs (the busy notice every updating pass): only the newest
// calls are kept.
void KeepNewest(std::vector<std::string>& record) {
  constexpr std::size_t kMax = 10000;
  if (record.size() >= kMax) record.erase(record.begin(), record.begin() + kMax / 2);
}

void Record(std::string call) {
  KeepNewest(S().calls);
  S().calls.push_back(std::move(call));
}

// A modal box: `asked` is what the record reports as its question; `show` shows the real box.
template <class Show>
int Ask(Modal kind, const std::string& call, const std::string& asked, ButtonFor button_for, Show show) {
  State& s = S();
  Record(call);
  KeepNewest(s.asked);
  s.asked.push_back(asked);
  if (s.boxes == nullptr) {
    if (s.answers.empty()) return 1;
    const int answer = s.answers.front();
    s.answers.pop_front();
    return DirectAnswer(answer, button_for);
  }
  if (s.open[kind] == 0 && !s.answers.empty() && plat::ui::PendingModalScripts() == 0) {
    const char* button = button_for(s.answers.front());
    s.answers.pop_front();
    plat::ui::PushModalScript([button](plat::ui::ModalContext& c) {
      if (button == nullptr || !c.Click(button)) c.Close();
    });
  }
  ++s.open[kind];
  const int result = show(*s.boxes);
  --s.open[kind];
  return result;
}

int Ok(const std::string& text, int icon) {
  return Ask(kOk, "MsgBox_Ok " + text, text, OkButton, [&](const OperatorBoxes& b) { return b.ok(text, icon); });
}

int OkCancel(const std::string& text, int icon) {
  return Ask(kOkCancel, "MsgBox_OkCancel " + text, text, OkCancelButton,
             [&](const OperatorBoxes& b) { return b.ok_cancel(text, icon); });
}

int SaveAll(const std::string& text, int icon) {
  return Ask(kSaveAll, "MsgBox_SaveAll " + text, text, SaveAllButton,
             [&](const OperatorBoxes& b) { return b.save_all(text, icon); });
}

int ListOkCancel(const std::vector<std::string>& lines, int icon) {
  std::string joined;
  for (const auto& l : lines) joined += (joined.empty() ? "" : "\n") + l;
  return Ask(kListOkCancel, "MsgBox_ListOkCancel " + std::to_string(lines.size()), joined, OkCancelButton,
             [&](const OperatorBoxes& b) { return b.list_ok_cancel(lines, icon); });
}

int Wait(const std::string& text, int icon, int state) {
  Record("MsgBox_Wait " + text + " " + std::to_string(state));
  return S().boxes ? S().boxes->wait(text, icon, state) : 0;
}

int Flash(const std::string& text, int icon, int lamp) {
  Record("MsgBox_Flash " + text + " " + std::to_string(icon) + " " + std::to_string(lamp));
  return S().boxes ? S().boxes->flash(text, icon, lamp) : 0;
}

int Progress(const std::string& text, int icon, int value) {
  Record("MsgBox_Progress " + text + " " + std::to_string(value));
  return S().boxes ? S().boxes->progress(text, icon, value) : 0;
}

int List(const std::vector<std::string>& lines, int icon) {
  Record("MsgBox_List " + std::to_string(lines.size()));
  return S().boxes ? S().boxes->list(lines, icon) : 0;
}

int ResetNotice(const std::string& text, int colour) {
  Record("MsgBox_Reset " + text);
  return S().boxes ? S().boxes->reset(text, colour) : 0;
}

// The platform's own box, scripted and recorded by the platform.
int PlainError(const std::string& text) {
  if (S().boxes) return S().boxes->plain_error(text);
  plat::ui::MessageBox(text, "Error", plat::ui::MsgButtons::Ok, plat::ui::MsgIcon::Error);
  return 1;
}

const OperatorBoxes kScripted{Ok, OkCancel, SaveAll, Wait, Flash, Progress, ListOkCancel, List, ResetNotice, PlainError};

// A text entry: `pick` chooses the real popup's entry of the same kind.
template <class Pick>
int EnterText(const char* entry, const std::string& caption, std::string& text, int max_length, int enabled,
              Pick pick) {
  State& s = S();
  KeepNewest(s.text_calls);
  s.text_calls.push_back(std::string(entry) + " " + caption);
  if (s.entries == nullptr) {
    if (s.text_answers.empty()) return 0;
    std::optional<std::string> answer = std::move(s.text_answers.front());
    s.text_answers.pop_front();
    if (!answer) return 0;
    text = max_length > 0 ? answer->substr(0, static_cast<std::size_t>(max_length)) : *answer;
    return 1;
  }
  if (s.text_open == 0 && !s.text_answers.empty() && plat::ui::PendingModalScripts() == 0) {
    std::optional<std::string> answer = std::move(s.text_answers.front());
    s.text_answers.pop_front();
    plat::ui::PushModalScript([answer](plat::ui::ModalContext& m) {
      if (answer) m.SetText("MaskEdit1", *answer);
      m.Click(answer ? "BtnOK" : "BtnCancel");
    });
  }
  ++s.text_open;
  const int result = pick(*s.entries)(caption, text, max_length, enabled);
  --s.text_open;
  return result;
}

int EnterPlainText(const std::string& caption, std::string& text, int max_length, int enabled) {
  return EnterText("Popup_EnterText", caption, text, max_length, enabled,
                   [](const OperatorTextEntries& e) { return e.text; });
}

int EnterFileName(const std::string& caption, std::string& text, int max_length, int enabled) {
  return EnterText("Popup_EnterFileName", caption, text, max_length, enabled,
                   [](const OperatorTextEntries& e) { return e.file_name; });
}

int EnterPassword(const std::string& caption, std::string& text, int max_length, int enabled) {
  return EnterText("Popup_EnterPassword", caption, text, max_length, enabled,
                   [](const OperatorTextEntries& e) { return e.password; });
}

const OperatorTextEntries kScriptedEntries{EnterPlainText, EnterFileName, EnterPassword};

void Install() {
  if (Operator_TextEntries() != &kScriptedEntries) {
    S().entries = Operator_TextEntries();
    Operator_SetTextEntries(&kScriptedEntries);
  }
  if (Operator_Boxes() == &kScripted) return;
  S().boxes = Operator_Boxes();
  Operator_SetBoxes(&kScripted);
}

// Before the first test, when every box the program links has installed itself.
class Installer : public ::testing::Environment {
 public:
  void SetUp() override { Install(); }
};
const bool g_installed_before_tests = (::testing::AddGlobalTestEnvironment(new Installer), true);

}  // namespace

namespace msgbox_seam {

const std::vector<std::string>& Calls() {
  Install();
  return S().calls;
}

std::vector<std::string> CallsNamed(const std::string& name) {
  Install();
  std::vector<std::string> out;
  for (const auto& c : S().calls)
    if (c == name || c.rfind(name + " ", 0) == 0) out.push_back(c);
  return out;
}

std::vector<std::string> TakeAskedTexts() {
  Install();
  std::vector<std::string> out;
  out.swap(S().asked);
  return out;
}

void QueueAnswers(std::vector<int> answers) {
  Install();
  S().answers.insert(S().answers.end(), answers.begin(), answers.end());
}

std::size_t PendingAnswers() { return S().answers.size(); }

void Reset() {
  Install();
  S().calls.clear();
  S().asked.clear();
  S().answers.clear();
}

}  // namespace msgbox_seam

namespace text_entry_seam {

std::vector<std::string> CallsNamed(const std::string& name) {
  Install();
  std::vector<std::string> out;
  for (const auto& c : S().text_calls)
    if (c.rfind(name + " ", 0) == 0) out.push_back(c);
  return out;
}

void QueueAnswers(std::vector<std::optional<std::string>> answers) {
  Install();
  for (auto& a : answers) S().text_answers.push_back(std::move(a));
}

std::size_t PendingAnswers() { return S().text_answers.size(); }

void Reset() {
  Install();
  S().text_calls.clear();
  S().text_answers.clear();
}

}  // namespace text_entry_seam
