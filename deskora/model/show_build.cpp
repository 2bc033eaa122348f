#include "deskora/model/show_build.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/file_io.h"
#include "deskora/model/files.h"
#include "deskora/model/last_cfg.h"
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
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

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
// A show being deleted: out of the lists in one rename, its files removed from there. A name
// of its own, so that a start never takes a deletion's remains for a save's copy.
std::string DeletedName(const std::string& show) { return show + ".DEL"; }

std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string ShowFileName(const std::string& folder, const std::string& show) {
  const std::string path = Files_BuildPath(kRootAsGiven, folder, show, "CFG");
  return path.substr(path.find_last_of('/') + 1);
}

// Removes a copy left by a save stopped part way, unless it is the only whole copy of the
// show. Its show file goes first: a copy part removed is never taken for whole.
bool DropLeftover(const std::string& leftover, const std::string& folder, const std::string& show) {
  if (!fileio::Exists(leftover)) return true;
  if (Show_FolderIsWhole(leftover, show) && !Show_FolderIsWhole(folder, show)) return false;
  return fileio::RemoveFolderTree(leftover, ShowFileName(leftover, show));
}

// What removing a show's files from the folder it was moved aside to came to.
enum class Removal {
  Done,     // its files and the folder are gone
  Kept,     // a sub-folder, or the show file, stays: nothing but sub-folders was removed after it
  Partial,  // the show file is gone, some other file stayed
};
// Removes the files of a folder holding a show, its show file first (once it is gone the
// rest is no show), then the folder. Sub-folders are never removed.
Removal RemoveShowFiles(const std::string& folder, const std::string& show) {
  const std::string first = ShowFileName(folder, show);
  bool kept = false;
  bool partial = false;
  for (const std::string& name : fileio::RemovalOrder(folder, first).value_or(std::vector<std::string>{})) {
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
      kept = true;
    } else if (!fileio::RemoveFile(path)) {
      if (name == first) return Removal::Kept;
      partial = true;
    }
  }
  if (kept) return Removal::Kept;
  if (partial || !fileio::RemoveFolder(folder)) return Removal::Partial;
  return Removal::Done;
}

