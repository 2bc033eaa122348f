#include "deskora/app/startup.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "deskora/app/main_window.h"
#include "deskora/engine/boards.h"
#include "deskora/engine/desk_input.h"
#include "deskora/engine/desk_output.h"
#include "deskora/engine/desk_port.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/engine/interface_port.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/engine/meters.h"
#include "deskora/engine/midi.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/engine/timing.h"
#include "deskora/model/access_words.h"
#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/files.h"
#include "deskora/model/inserts.h"
#include "deskora/model/lock.h"
#include "deskora/model/midi_mutes.h"
#include "deskora/model/model_startup.h"
#include "deskora/model/monitor.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_nav.h"
#include "deskora/model/pan_law.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_file.h"
#include "deskora/model/show_quit.h"
#include "deskora/model/system_config.h"
#include "deskora/model/system_config_file.h"
#include "deskora/model/timecode.h"
#include "deskora/model/topology.h"
#include "deskora/screens/app_port.h"
#include "deskora/screens/console_builder.h"
#include "deskora/screens/copy_paste.h"
#include "deskora/screens/effect_bay.h"
#include "deskora/screens/effect_bay_panel.h"
#include "deskora/screens/file_screens.h"
#include "deskora/screens/grid_screens.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/mix_screen.h"
#include "deskora/screens/pan_screen.h"
#include "deskora/screens/popups.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/setup_screen.h"
#include "deskora/windows/debug.h"
#include "deskora/windows/graphic_eq.h"
#include "deskora/windows/link_io.h"
#include "deskora/windows/link_monitor.h"
#include "deskora/windows/patch_window.h"
#include "deskora/windows/playlist.h"
#include "deskora/windows/synchro.h"
#include "platform/sys/clock.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wake_sources.h"

