/*
 * Stamps the start of the GUI thread's outermost display call and, once armed, has a thread poll
 * that stamp and run the give-up callback when the call has lasted the time-out. Calls touch only
 * atomics and the GUI thread's depth count, so they never wait for the mutex that orders arming,
 * polling and stopping. Stop, which the destructor also calls, ends the thread and rules out a
 * later Arm.
 */
#include "platform/present/display_watch.h"

#include <algorithm>

namespace plat::ui::present {

DisplayWatch::DisplayWatch(std::chrono::milliseconds timeout, std::function<void()> give_up)
    : timeout_(timeout), give_up_(std::move(give_up)) {}

DisplayWatch::~DisplayWatch() { Stop(); }

DisplayWatch::Call::Call(DisplayWatch& w) : w_(w), outer_(w.depth_++ == 0) {
  // A clock that reads 0 would read as no call at all.
  if (outer_) w_.call_since_ = std::max<Clock::rep>(Clock::now().time_since_epoch().count(), 1);
}

DisplayWatch::Call::~Call() {
  --w_.depth_;
  if (outer_) w_.call_since_ = 0;
}

void DisplayWatch::Arm() {
  std::lock_guard lock(mutex_);
  if (stopped_ || armed_.exchange(true)) return;
  thread_ = std::thread([this] { Run(); });
}

void DisplayWatch::Stop() {
  std::thread thread;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    thread = std::move(thread_);
  }
  wake_.notify_all();
  // Joined with the lock released, since Run needs the mutex to see stopped_ and return.
  if (thread.joinable()) thread.join();
}

bool DisplayWatch::Check(Clock::time_point now) {
  if (gave_up_) return true;
  const Clock::rep since = call_since_.load();
  if (!armed_ || since == 0 || now - Clock::time_point(Clock::duration(since)) < timeout_) return false;
  gave_up_ = true;
  give_up_();
  return true;
}

void DisplayWatch::SetCallStartForTests(Clock::time_point since) {
  call_since_ = std::max<Clock::rep>(since.time_since_epoch().count(), 1);
}

void DisplayWatch::Run() {
  // A few looks within the time-out: the give-up follows it closely.
  const auto step = std::clamp(timeout_ / 10, std::chrono::milliseconds(5), std::chrono::milliseconds(50));
  std::unique_lock lock(mutex_);
  while (!stopped_) {
    // The mutex is held here, so give_up_ must not call Arm or Stop, which lock it.
    if (Check(Clock::now())) return;
    wake_.wait_for(lock, step);
  }
}

}  // namespace plat::ui::present
