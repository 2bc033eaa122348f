#include <cmath>

#include "ctldemo_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

namespace ctldemo_test {
namespace {

// The last n notes.
Codes Last(const Codes& all, std::size_t n) { return Codes(all.end() - static_cast<long>(std::min(n, all.size())), all.end()); }

void TypeInto(ui::WindowId field, const char* text) {
  ui::SetFocus(field);
  ui::EditSetSelection(field, 0, -1);
  ui::InjectText(text);
  ui::ProcessMessages();
}

TEST_F(DemoHost, EveryWayOfSettingAValueReachesThePlugIn) {
  const ui::WindowId linear = Control(kLinear), log = Control(kLog), db = Control(kDb), time = Control(kTime),
                     period = Control(kPeriod), fixed = Control(kFixed);
  ASSERT_NE(linear, ui::kNoWindow);

  // Up and down: moving up ten pixels raises ten steps.
  Command(linear, 10);
  Press(linear, 20, 20);
  MoveTo(linear, 20, 10);
  Up(linear, 20, 10);
  EXPECT_NEAR(Value(linear), 0.6f, 1e-6f);
  EXPECT_EQ(Notes().front(), (std::pair<unsigned, float>{kLinear | kTouch, 0.0f}));
  EXPECT_EQ(Last(Notes(), 2), (Codes{{kLinear, Value(linear)}, {kLinear | kRelease, 0.0f}}));
  EXPECT_EQ(Received(kLinear), Value(linear));

  // Turn by right: moving down raises.
  Command(linear, 11);
  ui::AdvanceTime(1000);
  Press(linear, 20, 20);
  MoveTo(linear, 20, 30);
  Up(linear, 20, 30);
  EXPECT_NEAR(Value(linear), 0.7f, 1e-6f);

  // Angular: the pointer follows the mouse to the top.
  Command(linear, 12);
  ui::AdvanceTime(1000);
  Press(linear, 20, 20);
  MoveTo(linear, 20, 2);
  Up(linear, 20, 2);
  EXPECT_NEAR(Value(linear), 130.0f / 261.0f, 1e-5f);
  EXPECT_EQ(Received(kLinear), Value(linear));

  // The wheel on the logarithmic knob: one notch, five steps of x1.005.
  ui::SetFocus(log);
  ui::InjectWheel(At(log, 20, 20), 120);
  ui::ProcessMessages();
  EXPECT_FLOAT_EQ(Value(log), 1000.0f * std::pow(1.005f, 5.0f));
  EXPECT_EQ(Received(kLog), Value(log));

  // A double click sets the default; the arrows step.
  Set(fixed, 7.0f);
  ui::AdvanceTime(1000);
  Click(fixed, 20, 20);
  Click(fixed, 20, 20);
  EXPECT_EQ(Value(fixed), 5.0f);
  EXPECT_EQ(Last(Notes(), 3), (Codes{{kFixed | kTouch, 0}, {kFixed, 5.0f}, {kFixed | kRelease, 0}}));
  ui::InjectKey(ui::key::kUp);
  ui::ProcessMessages();
  EXPECT_FLOAT_EQ(Value(fixed), 6.0f);
  EXPECT_EQ(Received(kFixed), Value(fixed));

  // Ctrl + click: the one-line editor.
  ui::PushModalScript([](ui::ModalContext&) {
    ui::InjectText("0.25");
    ui::InjectKey(ui::key::kReturn);
  });
  ClickWith(linear, ui::key::kControl, 20, 20);
  EXPECT_EQ(Value(linear), 0.25f);
  EXPECT_EQ(Last(Notes(), 3), (Codes{{kLinear | kTouch, 0}, {kLinear, 0.25f}, {kLinear | kRelease, 0}}));

  // The dB knob is typed in decibels.
  std::string shown;
  ui::PushModalScript([&shown](ui::ModalContext& m) {
    shown = ui::GetWindowText(ui::GetChildren(m.window()).front());
    ui::InjectText("-6");
    ui::InjectKey(ui::key::kReturn);
  });
  ClickWith(db, ui::key::kControl, 20, 20);
  EXPECT_EQ(shown, "0.000");
  EXPECT_NEAR(Received(kDb), 0.501187f, 1e-6f);
  EXPECT_EQ(Value(db), Received(kDb));

  // The time-entry dialog: 250 ms and OK.
  ui::PushModalScript([](ui::ModalContext& m) {
    EXPECT_EQ(ui::GetDlgItemText(m.window(), 10), "0.500000");
    TypeInto(ui::GetDlgItem(m.window(), 11), "250");
    m.Click("OK");
  });
  ClickWith(time, ui::key::kControl, 20, 20);
  EXPECT_FLOAT_EQ(Received(kTime), 0.25f);
  // The period knob enters its period: 2 Hz shows as 0.5 s; 250 ms gives 4 Hz.
  ui::PushModalScript([](ui::ModalContext& m) {
    EXPECT_EQ(ui::GetDlgItemText(m.window(), 10), "0.500000");
    TypeInto(ui::GetDlgItem(m.window(), 11), "250");
    ui::InjectKey(ui::key::kReturn);
  });
  ClickWith(period, ui::key::kControl, 20, 20);
  EXPECT_FLOAT_EQ(Received(kPeriod), 4.0f);

  // Shift + click: the precision popup; its coarse scale dragged down 20 rows.
  ClickWith(linear, ui::key::kShift, 20, 20);
  const ui::WindowId popup = TopOfClass(ui::kDialogClass);
  ASSERT_NE(popup, ui::kNoWindow);
  EXPECT_EQ(ui::GetWindowText(popup), "Precision Tri Slider");
  TheDemo().clear();
  ui::InjectMouseMove(At(popup, 30, 120));
  ui::InjectMouseDown(At(popup, 30, 120));
  ui::InjectMouseMove(At(popup, 30, 140));
  ui::InjectMouseUp(At(popup, 30, 140));
  ui::ProcessMessages();
  EXPECT_NEAR(Value(linear), 0.27f, 1e-6f);
  EXPECT_EQ(Notes(), (Codes{{kLinear | kTouch, 0}, {kLinear, Value(linear)}, {kLinear | kRelease, 0}}));
  EXPECT_EQ(Received(kLinear), Value(linear));
  ui::InjectKey(ui::key::kEscape);
  ui::ProcessMessages();
  EXPECT_FALSE(ui::IsWindow(popup));
}

TEST_F(DemoHost, FadersReportAndTheBandsMoveOnlyWhenSet) {
  const ui::WindowId fader = Control(kFader), band = Control(kBand);
  Press(fader, 10, 60);
  MoveTo(fader, 10, 50);  // up ten pixels: ten steps of 0.1
  Up(fader, 10, 50);
  EXPECT_NEAR(Received(kFader), 1.0f, 1e-5f);
  Press(band, 7, 60);
  MoveTo(band, 7, 55);
  Up(band, 7, 55);
  EXPECT_NEAR(Received(kBand), 0.5f, 1e-5f);
  EXPECT_EQ(Last(Notes(), 1), (Codes{{kBand | kRelease, 0}}));
  // The plug-in moved both cursors: the thumb at +0.5, the second one at -0.25.
  // Thumbs 8 rows high from 118 (-6) to 4 (+6): +0.5 at row 56, -0.25 at row 63.
  const ui::Point thumb = At(band, 3, 56 + 2), second = At(band, 3, 63 + 3);
  EXPECT_EQ(ScreenAt(thumb), (plat::gfx::Rgb{0xE8, 0xE8, 0xE8}));
  EXPECT_EQ(ScreenAt(second), (plat::gfx::Rgb{0xF0, 0x80, 0x20}));
}

}  // namespace
}  // namespace ctldemo_test
