#include "deskora/model/page_files.h"

#include <memory>

#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/damaged_files.h"
#include "deskora/model/file_io.h"
#include "deskora/model/files.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/lock.h"
#include "deskora/model/model_startup.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_file.h"
#include "deskora/model/sum_file.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

constexpr std::uint64_t kMinimumFreeMegabytes = 50;
constexpr int kProcessObjects = 104;

std::optional<std::uint64_t> g_free_megabytes_for_tests;
bool g_suppress_refresh = false;
unsigned g_generation = 0;

// Unknown free space lets the save go on: a full disk then fails the write, which is
// reported.
std::optional<std::uint64_t> FreeMegabytes() {
  if (g_free_megabytes_for_tests) return g_free_megabytes_for_tests;
  auto space = plat::sys::GetDiskSpace(".");
  if (!space) return std::nullopt;
  return space.value().free / 1024 / 1024;
}

std::string PagePath(int root, const std::string& show, const std::string& name, const std::string& extension) {
  const std::string folder = Files_ShowFolderPath(root, show);
  return folder.empty() ? std::string() : Files_BuildPath(kRootAsGiven, folder, name, extension);
}

void SetModified(int page, int value) { Page_Set(page, PageSection::Header, 0, PageField::Modified, 0, 0, value); }

enum class PageRead { Taken, Missing, Damaged };

// Reads the page file into staged; a damaged file has been reported by the read, unless
// `tell` is off.
PageRead ReadPageFile(const std::string& path, PageRecord& staged, bool tell = true) {
  if (!path.empty() && SumFile_Read(path, staged.bytes.data(), staged.bytes.size(), tell) == 1) return PageRead::Taken;
  return path.empty() || fileio::CanOpenForReading(path) ? PageRead::Damaged : PageRead::Missing;
}

// Processing objects whose bus has no owner on the current page do not survive a load.
void ResetOrphanObjects(int page) {
  const int current = Sel_GetPage();
  for (int n = 0; n < kProcessObjects; ++n) {
    if (Page_Get(current, PageSection::Buses, n, PageField::Owner) != 255) continue;
    if (Page_Get(current, PageSection::ProcObjects, n, PageField::Patch) == 255) continue;
    PageInit_ProcessDefaults(page, n);
  }
}


bool DiskHasRoom(const std::string& path) {
  const auto free = FreeMegabytes();
  if (free && *free < kMinimumFreeMegabytes) {
    Files_ReportWriteError(path, "File not saved because the disk is full. Please remove some files on disk to continue");
    return false;
  }
  return true;
}

// The page and effect files of a page whose buffer is ready: the page as recalled, which a
// running fade only mixes from.
int WritePage(int page, int root, const std::string& show, const std::string& name) {
  ++g_generation;
  Page_InitText(page, PageSection::Header, 0, PageField::PageName, 0, 0, name);
  if (Lock_IsCurrentShowLocked()) return 1;

  const std::string path = PagePath(root, show, name, Files_ExtensionOfType(kFileTypePage));
  auto record = Model_New<PageRecord>();
  *record = *PageBuf_Get(PageBuf_StoredBuffer(page));
  if (path.empty() || SumFile_Write(path, record->bytes.data(), record->bytes.size()) != 1) {
    Files_ReportWriteError((path.empty() ? name : path));
    return 0;
  }
  if (PageFile_WriteFx(PagePath(root, show, name, "FX"), page) != 1) return 0;
  SetModified(page, 0);
  return 1;
}

}  // namespace

int PageFile_Save(int page, int root, const std::string& show, const std::string& name) {
  fileio::Operation op(fileio::Op::PageSave);
  // A show with no name of its own is never written: the page stays as it is, modified.
  if (PageBuf_Get(page) != nullptr && Show_IsNameless() && show == State_GetName(StateKey::ShowName, 0)) {
    Page_InitText(page, PageSection::Header, 0, PageField::PageName, 0, 0, name);
    return 1;
  }
  // After a whole save of the show that failed, the show on disk is another one: a page of
  // this one written beside its files would mix the two. The page is saved with every other.
  if (PageBuf_Get(page) != nullptr && Show_NeedsWholeSave(show)) {
    ++g_generation;
    Page_InitText(page, PageSection::Header, 0, PageField::PageName, 0, 0, name);
    return Show_SaveWhole(root, "FILE SAVING..");
  }
  if (PageBuf_Get(page) == nullptr ||
      !DiskHasRoom(PagePath(root, show, name, Files_ExtensionOfType(kFileTypePage))))
    return 0;
  if (page == Sel_GetPage()) {
    PageBuf_Recall(page, PageBuf_Live());
    Show_SaveState(kRootProgram);
  }
  return WritePage(page, root, show, name);
}

