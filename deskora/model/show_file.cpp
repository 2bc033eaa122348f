#include "deskora/model/show_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "deskora/model/assign.h"
#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/effect_file.h"
#include "deskora/model/file_io.h"
#include "deskora/model/files.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/last_cfg.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/lock.h"
#include "deskora/model/model_startup.h"
#include "deskora/model/monitor.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/page_files.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_config.h"
#include "deskora/model/sum_file.h"
#include "deskora/model/topology.h"

namespace {

constexpr int kMaxPages = 500;
constexpr int kStrips = 84;
constexpr int kBuses = 104;
constexpr int kMixes = 50;
constexpr int kOutputChannels = 400;
constexpr int kDelayLines = 48;
constexpr int kPageGroups = 100;  // named entries; entry 100 is the common one
constexpr int kEffectSlotBytes = 64 * 4 * 33;
constexpr int kInsertResourceBytes = 64;
constexpr int kDefaultNameTries = 100;

static_assert(showfile::kStateSize == cs::kSize && showfile::kLivePageSize == page::kSize);

// "" when the show has no usable name: an empty one would name the data folder itself.
std::string ShowFolder(int root, const std::string& show) {
  if (show.empty()) return {};
  return Files_BuildPath(root, kDataFolderArg, show, "");
}

std::string ShowFilePath(int root, const std::string& show, const std::string& extension) {
  std::string folder = ShowFolder(root, show);
  return folder.empty() ? std::string() : Files_BuildPath(kRootAsGiven, folder, show, extension);
}

// Creates the data folder under the root and the show folder in it.
bool MakeShowFolder(int root, const std::string& show) {
  std::string data = Files_BuildPath(root, kDataFolderArg, "", "");
  std::string folder = ShowFolder(root, show);
  if (data.empty() || folder.empty()) return false;
  struct stat st {};
  for (const std::string& path : {data, folder})
    if (::stat(path.c_str(), &st) != 0) (void)fileio::MakeFolder(path);
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ShowReadError(const std::string& path) {
  Operator_PlainError("File read error :\n" + path);
}

// What the start tells when `show` could not be opened and the blank show `stand_in` is open
// in its place: its show file is gone or cannot be read (`damaged`), and whether LAST.CFG
// keeps naming it (`named`).
std::string DamagedWords(const std::string& show) {
  return "Show " + show + " cannot be opened: its show file " + show + ".CFG cannot be read";
}

// The page files are whole: they are taken back as from a kept copy.
std::string PagesBackWords(const std::string& show) {
  return "The folder " + show + " is left as it is, with its pages: to take one into a show, FILE Save As "
         "a new name, PAGE Insert Next as a new page, copy the page's .PGE and .FX files from " + show +
         " over the new page's, then PAGE Load it";
}

std::string StandInNotice(const std::string& show, bool damaged, bool named, const std::string& stand_in) {
  std::string text = damaged ? DamagedWords(show)
                             : "Show " + show + ", which LAST.CFG names, has no show file in the data folder";
  text += ". A blank show, " + stand_in + ", is open in its place";
  if (named) text += "; LAST.CFG names " + show + " until a show is loaded or saved";
  if (Show_IsNameless()) text += ". " + Show_NamelessWords(stand_in);
  if (!damaged) return text;
  return text + ". " + PagesBackWords(show);
}

int StoredSlot(const ShowFileRecord& record, StateKey key) {
  return dk::LoadU16(record.bytes.data() + showfile::kState + cs::kSlots + 2 * static_cast<int>(key));
}

// What indexes tables must be in range before anything of the file is used.
bool RecordIsSound(const ShowFileRecord& record) {
  const int count = StoredSlot(record, StateKey::PageCount);
  const int current = StoredSlot(record, StateKey::CurrentPage);
  return count >= 1 && count <= kMaxPages && current < count;
}

std::string StoredPageName(const ShowFileRecord& record, int page) {
  const auto* p = record.bytes.data() + showfile::kPageNames + page * showfile::kPageNameSize;
  std::size_t n = 0;
  while (n < showfile::kPageNameSize - 1 && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

bool FolderIsFree(const std::string& show) {
  std::string folder = ShowFolder(kRootProgram, show);
  if (folder.empty()) return false;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return true;
  return Files_CountFolderEntries(kRootProgram, kDataFolderArg, show, "") == 0 && S_ISDIR(st.st_mode);
}

// The show file's record of the current state. Off line the preview page is stored as the
// current one: the start goes back to the page the console was on.
std::unique_ptr<ShowFileRecord> StateRecord() {
  const int current = State_Get(StateKey::CurrentPage);
  if (Hardware_Port().link_status() == kKaviOffLine) State_Set(StateKey::CurrentPage, Sel_GetPreviewPage());
  auto record = Model_New<ShowFileRecord>();
  State_BlockToShowFile(*record);
  PageBuf_Export(record->bytes.data() + showfile::kLivePage, PageBuf_Live());
  const int count = State_Get(StateKey::PageCount);
  for (int p = 0; p < count && p < kMaxPages; ++p) {
    std::string name = Page_GetText(p, PageSection::Header, 0, PageField::PageName);
    name.resize(std::min<std::size_t>(name.size(), showfile::kPageNameSize - 1));
    std::memcpy(record->bytes.data() + showfile::kPageNames + p * showfile::kPageNameSize, name.data(),
                name.size());
  }
  State_Set(StateKey::CurrentPage, current);
  return record;
}

}  // namespace

namespace {
void NewShow(bool tell);
}  // namespace

std::string Show_FileExtension() { return std::to_string(kShowMajorVersion) + "J"; }

std::string Show_VersionText() { return "DESKORA " + std::to_string(kShowMajorVersion) + ".0.28"; }

namespace {
// A show read or made is in memory: before the first, the start has opened none.
bool g_show_open = false;
}  // namespace

bool Show_IsOpen() { return g_show_open; }
void Show_NoneOpen() { g_show_open = false; }

void State_BlockToShowFile(ShowFileRecord& record) {
  std::memcpy(record.bytes.data() + showfile::kState, State_Block().bytes.data(), showfile::kStateSize);
}

void State_BlockFromShowFile(const ShowFileRecord& record) {
  std::memcpy(State_Block().bytes.data(), record.bytes.data() + showfile::kState, showfile::kStateSize);
  g_show_open = true;
  // The pages held before were the show before's.
  PageBuf_ForgetIds();
  State_NotePageOrder();
}

void Show_NewDefaults(const std::string& name, bool full) {
  g_show_open = true;
  // The new show's pages replace those a running fade mixes, and whatever held a page.
  Xfade_Cancel();
  PageBuf_ForgetIds();
  const int live = PageBuf_Live();
  // A show made anew owes nothing to a failed save of the show before it.
  Show_ClearWholeSaveNeed();
  Show_SetNameless("");
  auto name_and_tables = [&] {
    State_SetName(StateKey::ShowName, 0, name);
    std::memset(State_Block().at(cs::kEffectSlots), 0, kEffectSlotBytes);
    std::memset(State_Block().at(cs::kInsertResources), 255, kInsertResourceBytes);
  };
  name_and_tables();

  if (full) {
    State_Block().bytes.fill(0);
    name_and_tables();
    State_Set(StateKey::VcaCombination, 0);
    State_Set(StateKey::CrossfadeTime, 64);
    const int patch_screens[] = {4, 72, 0, 72, 4, 0};
    for (int i = 0; i < 6; ++i) {
      ShowCfg_Set(static_cast<ShowCfgKey>(static_cast<int>(ShowCfgKey::PatchScreen39) + i), patch_screens[i]);
    }
    for (int set = 0; set < 3; ++set) {
      State_Set(StateKey::TalkbackSet, set);
      State_Set(StateKey::TalkbackDim, 102);
    }
    State_Set(StateKey::PanStripA, 83);
    State_Set(StateKey::PanStripB, 83);
    ShowCfg_Set(ShowCfgKey::PlaylistAutoHide, 1);
    const int meter_times[] = {14, 1, 6};
    for (int i = 0; i < 3; ++i) State_SetAt(StateKey::MeterTimes, i, 0, 0, meter_times[i]);
    Screen_Port().playlist_reset_layout();
    Monitor_ClearSoloInPlace();
    State_Set(StateKey::SignalThreshold, -6);
    State_Set(StateKey::MidiMuteInChannel, 1);
    State_Set(StateKey::MidiMuteChannel, 1);
    State_Set(StateKey::TimecodeMode, 0);
    State_Set(StateKey::TimecodeSign, 0);
    State_Set(StateKey::CrossfadeOn, 0);
    const char* units[] = {"LOCAL", "DISTANT", "CORE1", "CORE2", "CORE3", "CORE4"};
    for (int u = 0; u < 6; ++u) ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::UnitNames, u, 0, units[u]);
    for (int s = 0; s < kStrips; ++s) State_SetAt(StateKey::FaderFree, s, 0, 0, 0);
    PageInit_ResetPage(live, "RELAX");
    ShowCfg_Set(ShowCfgKey::CrossfadeAll, 0);
    ShowCfg_Set(ShowCfgKey::NeutralSource, 64);
    State_Set(StateKey::MonitoringAsTalkback, 1);
    State_Set(StateKey::MidiIn, 1);
    State_Set(StateKey::MidiOut, 1);
    State_Set(StateKey::MasterIfNoCue, 0);
  }

  // Always.
  PageObj_Set(live, objgroup::kPageGroupNumber, 100, 0);
  for (int b = 0; b < 105; ++b) State_SetAt(StateKey::BusFlag, b, 0, 0, 0);
  for (int circuit : {2, 1, 0}) {
    State_Set(StateKey::MonitorSelection, circuit);
    State_Set(StateKey::MonitorLevel, 0);
  }
  for (int pfl : {1, 0}) {
    State_Set(StateKey::PflAfl, pfl);
    State_Set(StateKey::CueLevelByState, 102);
  }
  for (int mode : {1, 0, 2}) {
    State_Set(StateKey::MonitorMode, mode);
    State_Set(StateKey::CueLevelByMode, 102);
  }
  State_Set(StateKey::MonitorPriority, 2);
  Sel_GotoPage(0);

  // Without a full reset the mixes keep their sub-index and owner strip.
  std::uint8_t kept[kMixes][2] = {};
  PageRecord* live_page = PageBuf_Get(live);
  if (!full && live_page != nullptr) {
    for (int m = 0; m < kMixes; ++m) {
      kept[m][0] = live_page->bytes[page::MixOffset(m) + page::kMxSubIndex];
      kept[m][1] = live_page->bytes[page::MixOffset(m) + page::kMxOwner];
    }
  }
  PageInit_ResetPage(live, "RELAX");
  live_page = PageBuf_Get(live);
  if (!full && live_page != nullptr) {
    for (int m = 0; m < kMixes; ++m) {
      live_page->bytes[page::MixOffset(m) + page::kMxSubIndex] = kept[m][0];
      live_page->bytes[page::MixOffset(m) + page::kMxOwner] = kept[m][1];
    }
  }

  char text[24];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(text, sizeof text, "ch%02d", i + 1);
    State_SetName(StateKey::ShortNames, i, text);
  }
  for (int p = 0; p < kMaxPages; ++p) State_SetAt(StateKey::PageSelected, p, 0, 0, 1);
  State_Set(StateKey::MonitorSelection, 3);
  State_Set(StateKey::MonitorLevelNone, 102);
  State_Set(StateKey::PageCount, 1);
  State_Set(StateKey::LastInputStrip, 255);
  State_Set(StateKey::LastAuxGroupStrip, 255);
  State_Set(StateKey::LastMasterStrip, 255);
  State_Set(StateKey::CurrentStrip, 255);
  State_Set(StateKey::ProcColumn, 0);

  for (int s = 0; s < kStrips; ++s) {
    Assign_ClearChannel(s);
    State_SetAt(StateKey::CueFlags, 0, 0, s, 0);
    State_SetAt(StateKey::MonitorCircuit, 0, 0, s, 255);
  }
  for (int b = 0; b < kBuses; ++b) {
    Assign_ClearBus(b);
    State_SetAt(StateKey::CueFlags, 0, 1, b, 0);
    State_SetAt(StateKey::MonitorCircuit, 0, 1, b, 255);
  }
  for (int m = 0; m < kMixes; ++m) {
    Assign_ClearMix(m);
    State_SetAt(StateKey::CueFlags, 0, 2, m, 0);
    State_SetAt(StateKey::MonitorCircuit, 0, 2, m, 255);
  }

  for (int group = 0; group < 77; ++group) {
    for (int param = 0; param < 6; ++param) {
      State_SetAt(StateKey::StripLinkOptions, param, 0, group, param < 4 ? 1 : 0);
    }
  }
  for (int group = 0; group < 40; ++group) {
    for (int cls = 0; cls < 2; ++cls) State_SetAt(StateKey::IoLinkOptions, cls, 0, group, 1);
    for (int cls = 0; cls < 6; ++cls) State_SetAt(StateKey::ProcLinkOptions, cls, 0, group, 1);
  }

  for (int n = 0; n < kOutputChannels; ++n) {
    GroupIndex gi = Topology_MapOutput(4, n);
    if (gi.group < 0 || gi.group > 2) continue;
    auto table = static_cast<ShowCfgKey>(gi.group);
    ShowCfg_Set(table, gi.index, 18, 255);
    ShowCfg_Set(table, gi.index, 17, 255);
    ShowCfg_AccessText(AccessMode::Set, table, gi.index, 12, "");
  }

  for (int line = 0; line < kDelayLines; ++line) ShowCfg_Set(ShowCfgKey::DelayLines, line, 77, 0);
  for (int entry = 0; entry <= kPageGroups; ++entry) {
    for (int line = 0; line < kDelayLines; ++line) {
      ShowCfg_Set(ShowCfgKey::PageGroups, entry, pgitem::kDelayOwners, line, 8, 255);
      ShowCfg_Set(ShowCfgKey::PageGroups, entry, pgitem::kDelayOwners, line, 9, 255);
    }
  }
  for (int entry = 0; entry < kPageGroups; ++entry) {
    ShowCfg_Set(ShowCfgKey::PageGroups, entry, pgitem::kConfigured, 0);
    std::snprintf(text, sizeof text, "PageGroup%02d", entry + 1);
    ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::PageGroups, entry, pgitem::kName, text);
    for (int b = 0; b < kBuses; ++b) {
      ShowCfg_Set(ShowCfgKey::PageGroups, entry, pgitem::kBusOwner, b, 255);
      ShowCfg_Set(ShowCfgKey::PageGroups, entry, pgitem::kBusSubIndex, b, 255);
    }
  }
  for (int ch = 0; ch < kOutputChannels; ++ch) {
    ShowCfg_Set(ShowCfgKey::GeqWindow, ch, 0);
    ShowCfg_Set(ShowCfgKey::GeqOnFaders, ch, 0);
  }

