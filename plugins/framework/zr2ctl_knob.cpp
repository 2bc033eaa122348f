/*
 * Turns a value between two bounds into the angle of a pointer and back, and lets the operator
 * change it by mouse, wheel, keys, menu or dialogs. ZR2CTL_CreateRotatif fills a record on the
 * stack; kCreate copies it to the heap and works out the factors that the two angle functions rely
 * on. ZR2CTL_KnobProc offers each later message to the shared handler first and dispatches what is
 * left. A change of value goes through Step, SetValue or DragAngular, which store it and repaint,
 * while most of the reporting to owner and popup is left to their callers. The mouse mode lives in
 * the library's options, not in the record.
 */
#include "plugins/framework/zr2ctl_knob.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_adjust.h"
#include "plugins/framework/zr2ctl_control_input.h"
#include "plugins/framework/zr2ctl_draw.h"
#include "plugins/framework/zr2ctl_menu.h"
#include "plugins/framework/zr2ctl_state.h"
#include "plugins/framework/zr2ctl_value.h"

namespace ui = plat::ui;
using plat::gfx::Point;
using Knob = ZR2CTL_RotatifRecord;

namespace {

// The knob's own constants: a turn and a degree as it has always computed them.
constexpr float kTwoPi = 6.2831855f;
constexpr float kDegree = 0.017453292f;
// In pixels. Close to the centre one pixel of travel swings the angle widely, about 7 degrees at a
// radius of 8, so DragAngular ignores positions this near.
constexpr float kDeadCentre = 8.0f;
constexpr int kKnobDecimals = 3;

// The knobs of this library (the public functions take any window).
std::unordered_set<ZR2CTL_Window>& Knobs() {
  static std::unordered_set<ZR2CTL_Window> knobs;
  return knobs;
}

// Trusts that the window is a knob, so it fits only where that is known, as in the window
// procedure. For a window handed in from outside use Find.
Knob* Rec(ZR2CTL_Window w) { return static_cast<Knob*>(FXPLUG_GetWindowData(w)); }

// The set is asked before the window data is read, because another kind of window keeps a
// different record there. A destroyed knob gives null, as kDestroy takes it out of the set.
Knob* Find(ZR2CTL_Window w) { return Knobs().count(w) ? Rec(w) : nullptr; }

bool IsLog(const Knob& k) { return (k.style & ZR2CTL_STYLE_LOG) != 0; }
bool Has(const Knob& k, std::uint32_t bits) { return (k.style & bits) != 0; }

// False for a range the knob cannot show.
bool SetUpModel(Knob& k) {
  // The value grows clockwise while angles grow counter-clockwise, so the sweep is start minus
  // end. With start 225 and end 315 the difference is -90 degrees, and the added turn makes it
  // 270. Equal angles give a full turn, so the sweep is never 0 when it is divided by below.
  ZR2CTL_ValueModel& m = k.model;
  if (m.maximum == m.minimum) return false;
  if (IsLog(k) && !(m.minimum > 0.0f && m.maximum > 0.0f)) return false;
  m.start = static_cast<float>(k.start_degrees) * kDegree;
  m.end = static_cast<float>(k.end_degrees) * kDegree;
  k.sweep = m.start - m.end;
  if (!(m.end < m.start)) k.sweep += kTwoPi;
  if (IsLog(k)) {
    // The factor the value gains per radian. From 10 to 1000 the whole sweep multiplies by 100, so
    // half of it multiplies by 10 and the middle shows 100. backward is left alone, since the
    // logarithmic branch of ZR2CTL_RotatifValueOf does not use it.
    m.forward = std::pow(m.maximum / m.minimum, 1.0f / k.sweep);
  } else {
    m.forward = k.sweep / (m.maximum - m.minimum);
    m.backward = (m.maximum - m.minimum) / k.sweep;
  }
  // The middle of the unused gap, measured clockwise from the start: a sweep of 270 degrees leaves
  // a gap of 90, so the middle lies at 315. DragAngular picks the nearer end with it.
  k.dead_middle = k.sweep + (kTwoPi - k.sweep) / 2.0f;
  m.value = m.default_value;
  // Both angles come from the same calculation, so Paint can compare them exactly and shows no
  // sector for a knob at its default. forward and start must be set before this call.
  k.angle = k.reference = ZR2CTL_RotatifAngleOf(k, m.default_value);
  return true;
}

void HandOver(Knob& k) {
  ZR2CTL_AdjustHandOver(k.self, k.style, ZR2CTL_CMD_ADJUST_CLOSED, &k.target, k.id, &k.model);
}

std::string Info(const Knob& k) { return zr2ctl::InfoText(k.model.value, k.style, kKnobDecimals); }

// ---- Painting ----

int R(float v) { return static_cast<int>(ZR2CTL_Round(v)); }

// Screen y grows downward, hence the minus for the sine.
Point Ray(const Knob& k, float angle, int length) {
  return Point{k.centre_x + R(std::cos(angle) * static_cast<float>(length)),
               k.centre_y - R(std::sin(angle) * static_cast<float>(length))};
}

// The sector between the default's angle and the value's.
void DrawMoves(plat::gfx::Canvas& dc, const Knob& k) {
  // The raster operation, pen and brush are changed several times below, and the saved state keeps
  // that from reaching DrawPointer, which sets only a pen and a brush.
  zr2ctl::SavedCanvas saved(dc);
  const bool above = k.model.value > k.model.default_value;
  // Counter-clockwise from the smaller angle's ray: the value's when it lies clockwise.
  const float from = above ? k.angle : k.reference, to = above ? k.reference : k.angle;
  const int radius = k.pointer_start + k.pointer_length + 2;
  // The ray ends are rounded to whole pixels, so points well outside the circle give a finer
  // direction than points on its rim.
  const int far = 4 * radius + 8;
  auto box = [&](int r) {
    return plat::gfx::Rect{k.centre_x - r, k.centre_y - r, k.centre_x + r - 1, k.centre_y + r - 1};
  };
  // The exclusive-or outline comes first and two pixels further out, and the filled sector then
  // goes inside it in plain copy mode.
  dc.SetRasterOp(plat::gfx::RasterOp::Xor);
  dc.SetPen(ZR2CTL_GetPen(15));
  dc.SetBrush(plat::gfx::Brush::Hollow());
  dc.Pie(box(radius), Ray(k, from, far), Ray(k, to, far));
  dc.SetRasterOp(plat::gfx::RasterOp::Copy);
  dc.SetPen(ZR2CTL_GetPen(0));
  dc.SetBrush(ZR2CTL_GetBrush(above ? 2 : 8));
  dc.Pie(box(radius - 2), Ray(k, from, far), Ray(k, to, far));
}

void DrawPointer(plat::gfx::Canvas& dc, const Knob& k) {
  // The sine is negated once here, so every offset below is already in screen direction. Pointing
  // straight up gives c = 0 and s = -1.
  const float c = std::cos(k.angle), s = -std::sin(k.angle);
  const float start = static_cast<float>(k.pointer_start), length = static_cast<float>(k.pointer_length),
              width = static_cast<float>(k.pointer_width);
  const Point base{k.centre_x + R(start * c), k.centre_y + R(start * s)};
  const Point tip{base.x + R(length * c), base.y + R(length * s)};
  // Half the width, at right angles to the pointer. Straight up with start 10, length 20 and width
  // 4, the base is 10 above the centre, the tip 30 above it and h is (-2, 0), which gives a bar 4
  // wide. Both ends use the same rounded h, so the long sides stay parallel.
  const Point h{R(width * s * 0.5f), R(-(width * c * 0.5f))};
  const Point quad[4] = {{base.x + h.x, base.y + h.y},
                         {base.x - h.x, base.y - h.y},
                         {tip.x - h.x, tip.y - h.y},
                         {tip.x + h.x, tip.y + h.y}};
  // The knob's own canvas: nothing else draws there, so its pen and brush need no saving.
  dc.SetPen(ZR2CTL_GetPen(k.pen));
  dc.SetBrush(ZR2CTL_GetBrush(k.brush));
  dc.Polygon(quad);
}

void Paint(plat::gfx::Canvas& dc, const Knob& k) {
  // The view's picture under the knob, so the knob looks drawn on the view.
  ZR2CTL_BlitPart(dc, k.picture, 0, 0, k.x, k.y, k.width, k.height);
  // An inactive knob shows the background and a bevel but no pointer, so its value cannot be read
  // from it.
  if (!k.active) {
    ZR2CTL_DrawBevel(dc, 4, 4, k.width - 4, k.height - 4);
    return;
  }
  if (k.focus) ZR2CTL_DrawCornerMark(dc, 0, 0);
  if (ZR2CTL_GetOptions().rot_move != 0 && k.angle != k.reference) DrawMoves(dc, k);
  DrawPointer(dc, k);
}

// Draws straight to the window instead of waiting for a paint message, so the pointer keeps up
// with a drag.
void PaintNow(const Knob& k) { Paint(ui::WindowCanvas(k.self), k); }

// ---- Value ----

// A new angle for the value; the knob shows it at once when it moved.
void Follow(Knob& k) {
  // The angle is always recomputed from the value here, whereas DragAngular sets both itself
  // because there the angle comes first.
  const float a = ZR2CTL_RotatifAngleOf(k, k.model.value);
  if (a == k.angle) return;
  k.angle = a;
  PaintNow(k);
}

// Accepted only within the range and when it changes the value.
bool SetValue(Knob& k, float v) {
  // Refuses an outside value instead of clamping it, and false also covers an unchanged one. The
  // owner is not told; that is up to the caller.
  if (!zr2ctl::InRange(v, k.model.minimum, k.model.maximum) || v == k.model.value) return false;
  k.model.value = v;
  Follow(k);
  return true;
}

// Moves the value by n steps, down for a negative n. A linear knob adds step n times; a
// logarithmic one multiplies by step to the power n, so a step of 1.1 and n = 2 give a factor of
// 1.21.
void Step(Knob& k, int n) {
  const ZR2CTL_ValueModel& m = k.model;
  float v = IsLog(k) ? m.value * std::pow(m.step, static_cast<float>(n)) : m.value + m.step * static_cast<float>(n);
  // Unlike SetValue, a step past a bound stops on the bound. Once there, further steps the same
  // way change nothing and end at the next test, without repaint or notice.
  if (v >= m.maximum) v = m.maximum;
  else if (v <= m.minimum) v = m.minimum;
  if (v == m.value) return;
  k.model.value = v;
  Follow(k);
  if (Has(k, ZR2CTL_STYLE_CONTINUOUS)) zr2ctl::NotifyValue(k.target, k.model.value);
}

// A value set by the operator in one go: touch, value, release.
void SetByOperator(Knob& k, float v) {
  // The result is ignored on purpose of the sequence below: even when the value is refused or
  // unchanged, the owner gets the action with the value as it now stands.
  SetValue(k, v);
  zr2ctl::NotifyAction(k.target, k.style, k.model.value);
  HandOver(k);
}

// ---- Entry, popup and menu ----

Point CentreOnScreen(const Knob& k) { return ui::ClientToScreen(k.self, Point{k.centre_x, k.centre_y}); }

void TypedEntry(Knob& k) {
  if (!k.active || Has(k, ZR2CTL_STYLE_NO_EDIT)) return;
  // The callback holds the window and not the record, because only the window can be looked up
  // again after the dialog has closed.
  const ZR2CTL_Window self = k.self;
  zr2ctl::TypedEntry(self, k.style, k.model.value, kKnobDecimals, CentreOnScreen(k), [self](float v) {
    // The dialogs are modal: the knob may have gone meanwhile.
    if (Knob* again = Find(self)) SetByOperator(*again, v);
  });
}

void Adjust(Knob& k) {
  if (!k.active || Has(k, ZR2CTL_STYLE_NO_EDIT)) return;
  const Point s = CentreOnScreen(k);
  // The popup gets the addresses of the record's own target and model, not copies of them.
  ZR2CTL_AdjustOpen(k.parent, k.self, k.style, s.x - 2, s.y - 2, ZR2CTL_CMD_ADJUST_CLOSED, &k.target, k.id,
                    &k.model);
}

void Menu(Knob& k, Point at) {
  ZR2CTL_Menu* menu = ZR2CTL_SharedMenu();
  // One menu serves the library, so it must not be cleared and refilled while a menu window is
  // still open.
  if (!menu || ZR2CTL_MenuWindow() != ui::kNoWindow) return;
  ZR2CTL_MenuClear(menu);
  const std::uint32_t mode = ZR2CTL_GetOptions().rot_mode;
  ZR2CTL_MenuAdd(menu, ZR2CTL_MENU_TITLE, 0, "Mouse Move Behavior", nullptr, nullptr, 0);
  ZR2CTL_MenuAdd(menu, 0, ZR2CTL_CMD_MODE_TURN, "Turn by right Mode", nullptr, ZR2CTL_LibraryIcon(1600), 0);
  ZR2CTL_MenuAdd(menu, 0, ZR2CTL_CMD_MODE_UP_DOWN, "Up and Down Mode", nullptr, ZR2CTL_LibraryIcon(1601), 0);
  ZR2CTL_MenuAdd(menu, 0, ZR2CTL_CMD_MODE_ANGULAR, "Angular Mode", nullptr, ZR2CTL_LibraryIcon(1602), 0);
  // Option 0 is up and down, 1 is turning, and anything above 1 counts as angular, the same split
  // that Moved makes.
  ZR2CTL_MenuCheck(menu, ZR2CTL_CMD_MODE_TURN, mode == 1);
  ZR2CTL_MenuCheck(menu, ZR2CTL_CMD_MODE_UP_DOWN, mode == 0);
  ZR2CTL_MenuCheck(menu, ZR2CTL_CMD_MODE_ANGULAR, mode > 1);
  zr2ctl::MenuAddExtraInfo(menu, true);
  const ZR2CTL_ValueModel& m = k.model;
  zr2ctl::MenuAddValueEditing(menu, k.style, {m.value, m.minimum, m.maximum, m.default_value, kKnobDecimals});
  zr2ctl::MenuAddSecondColumn(menu);
  if (k.predefined_count > 0) {
    ZR2CTL_MenuAdd(menu, ZR2CTL_MENU_TITLE, 0, "Predefined value(s)", nullptr, nullptr, 2);
    for (int i = 0; i < k.predefined_count; ++i) {
      // The entry's index travels in the command code, and Command subtracts the same base to find
      // it again.
      const int code = static_cast<int>(ZR2CTL_CMD_PREDEFINED) + i;
      ZR2CTL_MenuAdd(menu, 0, code, k.predefined[i].label, nullptr, ZR2CTL_LibraryIcon(1616), 2);
      // An exact comparison works here, because choosing an entry copies its very number into the
      // model.
      ZR2CTL_MenuCheck(menu, code, k.predefined[i].value == m.value);
    }
  }
  const Point s = ui::ClientToScreen(k.self, at);
  // The choice comes back as a command to the knob.
  ZR2CTL_MenuTrack(k.self, ZR2CTL_MENU_POST_COMMAND, s.x, s.y, menu);
}

// ---- PC mouse ----

void Grab(Knob& k, Point p) {
  // With the capture the knob goes on getting moves and the button's release when the mouse leaves
  // its small window.
  ui::SetCapture(k.self);
  zr2ctl::InfoShowBeside(k.self, k.x, k.y, k.width, k.height, Info(k));
  k.pressed = 1;
  // DragLinear counts from this point, so the press itself moves nothing.
  k.last_x = p.x;
  k.last_y = p.y;
  PaintNow(k);
  HandOver(k);
  zr2ctl::NotifyTouch(k.target, k.style);
  zr2ctl::StartLatency(k, zr2ctl::kTimerKnob);
}

void Release(Knob& k) {
  // Button releases also arrive without a drag, for instance after a menu or a dialog, and must
  // send no notices.
  if (!k.pressed) return;
  // Another window may have taken the capture since, and it is not this knob's to release then.
  if (ui::GetCapture() == k.self) ui::ReleaseCapture();
  k.pressed = 0;
  PaintNow(k);
  // Sent whatever the style, so a knob without the continuous style also reports where a drag
  // ended. A spring knob reports twice: first the value reached, then the default it falls back
  // to. The release notice comes after both.
  zr2ctl::NotifyValue(k.target, k.model.value);
  if (Has(k, ZR2CTL_STYLE_SPRING)) {
    SetValue(k, k.model.default_value);
    zr2ctl::NotifyValue(k.target, k.model.value);
  }
  zr2ctl::InfoLetGo();
  HandOver(k);
  zr2ctl::NotifyRelease(k.target, k.style);
}

// Points the knob at the mouse. With start 225 and end 315 degrees, a mouse straight above the
// centre gives 90, which is 135 of the 270 degrees and so the middle of the range.
void DragAngular(Knob& k, Point p) {
  const float dx = static_cast<float>(p.x - k.centre_x), dy = static_cast<float>(k.centre_y - p.y);
  const float r = std::sqrt(dx * dx + dy * dy);
  if (r <= kDeadCentre) return;  // the position is not remembered either
  const float start = k.model.start;
  float theta = std::acos(dx / r);
  // acos covers only the upper half turn, so the lower half is mirrored. dy is a whole number, so
  // this means 0 or less; a mouse exactly to the right therefore reads as a full turn instead of
  // 0, which gives the same travel from the start.
  if (dy < 1.0f) theta = kTwoPi - theta;
  const float d = theta < start ? start - theta : start - theta + kTwoPi;
  // In the gap between the end and the start: the nearer end, by the gap's middle.
  if (d > k.sweep) theta = d > k.dead_middle ? start : k.model.end;
  if (theta != k.angle) {
    const float v = ZR2CTL_RotatifValueOf(k, theta);
    if (v != k.model.value) {
      k.angle = theta;
      k.model.value = v;
      PaintNow(k);
      HandOver(k);
    }
  }
  zr2ctl::InfoUpdate(Info(k));
  if (Has(k, ZR2CTL_STYLE_CONTINUOUS)) zr2ctl::NotifyValue(k.target, k.model.value);
  // This mode does not use the last position, but the mode is read anew on each move, and a switch
  // to a linear one must not count the distance already travelled here.
  k.last_x = p.x;
  k.last_y = p.y;
}

void DragLinear(Knob& k, Point p, std::uint32_t mode) {
  const int dx = p.x - k.last_x, dy = p.y - k.last_y;
  // One pixel is one step, and the larger movement decides, with a tie going to the horizontal.
  // For dx = 3 and dy = -7, mode 0 gives 7 steps up and mode 1 gives 7 steps down.
  int n = dx;
  if (std::abs(dy) > std::abs(dx)) n = mode == 0 ? -dy : dy;
  Step(k, n);
  zr2ctl::InfoUpdate(Info(k));
  HandOver(k);
  k.last_x = p.x;
  k.last_y = p.y;
}

void Moved(Knob& k, Point p) {
  // Needs both a drag and the armed flag. Returning here leaves the last position as it was, so
  // the first linear move that is accepted also covers the distance skipped so far.
  if (!k.armed || !k.pressed) return;
  const std::uint32_t mode = ZR2CTL_GetOptions().rot_mode;
  if (mode > 1) DragAngular(k, p);
  else DragLinear(k, p, mode);
}

// ---- Console mode ----

void ConsolePress(Knob& k, int direction, bool touch) {
  // The shared code does the stepping and the repeat; the two functions passed in are how it
  // reaches this knob's Step and text.
  zr2ctl::ConsolePress(k, zr2ctl::kTimerKnob, direction, touch, [&k](int n) { Step(k, n); }, [&k] { return Info(k); });
}

// ---- Messages ----

void Key(Knob& k, int key) {
  switch (key) {
    case ui::key::kLeft:
    case ui::key::kRight:
    case ui::key::kDown:
    case ui::key::kUp:
      // Keys must not compete with a drag, and a spring knob returns to its default on a mouse
      // release, which a key press does not have.
      if (k.pressed || Has(k, ZR2CTL_STYLE_SPRING)) return;
      Step(k, key == ui::key::kLeft ? -1 : key == ui::key::kRight ? 1 : key == ui::key::kDown ? -10 : 10);
      return;
    case ui::key::kInsert:
      if (!k.pressed) TypedEntry(k);
      return;
    default: return;
  }
}

ui::LResult Command(Knob& k, unsigned code, ui::LParam lp) {
  switch (code) {
    case ZR2CTL_CMD_SETVALUE:
      // A value set by the program arrives as the bits of a float. It updates the popup but sends
      // no notice, so an owner that sets a value in answer to a notice does not start a loop.
      if (SetValue(k, ZR2CTL_BitsFloat(static_cast<std::uint64_t>(lp))))
        ZR2CTL_AdjustRefresh(k.self, k.style, ZR2CTL_CMD_ADJUST_CLOSED, &k.target, k.id, &k.model);
      return 0;
    case ZR2CTL_CMD_MODE_UP_DOWN:
    case ZR2CTL_CMD_MODE_TURN:
    case ZR2CTL_CMD_MODE_ANGULAR:
      // The option is the distance from the first code, so the three codes must stay consecutive
      // in the order up and down, turn, angular.
      ZR2CTL_SetOption(ZR2CTL_Option::RotMode, code - ZR2CTL_CMD_MODE_UP_DOWN);
      return 0;
    case ZR2CTL_CMD_KNOB_MOVES:
      ZR2CTL_SetOption(ZR2CTL_Option::RotMove, ZR2CTL_GetOptions().rot_move != 0 ? 0 : 1);
      ui::Invalidate(k.self, nullptr, true);
      return 0;
    case ZR2CTL_CMD_DEFAULT: SetByOperator(k, k.model.default_value); return 0;
    case ZR2CTL_CMD_MINIMUM: SetByOperator(k, k.model.minimum); return 0;
    case ZR2CTL_CMD_MAXIMUM: SetByOperator(k, k.model.maximum); return 0;
    case ZR2CTL_CMD_EDIT: TypedEntry(k); return 0;
    case ZR2CTL_CMD_ADJUST: Adjust(k); return 0;
    default: break;
  }
  // The upper limit is the number of entries really added, so the index below stays inside the
  // filled part of the array.
  if (code >= ZR2CTL_CMD_PREDEFINED && code < ZR2CTL_CMD_PREDEFINED + k.predefined_count) {
    SetByOperator(k, k.predefined[code - ZR2CTL_CMD_PREDEFINED].value);
    return 0;
  }
  zr2ctl::SharedOptionCommand(code);
  return 0;
}

}  // namespace

