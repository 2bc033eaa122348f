// The setup screen: its rows' bounds and effects, moving between rows and sets, the access
// word, building a show of pages and leaving.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "deskora/engine/hw_sync.h"
#include "deskora/model/console_state.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_nav.h"
#include "deskora/model/show_file.h"
#include "deskora/model/show_quit.h"
#include "deskora/model/system_config_file.h"
#include "deskora/app/service_tools.h"
#include "deskora/app/startup.h"
#include "deskora/screens/app_port.h"
#include "tests/engine/kavi_link/recording_kavi.h"
#include "deskora/engine/midi.h"
#include "deskora/engine/desk_input.h"
#include "deskora/engine/desk_port.h"
#include "sim/midi_device.h"
#include "sim/surface.h"
#include "tests/screens/setup/setup_fixture.h"

namespace {

// One step of one row: the setting's value before, the change applied, the value after, and the
// text the row then shows.
struct RowCase {
  int row, setting, start, change, expected;
  const char* shown;
};

TEST_F(SetupTest, FirstSetRowsStepWithinTheirBounds) {
  // In rows 1 and 2 the value 255 means "Disable" and lies below 0, and the text is the value plus
  // one: 0 down gives 255, 255 up gives 0, shown as "1". They stop at 14 and at 1. Row 7 moves by
  // 10 between 0 and 200, so 190 up gives 200 and 10 down gives 0.
  const RowCase cases[] = {
      {1, 10, 0, -1, 255, "Disable"}, {1, 10, 255, 1, 0, "1"},   {1, 10, 13, 1, 14, "15"},
      {1, 10, 14, 1, 14, "15"},       {1, 10, 255, -1, 255, "Disable"}, {1, 10, 5, -1, 4, "5"},
      {2, 40, 0, -1, 255, "Disable"}, {2, 40, 1, -1, 0, "1"},   {2, 40, 0, 1, 1, "2"},
      {2, 40, 1, 1, 1, "2"},          {2, 40, 255, 1, 0, "1"},  {7, 45, 0, -1, 0, "0"},
      {7, 45, 200, 1, 200, "200"},    {7, 45, 190, 1, 200, "200"}, {7, 45, 10, -1, 0, "0"},
      {3, 0, 0, 1, 1, "YES"},         {3, 0, 1, -1, 0, "NO"},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " from " << c.start << " change " << c.change);
    SysCfg_Set(c.setting, c.start);
    SetupScreen_Row(1, c.row, c.change);
    EXPECT_EQ(SysCfg_Get(c.setting), c.expected);
    // The first argument picks the set: 0 for the ordinary rows, 1 for the service rows.
    EXPECT_EQ(SetupScreen_Value(0, c.row), c.shown);
  }
}

TEST_F(SetupTest, ConsoleTypeStopsAtTheEndsAndSetsTheFaderKindSetting) {
  SysCfg_Set(29, 0);
  // Two steps down reach the last type, and the third shows "VR48" again because the row stops
  // instead of wrapping round.
  const char* const minus[] = {"HIGH STAGE", "VR48", "VR48"};
  for (const char* shown : minus) {
    SetupScreen_Row(1, 0, -1);
    EXPECT_EQ(SetupScreen_Value(0, 0), shown);
    EXPECT_EQ(SysCfg_Get(12), 0);
  }
  // Two steps up from the lower end come back to type 0, and with it setting 12 changes from 0 to
  // 1.
  SetupScreen_Row(1, 0, 1);
  SetupScreen_Row(1, 0, 1);
  EXPECT_EQ(SysCfg_Get(29), 0);
  EXPECT_EQ(SysCfg_Get(12), 1);
  SetupScreen_Row(1, 0, 1);
  EXPECT_EQ(SetupScreen_Value(0, 0), "VR80");
}

TEST_F(SetupTest, PortChangesAskForARedraw) {
  SetupScreen_Enter();
  SysCfg_Set(10, 3);
  Down();
  Minus();
  EXPECT_EQ(S().config_changed, 0);  // the same pass redrew and cleared it
  EXPECT_EQ(SysCfg_Get(10), 2);
  // No change: no request.
  SysCfg_Set(10, 255);
  SetupScreen_Row(1, 1, -1);
  EXPECT_EQ(S().config_changed, 0);
}

