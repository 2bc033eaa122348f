#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "deskora/screens/mix_screen.h"
#include "deskora/screens/popups.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "deskora/engine/boards.h"
#include "deskora/engine/desk_port.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/model/console_state.h"
#include "deskora/model/crossfade.h"
#include "deskora/model/file_io.h"
#include "deskora/model/files.h"
#include "deskora/model/last_cfg.h"
#include "deskora/model/operator.h"
#include "deskora/model/show_build.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_files.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/page_record.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_file.h"
#include "deskora/model/topology.h"
#include "deskora/model/show_quit.h"
#include "deskora/model/system_config.h"
#include "deskora/model/system_config_file.h"
#include "deskora/screens/copy_paste.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/grid_screens.h"
#include "deskora/app/main_window.h"
#include "tests/support/scripted_operator.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/status_bar.h"
#include "deskora/windows/activity.h"
#include "deskora/windows/debug.h"
#include "deskora/windows/fader_calibration.h"
#include "deskora/app/startup.h"
#include "platform/sys/clock.h"
#include "platform/sys/module.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box_script.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "deskora/engine/midi.h"
#include "sim/midi_device.h"
#include "sim/surface.h"
#include "tests/kavi/run_tree.h"
#include "tests/support/call_record.h"
#include "tests/support/temp_data_folder.h"

namespace {

// A fresh data folder as the current folder, settings under it, the start-up's flags reset.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Enter("dkstart"));
    plat::ui::ScriptMessageBoxAnswers({});
    ASSERT_TRUE(Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok());
    Draw_SelectTarget(0);
    Fresh();
  }
  void TearDown() override {
    Timer_Stop();
    Desk_ClosePort();
    plat::ui::ClearIdleHandler();
    Show_ResetQuitForTests();
    Startup_ResetForTests();
    Startup_RecordTrace(false);
    call_record::Reset();
    folder_.Leave();
  }
  static void Fresh() {
    Timer_Stop();
    State_Block() = ConsoleState{};
    SysCfg_Block() = SystemConfig{};
    call_record::Reset();
    Startup_ResetForTests();
    Boards_ResetForTest();
    HwSync_ResetForTest();
    Startup_RecordTrace(true);
    Show_ResetQuitForTests();
    Screen_SetStateForTests({kScreenNone, 0, kScreenMix});
    // What an earlier start in this process still held is no part of the next one.
    Operator_ShowHeldNotices();
    LastCfg_KeepNaming(false);
  }
  // The trace entries from `from` on, without the ones not listed in `keep`.
  static std::vector<std::string> Steps(const std::vector<std::string>& keep) {
    std::vector<std::string> out;
    for (const auto& s : Startup_Trace()) {
      if (std::find(keep.begin(), keep.end(), s) != keep.end()) out.push_back(s);
    }
    return out;
  }

  const std::filesystem::path& root() const { return folder_.root(); }

  TempDataFolder folder_;
};

const std::vector<std::string> kStartupOrder = {
    "Timer_Start",    "SysCfg_Load",      "Kavi_Bind",       "Timer_Set",
    "Model_Startup",  "Show_LoadFile",    "Playlist_Refresh", "Midi_OpenPort", "Desk_OpenPort",
    "WaitForHardware", "Boards_ReadConfiguration", "FirstScreen", "InstallHandlers"};

TEST_F(StartupTest, FirstStartRunsTheStepsInOrderAndAsksForSystemSetup) {
  EXPECT_EQ(Startup_Run(), 1);
  EXPECT_EQ(Startup_Trace(), kStartupOrder);  // a failed binding skips Reco and InitRK8
  EXPECT_EQ(status_kavi(), kKaviNoSystem);  // no library beside the test: safe stubs
  EXPECT_TRUE(Startup_IsDone());
  EXPECT_EQ(Startup_IsFirstStart(), 1);
  EXPECT_EQ(Screen_State().wanted, kScreenSystemSetup);
  EXPECT_EQ(Screen_GetPreviousMain(), 2);
}

// The new show that the first start saved has the default console's strips.
TEST_F(StartupTest, AConfigurationAndAShowWithStripsStartOnTheMixScreen) {
  ASSERT_EQ(Startup_Run(), 1);
  ASSERT_EQ(SysCfg_Save(2), 1);
  Fresh();
  ASSERT_EQ(Startup_Run(), 1);
  EXPECT_EQ(Startup_IsFirstStart(), 0);
  ASSERT_GT(Sel_CountStrips(), 0);
  EXPECT_EQ(Screen_State().wanted, kScreenMix);
  // The first pass finds 32 I/O channels without boards and refreshes the screens once.
  EXPECT_TRUE(AppIdle());
  EXPECT_TRUE(AppIdle());
  EXPECT_TRUE(Screen_IsCurrent(kScreenMix));
}

// The first start's configuration is on disk at once, not only after a clean quit; when it
// cannot be written, that is said.
TEST_F(StartupTest, AFirstStartWritesItsConfigurationAtOnceOrReportsWhy) {
  ASSERT_EQ(Startup_Run(), 1);
  EXPECT_EQ(Startup_IsFirstStart(), 1);
  EXPECT_TRUE(std::filesystem::exists(root() / "FILES12J" / "SYSTEM.CFG"));

  Fresh();
  std::filesystem::remove_all(root() / "FILES12J");
  std::ofstream(root() / "FILES12J") << "not a folder";
  msgbox_seam::Reset();
  EXPECT_EQ(SysCfg_Load(2), 0);
  const auto reports = msgbox_seam::CallsNamed("MsgBox_Ok");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("File write error :\n"), std::string::npos);
  EXPECT_NE(reports[0].find("SYSTEM.CFG"), std::string::npos);
}

// Access words the About box could not take are refused at the start, in one box held with
// the start's other notices until the console runs, their defaults staying in force; the
// defaults start without a word.
TEST_F(StartupTest, AccessWordsTheAboutBoxCannotTakeAreRefusedAtTheStart) {
  struct Case {
    const char *setup, *update;  // nullptr: not set
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {nullptr, nullptr, {}},
      {"MIXBOX", "SOUND",
       {"MsgBox_Ok Setup access word \"MIXBOX\" refused: it holds B after its first letter, and B starts an access "
        "word. Update access word \"SOUND\" refused: it is not six letters A-Z. Their defaults stay in force"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup ? c.setup : "defaults");
    Fresh();
    msgbox_seam::Reset();
    for (const auto& [name, value] : {std::pair{"Setup access word", c.setup}, {"Update access word", c.update}}) {
      if (value) {
        ASSERT_TRUE(plat::sys::WriteStringSetting("Deskora", name, value).ok());
      }
    }
    ASSERT_EQ(Startup_Run(), 1);
    EXPECT_TRUE(msgbox_seam::CallsNamed("MsgBox_Ok").empty()) << "a box before the show runs";
    EXPECT_TRUE(AppIdle());
    EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"), c.told);
  }
}

// A damaged settings file is told once, held until the console runs, in the words of the
// settings store; what it still held is in force at the start.
TEST_F(StartupTest, ADamagedSettingsFileIsAHeldNotice) {
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "Presenter", "headless").ok());
  const auto file = plat::sys::SettingsRoot() / "platform" / ".values";
  std::ofstream(file, std::ios::app) << "garbage line\n";
  msgbox_seam::Reset();
  ASSERT_EQ(Startup_Run(), 1);
  EXPECT_TRUE(msgbox_seam::CallsNamed("MsgBox_Ok").empty()) << "a box before the show runs";
  EXPECT_TRUE(AppIdle());
  const std::string told = "MsgBox_Ok The settings file \"" + file.string() + "\" is damaged, and kept as \"" +
                           file.string() +
                           ".damaged\": line 3 cannot be read. What line 3 held is back to its default; the other "
                           "setting in it is kept";
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"), std::vector<std::string>{told});
  EXPECT_EQ(plat::sys::StringSetting(plat::sys::kPlatformKey, "Presenter", ""), "headless");
  EXPECT_TRUE(AppIdle());
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok").size(), 1u) << "told once";
}