// Travel from the start is subtracted, as the value grows clockwise. From 0 to 100 with start 225
// and a sweep of 270, the value 50 gives 90 degrees, and 100 gives -45, which the added turn makes
// 315. One turn is enough, because travel within the range is at most a full turn.
float ZR2CTL_RotatifAngleOf(const ZR2CTL_RotatifRecord& k, float v) {
  const ZR2CTL_ValueModel& m = k.model;
  float a = IsLog(k) ? m.start - std::log(v / m.minimum) / std::log(m.forward) : m.start - (v - m.minimum) * m.forward;
  if (a < 0.0f) a += kTwoPi;
  return a;
}

// The inverse of ZR2CTL_RotatifAngleOf: an angle above the start was reached by passing 0, so a
// turn is added. With start 225, an angle of 315 gives a travel of 270. Nothing is clamped here;
// DragAngular brings the angle onto the sweep beforehand.
float ZR2CTL_RotatifValueOf(const ZR2CTL_RotatifRecord& k, float angle) {
  const ZR2CTL_ValueModel& m = k.model;
  const float d = angle <= m.start ? m.start - angle : m.start + kTwoPi - angle;
  return IsLog(k) ? m.minimum * std::pow(m.forward, d) : m.minimum + d * m.backward;
}

ZR2CTL_Window ZR2CTL_CreateRotatif(ZR2CTL_Window parent, unsigned id, int x, int y, int width, int height,
                                   ZR2CTL_ControlStyle style, ZR2CTL_Bitmap picture, int centre_x, int centre_y,
                                   int start_angle, int end_angle, int pointer_length, int pointer_width,
                                   int pointer_start, float minimum, float maximum, float default_value,
                                   float step, ZR2CTL_ControlCallback callback, void* user) {
  // A local record is enough, since kCreate makes its own copy while the window is being created.
  Knob k;
  k.parent = parent;
  k.x = x;
  k.y = y;
  k.id = static_cast<std::uint16_t>(id);
  k.width = width;
  k.height = height;
  // A width of 0 replaces the height as well, whatever was passed for it.
  if (width == 0) ZR2CTL_GetBitmapSize(picture, &k.width, &k.height);
  k.picture = picture;
  k.centre_x = centre_x;
  k.centre_y = centre_y;
  k.start_degrees = static_cast<std::uint16_t>(start_angle);
  k.end_degrees = static_cast<std::uint16_t>(end_angle);
  // The callback bit is set before the style is copied into the target and the model, so all three
  // agree.
  k.style = style | (callback ? ZR2CTL_STYLE_CALLBACK : 0u);
  k.target = ZR2CTL_NotifyTarget{parent, k.id, callback, user, k.style};
  k.model.minimum = minimum;
  k.model.maximum = maximum;
  k.model.default_value = default_value;
  k.model.value = default_value;
  k.model.step = step;
  k.model.decimals = kKnobDecimals;
  k.model.flags = k.style;
  k.pointer_length = pointer_length;
  k.pointer_width = pointer_width;
  k.pointer_start = pointer_start;
  // The style word also carries the pen and brush numbers for the pointer, the brush four bits
  // further up.
  k.pen = static_cast<std::uint16_t>(style & ZR2CTL_STYLE_PEN);
  k.brush = static_cast<std::uint16_t>((style & ZR2CTL_STYLE_BRUSH) >> 4);
  return zr2ctl::CreateControlWindow(ZR2CTL_kClassRotatif, parent, id,
                                     plat::gfx::Rect{x, y, x + k.width, y + k.height}, &k);
}

