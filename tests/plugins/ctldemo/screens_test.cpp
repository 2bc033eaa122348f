// What the controls look like, saved as pictures beside the test program and checked by
// pixel probes.
#include <cmath>

#include "ctldemo_fixture.h"
#include "platform/ui/dialog.h"

namespace ctldemo_test {
namespace {

using plat::gfx::Rgb;
constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};
constexpr Rgb kRed{0xFC, 0x3C, 0x1E};     // palette 2: focus mark, moves above the default
constexpr Rgb kGreen{0x24, 0xA7, 0x31};   // palette 8: moves below the default
constexpr Rgb kFace{0x56, 0x60, 0x6C};    // the knob faces of the demo's view
constexpr Rgb kThumb{0xD8, 0xD8, 0xD8}, kSlot{0x10, 0x10, 0x10};
constexpr Rgb kBandThumb{0xE8, 0xE8, 0xE8}, kSecond{0xF0, 0x80, 0x20};
constexpr Rgb kLightGrey{0xE6, 0xE6, 0xE6};  // palette 14
constexpr Rgb kValueBox{0xB4, 0xB4, 0xB4};   // palette 13
const std::string kInfoClass = "C_ZR2CTL_AutoValueView00\xA9Qandor";

void Save(const char* name) { EXPECT_TRUE(ui::SaveScreenPng(Artifact(name))); }

using Screens = DemoHost;

TEST_F(Screens, TheViewAtRest) {
  const ui::WindowId linear = Control(kLinear), fixed = Control(kFixed), fader = Control(kFader);
  Command(fixed, 2);  // inactive
  Command(Control(kWide), 2);
  ui::SetFocus(Control(kLog));
  ui::ProcessMessages();
  Save("ctldemo_view.png");
  // The pointer of the linear knob stands straight up at its default: white with a black
  // outline, the tip 17 pixels above the centre.
  EXPECT_EQ(ScreenAt(At(linear, 20, 8)), kWhite);
  EXPECT_EQ(ScreenAt(At(linear, 20, 3)), kBlack);
  EXPECT_EQ(ScreenAt(At(linear, 20, 30)), kFace);
  // The focused knob's corner mark; the inactive one's bevel and no pointer.
  EXPECT_EQ(ScreenAt(At(Control(kLog), 1, 1)), kRed);
  EXPECT_EQ(ScreenAt(At(fixed, 8, 9)), kWhite);
  EXPECT_EQ(ScreenAt(At(fixed, 20, 8)), kFace);
  EXPECT_EQ(ScreenAt(At(Control(kWide), 3, 3)), kWhite);
  // The fader's thumb at 0 dB: rows 59 to 70, its middle line at 65.
  EXPECT_EQ(ScreenAt(At(fader, 7, 61)), kThumb);
  EXPECT_EQ(ScreenAt(At(fader, 7, 65)), kSlot);
  EXPECT_NE(ScreenAt(At(fader, 7, 57)), kThumb);
}

TEST_F(Screens, KnobMovesAndBothCursorsOfTheBands) {
  const ui::WindowId linear = Control(kLinear), spring = Control(kSpring);
  Command(linear, 20);  // "Display Knob Moves", for every knob
  Set(linear, 0.8f);
  Set(spring, -0.6f);
  // Between the default (up) and the value (right) a red sector; below the default green.
  const auto at = [](ui::WindowId k, float degrees, float radius) {
    return At(k, 20 + static_cast<int>(std::lround(radius * std::cos(degrees * 0.017453292f))),
              20 - static_cast<int>(std::lround(radius * std::sin(degrees * 0.017453292f))));
  };
  EXPECT_EQ(ScreenAt(at(linear, 50, 12)), kRed);
  EXPECT_EQ(ScreenAt(at(linear, 150, 12)), kFace);
  EXPECT_EQ(ScreenAt(at(spring, 130, 12)), kGreen);
  // The plug-in sets both cursors of a band when it is moved.
  for (int b = 0; b < 3; ++b) {
    const ui::WindowId band = Control(kBand + static_cast<unsigned>(b));
    ui::AdvanceTime(1000);
    Press(band, 7, 60);
    MoveTo(band, 7, 60 - 10 * (b + 1));
    Up(band, 7, 60 - 10 * (b + 1));
  }
  Save("ctldemo_moves_bands.png");
  // Band 12 at +3: the thumb at row 118 - 9 x 9.5 = 32.5; the second cursor at -1.5, row 75.
  EXPECT_EQ(ScreenAt(At(Control(kBand + 2), 3, 34)), kBandThumb);
  EXPECT_EQ(ScreenAt(At(Control(kBand + 2), 3, 77)), kSecond);
}

TEST_F(Screens, MenusOfAKnobAndAFader) {
  int knob_menu = 0;
  ui::PushModalScript([&knob_menu](ui::ModalContext& m) {
    ui::ProcessMessages();
    knob_menu = ui::GetWindowRect(m.window()).Width();
    EXPECT_GE(knob_menu, 3 * 100 + 10);  // three columns
    Save("ctldemo_knob_menu.png");
    m.End(0);
  });
  Click(Control(kLinear), 20, 20, ui::Button::Right);
  ui::PushModalScript([&knob_menu](ui::ModalContext& m) {
    ui::ProcessMessages();
    const int w = ui::GetWindowRect(m.window()).Width();
    EXPECT_GE(w, 2 * 100 + 10);
    EXPECT_LT(w, knob_menu);  // no predefined values
    Save("ctldemo_slider_menu.png");
    m.End(0);
  });
  Click(Control(kFader), 10, 60, ui::Button::Right);
  EXPECT_EQ(ui::PendingModalScripts(), 0u);
}

TEST_F(Screens, TheInfoBoxInItsFourPlaces) {
  const ui::WindowId knob = Control(kTime);
  const ui::Rect k = ui::GetWindowRect(knob);
  const ui::Point expected[4] = {{k.left - 80, k.top - 20}, {k.right, k.top - 20}, {k.right, k.bottom},
                                 {k.left - 80, k.bottom}};
  for (int place = 1; place <= 4; ++place) {
    Command(knob, 2000 + static_cast<unsigned>(place));
    ui::AdvanceTime(1000);
    Press(knob, 20, 20);
    const ui::WindowId box = TopOfClass(kInfoClass);
    ASSERT_NE(box, ui::kNoWindow) << place;
    const ui::Rect r = ui::GetWindowRect(box);
    EXPECT_EQ((ui::Point{r.left, r.top}), expected[place - 1]) << place;
    EXPECT_EQ(ui::GetWindowText(box), "0.500");
    const std::string name = "ctldemo_info_" + std::to_string(place) + ".png";
    Save(name.c_str());
    Up(knob, 20, 20);
  }
}

TEST_F(Screens, TheEditorTheTimeEntryDialogAndThePrecisionPopup) {
  ui::PushModalScript([](ui::ModalContext& m) {
    ui::ProcessMessages();
    const ui::WindowId field = ui::GetChildren(m.window()).front();
    EXPECT_EQ(ScreenAt(At(field, 90, 10)), kLightGrey);  // the style's background
    Save("ctldemo_editor.png");
    ui::InjectKey(ui::key::kEscape);
  });
  ClickWith(Control(kLinear), ui::key::kControl, 20, 20);
  ui::PushModalScript([](ui::ModalContext& m) {
    ui::ProcessMessages();
    // The duration box shows the quarter note inverted: white on black.
    EXPECT_EQ(ScreenAt(At(m.window(), 183, 164)), kBlack);
    Save("ctldemo_time_entry.png");
    m.Close();
  });
  ClickWith(Control(kTime), ui::key::kControl, 20, 20);
  ClickWith(Control(kLinear), ui::key::kShift, 20, 20);
  const ui::WindowId popup = TopOfClass(ui::kDialogClass);
  ASSERT_NE(popup, ui::kNoWindow);
  ui::ProcessMessages();
  const ui::Rect c = ui::GetClientRect(popup);
  const int centre = (c.Height() - 40) / 2;
  EXPECT_EQ(ScreenAt(At(popup, c.Width() / 3 - 6, 20 + centre)), kValueBox);
  Save("ctldemo_precision.png");
}

}  // namespace
}  // namespace ctldemo_test