namespace {
constexpr int kRootShows = 2;
constexpr int kHardwareWaitTimer = 8;
constexpr int kHardwareWaitMs = 3000;
// With the hardware present the link watch and the meters run at least 20 times a second:
// passes start 50 ms apart (a pass on each tick as well would double the idle cost).
constexpr int kHardwarePassMs = 50;
constexpr int kTickMarginMs = 2;

bool g_done = false;
bool g_config_loaded = false;
bool g_console_pc = false;
char g_system_version[33] = {};
std::uint64_t g_passes_started = 0;
plat::sys::SteadyTime g_pass_start{};
int g_system_updating = 1;
bool g_quitting = false;  // the shut-down has begun: no pass work runs any more
bool g_shut_down = false;
bool g_pass_busy = true;
int g_end_code = -1;
int g_quit_code = 0;  // the program's code after a quit
int g_updating_passes = 0;
bool g_tracing = false;
std::vector<std::string> g_trace;

// Quit signals: 0 none, 1 asked for, 2 being acted on.
std::atomic<int> g_quit_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
// When the first quit signal came, on the steady clock.
std::atomic<std::int64_t> g_quit_signal_ns{0};
// The presenter is open; before it nothing is (no show, no port, no window), and a start
// held by a display that does not answer its opening ends at once on a quit signal.
std::atomic<bool> g_presenter_open{false};
// Longer than the slowest quit takes to save (a sanitizer build on a loaded machine): a quit
// signal after this ends a quit that hangs; one before it, as a shut-down sends TERM and HUP
// together, leaves the saves to finish.
constexpr auto kQuitSaveGrace = std::chrono::seconds(20);

// The start-up stops between its steps for a quit signal.
bool StopStarting() { return g_quit_signal.load() != 0; }

void Trace(const char* step) {
  if (g_tracing) g_trace.emplace_back(step);
}

// Routines of the pass that must not run inside themselves: a box they open runs passes
// behind it, which skip them until it is answered.
enum Routine { kEffects, kLinkWatch, kMeters, kScreen, kHardware, kSurface, kMidi, kPages, kPlaylist, kRoutines };
bool g_running[kRoutines] = {};

template <class F>
void Once(Routine r, F&& routine) {
  if (g_quitting || g_running[r]) return;
  g_running[r] = true;
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{g_running[r]};
  routine();
}

// Start-up step 10: the countdown runs on the timer thread, so the wait is bounded by
// the steady clock as well in case that thread never ticks.
void WaitForHardware() {
  if (status_kavi() != kKaviNoSystem) {
    const auto deadline = plat::sys::SteadyNow() + std::chrono::milliseconds(kHardwareWaitMs);
    while (Timer_Get(kHardwareWaitTimer) > 0 && plat::sys::SteadyNow() < deadline && !StopStarting()) {
      plat::sys::Sleep(std::chrono::milliseconds(5));
    }
  }
  Timer_Set(kHardwareWaitTimer, -1);
}

bool F1Held() { return MainWindow_IsKeyDown(MainWindow_KeyF1()); }

// The main-loop keys of step 22.
void RunMainLoopKeys() {
  switch (InputEvent_GetCode()) {
    case 157:
      Monitor_ClearCueKey();
      break;
    case 19:
      Monitor_ToggleSoloInPlace(Sel_GetStrip());
      break;
    case 205:
      Monitor_ToggleSoloInPlace(InputEvent_GetValue1());
      break;
    case 228:
      Monitor_AdjustLevelFromEvent();
      InputEvent_Clear();
      break;
    case 104:
      Page_GotoNext(1, 0);
      break;
    default:
      break;
  }
}

// A quit signal quits without an operator. Every box open at the signal has ended as by
// Cancel (OnQuitSignal); the quit is taken by the outermost pass, once the handlers that
// opened them have returned, and it closes the popups first.
void TakeQuitSignal() {
  if (g_quit_signal.load() != 1 || plat::ui::InModalLoop()) return;
  g_quit_signal = 2;
  while (Popup_Stack().depth > 0) Popup_Close();
  Show_QuitUnattended();
}

void Quit() {
  Trace("Startup_Shutdown");
  // Nothing of a pass runs from here on, in this pass, the passes it interrupted, or the
  // ones behind a box the shut-down itself opens.
  g_quitting = true;
  if (!Startup_Shutdown()) {
    g_quitting = false;
    return;
  }
  if (g_console_pc) {
    Trace("PowerOff");
    MainWindow_ShutdownWindows();
  }
  g_shut_down = true;
}

void Pass() {
  const bool first = g_passes_started++ == 0;
  g_pass_start = plat::sys::SteadyNow();
  const bool updating = g_system_updating != 0;
  bool busy = first || updating;
  TakeQuitSignal();
  if (g_quit_signal.load() == 2) {
    Quit();
    return;
  }
  BayPanel_LampTabs();
  Trace("Synchro_ShowStatus");
  Synchro_ShowStatus();
  Trace("Effects_Run");
  Once(kEffects, [] { Effects_Run(); });
  Timing_SlotElapsedMs(1);
  Timing_Task(4, 1);
  plat::sys::Sleep(std::chrono::milliseconds(std::clamp(SysCfg_Get(45), 0, 200)));
  if (first) {
    BayPanel_FirstPass();
    Screen_ForceReenter();
  }
  Trace("InputEvent_Poll");
  InputEvent_Poll();
  if (InputEvent_GetCode() != 0) busy = true;
  if (first) MixScreen_SetPanelMode(0);
  // What the start had to tell, once it is over: the show is loaded and the surface, MIDI
  // and racks are open, and they run under the boxes.
  if (g_done) {
    // A damaged settings file found since (a key first read by a screen) is told as well.
    Operator_NoticeSettingsProblems();
    Operator_ShowHeldNotices();
  }
  if (!Popup_IsOnTop(kPopupTalkback)) {
    Trace("KaviLink_Watchdog");
    Once(kLinkWatch, [] { KaviLink_Watchdog(); });
    Trace("Meter_Acquire");
    Once(kMeters, [] {
      if (Meter_Due()) Meter_Acquire();
    });
  }
  if (g_quitting) return;
  Timing_Task(3, 1);
  Trace("Topology_RebuildPatchMaps");
  Topology_RebuildPatchMaps();
  Trace("Popup_RunTop");
  // The passes behind a popup run it: each level guards itself against running inside itself.
  if (!g_quitting && Popup_RunTop() == 0) {
    Once(kScreen, [] {
      Trace("Screen_Run");
      Screen_Run();
    });
  }
  if (g_quitting) return;
  if (Equ_Exists()) Equ_UpdateFromPage();
  Trace("MainWindow_Blit");
  MainWindow_Blit();
  Timing_Task(3, 0);
  Trace("Topology_CheckInputPatches");
  Topology_CheckInputPatches();
  bool hardware_ran = false;
  Trace("HwSync_Pass");
  Once(kHardware, [&hardware_ran] {
    hardware_ran = true;
    const bool notice = g_system_updating != 0;
    if (notice) {
      MsgBox_Wait("SYSTEM UPDATING..", 2, 0);
      ++g_updating_passes;
      BayPanel_CountUpdatingPass();
    }
    HwSync_Pass();
    if (notice) MsgBox_Wait("", 2, -1);
  });
  if (g_quitting) return;
  Trace("Topology_RepairBackLinks");
  Topology_RepairBackLinks();
  Topology_CheckMixChannels();
  Monitor_ValidateCues();
  Trace("Desk_PollLink");
  Once(kSurface, [] {
    Desk_PollLink();
    if (Xfade_IsRunning() == 0) Desk_Refresh();
  });
  Trace("Midi_Service");
  // A page recalled or mutes switched by MIDI this late in the pass, or the page a crossfade
  // ends on, reach the DSP and the surface in the next pass: it runs at once.
  const bool fading = Xfade_IsRunning() != 0;
  Once(kMidi, [&busy] {
    if (Midi_Service()) busy = true;
    Xfade_Step();
    Desk_FlashLed(255);
  });
  if (g_quitting) return;
  if (fading || Xfade_IsRunning() != 0) busy = true;
  Trace("StatusBar_Draw");
  StatusBar_Draw(0);
  Trace("MainLoopKeys");
  Once(kPages, [&busy] {
    RunMainLoopKeys();
    // During a fade a page press waits for the input poll, which makes it the fade's own
    // Page Up or Page Down.
    while (Desk_GetPageUpCount() != 0 && Xfade_IsRunning() == 0) {
      busy = true;
      Page_GotoPrevious(1);
      Desk_TakePageUp(255);
    }
    while (Desk_GetPageDownCount() != 0 && Xfade_IsRunning() == 0) {
      busy = true;
      Page_GotoNext(1, 1);
      Desk_TakePageDown(255);
    }
  });
  Once(kPlaylist, [] {
    if (Playlist_Exists()) Playlist_Tick();
  });
  if (g_quitting) return;
  if (Show_IsQuitting() != 0) {
    Quit();
    return;
  }
  Timing_Task(4, 0);
  if (const auto ms = Timing_SlotElapsedMs(1)) Debug_AddSample(DebugGraph::Tdf, *ms);
  Debug_RefreshGraphs();
  const auto pass_ms = Timing_SlotElapsedMs(5);  // restarts the pass stopwatch
  BayPanel_PassTime(pass_ms.value_or(0), first || !pass_ms);  // restarts the pass stopwatch
  // A pass nested in the hardware pass leaves the notice to the pass it interrupted.
  if (hardware_ran) g_system_updating = 0;
  // A screen entered on the next pass, or work left for it, keeps the loop going.
  if (Screen_State().current != Screen_State().wanted) busy = true;
  g_pass_busy = busy;
}

void OnQuitSignal(int signal) {
  if (!g_presenter_open.load()) ::_exit(0);
  const std::int64_t now = plat::sys::SteadyNow().time_since_epoch().count();
  int none = 0;
  if (!g_quit_signal.compare_exchange_strong(none, 1)) {
    // Another signal while quitting: only a quit that has had longer than any save takes is
    // given up. A signal that interrupts the first one's handler before it noted the time
    // finds none yet: that quit has only begun.
    const std::int64_t since = g_quit_signal_ns.load();
    if (since != 0 && std::chrono::nanoseconds(now - since) > kQuitSaveGrace) ::_exit(128 + signal);
    return;
  }
  g_quit_signal_ns = now;
  // No box waits for an operator from here on.
  plat::ui::CancelModalLoops(true);
}


// Files the quit could not write: a signal quit ends with 1; the operator may go on instead.
bool QuitWithoutFiles(const std::vector<std::string>& files) {
  for (const std::string& f : files) std::fprintf(stderr, "deskora: could not write %s\n", f.c_str());
  if (g_quit_signal.load() == 0) {
    std::vector<std::string>& lines = MsgBox_ListOkCancelLines();
    lines = {"These files could not be written :"};
    lines.insert(lines.end(), files.begin(), files.end());
    lines.emplace_back("Quit without them ?");
    const int quit = MsgBox_ListOkCancel(lines, 1);
    lines.clear();
    // A signal that ended the question quits all the same.
    if (quit != 1 && g_quit_signal.load() == 0) return false;
  }
  if (g_quit_signal.load() != 0) g_quit_code = 1;
  return true;
}

void StopHardware();

// A start-up stopped by a quit signal ends without a save: the files are as they were.
int EndStart() {
  Trace("EndStart");
  g_quitting = true;
  g_shut_down = true;
  StopHardware();
  return 0;
}

void StopHardware() {
  Trace("Timer_Stop");
  Timer_Stop();
  Midi_ClosePort();
  Trace("SurfaceReset");
  for (unsigned char b : Startup_SurfaceResetStream()) Desk_WriteByte(b);
  Desk_ClosePort();
  Trace("RazPortParallele");
  Kavi_RazPortParallele();
}
}  // namespace

