// The settings popups as an operator meets them: opened on the stack, driven by clicks and
// keys injected into the popup form, the model read back afterwards.
#include <filesystem>

#include "deskora/model/page_objects.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/system_config_file.h"
#include "deskora/screens/app_message.h"
#include "tests/screens/settings_files/settings_files_fixture.h"
#include "tests/support/screen_passes.h"

namespace {

using Operator = SettingsFilesTest;

// Compares only the last part of each path, at every depth, so the caller need not know which
// folder the file lands in. A folder of that name matches too, and a missing `root` throws instead
// of returning false.
bool FileUnder(const std::filesystem::path& root, const std::string& name) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.path().filename() == name) return true;
  return false;
}

// The steps are queued first, because Popup_Open returns only after the scripted OK has closed the
// popup. Everything after it therefore reads the model as the popup left it.
TEST_F(Operator, PreferencesTakeAClickAndSaveOnClosing) {
  SysCfg_Defaults();
  // 37 and 39 exclude each other. Starting from 0 and 1 means the single click has to change both,
  // so a switch that only set its own value would be noticed.
  SysCfg_Set(37, 0);
  SysCfg_Set(39, 1);
  const PopupGeometry g = Popup_GetTitleAndSize(kPopupPreferences);
  ThenClickPopup(g.width / 2 + 15, 20 + 230 + 38 + 5);  // Follow last select
  ThenClickPopup((g.width - 90) / 2 + 10, g.height - 38 + 5);  // OK
  Popup_Open(kPopupPreferences);
  EXPECT_EQ(Popup_Stack().depth, 0);
  EXPECT_EQ(SysCfg_Get(37), 1);
  EXPECT_EQ(SysCfg_Get(39), 0);
  EXPECT_TRUE(FileUnder(root(), "SYSTEM.CFG"));
  // The file holds the whole record as it stood at closing.
  const SystemConfig closed = SysCfg_Block();
  // The record in memory is wiped before loading. Otherwise the comparison below would hold even
  // if the load had read nothing.
  SysCfg_Block() = SystemConfig{};
  ASSERT_EQ(SysCfg_Load(2), 1);
  EXPECT_EQ(SysCfg_Block().bytes, closed.bytes);
}

TEST_F(Operator, TalkbackDestinationsByClickAndEscapeEndsIt) {
  State_Set(StateKey::TalkbackStatic, 0);  // static routing: the flags stay
  State_Set(StateKey::TalkbackSet, 0);
  // Taken before the popup opens, since the popup lays the strips out its own way. The same strip
  // is compared at the end to show that closing puts the layout back.
  const int x_before = Strip_GetX(3);
  for (int s : {64, 65}) {
    // The position is worked out inside the step, when the popup is already open. Asking for
    // Strip_GetX while queueing would give the mix screen's layout and the click would miss.
    Then([s] {
      const int x = Strip_GetX(s) + 3, y = 140 + 5;
      const plat::ui::Point p = FPopupDraw().ClientToScreenPoint(plat::ui::Point{x, y});
      plat::ui::InjectMouseMove(p);
      plat::ui::InjectMouseDown(p);
    });
    // The release is a step of its own, so one pass of the popup sees the button held. 145 is the
    // 140 + 5 of the press.
    Then([s] { plat::ui::InjectMouseUp(FPopupDraw().ClientToScreenPoint(plat::ui::Point{Strip_GetX(s) + 3, 145})); });
  }
  ThenEscape();
  Popup_Open(kPopupTalkback);
  EXPECT_EQ(Popup_Stack().depth, 0);
  EXPECT_EQ(State_Get(StateKey::TalkbackSet), 255);
  // Closing left 255 here. The flags are read with set 0 selected again, the set the clicks were
  // made in, and 255 is put back once they have been checked.
  State_Set(StateKey::TalkbackSet, 0);
  for (int s : {64, 65}) EXPECT_EQ(State_GetAt(StateKey::TalkbackFlags, 0, 0, Talkback_Destination(kPage, s)), 1) << s;
  State_Set(StateKey::TalkbackSet, 255);
  EXPECT_EQ(Strip_GetX(3), x_before);
  EXPECT_EQ(Desk_OutputState().custom_leds_on, 0);
}

