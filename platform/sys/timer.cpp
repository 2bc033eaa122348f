/*
 * Runs callbacks periodically or once, either on a thread from the launcher or as an event
 * scheduled on a VirtualClock, chosen by the type of the clock given. The threads wait on a
 * condition variable until a steady-clock deadline; Stop and Cancel cut that wait short by setting
 * a flag under the mutex, then join. Each Start first ends the earlier run, so the callback and
 * flags are replaced with no old thread using them.
 */
#include "platform/sys/timer.h"

#include "platform/sys/thread_launcher.h"

#include <sys/prctl.h>

#include <algorithm>

namespace plat::sys {
namespace {

// Wake-ups as close to the deadline as the kernel allows (the default slack is 50 us).
void TightenTimerSlack() { ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

}  // namespace

// ---- PeriodicTimer ----

TickPlan PlanNextTick(SteadyTime next, SteadyTime now, Duration period) {
  TickPlan plan;
  plan.next = next;
  if (now < next) return plan;
  plan.catch_up = true;
  plan.next += period;
  if (now >= plan.next) {
    // With a period of 10 ms, next at 20 and now at 47, the catch-up tick stands for 20 and
    // plan.next becomes 30. Then behind is 17 / 10 + 1 = 2, so 30 and 40 are skipped and the wait
    // is for 50.
    const auto behind = (now - plan.next) / period + 1;
    plan.next += behind * period;
    plan.skipped = static_cast<std::uint64_t>(behind);
  }
  return plan;
}

PeriodicTimer::~PeriodicTimer() { Stop(); }

Status PeriodicTimer::Start(Duration period, Callback callback, TimeSource& clock) {
  // A zero period would make PlanNextTick divide by zero.
  if (period <= Duration::zero()) return Error{"A periodic timer needs a period above zero"};
  if (!callback) return Error{"A periodic timer needs a callback"};
  Stop();
  callback_ = std::move(callback);
  ticks_ = 0;
  catch_ups_ = 0;
  skipped_ = 0;
  running_ = true;
  if (auto* v = dynamic_cast<VirtualClock*>(&clock)) {
    virtual_ = v;
    virtual_id_ = v->Schedule(v->Now() + period, period, [this] { Fire(); });
    return {};
  }
  stop_ = false;
  const SteadyTime start = std::chrono::steady_clock::now();
  thread_ = detail::StartNormalThread([this, period, start] { Run(period, start); });
  return {};
}

void PeriodicTimer::Stop() {
  if (virtual_ != nullptr) {
    virtual_->Cancel(virtual_id_);
    virtual_ = nullptr;
  }
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  running_ = false;
}

void PeriodicTimer::Fire() {
  callback_();
  ticks_.fetch_add(1, std::memory_order_relaxed);
}

void PeriodicTimer::Run(Duration period, SteadyTime start) {
  TightenTimerSlack();
  SteadyTime next = start + period;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (wake_.wait_until(lock, next, [this] { return stop_; })) return;
    // The callback runs without the mutex, so Stop can set its flag meanwhile; the next wait tests
    // the flag before it sleeps.
    lock.unlock();
    Fire();
    const TickPlan plan = PlanNextTick(next + period, std::chrono::steady_clock::now(), period);
    if (plan.catch_up) {
      Fire();
      catch_ups_.fetch_add(1, std::memory_order_relaxed);
    }
    skipped_.fetch_add(plan.skipped, std::memory_order_relaxed);
    next = plan.next;
    lock.lock();
  }
}

// ---- OneShotTimer ----

OneShotTimer::~OneShotTimer() { Cancel(); }

void OneShotTimer::Start(Duration delay, Callback callback, TimeSource& clock) {
  Cancel();
  callback_ = std::move(callback);
  pending_ = true;
  if (auto* v = dynamic_cast<VirtualClock*>(&clock)) {
    virtual_ = v;
    virtual_id_ = v->Schedule(v->Now() + std::max(delay, Duration::zero()), Duration::zero(),
                              [this] {
                                pending_ = false;
                                if (callback_) callback_();
                              });
    return;
  }
  cancel_ = false;
  const SteadyTime deadline = std::chrono::steady_clock::now() + delay;
  thread_ = detail::StartNormalThread([this, deadline] {
    TightenTimerSlack();
    {
      std::unique_lock lock(mutex_);
      if (wake_.wait_until(lock, deadline, [this] { return cancel_; })) return;
    }
    // Cleared first, as on the virtual clock, so that pending() is already false inside the
    // callback.
    pending_ = false;
    if (callback_) callback_();
  });
}

void OneShotTimer::Cancel() {
  if (virtual_ != nullptr) {
    virtual_->Cancel(virtual_id_);
    virtual_ = nullptr;
  }
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      cancel_ = true;
    }
    wake_.notify_all();
    // A thread whose shot has fired stays joinable, so this join also collects a finished one.
    thread_.join();
  }
  pending_ = false;
}

}  // namespace plat::sys