TEST_F(StartupTest, OnePassRunsInOrderAndQuitShutsDown) {
  ASSERT_EQ(Startup_Run(), 1);
  Startup_Trace().clear();
  EXPECT_TRUE(AppIdle());
  const std::vector<std::string> pass = {
      "Synchro_ShowStatus", "Effects_Run",   "InputEvent_Poll",  "KaviLink_Watchdog", "Meter_Acquire", "Topology_RebuildPatchMaps",
      "Popup_RunTop",  "Screen_Run",       "MainWindow_Blit",   "Topology_CheckInputPatches", "HwSync_Pass",
      "Topology_RepairBackLinks", "Desk_PollLink", "Midi_Service", "StatusBar_Draw", "MainLoopKeys"};
  EXPECT_EQ(Startup_Trace(), pass);
  EXPECT_EQ(Startup_IsSystemUpdating(), 0);  // cleared at the end of every pass
  EXPECT_EQ(Screen_State().current, kScreenSystemSetup);

  // The talkback popup on top skips the watchdog, the meters and the screen.
  Startup_Trace().clear();
  Popup_PushForTests(kPopupTalkback);
  EXPECT_TRUE(AppIdle());
  EXPECT_TRUE(Steps({"KaviLink_Watchdog", "Meter_Acquire", "Screen_Run"}).empty());
  Popup_ResetForTests();

  for (int p = 0; p < PageBuf_UserPageCount(); ++p) Page_Set(p, PageSection::Header, 0, PageField::Modified, 0, 0, 0);
  Show_Quit(1);
  ASSERT_EQ(Show_IsQuitting(), 1);
  Startup_Trace().clear();
  EXPECT_FALSE(AppIdle());
  EXPECT_EQ(Steps({"Startup_Shutdown", "Show_SaveState", "Timer_Stop", "SurfaceReset", "RazPortParallele", "PowerOff"}),
            (std::vector<std::string>{"Startup_Shutdown", "Show_SaveState", "Timer_Stop", "SurfaceReset",
                                      "RazPortParallele"}));
  EXPECT_FALSE(AppIdle());  // nothing runs after the shut-down
}

TEST_F(StartupTest, SystemUpdatingBracketsTheHardwarePassAndFirstPassStepsRunOnce) {
  ASSERT_EQ(Startup_Run(), 1);
  msgbox_seam::Reset();
  EXPECT_TRUE(AppIdle());  // the flag starts set
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Wait"),
            (std::vector<std::string>{"MsgBox_Wait SYSTEM UPDATING.. 0", "MsgBox_Wait  -1"}));
  EXPECT_EQ(Startup_UpdatingPasses(), 1);
  EXPECT_EQ(Startup_IsSystemUpdating(), 0);

  // Cleared: no notice; the mix panel mode is set on the first pass only.
  msgbox_seam::Reset();
  MixScreen_SetPanelMode(2);
  EXPECT_TRUE(AppIdle());
  EXPECT_TRUE(msgbox_seam::CallsNamed("MsgBox_Wait").empty());
  EXPECT_EQ(MixScreen_GetPanelMode(), 2);

  Startup_SetSystemUpdating(1);
  Startup_Trace().clear();
  EXPECT_TRUE(AppIdle());
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Wait").size(), 2u);
  EXPECT_EQ(Startup_UpdatingPasses(), 2);
}

TEST_F(StartupTest, PowerOffOnlyOnTheConsolePc) {
  ASSERT_EQ(Startup_Run(), 1);
  Embedded_SetConsolePcForTests(true);
  Show_Quit(1);
  Startup_Trace().clear();
  EXPECT_FALSE(AppIdle());
  EXPECT_EQ(Steps({"PowerOff"}), std::vector<std::string>{"PowerOff"});
}

