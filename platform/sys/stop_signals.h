#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include <signal.h>

#include "platform/api.h"

namespace plat::sys {

// TERM, INT and HUP (the display's loss comes as a hang-up) taken by one thread of the
// program's own, so that a quit on a signal runs the program's own close on its own
// threads. Made first in main: every thread started later inherits the block. The first
// signal calls `on_stop` once, unless the program is already ending.
class PLAT_API StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  void Watch(std::function<void()> on_stop);
  // The program ends by its own way: a signal from here on calls nothing.
  void End();

 private:
  sigset_t set_{};
  std::atomic<bool> ending_{false};
  std::thread thread_;
};

// Makes the running program's folder the current one (its files are named relative to it);
// the program's path, empty when it cannot be read.
PLAT_API std::filesystem::path EnterOwnFolder();

}  // namespace plat::sys