void MarkEveryPageModified() {
  const int count = State_Get(StateKey::PageCount);
  for (int i = 0; i < count; ++i) Page_Set(i, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The show whose last whole save failed ("" none).
std::string g_needs_whole_save;
// The open show that found no free default name (see Show_IsNameless).
std::string g_nameless;

// The first of NAME.BAD, NAME.BAD2, NAME.BAD3.. at which nothing stands; "" when none is.
std::string FreeBadName(int root, const std::string& show) {
  for (int n = 1; n < 1000; ++n) {
    const std::string name = show + ".BAD" + (n == 1 ? std::string() : std::to_string(n));
    const std::string path = Files_ShowFolderPath(root, name);
    if (!path.empty() && !fileio::Exists(path)) return name;
  }
  return {};
}

// The one notice of a whole save that failed: the show, why (the first report of the save),
// and what is on disk.
std::string NotSavedText(const std::string& show, const HeldWriteError& held, bool on_disk) {
  const std::string disk = on_disk ? "the show on disk is unchanged" : "there is no show " + show + " on disk";
  if (!held.message.empty() || held.error == ENOSPC)
    return "Show " + show + " was not saved because the disk is full: " + disk +
           ". Please remove some files on disk to continue";
  const std::string why = held.error != 0 ? " (" + plat::sys::ErrorText(held.error) + ")" : std::string();
  return "Show " + show + " was not saved" + why + ": " + disk;
}

// Writes the current show into its work folder and puts it in the show's place. true when
// it stands there; false with the failure reported (held by the caller).
bool WriteAndSwap(int root, const std::string& show, const std::string& progress) {
  const std::string folder = Files_ShowFolderPath(root, show);
  const std::string work = Files_ShowFolderPath(root, WorkName(show));
  const std::string aside = Files_ShowFolderPath(root, AsideName(show));
  if (folder.empty() || work.empty() || aside.empty() || !Files_CreateDataFolder()) {
    Files_ReportWriteError(folder.empty() ? show : folder);
    return false;
  }
  const std::string data = ParentOf(folder);
  // A save stopped part way may have left its copies: a whole one goes back in place
  // before anything is removed.
  Show_RecoverFolder(root, show);
  if (!DropLeftover(work, folder, show) || !DropLeftover(aside, folder, show) || !fileio::MakeFolder(work)) {
    Files_ReportWriteError(work);
    return false;
  }

  Operator_Progress(progress, 0, 0);
  const int count = State_Get(StateKey::PageCount);
  // Each page keeps its own name: the current page's recall may carry the live buffer's.
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(PageName(i));
  const int current = Sel_GetPage();
  if (PageBuf_Get(current) != nullptr) PageBuf_Recall(current, PageBuf_Live());
  bool all = IsFolder(work);
  if (!all) Files_ReportWriteError(work);
  for (int i = 0; all && i < count; ++i) {
    all = PageFile_Write(i, root, WorkName(show), names[static_cast<std::size_t>(i)]) == 1;
    if (all) Operator_Progress(progress, 0, (i + 1) * 100 / count);
  }
  // The show file last: a work folder that holds one is complete. Its names are on the
  // disk for good before it takes the show's place.
  all = all && Show_WriteFilesInto(work, show) == 1;
  if (all && !fileio::SyncFolder(work)) {
    Files_ReportWriteError(work);
    all = false;
  }

  // The complete folder takes the show's place in two renames; whatever moment the power
  // goes, one whole copy stands under a name the start looks for.
  const bool had_folder = IsFolder(folder);
  bool swapped = false;
  if (all) {
    if (had_folder && !fileio::Rename(folder, aside)) {
      Files_ReportWriteError(folder);
    } else if (fileio::Rename(work, folder)) {
      swapped = true;
    } else {
      Files_ReportWriteError(folder);
      if (had_folder) (void)fileio::Rename(aside, folder);
    }
  }
  if (swapped) {
    // The old copy goes only once the renames are on the disk for good.
    if (fileio::SyncFolder(data) && had_folder) (void)DropLeftover(aside, folder, show);
  } else if (IsFolder(work)) {
    // The operator is told that this save did not take effect: nothing of it may come back
    // at the next start. Should the old copy have stayed aside, the start brings it back.
    (void)fileio::RemoveFolderTree(work, ShowFileName(work, show));
  }
  Operator_Progress(progress, 0, -1);
  return swapped;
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

void Show_NewFromName(const ShowReplacement::Go&, const std::string& show, const std::string& page_name) {
  fileio::Operation op(fileio::Op::New);
  NewShowInMemory(show, page_name);
  Show_SaveWhole(kRootProgram, "FILE SAVING..");
  Monitor_ClearSoloInPlace();
  Screen_Port().refresh_after_page_change();
}

int Show_NewFromTemplate(const ShowReplacement::Go&, int root, const std::string& templ, const std::string& show,
                         const std::string& page_name) {
  fileio::Operation op(fileio::Op::NewFromTemplate);
  State_SetName(StateKey::ShowName, 0, templ);
  // A template that cannot be read has shown its error and left a new default show.
  if (Show_LoadState(root, false) == 0) return 0;
  State_Set(StateKey::PageCount, 1);
  PageFile_Load(0, root, templ, PageName(0));
  State_SetName(StateKey::ShowName, 0, show);
  Page_SetText(0, PageSection::Header, 0, PageField::PageName, 0, 0, page_name);
  State_Set(StateKey::CurrentPage, 0);
  return Show_SaveWhole(root, "FILE SAVING..");
}

int Show_DeleteFolder(const std::string& show) {
  fileio::Operation op(fileio::Op::ShowDelete);
  // An empty name would make the data folder itself the show folder.
  if (show.empty() || !Files_IsSafeName(show)) return 0;
  const std::string folder = Files_ShowFolderPath(kRootProgram, show);
  const std::string deleted = Files_ShowFolderPath(kRootProgram, DeletedName(show));
  if (folder.empty() || deleted.empty()) return 0;
  // A folder inside the show (a copy put there by hand) is never removed: found before the
  // first removal, it leaves the show whole.
  for (const std::string& name : fileio::RemovalOrder(folder).value_or(std::vector<std::string>{})) {
    if (!IsFolder(folder + "/" + name)) continue;
    Operator_Ok("Show " + show + " is not deleted: it holds the folder " + name +
                    ", which FILE Delete does not remove. Move that folder out of the show's folder, "
                    "then delete the show again",
                3);
    return 0;
  }
  // The show leaves the lists in one rename, and its files are removed from there, its
  // show file first: stopped part way, it is listed whole or not at all, and the next start
  // finishes the deletion. A deletion an earlier start could not finish goes first.
  bool left = (fileio::Exists(deleted) && RemoveShowFiles(deleted, show) != Removal::Done) ||
              !fileio::Rename(folder, deleted);
  if (!left) {
    (void)fileio::SyncFolder(ParentOf(folder));
    const Removal removal = RemoveShowFiles(deleted, show);
    left = removal != Removal::Done;
    // A sub-folder is never removed, and a show file that stays keeps a whole show: the
    // rest comes back under the show's name. Other files that stayed are the next start's.
    if (removal == Removal::Kept) (void)fileio::Rename(deleted, folder);
  }
  if (left) {
    Operator_Ok("Show " + show + " could not be deleted completely", 3);
    return 0;
  }
  Screen_Port().beep();
  return 1;
}

int Show_SaveAllPages(int root, int progress) {
  fileio::Operation op(fileio::Op::Save);
  if (Show_IsNameless()) {
    Operator_Ok(Show_NamelessWords(State_GetName(StateKey::ShowName, 0)), 3);
    return 0;
  }
  LastCfg_KeepNaming(false);
  // After a whole save that failed, the show on disk is another one: only a whole save
  // leaves none of its files beside this one's.
  if (Show_NeedsWholeSave(State_GetName(StateKey::ShowName, 0))) return Show_SaveWhole(root, "FILE SAVING..");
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
  fileio::Operation op(fileio::Op::Save);
  if (Lock_IsCurrentShowLocked()) return 1;
  const std::string show = State_GetName(StateKey::ShowName, 0);
  if (Show_IsNameless()) {
    Operator_Ok(Show_NamelessWords(show), 3);
    return 0;
  }
  // The files of the save report to the save, which tells the operator once.
  Files_HoldWriteErrors();
  const bool swapped = WriteAndSwap(root, show, progress);
  const HeldWriteError held = Files_ReleaseWriteErrors();
  if (!swapped) {
    // The show on disk: in its place, or aside where the next start brings it back from.
    const std::string folder = Files_ShowFolderPath(root, show);
    const bool on_disk = (!folder.empty() && fileio::Exists(folder)) ||
                         Show_FolderIsWhole(Files_ShowFolderPath(root, AsideName(show)), show);
    Files_ReportWriteError(folder.empty() ? show : folder, NotSavedText(show, held, on_disk));
    MarkEveryPageModified();
    g_needs_whole_save = show;
    return 0;
  }
  g_needs_whole_save.clear();
  // The show saved is the one the next start opens, whichever stood in at this start.
  LastCfg_KeepNaming(false);
  Files_WriteLastShow();
  SysCfg_Save(root);
  return 1;
}

int Show_SaveWholeAs(int root, const std::string& show) {
  fileio::Operation op(fileio::Op::SaveAs);
  const std::string before = State_GetName(StateKey::ShowName, 0);
  const std::string needed = g_needs_whole_save;
  // Saved as the name of the show on disk, it is the operator's choice to write over it.
  const std::string nameless = std::exchange(g_nameless, std::string());
  const int count = State_Get(StateKey::PageCount);
  std::vector<int> modified;
  for (int i = 0; i < count; ++i) modified.push_back(Page_Get(i, PageSection::Header, 0, PageField::Modified));
  State_SetName(StateKey::ShowName, 0, show);
  if (Show_SaveWhole(root, "FILE SAVING..") == 1) return 1;
  State_SetName(StateKey::ShowName, 0, before);
  for (int i = 0; i < count; ++i)
    Page_Set(i, PageSection::Header, 0, PageField::Modified, 0, 0, modified[static_cast<std::size_t>(i)]);
  g_needs_whole_save = needed;
  g_nameless = nameless;
  return 0;
}

bool Show_NeedsWholeSave(const std::string& show) {
  return !g_needs_whole_save.empty() && show == g_needs_whole_save &&
         show == State_GetName(StateKey::ShowName, 0);
}

void Show_ClearWholeSaveNeed() { g_needs_whole_save.clear(); }

bool Show_IsNameless() { return !g_nameless.empty() && g_nameless == State_GetName(StateKey::ShowName, 0); }

void Show_SetNameless(const std::string& show) { g_nameless = show; }

std::string Show_NamelessWords(const std::string& show) {
  return "Show " + show + " is not saved: " + show + " and " + show + "1 to " + show +
         "99 are all taken by other shows, so this blank show has no name of its own and nothing of it is "
         "written. To keep it, FILE Save As a new name";
}

ShowRecovery Show_RecoverFolder(int root, const std::string& show, std::string* kept_as) {
  fileio::Operation op(fileio::Op::StartRecovery);
  const std::string folder = Files_ShowFolderPath(root, show);
  if (folder.empty() || Show_FolderIsWhole(folder, show)) return ShowRecovery::None;
  ShowRecovery from = ShowRecovery::None;
  std::string copy;
  // The new copy first: it was complete before the old one was moved aside.
  for (const auto& [kind, name] : {std::pair{ShowRecovery::FromNew, WorkName(show)},
                                   std::pair{ShowRecovery::FromOld, AsideName(show)}}) {
    const std::string path = Files_ShowFolderPath(root, name);
    if (!path.empty() && IsFolder(path) && Show_FolderIsWhole(path, show)) {
      from = kind;
      copy = path;
      break;
    }
  }
  if (from == ShowRecovery::None) return from;
  if (fileio::Exists(folder)) {
    // What stands there without its show file is kept aside, over nothing.
    const std::string bad = FreeBadName(root, show);
    const std::string path = bad.empty() ? std::string() : Files_ShowFolderPath(root, bad);
    if (path.empty() || !fileio::Rename(folder, path)) return ShowRecovery::None;
    if (kept_as != nullptr) *kept_as = bad;
  }
  if (!fileio::Rename(copy, folder)) return ShowRecovery::None;
  (void)fileio::SyncFolder(ParentOf(folder));
  return from;
}

namespace {

// The shows of the data folder that a stopped whole save left a copy of (NAME.NEW,
// NAME.OLD), or a stopped deletion its remains (NAME.DEL), by the names their folders give;
// the show `first` first.
std::vector<std::string> ShowsLeaving(const std::vector<std::string>& suffixes, const std::string& first) {
  const std::string data = Files_DataFolderPath();
  std::vector<std::string> shows;
  DIR* dir = data.empty() ? nullptr : ::opendir(data.c_str());
  if (dir == nullptr) return shows;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() <= 4) continue;
    const std::string suffix = name.substr(name.size() - 4);
    bool wanted = false;
    for (const std::string& s : suffixes) wanted = wanted || plat::sys::EqualNoCase(suffix, s);
    if (!wanted) continue;
    const std::string show = name.substr(0, name.size() - 4);
    // Only names a show can have: no dot, one path component.
    if (!Files_IsSafeName(show) || show.find('.') != std::string::npos) continue;
    if (!IsFolder(data + "/" + name)) continue;
    bool known = false;
    for (const std::string& s : shows) known = known || plat::sys::EqualNoCase(s, show);
    if (!known) shows.push_back(show);
  }
  ::closedir(dir);
  std::sort(shows.begin(), shows.end(), [&first](const std::string& a, const std::string& b) {
    const bool fa = plat::sys::EqualNoCase(a, first), fb = plat::sys::EqualNoCase(b, first);
    if (fa != fb) return fa;
    return a < b;
  });
  return shows;
}

std::vector<std::string> ShowsWithCopies(const std::string& first) { return ShowsLeaving({".NEW", ".OLD"}, first); }

// The copies of a show kept aside by this start or an earlier one (NAME.BAD, NAME.BAD2 ..),
// as they stand in the data folder, in the order of their numbers.
std::vector<std::string> KeptCopies(const std::string& show) {
  const std::string data = Files_DataFolderPath();
  std::vector<std::pair<int, std::string>> found;
  DIR* dir = data.empty() ? nullptr : ::opendir(data.c_str());
  if (dir == nullptr) return {};
  const std::string prefix = show + ".BAD";
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() < prefix.size() || !plat::sys::EqualNoCase(name.substr(0, prefix.size()), prefix)) continue;
    const std::string number = name.substr(prefix.size());
    if (number.size() > 3 || number.find_first_not_of("0123456789") != std::string::npos) continue;
    if (number == "0" || number == "1" || (!number.empty() && number[0] == '0')) continue;
    if (!IsFolder(data + "/" + name)) continue;
    found.emplace_back(number.empty() ? 1 : std::stoi(number), name);
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [n, name] : found) names.push_back(std::move(name));
  return names;
}