// The popup is pushed and opened by hand, without its loop, so each pass below handles exactly one
// event and the steps can be counted.
TEST_F(Operator, TalkbackKnobsStopAtTheirEnds) {
  State_Set(StateKey::TalkbackSet, 0);
  State_Set(StateKey::TalkbackLevel, 126);
  State_Set(StateKey::TalkbackDim, 101);
  Popup_PushForTests(kPopupTalkback);
  TalkbackPopup_Open();
  // The event is cleared after the pass, so that a later pass does not take the same turn a second
  // time.
  auto level = [](int delta) {
    InputEvent_Set(231, 255, delta);  // the surface's level encoder
    TalkbackPopup_Run();
    InputEvent_Clear();
  };
  // 126 + 5 would be 131 and stops at 127; the turn by -200 from there stops at 0 instead of going
  // negative.
  level(5);
  EXPECT_EQ(State_Get(StateKey::TalkbackLevel), 127);
  level(-200);
  EXPECT_EQ(State_Get(StateKey::TalkbackLevel), 0);
  constexpr int kRightPress = 147;
  // Three left presses from 101 give 98, one step each, which shows the direction well away from
  // either end.
  for (int n = 0; n < 3; ++n) ClickAt(680, 55, TalkbackPopup_Run);
  EXPECT_EQ(State_Get(StateKey::TalkbackDim), 98) << "a left press steps down";
  State_Set(StateKey::TalkbackDim, 101);
  // The right button steps up: the first press takes 101 to 102 and the other two leave it there.
  // ClickAt only sends the left press, so this one is spelled out.
  for (int n = 0; n < 3; ++n) {
    At(kRightPress, 680, 55);
    TalkbackPopup_Run();
    InputEvent_Clear();
  }
  EXPECT_EQ(State_Get(StateKey::TalkbackDim), 102);
  // From 1 the first press reaches 0, and the two that follow must not take it below.
  State_Set(StateKey::TalkbackDim, 1);
  for (int n = 0; n < 3; ++n) ClickAt(680, 55, TalkbackPopup_Run);
  EXPECT_EQ(State_Get(StateKey::TalkbackDim), 0);
  Popup_Close();
  EXPECT_EQ(State_Get(StateKey::TalkbackSet), 255);
}

// The mix screen on the main loop: clicks and keys injected into the main window open the
// popups, whose passes then take the scripted steps.
class MixOperator : public SettingsFilesTest {
 protected:
  // The mix screen is entered by the loop's own passes, starting from kScreenNone. If it is not
  // current after two passes, the fatal assertion keeps the test body from running, so no click
  // goes to another screen.
  void SetUp() override {
    SettingsFilesTest::SetUp();
    plat::ui::SetMessageHook(AppMessage);
    MixScreen_Register();
    Screen_SetStateForTests({kScreenNone, 0, kScreenMix});
    Sel_SetStrip(0, 1);
    Run(2);
    ASSERT_TRUE(Screen_IsCurrent(kScreenMix));
  }
  // The registrations outlive the fixture, so both screens get empty entries before the base class
  // takes down what their routines use.
  void TearDown() override {
    Screen_Register(kScreenMix, {});
    Screen_Register(kScreenKavi, {});
    SettingsFilesTest::TearDown();
  }
  static void Run(int passes) { screen_passes::Run(passes); }
  static plat::ui::Point OnMain(int x, int y) { return screen_passes::OnMain(x, y); }
  // Move, press and release each get a pass of their own, so the loop sees the button change state
  // between passes. Injected together, they could be taken within a single pass.
  static void Click(int x, int y, plat::ui::Button button = plat::ui::Button::Left) {
    plat::ui::InjectMouseMove(OnMain(x, y));
    Run(1);
    plat::ui::InjectMouseDown(OnMain(x, y), button);
    Run(1);
    plat::ui::InjectMouseUp(OnMain(x, y), button);
    Run(1);
  }
  static void Key(int vk) {
    plat::ui::InjectKey(vk);
    Run(1);
  }
  // A click on the popup `type` at (dx, dy) from its drawing origin.
  void ThenClickIn(int type, int dx, int dy) {
    const PopupGeometry g = Popup_GetTitleAndSize(type);
    ThenClickPopup(g.x + dx, g.y + dy);
  }
};

// The expected page is made first by calling Page_Init on the gate alone. The old bytes are then
// put back, so the popup has to arrive at the same bytes by itself, with the compressor change
// still in place.
TEST_F(MixOperator, TheFlagsPanelOpensFlatAndGateWithOkResetsTheGate) {
  const auto s = static_cast<PageSection>(Sel_GetTarget(0));
  const int i = Sel_GetTarget(1);
  Page_Set(kPage, s, i, PageField::Gate, 0, 2, Page_Get(kPage, s, i, PageField::Gate, 0, 2) + 3);
  Page_Set(kPage, s, i, PageField::Compressor, 0, 2, Page_Get(kPage, s, i, PageField::Compressor, 0, 2) + 3);
  const auto before = PageBytes(kPage);
  Page_Init(kPage, s, i, PageField::Gate, 0, 0, 1);
  const auto expected = PageBytes(kPage);
  PageBuf_Import(before.data(), kPage);

  // The press on the panel opens FLAT; the button comes up over the popup.
  bool opened = false;
  Then([&opened] {
    opened = Popup_IsOnTop(kPopupFlat);
    plat::ui::InjectMouseUp(OnMain(380, 130));
  });
  Then([] {});  // a pass sees the button up
  ThenClickIn(kPopupFlat, 65, 20);  // GATE
  ThenKey(plat::ui::key::kReturn);
  // Click is not used here, because the scripted step has already sent the release while the popup
  // was open; Click would send a second one.
  plat::ui::InjectMouseMove(OnMain(380, 130));
  Run(1);
  plat::ui::InjectMouseDown(OnMain(380, 130));
  Run(1);
  EXPECT_TRUE(opened);
  EXPECT_EQ(Popup_Stack().depth, 0);
  EXPECT_EQ(PageBytes(kPage), expected) << "the gate block only";
}

