/*
 * Draws a slider and turns mouse, wheel, keyboard, console and command input into changes of one
 * value. A temporary record filled at creation is copied to the heap by the window procedure,
 * which owns that copy until the window is destroyed. Input changes model.value first, and the
 * thumb's pixel position is then derived from it through the linear mapping stored in the model.
 * That mapping must therefore succeed before the window accepts anything else. On a dual slider,
 * input still changes the value but leaves the thumb where it is. The exported functions look the
 * window up in a shared set before touching its record.
 */
#include "plugins/framework/zr2ctl_slider.h"

#include <algorithm>
#include <cmath>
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
using Slide = ZR2CTL_SlideRecord;

namespace {

// Holds the windows whose creation succeeded. The window procedure inserts a window last in
// kCreate and erases it in kDestroy before the record is deleted.
std::unordered_set<ZR2CTL_Window>& Slides() {
  static std::unordered_set<ZR2CTL_Window> slides;
  return slides;
}

// Casts without a check, so it suits the slider's own window procedure; handles from outside go
// through Find.
Slide* Rec(ZR2CTL_Window w) { return static_cast<Slide*>(FXPLUG_GetWindowData(w)); }
// Membership is tested before the cast, because another window's data may point to a record of a
// different type.
Slide* Find(ZR2CTL_Window w) { return Slides().count(w) ? Rec(w) : nullptr; }

bool Has(const Slide& s, std::uint32_t bits) { return (s.style & bits) != 0; }
bool Horizontal(const Slide& s) { return Has(s, ZR2CTL_STYLE_HORIZONTAL); }
bool Dual(const Slide& s) { return Has(s, ZR2CTL_STYLE_DUAL); }

// A range may run downwards, such as 10 to 0. Low and High put the ends in order, which std::clamp
// requires of its bounds.
float Low(const ZR2CTL_ValueModel& m) { return std::min(m.minimum, m.maximum); }
float High(const ZR2CTL_ValueModel& m) { return std::max(m.minimum, m.maximum); }

// The thumb's pixel range for a model; false when it cannot be mapped.
bool Map(const Slide& s, ZR2CTL_ValueModel& m) {
  // The travel is that of the thumb's left or top edge, so the thumb's own size is taken off one
  // end. On a vertical slider the minimum lies at the bottom and start is normally the larger
  // number. With height 200, both margins 10 and thumb height 20, start is 170 and end is 10.
  const float lo = Horizontal(s) ? static_cast<float>(s.margin_min)
                                 : static_cast<float>(s.height - s.margin_min - s.thumb_height);
  const float hi = Horizontal(s) ? static_cast<float>(s.width - s.margin_max - s.thumb_width)
                                 : static_cast<float>(s.margin_max);
  // Each difference is a divisor below. Returning here also leaves the model's earlier mapping
  // untouched.
  if (m.maximum == m.minimum || hi == lo) return false;
  m.start = lo;
  m.end = hi;
  // Pixels per unit of value, negative when value and pixels run in opposite directions. For 0 to
  // 100 over 170 to 10 it is -1.6, so value 50 lands at 170 - 80 = 90; backward is -0.625 and
  // leads from 90 back to 50.
  m.forward = (hi - lo) / (m.maximum - m.minimum);
  m.backward = (m.maximum - m.minimum) / (hi - lo);
  return true;
}

float PositionOf(const ZR2CTL_ValueModel& m, float v) { return m.start + (v - m.minimum) * m.forward; }
float ValueAt(const ZR2CTL_ValueModel& m, float p) {
  // Clamping makes points beyond either end of the travel yield the end value.
  return std::clamp(m.minimum + (p - m.start) * m.backward, Low(m), High(m));
}

void HandOver(Slide& s) {
  ZR2CTL_AdjustHandOver(s.self, s.style, ZR2CTL_CMD_ADJUST_CLOSED, &s.target, s.id, &s.model);
}

std::string Info(const Slide& s) {
  return zr2ctl::InfoText(s.model.value, s.style, static_cast<int>(s.model.decimals));
}

// ---- Painting ----

void DrawThumb(plat::gfx::Canvas& dc, const Slide& s, ZR2CTL_Bitmap picture, float position) {
  // The position stays fractional in the record and loses its fraction just for drawing.
  const int along = static_cast<int>(position);
  const int x = Horizontal(s) ? along : s.cross, y = Horizontal(s) ? s.cross : along;
  if (picture) {
    ZR2CTL_BlitBitmap(dc, x, y, picture);
    return;
  }
  zr2ctl::SavedCanvas saved(dc);
  dc.SetPen(ZR2CTL_GetPen(s.pen));
  dc.SetBrush(ZR2CTL_GetBrush(s.brush));
  dc.Rectangle(plat::gfx::Rect{x, y, x + s.thumb_width, y + s.thumb_height});
}

void Paint(plat::gfx::Canvas& dc, const Slide& s) {
  ZR2CTL_BlitBitmap(dc, 0, 0, s.track);
  // The second cursor goes beneath the first, which covers it where they overlap. At equal
  // positions it is skipped.
  if (!Horizontal(s) && Dual(s) && s.position2 != s.position) DrawThumb(dc, s, s.thumb2, s.position2);
  DrawThumb(dc, s, s.thumb, s.position);
  if (!s.active) ZR2CTL_DrawBevel(dc, 0, 0, s.width, s.height);
  else if (s.focus) ZR2CTL_DrawCornerMark(dc, 0, 0);
}

void PaintNow(const Slide& s) { Paint(ui::WindowCanvas(s.self), s); }

// ---- Value ----

// The thumb follows the value (never on a dual slider) and shows at once when it moved.
void Follow(Slide& s) {
  if (Dual(s)) return;
  const float p = PositionOf(s.model, s.model.value);
  if (p == s.position) return;
  s.position = p;
  PaintNow(s);
}

bool SetValue(Slide& s, float v) {
  // A value outside the range is refused, not pulled to the nearest end as StepValue does. The
  // false result also covers an unchanged value, so a caller can skip its refresh.
  if (!zr2ctl::InRange(v, Low(s.model), High(s.model)) || v == s.model.value) return false;
  s.model.value = v;
  Follow(s);
  return true;
}

// n steps of the value.
void StepValue(Slide& s, int n) {
  // An overshooting step stops at the end of the range: at 98 of 0 to 100 with step 0.5, ten steps
  // would give 103 and end at 100.
  const float v = std::clamp(s.model.value + s.model.step * static_cast<float>(n), Low(s.model), High(s.model));
  // At the end of the range nothing changes, so there is neither a repaint nor a notification.
  if (v == s.model.value) return;
  s.model.value = v;
  Follow(s);
  if (Has(s, ZR2CTL_STYLE_CONTINUOUS)) zr2ctl::NotifyValue(s.target, s.model.value);
}

// n steps along the screen: a vertical slider counts downwards.
void Step(Slide& s, int n) { StepValue(s, Horizontal(s) ? n : -n); }

// The result of SetValue is ignored on purpose of the flow here: the action is reported and the
// model handed over even when the value was refused or unchanged, and the report carries the value
// then in force.
void SetByOperator(Slide& s, float v) {
  SetValue(s, v);
  zr2ctl::NotifyAction(s.target, s.style, s.model.value);
  HandOver(s);
}

// The value under the mouse; true when it changed.
bool JumpTo(Slide& s, Point p) {
  // Taking off half the thumb puts its centre, not its edge, under the mouse. With a 20-pixel
  // thumb, a press at y 100 asks for position 90.
  const float half = static_cast<float>(Horizontal(s) ? s.thumb_width : s.thumb_height) / 2.0f;
  const float at = static_cast<float>(Horizontal(s) ? p.x : p.y) - half;
  const float v = ValueAt(s.model, at);
  if (v == s.model.value) return false;
  s.model.value = v;
  // The position comes from the clamped value, not from the mouse, so the thumb stays within its
  // travel. Painting is left to the caller.
  if (!Dual(s)) s.position = PositionOf(s.model, v);
  return true;
}

// ---- Entry, popup and menu ----

Point EntryPoint(const Slide& s) { return ui::ClientToScreen(s.self, Point{s.cross, 0}); }

void TypedEntry(Slide& s) {
  if (!s.active || Has(s, ZR2CTL_STYLE_NO_EDIT)) return;
  const ZR2CTL_Window self = s.self;
  zr2ctl::TypedEntry(self, s.style, s.model.value, static_cast<int>(s.model.decimals), EntryPoint(s),
                     [self](float v) {
                       // The callback keeps the window handle and looks the record up again, so an
                       // answer that arrives after the slider was destroyed does nothing.
                       if (Slide* again = Find(self)) SetByOperator(*again, v);
                     });
}

void Adjust(Slide& s) {
  if (!s.active || Has(s, ZR2CTL_STYLE_NO_EDIT)) return;
  const Point p = EntryPoint(s);
  ZR2CTL_AdjustOpen(s.parent, s.self, s.style, p.x - 2, p.y - 2, ZR2CTL_CMD_ADJUST_CLOSED, &s.target, s.id,
                    &s.model);
}

void Menu(Slide& s, Point at) {
  ZR2CTL_Menu* menu = ZR2CTL_SharedMenu();
  // The menu is shared by the controls, so it must not be cleared and refilled while a menu window
  // is open.
  if (!menu || ZR2CTL_MenuWindow() != ui::kNoWindow) return;
  ZR2CTL_MenuClear(menu);
  if (Has(s, ZR2CTL_STYLE_DB)) s.model.decimals = 3;
  const ZR2CTL_Options& o = ZR2CTL_GetOptions();
  ZR2CTL_MenuAdd(menu, ZR2CTL_MENU_TITLE, 0, "Mouse Move Behavior", nullptr, nullptr, 0);
  // On a slider these two command ids toggle s_capture and s_settopos, whatever their names say;
  // Command handles them. The check marks are read from the options each time the menu is built.
  ZR2CTL_MenuAdd(menu, 0, ZR2CTL_CMD_MODE_UP_DOWN, "Mouse Captured", nullptr, ZR2CTL_LibraryIcon(1620), 0);
  ZR2CTL_MenuAdd(menu, 0, ZR2CTL_CMD_MODE_ANGULAR, "Direct mouse position", nullptr, ZR2CTL_LibraryIcon(1621), 0);
  ZR2CTL_MenuCheck(menu, ZR2CTL_CMD_MODE_UP_DOWN, o.s_capture == 1);
  ZR2CTL_MenuCheck(menu, ZR2CTL_CMD_MODE_ANGULAR, o.s_settopos == 1);
  zr2ctl::MenuAddExtraInfo(menu, false);
  const ZR2CTL_ValueModel& m = s.model;
  zr2ctl::MenuAddValueEditing(menu, s.style,
                              {m.value, m.minimum, m.maximum, m.default_value, static_cast<int>(m.decimals)});
  zr2ctl::MenuAddSecondColumn(menu);
  // The mouse point is relative to the slider, while the menu is tracked at a screen point.
  const Point p = ui::ClientToScreen(s.self, at);
  ZR2CTL_MenuTrack(s.self, ZR2CTL_MENU_POST_COMMAND, p.x, p.y, menu);
}

// ---- PC mouse ----

void Grab(Slide& s, Point p) {
  // With the capture held, moves outside the slider still arrive here; Moved needs them to notice
  // that the mouse has left.
  ui::SetCapture(s.self);
  zr2ctl::InfoShowBeside(s.self, s.x, s.y, s.width, s.height, Info(s));
  s.last_x = p.x;
  s.last_y = p.y;
  s.pressed = 1;
  // In this mode the press itself moves the value. It sends no value notification; Release reports
  // the value at the end.
  if (ZR2CTL_GetOptions().s_settopos == 1) JumpTo(s, p);
  if (!Dual(s)) {
    PaintNow(s);
    HandOver(s);
  }
  zr2ctl::NotifyTouch(s.target, s.style);
  zr2ctl::StartLatency(s, zr2ctl::kTimerSlide);
}

void Release(Slide& s) {
  // Makes a repeated call harmless, for example a button-up after leaving the window has already
  // ended the drag.
  if (!s.pressed) return;
  if (ui::GetCapture() == s.self) ui::ReleaseCapture();
  s.pressed = 0;
  zr2ctl::InfoLetGo();
  if (!Dual(s)) {
    PaintNow(s);
    HandOver(s);
  }
  // The value goes out before the release notice and without regard to ZR2CTL_STYLE_CONTINUOUS, so
  // a slider without that style reports the result of a drag here.
  zr2ctl::NotifyValue(s.target, s.model.value);
  zr2ctl::NotifyRelease(s.target, s.style);
}

void Moved(Slide& s, Point p, ui::WParam buttons) {
  // A move dropped here does not update last_x and last_y either, so the next accepted move counts
  // its pixels from the older point.
  if (!s.armed) return;
  const ZR2CTL_Options& o = ZR2CTL_GetOptions();
  // With s_capture at 0, leaving the slider ends the drag at the value reached so far.
  if (s.pressed && o.s_capture == 0 && (p.x < 0 || p.x > s.width || p.y < 0 || p.y > s.height)) {
    Release(s);
    return;
  }
  if (s.pressed) {
    if (o.s_settopos == 1) {
      if (JumpTo(s, p) && !Dual(s)) {
        PaintNow(s);
        HandOver(s);
      }
      zr2ctl::InfoUpdate(Info(s));
      if (Has(s, ZR2CTL_STYLE_CONTINUOUS)) zr2ctl::NotifyValue(s.target, s.model.value);
    } else {
      // One step per pixel; right and up increase.
      Step(s, Horizontal(s) ? p.x - s.last_x : p.y - s.last_y);
      zr2ctl::InfoUpdate(Info(s));
      HandOver(s);
    }
  } else if (o.s_capture == 0 && (buttons & ui::mouse_flags::kLeft) && s.active) {
    // The counterpart of the release on leaving: entering with the left button held starts a drag,
    // so one stroke can run across several sliders.
    Grab(s, p);
  }
  s.last_x = p.x;
  s.last_y = p.y;
}

// ---- Console mode ----

void ConsolePress(Slide& s, int direction, bool touch) {
  // The shared console code gets stepping and text as callbacks. Stepping goes through Step, so a
  // vertical slider reverses the sign.
  zr2ctl::ConsolePress(s, zr2ctl::kTimerSlide, direction, touch, [&s](int n) { Step(s, n); }, [&s] { return Info(s); });
}

// ---- Keys and commands ----

// Value steps of the arrows; "ascending" when the minimum lies below the maximum.
int ArrowSteps(const Slide& s, int key) {
  const bool ascending = s.model.minimum < s.model.maximum;
  switch (key) {
    // On a horizontal slider the arrow follows the thumb on screen: with a range of 10 to 0 larger
    // values lie to the left, so Left returns 1. On a vertical slider Left returns 1 for an
    // ascending range and -1 otherwise.
    case ui::key::kLeft: return Horizontal(s) == ascending ? -1 : 1;
    case ui::key::kRight: return Horizontal(s) == ascending ? 1 : -1;
    case ui::key::kUp: return Horizontal(s) && !ascending ? -10 : 10;
    case ui::key::kDown: return Horizontal(s) && !ascending ? 10 : -10;
    default: return 0;
  }
}

ui::LResult Command(Slide& s, unsigned code, ui::LParam lp) {
  const ZR2CTL_Options& o = ZR2CTL_GetOptions();
  switch (code) {
    case ZR2CTL_CMD_SETVALUE:
      // The float travels as its bit pattern in the message parameter. The sender gets no
      // notification back, and the popup is refreshed just when the value changed.
      if (SetValue(s, ZR2CTL_BitsFloat(static_cast<std::uint64_t>(lp))))
        ZR2CTL_AdjustRefresh(s.self, s.style, ZR2CTL_CMD_ADJUST_CLOSED, &s.target, s.id, &s.model);
      return 0;
    case ZR2CTL_CMD_MODE_UP_DOWN: ZR2CTL_SetOption(ZR2CTL_Option::SCapture, o.s_capture == 1 ? 0 : 1); return 0;
    case ZR2CTL_CMD_MODE_ANGULAR: ZR2CTL_SetOption(ZR2CTL_Option::SSettopos, o.s_settopos == 1 ? 0 : 1); return 0;
    case ZR2CTL_CMD_DEFAULT: SetByOperator(s, s.model.default_value); return 0;
    case ZR2CTL_CMD_MINIMUM: SetByOperator(s, s.model.minimum); return 0;
    case ZR2CTL_CMD_MAXIMUM: SetByOperator(s, s.model.maximum); return 0;
    case ZR2CTL_CMD_EDIT: TypedEntry(s); return 0;
    case ZR2CTL_CMD_ADJUST: Adjust(s); return 0;
    default: zr2ctl::SharedOptionCommand(code); return 0;
  }
}

// Both pixel mappings and thumb positions; false when a range cannot be mapped.
bool MapBoth(Slide& s) {
  // If the second mapping fails, the first model has already been remapped. Callers therefore work
  // on a record they can discard: SetRange on a copy, kCreate on one it deletes.
  if (!Map(s, s.model) || !Map(s, s.model2)) return false;
  s.position = PositionOf(s.model, s.model.value);
  s.position2 = PositionOf(s.model2, s.model2.value);
  return true;
}

}  // namespace