  for (int s = 0; s < kStrips; ++s) State_SetAt(StateKey::ObjectSource, 0, 0, s, 255);
  for (int m = 0; m < kMixes; ++m) {
    State_SetAt(StateKey::ObjectSource, 0, 2, m, 255);
    State_SetAt(StateKey::MixAltResource, m, 0, 0, 255);
  }
}

std::string Show_FreeDefaultName() {
  if (FolderIsFree(kDefaultShowName)) return kDefaultShowName;
  for (int n = 1; n < kDefaultNameTries; ++n) {
    std::string name = kDefaultShowName + std::to_string(n);
    if (FolderIsFree(name)) return name;
  }
  return {};
}

void Show_New() { NewShow(true); }

namespace {
void NewShow(bool tell) {
  // Never over another show: a taken default name moves on to the next free one, and with
  // none free the show is never written (its saves, the quit's included, check the flag).
  std::string name = Show_FreeDefaultName();
  const bool can_save = !name.empty();
  if (!can_save) name = kDefaultShowName;
  Show_NewDefaults(name, true);
  if (!can_save) Show_SetNameless(name);
  Sel_GotoPage(0);
  Screen_Port().init_fader_map(0);
  Screen_Port().scan_fader_kinds();
  Screen_Port().apply_configuration();
  if (can_save) Show_SaveState(kRootProgram);
  PageInit_ResetPage(0, name);
  if (can_save) PageFile_Save(0, kRootProgram, name, name);
  Hardware_Port().reset_slot_config();
  if (!can_save && tell) Operator_Notice(Show_NamelessWords(name), kMsgIconWarning);
}
}  // namespace