TEST_F(MixOperator, KeyOOpensTestAndPinkNoiseWithOkSwitchesTheTestOn) {
  const int object = Sel_GetTarget(1);
  // `object` is used below as an index into ProcObjects, which is right only while the strip's
  // target lies in section 5.
  ASSERT_EQ(Sel_GetTarget(0), 5);
  Page_Set(kPage, PageSection::ProcObjects, object, PageField::TestSignal, 0, 0, 0);
  SysCfg_Set(2, 195);
  bool opened = false;
  Then([&opened] { opened = Popup_IsOnTop(kPopupTest); });
  ThenClickIn(kPopupTest, 35, 85);  // Pink noise
  ThenKey(plat::ui::key::kReturn);
  Key('O');
  EXPECT_TRUE(opened);
  EXPECT_EQ(Popup_Stack().depth, 0);
  EXPECT_EQ(SysCfg_Get(2), 193);
  EXPECT_EQ(Page_Get(kPage, PageSection::ProcObjects, object, PageField::TestSignal), 1);
}

TEST_F(MixOperator, ARightClickOnTheInsertButtonOpensInsertAndOkAssignsTheRow) {
  const int object = Sel_GetTarget(1);
  ASSERT_NE(PageObj_Get(kPage, objgroup::kProcObjects, object, objfield::kInsertOn), 255);
  // A second patched entry of table 0, free: rows "No Insert", entry 3, entry 6.
  ShowCfg_Set(ShowCfgKey::InsertTable0, 6, 17, ShowCfg_Get(ShowCfgKey::InsertTable0, 3, 17));
  ShowCfg_Set(ShowCfgKey::InsertTable0, 6, 18, 6);
  Run(1);
  const PopupGeometry g = Popup_GetTitleAndSize(kPopupInsert);
  const int lx = (g.width - 390) / 2, ly = 60;
  int rows = 0;
  Then([&rows] { rows = static_cast<int>(InsertPopup_Rows().size()); });
  // Rows are 15 pixels high, so 60 + 2 * 15 + 7 = 97 is the middle of the third row, entry 6. The
  // row count of 3, checked afterwards, confirms that this row was there to click.
  ThenClickIn(kPopupInsert, lx + 20, ly + 2 * 15 + 7);
  ThenKey(plat::ui::key::kReturn);
  Click(150, 173, plat::ui::Button::Right);
  ASSERT_EQ(rows, 3);
  EXPECT_EQ(Popup_Stack().depth, 0);
  EXPECT_EQ(PageObj_Get(kPage, objgroup::kProcObjects, object, objfield::kInsertTable), 0);
  EXPECT_EQ(PageObj_Get(kPage, objgroup::kProcObjects, object, objfield::kInsertEntry), 6);
}

TEST_F(MixOperator, F9OpensTalkbackAndEscapeEndsIt) {
  State_Set(StateKey::TalkbackStatic, 0);  // static routing: the flags stay
  bool opened = false;
  Then([&opened] { opened = Popup_IsOnTop(kPopupTalkback); });
  // The strips are laid out along the popup once it is open.
  for (int s : {64, 65}) {
    Then([s] {
      const plat::ui::Point p = FPopupDraw().ClientToScreenPoint(plat::ui::Point{Strip_GetX(s) + 3, 145});
      plat::ui::InjectMouseMove(p);
      plat::ui::InjectMouseDown(p);
    });
    Then([s] { plat::ui::InjectMouseUp(FPopupDraw().ClientToScreenPoint(plat::ui::Point{Strip_GetX(s) + 3, 145})); });
  }
  ThenEscape();
  // The queued steps have not run yet, so this is still the mix screen's position for strip 3.
  const int x = Strip_GetX(3);
  // The function keys have consecutive codes, so F1 + 8 is F9. This call returns after the whole
  // script has run and Escape has closed the popup.
  Key(plat::ui::key::kF1 + 8);
  EXPECT_TRUE(opened);
  EXPECT_EQ(Popup_Stack().depth, 0);
  EXPECT_EQ(State_Get(StateKey::TalkbackSet), 255);
  EXPECT_EQ(Strip_GetX(3), x);
  State_Set(StateKey::TalkbackSet, 0);
  for (int s : {64, 65}) EXPECT_EQ(State_GetAt(StateKey::TalkbackFlags, 0, 0, Talkback_Destination(kPage, s)), 1) << s;
  State_Set(StateKey::TalkbackSet, 255);
}

}  // namespace