TEST_F(StartupTest, SurfaceResetStreamIsExact) {
  const auto s = Startup_SurfaceResetStream();
  ASSERT_EQ(s.size(), 816u);
  EXPECT_EQ(std::vector<unsigned char>(s.begin(), s.begin() + 15),
            (std::vector<unsigned char>{0xFF, 0xF9, 0, 0, 0, 0, 0xFD, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Fader 5: motor to 0, then its label "0" and four spaces.
  EXPECT_EQ(std::vector<unsigned char>(s.begin() + 15 + 50, s.begin() + 15 + 60),
            (std::vector<unsigned char>{0xF8, 5, 0, 0xF6, 5, '0', ' ', ' ', ' ', ' '}));
  EXPECT_EQ(s.back(), 0xF4);
}

// A simulated MIDI device on the port the console opens as COM3; null (and a failure) when
// none can be had.
std::unique_ptr<sim::MidiDevice> MidiDeviceOnCom3() {
  std::string error;
  auto device = sim::MidiDevice::Create(&error);
  EXPECT_TRUE(device) << error;
  if (device) {
    EXPECT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM3", device->device()).ok());
  }
  return device;
}

// The surface port on a pseudo-terminal: the test reads what the console wrote.
// The MIDI devices get the loaded page's own programs, once: nothing of the show that was
// there before it was read (a start used to switch every device to program 0, twice).
TEST_F(StartupTest, TheFirstMidiBytesAreTheLoadedPagesOwnOnce) {
  ASSERT_EQ(Startup_Run(), 1);
  ASSERT_EQ(SysCfg_Save(2), 1);
  State_Set(StateKey::MidiOut, 1);
  for (int ch = 0; ch < 16; ++ch) Page_Set(0, PageSection::Header, 0, PageField::MidiOutByte, ch, 0, ch == 0 ? 20 : 255);
  Show_SaveState(2);
  const std::string show = State_GetName(StateKey::ShowName, 0);
  ASSERT_EQ(PageFile_Save(0, 2, show, Page_GetText(0, PageSection::Header, 0, PageField::PageName)), 1);

  auto device = MidiDeviceOnCom3();
  ASSERT_TRUE(device);
  Fresh();
  ASSERT_EQ(Startup_Run(), 1);
  for (int pass = 0; pass < 3; ++pass) EXPECT_TRUE(AppIdle());
  device->Pump();
  EXPECT_EQ(device->Dump(), "pc 1 20\n");
  Midi_ClosePort();
}

TEST_F(StartupTest, DeskPortWritesOnlyWhileConnectedExceptTheConnectRequest) {
  const int peer = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(peer, 0);
  ASSERT_EQ(::grantpt(peer), 0);
  ASSERT_EQ(::unlockpt(peer), 0);
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM1", ::ptsname(peer)).ok());
  SysCfg_Set(10, 0);
  Desk_OpenPort();
  ASSERT_TRUE(Desk_IsPortOpen());
  EXPECT_EQ(Desk_WriteByte(0x41), 0);
  EXPECT_EQ(Desk_WriteByte(0xF7), 1);
  Desk_SetConnected(true);
  int written = 0;
  for (unsigned char b : Startup_SurfaceResetStream()) written += Desk_WriteByte(b);
  EXPECT_EQ(written, 816);
  std::vector<unsigned char> got;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (got.size() < 817 && std::chrono::steady_clock::now() < give_up) {
    struct pollfd p{peer, POLLIN, 0};
    ::poll(&p, 1, 50);
    unsigned char buf[1024];
    const ssize_t r = ::read(peer, buf, sizeof buf);
    if (r > 0) got.insert(got.end(), buf, buf + r);
  }
  ASSERT_EQ(got.size(), 817u);
  EXPECT_EQ(got[0], 0xF7);
  EXPECT_EQ(got[1], 0xFF);
  EXPECT_EQ(got.back(), 0xF4);
  Desk_ClosePort();
  EXPECT_EQ(Desk_WriteByte(0xF7), 0);
  ::close(peer);
}

TEST_F(StartupTest, AnExceptionInAPassIsShownAndTheLoopGoesOn) {
  Screen_Register(kScreenMix, {nullptr, [] { throw std::runtime_error("bad pass"); }, nullptr});
  Startup_SetDoneForTests(true);
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  msgbox_seam::Reset();
  EXPECT_TRUE(AppIdle());
  Screen_Register(kScreenMix, {});
  const auto shown = msgbox_seam::TakeAskedTexts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("bad pass"), std::string::npos);
  EXPECT_TRUE(AppIdle());
}

TEST_F(StartupTest, OnlyTheExactCommandLineDebugShowsTheDiagnostics) {
  const char* debug[] = {"deskora", "DEBUG"};
  const char* lower[] = {"deskora", "debug"};
  const char* more[] = {"deskora", "DEBUG", "x"};
  const char* none[] = {"deskora"};
  EXPECT_TRUE(Startup_IsDebugCommandLine(2, debug));
  EXPECT_FALSE(Startup_IsDebugCommandLine(2, lower));
  EXPECT_FALSE(Startup_IsDebugCommandLine(3, more));
  EXPECT_FALSE(Startup_IsDebugCommandLine(1, none));
}

// With a console answering, the start waits until timer 8 has run out (3 s on the tick
// timer); with no system it does not wait at all.
TEST_F(StartupTest, HardwareWaitFollowsTimer8OrIsSkippedWithNoSystem) {
  plat::sys::VirtualClock clock;
  plat::sys::SetTime(&clock);
  // A run tree of its own whose kavi answers through the simulated console.
  kavi_test::CopyFromRunTree(root() / "kavi", {"kavi.so", "io32.so", "io32sim.so", "sample.sim"});
  std::ofstream(root() / "kavi" / "io32.cfg") << "backend sim\nsim sample.sim\n";
  std::filesystem::create_directories(root() / "DESKORA");
  std::filesystem::current_path(root() / "DESKORA");
  auto start = clock.Now();
  ASSERT_EQ(Startup_Run(), 1);
  const auto answered = clock.Now() - start;
  Timer_Stop();
  ASSERT_NE(status_kavi(), kKaviNoSystem);
  EXPECT_GE(answered, std::chrono::milliseconds(2900));  // 55 ms ticks
  EXPECT_LT(answered, std::chrono::milliseconds(3200));

  // Without a library beside it: NO SYSTEM.
  std::filesystem::current_path(root());
  Fresh();
  start = clock.Now();
  ASSERT_EQ(Startup_Run(), 1);
  const auto no_system = clock.Now() - start;
  Timer_Stop();
  EXPECT_LT(no_system, std::chrono::milliseconds(100));
  plat::sys::SetTime(nullptr);
}

// F1 held at start and Yes: a new show instead of the stored one, so the builder follows.
TEST_F(StartupTest, F1HeldAndYesStartsOnANewShow) {
  ASSERT_EQ(Startup_Run(), 1);
  ASSERT_EQ(SysCfg_Save(2), 1);
  Fresh();
  plat::ui::ResetWindowSystem();
  plat::ui::InjectKeyDown(plat::ui::key::kF1);
  plat::ui::ProcessMessages();
  plat::ui::TakeShownMessageBoxes();
  plat::ui::ScriptMessageBoxAnswers({plat::ui::MsgResult::Ok, plat::ui::MsgResult::Yes});
  ASSERT_EQ(Startup_Run(), 1);
  bool asked = false;
  for (const auto& box : plat::ui::TakeShownMessageBoxes()) asked = asked || box.text == "Boot on new CALVOR show ?";
  EXPECT_TRUE(asked);
  EXPECT_EQ(Screen_State().wanted, kScreenBuilder);
  plat::ui::ResetWindowSystem();
}

// The three first screens of a headless start, each saved as a picture beside the test
// program: first start (system setup asked), a configuration whose show has no strips (the
// console builder), and a show with strips (the mix screen).
std::string Picture(const char* name) {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

void RunPasses(int n) {
  for (int i = 0; i < n; ++i) {
    ASSERT_TRUE(AppIdle());
    plat::ui::ProcessMessages();
  }
}

TEST_F(StartupTest, HeadlessStartsOnTheirFirstScreensAsPictures) {
  plat::ui::ResetWindowSystem();
  plat::ui::SetHeadless(true);
  MainWindow_Create();
  SysCfg_Set(45, 0);
  ASSERT_EQ(Startup_Run(), 1);
  RunPasses(3);
  EXPECT_TRUE(Screen_IsCurrent(kScreenSystemSetup));
  EXPECT_EQ(Screen_GetPreviousMain(), 2);
  EXPECT_TRUE(plat::ui::SaveScreenPng(Picture("deskora_first_start.png")).ok());

  // The show's file is gone: the show is not loaded and the next start asks for the builder.
  ASSERT_EQ(SysCfg_Save(2), 1);
  const std::string show = State_GetName(StateKey::ShowName, 0);
  int removed = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root())) {
    if (e.is_regular_file() && e.path().stem() == show && e.path().extension() == ".CFG") {
      std::filesystem::remove(e.path());
      ++removed;
    }
  }
  ASSERT_EQ(removed, 1);
  Fresh();
  ASSERT_EQ(Startup_Run(), 1);
  RunPasses(3);
  EXPECT_TRUE(Screen_IsCurrent(kScreenBuilder));
  EXPECT_TRUE(plat::ui::SaveScreenPng(Picture("deskora_builder.png")).ok());

  // A show with strips made through the model, saved by the operator (FILE Save): the mix
  // screen. The blank show stood in for the one LAST.CFG named, and only a save of the
  // operator's makes it the next start's.
  for (int s = 0; s < 8; ++s) PageObj_Set(0, objgroup::kStrips, s, objfield::kStripKind, stripkind::kInput);
  ASSERT_EQ(Show_SaveAllPages(2, 0), 1);
  Fresh();
  ASSERT_EQ(Startup_Run(), 1);
  RunPasses(3);
  EXPECT_GE(Sel_CountStrips(), 8);
  EXPECT_TRUE(Screen_IsCurrent(kScreenMix));
  EXPECT_TRUE(plat::ui::SaveScreenPng(Picture("deskora_mix.png")).ok());
  MainWindow_Destroy();
  plat::ui::ResetWindowSystem();
}

// A first start on an empty run tree, played with the keys on the headless main window:
// HIGH STAGE chosen on the setup screen, Escape leaves and the console is built and saved;
// the next start opens on the mix screen.
TEST_F(StartupTest, AFirstStartChoosesItsConsoleByKeysAndTheNextStartMixes) {
  plat::ui::ResetWindowSystem();
  plat::ui::SetHeadless(true);
  MainWindow_Create();
  ASSERT_EQ(Startup_Run(), 1);
  SysCfg_Set(45, 0);
  RunPasses(3);
  ASSERT_TRUE(Screen_IsCurrent(kScreenSystemSetup));
  plat::ui::SetActiveWindow(MainWindow_Form()->Handle());
  // Left is minus: the console type steps from VR80 to HIGH STAGE.
  plat::ui::InjectKey(plat::ui::key::kLeft);
  RunPasses(3);
  ASSERT_EQ(SysCfg_Get(29), 1) << "HIGH STAGE";
  plat::ui::InjectKey(plat::ui::key::kEscape);
  RunPasses(3);
  EXPECT_FALSE(Screen_IsCurrent(kScreenSystemSetup));
  EXPECT_EQ(Startup_IsFirstStart(), 0);
  const std::filesystem::path cfg = Files_BuildPath(2, "FILES", "SYSTEM", "CFG");
  ASSERT_TRUE(std::filesystem::exists(cfg));
  EXPECT_EQ(std::filesystem::file_size(cfg), 736u + 4u) << "the record and its sum";
  SysCfg_Set(29, 0);
  SysCfg_Set(12, 1);
  ASSERT_EQ(SysCfg_Load(2), 1);
  EXPECT_EQ(SysCfg_Get(29), 1);
  EXPECT_EQ(SysCfg_Get(12), 0);
  EXPECT_GT(Sel_CountStrips(), 0);
  const std::string show = State_GetName(StateKey::ShowName, 0);
  EXPECT_TRUE(Files_ShowFileExists(kFileTypeShow, 2, show, show));
  EXPECT_TRUE(Files_ShowFileExists(kFileTypePage, 2, show,
                                   Page_GetText(PageBuf_Live(), PageSection::Header, 0, PageField::PageName)));
  MainWindow_Destroy();
  plat::ui::ResetWindowSystem();

  Fresh();
  plat::ui::SetHeadless(true);
  MainWindow_Create();
  ASSERT_EQ(Startup_Run(), 1);
  RunPasses(3);
  EXPECT_EQ(Startup_IsFirstStart(), 0);
  EXPECT_TRUE(Screen_IsCurrent(kScreenMix));
  MainWindow_Destroy();
  plat::ui::ResetWindowSystem();
}

// ---- The main loop as the program runs it: the main window, AppIdle as the idle handler ----

class MainLoopTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    // Boxes and windows that earlier starts made belong to a window system about to go.
    MsgBox_DestroyForms();
    MainWindow_Destroy();
    plat::ui::ResetWindowSystem();
    plat::ui::SetHeadless(true);
    plat::ui::SetStallHandler([](const std::string& what) { ADD_FAILURE() << what; });
    msgbox_seam::Reset();
    MainWindow_Create();
    MsgBox_CreateForms();
  }
  void TearDown() override {
    Screen_Register(kScreenSystemSetup, {});
    StatusBar_SetTextCaptureForTests(nullptr);
    StatusBar_SetLocalTimeForTests(nullptr);
    FaderCal_DestroyForm();
    MsgBox_DestroyForms();
    MainWindow_Destroy();
    StartupTest::TearDown();
    plat::ui::ResetWindowSystem();
  }
  // No page left to save: the quit asks nothing more.
  static void NothingModified() {
    for (int p = 0; p < PageBuf_UserPageCount(); ++p) Page_Set(p, PageSection::Header, 0, PageField::Modified, 0, 0, 0);
  }
  static std::size_t Count(const std::string& step) {
    return static_cast<std::size_t>(std::count(Startup_Trace().begin(), Startup_Trace().end(), step));
  }
};

