/*
 * Drives the main window, the application message hook, the clock-source panel, the file dialog,
 * the board notices and the quit question in one headless process. A fixture rebuilds the
 * process-wide state around each test. Tests then feed messages, mouse presses or board events
 * straight to the functions and read back control fields, counters and recorded box texts.
 * Hardware is replaced by functions planted in the system record's entry table, and modal boxes by
 * scripts or answers queued before the call that opens them. Much of this state is global, so the
 * order of resets matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "deskora/engine/desk_input.h"
#include "deskora/engine/input_poll.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/model/console_state.h"
#include "deskora/model/io_names.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/show_quit.h"
#include "tests/support/scripted_operator.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/app_message.h"
#include "deskora/toolkit/file_dialog_run.h"
#include "deskora/app/main_window.h"
#include "deskora/app/startup.h"
#include "deskora/windows/synchro.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/test_hooks.h"
#include "tests/support/call_record.h"
#include "tests/support/temp_data_folder.h"

namespace {

namespace ui = plat::ui;

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // As in a fresh process: no show loaded, no box forms of an earlier window system.
    State_Block() = ConsoleState{};
    PageBuf_Free();
    MsgBox_DestroyForms();
    // The box forms must go before this reset, and headless mode and the main window must follow
    // it, because windows belong to the window system that was current when they were made.
    ui::ResetWindowSystem();
    ui::SetHeadless(true);
    call_record::Reset();
    Startup_ResetForTests();
    Input_ResetState();
    while (Desk_GetPageUpCount() != 0) Desk_TakePageUp(255);
    MainWindow_Create();
  }
  void TearDown() override {
    // The drag test's hook captures a local of the test body by reference. That local is gone by
    // now, so the hook is removed before the window is torn down.
    MainWindow_SetDragHookForTests(nullptr);
    MainWindow_Destroy();
    // The boxes' forms belong to this window system: the next test makes its own.
    MsgBox_DestroyForms();
    ui::ResetWindowSystem();
    call_record::Reset();
    Startup_ResetForTests();
    // Replacing the whole record also drops the spy functions that a clock-source test put in its
    // table.
    Kavi_SystemRecord() = Kavi_System_Record{};
  }
};

TEST_F(MainWindowTest, MessageHookRewritesTabAndTakesPageKeysAndAltRelease) {
  // AppMessage takes the message by reference: true means it was consumed, false means it goes on,
  // possibly with a changed key in w.
  ui::Message tab{ui::kNoWindow, ui::msg::kKeyDown, static_cast<ui::WParam>(ui::key::kTab), 0};
  EXPECT_FALSE(AppMessage(tab));  // passes on, rewritten
  EXPECT_EQ(tab.w, static_cast<ui::WParam>(kKeyTab));

  // The message itself carries no Shift. The modifier comes from the injected key state, so the
  // press has to be processed before AppMessage is called, and the release before the Page Up
  // check.
  ui::InjectKeyDown(ui::key::kShift);
  ui::ProcessMessages();
  ui::Message shift_tab{ui::kNoWindow, ui::msg::kKeyDown, static_cast<ui::WParam>(ui::key::kTab), 0};
  EXPECT_FALSE(AppMessage(shift_tab));
  EXPECT_EQ(shift_tab.w, static_cast<ui::WParam>(kKeyShiftTab));
  ui::InjectKeyUp(ui::key::kShift);
  ui::ProcessMessages();

  // Page Up reaches the key translation with no modifier: one page step counted.
  ui::Message page_up{ui::kNoWindow, ui::msg::kKeyDown, static_cast<ui::WParam>(ui::key::kPageUp), 0};
  // The count can be compared with exactly 1 because SetUp drains page steps left by earlier
  // tests.
  EXPECT_TRUE(AppMessage(page_up));
  EXPECT_EQ(Desk_GetPageUpCount(), 1);

  ui::Message alt_up{ui::kNoWindow, ui::msg::kSysKeyUp, static_cast<ui::WParam>(ui::key::kAlt), 0};
  EXPECT_TRUE(AppMessage(alt_up));
  // Same message kind with another key: the key decides whether a release is swallowed.
  ui::Message other_up{ui::kNoWindow, ui::msg::kSysKeyUp, static_cast<ui::WParam>('A'), 0};
  EXPECT_FALSE(AppMessage(other_up));
}

TEST_F(MainWindowTest, DragOnlyInTheTopLeftStripAndNeverOnTheConsolePc) {
  int drags = 0;
  MainWindow_SetDragHookForTests([&] { ++drags; });
  struct Case {
    int x, y;
    bool console_pc;
    int drags;
  };
  // The strip ends before x 300 and y 20: (299, 19) is the last point that drags, while (300, 10)
  // and (10, 20) each miss by one pixel. The last case repeats a point that drags, with only the
  // console flag changed.
  const Case cases[] = {{10, 10, false, 1}, {299, 19, false, 1}, {300, 10, false, 0},
                        {10, 20, false, 0}, {10, 10, true, 0}};
  for (const auto& c : cases) {
    drags = 0;
    Embedded_SetConsolePcForTests(c.console_pc);
    MainWindow_MouseDown(ui::Button::Left, 0, c.x, c.y);
    MainWindow_MouseUp(ui::Button::Left, 0, c.x, c.y);
    EXPECT_EQ(drags, c.drags) << c.x << "," << c.y << " console " << c.console_pc;
  }
}

// The clock-source status: the frequency bands, the lock lamps and the commands sent.
struct SynchroSpy {
  static inline double frequency = 48.0;
  static inline std::int32_t wt_status = 0;
  static inline std::int32_t status = kKaviLocal;
  // Both command functions append to this one list, tagged D or W, so a comparison checks their
  // order as well as their values.
  static inline std::vector<std::pair<char, int>> commands;
  static double Frequency() { return frequency; }
  static std::int32_t WtStatus() { return wt_status; }
  static std::int32_t Status() { return status; }
  static std::int32_t Dsp(std::int32_t v) {
    commands.emplace_back('D', v);
    return 0;
  }
  static std::int32_t Wt(std::int32_t v) {
    commands.emplace_back('W', v);
    return 0;
  }
  // The table holds untyped entries, so each function's signature must match the one its caller
  // casts back to. Only the command list is cleared here: frequency, wt_status and status are
  // static and carry over between tests, so a test that changes status puts it back to kKaviLocal.
  static void Install() {
    auto& t = Kavi_SystemRecord().table;
    t.entry[KAVI_POS_STATUS_KAVI] = reinterpret_cast<Kavi_Entry>(&Status);
    t.entry[29] = reinterpret_cast<Kavi_Entry>(&Frequency);
    t.entry[30] = reinterpret_cast<Kavi_Entry>(&WtStatus);
    t.entry[31] = reinterpret_cast<Kavi_Entry>(&Dsp);
    t.entry[32] = reinterpret_cast<Kavi_Entry>(&Wt);
    commands.clear();
  }
};

TEST_F(MainWindowTest, SynchroStatusByFrequencyBand) {
  SynchroSpy::Install();
  SynchroControls& c = Synchro_Controls();
  c = SynchroControls{};
  // Must follow the reset above, which would wipe it. The expected bar widths depend on it: 120
  // pixels over the 6 kHz from 43 to 49 is 20 per kHz, plus 1, so 48.0 gives 5 * 20 + 1 = 101.
  c.label3_width = 120;
  struct Case {
    double f;
    int label4, label5, bar;
    bool error;
  };
  // Both band limits are inside: 43.0 and 49.0 pass, 42.9 and 49.1 are errors. Too low colours
  // label4, too high colours label5, and either one empties the bar.
  const Case cases[] = {{42.9, 255, 85, 0, true}, {43.0, 85, 85, 1, false}, {48.0, 85, 85, 101, false},
                        {49.0, 85, 85, 121, false}, {49.1, 85, 255, 0, true}};
  for (const auto& k : cases) {
    SynchroSpy::frequency = k.f;
    Synchro_ShowStatus();
    EXPECT_EQ(c.label4_colour, k.label4) << k.f;
    EXPECT_EQ(c.label5_colour, k.label5) << k.f;
    EXPECT_EQ(c.label6_width, k.bar) << k.f;
    EXPECT_EQ(c.error, k.error) << k.f;
  }
  SynchroSpy::frequency = 48.0;
  Synchro_ShowStatus();
  EXPECT_EQ(c.label7, "48.0 KHz");

  // Locks from bits 1..3, signals from 5..7; local lock when nothing else is locked.
  SynchroSpy::wt_status = (1 << 2) | (1 << 6);
  Synchro_ShowStatus();
  EXPECT_TRUE(c.locked_aes);
  EXPECT_TRUE(c.signal_aes);
  EXPECT_FALSE(c.locked_local);
  SynchroSpy::wt_status = 0;
  Synchro_ShowStatus();
  EXPECT_TRUE(c.locked_local);

  // A slave shows its own lock, hides the others and greys the choices.
  SynchroSpy::status = kKaviSlave;
  SynchroSpy::wt_status = 1 << 1;
  Synchro_ShowStatus();
  EXPECT_TRUE(c.locked_slave);
  EXPECT_FALSE(c.locked_dio);
  EXPECT_EQ(c.radio_caption_colour, 0xA4A0A0);
  SynchroSpy::status = kKaviLocal;
}

TEST_F(MainWindowTest, SynchroSendsTheChosenSourceEveryPass) {
  SynchroSpy::Install();
  SynchroControls& c = Synchro_Controls();
  c = SynchroControls{};
  SynchroSpy::frequency = 48.0;
  SynchroSpy::status = kKaviLocal;
  using P = std::vector<std::pair<char, int>>;
  struct Case {
    SynchroSource source;
    bool wc_from_dio;
    P sent;
  };
  // Only the Wc source looks at the check box, which changes its D value from 8 to 2 and leaves W
  // at 3.
  const Case cases[] = {{SynchroSource::Dio, false, {{'D', 2}, {'W', 4}}},
                        {SynchroSource::Aes, false, {{'D', 8}, {'W', 2}}},
                        {SynchroSource::Wc, false, {{'D', 8}, {'W', 3}}},
                        {SynchroSource::Wc, true, {{'D', 2}, {'W', 3}}},
                        {SynchroSource::Local, false, {{'D', 8}, {'W', 1}}},
                        {SynchroSource::Auto, false, {{'D', 2}, {'W', 0}}}};
  for (const auto& k : cases) {
    c.source = k.source;
    c.wc_from_dio_checked = k.wc_from_dio;
    // Cleared for each case, so the comparison covers exactly one pass.
    SynchroSpy::commands.clear();
    Synchro_ShowStatus();
    EXPECT_EQ(SynchroSpy::commands, k.sent);
    EXPECT_EQ(c.wc_from_dio_enabled, k.source == SynchroSource::Wc);
  }

  // No system: the frequency reads "NO FREQUENCY" and nothing is sent; off line: nothing.
  SynchroSpy::status = kKaviNoSystem;
  SynchroSpy::commands.clear();
  Synchro_ShowStatus();
  EXPECT_EQ(c.label7, "NO FREQUENCY");
  SynchroSpy::status = kKaviOffLine;
  // A marker text: if it survives the call, the off-line pass did not touch the label.
  c.label7 = "x";
  Synchro_ShowStatus();
  EXPECT_EQ(c.label7, "x");
  // The list was last cleared before the no-system pass, so this covers both passes.
  EXPECT_TRUE(SynchroSpy::commands.empty());
  SynchroSpy::status = kKaviLocal;
}

TEST_F(MainWindowTest, FileDialogGivesThePathOrEmptyWhenCancelled) {
  // The script is queued first because FileDialog_Run does not return until the dialog has been
  // answered.
  ui::PushModalScript([](ui::ModalContext& m) {
    // Typed without an extension; the result carries the filter's .shw.
    m.SetText("FileName", "EXPORT1");
    m.Click("OK");
  });
  const std::string path = FileDialog_Run("EXPORT FILE", "SHOW", "Files (*.shw)|*.shw", 0);
  EXPECT_EQ(std::filesystem::path(path).filename(), "EXPORT1.shw");
  ui::PushModalScript([](ui::ModalContext& m) { m.Click("Cancel"); });
  EXPECT_EQ(FileDialog_Run("IMPORT FILE", "", "Files (*.shw)|*.shw", 1), "");
}

TEST_F(MainWindowTest, BoardEventsShowTheirNoticesAndRearmTheHardwareWait) {
  // The reset line goes to the data folder: a fresh one.
  TempDataFolder folder;
  ASSERT_TRUE(folder.Enter("dkboard"));
  // A relative path, so it lands in the folder just entered.
  std::filesystem::create_directory("FILES12J");
  msgbox_seam::Reset();
  Board_NotifyEvent(0, 70);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Reset"), std::vector<std::string>{"MsgBox_Reset RESET DSP"});
  // A lower bound, not equality, leaves room for time already counted off.
  EXPECT_GT(Timer_Get(8), 2900);  // counting down from 3000
  Board_NotifyEvent(1, 3);
  // Taking the texts also empties the list, so each check sees only its own event. The reset
  // notice is recorded as a call and does not appear here.
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(),
            std::vector<std::string>{"DATA ERROR BOARD KX8 SLOT " + IoName_Number(3)});
  Board_NotifyEvent(2, 64);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(),
            std::vector<std::string>{"TRANSMISSION ERROR DSP SLOT " + IoName_Number(64)});
  Board_NotifyEvent(3, 1);  // unknown kinds show nothing
  EXPECT_TRUE(msgbox_seam::TakeAskedTexts().empty());
  // Overwrites the wait that event 0 armed, so it is not left running for later tests.
  Timer_Set(8, -1);
  bool logged = false;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder.root()))
    logged = logged || e.path().filename() == "RESET.CFG";
  EXPECT_TRUE(logged);
  folder.Leave();
}

// The display's close box asks to quit like the menu does; Cancel keeps the console running.
TEST_F(MainWindowTest, ACloseRequestAsksToQuit) {
  msgbox_seam::Reset();
  Show_ResetQuitForTests();
  // 0 is Cancel, and it serves only the first request. The second has no queued answer and the
  // quit goes through.
  msgbox_seam::QueueAnswers({0});
  ui::Message close{MainWindow_Form()->Handle(), ui::msg::kClose, 0, 0};
  EXPECT_TRUE(AppMessage(close));
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"Quit DESKORA"});
  EXPECT_EQ(Show_IsQuitting(), 0);
  ui::Message sys_close{MainWindow_Form()->Handle(), ui::msg::kSysCommand, ui::sys_command::kClose, 0};
  EXPECT_TRUE(AppMessage(sys_close));
  EXPECT_EQ(Show_IsQuitting(), 1);  // no page modified: nothing more to ask
  // The quit flag is global and the fixture's TearDown does not call this reset itself.
  Show_ResetQuitForTests();
}

}  // namespace
