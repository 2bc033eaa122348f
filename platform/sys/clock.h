#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/api.h"

// Clocks and sleeping, injectable: everything that waits or reads the time goes through
// the current time source, so that a test can install a virtual clock and run instantly.
namespace plat::sys {

using Duration = std::chrono::nanoseconds;
using SteadyTime = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;

class PLAT_API TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual SteadyTime Now() = 0;      // never goes back
  virtual WallTime WallNow() = 0;    // the calendar time
  virtual void SleepFor(Duration d) = 0;
  void SleepUntil(SteadyTime t) {
    const SteadyTime now = Now();
    if (t > now) SleepFor(t - now);
  }
};

// The machine's own clocks.
PLAT_API TimeSource& RealTime();

// The current time source (the real one unless a test installed another).
PLAT_API TimeSource& Time();
// Installs a time source for the whole process; null restores the real one. The source
// must outlive its installation.
PLAT_API void SetTime(TimeSource* source);

// Shorthands over Time().
PLAT_API SteadyTime SteadyNow();
PLAT_API WallTime WallNow();
PLAT_API void Sleep(Duration d);
// Milliseconds of the steady clock, wrapping at 2^32, like the system's tick count.
PLAT_API std::uint32_t TickCountMs();
// A high-resolution counter and its counts per second.
PLAT_API std::int64_t PerformanceCounter();
PLAT_API std::int64_t PerformanceFrequency();

// A clock that only moves when told to. Sleeping on it moves it forward by the sleep.
// Timers started on it (timer.h) fire inside Advance, on the advancing thread, in
// deadline order, each at its exact deadline. The clock must outlive its timers.
class PLAT_API VirtualClock : public TimeSource {
 public:
  VirtualClock();
  explicit VirtualClock(WallTime wall_start);
  ~VirtualClock() override;

  SteadyTime Now() override;
  WallTime WallNow() override;
  void SleepFor(Duration d) override;  // Advance(d)

  // Moves the time forward by `d`, firing every timer that falls due on the way.
  void Advance(Duration d);

  // Used by the timers: a callback at `deadline`, then every `period` (zero: once).
  // Returns an id for Cancel. A canceled timer never fires again once Cancel returns,
  // unless Cancel is called from inside its own callback, which is allowed.
  std::uint64_t Schedule(SteadyTime deadline, Duration period, std::function<void()> fire);
  void Cancel(std::uint64_t id);
  std::size_t scheduled() const;

 private:
  struct Timer {
    std::function<void()> fire;
    bool canceled = false;  // under mutex_
  };
  struct Entry {
    std::uint64_t id;
    SteadyTime deadline;
    Duration period;
    std::shared_ptr<Timer> timer;
  };
  mutable std::mutex mutex_;
  std::recursive_mutex firing_;  // held while a callback runs, so Cancel can wait for it
  SteadyTime now_;
  WallTime wall_start_;
  SteadyTime start_;
  std::vector<Entry> entries_;
  std::uint64_t next_id_ = 1;
};

// Installs a time source for a scope (tests).
class ScopedTime {
 public:
  explicit ScopedTime(TimeSource& source) { SetTime(&source); }
  ~ScopedTime() { SetTime(nullptr); }
  ScopedTime(const ScopedTime&) = delete;
  ScopedTime& operator=(const ScopedTime&) = delete;
};

}  // namespace plat::sys