// The first-start screen asks a question on its first pass.
int g_asked = 0;
int g_answer = -1;
void AskOnce() {
  if (g_asked++ == 0) g_answer = MsgBox_OkCancel("Go on ?", 1);
}

bool IsClockText(const std::string& t) {
  return t.size() == 8 && t[2] == ':' && t[5] == ':' && std::isdigit(static_cast<unsigned char>(t[7]));
}

// Behind a box that a screen opened, the passes go on (on virtual time): the tick timers
// count, the status bar's clock moves, but the screen that asked does not run again.
TEST_F(MainLoopTest, ABoxAskedInsideAPassKeepsTheLoopRunningBehindIt) {
  plat::ui::UseVirtualClock(true);
  ASSERT_EQ(Startup_Run(), 1);
  g_asked = 0;
  g_answer = -1;
  Screen_Register(kScreenSystemSetup, {nullptr, AskOnce, nullptr});
  std::vector<std::string> texts;
  StatusBar_SetTextCaptureForTests(&texts);
  plat::ui::WindowId box = plat::ui::kNoWindow;
  plat::ui::PushModalScript([&](plat::ui::ModalContext& c) { box = c.window(); });
  std::int64_t opened = -1;
  int ticks_at_open = 0, passes_behind = 0, asked_behind = 0;
  std::vector<std::string> clock_behind;
  plat::ui::AddIdleUpdate([&] {
    if (!plat::ui::InModalLoop()) {
      if (g_answer != -1) plat::ui::Terminate(0);
      return;
    }
    if (opened < 0) {
      opened = plat::ui::NowMs();
      ticks_at_open = Timer_GetCounter();
      texts.clear();
    }
    if (++passes_behind > 5000) plat::ui::Terminate(1);  // not a wait between them
    if (plat::ui::NowMs() - opened >= 3500 && asked_behind == 0) {
      asked_behind = g_asked;
      for (const auto& t : texts)
        if (IsClockText(t)) clock_behind.push_back(t);
      EXPECT_TRUE(plat::ui::ModalContext(box).Click("BtnOK"));
    }
  });
  EXPECT_EQ(plat::ui::Run(), 0);
  EXPECT_EQ(g_answer, 1);
  EXPECT_EQ(asked_behind, 1);
  EXPECT_GE(passes_behind, 3000 / kTickMs);
  EXPECT_GE(Timer_GetCounter() - ticks_at_open, 3000 - kTickMs);
  EXPECT_GE(clock_behind.size(), 3u);  // one a second
  EXPECT_TRUE(std::adjacent_find(clock_behind.begin(), clock_behind.end()) == clock_behind.end());
}

