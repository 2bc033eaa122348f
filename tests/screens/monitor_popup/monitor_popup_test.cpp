// What the operator sees of the monitoring: the MONITORING popup driven by scripted clicks,
// and the mix screen's two buttons; pictures kept beside the build (monitoring_*.png).
#include <gtest/gtest.h>

#include <algorithm>

#include "deskora/screens/popups.h"

#include <functional>
#include <string>

#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/model/monitor.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/monitor_popup.h"
#include "deskora/screens/screens.h"
#include "deskora/toolkit/skin_regions.h"
#include "deskora/screens/widgets.h"
#include "platform/gfx/image_file.h"
#include "platform/sys/module.h"
#include "tests/engine/desk/surface_rig.h"
#include "tests/model/monitoring/monitor_fixture.h"
#include "tests/support/call_record.h"

namespace {

// Drives the MONITORING popup with scripted clicks and checks state keys, cues, message box texts,
// the popup trace and pixels. The fixture gives the popup an image of its own to draw into, opens
// it and runs it once before a test begins. Click() stores the cursor position, runs a pass with
// the press and then one without input. The last test also turns the drawing back to the back
// buffer to check and save the mix screen's two monitoring buttons.
constexpr int kLeftPress = 146;

class MonitorScreens : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    // The skin has to be loaded before the popup draws, and Shows() compares against it later.
    const auto loaded = Draw_LoadScreenImagesFrom(plat::sys::ThisModule());
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    Popup_ResetForTests();
    Draw_SetPopupImage(&popup_);
    // The popup image and target 1 must be in place before PopupMonitoring_Open(), so that its
    // drawing lands in popup_.
    Draw_SelectTarget(1);
    Widgets_ResetState();
    Input_ResetState();
    InputEvent_Clear();
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
    PopupMonitoring_Open();
    PopupMonitoring_Run();
    // Calls recorded while the popup opened are dropped, so that a test starts with an empty
    // record.
    call_record::calls.clear();
  }
  void TearDown() override {
    InputEvent_Clear();
    Draw_SelectTarget(0);
    // The drawing code was given the address of popup_, a member of this fixture. Detaching it
    // here keeps that pointer from outliving the image.
    Draw_SetPopupImage(nullptr);
    Popup_ResetForTests();
    MonitorTest::TearDown();
  }

  // A click in the popup, then a pass without input, as the popup sees them.
  static void Click(int x, int y) {
    Mouse_StoreCursorPos(x, y);
    InputEvent_Set(kLeftPress);
    PopupMonitoring_Run();
    InputEvent_Clear();
    PopupMonitoring_Run();
  }
  // Whether the popup shows skin region r at (x, y).
  bool Shows(const skin::Region& r, int x, int y) const {
    // The match is exact: one differing pixel is enough to say that the region is not shown.
    for (int j = 0; j < r.Height(); ++j)
      for (int i = 0; i < r.Width(); ++i)
        if (popup_.At(x + i, y + j) != Draw_Image(kImageSkin).At(r.x1 + i, r.y1 + j)) return false;
    return true;
  }
  // The pictures land one level above the directory DK_DIST, a string the build has to define.
  static std::string OutPath(const std::string& name) { return std::string(DK_DIST) + "/../" + name; }

  plat::gfx::Image popup_{350, 500};
};