// Moves each copy that stands to the first free NAME.BAD name.
void KeepUnreadableCopies(const std::string& show, const std::vector<std::string>& copies) {
  bool moved = false;
  for (const std::string& copy : copies) {
    if (!IsFolder(copy)) continue;
    const std::string bad = FreeBadName(kRootProgram, show);
    const std::string path = bad.empty() ? std::string() : Files_ShowFolderPath(kRootProgram, bad);
    moved = (!path.empty() && fileio::Rename(copy, path)) || moved;
  }
  if (moved) (void)fileio::SyncFolder(Files_DataFolderPath());
}

// Finishes the deletions a stop left part way: the operator asked for them.
void FinishDeletions() {
  for (const std::string& show : ShowsLeaving({".DEL"}, {})) {
    const std::string deleted = Files_ShowFolderPath(kRootProgram, DeletedName(show));
    if (deleted.empty()) continue;
    const bool done = RemoveShowFiles(deleted, show) == Removal::Done;
    if (done) (void)fileio::SyncFolder(Files_DataFolderPath());
    const std::string text = "The deletion of show " + show + " had not ended" +
                             (done ? ": it is finished"
                                   : " and could not be finished: what is left of it is in " + DeletedName(show));
    Operator_Notice(text, done ? kMsgIconInformation : kMsgIconWarning);
  }
}

}  // namespace