// The relax and paste screens' run routines, counted as the screen manager runs them.
int g_screen_runs = 0;
void CountedRelaxRun() {
  ++g_screen_runs;
  RelaxScreen_Run();
}
void CountedPasteRun() {
  ++g_screen_runs;
  PasteScreen_Run();
}

// What happened behind a box that a screen's routine opened.
struct Behind {
  int passes = 0;          // main-loop passes while the box was up
  int screen_runs = 0;     // runs of the screen's routine among them
  std::size_t asked = 0;   // boxes asked while it was up, itself included
  bool answered = false;
};

// Runs the main loop: once `screen` is current, `act` (outside any pass) leads to a box,
// which is held up for 100 passes and then answered OK; a few passes later the loop ends.
Behind RunBehindABox(int screen, const std::function<void()>& act) {
  Behind b;
  int phase = 0, waited = 0, runs_at_open = -1;
  std::size_t calls_at_open = 0;
  plat::ui::WindowId box = plat::ui::kNoWindow;
  plat::ui::AddIdleUpdate([&] {
    if (plat::ui::InModalLoop()) {
      if (box == plat::ui::kNoWindow || b.answered) return;
      if (runs_at_open < 0) {
        runs_at_open = g_screen_runs;
        calls_at_open = msgbox_seam::Calls().size();
      }
      if (++b.passes == 100) {
        b.screen_runs = g_screen_runs - runs_at_open;
        b.asked = msgbox_seam::Calls().size() - calls_at_open + 1;
        b.answered = plat::ui::ModalContext(box).Click("BtnOK");
      }
      return;
    }
    if (++waited > 2000) plat::ui::Terminate(1);
    if (phase == 0 && Screen_IsCurrent(screen)) {
      phase = 1;
      plat::ui::PushModalScript([&box](plat::ui::ModalContext& c) { box = c.window(); });
      act();
    } else if (phase == 1 && b.answered) {
      phase = 2;
      waited = 0;
    } else if (phase == 2 && waited == 5) {
      plat::ui::Terminate(0);
    }
  });
  EXPECT_EQ(plat::ui::Run(), 0);
  return b;
}

// Behind "Modify relax configuration" the passes go on without running the relax screen
// again; the answer applies the edited masks once and the screen is left once.
TEST_F(MainLoopTest, TheRelaxQuestionKeepsTheLoopRunningAndAppliesOnce) {
  plat::ui::UseVirtualClock(true);
  ASSERT_EQ(Startup_Run(), 1);
  NothingModified();
  g_screen_runs = 0;
  Screen_Register(kScreenRelax, {RelaxScreen_Enter, CountedRelaxRun, RelaxScreen_Leave});
  Sel_SetStrip(0, 1);
  Screen_SetPreviousMain(0);  // left for the mix screen
  Screen_Request(kScreenRelax);
  const int live = State_GetAt(StateKey::RelaxStrips, 0, 11, 0);
  const Behind b = RunBehindABox(kScreenRelax, [live] {
    State_SetAt(StateKey::RelaxStripsWork, 0, 11, 0, live == 0 ? 1 : 0);  // "Mute" of strip 0
    plat::ui::InjectKey(plat::ui::key::kEscape);
  });
  EXPECT_TRUE(b.answered);
  EXPECT_EQ(b.passes, 100);
  EXPECT_EQ(b.screen_runs, 0);
  EXPECT_EQ(b.asked, 1u);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_OkCancel"), std::vector<std::string>{"MsgBox_OkCancel Modify relax configuration"});
  EXPECT_EQ(State_GetAt(StateKey::RelaxStrips, 0, 11, 0), live == 0 ? 1 : 0);
  EXPECT_TRUE(Screen_IsCurrent(kScreenMix));
  Screen_Register(kScreenRelax, {RelaxScreen_Enter, RelaxScreen_Run, RelaxScreen_Leave});
}

// Behind a paste refusal the passes go on without running the paste screen again; after
// the answer nothing is pasted and the screen stays for another try.
TEST_F(MainLoopTest, APasteRefusalKeepsTheLoopRunningAndPastesNothing) {
  plat::ui::UseVirtualClock(true);
  ASSERT_EQ(Startup_Run(), 1);
  NothingModified();
  g_screen_runs = 0;
  Screen_Register(kScreenPaste, {PasteScreen_Enter, CountedPasteRun, PasteScreen_Leave});
  std::memset(SysCfg_GetRecord(1), 0, 20);  // no part chosen
  Sel_SetStrip(0, 1);
  CopyPaste_Copy(0, 0);
  CopyPaste_Paste();
  const int page = State_Get(StateKey::CurrentPage);
  std::vector<std::uint8_t> before(sizeof(PageRecord));
  const Behind b = RunBehindABox(kScreenPaste, [&before, page] {
    PageBuf_Export(before.data(), page);
    const plat::ui::Point p = MainWindow_Form()->ClientToScreenPoint(plat::ui::Point{547, 572});
    plat::ui::InjectMouseMove(p);
    plat::ui::InjectMouseDown(p);
    plat::ui::InjectMouseUp(p);
  });
  EXPECT_TRUE(b.answered);
  EXPECT_EQ(b.screen_runs, 0);
  EXPECT_EQ(b.asked, 1u);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"), std::vector<std::string>{"MsgBox_Ok NO PREFERENCE SELECTED"});
  std::vector<std::uint8_t> after(sizeof(PageRecord));
  PageBuf_Export(after.data(), page);
  EXPECT_TRUE(after == before);
  EXPECT_TRUE(Screen_IsCurrent(kScreenPaste));
  Screen_Register(kScreenPaste, {PasteScreen_Enter, PasteScreen_Run, PasteScreen_Leave});
}