int Show_SaveState(int root) {
  fileio::Operation op(fileio::Op::Save);
  const int current = State_Get(StateKey::CurrentPage);
  State_Set(StateKey::ClockSource, Screen_Port().choose_clock_source(State_Get(StateKey::ClockSource)));
  if (Lock_IsCurrentShowLocked() || Show_IsNameless()) return current;
  const std::string show = State_GetName(StateKey::ShowName, 0);
  // Old effect files are marked before this file names other slots than theirs; while they
  // cannot be, the file on disk keeps the slots they were written for.
  if (!EffectFile_BeforeShowSave()) {
    Files_ReportWriteError(ShowFilePath(root, show, "CFG"));
    return current;
  }

  // Its last whole save failed: the show file on disk belongs to the show there, and stays
  // with it until the next whole save.
  if (Show_NeedsWholeSave(show)) return current;
  MakeShowFolder(root, show);
  const auto record = StateRecord();
  const std::string path = ShowFilePath(root, show, "CFG");
  if (SumFile_Write(path, record->bytes.data(), record->bytes.size()) == 1) {
    // Only a show that has its file: the next start opens what LAST.CFG names.
    Files_WriteLastShow();
  } else {
    Files_ReportWriteError((path.empty() ? show : path));
  }
  PageFile_WriteFx(ShowFilePath(root, show, "CFX"), PageBuf_Live());
  return current;
}