ZR2CTL_Window ZR2CTL_CreateSlide(ZR2CTL_Window parent, unsigned id, int x, int y, ZR2CTL_ControlStyle style,
                                 ZR2CTL_Bitmap track, ZR2CTL_Bitmap thumb, float minimum, float maximum,
                                 float default_value, float step, int decimals, int margin_min, int margin_max,
                                 int cross, ZR2CTL_ControlCallback callback, void* user) {
  // This local record needs to live just until the window is created, since kCreate makes its own
  // copy.
  Slide s;
  s.parent = parent;
  s.x = x;
  s.y = y;
  s.id = static_cast<std::uint16_t>(id);
  ZR2CTL_GetBitmapSize(track, &s.width, &s.height);
  s.track = track;
  s.margin_min = static_cast<std::uint16_t>(margin_min);
  s.margin_max = static_cast<std::uint16_t>(margin_max);
  // The callback bit must be settled before the next lines, which copy s.style into the
  // notification target and the model's flags.
  s.style = style | (callback ? ZR2CTL_STYLE_CALLBACK : 0u);
  s.cross = cross;
  s.target = ZR2CTL_NotifyTarget{parent, s.id, callback, user, s.style};
  s.model.minimum = minimum;
  s.model.maximum = maximum;
  s.model.default_value = default_value;
  s.model.value = default_value;
  s.model.step = step;
  s.model.decimals = static_cast<std::uint32_t>(style & ZR2CTL_STYLE_DB ? 1 : std::max(0, decimals));
  s.model.flags = s.style;
  s.thumb = thumb;
  ZR2CTL_GetBitmapSize(thumb, &s.thumb_width, &s.thumb_height);
  // Pen and brush numbers are packed into the style, the brush four bits up. DrawThumb uses them
  // when there is no thumb picture.
  s.pen = static_cast<std::uint16_t>(style & ZR2CTL_STYLE_PEN);
  s.brush = static_cast<std::uint16_t>((style & ZR2CTL_STYLE_BRUSH) >> 4);
  return zr2ctl::CreateControlWindow(ZR2CTL_kClassSlide, parent, id,
                                     plat::gfx::Rect{x, y, x + s.width, y + s.height}, &s);
}