// A quit that a pass behind the box carries out ends the pass that opened the box too:
// the shut-down runs once and nothing of a pass follows it.
TEST_F(MainLoopTest, AQuitSignalBehindABoxShutsDownOnceAndEndsTheOuterPass) {
  plat::ui::UseVirtualClock(true);
  ASSERT_EQ(Startup_Run(), 1);
  NothingModified();
  const auto system_cfg = root() / "FILES12J" / "SYSTEM.CFG";
  std::filesystem::remove(system_cfg);
  g_asked = 0;
  g_answer = -1;
  Screen_Register(kScreenSystemSetup, {nullptr, AskOnce, nullptr});
  plat::ui::PushModalScript([](plat::ui::ModalContext&) {});
  int passes_behind = 0;
  plat::ui::AddIdleUpdate([&] {
    if (plat::ui::InModalLoop() && ++passes_behind == 10) Startup_RaiseQuitSignalForTests();
    if (passes_behind > 1000) plat::ui::Terminate(1);
  });
  Startup_Trace().clear();
  EXPECT_EQ(plat::ui::Run(), 0);
  EXPECT_EQ(Count("Startup_Shutdown"), 1u);
  EXPECT_EQ(Count("SurfaceReset"), 1u);
  const auto shut = std::find(Startup_Trace().begin(), Startup_Trace().end(), "Startup_Shutdown");
  EXPECT_EQ(std::find(shut, Startup_Trace().end(), "StatusBar_Draw"), Startup_Trace().end());
  EXPECT_EQ(g_asked, 1);
  EXPECT_TRUE(std::filesystem::exists(system_cfg));  // saved as on a confirmed quit
  EXPECT_FALSE(AppIdle());
}

// A quit signal behind an open box: the box ends as by Cancel, no page question follows,
// the modified page is saved without one, and the program ends with 0
// once the show state is saved.
TEST_F(MainLoopTest, AQuitSignalCancelsTheOpenBoxAndAsksNothing) {
  plat::ui::UseVirtualClock(true);
  ASSERT_EQ(Startup_Run(), 1);
  NothingModified();
  Page_Set(0, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
  g_asked = 0;
  g_answer = -1;
  Screen_Register(kScreenSystemSetup, {nullptr, AskOnce, nullptr});
  plat::ui::PushModalScript([](plat::ui::ModalContext&) { Startup_RaiseQuitSignalForTests(); });
  plat::ui::AddIdleUpdate([] {
    if (Startup_Trace().size() > 100000) plat::ui::Terminate(9);
  });
  Startup_Trace().clear();
  EXPECT_EQ(plat::ui::Run(), 0);
  EXPECT_EQ(g_answer, 0);
  EXPECT_TRUE(msgbox_seam::CallsNamed("MsgBox_SaveAll").empty());
  EXPECT_EQ(Page_Get(0, PageSection::Header, 0, PageField::Modified), 0);  // saved
  EXPECT_EQ(Count("Startup_Shutdown"), 1u);
  EXPECT_EQ(Count("Timer_Stop"), 1u);
}

// Signals that come together (a shut-down sends TERM and HUP at once) or while the quit saves
// make one quit, which saves everything (the end at once after a longer quit: process_test).
TEST_F(MainLoopTest, QuitSignalsTogetherQuitOnceAndSave) {
  plat::ui::UseVirtualClock(true);
  ASSERT_EQ(Startup_Run(), 1);
  NothingModified();
  Page_Set(0, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
  std::filesystem::remove(root() / "FILES12J" / "SYSTEM.CFG");
  Startup_Trace().clear();
  Startup_RaiseQuitSignalForTests(SIGTERM);
  Startup_RaiseQuitSignalForTests(SIGHUP);
  plat::ui::AdvanceTime(19000);
  Startup_RaiseQuitSignalForTests(SIGINT);
  EXPECT_EQ(plat::ui::Run(), 0);
  EXPECT_EQ(Page_Get(0, PageSection::Header, 0, PageField::Modified), 0);  // saved
  EXPECT_TRUE(std::filesystem::exists(root() / "FILES12J" / "SYSTEM.CFG"));
  EXPECT_EQ(Count("Startup_Shutdown"), 1u);
}

// Files the quit cannot write: a signal quit lists them and ends with 1; the operator is
// asked, and may go on (nothing stopped) or quit without them.
TEST_F(MainLoopTest, AQuitThatCannotWriteEndsWithOneOrAsksTheOperator) {
  plat::ui::UseVirtualClock(true);
  ASSERT_EQ(Startup_Run(), 1);
  NothingModified();
  msgbox_seam::Reset();
  Startup_Trace().clear();
  msgbox_seam::QueueAnswers({0});
  fileio::InjectWriteFault(1, fileio::WriteFault::NoSpace);
  Show_Quit(1);
  EXPECT_TRUE(AppIdle());
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_ListOkCancel").size(), 1u);
  EXPECT_TRUE(msgbox_seam::CallsNamed("MsgBox_Ok").empty());
  EXPECT_EQ(Show_IsQuitting(), 0);
  EXPECT_EQ(Count("Timer_Stop"), 0u);
  EXPECT_TRUE(AppIdle());  // the console goes on

  msgbox_seam::QueueAnswers({1});
  fileio::InjectWriteFault(1, fileio::WriteFault::NoSpace);
  Show_Quit(1);
  EXPECT_FALSE(AppIdle());
  EXPECT_EQ(Count("Timer_Stop"), 1u);
  EXPECT_EQ(Startup_ExitCode(), 0);

  Startup_ResetForTests();
  Show_ResetQuitForTests();
  ASSERT_EQ(Startup_Run(), 1);
  NothingModified();
  msgbox_seam::Reset();
  fileio::InjectWriteFault(1, fileio::WriteFault::NoSpace);
  Startup_RaiseQuitSignalForTests();
  EXPECT_EQ(plat::ui::Run(), 1);
  EXPECT_TRUE(msgbox_seam::CallsNamed("MsgBox_ListOkCancel").empty());
  EXPECT_TRUE(msgbox_seam::CallsNamed("MsgBox_Ok").empty());
  fileio::ClearWriteFault();
}

// A quit signal during the start-up ends it at the next step, without a save.
TEST_F(MainLoopTest, AQuitSignalDuringTheStartUpEndsItWithoutASave) {
  plat::ui::UseVirtualClock(true);
  Startup_RaiseQuitSignalForTests();
  EXPECT_EQ(Startup_Run(), 0);
  EXPECT_EQ(Count("EndStart"), 1u);
  EXPECT_EQ(Count("Show_LoadFile"), 0u);
  EXPECT_FALSE(std::filesystem::exists(root() / "FILES12J" / "LAST.CFG"));
  EXPECT_FALSE(AppIdle());
}

// F1 held and a quit signal while the new-show question stands: the question answers No and
// the start ends there, with nothing made, loaded or written.
TEST_F(MainLoopTest, AQuitEndingTheNewShowQuestionMakesNothing) {
  ASSERT_EQ(Startup_Run(), 1);
  ASSERT_EQ(SysCfg_Save(2), 1);
  const auto last_cfg = root() / "FILES12J" / "LAST.CFG";
  const auto last_time = std::filesystem::last_write_time(last_cfg);
  std::vector<std::filesystem::path> before;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root() / "FILES12J")) before.push_back(e.path());
  std::sort(before.begin(), before.end());
  Fresh();
  plat::ui::InjectKeyDown(plat::ui::key::kF1);
  plat::ui::ProcessMessages();
  plat::ui::TakeShownMessageBoxes();
  plat::ui::ScriptMessageBoxAnswers({plat::ui::MsgResult::Ok});  // no library beside the test
  plat::ui::PushModalScript([](plat::ui::ModalContext&) { Startup_RaiseQuitSignalForTests(SIGTERM); });
  EXPECT_EQ(Startup_Run(), 0);
  plat::ui::CancelModalLoops(false);
  const auto shown = plat::ui::TakeShownMessageBoxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text, "Boot on new CALVOR show ?");
  EXPECT_EQ(shown[1].answer, plat::ui::MsgResult::No);
  EXPECT_EQ(Count("Show_LoadFile"), 0u);
  EXPECT_EQ(Count("EndStart"), 1u);
  std::vector<std::filesystem::path> after;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root() / "FILES12J")) after.push_back(e.path());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
  EXPECT_EQ(std::filesystem::last_write_time(last_cfg), last_time);
}

