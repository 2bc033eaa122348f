#pragma once

// Inside the control library: what the knob and the slider do alike, written once over
// their window records (both name the fields these read the same way: self, parent, x, y,
// width, height, style, target, active, focus, pressed, timer, armed, ticks, direction).

#include <cstdint>

#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_adjust.h"
#include "plugins/framework/zr2ctl_control.h"
#include "plugins/framework/zr2ctl_draw.h"

namespace zr2ctl {

// The window of a knob or slider: a visible tab-stop child, shown and painted at once.
// `creation` is the record the control copies at its creation.
ZR2CTL_Window CreateControlWindow(const char* window_class, ZR2CTL_Window parent, unsigned id,
                                  const plat::gfx::Rect& rect, const void* creation);

// A grab: with a latency set, mouse moves count only once timer `timer_id` has fired.
template <class R>
void StartLatency(R& r, unsigned timer_id) {
  const std::uint32_t latency = ZR2CTL_GetOptions().rot_latency;
  if (latency == 0) {
    r.armed = 1;
    return;
  }
  if (r.timer == 0 && plat::ui::SetTimer(r.self, timer_id, static_cast<int>(latency))) r.timer = timer_id;
  r.armed = 0;
}

// Console mode: a press steps once and repeats with timer `timer_id` while held.
template <class R, class Step, class Text>
void ConsolePress(R& r, unsigned timer_id, int direction, bool touch, Step&& step, Text&& text) {
  if (!r.active) return;
  plat::ui::SetCapture(r.self);
  if (touch) NotifyTouch(r.target, r.style);
  step(direction);
  InfoShowBeside(r.self, r.x, r.y, r.width, r.height, text());
  r.direction = direction;
  r.ticks = 0;
  if (r.timer == 0 && plat::ui::SetTimer(r.self, timer_id, kConsoleRepeatMs)) r.timer = timer_id;
}

template <class R>
void ConsoleRelease(R& r) {
  if (r.direction == 0) return;
  if (plat::ui::GetCapture() == r.self) plat::ui::ReleaseCapture();
  if (r.timer) plat::ui::KillTimer(r.self, r.timer);
  r.timer = 0;
  r.direction = 0;
  NotifyRelease(r.target, r.style);
  InfoLetGo();
}

// The control's timer: the console repeat while a press is held, else the end of a
// grab's latency.
template <class R, class Step, class Text>
void ControlTimer(R& r, Step&& step, Text&& text) {
  if (r.direction != 0) {
    if (const int n = ConsoleRepeatSteps(r.ticks); n > 0) {
      step(n * r.direction);
      InfoUpdate(text());
    }
    ++r.ticks;
    return;
  }
  if (r.timer) plat::ui::KillTimer(r.self, r.timer);
  r.timer = 0;
  r.armed = 1;
}

// Commands 1 and 2: active or not, repainted when it changes.
template <class R>
void Highlight(R& r, unsigned code) {
  const int on = code == ZR2CTL_CMD_HIGHLIGHT_ON ? 1 : 0;
  if (on == r.active) return;
  r.active = on;
  plat::ui::Invalidate(r.self, nullptr, false);
}

// What belongs to a control goes before its record: its precision popup, an open popup
// menu, its timer, the mouse and the info box.
template <class R>
void LetGoOfEverything(R& r) {
  ZR2CTL_AdjustCloseFor(r.self);
  CloseOpenMenu();
  if (r.timer) plat::ui::KillTimer(r.self, r.timer);
  if (plat::ui::GetCapture() == r.self) plat::ui::ReleaseCapture();
  if (r.pressed || r.direction != 0) InfoLetGo();
}

inline bool IsKeyMessage(unsigned m) {
  namespace msg = plat::ui::msg;
  return m == msg::kKeyDown || m == msg::kKeyUp || m == msg::kSysKeyDown || m == msg::kSysKeyUp;
}

// The messages a knob and a slider handle alike; true when `m` was one of them, its answer
// in *result. `paint` draws the control on a canvas.
template <class R, class Paint>
bool CommonMessage(R& r, unsigned m, plat::ui::WParam wp, plat::ui::LParam lp, plat::ui::LResult* result,
                   Paint&& paint) {
  namespace ui = plat::ui;
  *result = 0;
  if (IsKeyMessage(m) && (r.style & ZR2CTL_STYLE_FORWARD_KEYS)) {
    ui::PostMessage(r.parent, m, wp, lp);
    return true;
  }
  switch (m) {
    case ui::msg::kClose: ui::DestroyWindow(r.self); return true;
    case ui::msg::kEraseBackground: *result = 1; return true;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(r.self);
      if (ps.canvas) paint(*ps.canvas);
      ui::EndPaint(r.self);
      return true;
    }
    case ui::msg::kSetFocus:
    case ui::msg::kKillFocus:
      r.focus = m == ui::msg::kSetFocus ? 1 : 0;
      ui::Invalidate(r.self, nullptr, false);
      return true;
    case ui::msg::kMouseActivate:
      if (ui::GetFocus() != r.self) ui::SetFocus(r.self);
      *result = ui::DefaultWindowProc(r.self, m, wp, lp);
      return true;
    case ui::msg::kKeyDown: {
      const int key = static_cast<int>(wp);
      if (key != ui::key::kTab && key != ui::key::kEscape) return false;
      ui::PostMessage(r.parent, m, wp, lp);
      return true;
    }
    case ui::msg::kCommand:
      switch (wp & 0xFFFF) {
        case ZR2CTL_CMD_HIGHLIGHT_ON:
        case ZR2CTL_CMD_HIGHLIGHT_OFF: Highlight(r, static_cast<unsigned>(wp & 0xFFFF)); return true;
        case ZR2CTL_CMD_GETVALUE: *result = static_cast<ui::LResult>(ZR2CTL_FloatBits(r.model.value)); return true;
        default: return false;
      }
    default: return false;
  }
}

}  // namespace zr2ctl