void ZR2CTL_Slide_SetExtraBitmap(ZR2CTL_Window slider, ZR2CTL_Bitmap picture) {
  if (Slide* s = Find(slider)) {
    // The size of the first thumb keeps serving the mapping of both cursors; this picture's size
    // is not read.
    s->thumb2 = picture;
    ui::Invalidate(slider, nullptr, false);
  }
}

void ZR2CTL_Slide_SetValues(ZR2CTL_Window slider, float a, float b) {
  Slide* s = Find(slider);
  if (!s) return;
  // Each value is judged alone: for a range of 0 to 100, passing 120 and 30 keeps the first value
  // and takes 30 for the second.
  if (zr2ctl::InRange(a, Low(s->model), High(s->model))) s->model.value = a;
  if (zr2ctl::InRange(b, Low(s->model2), High(s->model2))) s->model2.value = b;
  const float p = PositionOf(s->model, s->model.value), p2 = PositionOf(s->model2, s->model2.value);
  if (p != s->position || p2 != s->position2) {
    // Positions are set directly because Follow ignores a dual slider; both are stored before the
    // single repaint.
    s->position = p;
    s->position2 = p2;
    PaintNow(*s);
  }
  ZR2CTL_AdjustRefresh(s->self, s->style, ZR2CTL_CMD_ADJUST_CLOSED, &s->target, s->id, &s->model);
}