// A quit signal while the fader calibration wizard holds the surface port (the main loop
// detached, setting 10 at 255): the wizard closes, the main loop takes the signal, and the
// saved configuration holds the surface port the operator set.
int g_wizard_runs = 0;
void RunWizardOnce() {
  // No surface here: the window itself, as the setup screen shows it with one.
  if (g_wizard_runs++ == 0) FCalibration().ShowModal();
}

TEST_F(MainLoopTest, AQuitSignalDuringTheCalibrationWizardSavesTheSurfacePort) {
  plat::ui::UseVirtualClock(true);
  ASSERT_EQ(Startup_Run(), 1);
  NothingModified();
  FaderCal_CreateForm();
  // The wizard's port is COM3 here: a device that is not there.
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM3", (root() / "no_tty").string()).ok());
  SysCfg_Set(10, 2);
  g_wizard_runs = 0;
  Screen_Register(kScreenSystemSetup, {nullptr, RunWizardOnce, nullptr});  // the first start's screen
  bool held = false;
  plat::ui::PushModalScript([&](plat::ui::ModalContext&) {
    held = SysCfg_Get(10) == 255;
    Startup_RaiseQuitSignalForTests();
    plat::ui::AdvanceTime(200);  // the wizard looks for a quit signal on a timer
  });
  plat::ui::AddIdleUpdate([] {
    if (Startup_Trace().size() > 100000) plat::ui::Terminate(1);
  });
  EXPECT_EQ(plat::ui::Run(), 0);
  EXPECT_TRUE(held);
  EXPECT_GE(g_wizard_runs, 1);
  EXPECT_EQ(Count("Startup_Shutdown"), 1u);
  SysCfg_Set(10, 0);
  ASSERT_EQ(SysCfg_Load(2), 1);
  EXPECT_EQ(SysCfg_Get(10), 2);
}

// An idle console waits for the next tick between passes (on virtual time); with the
// hardware present it runs 20 passes a second, not one on each tick besides. Input makes
// the next pass follow at once.
TEST_F(MainLoopTest, AnIdleConsolePassesOncePerTick) {
  struct Case {
    bool hardware;
    int least, most;  // passes in 10 s
  };
  for (const Case c : {Case{false, 10000 / kTickMs, 10000 / kTickMs + 15}, Case{true, 200, 215}}) {
    SCOPED_TRACE(c.hardware);
    Fresh();
    MainWindow_Destroy();
    plat::ui::ResetWindowSystem();
    plat::ui::SetStallHandler([](const std::string& what) { ADD_FAILURE() << what; });
    MainWindow_Create();
    plat::ui::UseVirtualClock(true);
    ASSERT_EQ(Startup_Run(), 1);
    // After the start, whose failed binding leaves NO SYSTEM: the console answers from here on.
    if (c.hardware) {
      Kavi_SystemRecord().table.entry[KAVI_POS_STATUS_KAVI] =
          reinterpret_cast<Kavi_Entry>(+[]() -> std::int32_t { return kKaviLocal; });
    }
    const std::int64_t start = plat::ui::NowMs();
    int passes = 0;
    plat::ui::AddIdleUpdate([&] {
      if (++passes > 5000 || plat::ui::NowMs() - start >= 10000) plat::ui::Terminate(0);
    });
    plat::ui::Run();
    EXPECT_GE(plat::ui::NowMs() - start, 10000);
    EXPECT_GE(passes, c.least);
    EXPECT_LE(passes, c.most);
    EXPECT_FALSE(Startup_LastPassWasBusy());
    EXPECT_LE(Startup_IdleWaitMs(), c.hardware ? 50 : kTickMs + 2);
    plat::ui::InjectKey(plat::ui::key::kUp);
    plat::ui::ProcessMessages();
    EXPECT_TRUE(AppIdle());
    EXPECT_TRUE(Startup_LastPassWasBusy());
    Timer_Stop();
    Kavi_SystemRecord() = Kavi_System_Record{};
  }
}

// A page recalled by a MIDI program change, or the page a crossfade ends on, late in the
// pass, is not left waiting for the idle limit: that pass asks for the next one at once,
// which brings the page to the DSP and the surface.
TEST_F(MainLoopTest, APageRecalledByMidiOrEndingACrossfadeRunsTheNextPassAtOnce) {
  auto device = MidiDeviceOnCom3();
  ASSERT_TRUE(device);
  ASSERT_EQ(Startup_Run(), 1);
  PageBuf_Copy(0, 1);  // a second page
  State_Set(StateKey::PageCount, 2);
  State_Set(StateKey::MidiIn, 1);
  Page_Set(1, PageSection::Header, 0, PageField::MidiProgram, 0, 0, 1);  // channel 1
  Page_Set(1, PageSection::Header, 0, PageField::MidiBank, 0, 0, 2);     // program 2
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(AppIdle());
  ASSERT_FALSE(Startup_LastPassWasBusy()) << "idle";
  ASSERT_EQ(Sel_GetPage(), 0);

  device->ProgramChange(1, 2);
  ASSERT_TRUE(AppIdle());
  EXPECT_EQ(Sel_GetPage(), 1);
  EXPECT_TRUE(Startup_LastPassWasBusy());

  for (int i = 0; i < 5; ++i) ASSERT_TRUE(AppIdle());
  ASSERT_FALSE(Startup_LastPassWasBusy());
  Xfade_Start(1);  // no fade time: it ends on the next pass
  ASSERT_TRUE(AppIdle());
  ASSERT_EQ(Xfade_IsRunning(), 0);
  EXPECT_TRUE(Startup_LastPassWasBusy());
  Midi_ClosePort();
}