int Show_WriteFilesInto(const std::string& folder, const std::string& show) {
  State_Set(StateKey::ClockSource, Screen_Port().choose_clock_source(State_Get(StateKey::ClockSource)));
  const std::string cfg = folder.empty() ? std::string() : Files_BuildPath(kRootAsGiven, folder, show, "CFG");
  const std::string cfx = folder.empty() ? std::string() : Files_BuildPath(kRootAsGiven, folder, show, "CFX");
  if (cfg.empty() || cfx.empty()) {
    Files_ReportWriteError(show);
    return 0;
  }
  if (PageFile_WriteFx(cfx, PageBuf_Live()) != 1) return 0;
  const auto record = StateRecord();
  if (SumFile_Write(cfg, record->bytes.data(), record->bytes.size()) != 1) {
    Files_ReportWriteError(cfg);
    return 0;
  }
  return 1;
}

bool Show_FolderIsWhole(const std::string& folder, const std::string& show) {
  if (folder.empty()) return false;
  constexpr std::size_t kSum = 4;
  const auto file = fileio::ReadUpTo(Files_BuildPath(kRootAsGiven, folder, show, "CFG"), showfile::kSize + kSum);
  if (!file || file->size() != showfile::kSize + kSum) return false;
  auto record = Model_New<ShowFileRecord>();
  std::memcpy(record->bytes.data(), file->data(), showfile::kSize);
  return dk::LoadU32(file->data() + showfile::kSize) == SumFile_ByteSum(file->data(), showfile::kSize) &&
         RecordIsSound(*record);
}