// Check boxes: columns 30, 110, 190; rows 57, 127, 197, 267, 337, 407.
TEST_F(MonitorScreens, EachRowChangesItsKey) {
  Click(195, 62);
  EXPECT_EQ(Key(StateKey::MasterIfNoCue), 1);
  EXPECT_EQ(Cue(0, 83), 1) << "re-evaluated at once: no cue, the first MASTER strip";
  Click(195, 62);
  EXPECT_EQ(Key(StateKey::MasterIfNoCue), 0);

  // MonitorPriority serves both boxes of the first row: 0 is Input, 1 is Output and 2 neither.
  // Clicking Output while Input is ticked therefore goes from 0 to 1, and clicking the ticked box
  // goes to 2. HeadphoneSource works as a pair as well, with 1 for select and 0 for cue.
  const struct {
    const char* name;
    int x, y;
    StateKey key;
    int before, after;
  } cases[] = {
      {"Input on", 30, 57, StateKey::MonitorPriority, 2, 0},
      {"Input off", 30, 57, StateKey::MonitorPriority, 0, 2},
      {"Output on", 110, 57, StateKey::MonitorPriority, 0, 1},
      {"Output off", 110, 57, StateKey::MonitorPriority, 1, 2},
      {"Mono on", 30, 127, StateKey::MonoMonitoring, 0, 1},
      {"Mono off", 30, 127, StateKey::MonoMonitoring, 1, 0},
      {"Headphone select", 30, 197, StateKey::HeadphoneSource, 0, 1},
      {"Headphone cue", 110, 197, StateKey::HeadphoneSource, 1, 0},
      {"Send input to monitoring", 30, 267, StateKey::SendInputToMonitoring, 0, 1},
      {"Solo", 30, 337, StateKey::Solo, 0, 1},
      {"Follow select", 110, 337, StateKey::SoloFollowSelect, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The key is set before the click, so a row does not depend on what the row before it left
    // behind.
    State_Set(c.key, c.before);
    Click(c.x + 5, c.y + 5);
    EXPECT_EQ(State_Get(c.key), c.after);
  }
  EXPECT_EQ(Cue(0, 83), 0) << "SOLO cleared every cue";
  EXPECT_EQ(Cue(2, 6), 0);
}

TEST_F(MonitorScreens, MonoIsRefusedInApl) {
  // Mode 2 is APL. The click on Mono then brings up a message and the key stays at 0.
  State_Set(StateKey::MonitorMode, 2);
  Click(35, 132);
  EXPECT_EQ(Key(StateKey::MonoMonitoring), 0);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(),
            std::vector<std::string>{"Mono monitoring for outputs impossible in APL mode"});
}

TEST_F(MonitorScreens, SoloInPlaceAsksThenClearsTheCuesAndTheFaderKeys) {
  // A touch held in solo in place latches its fader.
  Monitor_SetSoloInPlaceForTests(true);
  desk_test::Feed({1, 50, 4, 0xFF});
  desk_test::Pass();
  // Off again, so that the clicks below start from off. The latch remains, which gives the
  // confirmed click something to clear.
  Monitor_SetSoloInPlaceForTests(false);
  ASSERT_EQ(Desk_InputState().touch_latch[50], 1);
  Press(0);
  // The answer is queued before the click, because the popup asks while it handles the press. 0
  // cancels and 1 confirms.
  msgbox_seam::QueueAnswers({0});
  Click(35, 412);
  EXPECT_FALSE(Monitor_IsSoloInPlace()) << "Cancel";
  EXPECT_EQ(Cue(0, 0), 1);
  msgbox_seam::QueueAnswers({1});
  Click(35, 412);
  EXPECT_TRUE(Monitor_IsSoloInPlace());
  EXPECT_EQ(Cue(0, 0), 0);
  // Both questions are on record, the cancelled one included. Taking the texts empties the record,
  // so the check at the end sees just what the last click asked.
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), (std::vector<std::string>{"Solo in place ON ", "Solo in place ON "}));
  EXPECT_EQ(Desk_InputState().touch_latch[50], 0) << "the fader keys' latches cleared";
  Click(35, 412);
  EXPECT_FALSE(Monitor_IsSoloInPlace()) << "off without a question";
  EXPECT_TRUE(msgbox_seam::TakeAskedTexts().empty());
}

