/*
 * Replaces the real screens with small routines that log their calls, then checks the order in
 * which requests and passes reach them. Screen_Request settles the wanted screen and runs the
 * leave routine of the current one; Screen_Run enters the wanted screen if it isn't current yet,
 * runs it and then handles the global keys. The routines share a log and two switches, which the
 * set-up resets before each test. One test goes further and sends real mouse messages through the
 * main window.
 */
#include <gtest/gtest.h>

#include "tests/support/scripted_operator.h"
#include "tests/model/playlist_witness.h"
#include "deskora/screens/popups.h"

#include <string>
#include <vector>

#include "deskora/engine/hw_sync.h"
#include "deskora/engine/desk_output.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/app/main_window.h"
#include "deskora/model/show_quit.h"
#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"
#include "deskora/model/console_state.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/system_config.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/screens.h"
#include "deskora/screens/status_bar.h"
#include "deskora/windows/playlist.h"
#include "platform/sys/module.h"
#include "tests/support/call_record.h"

namespace {
// The routines registered below capture nothing, so what they record and what steers them is kept
// in globals.
std::vector<std::string> g_log;
// The builder's answer to being left: 0 refuses and keeps it the wanted screen.
int g_builder_leave_answer = 1;
// Makes the mix screen use up the event in its run, before the global keys get to see it.
bool g_run_clears_event = false;

void Log(const char* s) { g_log.emplace_back(s); }
// What a screen routine would do to the play list over the screen if it drew under it.
void LogHiding(const char* s) { g_log.push_back(std::string(s) + (Playlist_IsAutoHideSuspended() ? " kept" : " hides")); }

// Starts each test on the mix screen with an empty console state, no strips and an empty log.
class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    State_Block() = ConsoleState{};
    SysCfg_Block() = SystemConfig{};
    // No show loaded, hence no strips, whatever an earlier test built.
    PageBuf_Free();
    ASSERT_TRUE(Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok());
    Draw_SelectTarget(0);
    call_record::Reset();
    StatusBar_ResetForTests();
    // The status bar's entries join the call record, to check their place in order.
    StatusBar_SetCallObserverForTests([](const char* routine, int force) {
      call_record::calls.push_back(std::string(routine) + " " + std::to_string(force));
    });
    g_log.clear();
    g_builder_leave_answer = 1;
    g_run_clears_event = false;
    // The first value is the current screen and the last the wanted one. As they are equal, no
    // entry is due on the first pass.
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
    Screen_Register(kScreenMix, {[] { Log("mix enter"); },
                                 [] {
                                   Log("mix run");
                                   if (g_run_clears_event) InputEvent_Clear();
                                 },
                                 nullptr});
    // The builder has no run routine and mix above has no leave, so the tests also pass through
    // screens with gaps in their routines.
    Screen_Register(kScreenBuilder, {[] { Log("builder enter"); }, nullptr, [] {
                                       Log("builder leave");
                                       return g_builder_leave_answer;
                                     }});
    Screen_Register(kScreenPan, {[] { Log("pan enter"); }, nullptr, [] {
                                   Log("pan leave");
                                   return 1;
                                 }});
    Screen_Register(kScreenSystemSetup, {[] { Log("setup enter"); }, nullptr, [] {
                                           Log("setup leave");
                                           return 1;
                                         }});
  }
  void TearDown() override {
    // Empties the whole table, so none of these logging routines is left registered for later
    // tests.
    for (int id = 0; id < kScreenCount; ++id) Screen_Register(id, {});
    StatusBar_SetCallObserverForTests(nullptr);
    call_record::Reset();
  }
};

// Requests are made one after another with no pass between them, so a case tests the choice of the
// wanted screen and nothing else.
struct RequestCase {
  const char* name;
  ScreenState start;
  std::vector<int> requests;
  int wanted;
};