std::string Show_UnreadableWords(int root, const std::string& show, const std::string& then) {
  const std::string next = then.empty() ? std::string() : ". " + then;
  const std::string path = ShowFilePath(root, show, "CFG");
  if (path.empty() || !fileio::Exists(path))
    return "Show " + show + " cannot be opened: it has no show file in the data folder" + next;
  constexpr std::size_t kSum = 4;
  const auto file = fileio::ReadUpTo(path, showfile::kSize + kSum);
  if (file && file->size() == showfile::kSize + kSum &&
      dk::LoadU32(file->data() + showfile::kSize) == SumFile_ByteSum(file->data(), showfile::kSize)) {
    auto record = Model_New<ShowFileRecord>();
    std::memcpy(record->bytes.data(), file->data(), showfile::kSize);
    if (RecordIsSound(*record)) return {};
  }
  return DamagedWords(show) + next + ". " + PagesBackWords(show);
}

int Show_LoadState(int root, bool remember) {
  fileio::Operation op(fileio::Op::Load);
  // The show read replaces the pages a running fade mixes, and the one whose own outputs
  // the lock keeps aside.
  Xfade_Cancel();
  PageBuf_ForgetOwnOutputs();
  const std::string show = State_GetName(StateKey::ShowName, 0);
  const std::string path = ShowFilePath(root, show, "CFG");
  auto record = Model_New<ShowFileRecord>();
  // Before the console runs, one notice says what a show file that cannot be read means.
  const bool starting = Operator_NoticesHeld();
  int result = SumFile_Read(path, record->bytes.data(), record->bytes.size(), !starting);
  if (result == 1 && !RecordIsSound(*record)) {
    if (!starting) ShowReadError(path);
    result = 0;
  }

  if (result == 1) {
    // The show in memory is the one on disk again.
    Show_ClearWholeSaveNeed();
    Show_SetNameless("");
    State_BlockFromShowFile(*record);
    // The show keeps the name it was opened under: a stored name that differs (a file copied
    // from another show) would send the next save over that show's file.
    if (State_GetName(StateKey::ShowName, 0) != show) State_SetName(StateKey::ShowName, 0, show);
    PageBuf_Import(record->bytes.data() + showfile::kLivePage, PageBuf_Live());
    PageBuf_Allocate();
    const int count = State_Get(StateKey::PageCount);
    for (int p = 0; p < count; ++p) {
      Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, StoredPageName(*record, p));
    }
  } else {
    const bool damaged = !path.empty() && fileio::Exists(path);
    // At the start a blank show stands in for the one LAST.CFG names, which stays as it is
    // and stays named there.
    const bool named = starting && LastCfg_NamesOpenedShow();
    if (named) LastCfg_KeepNaming(true);
    // The stand-in notice tells a stand-in with no name of its own; without one, its own does.
    const bool stands_in = starting && (damaged || named);
    NewShow(!stands_in);
    if (stands_in)
      Operator_Notice(StandInNotice(show, damaged, named, State_GetName(StateKey::ShowName, 0)), kMsgIconWarning);
  }

  const std::string loaded = State_GetName(StateKey::ShowName, 0);
  // A new show made in its place wrote LAST.CFG with its own save, if that succeeded.
  if (result == 1 && remember) Files_WriteLastShow();
  Operator_Wait("SYSTEM CHECKING..", 0, 0);
  Hardware_Port().read_board_configuration();
  Screen_Port().sync_plugins();
  {
    EffectFileReport report;
    PageFile_ReadFx(ShowFilePath(root, loaded, "CFX"), PageBuf_Live());
  }
  Operator_Wait("", 0, -1);

  PageObj_Set(PageBuf_Live(), objgroup::kStrips, 83, objfield::kStripKind, stripkind::kMaster);
  const int page = State_Get(StateKey::CurrentPage);
  const int controlled = Topology_Query(page, State_Get(StateKey::PanStripA), 1);
  const int kind = Topology_Query(page, controlled, 0);
  if (kind != stripkind::kMaster && kind != stripkind::kAux && kind != stripkind::kGroup) {
    State_Set(StateKey::PanStripA, 83);
  }

  Monitor_ClearSoloInPlace();
  Hardware_Port().update_signal_threshold();
  Screen_Port().refresh_after_page_change();
  Hardware_Port().request_check();
  Screen_Port().show_clock_source(State_Get(StateKey::ClockSource));
  return result;
}

int Show_ConfirmOverwrite(const std::string& name) {
  if (!Files_ShowFileExists(kFileTypeShow, kRootProgram, name, name)) return 1;
  if (Operator_OkCancel("Overwrite " + name, 1) == 0) return 0;
  // The operator chose to write over that show: a show open under its name may be saved.
  if (name == State_GetName(StateKey::ShowName, 0)) Show_SetNameless("");
  return 1;
}
