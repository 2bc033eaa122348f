#include <cmath>

#include "controls_fixture.h"

namespace fwtest {
namespace {

constexpr std::uint32_t kNumber = 0x411000F0;
constexpr std::uint32_t kDb = 0x414000F0;

class Adjust : public Controls {
 protected:
  const ZR2CTL_AdjustPopup& P() { return *ZR2CTL_AdjustState(); }
  ui::WindowId Open(ui::WindowId control, int x = 20, int y = 20) {
    ClickWith(control, ui::key::kShift, x, y);
    EXPECT_NE(ZR2CTL_AdjustWindow(), ui::kNoWindow);
    return ZR2CTL_AdjustWindow();
  }
  // A press, moves by (dx, dy) in steps, and the release, at a client point of the popup.
  static void Drag(int x, int y, int dx, int dy) {
    const ui::WindowId p = ZR2CTL_AdjustWindow();
    ui::InjectMouseMove(At(p, x, y));
    ui::InjectMouseDown(At(p, x, y));
    ui::InjectMouseMove(At(p, x + dx, y + dy));
    ui::InjectMouseUp(At(p, x + dx, y + dy));
    ui::ProcessMessages();
  }
};

TEST_F(Adjust, TheRangeGivesStepsAndLabelDecimals) {
  struct Case {
    float range;
    float coarse, medium, fine;
    int decimals;
  } cases[] = {
      {100.0f, 0.1f, 0.001f, 0.00001f, 4},     {1.0f, 0.001f, 0.00001f, 0.0000001f, 5},
      {0.75f, 0.0001f, 1e-6f, 1e-8f, 5},       {1000.0f, 1.0f, 0.01f, 0.0001f, 3},
      {48.0f, 0.1f, 0.001f, 0.00001f, 4},      {10.0f, 0.01f, 0.0001f, 0.000001f, 5},
      {20000.0f, 100.0f, 1.0f, 0.01f, 1},
  };
  for (const Case& c : cases) {
    ui::WindowId k = Knob(kNumber, 0, c.range, 0, 0.01f);
    Open(k);
    EXPECT_FLOAT_EQ(P().coarse, c.coarse) << c.range;
    EXPECT_FLOAT_EQ(P().medium, c.medium) << c.range;
    EXPECT_FLOAT_EQ(P().fine, c.fine) << c.range;
    EXPECT_EQ(P().decimals, c.decimals) << c.range;
    ui::DestroyWindow(k);
    EXPECT_EQ(ZR2CTL_AdjustWindow(), ui::kNoWindow);  // the knob took its popup along
  }
}

TEST_F(Adjust, AControlWithoutRangeTakesOne) {
  ZR2CTL_ValueModel model;
  model.minimum = model.maximum = model.value = 3.0f;
  ZR2CTL_NotifyTarget target{host_, kId, Record, nullptr, 0};
  ZR2CTL_AdjustOpen(host_, host_, 0, 300, 100, ZR2CTL_CMD_ADJUST_CLOSED, &target, kId, &model);
  EXPECT_FLOAT_EQ(P().coarse, 0.001f);
  EXPECT_EQ(P().decimals, 5);
  model.minimum = -3e38f;  // a range beyond the floats
  model.maximum = 3e38f;
  ZR2CTL_AdjustOpen(host_, host_, 0, 300, 100, ZR2CTL_CMD_ADJUST_CLOSED, &target, kId, &model);
  EXPECT_FLOAT_EQ(P().coarse, 0.001f);
  // A dB control whose minimum is no gain at all sits at -500 dB.
  model.minimum = 0.0f;
  model.maximum = 3.0f;
  model.value = 1.0f;
  ZR2CTL_AdjustOpen(host_, host_, ZR2CTL_STYLE_DB, 300, 100, ZR2CTL_CMD_ADJUST_CLOSED, &target, kId, &model);
  EXPECT_EQ(P().minimum, -500.0f);
  EXPECT_EQ(P().maximum, 9.0f);  // 9.54 dB, towards zero
  EXPECT_EQ(P().decimals, 3);
  ui::SendMessage(ZR2CTL_AdjustWindow(), ui::msg::kClose);  // before the records go
}

TEST_F(Adjust, DraggingAScaleSetsTheControlAndNotifiesItsOwner) {
  ui::WindowId k = Knob(kNumber, 0, 100, 50, 1);
  Open(k);
  const ui::Rect c = ui::GetClientRect(ZR2CTL_AdjustWindow());
  EXPECT_EQ(P().scale_width, c.Width() / 3 - 1);
  EXPECT_EQ(P().scale_height, c.Height() - 40);
  g_notes.clear();
  Drag(20, 100, 0, 10);  // coarse, down: up by 10 x 0.1
  EXPECT_FLOAT_EQ(Value(k), 51.0f);
  EXPECT_EQ(NoteKinds(), (std::vector<unsigned>{kTouch, kId, kRelease}));
  EXPECT_FLOAT_EQ(g_notes[1].value, 51.0f);
  Drag(c.Width() / 2, 100, 3, -50);  // medium, the larger move counts: down by 50 x 0.001
  EXPECT_FLOAT_EQ(Value(k), 50.95f);
  // Inverse mode: dragging up raises the value.
  ZR2CTL_SetOption(ZR2CTL_Option::AImode, 1);
  Drag(c.Width() - 10, 100, 0, -100);  // fine
  EXPECT_FLOAT_EQ(Value(k), 50.951f);
  ZR2CTL_SetOption(ZR2CTL_Option::AImode, 0);
  // Limited to the range.
  Set(k, 99.0f);
  Drag(20, 60, 0, 200);
  EXPECT_EQ(Value(k), 100.0f);
  EXPECT_EQ(P().value, 100.0f);
}

TEST_F(Adjust, AValueTheControlRefusesLeavesIt) {
  // 2.0 is 6.02 dB: the popup's end, 6 dB, is below the knob's minimum.
  ui::WindowId k = Knob(kDb, 2.0f, 4.0f, 3.0f, 0.01f);
  Open(k);
  EXPECT_EQ(P().minimum, 6.0f);
  EXPECT_EQ(P().maximum, 12.0f);
  g_notes.clear();
  Drag(20, 280, 0, -400);  // 0.01 dB per row: far past 6 dB
  const float sent = std::pow(10.0f, 6.0f * 0.05f);
  ASSERT_GE(g_notes.size(), 2u);
  EXPECT_FLOAT_EQ(g_notes[g_notes.size() - 2].value, sent);
  EXPECT_GE(Value(k), 2.0f);
  EXPECT_NE(Value(k), sent);
}

TEST_F(Adjust, ADecibelKnobJustBelowSixDbShowsFiveAndGetsLinearValues) {
  ui::WindowId k = Knob(kDb, 0.001f, 1.9952622f, 1.0f, 0.01f);  // a hair below 10^0.3
  Open(k);
  EXPECT_EQ(P().maximum, 5.0f);
  EXPECT_FLOAT_EQ(P().value, 0.0f);
  Drag(20, 100, 0, 100);  // coarse: 0.1 dB per row, up to the popup's 5 dB
  EXPECT_EQ(P().value, 5.0f);
  EXPECT_FLOAT_EQ(Value(k), std::pow(10.0f, 0.25f));
}

TEST_F(Adjust, TheStripsMoveThePopupAndTheButtonAreaTogglesTheMode) {
  ui::WindowId k = Knob(kNumber, 0, 100, 50, 1);
  ui::WindowId p = Open(k);
  const ui::Rect before = ui::GetWindowRect(p);
  g_notes.clear();
  Drag(50, 10, 40, 30);
  EXPECT_EQ(ui::GetWindowRect(p), before.Offset(40, 30));
  EXPECT_EQ(Value(k), 50.0f);
  EXPECT_TRUE(g_notes.empty());
  const ui::Rect c = ui::GetClientRect(p);
  Click(p, c.Width() - 10, c.Height() - 25);  // beside the button, inside its area
  EXPECT_EQ(ZR2CTL_GetOptions().a_imode, 1u);
  Click(p, c.Width() - 25, c.Height() - 12);  // on the button itself
  EXPECT_EQ(ZR2CTL_GetOptions().a_imode, 0u);
  EXPECT_EQ(ZR2CTL_SendCommand(P().button, ZR2CTL_CMD_GETVALUE, 0), 0.0f);
}

TEST_F(Adjust, HandOverFollowsTheControlWorkedWith) {
  Mode(0);
  ui::WindowId a = Knob(kNumber, 0, 100, 50, 1);
  ui::WindowId b = ZR2CTL_CreateRotatif(host_, 8, 80, 20, 40, 40, kNumber, TestBitmap(920), 20, 20, 220, 319, 13, 4,
                                        4, 0, 1, 0.5f, 0.01f, Record, nullptr);
  Open(a);
  Wheel(a, 120);  // the same knob: the value follows
  EXPECT_EQ(P().value, 55.0f);
  EXPECT_FLOAT_EQ(P().coarse, 0.1f);
  Wheel(b, 120);  // another knob: the popup is set up for it afresh
  EXPECT_TRUE(ZR2CTL_AdjustBelongsTo(b));
  EXPECT_FLOAT_EQ(P().value, 0.55f);
  EXPECT_FLOAT_EQ(P().coarse, 0.001f);
  // A value set by the plug-in reaches the popup only from its own control.
  Set(a, 10.0f);
  EXPECT_FLOAT_EQ(P().value, 0.55f);
  Set(b, 0.25f);
  EXPECT_FLOAT_EQ(P().value, 0.25f);
}

TEST_F(Adjust, EscapeClosesItAndTellsTheControl) {
  ZR2CTL_ValueModel model;
  ZR2CTL_NotifyTarget target{host_, kId, Record, nullptr, 0};
  ZR2CTL_AdjustOpen(host_, host_, 0, 300, 100, ZR2CTL_CMD_ADJUST_CLOSED, &target, kId, &model);
  ASSERT_NE(ZR2CTL_AdjustWindow(), ui::kNoWindow);
  EXPECT_EQ(ui::GetWindowText(ZR2CTL_AdjustWindow()), "Precision Tri Slider");
  ui::SetFocus(ZR2CTL_AdjustWindow());
  Key(ui::key::kEscape);
  EXPECT_EQ(ZR2CTL_AdjustWindow(), ui::kNoWindow);
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_commands[0].code, ZR2CTL_CMD_ADJUST_CLOSED);
  // The close box too; at the library's end it closes without a word.
  ZR2CTL_AdjustOpen(host_, host_, 0, 300, 100, ZR2CTL_CMD_ADJUST_CLOSED, &target, kId, &model);
  ui::SendMessage(ZR2CTL_AdjustWindow(), ui::msg::kSysCommand, ui::sys_command::kClose);
  EXPECT_EQ(g_commands.size(), 2u);
  ZR2CTL_AdjustOpen(host_, host_, 0, 300, 100, ZR2CTL_CMD_ADJUST_CLOSED, &target, kId, &model);
  ZR2CTL_End();
  EXPECT_EQ(ZR2CTL_AdjustWindow(), ui::kNoWindow);
  EXPECT_EQ(g_commands.size(), 2u);
}

TEST_F(Adjust, ControlsGoingAwayTakeTheirPopupMenuAndInfoBoxAlong) {
  // Each control is destroyed while something of the library belongs to it; the
  // sanitizers watch what follows.
  ui::WindowId k = Knob(kNumber, 0, 100, 50, 1);
  Open(k);
  ui::DestroyWindow(k);
  EXPECT_EQ(ZR2CTL_AdjustWindow(), ui::kNoWindow);
  ui::WindowId s = Slider(0x41100000, -24, 24, 0, 0.1f);
  Open(s, 10, 50);
  Press(s, 10, 50);  // a grab: the info box is the slider's now
  ui::DestroyWindow(s);
  EXPECT_EQ(ZR2CTL_AdjustWindow(), ui::kNoWindow);
  ui::AdvanceTime(3000);
  ui::WindowId m = Knob(kNumber, 0, 1, 0.5f, 0.01f);
  ui::PushModalScript([m](ui::ModalContext&) { ui::DestroyWindow(m); });
  Press(m, 20, 20, ui::Button::Right);
  EXPECT_EQ(ZR2CTL_MenuWindow(), ui::kNoWindow);
  EXPECT_FALSE(ui::IsWindow(m));
}

}  // namespace
}  // namespace fwtest
