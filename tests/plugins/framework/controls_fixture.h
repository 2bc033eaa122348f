#pragma once

// Knobs and sliders on a host window: mouse helpers at a control's client points, values
// through the commands, notifications as (code, value).

#include <utility>
#include <vector>

#include "fixture.h"

namespace fwtest {

constexpr unsigned kId = 7;
constexpr unsigned kTouch = kId | ZR2CTL_NOTIFY_TOUCH;
constexpr unsigned kRelease = kId | ZR2CTL_NOTIFY_RELEASE;

using Codes = std::vector<std::pair<unsigned, float>>;

inline Codes NoteCodes() {
  Codes out;
  for (const Note& n : g_notes) out.emplace_back(n.code, n.value);
  return out;
}

// Only the codes, for sequences whose values are checked elsewhere.
inline std::vector<unsigned> NoteKinds() {
  std::vector<unsigned> out;
  for (const Note& n : g_notes) out.push_back(n.code);
  return out;
}

class Controls : public ControlLibrary {
 protected:
  void SetUp() override {
    ControlLibrary::SetUp();
    Start();
    Host();
  }
  // A 40 x 40 knob at (20, 20) of the host, centre (20, 20), sweep 220 to 319 degrees.
  ui::WindowId Knob(std::uint32_t style, float min, float max, float def, float step, int start = 220,
                    int end = 319) {
    ui::WindowId k = ZR2CTL_CreateRotatif(host_, kId, 20, 20, 40, 40, style, TestBitmap(920), 20, 20, start, end, 13,
                                          4, 4, min, max, def, step, Record, nullptr);
    EXPECT_NE(k, ui::kNoWindow);
    return k;
  }
  // A vertical slider (track 20 x 100, thumb 16 x 10) or a horizontal one (100 x 20, 10 x 16).
  ui::WindowId Slider(std::uint32_t style, float min, float max, float def, float step, int margins = 0) {
    const bool horizontal = (style & ZR2CTL_STYLE_HORIZONTAL) != 0;
    ui::WindowId s = ZR2CTL_CreateSlide(host_, kId, 150, 20, style, TestBitmap(horizontal ? 932 : 930),
                                        TestBitmap(horizontal ? 933 : 931), min, max, def, step, 2, margins, margins,
                                        2, Record, nullptr);
    EXPECT_NE(s, ui::kNoWindow);
    return s;
  }
  static float Value(ui::WindowId c) { return ZR2CTL_SendCommand(c, ZR2CTL_CMD_GETVALUE, 0); }
  static void Set(ui::WindowId c, float v) { ZR2CTL_SendCommand(c, ZR2CTL_CMD_SETVALUE, ZR2CTL_FloatBits(v)); }
  static void Command(ui::WindowId c, unsigned code) {
    ui::SendMessage(c, ui::msg::kCommand, code, 0);
    ui::ProcessMessages();
  }
  static void Press(ui::WindowId c, int x, int y, ui::Button b = ui::Button::Left) { plugtest::Press(c, x, y, b); }
  static void MoveTo(ui::WindowId c, int x, int y) { plugtest::MoveTo(c, x, y); }
  static void Up(ui::WindowId c, int x, int y, ui::Button b = ui::Button::Left) { plugtest::Up(c, x, y, b); }
  static void Key(int key) {
    ui::InjectKey(key);
    ui::ProcessMessages();
  }
  // The wheel goes to the window with the focus.
  static void Wheel(ui::WindowId c, int delta) {
    ui::SetFocus(c);
    ui::InjectWheel(At(c, 5, 5), delta);
    ui::ProcessMessages();
  }
  static void ClickWith(ui::WindowId c, int key, int x = 20, int y = 20, ui::Button b = ui::Button::Left) {
    plugtest::ClickWith(c, key, x, y, b);
  }
  static void Mode(std::uint32_t rot_mode) { ZR2CTL_SetOption(ZR2CTL_Option::RotMode, rot_mode); }
};

}  // namespace fwtest