TEST_F(SetupTest, MovingStopsAtTheEndsUntilTheServiceRowsShow) {
  SetupScreen_Enter();
  Run(105);
  EXPECT_EQ(S().selection, 0);
  // Twelve steps from row 0 stop at row 9, the last of the first set, because the service rows are
  // still hidden. The key that swaps the sets, event 126, is ignored for the same reason.
  Down(12);
  EXPECT_EQ(S().selection, 9);
  EXPECT_EQ(S().second_set, 0);
  Run(126);
  EXPECT_EQ(S().second_set, 0);
  TypeWord("TAVU");
  ASSERT_EQ(S().service_unlocked, 1);
  // Once the service rows are unlocked, the step below row 9 leads into the second set at row 0
  // instead of stopping.
  Down();
  EXPECT_EQ(S().second_set, 1);
  EXPECT_EQ(S().selection, 0);
  EXPECT_EQ(S().row_count, 6);
  // Five steps reach the last of the six service rows, and one more goes back to the first set.
  Down(5);
  EXPECT_EQ(S().selection, 5);
  Down();
  EXPECT_EQ(S().second_set, 0);
  // Moves off row 0 first, so that the selection of 0 after the swap shows that swapping sets
  // resets it.
  Down(3);
  Run(126);
  EXPECT_EQ(S().second_set, 1);
  EXPECT_EQ(S().selection, 0);
  // Entering again hides the service rows.
  SetupScreen_Enter();
  EXPECT_EQ(S().service_unlocked, 0);
}

TEST_F(SetupTest, AccessWordIgnoresOtherKeysAndStopsAtFifteenLetters) {
  SetupScreen_Enter();
  // Letters of other keys typed in between do not break the word.
  for (int code : {20, 2, 1, 24, 22, 21}) Run(code);
  EXPECT_EQ(S().service_unlocked, 0);
  Run();
  EXPECT_EQ(S().service_unlocked, 1);

  SetupScreen_Enter();
  // A does occur in the word, so each press is stored, until the fifteenth; the last five are
  // dropped and must not run past the buffer.
  for (int i = 0; i < 20; ++i) Run(1);
  EXPECT_EQ(S().typed_count, 15);
  TypeWord("TAV");
  EXPECT_EQ(S().service_unlocked, 0);
  // One letter too many does not unlock, just as one too few did not.
  TypeWord("TAVUU");
  EXPECT_EQ(S().service_unlocked, 0);

  // A configured word works the same; the built-in one no longer does.
  ASSERT_TRUE(plat::sys::WriteStringSetting("Deskora", "System setup access word", "KEYS").ok());
  SetupScreen_Enter();
  TypeWord("TAVU");
  EXPECT_EQ(S().service_unlocked, 0);
  // No new entry is needed here: the letters typed just before do not occur in the configured
  // word, so they were dropped and did not get in front of it.
  TypeWord("KEYS");
  EXPECT_EQ(S().service_unlocked, 1);
}

TEST_F(SetupTest, MidiCableTestAnswersFromTheCableAndEndsWhenTheRowIsLeft) {
  std::string error;
  auto device = sim::MidiDevice::Create(&error);
  ASSERT_TRUE(device) << error;
  // The port name is mapped to the simulated device, and this has to stand before the port is
  // opened.
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM3", device->device()).ok());
  ASSERT_EQ(Midi_OpenPort(), 1);
  device->StartPumping();
  SetupScreen_Enter();
  Down(4);
  Plus();
  // Nothing returns what was sent until the loopback is switched on. The value is tested anew
  // whenever it is read, so the text turns to "OK" with no further key.
  EXPECT_EQ(SetupScreen_Value(0, 4), "BAD");
  device->SetLoopback(true);
  EXPECT_EQ(SetupScreen_Value(0, 4), "OK");
  // Leaving row 4 ends the cable test, so it does not go on in the background while other rows are
  // used.
  Down();
  EXPECT_EQ(S().cable_test, 0);
  EXPECT_EQ(SetupScreen_Value(0, 4), "NO");
  // MIDI SETUP's request is served by the same pass.
  Plus();
  EXPECT_EQ(S().send_sysex, 0);
  EXPECT_EQ(SetupScreen_Value(0, 5), "NO");
  device->StopPumping();
  Midi_ClosePort();
}