bool Embedded_IsConsolePc() { return g_console_pc; }

void Embedded_CheckVersion() {
  std::ifstream marker(plat::sys::SystemPath("\\WINDOWS\\SYSTEM32\\embedded.txt"), std::ios::binary);
  if (!marker) return;
  std::memset(g_system_version, 0, sizeof g_system_version);
  marker.read(g_system_version, 32);
  g_console_pc = true;
  std::string version(g_system_version);
  while (!version.empty() && std::isspace(static_cast<unsigned char>(version.back()))) version.pop_back();
  if (version == "1.0") plat::ui::MessageBox("Your system is 1.0 version. You should update it in 1.1 version", "deskora");
}

int Startup_Run() {
  // What the start has to tell waits for the console to run (the first pass).
  Operator_HoldNotices();
  // A damaged settings file first: it may have held the surface's and MIDI's ports.
  plat::sys::CheckSettingsKeys({plat::sys::kPlatformKey, "Deskora"});
  Operator_NoticeSettingsProblems();
  Trace("Timer_Start");
  Timer_Start();
  Trace("SysCfg_Load");
  g_config_loaded = SysCfg_Load(kRootShows) != 0;
  Trace("Kavi_Bind");
  if (Kavi_Bind() != 0) {
    // Without a bound library there is nothing to recognise.
    Trace("Reco");
    Kavi_Reco();
    for (int slot = 0; slot < 8; ++slot) Kavi_InitRK8(0, slot);
  }
  if (StopStarting()) return EndStart();
  Trace("Timer_Set");
  Timer_Set(kHardwareWaitTimer, kHardwareWaitMs);
  Trace("Model_Startup");
  Model_Startup();
  Files_CreateDataFolder();
  Pan_LoadLaw();
  InputEvent_Init();
  FaderStart_Load(kRootShows);
  Lock_Load(kRootShows);
  ProcLib_Load("");
  AccessWords_CheckAtStart();
  int new_show = 0;
  if (F1Held() && plat::ui::MessageBox("Boot on new CALVOR show ?", "DESKORA", plat::ui::MsgButtons::YesNo,
                                       plat::ui::MsgIcon::Question) == plat::ui::MsgResult::Yes) {
    new_show = 1;
  }
  // A quit that ended the question makes no show and loads none.
  if (StopStarting()) return EndStart();
  Trace("Show_LoadFile");
  // No page is modified yet: nothing is asked.
  ShowReplacement first("nothing is loaded");
  const std::optional<ShowReplacement::Go> go = first.Replace();
  const int loaded = go ? Show_LoadFile(*go, State_GetName(StateKey::ShowName, 0), new_show) : 0;
  if (StopStarting()) return EndStart();
  Trace("Playlist_Refresh");
  Playlist_Refresh();
  // Opened on the loaded show: the devices get only its page's own messages.
  Trace("Midi_OpenPort");
  Midi_OpenPort();
  Trace("Desk_OpenPort");
  Desk_OpenPort();
  Desk_PollLink();
  StatusBar_Draw(1);
  Trace("WaitForHardware");
  WaitForHardware();
  Trace("Boards_ReadConfiguration");
  Boards_ReadConfiguration();
  if (StopStarting()) return EndStart();
  g_done = true;
  Trace("FirstScreen");
  MixScreen_Register();
  BuilderScreen_Register();
  CopyPaste_Register();
  GridScreens_Register();
  PanScreen_Register();
  EditScreen_Register();
  SetupScreens_Register();
  PatchWindow_Register();
  LinkIO_Register();
  LinkMonitor_Register();
  if (!g_config_loaded) {
    Screen_SetPreviousMain(2);
    Screen_Request(kScreenSystemSetup);
  } else if (loaded == 0 || Sel_CountStrips() == 0) {
    Screen_Request(kScreenBuilder);
  }
  Trace("InstallHandlers");
  MainWindow_InstallHandlers();
  return 1;
}

