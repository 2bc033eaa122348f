#pragma once

// The timer component.

#include "platform/api.h"
#include "platform/ui/form.h"

namespace plat::ui {

// Fires on_timer every interval while enabled. Enabling it while it runs does not restart
// it; a new interval does.
class PLAT_API Timer {
 public:
  Timer();
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  int interval() const { return interval_; }
  void SetInterval(int ms);
  NotifyEvent on_timer;

 private:
  static LResult Proc(WindowId w, unsigned m, WParam wp, LParam lp);
  void Update();
  WindowId window_ = kNoWindow;
  bool enabled_ = true;
  int interval_ = 1000;
};

}  // namespace plat::ui
