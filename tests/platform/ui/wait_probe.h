#pragma once
// A display that does nothing but act when a loop has run out of work and waits: a test
// can then see what the loop did before going idle (whether it ran the idle handler).
// Installed for its lifetime, on the real clock.

#include <functional>
#include <utility>

#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"

namespace plat::ui {

class WaitProbe : public Presenter {
 public:
  explicit WaitProbe(std::function<void()> on_wait) : on_wait_(std::move(on_wait)) {
    UseVirtualClock(false);
    SetHeadless(false);
    SetPresenter(this);
  }
  ~WaitProbe() override {
    SetPresenter(nullptr);
    SetHeadless(true);
  }
  WaitProbe(const WaitProbe&) = delete;
  WaitProbe& operator=(const WaitProbe&) = delete;

  void Pump() override {}
  void Present() override {}
  // The first wait acts; a loop still waiting after that is stopped instead of hanging.
  void Wait(int) override {
    if (++waits_ == 1) {
      if (on_wait_) on_wait_();
    } else if (waits_ > 100) {
      Terminate(1);
    }
  }
  void Wake() override {}
  void WarpPointer(Point) override {}

  int waits() const { return waits_; }

 private:
  std::function<void()> on_wait_;
  int waits_ = 0;
};

}  // namespace plat::ui