void ZR2CTL_Slide_SetRange(ZR2CTL_Window slider, ZR2CTL_Bitmap track, float minimum, float maximum) {
  Slide* s = Find(slider);
  if (!s) return;
  // Comparing the first model is enough, since the second starts as its copy and both get their
  // range together below. An identical call also leaves an open popup alone.
  if (track == s->track && minimum == s->model.minimum && maximum == s->model.maximum) return;
  Slide next = *s;
  next.track = track;
  ZR2CTL_GetBitmapSize(track, &next.width, &next.height);
  for (ZR2CTL_ValueModel* m : {&next.model, &next.model2}) {
    m->minimum = minimum;
    m->maximum = maximum;
  }
  // A range that cannot be mapped leaves the slider as it was.
  if (!MapBoth(next)) return;
  *s = next;
  // The window must have the new track's size before PaintNow draws it. A resize puts the slider
  // back at its creation position.
  if (s->width != ui::GetClientRect(slider).Width() || s->height != ui::GetClientRect(slider).Height())
    ui::MoveWindow(slider, plat::gfx::Rect{s->x, s->y, s->x + s->width, s->y + s->height});
  PaintNow(*s);
  ZR2CTL_AdjustCloseFor(slider);
}

// The pointer remains owned by the window and becomes invalid when the window is destroyed.
const ZR2CTL_SlideRecord* ZR2CTL_SlideGet(ZR2CTL_Window slider) { return Find(slider); }

