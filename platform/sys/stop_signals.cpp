/*
 * Blocks TERM, INT and HUP, then takes them with sigwait on one thread, so the stop callback runs
 * as ordinary code and not inside a signal handler. The mask is set before that thread starts, so
 * it inherits the block. Watch hands it the callback and grace under the mutex, and End wakes and
 * joins it. A separate helper changes the current folder to the executable's.
 */
#include "platform/sys/stop_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <system_error>

namespace plat::sys {

StopSignals::StopSignals() {
  sigemptyset(&set_);
  sigaddset(&set_, SIGTERM);
  sigaddset(&set_, SIGINT);
  sigaddset(&set_, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &set_, nullptr);
  thread_ = std::thread([this] { Run(); });
}

StopSignals::~StopSignals() { End(); }

void StopSignals::Watch(std::function<void()> on_stop, std::chrono::milliseconds grace) {
  std::lock_guard lock(mutex_);
  on_stop_ = std::move(on_stop);
  grace_ = grace;
}

void StopSignals::Run() {
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> first;
  for (;;) {
    int sig = 0;
    if (sigwait(&set_, &sig) != 0) continue;
    if (ending_) return;
    std::function<void()> on_stop;
    std::chrono::milliseconds grace;
    {
      std::lock_guard lock(mutex_);
      on_stop = on_stop_;
      grace = grace_;
    }
    if (!on_stop) ::_exit(0);
    if (!first) {
      first = Clock::now();
      on_stop();
    } else if (grace != kNoEnd && Clock::now() - *first > grace) {
      ::_exit(128 + sig);
    }
  }
}

void StopSignals::End() {
  ending_ = true;
  if (!thread_.joinable()) return;
  // The thread may be asleep in sigwait, so a signal sent to it alone wakes it to see ending_,
  // which was set beforehand.
  pthread_kill(thread_.native_handle(), SIGTERM);
  thread_.join();
}

std::filesystem::path EnterOwnFolder() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  std::filesystem::current_path(self.parent_path(), ec);
  return self;
}

}  // namespace plat::sys
