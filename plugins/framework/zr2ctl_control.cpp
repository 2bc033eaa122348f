/*
 * Gives the value controls their shared behaviour: notifications to the owner, the value info box,
 * typed entry, sections of the context menu and the child window itself. The functions keep no
 * state of their own; settings are read afresh from the library's options, and SharedOptionCommand
 * writes some of them back. Command codes tie the two sides together: the menu builder adds a
 * latency or position to a base code and the handler subtracts it. In info_value the top bit turns
 * the info box on and the low four bits hold its position.
 */
#include "plugins/framework/zr2ctl_control.h"
#include "plugins/framework/zr2ctl_control_input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_entry.h"
#include "plugins/framework/zr2ctl_info.h"
#include "plugins/framework/zr2ctl_state.h"
#include "plugins/framework/zr2ctl_value.h"

namespace ui = plat::ui;

namespace zr2ctl {

namespace {

constexpr int kInfoWidth = 80, kInfoHeight = 20;
constexpr float kInfoFloorDb = -500.0f;
constexpr float kPeriodFloor = 1e-8f;

bool InfoEnabled() { return (ZR2CTL_GetOptions().info_value & 0x80000000u) != 0; }

// The info box's position 1-4; anything else (an edited setting) is the first.
unsigned InfoPosition() {
  const unsigned p = ZR2CTL_GetOptions().info_value & 0xF;
  return p >= 1 && p <= 4 ? p : 1;
}

// A gain of 1 gives 0 dB and 10 gives 20; 0 gives minus infinity and a negative gain not-a-number,
// which callers must expect.
float Db(float gain) { return 20.0f * std::log10(gain); }

// "+1.000" and, in dB, " db" after the number.
std::string MenuNumber(float v, std::uint32_t style, int decimals) {
  if (style & ZR2CTL_STYLE_DB) return ZR2CTL_FormatValue(Db(v), decimals, 0, 1) + " db";
  return ZR2CTL_FormatValue(v, decimals, 0, 1);
}

}  // namespace

void NotifyTouch(const ZR2CTL_NotifyTarget& t, std::uint32_t style) {
  if (style & ZR2CTL_STYLE_TOUCH) ZR2CTL_Notify(t, t.id | ZR2CTL_NOTIFY_TOUCH, 0.0f);
}

void NotifyValue(const ZR2CTL_NotifyTarget& t, float value) { ZR2CTL_Notify(t, t.id, value); }

void NotifyRelease(const ZR2CTL_NotifyTarget& t, std::uint32_t style) {
  if (style & ZR2CTL_STYLE_TOUCH) ZR2CTL_Notify(t, t.id | ZR2CTL_NOTIFY_RELEASE, 0.0f);
}

// Wraps a single change in touch and release, so an owner that asked for them sees a complete
// gesture even without a drag.
void NotifyAction(const ZR2CTL_NotifyTarget& t, std::uint32_t style, float value) {
  NotifyTouch(t, style);
  NotifyValue(t, value);
  NotifyRelease(t, style);
}

// Speeds up with the tick count: 4 still gives 0, 5 gives 2, 21 gives 5 and 41 gives 10.
int ConsoleRepeatSteps(int tick) {
  if (tick <= 4) return 0;
  if (tick <= 20) return 2;
  if (tick <= 40) return 5;
  return 10;
}

std::string InfoText(float value, std::uint32_t style, int decimals) {
  if (style & ZR2CTL_STYLE_DB) {
    const float db = Db(value);
    // NaN (a negative gain) reads as silence too.
    if (!(db >= kInfoFloorDb)) return "- inf";
    return ZR2CTL_FormatValue(db, decimals, 0, 0);
  }
  return ZR2CTL_FormatValue(value, decimals, 0, 0);
}

void InfoShowBeside(ZR2CTL_Window control, int x, int y, int width, int height, const std::string& text) {
  if (!InfoEnabled()) return;
  // Position 1, left top, is the starting point and the other cases move it. For a 40 by 40
  // control, position 1 ends as the offset (-80, -20) and position 3 as (40, 40), whatever x and y
  // are.
  int px = x - kInfoWidth, py = y - kInfoHeight;
  switch (InfoPosition()) {
    case 2: px = x + width; break;
    case 3: px = x + width; py = y + height; break;
    case 4: py = y + height; break;
    default: break;
  }
  // The point is in the parent; the box takes it in the control's own coordinates.
  ZR2CTL_InfoShow(control, px - x, py - y, text.c_str());
}

void InfoUpdate(const std::string& text) {
  if (InfoEnabled()) ZR2CTL_InfoSetText(text.c_str());
}

void InfoLetGo() { ZR2CTL_InfoRelease(); }

void TypedEntry(ZR2CTL_Window control, std::uint32_t style, float value, int decimals, ui::Point screen,
                const std::function<void(float)>& take) {
  if (style & ZR2CTL_STYLE_DB) {
    const std::string shown = ZR2CTL_FormatValue(Db(value), 3, 0, 0);
    const std::string typed = ZR2CTL_EditText(control, kEditorTextStyle, screen.x, screen.y, 100, 20, shown.c_str());
    // A silent value shows as "-inf": typed back, it is silence again.
    float db = 0.0f;
    // Turns dB back into gain, db * 0.05 being db / 20: -6 gives about 0.501. When the text cannot
    // be read, take is not called.
    if (ZR2CTL_ReadTyped(typed.c_str(), -HUGE_VALF, &db)) take(std::pow(10.0f, db * 0.05f));
  }
  if (style & ZR2CTL_STYLE_EDIT_NUMBER) {
    const std::string shown = ZR2CTL_FormatValue(value, decimals, 0, 0);
    const std::string typed = ZR2CTL_EditText(control, kEditorTextStyle, screen.x, screen.y, 100, 20, shown.c_str());
    float number = 0.0f;
    if (ZR2CTL_ReadTyped(typed.c_str(), NAN, &number)) take(number);
  }
  if (style & ZR2CTL_STYLE_EDIT_TIME) {
    const float a = ZR2CTL_EnterTime(control, kEditorTextStyle, screen.x, screen.y, value);
    // The cancel value is compared exactly and before any arithmetic, so a cancelled editor does
    // not reach take.
    if (a != ZR2CTL_kTimeCancelled) take(a);
  }
  if (style & ZR2CTL_STYLE_EDIT_PERIOD) {
    // The control's value is the reciprocal of what the editor shows: 4 appears as 0.25, and an
    // entry of 0.5 is taken as 2. The floor keeps a zero on either side from dividing by zero; the
    // result is then about 1e8.
    const float a = ZR2CTL_EnterTime(control, kEditorTextStyle, screen.x, screen.y, 1.0f / std::max(value, kPeriodFloor));
    if (a != ZR2CTL_kTimeCancelled) take(1.0f / std::max(a, kPeriodFloor));
  }
}

bool SharedOptionCommand(unsigned code) {
  const std::uint32_t info = ZR2CTL_GetOptions().info_value;
  // Everything from the latency base up to the info box code is read as a latency in milliseconds,
  // base + 300 meaning 300, so no other command may be numbered in between.
  if (code >= ZR2CTL_CMD_LATENCY && code < ZR2CTL_CMD_INFO_BOX) {
    ZR2CTL_SetOption(ZR2CTL_Option::RotLatency, code - ZR2CTL_CMD_LATENCY);
  } else if (code == ZR2CTL_CMD_INFO_BOX) {
    // Switching off clears the top four bits and keeps the position: 0x80000002 becomes
    // 0x00000002, and the next toggle brings it back.
    ZR2CTL_SetOption(ZR2CTL_Option::InfoValue, (info & 0x80000000u) ? info & 0x0FFFFFFFu : info | 0x80000000u);
  } else if (code > ZR2CTL_CMD_INFO_BOX && code <= ZR2CTL_CMD_INFO_BOX + 4) {
    ZR2CTL_SetOption(ZR2CTL_Option::InfoValue, (info & 0xF0000000u) | (code - ZR2CTL_CMD_INFO_BOX));
  } else {
    // False tells the caller that the code is not a shared option and nothing was changed.
    return false;
  }
  return true;
}

void MenuAddExtraInfo(ZR2CTL_Menu* menu, bool knob_moves) {
  // These entries show on or off by their icon rather than by a check mark.
  const auto onoff = [](bool on) { return ZR2CTL_LibraryIcon(on ? 1610 : 1609); };
  ZR2CTL_MenuAdd(menu, ZR2CTL_MENU_TITLE, 0, "Display Extra Info", nullptr, nullptr, 0);
  if (knob_moves)
    ZR2CTL_MenuAdd(menu, 0, ZR2CTL_CMD_KNOB_MOVES, "Display Knob Moves", nullptr,
                   onoff(ZR2CTL_GetOptions().rot_move != 0), 0);
  ZR2CTL_MenuAdd(menu, 0, ZR2CTL_CMD_INFO_BOX, "Enable Info Value Box", nullptr, onoff(InfoEnabled()), 0);
}

void MenuAddValueEditing(ZR2CTL_Menu* menu, std::uint32_t style, const MenuValues& v) {
  if (style & ZR2CTL_STYLE_NO_EDIT) return;
  const bool db = (style & ZR2CTL_STYLE_DB) != 0;
  const int ends = db ? 1 : 6;
  ZR2CTL_MenuAdd(menu, ZR2CTL_MENU_TITLE, 0, "Value Editing", nullptr, nullptr, 0);
  const std::string current = "Current : " + MenuNumber(v.value, style, v.current_decimals);
  const std::string max = "Max :" + MenuNumber(v.maximum, style, ends);
  const std::string def = "Default :" + MenuNumber(v.default_value, style, 3) + " [DBCLK]";
  const std::string min = "Min : " + MenuNumber(v.minimum, style, ends);
  ZR2CTL_MenuAdd(menu, 0, ZR2CTL_CMD_CURRENT, current.c_str(), nullptr, nullptr, 0);
  ZR2CTL_MenuAdd(menu, 0, ZR2CTL_CMD_MAXIMUM, max.c_str(), nullptr, ZR2CTL_LibraryIcon(1613), 0);
  ZR2CTL_MenuAdd(menu, 0, ZR2CTL_CMD_DEFAULT, def.c_str(), nullptr, ZR2CTL_LibraryIcon(1614), 0);
  ZR2CTL_MenuAdd(menu, 0, ZR2CTL_CMD_MINIMUM, min.c_str(), nullptr, ZR2CTL_LibraryIcon(1615), 0);
  ZR2CTL_MenuCheck(menu, ZR2CTL_CMD_CURRENT, 1);
  // The marks compare floats exactly, so a value one rounding step away from the maximum gets
  // none, even if both print the same.
  ZR2CTL_MenuCheck(menu, ZR2CTL_CMD_MAXIMUM, v.maximum == v.value);
  ZR2CTL_MenuCheck(menu, ZR2CTL_CMD_DEFAULT, v.default_value == v.value);
  ZR2CTL_MenuCheck(menu, ZR2CTL_CMD_MINIMUM, v.minimum == v.value);
  ZR2CTL_MenuAdd(menu, 0, ZR2CTL_CMD_EDIT, "Edit [CTRL+CLK]", nullptr, ZR2CTL_LibraryIcon(1607), 0);
  ZR2CTL_MenuAdd(menu, 0, ZR2CTL_CMD_ADJUST, "Adjust [SHIFT+CLK]", nullptr, ZR2CTL_LibraryIcon(1608), 0);
}

void MenuAddSecondColumn(ZR2CTL_Menu* menu) {
  const ZR2CTL_Options& o = ZR2CTL_GetOptions();
  ZR2CTL_MenuAdd(menu, ZR2CTL_MENU_TITLE, 0, "Mouse Reaction Rate", nullptr, nullptr, 1);
  for (int ms = 0; ms <= 500; ms += 100) {
    const std::string text = "Latency " + std::to_string(ms) + " ms";
    const int code = static_cast<int>(ZR2CTL_CMD_LATENCY) + ms;
    ZR2CTL_MenuAdd(menu, 0, code, text.c_str(), nullptr, ZR2CTL_LibraryIcon(1611), 1);
    // A stored latency that is not listed here, such as 250, leaves all the latency entries
    // unmarked.
    if (o.rot_latency == static_cast<std::uint32_t>(ms)) ZR2CTL_MenuCheck(menu, code, 1);
  }
  ZR2CTL_MenuAdd(menu, ZR2CTL_MENU_TITLE, 0, "Display Value in Info Box", nullptr, nullptr, 1);
  static const char* const kPlaces[] = {"Display on Left Top", "Display on Right Top", "Display on Right Bottom",
                                        "Display on Left Bottom"};
  // The order of kPlaces must match the cases in InfoShowBeside: entry i sends position i + 1.
  for (int i = 0; i < 4; ++i)
    ZR2CTL_MenuAdd(menu, 0, static_cast<int>(ZR2CTL_CMD_INFO_BOX) + 1 + i, kPlaces[i], nullptr,
                   ZR2CTL_LibraryIcon(1603 + i), 1);
  ZR2CTL_MenuCheck(menu, static_cast<int>(ZR2CTL_CMD_INFO_BOX + InfoPosition()), 1);
  ZR2CTL_MenuAdd(menu, ZR2CTL_MENU_EXIT, 0, "Exit Menu", nullptr, ZR2CTL_LibraryIcon(1612), 1);
}

void CloseOpenMenu() {
  // Sent rather than posted, so the close is handled before the caller goes on.
  if (ZR2CTL_Window menu = ZR2CTL_MenuWindow(); menu != ui::kNoWindow) ui::SendMessage(menu, ui::msg::kClose);
}

}  // namespace zr2ctl

namespace zr2ctl {

ZR2CTL_Window CreateControlWindow(const char* window_class, ZR2CTL_Window parent, unsigned id,
                                  const plat::gfx::Rect& rect, const void* creation) {
  ui::CreateParams p;
  p.class_name = window_class;
  p.style = ui::style::kChild | ui::style::kVisible | ui::style::kTabStop;
  p.rect = rect;
  p.parent = parent;
  p.param = reinterpret_cast<ui::LParam>(creation);
  // Only the low 16 bits are kept, the width in which command messages carry an id.
  p.id = static_cast<int>(id & 0xFFFF);
  const ZR2CTL_Window w = ui::CreateWindowFor(ZR2CTL_GetModule(), p);
  if (w == ui::kNoWindow) return w;
  ui::ShowWindow(w, ui::Show::ShowNoActivate);
  ui::UpdateWindow(w);
  return w;
}

}  // namespace zr2ctl