void ZR2CTL_Rotatif_AddPredefined(ZR2CTL_Window knob, const char* label, float value) {
  Knob* k = Find(knob);
  if (!k || !label) return;
  // The range is checked on adding, because SetByOperator would later refuse an outside value
  // while still sending its notice.
  if (!zr2ctl::InRange(value, k->model.minimum, k->model.maximum) || k->predefined_count >= ZR2CTL_kMaxPredefined)
    return;
  ZR2CTL_PredefinedValue& e = k->predefined[k->predefined_count++];
  std::strncpy(e.label, label, sizeof e.label - 1);
  // strncpy writes no terminator when the label fills the field.
  e.label[sizeof e.label - 1] = '\0';
  e.value = value;
}

// Points into the live record, which kDestroy deletes, so it must not be kept beyond the window.
const ZR2CTL_RotatifRecord* ZR2CTL_RotatifGet(ZR2CTL_Window knob) { return Find(knob); }

ui::LResult ZR2CTL_KnobProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp) {
  if (m == ui::msg::kCreate) {
    const auto* given = reinterpret_cast<const Knob*>(lp);
    if (!given) return -1;
    Knob* k = new (std::nothrow) Knob(*given);
    if (!k) return -1;
    k->self = w;
    // The record is tied to the window only after this has succeeded, so a refused knob leaves
    // nothing behind for later messages to find.
    if (!SetUpModel(*k)) {
      delete k;
      return -1;
    }
    k->active = 1;
    k->focus = 0;
    k->pressed = 0;
    ZR2CTL_SetWindowData(w, k);
    Knobs().insert(w);
    return 0;
  }
  Knob* k = Rec(w);
  if (!k) return ui::DefaultWindowProc(w, m, wp, lp);
  ui::LResult result = 0;
  // Painting goes through the function passed here, which is why the switch has no paint case.
  if (zr2ctl::CommonMessage(*k, m, wp, lp, &result, [k](plat::gfx::Canvas& dc) { Paint(dc, *k); })) return result;
  const bool console = ZR2CTL_GetConsoleMode() != 0;
  switch (m) {
    case ui::msg::kDestroy:
      // Done first, while the record is still whole. The knob then leaves the set and the window
      // data before the memory goes, so neither Find nor Rec can return a deleted record.
      zr2ctl::LetGoOfEverything(*k);
      Knobs().erase(w);
      ZR2CTL_SetWindowData(w, nullptr);
      delete k;
      return 0;
    case ui::msg::kMove: {
      const Point at = ui::ParamPoint(lp);
      // Paint cuts the background out of the view's picture at this position, so an old one would
      // show the wrong part.
      k->x = at.x;
      k->y = at.y;
      return 0;
    }
    case ui::msg::kLButtonDown:
    case ui::msg::kLButtonDblClk:
      // In console mode a double click is simply another press; otherwise the second of two quick
      // presses would be lost.
      if (console) {
        ConsolePress(*k, -1, true);
        return 0;
      }
      if (m == ui::msg::kLButtonDblClk) {
        if (k->active) SetByOperator(*k, k->model.default_value);
        return 0;
      }
      if (wp & ui::mouse_flags::kControl) {
        TypedEntry(*k);
      } else if (wp & ui::mouse_flags::kShift) {
        Adjust(*k);
      } else {
        ui::SetFocus(w);
        if (k->active && !k->pressed) Grab(*k, ui::ParamPoint(lp));
        return 0;
      }
      // Reached after the entry or the popup. The record may be gone by now, so only the message's
      // own arguments are used.
      return ui::DefaultWindowProc(w, m, wp, lp);
    case ui::msg::kRButtonDown:
    case ui::msg::kRButtonDblClk:
      if (console) {
        ConsolePress(*k, 1, true);
        return 0;
      }
      if (m == ui::msg::kRButtonDown && k->active && !k->pressed) {
        if (wp & ui::mouse_flags::kShift) Adjust(*k);
        else Menu(*k, ui::ParamPoint(lp));
      }
      return 0;
    case ui::msg::kMButtonDown:
      if (k->pressed) return ui::DefaultWindowProc(w, m, wp, lp);
      if (wp & ui::mouse_flags::kShift) Adjust(*k);
      else TypedEntry(*k);
      return 0;
    case ui::msg::kLButtonUp:
    case ui::msg::kRButtonUp:
    case ui::msg::kCancelMode:
      // The direction is tested too, so that a press begun in console mode still ends properly if
      // the mode was switched off meanwhile.
      if (console || k->direction != 0) zr2ctl::ConsoleRelease(*k);
      // The right button does not end a drag held with the left one.
      if (m != ui::msg::kRButtonUp) Release(*k);
      return 0;
    case ui::msg::kMouseMove:
      if (!console) Moved(*k, ui::ParamPoint(lp));
      return 0;
    case ui::msg::kMouseWheel: {
      ui::SetFocus(w);
      if (!k->active) return 0;
      // The distance is the signed upper half of the parameter, so it has to pass through a signed
      // 16-bit type to keep its sign.
      const int delta = static_cast<std::int16_t>((wp >> 16) & 0xFFFF);
      const int n = delta * -5;
      // A notch of 120 makes n = -600, which is 5 steps down in mode 1 and 5 steps up in the
      // others. Division drops the remainder, so a distance under 24 does not move the knob.
      Step(*k, ZR2CTL_GetOptions().rot_mode == 1 ? n / 120 : n / -120);
      HandOver(*k);
      return 0;
    }
    case ui::msg::kTimer:
      if (wp == zr2ctl::kTimerKnob) zr2ctl::ControlTimer(*k, [k](int n) { Step(*k, n); }, [k] { return Info(*k); });
      return 0;
    case ui::msg::kKeyDown: Key(*k, static_cast<int>(wp)); return 0;
    case ui::msg::kCommand: return Command(*k, static_cast<unsigned>(wp & 0xFFFF), lp);
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}
