#include "deskora/model/last_cfg.h"

#include "deskora/model/console_state.h"
#include "deskora/model/file_io.h"
#include "deskora/model/files.h"
#include "deskora/model/lock.h"
#include "deskora/model/show_build.h"

namespace {

constexpr std::size_t kLineMax = 80;

std::string LastCfgPath() { return Files_BuildPath(kRootProgram, kDataFolderArg, "LAST", "CFG"); }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string LastCfg_ParseName(std::string_view text) {
  std::string_view line = text.substr(0, text.find('\n'));
  line = line.substr(0, kLineMax);
  std::size_t start = 0;
  while (start < line.size() && IsSpace(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !IsSpace(line[end]) && line[end] != '\0') ++end;
  std::string word(line.substr(start, end - start));
  if (word.empty() || word.size() > kShowNameMax || !Files_IsSafeName(word)) {
    return kDefaultShowName;
  }
  return word;
}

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

void Files_ReadLastShow() { State_SetName(StateKey::ShowName, 0, LastCfg_Read()); }

void Files_WriteLastShow() {
  if (Lock_GetFlag(1) != 0) return;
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