TEST_F(ScreensTest, RequestRules) {
  // Pan twice: the first request asks for pan, the second finds it already wanted and goes back to
  // the main view. 25 has no routines, yet it is stored as it is.
  const RequestCase cases[] = {
      {"pan twice returns to the previous main view", {kScreenKavi, 1, kScreenKavi}, {7, 7}, kScreenKavi},
      {"mix twice stays on mix", {kScreenMix, 0, kScreenMix}, {0, 0}, kScreenMix},
      {"first start: setup twice targets the builder", {kScreenSystemSetup, 2, kScreenSystemSetup}, {6}, kScreenBuilder},
      {"leaving setup without strips goes to the builder", {kScreenSystemSetup, 0, kScreenSystemSetup}, {0}, kScreenBuilder},
      {"an id above the table is kept as asked", {kScreenMix, 0, kScreenMix}, {25}, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen_SetStateForTests(c.start);
    for (int n : c.requests) Screen_Request(n);
    EXPECT_EQ(Screen_State().wanted, c.wanted);
  }
}

TEST_F(ScreensTest, ARefusedBuilderLeaveKeepsTheWantedScreen) {
  Screen_SetStateForTests({kScreenBuilder, 0, kScreenBuilder});
  g_builder_leave_answer = 0;
  // Leave is called at the request, not in a later pass, so the refusal can still keep the wanted
  // screen as it was.
  Screen_Request(kScreenMix);
  EXPECT_EQ(Screen_State().wanted, kScreenBuilder);
  EXPECT_EQ(g_log, std::vector<std::string>{"builder leave"});
}

TEST_F(ScreensTest, APopupOnTopBypassesLeaveAndTheAskTwiceRule) {
  Screen_SetStateForTests({kScreenPan, 0, kScreenPan});
  // With a popup on top the second request for pan must neither call its leave routine nor lead
  // back to the main view.
  Popup_PushForTests(kPopupPreferences);
  Screen_Request(kScreenPan);
  EXPECT_EQ(Screen_State().wanted, kScreenPan);
  EXPECT_TRUE(g_log.empty());
  Popup_ResetForTests();
}

TEST_F(ScreensTest, LeaveRunsOnceBeforeTheNextEnterAndReenterSkipsLeave) {
  Screen_Request(kScreenPan);  // mix has no leave
  // Makes pan the current screen without a pass, so its enter routine stays out of the log.
  Screen_SetStateForTests({kScreenPan, 0, kScreenPan});
  Screen_Request(kScreenBuilder);
  EXPECT_EQ(g_log, std::vector<std::string>{"pan leave"});
  // Two passes but a single entry: once the builder is current, the second pass has nothing to
  // enter.
  Screen_Run();
  Screen_Run();
  EXPECT_EQ(g_log, (std::vector<std::string>{"pan leave", "builder enter"}));
  EXPECT_TRUE(Screen_IsCurrent(kScreenBuilder));
  // Entering again is not a change of screen, so the builder's own leave is not asked and can't
  // refuse.
  Screen_ForceReenter();
  Screen_Run();
  EXPECT_EQ(g_log, (std::vector<std::string>{"pan leave", "builder enter", "builder enter"}));
}

// A screen entered again as it stood (a core came or went) draws itself whole in that pass
// and the next: neither the entry nor that drawing hides the play list over it; the
// operator's change of screen, and the passes after, do.
TEST_F(ScreensTest, AScreenEnteredAgainDrawsWholeWithoutHidingThePlayList) {
  // Pan is registered again with routines that note whether hiding the play list is held back at
  // the moment they are called.
  Screen_Register(kScreenPan, {[] { LogHiding("enter"); }, [] { LogHiding("run"); }, nullptr});
  Screen_SetStateForTests({kScreenPan, 0, kScreenPan});
  Screen_ForceReenter();
  for (int pass = 0; pass < 3; ++pass) Screen_Run();
  // The first pass gives both the entry and a run. The hold also covers the second pass and is
  // over by the third.
  EXPECT_EQ(g_log, (std::vector<std::string>{"enter kept", "run kept", "run kept", "run hides"}));
  g_log.clear();
  Screen_Request(kScreenMix);
  Screen_Run();
  Screen_Request(kScreenPan);
  Screen_Run();
  // A normal change of screen gets no hold, not even in the pass that enters it.
  EXPECT_EQ(g_log, (std::vector<std::string>{"mix enter", "mix run", "enter hides", "run hides"}));
  EXPECT_FALSE(Playlist_IsAutoHideSuspended());
}

TEST_F(ScreensTest, IdsOutsideTheTableHaveNoRoutines) {
  Screen_Register(30, {[] { Log("never"); }, nullptr, nullptr});
  EXPECT_EQ(Screen_Routines(30).enter, nullptr);
  EXPECT_EQ(Screen_Routines(-1).run, nullptr);
  // The wanted id has no place in the table. The pass must still make it current and simply call
  // nothing.
  Screen_SetStateForTests({kScreenMix, 0, 25});
  Screen_Run();
  EXPECT_TRUE(Screen_IsCurrent(25));
  EXPECT_TRUE(g_log.empty());
}

TEST_F(ScreensTest, MainViewsWriteThePreviousMainView) {
  // The previous main view starts as 1, so the 0 read back comes from entering mix in this pass.
  Screen_SetStateForTests({kScreenNone, 1, kScreenMix});
  Screen_Run();
  EXPECT_EQ(Screen_GetPreviousMain(), 0);
}

TEST_F(ScreensTest, GlobalKeysActAfterTheScreenUnlessItClearedTheEvent) {
  msgbox_seam::Reset();
  InputEvent_Set(75);  // Alt+X
  Screen_Run();
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_OkCancel").size(), 1u);
  // The calls are not reset in between, so a count that stays at 1 means the second key press
  // opened no box.
  g_run_clears_event = true;
  InputEvent_Set(75);
  Screen_Run();
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_OkCancel").size(), 1u);
}

TEST_F(ScreensTest, RefreshAfterPageChangeRunsItsStepsInOrder) {
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  // The pending marks are cleared and lamp 4 is lit first, so each state checked below has to come
  // from the refresh itself.
  HwSync_ResetForTest();
  HwSync_ClearEffectsResync();
  Desk_ResetOutputState();
  Desk_SetLed(4, 1);
  PlaylistWitness playlist;
  Screen_RefreshAfterPageChange();
  // The exact list is compared, so a second draw of the status bar or one without force would
  // fail.
  EXPECT_EQ(call_record::calls, (std::vector<std::string>{"StatusBar_Draw 1"}));
  EXPECT_TRUE(playlist.LayoutApplied());
  EXPECT_TRUE(HwSync_ResendPending());
  EXPECT_EQ(HwSync_GetEffectsResync(), 1);
  EXPECT_TRUE(HwSync_IsCheckRequested());
  // The surface reset: lamps off, every fader resent on the next refresh.
  EXPECT_EQ(Desk_OutputState().leds[4], 0);
  for (const auto& fader : Desk_OutputState().faders) EXPECT_EQ(fader.resend, 1);
  // With no screen current, the next pass enters the wanted one again and so redraws it for the
  // new page.
  EXPECT_EQ(Screen_State().current, kScreenNone);
}

// The top bar's buttons act on a press the main window received on them. After a cancelled
// quit the pointer was last seen over the close button (it then moved over the box); a press
// elsewhere that comes with no move first must not quit.
TEST_F(ScreensTest, TopBarButtonsActOnlyOnAPressMadeOnThem) {
  namespace ui = plat::ui;
  // Starts from an empty, headless window system, so the injected messages reach just the window
  // made below.
  ui::ResetWindowSystem();
  ui::SetHeadless(true);
  Input_ResetState();
  InputEvent_Clear();
  MainWindow_Create();
  msgbox_seam::Reset();
  Show_ResetQuitForTests();
  // One turn of the main loop. The order counts: messages update the input, the poll makes an
  // event of it, and the screen pass then acts on it.
  const auto pass = [] {
    ui::ProcessMessages();
    InputEvent_Poll();
    Screen_Run();
  };
  // Sends no move before the press, so the pointer was last seen somewhere else; that is the case
  // under test. The third pass gives a button time to act after the release.
  const auto click = [&](ui::Point p) {
    ui::InjectMouseDown(p);
    pass();
    ui::InjectMouseUp(p);
    pass();
    pass();
  };
  // The queued 0 cancels the question, which is why the program is not quitting after the first
  // click.
  msgbox_seam::QueueAnswers({0});
  ui::InjectMouseMove({790, 10});
  pass();
  // The counter-check: a press made on the button does ask.
  click({790, 10});
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"Quit DESKORA"});
  EXPECT_EQ(Show_IsQuitting(), 0);
  click({400, 300});
  EXPECT_TRUE(msgbox_seam::TakeAskedTexts().empty()) << "a press away from the button";
  // The swap button's press, with the pointer last seen there, then a press elsewhere.
  ui::InjectMouseMove({775, 10});
  pass();
  click({400, 300});
  // The last press must not count as one on the swap button, so the wanted screen stays mix.
  EXPECT_EQ(Screen_State().wanted, kScreenMix);
  // The window, the input and the message box record are shared with other tests, so they are put
  // back here and not left to the fixture.
  MainWindow_Destroy();
  ui::ResetWindowSystem();
  Input_ResetState();
  InputEvent_Clear();
  msgbox_seam::Reset();
}

TEST_F(ScreensTest, Utilities) {
  // Has a space at both ends and two in a row, so removing single or outer spaces alone would not
  // be enough.
  std::string text = " A B  C ";
  Util_RemoveSpaces(text);
  EXPECT_EQ(text, "ABC");
  int a = 1, b = 2;
  Util_SwapInts(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}
}  // namespace