bool Startup_IsDone() { return g_done; }
int Startup_IsFirstStart() { return g_config_loaded ? 0 : 1; }
void Startup_SetConfigLoaded() { g_config_loaded = true; }
void Startup_SetSystemUpdating(int on) { g_system_updating = on; }
int Startup_IsSystemUpdating() { return g_system_updating; }

bool AppIdle() {
  if (g_shut_down) return false;
  g_pass_busy = false;
  // A box of the shut-down itself: no pass reads the surface or MIDI behind it, so their
  // ports must not end the loop's waits.
  plat::ui::SetIdleResting(g_quitting);
  if (g_quitting) return true;
  g_pass_busy = true;
  try {
    Pass();
  } catch (const std::exception& e) {
    MsgBox_Ok(e.what(), 0);
  } catch (...) {
    MsgBox_Ok("", 0);
  }
  return !g_shut_down;
}

bool Startup_LastPassWasBusy() { return g_pass_busy; }

int Startup_IdleWaitMs() {
  // Behind a box of the shut-down no pass runs to move the pass's stopwatch on: the wait
  // is for input or the next tick.
  if (status_kavi() != kKaviNoSystem && !g_quitting) {
    const auto since = plat::sys::SteadyNow() - g_pass_start;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return static_cast<int>(std::clamp<std::int64_t>(kHardwarePassMs - ms, 0, kHardwarePassMs));
  }
  // Just after the tick, so that the timer thread has counted when the pass looks.
  return Timer_MsToNextTick() + kTickMarginMs;
}

