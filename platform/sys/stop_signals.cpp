#include "platform/sys/stop_signals.h"

#include <pthread.h>

#include <filesystem>
#include <system_error>

namespace plat::sys {

StopSignals::StopSignals() {
  sigemptyset(&set_);
  sigaddset(&set_, SIGTERM);
  sigaddset(&set_, SIGINT);
  sigaddset(&set_, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &set_, nullptr);
}

StopSignals::~StopSignals() { End(); }

void StopSignals::Watch(std::function<void()> on_stop) {
  thread_ = std::thread([this, on_stop = std::move(on_stop)] {
    int sig = 0;
    sigwait(&set_, &sig);
    if (!ending_) on_stop();
  });
}

void StopSignals::End() {
  ending_ = true;
  if (!thread_.joinable()) return;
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