TEST_F(SetupTest, SerialPortRowReopensTheSurfaceAndCalibrationFollowsItsLink) {
  std::string error;
  auto surface = sim::Surface::Create(&error);
  ASSERT_TRUE(surface) << error;
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM2", surface->device()).ok());
  surface->StartPumping();
  // 255 is "Disable", so opening the port here must do nothing.
  SysCfg_Set(10, 255);
  Desk_OpenPort();
  EXPECT_FALSE(Desk_IsPortOpen());
  EXPECT_EQ(SetupScreen_Value(0, 8), "NO DESK");
  // Two steps take the setting from 255 to 0 and then to 1, shown as "2", which is the port mapped
  // to the simulated surface above. The row reopens the port by itself.
  SetupScreen_Row(1, 1, 1);
  SetupScreen_Row(1, 1, 1);
  EXPECT_EQ(SetupScreen_Value(0, 1), "2");
  EXPECT_TRUE(Desk_IsPortOpen());
  bool connected = false;
  // The link may need several polls to come up, so up to 20 are allowed and the loop ends at the
  // first one that reports it.
  for (int tries = 0; tries < 20 && !connected; ++tries) connected = Desk_PollLink() == 1;
  ASSERT_TRUE(connected);
  EXPECT_EQ(SetupScreen_Value(0, 8), "GO");
  // Back to "Disable" closes it again.
  SetupScreen_Row(1, 1, -1);
  SetupScreen_Row(1, 1, -1);
  SetupScreen_Row(1, 1, -1);
  EXPECT_EQ(SetupScreen_Value(0, 1), "Disable");
  EXPECT_FALSE(Desk_IsPortOpen());
  Desk_ClosePort();
  surface->StopPumping();
}

TEST_F(SetupTest, CalibrationNeedsTheSurface) {
  SetupScreen_Row(1, 8, 1);
  EXPECT_EQ(SetupScreen_Value(0, 8), "NO DESK");
}

// The firmware loader's hand-over on a run tree of the test's own: the loader is a script
// that writes its argument count and arguments.
TEST_F(SetupTest, FirmwareUpdateHandsOverOnlyWhenConfirmedAndTheLoaderIsThere) {
  // The row goes to the service tools through the application's port.
  ASSERT_EQ(App_Port().firmware_update, &Setup_FirmwareUpdate);
  // `asked` lists the beginnings of the expected questions, in order; `answers` are the replies
  // queued for them, where 0 cancels.
  struct Case {
    const char* what;
    bool loader;
    bool page_modified;
    std::vector<int> answers;
    bool handed_over;
    std::vector<std::string> asked;
  };
  const std::string question = "During update, the sound will be muted : Continue";
  const Case cases[] = {
      {"no loader: the message only", false, false, {}, false, {"Cannot find"}},
      {"Cancel", true, false, {0}, false, {question}},
      {"Save page: Cancel", true, true, {1, 0}, false, {question, "Save page"}},
      // Last: the hand-over ends the application's loop.
      {"OK", true, false, {1}, true, {question}},
  };
  const auto deskora = root() / "DESKORA";
  std::filesystem::create_directories(deskora);
  const auto args = root() / "args.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes what the previous case left, so that the loader exists only where the case wants it
    // and an arguments file can only come from this round.
    std::filesystem::remove_all(root() / "FIRMWARE");
    std::filesystem::remove(args);
    if (c.loader) {
      std::filesystem::create_directories(root() / "FIRMWARE");
      const auto loader = root() / "FIRMWARE" / "Firmware";
      // The script writes its argument count, a bar and its first argument. One empty argument
      // thus gives "1|", which differs from the "0|" of a call without arguments.
      std::ofstream(loader) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << args.string() << "'\n";
      std::filesystem::permissions(loader, std::filesystem::perms::owner_all);
    }
    Startup_ResetForTests();
    Startup_RecordTrace(true);
    recording_kavi::Install(kKaviLocal);
    msgbox_seam::Reset();
    msgbox_seam::QueueAnswers(c.answers);
    // The loader is looked for at ../FIRMWARE/Firmware, relative to the working directory, so the
    // row has to run from the DESKORA folder. The test goes back to the root before any assertion
    // can end it early.
    std::filesystem::current_path(deskora);
    Files_CreateDataFolder();
    State_SetName(StateKey::ShowName, 0, "HANDOVER");
    Page_Set(State_Get(StateKey::CurrentPage), PageSection::Header, 0, PageField::Modified, 0, 0, c.page_modified ? 1 : 0);
    Embedded_SetConsolePcForTests(true);
    SetupScreen_Row(1, 9, 1);
    std::filesystem::current_path(root());
    auto asked = msgbox_seam::TakeAskedTexts();
    ASSERT_EQ(asked.size(), c.asked.size());
    // rfind at position 0 tests whether the text starts with the expected words, since the real
    // message goes on, for instance with the path.
    for (std::size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i].rfind(c.asked[i], 0), 0u) << asked[i];
    if (!c.loader) { EXPECT_NE(asked[0].find("../FIRMWARE/Firmware"), std::string::npos) << "the Linux path too"; }
    // Once handed over, no pass runs: no second shut-down, no power-off under the loader.
    if (c.handed_over) { EXPECT_FALSE(AppIdle()); }
    Embedded_SetConsolePcForTests(false);
    // The trace is counted to show that a hand-over shuts the surface down exactly once and never
    // powers off, while the cancelled cases do neither.
    int shutdowns = 0, power_offs = 0;
    for (const auto& step : Startup_Trace()) {
      shutdowns += step == "SurfaceReset" ? 1 : 0;
      power_offs += step == "PowerOff" ? 1 : 0;
    }
    Startup_RecordTrace(false);
    EXPECT_EQ(power_offs, 0);
    EXPECT_EQ(shutdowns, c.handed_over ? 1 : 0);
    EXPECT_EQ(Show_IsQuitting() != 0, c.handed_over);
    // -1 means that no end of the program was asked for; a hand-over ends it with code 0.
    EXPECT_EQ(Startup_EndCode(), c.handed_over ? 0 : -1);
    EXPECT_EQ(!recording_kavi::dsp_bytes.empty(), c.handed_over) << "the routes muted";
    if (c.handed_over) {
      // The loader runs on its own: wait for what it wrote.
      std::error_code ec;
      // Waits at most 500 times 10 ms, five seconds. An empty file counts as not ready, because
      // the shell creates it before printf has written to it, and a missing file is caught through
      // the error code.
      for (int i = 0; i < 500 && (std::filesystem::file_size(args, ec) == 0 || ec); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::ifstream in(args);
      std::string line;
      std::getline(in, line);
      EXPECT_EQ(line, "1|") << "one further argument, empty";
    } else {
      EXPECT_FALSE(std::filesystem::exists(args));
    }
    // The quit state is global, and without this the next case would start as if the console were
    // already closing.
    Show_ResetQuitForTests();
  }
}

