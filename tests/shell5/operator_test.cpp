// The settings popups as an operator meets them: opened on the stack, driven by clicks and
// keys injected into the popup form, the model read back afterwards.
#include <filesystem>

#include "deskora/model/system_config.h"
#include "tests/shell5/shell5_fixture.h"

namespace {

using Operator = Shell5Test;

// Matches the last path component exactly, at any depth; a root that does not exist makes the
// iterator throw.
bool FileUnder(const std::filesystem::path& root, const std::string& name) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.path().filename() == name) return true;
  return false;
}

TEST_F(Operator, PreferencesTakeAClickAndSaveOnClosing) {
  // Both settings start opposite to what is expected at the end, so neither check can pass on a
  // value left as it was.
  SysCfg_Set(37, 0);
  SysCfg_Set(39, 1);
  const PopupGeometry g = Popup_GetTitleAndSize(kPopupPreferences);
  // The clicks are queued first because Popup_Open returns when the popup has closed; queued after
  // it they would come too late.
  ThenClickPopup(g.width / 2 + 15, 20 + 230 + 38 + 5);  // Follow last select
  ThenClickPopup((g.width - 90) / 2 + 10, g.height - 38 + 5);  // OK
  Popup_Open(kPopupPreferences);
  EXPECT_EQ(Popup_Stack().depth, 0);
  EXPECT_EQ(SysCfg_Get(37), 1);
  EXPECT_EQ(SysCfg_Get(39), 0);
  EXPECT_TRUE(FileUnder(root_, "SYSTEM.CFG"));
}

TEST_F(Operator, TalkbackDestinationsByClickAndEscapeEndsIt) {
  State_Set(StateKey::TalkbackStatic, 0);  // static routing: the flags stay
  State_Set(StateKey::TalkbackSet, 0);
  const int x_before = Strip_GetX(3);
  for (int s : {64, 65}) {
    Then([s] {
      // Read when the step runs, not when it is queued, so the click lands where the strip is with
      // the popup open.
      const int x = Strip_GetX(s) + 3, y = 140 + 5;
      const plat::ui::Point p = FPopupDraw().ClientToScreenPoint(plat::ui::Point{x, y});
      plat::ui::InjectMouseMove(p);
      plat::ui::InjectMouseDown(p);
    });
    // The release is a step of its own, so the popup can run between press and release.
    Then([s] { plat::ui::InjectMouseUp(FPopupDraw().ClientToScreenPoint(plat::ui::Point{Strip_GetX(s) + 3, 145})); });
  }
  ThenEscape();
  Popup_Open(kPopupTalkback);
  EXPECT_EQ(Popup_Stack().depth, 0);
  EXPECT_EQ(State_Get(StateKey::TalkbackSet), 255);
  State_Set(StateKey::TalkbackSet, 0);
  for (int s : {64, 65}) EXPECT_EQ(State_GetAt(StateKey::TalkbackFlags, 0, 0, Talkback_Destination(kPage, s)), 1) << s;
  State_Set(StateKey::TalkbackSet, 255);
  EXPECT_EQ(Strip_GetX(3), x_before);
  EXPECT_EQ(Desk_OutputState().custom_leds_on, 0);
}

TEST_F(Operator, TalkbackKnobsStopAtTheirEnds) {
  State_Set(StateKey::TalkbackSet, 0);
  State_Set(StateKey::TalkbackLevel, 126);
  State_Set(StateKey::TalkbackDim, 101);
  // Pushing and opening by hand avoids the blocking Popup_Open, so the test can run the popup pass
  // by pass and read the state in between.
  Popup_PushForTests(kPopupTalkback);
  TalkbackPopup_Open();
  auto level = [](int delta) {
    InputEvent_Set(231, 255, delta);  // the surface's level encoder
    TalkbackPopup_Run();
    // Cleared after the pass so that a later one does not count the same turn again.
    InputEvent_Clear();
  };
  level(5);
  EXPECT_EQ(State_Get(StateKey::TalkbackLevel), 127);
  level(-200);
  EXPECT_EQ(State_Get(StateKey::TalkbackLevel), 0);
  constexpr int kRightPress = 147;
  for (int n = 0; n < 3; ++n) ClickAt(680, 55, TalkbackPopup_Run);
  EXPECT_EQ(State_Get(StateKey::TalkbackDim), 98) << "a left press steps down";
  State_Set(StateKey::TalkbackDim, 101);
  for (int n = 0; n < 3; ++n) {
    At(kRightPress, 680, 55);
    TalkbackPopup_Run();
    InputEvent_Clear();
  }
  // Three presses from 101 end at 102, the top of the range, as three from 1 end at 0 below.
  EXPECT_EQ(State_Get(StateKey::TalkbackDim), 102);
  State_Set(StateKey::TalkbackDim, 1);
  for (int n = 0; n < 3; ++n) ClickAt(680, 55, TalkbackPopup_Run);
  EXPECT_EQ(State_Get(StateKey::TalkbackDim), 0);
  Popup_Close();
  EXPECT_EQ(State_Get(StateKey::TalkbackSet), 255);
}

}  // namespace