void Show_RecoverAtStart() {
  fileio::Operation op(fileio::Op::StartRecovery);
  FinishDeletions();
  const std::string current = State_GetName(StateKey::ShowName, 0);
  for (const std::string& found : ShowsWithCopies(current)) {
    // The open show keeps the spelling LAST.CFG gives it.
    const std::string show = plat::sys::EqualNoCase(found, current) ? current : found;
    std::string kept_as;
    const ShowRecovery from = Show_RecoverFolder(kRootProgram, show, &kept_as);
    const std::string folder = Files_ShowFolderPath(kRootProgram, show);
    const std::string work = Files_ShowFolderPath(kRootProgram, WorkName(show));
    const std::string aside = Files_ShowFolderPath(kRootProgram, AsideName(show));
    // A show that is there but not whole, with nothing whole to bring back, is left as it
    // was found (its load tells what is wrong), and so is a whole copy that could not be
    // brought back.
    if (!Show_FolderIsWhole(folder, show) &&
        (fileio::Exists(folder) || Show_FolderIsWhole(work, show) || Show_FolderIsWhole(aside, show)))
      continue;
    // A new copy that never took the show's place.
    const bool save_lost = from == ShowRecovery::None && IsFolder(work);
    bool keeping = false;
    std::vector<std::string> kept;
    if (Show_FolderIsWhole(folder, show)) {
      if (IsFolder(work)) (void)DropLeftover(work, folder, show);
      if (IsFolder(aside)) (void)DropLeftover(aside, folder, show);
    } else if (save_lost && !IsFolder(aside) && KeptCopies(show).empty()) {
      // A new copy alone, with nothing of the show kept before: the first save under a new
      // name (Save As, New, Make pages). No show of that name was there to keep.
      if (fileio::RemoveFolderTree(work, ShowFileName(work, show))) (void)fileio::SyncFolder(Files_DataFolderPath());
    } else {
      // Without the show in place, copies nothing can read may be all that is left of a show
      // that was: they are kept for the operator, never removed, and every copy of it kept
      // so far is named, as it stands on the disk.
      keeping = true;
      KeepUnreadableCopies(show, {work, aside});
      kept = KeptCopies(show);
    }
    std::string text;
    switch (from) {
      case ShowRecovery::FromNew:
        text = "Show " + show + " was recovered: its last save had not ended, the show is as saved";
        break;
      case ShowRecovery::FromOld:
        text = "Show " + show + " was recovered: its last save had not ended, the show is as before it";
        break;
      case ShowRecovery::None:
        if (!kept.empty()) {
          text = "The last save of show " + show + " had not ended and no copy of the show can be read: " +
                 (kept.size() == 1 ? "it is kept as " : "they are kept as ") + plat::sys::JoinAnd(kept);
        } else if (save_lost && !keeping) {
          text = "The last save of show " + show + " had not ended: it did not take effect";
        }
        break;
    }
    if (!kept_as.empty()) text += "; the damaged folder " + show + " is kept as " + kept_as;
    if (from != ShowRecovery::None) {
      // A start stopped between its own renames may have kept a damaged folder it never
      // told of: a recovery names every kept copy that stands.
      std::vector<std::string> earlier;
      for (std::string& copy : KeptCopies(show))
        if (!plat::sys::EqualNoCase(copy, kept_as)) earlier.push_back(std::move(copy));
      if (!earlier.empty())
        text += (earlier.size() == 1 ? "; an earlier copy no load can read is kept as "
                                     : "; earlier copies no load can read are kept as ") +
                plat::sys::JoinAnd(earlier);
    }
    if (!text.empty()) Operator_Notice(text, kMsgIconInformation);
  }
}