TEST_F(MonitorScreens, GridCloseAndReentry) {
  // Press and release go in as separate passes. After the release the popup stack is cleared
  // first, then the popup closed, and the link monitor screen is the one wanted next.
  Mouse_StoreCursorPos(270, 270);
  InputEvent_Set(kLeftPress);
  PopupMonitoring_Run();
  InputEvent_Set(150);  // release
  PopupMonitoring_Run();
  EXPECT_EQ(Popup_Trace(), (std::vector<std::string>{"Popup_ClearStack", "Popup_Close"}));
  EXPECT_EQ(Screen_State().wanted, kScreenLinkMonitor);

  const auto closes = [] { return std::count(Popup_Trace().begin(), Popup_Trace().end(), "Popup_Close"); };
  // The trace still holds the close made above; cleared, it counts the three closes that follow.
  Popup_Trace().clear();
  InputEvent_Set(206);
  PopupMonitoring_Run();
  InputEvent_Set(125);  // OK
  PopupMonitoring_Run();
  InputEvent_Set(124);  // CANCEL
  PopupMonitoring_Run();
  EXPECT_EQ(closes(), 3) << "event 206, OK and CANCEL";

  // Closing on the mix screen enters it again once solo in place went off.
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  Monitor_SetSoloInPlaceForTests(true);
  PopupMonitoring_Close();
  EXPECT_EQ(Screen_State().current, kScreenMix);
  // What counts is the change since the previous close. That one found solo in place on, this one
  // finds it off, so the current screen becomes kScreenNone. The next close finds it off both
  // times and leaves the mix screen alone.
  Monitor_SetSoloInPlaceForTests(false);
  PopupMonitoring_Close();
  EXPECT_EQ(Screen_State().current, kScreenNone);
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  PopupMonitoring_Close();
  EXPECT_EQ(Screen_State().current, kScreenMix) << "already off at the last close";
}

TEST_F(MonitorScreens, PicturesOfThePopupAndTheButtons) {
  State_Set(StateKey::MonitorPriority, 1);
  State_Set(StateKey::MasterIfNoCue, 1);
  State_Set(StateKey::HeadphoneSource, 1);
  State_Set(StateKey::Solo, 1);  // the page is drawn again for the changed SOLO
  PopupMonitoring_Run();
  PopupMonitoring_Run();
  EXPECT_TRUE(Shows(skin::kCheckClear, 30, 57)) << "Input";
  EXPECT_TRUE(Shows(skin::kCheckTicked, 110, 57)) << "Output";
  EXPECT_TRUE(Shows(skin::kCheckTicked, 190, 57)) << "Master if no cue";
  EXPECT_TRUE(Shows(skin::kCheckTicked, 30, 197)) << "Select";
  EXPECT_TRUE(Shows(skin::kCheckClear, 110, 197)) << "Cue";
  EXPECT_TRUE(Shows(skin::kCheckTicked, 30, 337)) << "SOLO on";
  ASSERT_TRUE(plat::gfx::SavePng(OutPath("monitoring_popup.png"), popup_).ok());

  // The mix screen's buttons: lit while an input (PFL/AFL) or an output (mode) is cued.
  Draw_SelectTarget(0);
  const plat::gfx::Rect area{630, 78, 712, 166};
  const auto band = [] { return plat::gfx::Rgb::FromPixel(Draw_Image(kImageBackBuffer).At(660, 90)); };
  const auto mode_band = [] { return plat::gfx::Rgb::FromPixel(Draw_Image(kImageBackBuffer).At(660, 129)); };
  const plat::gfx::Rgb lit = plat::gfx::Rgb::FromHex(0x649F64);
  State_Set(StateKey::InputCued, 1);
  State_Set(StateKey::MixCued, 1);
  State_Set(StateKey::PflAfl, 1);
  State_Set(StateKey::MonitorMode, 2);
  Monitor_DrawPflAflButton();
  Monitor_DrawModeButton();
  EXPECT_EQ(band(), lit);
  EXPECT_EQ(mode_band(), lit);
  ASSERT_TRUE(plat::gfx::SavePng(OutPath("monitoring_buttons_lit.png"), Draw_Image(kImageBackBuffer).Crop(area)).ok());
  // PflAfl and MonitorMode keep their values, so the buttons going dark is due to the two cue keys
  // alone.
  State_Set(StateKey::InputCued, 0);
  State_Set(StateKey::MixCued, 0);
  Monitor_DrawPflAflButton();
  Monitor_DrawModeButton();
  EXPECT_NE(band(), lit);
  EXPECT_NE(mode_band(), lit);
  ASSERT_TRUE(plat::gfx::SavePng(OutPath("monitoring_buttons_unlit.png"), Draw_Image(kImageBackBuffer).Crop(area)).ok());
}

}  // namespace
