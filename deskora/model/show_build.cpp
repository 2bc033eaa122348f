#include "deskora/model/show_build.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/files.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/lock.h"
#include "deskora/model/monitor.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/page_files.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_file.h"
#include "deskora/model/system_config_file.h"
#include "deskora/model/topology.h"

namespace {

constexpr int kStrips = 84;
constexpr int kIsolationItems = 17;
constexpr int kFaderLevelItem = 12;
constexpr int kMonitorLeft = 48;
constexpr int kMonitorRight = 49;
constexpr int kFollowerLeft = 80;
constexpr int kFollowerRight = 81;

void SetIsolation(int mix, bool fader_level) {
  for (int item = 0; item < kIsolationItems; ++item)
    State_SetAt(StateKey::RelaxMixes, mix, item, 0, item == kFaderLevelItem && !fader_level ? 0 : 1);
}

void SelectEveryStrip() {
  for (int s = kStrips - 1; s >= 0; --s) Sel_SetStrip(s, 1);
}

std::string PageName(int page) { return Page_GetText(page, PageSection::Header, 0, PageField::PageName); }

// A new show with one default page, in memory only.
void NewShowInMemory(const std::string& show, const std::string& page_name) {
  Show_NewDefaults(show, false);
  for (int rack = 0; rack < 64; ++rack)
    for (int slot = 0; slot < 4; ++slot) PageFx_Reset(rack, slot);
  PageInit_ResetPage(0, page_name);
  SelectEveryStrip();
  Hardware_Port().mark_fader_strips_dirty();
}

// Folders beside a show's while it is written whole: a '.' is never in a typed show name,
// so they neither meet a show nor appear in the show lists.
std::string WorkName(const std::string& show) { return show + ".NEW"; }
std::string AsideName(const std::string& show) { return show + ".OLD"; }

void RemoveFolder(const std::string& folder) {
  std::error_code ec;
  if (!folder.empty()) std::filesystem::remove_all(folder, ec);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void Show_CreateMonitorMixes() {
  const int current = Sel_GetPage();
  int s = 82;
  for (int i = 0; i < kStrips; ++i)
    if (PageObj_Get(current, objgroup::kStrips, i, objfield::kStripKind) == stripkind::kMonitor) {
      s = i;
      break;
    }
  const int live = PageBuf_Live();
  const int pair[2][2] = {{kMonitorLeft, kFollowerLeft}, {kMonitorRight, kFollowerRight}};
  for (int side = 0; side < 2; ++side) {
    const int mix = pair[side][0];
    const int follower = pair[side][1];
    Page_Set(live, PageSection::Mixes, mix, PageField::Owner, 0, 0, s);
    Page_Set(live, PageSection::Mixes, mix, PageField::SubIndex, 0, 0, follower);
    PageObj_Set(live, objgroup::kStrips, follower, objfield::kStripKind, stripkind::kMonitorFollower);
    PageObj_Set(live, objgroup::kStrips, follower, objfield::kStereoMember, side);
    SetIsolation(mix, false);
  }
  Page_SetText(current, PageSection::Strips, kFollowerLeft, PageField::ShortName, 0, 0, "MonL");
  Page_SetText(current, PageSection::Strips, kFollowerRight, PageField::ShortName, 0, 0, "MonR");
  for (int mix = 0; mix < kMonitorLeft; ++mix) {
    const int side = Page_Get(live, PageSection::Mixes, mix, PageField::SubIndex);
    if (side != kFollowerLeft && side != kFollowerRight) continue;
    Page_Set(live, PageSection::Mixes, mix, PageField::Owner, 0, 0, s);
    SetIsolation(mix, true);
  }
}

void Show_NewFromName(const std::string& show, const std::string& page_name) {
  NewShowInMemory(show, page_name);
  Show_SaveState(kRootProgram);
  PageFile_Save(Sel_GetPage(), kRootProgram, show, page_name);
  Monitor_ClearSoloInPlace();
  Screen_Port().refresh_after_page_change();
}

int Show_DeleteFolder(const std::string& show) {
  // An empty name would make the data folder itself the show folder.
  if (show.empty() || !Files_IsSafeName(show)) return 0;
  const std::string folder = Files_ShowFolderPath(kRootProgram, show);
  if (folder.empty()) return 0;
  bool left = false;
  if (DIR* dir = ::opendir(folder.c_str())) {
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
      const std::string path = folder + "/" + name;
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || ::unlink(path.c_str()) != 0) left = true;
    }
  }
  struct stat st {};
  if (::rmdir(folder.c_str()) != 0 && ::stat(folder.c_str(), &st) == 0) left = true;
  if (left) {
    Operator_Ok("Show " + show + " could not be deleted completely", 3);
    return 0;
  }
  Screen_Port().beep();
  return 1;
}

