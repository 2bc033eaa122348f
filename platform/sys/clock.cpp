/*
 * Routes time reads and sleeps through one process-wide source pointer, with the machine's clocks
 * standing in while the pointer is null. The free functions look the source up on each call, so a
 * swap takes effect at the next call. The virtual clock keeps its pending timers in an unsorted
 * list and fires them from the thread that advances it. Its mutex_ guards the time and the list,
 * while firing_ is held around a callback.
 */
#include "platform/sys/clock.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace plat::sys {
namespace {

class Real final : public TimeSource {
 public:
  SteadyTime Now() override { return std::chrono::steady_clock::now(); }
  WallTime WallNow() override { return std::chrono::system_clock::now(); }
  void SleepFor(Duration d) override {
    if (d > Duration::zero()) std::this_thread::sleep_for(d);
  }
};

// Allocated once and never deleted, so code running during static destruction can still read the
// time.
Real& real() {
  static Real* r = new Real;
  return *r;
}

std::atomic<TimeSource*>& current() {
  static std::atomic<TimeSource*> c{nullptr};
  return c;
}

}  // namespace

TimeSource& RealTime() { return real(); }

TimeSource& Time() {
  TimeSource* t = current().load(std::memory_order_acquire);
  return t != nullptr ? *t : real();
}

void SetTime(TimeSource* source) { current().store(source, std::memory_order_release); }

SteadyTime SteadyNow() { return Time().Now(); }
WallTime WallNow() { return Time().WallNow(); }
void Sleep(Duration d) { Time().SleepFor(d); }

std::uint32_t TickCountMs() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(SteadyNow().time_since_epoch());
  // The cast keeps the low 32 bits: 4'294'967'300 ms reads as 4, so compare two ticks by unsigned
  // subtraction.
  return static_cast<std::uint32_t>(ms.count());
}

std::int64_t PerformanceCounter() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyNow().time_since_epoch())
      .count();
}

std::int64_t PerformanceFrequency() { return 1'000'000'000; }

// ---- VirtualClock ----

VirtualClock::VirtualClock()
    : VirtualClock(WallTime(std::chrono::seconds(1'767'225'600))) {}  // 2026-01-01 00:00 UTC

// Steady time starts at one hour, so the first TickCountMs is 3'600'000. start_ copies now_ and
// relies on now_ being declared before it.
VirtualClock::VirtualClock(WallTime wall_start)
    : now_(SteadyTime(std::chrono::hours(1))), wall_start_(wall_start), start_(now_) {}

VirtualClock::~VirtualClock() = default;

SteadyTime VirtualClock::Now() {
  std::lock_guard lock(mutex_);
  return now_;
}

WallTime VirtualClock::WallNow() {
  std::lock_guard lock(mutex_);
  return wall_start_ + std::chrono::duration_cast<WallTime::duration>(now_ - start_);
}

void VirtualClock::SleepFor(Duration d) { Advance(d); }

void VirtualClock::Advance(Duration d) {
  std::unique_lock lock(mutex_);
  // A negative step counts as zero, which still fires timers already due.
  const SteadyTime target = now_ + std::max(d, Duration::zero());
  for (;;) {
    auto due = std::min_element(entries_.begin(), entries_.end(),
                                [](const Entry& a, const Entry& b) {
                                  return a.deadline != b.deadline ? a.deadline < b.deadline
                                                                  : a.id < b.id;
                                });
    if (due == entries_.end() || due->deadline > target) break;
    // With a 10 ms period, advancing 25 ms from the start fires at 10 and 20 and leaves 30
    // pending.
    now_ = due->deadline;
    auto timer = due->timer;
    if (due->period > Duration::zero())
      due->deadline += due->period;
    else
      entries_.erase(due);
    // The entry is updated before this, because a callback may call Schedule or Cancel, which need
    // mutex_ and can invalidate `due`. The shared_ptr copy keeps the callback alive.
    lock.unlock();
    {
      std::lock_guard firing(firing_);
      bool canceled;
      {
        std::lock_guard check(mutex_);
        // A repeating timer may have been canceled since mutex_ was released.
        canceled = timer->canceled;
      }
      if (!canceled) timer->fire();
    }
    lock.lock();
  }
  now_ = target;
}

std::uint64_t VirtualClock::Schedule(SteadyTime deadline, Duration period,
                                     std::function<void()> fire) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = next_id_++;
  auto timer = std::make_shared<Timer>();
  timer->fire = std::move(fire);
  entries_.push_back(Entry{id, deadline, period, std::move(timer)});
  return id;
}

// Don't call this holding a lock that a running callback needs: it waits for whichever callback is
// running, not just this timer's.
void VirtualClock::Cancel(std::uint64_t id) {
  {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) {
      if (e.id != id) return false;
      e.timer->canceled = true;
      return true;
    });
  }
  // Wait for a callback that is running now (on another thread) to end.
  std::lock_guard firing(firing_);
}

std::size_t VirtualClock::scheduled() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace plat::sys
