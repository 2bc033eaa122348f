// The grids and the pan screen tried as an operator would: input injected into the main
// window, the passes run as the main loop runs them, every check read back from the model.
#include "deskora/screens/app_message.h"
#include "deskora/screens/mix_screen.h"
#include "platform/ui/ui_types.h"
#include "tests/screens/grid_screens/grid_screens_fixture.h"
#include "tests/support/screen_passes.h"

namespace {

namespace ui = plat::ui;

// Plays an operator's session on the grid and pan screens: injected mouse and key input goes
// through AppMessage, passes run as in the main loop, and the checks read page, state and screen
// data. SetUp must install the hook and register the screens before the first passes, and TearDown
// replaces every registration with an empty one. Open requests a screen and gives it two passes to
// become current. Press runs a pass after the move, the press and the release, so each is handled
// on its own.
class Operator : public GridScreensTest {
 protected:
  void SetUp() override {
    GridScreensTest::SetUp();
    ui::SetMessageHook(AppMessage);
    MixScreen_Register();
    GridScreens_Register();
    PanScreen_Register();
    Screen_SetStateForTests({kScreenNone, 0, kScreenMix});
    Sel_SetStrip(0, 1);
    Run(2);
  }
  void TearDown() override {
    for (int id = 0; id < kScreenCount; ++id) Screen_Register(id, {});
    ConsoleScreensTest::TearDown();
  }
  static void Run(int passes) { screen_passes::Run(passes); }
  static void Open(int screen) {
    Screen_Request(screen);
    Run(2);
    ASSERT_TRUE(Screen_IsCurrent(screen));
  }
  static ui::Point At(int x, int y) { return screen_passes::OnMain(x, y); }
  static void Press(int x, int y, ui::Button button) {
    ui::InjectMouseMove(At(x, y));
    Run(1);
    ui::InjectMouseDown(At(x, y), button);
    Run(1);
    ui::InjectMouseUp(At(x, y), button);
    Run(1);
  }
  // A left click places the grid cursor, a right press there acts on the cell.
  static void Act(int x, int y) {
    Press(x, y, ui::Button::Left);
    Press(x, y, ui::Button::Right);
  }
  static void Key(int vk) {
    ui::InjectKey(vk);
    Run(1);
  }
  static void Char(char c) {
    ui::InjectChar(static_cast<unsigned char>(c));
    Run(1);
  }
};

TEST_F(Operator, LinkRightClicksSetAndClearTheGroup) {
  Sel_SetStrip(3, 1);
  Open(kScreenLink);
  const int c = GridScreens_Columns(0).column_of[3];
  // The offsets +4 and +2 aim inside a cell, off its border: y is 150 + 30 + 2 = 182, the cell of
  // group 6.
  Act(20 + 8 * c + 4, 150 + 5 * 6 + 2);
  EXPECT_EQ(Page_Get(kPage, PageSection::Strips, 3, PageField::LinkGroup), 6);
  // The same cell pressed again takes the strip out of the group; 255 stands for no group.
  Act(20 + 8 * c + 4, 150 + 5 * 6 + 2);
  EXPECT_EQ(Page_Get(kPage, PageSection::Strips, 3, PageField::LinkGroup), 255);
}

TEST_F(Operator, MuteRightPressTogglesTheEntryAndTheSendBoxSteps) {
  Sel_SetStrip(4, 1);
  State_Set(StateKey::MidiMuteChannel, 5);
  Open(kScreenMuteMidi);
  const int c = GridScreens_Columns(1).column_of[4];
  Act(100 + 8 * c + 4, 75 + 6 * 3 + 3);
  EXPECT_EQ(State_GetAt(StateKey::MidiMuteMatrix, 3, 0, 4), 1);
  Press(255, 58, ui::Button::Left);
  EXPECT_EQ(State_Get(StateKey::MidiMuteChannel), 4);
}

TEST_F(Operator, RelaxMuteThenEscapeAndOkSetsTheLiveMask) {
  Sel_SetStrip(5, 1);
  Open(kScreenRelax);
  const int c = GridScreens_Columns(2).column_of[5];
  // The relax grid is centred on the 800 pixel width at 7 pixels a column, so 70 columns would
  // start at (800 - 490) / 2 = 155.
  const int x0 = (800 - 7 * GridScreens_Columns(2).count) / 2;
  Act(x0 + 7 * c + 3, 200 + 10 * 11 + 4);
  EXPECT_EQ(State_GetAt(StateKey::RelaxStripsWork, 5, 11, 0), 1);
  // The answer has to be queued before Escape, because the box asks while the key's pass is
  // running.
  msgbox_seam::QueueAnswers({1});
  Key(ui::key::kEscape);
  Run(2);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"Modify relax configuration"});
  // Edits go to the work copy first; only after the box is answered with 1 is the cell expected in
  // state 16.
  EXPECT_EQ(State_GetAt(static_cast<StateKey>(16), 5, 11, 0), 1);
  EXPECT_TRUE(Screen_IsCurrent(kScreenMix));
}

TEST_F(Operator, PanKeysMoveTheSelectedRoutesPan) {
  Sel_SetStrip(0, 1);
  Open(kScreenPan);
  const int before = Page_Get(kPage, PageSection::Buses, 0, PageField::Route, 64, 12);
  Char('P');
  EXPECT_EQ(PanScreen_State().route_mode, 1);
  for (int i = 0; i < 3; ++i) Char('+');
  // The pan stops at 95, so a start of 94 gives 95 and not 97.
  EXPECT_EQ(Page_Get(kPage, PageSection::Buses, 0, PageField::Route, 64, 12), std::min(before + 3, 95));
}

TEST_F(Operator, FaderStartSoloColumnAndSendEnable) {
  Open(kScreenFaderStart);
  // The solo column follows the last strip column, so its index equals the column count.
  const int solo = GridScreens_Columns(3).count;
  Act(100 + 8 * solo + 4, 75 + 6 * 2 + 3);
  EXPECT_EQ(State_GetAt(StateKey::FaderStartMatrix, 2, 2, 49), 1);
  const int before = State_Get(StateKey::FaderStartOn);
  Press(306, 59, ui::Button::Left);
  EXPECT_EQ(State_Get(StateKey::FaderStartOn), 1 - before);
}

}  // namespace
