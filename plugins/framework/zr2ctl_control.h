#pragma once

// What the knob and the slider share: the style word, the value model, the predefined
// values, their command codes, and the pieces of behaviour both have (notifications around
// a user action, typed entry, the info box, the common part of their context menus).

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/ui_types.h"
#include "plugins/framework/zr2ctl_core.h"
#include "plugins/framework/zr2ctl_menu.h"

// ---- Style word of knobs and sliders ----
using ZR2CTL_ControlStyle = std::uint32_t;
inline constexpr std::uint32_t ZR2CTL_STYLE_PEN = 0x0000000F;    // palette index of the pen
inline constexpr std::uint32_t ZR2CTL_STYLE_BRUSH = 0x000000F0;  // palette index of the fill
inline constexpr std::uint32_t ZR2CTL_STYLE_FORWARD_KEYS = 0x00000200;
inline constexpr std::uint32_t ZR2CTL_STYLE_HORIZONTAL = 0x00010000;  // slider
inline constexpr std::uint32_t ZR2CTL_STYLE_DUAL = 0x00020000;        // slider
inline constexpr std::uint32_t ZR2CTL_STYLE_SPRING = 0x00080000;
inline constexpr std::uint32_t ZR2CTL_STYLE_EDIT_NUMBER = 0x00100000;
inline constexpr std::uint32_t ZR2CTL_STYLE_EDIT_TIME = 0x00200000;
inline constexpr std::uint32_t ZR2CTL_STYLE_DB = 0x00400000;
inline constexpr std::uint32_t ZR2CTL_STYLE_EDIT_PERIOD = 0x00800000;
inline constexpr std::uint32_t ZR2CTL_STYLE_CONTINUOUS = 0x01000000;
inline constexpr std::uint32_t ZR2CTL_STYLE_CALLBACK = ZR2CTL_TARGET_CALLBACK;
inline constexpr std::uint32_t ZR2CTL_STYLE_NO_EDIT = 0x04000000;
inline constexpr std::uint32_t ZR2CTL_STYLE_LOG = 0x10000000;
inline constexpr std::uint32_t ZR2CTL_STYLE_TOUCH = ZR2CTL_TARGET_TOUCH;

// The value of a knob or slider, fields in their fixed order (some unused by both).
struct ZR2CTL_ValueModel {
  float minimum = 0.0f;
  float maximum = 1.0f;
  float default_value = 0.0f;
  float value = 0.0f;
  float unused_float[2] = {};
  float step = 0.0f;  // added per step, multiplied on a logarithmic knob
  std::uint32_t unused_word[2] = {};
  std::uint32_t decimals = 3;  // digits after the point in the control's texts
  std::uint32_t flags = 0;     // the style word
  std::uint8_t unused_bytes[64] = {};
  // Knob: the pointer's angle (radians) at the minimum and the maximum. Slider: the
  // thumb's pixel position there.
  float start = 0.0f;
  float end = 0.0f;
  float forward = 0.0f;   // radians or pixels per unit; the per-radian ratio on a log knob
  float backward = 0.0f;  // units per radian or pixel (linear only)
};

struct ZR2CTL_PredefinedValue {
  char label[128];  // at most 127 characters
  float value;
};

// ---- Commands of knobs and sliders (WM_COMMAND, low word) beyond 1-4 ----
inline constexpr unsigned ZR2CTL_CMD_MODE_UP_DOWN = 10;  // slider: toggles "Mouse Captured"
inline constexpr unsigned ZR2CTL_CMD_MODE_TURN = 11;
inline constexpr unsigned ZR2CTL_CMD_MODE_ANGULAR = 12;  // slider: toggles "Direct mouse position"
inline constexpr unsigned ZR2CTL_CMD_KNOB_MOVES = 20;
inline constexpr unsigned ZR2CTL_CMD_CURRENT = 50;  // the menu's "Current" line: nothing
inline constexpr unsigned ZR2CTL_CMD_DEFAULT = 100;
inline constexpr unsigned ZR2CTL_CMD_MINIMUM = 101;
inline constexpr unsigned ZR2CTL_CMD_MAXIMUM = 102;
inline constexpr unsigned ZR2CTL_CMD_EDIT = 103;
inline constexpr unsigned ZR2CTL_CMD_ADJUST = 104;
inline constexpr unsigned ZR2CTL_CMD_ADJUST_CLOSED = 105;
inline constexpr unsigned ZR2CTL_CMD_PREDEFINED = 600;  // + index
inline constexpr unsigned ZR2CTL_CMD_LATENCY = 1000;    // + milliseconds, up to 1999
inline constexpr unsigned ZR2CTL_CMD_INFO_BOX = 2000;   // on/off; 2001-2004 its position

namespace zr2ctl {

inline constexpr unsigned kTimerKnob = 109;
inline constexpr unsigned kTimerSlide = 110;
inline constexpr int kConsoleRepeatMs = 50;
inline constexpr std::uint32_t kEditorTextStyle = 0x7E0;

// The plain range test: false for NaN and anything outside [lo, hi].
inline bool InRange(float v, float lo, float hi) { return lo <= v && v <= hi; }

// Touch (with ZR2CTL_STYLE_TOUCH), value, release (with ZR2CTL_STYLE_TOUCH).
void NotifyTouch(const ZR2CTL_NotifyTarget& target, std::uint32_t style);
void NotifyValue(const ZR2CTL_NotifyTarget& target, float value);
void NotifyRelease(const ZR2CTL_NotifyTarget& target, std::uint32_t style);
void NotifyAction(const ZR2CTL_NotifyTarget& target, std::uint32_t style, float value);

// Steps of the console-mode repeat for tick t (0 while t <= 4).
int ConsoleRepeatSteps(int tick);

// The info box's text for a value: in dB with ZR2CTL_STYLE_DB, "- inf" below -500 dB.
std::string InfoText(float value, std::uint32_t style, int decimals);
// Shows the info box (when enabled) beside a control at (x, y) in its parent, width x height.
void InfoShowBeside(ZR2CTL_Window control, int x, int y, int width, int height, const std::string& text);
void InfoUpdate(const std::string& text);
void InfoLetGo();

// Typed entry: asks, for each entry bit of the style in the order dB, number, time, period,
// and hands each answer (in linear units) to `take`.
void TypedEntry(ZR2CTL_Window control, std::uint32_t style, float value, int decimals,
                plat::ui::Point screen, const std::function<void(float)>& take);

// Commands that change the library's shared options (latency, info box); false for others.
bool SharedOptionCommand(unsigned code);

struct MenuValues {
  float value, minimum, maximum, default_value;
  int current_decimals;
};
// Items of the shared menu: the "Display Extra Info" section (with "Display Knob Moves" only
// for knobs), "Value Editing" unless NO_EDIT, and the second column.
void MenuAddExtraInfo(ZR2CTL_Menu* menu, bool knob_moves);
void MenuAddValueEditing(ZR2CTL_Menu* menu, std::uint32_t style, const MenuValues& v);
void MenuAddSecondColumn(ZR2CTL_Menu* menu);

// Closes an open popup menu (its loop then returns without a choice).
void CloseOpenMenu();

}  // namespace zr2ctl