bool Show_LeaveReadOnlyDataFolder() {
  const std::string data = Files_DataFolderPath();
  if (data.empty() || !IsFolder(data) || (!plat::sys::IsReadOnly(data) && ::access(data.c_str(), W_OK) == 0))
    return false;
  fileio::RefuseWrites(true);
  std::string text = "The data folder " + data + " cannot be written: nothing will be saved";
  for (const std::string& show : ShowsWithCopies({})) {
    if (Show_FolderIsWhole(Files_ShowFolderPath(kRootProgram, show), show)) continue;
    for (const std::string& name : {WorkName(show), AsideName(show)})
      if (Show_FolderIsWhole(Files_ShowFolderPath(kRootProgram, name), show)) {
        text += ". A whole copy of show " + show + " left by a stopped save is in " + name;
        break;
      }
  }
  Operator_Notice(text, kMsgIconWarning);
  return true;
}

void Show_BuildNew(const ShowReplacement::Go&, int root, int n) {
  fileio::Operation op(fileio::Op::Make);
  // At least one page, at most the 500 user pages.
  n = std::clamp(n, 2, PageBuf_UserPageCount() + 1);
  const int count = n - 1;
  const std::string show = std::to_string(count) + "PAGE";
  NewShowInMemory(show, "PAGE0001");
  State_Set(StateKey::PageCount, count);
  PageBuf_Allocate();
  PageInit_ResetPage(0, "");
  {
    // Under the outputs lock the page on stage plays the lock's: the pages made from it take
    // its own, the defaults.
    const PageBuf_AsRecalled own;
    for (int i = 0; i < count; ++i) {
      // The last page has nothing beyond it to fill inside the user pages.
      if (i + 1 < PageBuf_UserPageCount()) PageBuf_Copy(i, i + 1);
      char name[16];
      std::snprintf(name, sizeof name, "PAGE%04d", i + 1);
      Page_InitText(i, PageSection::Header, 0, PageField::PageName, 0, 0, name);
    }
  }
  // The show gets its folder only once every page is written.
  Show_SaveWhole(root, "FILE BUILDING..");
  Monitor_ClearSoloInPlace();
  Screen_Port().refresh_after_page_change();
}
