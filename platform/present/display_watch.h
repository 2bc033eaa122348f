#pragma once

// A quit must not wait for a display that has stopped answering (its server stopped, a
// network display cut off): once a quit is pending, a call into the display that has not
// returned within the time-out is taken as the display's loss, which the quit already
// survives. Until a quit is pending a slow display is only slow.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/api.h"

namespace plat::ui::present {

class PLAT_API DisplayWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // `give_up` runs once, on the watch's own thread, while the call it gave up on is still
  // blocked: it must end that call (not call into the display itself).
  DisplayWatch(std::chrono::milliseconds timeout, std::function<void()> give_up);
  ~DisplayWatch();
  DisplayWatch(const DisplayWatch&) = delete;
  DisplayWatch& operator=(const DisplayWatch&) = delete;

  // The GUI thread's calls into the display, for as long as the object lives; nested ones
  // count as the outermost.
  class Call {
   public:
    explicit Call(DisplayWatch& w);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    DisplayWatch& w_;
    bool outer_;
  };

  // Any thread: a quit is pending; the watch runs on a thread of its own from here on.
  void Arm();
  // The watch ends (the display is closed); no give-up begins after this returns.
  void Stop();

  // One look: gives up when armed and a call has lasted the time-out at `now`. True when it
  // gave up (now or before). The watch's thread looks every few tens of milliseconds.
  bool Check(Clock::time_point now);
  // Arms without starting the thread: tests then look themselves.
  void ArmForTests() { armed_ = true; }
  // The call now in progress began at `since` (tests).
  void SetCallStartForTests(Clock::time_point since);

 private:
  void Run();

  const std::chrono::milliseconds timeout_;
  const std::function<void()> give_up_;
  std::atomic<bool> armed_{false};
  std::atomic<bool> gave_up_{false};
  std::atomic<Clock::rep> call_since_{0};  // 0: no call in progress
  int depth_ = 0;                          // GUI thread only
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace plat::ui::present
