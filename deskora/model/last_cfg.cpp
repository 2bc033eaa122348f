#include "deskora/model/last_cfg.h"

#include "deskora/model/console_state.h"
#include "deskora/model/file_io.h"
#include "deskora/model/files.h"
#include "deskora/model/lock.h"
#include "deskora/model/operator.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_file.h"
#include "platform/sys/files.h"

namespace {

constexpr std::size_t kLineMax = 80;

std::string LastCfgPath() { return Files_BuildPath(kRootProgram, kDataFolderArg, "LAST", "CFG"); }

// The show name came from LAST.CFG (not the default of a missing or unusable file).
bool g_named = false;
// A stand-in show is open in place of the one LAST.CFG names: the file keeps naming it until
// the operator loads or saves a show.
bool g_keep_naming = false;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::optional<std::string> LastCfg_NamedShow(std::string_view text) {
  const plat::sys::TextLines lines = plat::sys::SplitTextLines(text);
  if (lines.lines.empty()) return std::nullopt;
  const std::string_view line = lines.lines.front().substr(0, kLineMax);
  std::size_t start = 0;
  while (start < line.size() && IsSpace(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !IsSpace(line[end]) && line[end] != '\0') ++end;
  std::string word(line.substr(start, end - start));
  if (word.empty() || word.size() > kShowNameMax || !Files_IsSafeName(word)) return std::nullopt;
  return word;
}

std::string LastCfg_ParseName(std::string_view text) { return LastCfg_NamedShow(text).value_or(kDefaultShowName); }

std::string LastCfg_Read() {
  auto text = fileio::ReadUpTo(LastCfgPath(), kLineMax + 1);
  if (!text) return kDefaultShowName;
  return LastCfg_ParseName(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
}

bool LastCfg_Write(const std::string& name) {
  fileio::AtomicFile file;
  std::string line = name + "\n";
  return file.Open(LastCfgPath()) && file.Write(line.data(), line.size()) && file.Commit();
}

void Files_ReadLastShow() {
  g_named = false;
  Show_NoneOpen();
  const std::string path = LastCfgPath();
  auto text = fileio::ReadUpTo(path, kLineMax + 1);
  std::optional<std::string> name;
  if (text) name = LastCfg_NamedShow(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  g_named = name.has_value();
  State_SetName(StateKey::ShowName, 0, name.value_or(kDefaultShowName));
  if (name || path.empty() || !fileio::Exists(path)) return;
  // A file there that names no show (empty, cut, or garbage) is kept for a look, and said.
  fileio::Operation op(fileio::Op::LastShow);
  const std::string kept = Files_KeepAside(kRootProgram, "LAST", "CFG");
  const std::string why = !text ? "it cannot be read" : text->empty() ? "it is empty" : "its first line is no show name";
  Operator_Notice("LAST.CFG names no show (" + why + "): it is " + (kept.empty() ? "left as it is" : "kept as " + kept) +
                      ", and show " + std::string(kDefaultShowName) + " is opened in its place",
                  kMsgIconWarning);
}

bool LastCfg_NamesOpenedShow() { return g_named; }
void LastCfg_KeepNaming(bool on) { g_keep_naming = on; }
bool LastCfg_KeepsNaming() { return g_keep_naming; }

void Files_WriteLastShow() {
  if (Lock_GetFlag(1) != 0) return;
  // A show opened in place of the one LAST.CFG names leaves it naming that one.
  if (g_keep_naming || Show_IsNameless()) return;
  if (!LastCfg_Write(State_GetName(StateKey::ShowName, 0))) Files_ReportWriteError(LastCfgPath());
}

void Files_LoadLastShowAtInit() { Files_ReadLastShow(); }

void Files_SaveLastShowAtExit() {
  fileio::Operation op(fileio::Op::LastShow);
  // A show that never got its file leaves LAST.CFG naming the show before it.
  const std::string show = State_GetName(StateKey::ShowName, 0);
  // Nor one whose last whole save failed: the show of that name on disk is not the one that
  // was open.
  if (Show_NeedsWholeSave(show)) return;
  if (Files_ShowFileExists(kFileTypeShow, kRootProgram, show, show)) Files_WriteLastShow();
}
