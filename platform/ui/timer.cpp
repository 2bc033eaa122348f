/*
 * Each timer component owns a popup window and turns that window's kTimer messages into on_timer
 * calls; a table from window id to component leads the static window procedure back to its object.
 */
#include "platform/ui/timer.h"

#include <unordered_map>

#include "platform/ui/window.h"

namespace plat::ui {

// ---- Timer ----

namespace {
std::unordered_map<WindowId, Timer*>& Timers() {
  // Allocated once and not freed, so a timer destroyed while statics go away still finds the
  // table.
  static auto* m = new std::unordered_map<WindowId, Timer*>;
  return *m;
}
}  // namespace

Timer::Timer() {
  CreateParams p;
  p.class_name = "FormControl";
  p.style = style::kPopup | style::kNoActivate;
  window_ = CreateWindowFor(sys::ThisModule(), p);
  if (window_) {
    Timers()[window_] = this;
    SetWindowProc(window_, &Timer::Proc);
  }
  Update();
}

Timer::~Timer() {
  if (window_) {
    Timers().erase(window_);
    DestroyWindow(window_);
  }
}

LResult Timer::Proc(WindowId w, unsigned m, WParam wp, LParam lp) {
  if (m == msg::kTimer) {
    auto it = Timers().find(w);
    if (it != Timers().end() && it->second->on_timer) it->second->on_timer();
    return 0;
  }
  return DefaultWindowProc(w, m, wp, lp);
}

void Timer::Update() {
  if (!window_) return;
  // SetTimer on a timer already running sets it due afresh, so a new interval counts from now.
  if (enabled_ && interval_ > 0) SetTimer(window_, 1, interval_);
  else KillTimer(window_, 1);
}

void Timer::SetEnabled(bool on) {
  if (on == enabled_) return;  // enabling a running timer does not restart it
  enabled_ = on;
  Update();
}

void Timer::SetInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms;
  Update();
}

}  // namespace plat::ui
