#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/api.h"
#include "platform/sys/clock.h"
#include "platform/sys/result.h"

// Timers whose callbacks run on a thread of their own (or, on a virtual clock, inside
// VirtualClock::Advance). A callback may only touch atomics and must return quickly;
// anything else is handed to the GUI thread.
namespace plat::sys {

// Fires every `period`, scheduled on absolute deadlines (start + k x period), so the
// error of one wake-up never adds up. A late wake-up gives at most one catch-up tick at
// once; deadlines missed beyond that are skipped, the grid kept.
class PLAT_API PeriodicTimer {
 public:
  using Callback = std::function<void()>;

  PeriodicTimer() = default;
  ~PeriodicTimer();  // Stop()
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;

  // Starts on `clock` (by default the current time source); a running timer is stopped
  // first. The first tick is one period after the start.
  Status Start(Duration period, Callback callback, TimeSource& clock = Time());
  // Returns once no callback runs and none will; not from inside the callback.
  void Stop();
  bool running() const { return running_.load(); }

  std::uint64_t ticks() const { return ticks_.load(); }      // callbacks made
  std::uint64_t catch_ups() const { return catch_ups_.load(); }  // ticks given late, at once
  std::uint64_t skipped() const { return skipped_.load(); }  // deadlines dropped

 private:
  void Run(Duration period, SteadyTime start);
  void Fire();

  Callback callback_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  VirtualClock* virtual_ = nullptr;
  std::uint64_t virtual_id_ = 0;
  std::atomic<bool> running_{false};
  std::atomic<std::uint64_t> ticks_{0}, catch_ups_{0}, skipped_{0};
};

// The periodic timer's catch-up rule, after the tick of one deadline: `next` is the
// following deadline and `now` the time after the callback. A whole period late gives one
// catch-up tick now; deadlines still behind after it are skipped.
struct TickPlan {
  bool catch_up = false;
  SteadyTime next;            // the deadline to wait for after that
  std::uint64_t skipped = 0;  // deadlines dropped
};
PLAT_API TickPlan PlanNextTick(SteadyTime next, SteadyTime now, Duration period);

// Fires once, `delay` after Start, unless canceled first.
class PLAT_API OneShotTimer {
 public:
  using Callback = std::function<void()>;

  OneShotTimer() = default;
  ~OneShotTimer();  // Cancel()
  OneShotTimer(const OneShotTimer&) = delete;
  OneShotTimer& operator=(const OneShotTimer&) = delete;

  // Starts anew (a pending shot is canceled first).
  void Start(Duration delay, Callback callback, TimeSource& clock = Time());
  // Returns once the callback has run or never will; not from inside the callback.
  void Cancel();
  bool pending() const { return pending_.load(); }

 private:
  Callback callback_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool cancel_ = false;
  VirtualClock* virtual_ = nullptr;
  std::uint64_t virtual_id_ = 0;
  std::atomic<bool> pending_{false};
};

}  // namespace plat::sys