ui::LResult ZR2CTL_SlideProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp) {
  if (m == ui::msg::kCreate) {
    const auto* given = reinterpret_cast<const Slide*>(lp);
    if (!given) return -1;
    Slide* s = new (std::nothrow) Slide(*given);
    if (!s) return -1;
    s->self = w;
    // The second cursor starts with the same range and value, and must have them before MapBoth
    // computes both mappings.
    s->model2 = s->model;
    if (!MapBoth(*s)) {
      delete s;
      return -1;
    }
    s->active = 1;
    s->focus = 0;
    s->pressed = 0;
    s->armed = 1;
    // The record is attached after everything that can fail, so a refused creation leaves no
    // pointer to a deleted record.
    ZR2CTL_SetWindowData(w, s);
    Slides().insert(w);
    return 0;
  }
  Slide* s = Rec(w);
  // Covers messages that arrive before kCreate has attached a record or after kDestroy has
  // detached it.
  if (!s) return ui::DefaultWindowProc(w, m, wp, lp);
  ui::LResult result = 0;
  if (zr2ctl::CommonMessage(*s, m, wp, lp, &result, [s](plat::gfx::Canvas& dc) { Paint(dc, *s); })) return result;
  const bool console = ZR2CTL_GetConsoleMode() != 0;
  switch (m) {
    case ui::msg::kDestroy:
      // The cleanup needs the live record, so it comes first; the lookup entry and window data go
      // before the delete so that neither leads to freed memory.
      zr2ctl::LetGoOfEverything(*s);
      Slides().erase(w);
      ZR2CTL_SetWindowData(w, nullptr);
      delete s;
      return 0;
    case ui::msg::kLButtonDown:
    case ui::msg::kLButtonDblClk:
      if (console) {
        ConsolePress(*s, -1, m == ui::msg::kLButtonDown);
        return 0;
      }
      if (m == ui::msg::kLButtonDblClk) {
        // The first click of the pair has already run as a normal press and release. The button-up
        // after this one finds pressed at 0, so Release does nothing.
        if (s->active) SetByOperator(*s, s->model.default_value);
        return 0;
      }
      if (wp & ui::mouse_flags::kControl) {
        TypedEntry(*s);
      } else if (wp & ui::mouse_flags::kShift) {
        Adjust(*s);
      } else {
        ui::SetFocus(w);
        if (s->active && !s->pressed) Grab(*s, ui::ParamPoint(lp));
        return 0;
      }
      return ui::DefaultWindowProc(w, m, wp, lp);
    case ui::msg::kRButtonDown:
    case ui::msg::kRButtonDblClk:
      if (console) {
        ConsolePress(*s, 1, m == ui::msg::kRButtonDown);
        return 0;
      }
      // The second press of a double click opens no menu, and neither does a right press during a
      // drag.
      if (m == ui::msg::kRButtonDown && s->active && !s->pressed) Menu(*s, ui::ParamPoint(lp));
      return 0;
    case ui::msg::kMButtonDown:
      TypedEntry(*s);
      return ui::DefaultWindowProc(w, m, wp, lp);
    case ui::msg::kLButtonUp:
    case ui::msg::kRButtonUp:
    case ui::msg::kMButtonUp:
    case ui::msg::kCancelMode:
      // Testing direction as well ends a console press whose button is let go after console mode
      // was switched off.
      if (console || s->direction != 0) zr2ctl::ConsoleRelease(*s);
      // Letting go of the right or middle button does not end a drag made with the left one.
      if (m == ui::msg::kLButtonUp || m == ui::msg::kCancelMode) Release(*s);
      return 0;
    case ui::msg::kMouseMove:
      if (!console) Moved(*s, ui::ParamPoint(lp), wp);
      return 0;
    case ui::msg::kMouseWheel: {
      ui::SetFocus(w);
      if (!s->active) return 0;
      // The distance is the signed upper half of the parameter, so the cast to 16 bits keeps
      // downward turns negative.
      const int delta = static_cast<std::int16_t>((wp >> 16) & 0xFFFF);
      // A turn of 120 gives -5, which Step makes +5 on a vertical slider and leaves at -5 on a
      // horizontal one. Integer division drops turns smaller than 24.
      Step(*s, delta * -5 / 120);
      HandOver(*s);
      return 0;
    }
    case ui::msg::kTimer:
      if (wp == zr2ctl::kTimerSlide) zr2ctl::ControlTimer(*s, [s](int n) { Step(*s, n); }, [s] { return Info(*s); });
      return 0;
    case ui::msg::kKeyDown: {
      const int key = static_cast<int>(wp);
      if (key == ui::key::kInsert) TypedEntry(*s);
      else if (const int n = ArrowSteps(*s, key); n != 0) StepValue(*s, n);
      return 0;
    }
    case ui::msg::kCommand: return Command(*s, static_cast<unsigned>(wp & 0xFFFF), lp);
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}