void Startup_InstallQuitSignals() {
  // Taken by a thread of their own, which may end the modal loops and wake the main loop;
  // every thread started from here on keeps them blocked.
  sigset_t quit;
  sigemptyset(&quit);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&quit, signal);
  ::pthread_sigmask(SIG_BLOCK, &quit, nullptr);
  std::thread([quit] {
    for (;;) {
      int signal = 0;
      if (::sigwait(&quit, &signal) == 0) OnQuitSignal(signal);
    }
  }).detach();
}

bool Startup_QuitSignalPending() { return g_quit_signal.load() == 1; }

void Startup_PresenterOpen() { g_presenter_open = true; }

void Startup_RaiseQuitSignalForTests(int signal) {
  // Tests run on a presenter of their own, open from their start.
  g_presenter_open = true;
  OnQuitSignal(signal);
}

std::vector<unsigned char> Startup_SurfaceResetStream() { return Desk_ClosingSequence(); }

bool Startup_Shutdown() {
  // No pass work runs behind the boxes of the shut-down.
  const bool quitting_before = g_quitting;
  g_quitting = true;
  Files_BeginCollectingWriteErrors();
  Trace("Show_SaveState");
  Show_SaveState(kRootShows);
  SysCfg_Save(kRootShows);
  const std::vector<std::string> unwritten = Files_EndCollectingWriteErrors();
  if (!unwritten.empty() && !QuitWithoutFiles(unwritten)) {
    g_quitting = quitting_before;
    Show_CancelQuit();
    return false;
  }
  StopHardware();
  return true;
}