// A pass that drew nothing leaves the screen alone (nothing to composite or present); what
// a pass draws reaches the screen.
TEST_F(MainLoopTest, OnlyAPassThatDrewRepaintsTheScreen) {
  StatusBar_SetLocalTimeForTests([] { return ClockTime{1, 2, 3}; });  // the clock stands still
  ASSERT_EQ(Startup_Run(), 1);
  auto pass_and_compose = [] {
    EXPECT_TRUE(AppIdle());
    plat::ui::ProcessMessages();
    return plat::ui::ComposeScreen().At(105, 105);
  };
  for (int i = 0; i < 3; ++i) pass_and_compose();
  const auto version = plat::ui::ScreenVersion();
  pass_and_compose();
  EXPECT_EQ(plat::ui::ScreenVersion(), version);
  const plat::gfx::Rgb drawn{1, 2, 3};
  Draw_Canvas().FillRect(plat::gfx::Rect{100, 100, 110, 110}, drawn);
  EXPECT_EQ(pass_and_compose(), drawn.ToPixel());
  EXPECT_GT(plat::ui::ScreenVersion(), version);
}

// Thousands of passes of the running program (nothing recording) keep its memory flat.
long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

TEST_F(MainLoopTest, AHundredThousandPassesKeepMemoryFlat) {
#if defined(DK_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer holds freed memory back: resident size says nothing";
#endif
  SysCfg_Set(45, 0);
  ASSERT_EQ(Startup_Run(), 1);
  Startup_RecordTrace(false);
  long after_first = 0;
  for (int i = 1; i <= 100000; ++i) {
    ASSERT_TRUE(AppIdle());
    plat::ui::ProcessMessages();
    if (i == 1000) after_first = ResidentKb();
  }
  EXPECT_LT(ResidentKb() - after_first, 1024);
}

// The quit through Startup_Shutdown itself, against the simulated surface: the whole
// closing stream reaches it, and the state and configuration are saved.
TEST_F(MainLoopTest, ShutdownSendsTheSurfaceItsClosingStream) {
  auto surface = sim::Surface::Create();
  ASSERT_TRUE(surface);
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM1", surface->device()).ok());
  ASSERT_EQ(Startup_Run(), 1);
  SysCfg_Set(10, 0);
  Desk_OpenPort();
  ASSERT_TRUE(Desk_IsPortOpen());
  Desk_SetConnected(true);
  const auto system_cfg = root() / "FILES12J" / "SYSTEM.CFG";
  std::filesystem::remove(system_cfg);
  surface->Pump();
  surface->ClearReceived();
  Startup_Shutdown();
  EXPECT_FALSE(Desk_IsPortOpen());
  EXPECT_FALSE(Timer_IsStarted());
  EXPECT_TRUE(std::filesystem::exists(system_cfg));

  std::vector<unsigned char> want = {0xFF, 0xF9, 0, 0, 0, 0, 0xFD, 0, 0, 0, 0, 0, 0, 0, 0};
  for (unsigned char fader = 0; fader < 80; ++fader) {
    want.insert(want.end(), {0xF8, fader, 0x00, 0xF6, fader, '0', ' ', ' ', ' ', ' '});
  }
  want.push_back(0xF4);
  ASSERT_EQ(want.size(), 816u);
  surface->Pump();
  const auto got = surface->Received();
  EXPECT_EQ(std::vector<unsigned char>(got.begin(), got.end()), want);
  EXPECT_EQ(surface->ResetFrames(), std::vector<int>{0});
  for (int fader : {0, 79}) {
    EXPECT_EQ(surface->Fader(fader).motor, 0);
    EXPECT_EQ(surface->Fader(fader).label, "    ");
  }
  EXPECT_EQ(surface->ProtocolErrors(), 0);
}

// The top bar through the window system, from a first start: "X" on a screen other than
// the main views acts as Escape (system setup to the builder, the builder to the mix
// view), "_" swaps the main views, and "X" on a main view asks to quit.
TEST_F(MainLoopTest, TheTopBarButtonsFromAFirstStart) {
  ASSERT_EQ(Startup_Run(), 1);
  ASSERT_EQ(Screen_State().wanted, kScreenSystemSetup);
  auto pass = [] {
    plat::ui::ProcessMessages();
    ASSERT_TRUE(AppIdle());
  };
  // Press and release in passes of their own, as an operator's click.
  auto click = [&](int x, int y) {
    plat::ui::InjectMouseMove(plat::ui::Point{x, y});
    plat::ui::InjectMouseDown(plat::ui::Point{x, y});
    pass();
    plat::ui::InjectMouseUp(plat::ui::Point{x, y});
    pass();
    pass();  // the screen asked for is entered
  };
  const int close_x = 790, swap_x = 775, bar_y = 10;
  pass();
  EXPECT_TRUE(Screen_IsCurrent(kScreenSystemSetup));
  click(close_x, bar_y);
  EXPECT_TRUE(Screen_IsCurrent(kScreenBuilder));
  plat::ui::InjectKey(plat::ui::key::kEscape);
  pass();
  pass();
  EXPECT_TRUE(Screen_IsCurrent(kScreenMix));
  click(swap_x, bar_y);
  EXPECT_TRUE(Screen_IsCurrent(kScreenKavi));
  click(swap_x, bar_y);
  EXPECT_TRUE(Screen_IsCurrent(kScreenMix));
  msgbox_seam::TakeAskedTexts();
  msgbox_seam::QueueAnswers({0});
  click(close_x, bar_y);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"Quit DESKORA"});
  EXPECT_EQ(Show_IsQuitting(), 0);  // cancelled
  EXPECT_TRUE(Screen_IsCurrent(kScreenMix));
}

// With the activity window up, every pass draws its screen task (row 3) and the pass itself
// (row 4) on the timeline, and adds one pass period to the diagnostics graph TDF.
TEST_F(MainLoopTest, PassesFeedTheProfilerAndTheDiagnostics) {
  ASSERT_EQ(Startup_Run(), 1);
  std::int64_t ticks = 1'000'000;
  Timing_SetCounterForTest([&ticks] { return ticks += 10'000; }, 10'000'000);  // 1 ms a reading
  Timing_ResetForTest();
  Activity_CreateForm();
  Debug_CreateForm();
  struct Gone {
    ~Gone() {
      Debug_DestroyForm();
      Activity_DestroyForm();
      Timing_SetCounterForTest(nullptr, 0);
      Timing_ResetForTest();
    }
  } gone;
  Activity_Show();
  Debug_Show();
  const TStatisticGraph& tdf = Debug_Form()->Graph(DebugGraph::Tdf);
  auto row_has_bar = [](int task) {
    const plat::gfx::Image& timeline = Activity_Form()->Image1->canvas().image();
    const plat::gfx::Rgb colour = TFFormMesure::TaskColour(task);
    for (int x = 0; x < timeline.width(); ++x)
      if (plat::gfx::Rgb::FromPixel(timeline.At(x, 16 * task)) == colour) return true;
    return false;
  };
  for (int pass = 1; pass <= 3; ++pass) {
    EXPECT_TRUE(AppIdle());
    EXPECT_EQ(tdf.count(), pass);
  }
  EXPECT_TRUE(row_has_bar(3));
  EXPECT_TRUE(row_has_bar(4));
  EXPECT_EQ(tdf.Last->caption(), "Now:" + std::to_string(tdf.last())) << "refreshed while visible";
  EXPECT_GT(Timing_TaskFigures(4).maximum, 0);
}

}  // namespace