int PageFile_Write(int page, int root, const std::string& show, const std::string& name) {
  if (PageBuf_Get(page) == nullptr ||
      !DiskHasRoom(PagePath(root, show, name, Files_ExtensionOfType(kFileTypePage))))
    return 0;
  return WritePage(page, root, show, name);
}

int PageFile_Load(int page, int root, const std::string& show, const std::string& name) {
  if (PageBuf_Get(page) == nullptr) return 0;
  ++g_generation;
  Xfade_Cancel();
  PageInit_ResetPage(page, name);
  int result = 1;
  if (!name.empty()) {
    const std::string path = PagePath(root, show, name, Files_ExtensionOfType(kFileTypePage));
    // Staged in a record of its own: the crossfade source may be in use by a running fade.
    auto staged = Model_New<PageRecord>();
    const PageRead read = ReadPageFile(path, *staged, false);
    if (read == PageRead::Taken) {
      PageBuf_Get(page)->bytes = staged->bytes;
      Page_InitText(page, PageSection::Header, 0, PageField::PageName, 0, 0, name);
      PageBuf_Refilled(page, true);
      ResetOrphanObjects(page);
      SetModified(page, 0);
      Hardware_Port().request_check();
      if (!Screen_Port().is_current(kScreenBuilder) && !Screen_Port().is_current(kScreenEdit) && !g_suppress_refresh)
        Screen_Port().refresh_after_page_change();
    } else if (read == PageRead::Damaged) {
      // Present but short, damaged or unnamable: the page keeps its defaults, unmodified, so
      // that no save replaces the file with them; the caller learns it was not taken.
      SetModified(page, 0);
      result = 0;
      if (!path.empty()) DamagedFile_Found(DamagedKind::Page, path);
    }
    PageFile_ReadFx(PagePath(root, show, name, "FX"), page);
  }
  g_suppress_refresh = false;
  return result;
}

int PageFile_SaveRenamed(int page, const std::string& name) {
  fileio::Operation op(fileio::Op::PageRename);
  const std::string show = State_GetName(StateKey::ShowName, 0);
  const std::string old = Page_GetText(page, PageSection::Header, 0, PageField::PageName);
  if (PageFile_Save(page, kRootProgram, show, name) == 0) {
    Page_SetText(page, PageSection::Header, 0, PageField::PageName, 0, 0, old);
    return 0;
  }
  // Names that differ only in case name the same files.
  if (Lock_IsCurrentShowLocked() || Show_IsNameless() || old.empty() || plat::sys::EqualNoCase(old, name)) return 1;
  const int count = State_Get(StateKey::PageCount);
  for (int p = 0; p < count; ++p)
    if (p != page && plat::sys::EqualNoCase(Page_GetText(p, PageSection::Header, 0, PageField::PageName), old))
      return 1;
  // The show file names the new files before the old ones go: stopped in between, the show
  // keeps a file too many, never one too few.
  if (Show_WriteFilesInto(Files_ShowFolderPath(kRootProgram, show), show) != 1) return 1;
  for (const std::string& extension : {Files_ExtensionOfType(kFileTypePage), std::string("FX")}) {
    const std::string path = PagePath(kRootProgram, show, old, extension);
    if (!path.empty() && fileio::Exists(path)) (void)fileio::RemoveFile(path);
  }
  return 1;
}

bool PageFile_CanLoad(int root, const std::string& show, const std::string& name) {
  if (name.empty()) return true;
  auto staged = Model_New<PageRecord>();
  return ReadPageFile(PagePath(root, show, name, Files_ExtensionOfType(kFileTypePage)), *staged) != PageRead::Damaged;
}

void PageFile_Delete(const std::string& show, const std::string& name) {
  fileio::Operation op(fileio::Op::PageDelete);
  if (Show_IsNameless() && show == State_GetName(StateKey::ShowName, 0)) return;
  const std::string path = PagePath(kRootProgram, show, name, Files_ExtensionOfType(kFileTypePage));
  if (!path.empty() && fileio::Exists(path)) (void)fileio::RemoveFile(path);
  Screen_Port().beep();
}

bool PageFile_Exists(const std::string& show, const std::string& name) {
  const std::string path = PagePath(kRootProgram, show, name, Files_ExtensionOfType(kFileTypePage));
  return !path.empty() && fileio::CanOpenForReading(path);
}

void PageFile_SaveCurrent(const std::string& name) {
  Operator_Flash("PAGE SAVING..", 2, 4);
  Show_SaveState(kRootProgram);
  PageFile_Save(Sel_GetPage(), kRootProgram, State_GetName(StateKey::ShowName, 0), name);
  Screen_Port().playlist_refresh();
}

void PageFile_SuppressNextRefresh() { g_suppress_refresh = true; }

unsigned PageFile_Generation() { return g_generation; }

void PageFile_SetFreeMegabytesForTests(std::optional<std::uint64_t> megabytes) {
  g_free_megabytes_for_tests = megabytes;
}