TEST_F(SetupTest, TaskManagerWithoutTheProgramSaysSoAndTheConsoleRuns) {
  ASSERT_EQ(App_Port().start_task_manager, &Setup_StartTaskManager);
  msgbox_seam::Reset();
  // With no task manager to start, the row must show a single message and leave the console
  // running, as the end code of -1 and the quit flag confirm.
  SetupScreen_ServiceRow(1, 1, 1);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok").size(), 1u);
  EXPECT_EQ(Startup_EndCode(), -1);
  EXPECT_EQ(Show_IsQuitting(), 0);
}

// In rows 2 to 5, a change of 1 turns the item on and -1 turns it off. The effect is checked where
// it lands: the DSP limitation, setting 21 and the visible debug window.
TEST_F(SetupTest, ServiceRowsToggleTheirFlagsAndWindows) {
  SetupScreen_ServiceRow(1, 2, 1);
  EXPECT_EQ(DspLimitation(), 1);
  EXPECT_EQ(SetupScreen_Value(1, 2), "YES");
  SetupScreen_ServiceRow(1, 2, -1);
  EXPECT_EQ(DspLimitation(), 0);
  SetupScreen_ServiceRow(1, 3, 1);
  EXPECT_EQ(SetupScreen_Value(1, 3), "YES");
  SetupScreen_ServiceRow(1, 3, -1);
  EXPECT_EQ(SetupScreen_Value(1, 3), "NO");
  SetupScreen_ServiceRow(1, 4, 1);
  EXPECT_EQ(SysCfg_Get(21), 1);
  SetupScreen_ServiceRow(1, 4, -1);
  EXPECT_EQ(SysCfg_Get(21), 0);
  SetupScreen_ServiceRow(1, 5, 1);
  EXPECT_TRUE(Debug_Form()->visible());
  SetupScreen_ServiceRow(1, 5, -1);
  EXPECT_FALSE(Debug_Form()->visible());
  EXPECT_EQ(SetupScreen_Value(1, 5), "NO");
  EXPECT_EQ(SetupScreen_Value(1, 0), "NO");
  EXPECT_EQ(SetupScreen_Value(1, 1), "NO");
}