int Show_SaveAllPages(int root, int progress) {
  if (progress != 0) Operator_Progress("FILE SAVING..", 0, 0);
  Show_SaveState(root);
  SysCfg_Save(root);
  int all = 1;
  const int count = State_Get(StateKey::PageCount);
  for (int i = 0; i < count; ++i) {
    if (PageFile_Save(i, root, State_GetName(StateKey::ShowName, 0), PageName(i)) == 0) {
      all = 0;
      break;
    }
    if (progress != 0) Operator_Progress("FILE SAVING..", 0, (i + 1) * 100 / count);
  }
  if (progress != 0) Operator_Progress("FILE SAVING..", 0, -1);
  return all;
}

int Show_SaveWhole(int root, const std::string& progress) {
  if (Lock_IsCurrentShowLocked()) return 1;
  const std::string show = State_GetName(StateKey::ShowName, 0);
  const std::string folder = Files_ShowFolderPath(root, show);
  const std::string work = Files_ShowFolderPath(root, WorkName(show));
  const std::string aside = Files_ShowFolderPath(root, AsideName(show));
  if (folder.empty() || work.empty() || aside.empty() || !Files_CreateDataFolder()) {
    Files_ReportWriteError(folder.empty() ? show : folder);
    return 0;
  }
  // Left by a run that was stopped part way.
  RemoveFolder(work);
  RemoveFolder(aside);
  ::mkdir(work.c_str(), 0777);

  Operator_Progress(progress, 0, 0);
  const int count = State_Get(StateKey::PageCount);
  // Each page keeps its own name: the current page's recall may carry the live buffer's.
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(PageName(i));
  const int current = Sel_GetPage();
  if (PageBuf_Get(current) != nullptr) PageBuf_Recall(current, PageBuf_Live());
  bool all = IsFolder(work);
  for (int i = 0; all && i < count; ++i) {
    all = PageFile_Write(i, root, WorkName(show), names[static_cast<std::size_t>(i)]) == 1;
    if (all) Operator_Progress(progress, 0, (i + 1) * 100 / count);
  }
  // The pages replace the show's folder in one rename; the show file follows them.
  if (all && IsFolder(folder) && ::rename(folder.c_str(), aside.c_str()) != 0) all = false;
  if (all && ::rename(work.c_str(), folder.c_str()) != 0) {
    (void)::rename(aside.c_str(), folder.c_str());
    all = false;
  }
  if (all) {
    RemoveFolder(aside);
    Show_SaveState(root);
    SysCfg_Save(root);
  } else {
    RemoveFolder(work);
    for (int i = 0; i < count; ++i) Page_Set(i, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
  }
  Operator_Progress(progress, 0, -1);
  return all ? 1 : 0;
}

void Show_BuildNew(int root, int n) {
  // At least one page, at most the 500 user pages.
  n = std::clamp(n, 2, PageBuf_UserPageCount() + 1);
  const int count = n - 1;
  const std::string show = std::to_string(count) + "PAGE";
  NewShowInMemory(show, "PAGE0001");
  State_Set(StateKey::PageCount, count);
  PageBuf_Allocate();
  PageInit_ResetPage(0, "");
  for (int i = 0; i < count; ++i) {
    // The last page has nothing beyond it to fill inside the user pages.
    if (i + 1 < PageBuf_UserPageCount()) PageBuf_Copy(i, i + 1);
    char name[16];
    std::snprintf(name, sizeof name, "PAGE%04d", i + 1);
    Page_InitText(i, PageSection::Header, 0, PageField::PageName, 0, 0, name);
  }
  // The show gets its folder only once every page is written.
  Show_SaveWhole(root, "FILE BUILDING..");
  Monitor_ClearSoloInPlace();
  Screen_Port().refresh_after_page_change();
}