std::vector<std::string>& Startup_Trace() { return g_trace; }
void Startup_RecordTrace(bool on) {
  g_tracing = on;
  g_trace.clear();
}

bool Startup_IsDebugCommandLine(int argc, const char* const* argv) {
  return argc == 2 && std::string(argv[1]) == "DEBUG";
}

int Startup_UpdatingPasses() { return g_updating_passes; }

void Startup_EndProcess(int code) {
  g_end_code = code;
  g_quitting = true;
  g_shut_down = true;
  plat::ui::Terminate(code);
}

int Startup_EndCode() { return g_end_code; }
int Startup_ExitCode() { return g_end_code >= 0 ? g_end_code : g_quit_code; }

void MainWindow_ShutdownWindows() {
  // Only with a configured power-off command; a failure is reported and the program ends.
  if (const auto s = plat::sys::PowerOff(); !s.ok()) std::fprintf(stderr, "deskora: %s\n", s.error().c_str());
}

void Startup_ResetForTests() {
  g_done = false;
  g_config_loaded = false;
  g_console_pc = false;
  g_passes_started = 0;
  g_system_updating = 1;
  g_quitting = false;
  g_shut_down = false;
  g_pass_busy = true;
  g_end_code = -1;
  g_quit_code = 0;
  g_updating_passes = 0;
  g_quit_signal = 0;
  g_quit_signal_ns = 0;
  g_presenter_open = true;
  for (bool& running : g_running) running = false;
  g_tracing = false;
  g_trace.clear();
}

void Embedded_SetConsolePcForTests(bool on) { g_console_pc = on; }
void Startup_SetDoneForTests(bool on) { g_done = on; }

namespace {
// The model and the engine's link watch ask about the start-up through the screen port.
const bool g_model_port_here = [] {
  ScreenPort& port = Screen_Port();
  port.startup_done = Startup_IsDone;
  port.is_console_pc = Embedded_IsConsolePc;
  port.quit_signal_came = [] { return g_quit_signal.load() != 0; };
  return true;
}();
// The hardware synchronisation has the next pass show it is updating.
const bool g_engine_startup_here = [] {
  EngineUiHooks& h = EngineUi_Hooks();
  h.system_updating = [] { Startup_SetSystemUpdating(1); };
  return true;
}();
// What the screens and windows ask of the start-up and the quit.
const bool g_app_startup_here = [] {
  AppPort& port = App_Port();
  port.first_start = [] { return Startup_IsFirstStart() != 0; };
  port.config_loaded = Startup_SetConfigLoaded;
  port.quit_signal_pending = Startup_QuitSignalPending;
  port.shutdown = Startup_Shutdown;
  port.end_process = Startup_EndProcess;
  return true;
}();
}  // namespace