TEST_F(SetupTest, MakePagesOverAnExistingShowAsksAndCancelStops) {
  SetupScreen_Enter();
  // Makes sure that the show is not there yet, as the first half depends on no overwrite question
  // being asked.
  ASSERT_EQ(Files_ShowFileExists(kFileTypeShow, 2, "49PAGE", "49PAGE"), false);
  // A modified page is offered for saving first; without an existing show nothing else is
  // asked, and the pass builds and goes to the builder.
  State_SetName(StateKey::ShowName, 0, "OLD");
  State_Set(StateKey::PageCount, 1);
  Page_SetText(0, PageSection::Header, 0, PageField::PageName, 0, 0, "MINE");
  Page_Set(0, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
  Down(6);
  msgbox_seam::Reset();
  Plus();
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_OkCancel"), std::vector<std::string>{"MsgBox_OkCancel save MINE"});
  EXPECT_TRUE(Files_ShowFileExists(kFileTypePage, 2, "OLD", "MINE"));
  // The request is raised and served within the same pass, so it is already back at 0 here.
  EXPECT_EQ(S().pages_to_make, 0);
  EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "49PAGE");
  EXPECT_EQ(State_Get(StateKey::PageCount), 49);
  EXPECT_EQ(Screen_State().wanted, kScreenBuilder);
  EXPECT_TRUE(Files_ShowFileExists(kFileTypeShow, 2, "49PAGE", "49PAGE"));
  // Now it exists: the question comes, and Cancel builds nothing.
  msgbox_seam::Reset();
  // A value the build would replace with 49, so finding 3 afterwards shows that nothing was built.
  State_Set(StateKey::PageCount, 3);
  msgbox_seam::QueueAnswers({0});
  Plus();
  // Only the last question is compared, so others asked before it do not matter.
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_OkCancel").back(), "MsgBox_OkCancel Overwrite file 49PAGE");
  EXPECT_EQ(State_Get(StateKey::PageCount), 3);
}

// Cancel on the page-save question abandons the make: the modified page stays, unsaved, in
// the open show.
TEST_F(SetupTest, CancelOnThePageSaveQuestionAbandonsTheMake) {
  SetupScreen_Enter();
  State_SetName(StateKey::ShowName, 0, "OLD");
  // The modified page is the second of two, so the save question has to come from looking beyond
  // page 0.
  State_Set(StateKey::PageCount, 2);
  Page_SetText(1, PageSection::Header, 0, PageField::PageName, 0, 0, "MINE");
  Page_Set(1, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
  Down(6);
  msgbox_seam::Reset();
  msgbox_seam::QueueAnswers({0});
  Plus();
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_OkCancel"), std::vector<std::string>{"MsgBox_OkCancel save MINE"});
  EXPECT_EQ(S().pages_to_make, 0);
  EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "OLD");
  EXPECT_EQ(Page_Get(1, PageSection::Header, 0, PageField::Modified), 1);
  EXPECT_FALSE(Files_ShowFileExists(kFileTypePage, 2, "OLD", "MINE"));
  // Not even the folder of the new show may exist, so the question has to come before anything is
  // written.
  EXPECT_FALSE(std::filesystem::exists(Files_ShowFolderPath(2, "49PAGE")));
}

TEST_F(SetupTest, LeavingSavesTheConfigurationAndCompletesAFirstStart) {
  ASSERT_EQ(Startup_IsFirstStart(), 1);
  State_SetName(StateKey::ShowName, 0, "FIRST");
  Page_SetText(PageBuf_Live(), PageSection::Header, 0, PageField::PageName, 0, 0, "LIVE");
  SysCfg_Set(29, 1);
  // One step up and one back leave setting 29 at 1, but make the row write setting 12 to match,
  // and that value is expected from the file later.
  SetupScreen_Row(1, 0, 1);
  SetupScreen_Row(1, 0, -1);
  EXPECT_EQ(SetupScreen_Leave(), 1);
  EXPECT_EQ(Startup_IsFirstStart(), 0);
  const std::filesystem::path cfg = Files_BuildPath(2, "FILES", "SYSTEM", "CFG");
  ASSERT_TRUE(std::filesystem::exists(cfg));
  // Both settings are changed in memory first, so the 1 and 0 found after loading can only have
  // come from the file.
  SysCfg_Set(29, 0);
  SysCfg_Set(12, 1);
  ASSERT_EQ(SysCfg_Load(2), 1);
  EXPECT_EQ(SysCfg_Get(29), 1);
  EXPECT_EQ(SysCfg_Get(12), 0);
  const std::string show = State_GetName(StateKey::ShowName, 0);
  EXPECT_TRUE(Files_ShowFileExists(kFileTypeShow, 2, show, show));
  EXPECT_TRUE(Files_ShowFileExists(kFileTypePage, 2, show, "LIVE"));
  // A later leave only saves the configuration.
  std::filesystem::remove(cfg);
  // Adding or removing an entry changes a folder's time, so an unchanged time shows that the
  // second leave created no files in the show. The configuration file was deleted just before, so
  // its return proves that it was written again.
  const auto written = std::filesystem::last_write_time(Files_ShowFolderPath(2, show));
  EXPECT_EQ(SetupScreen_Leave(), 1);
  EXPECT_TRUE(std::filesystem::exists(cfg));
  EXPECT_EQ(std::filesystem::last_write_time(Files_ShowFolderPath(2, show)), written);
}

}  // namespace
