#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include <signal.h>

#include "platform/api.h"

namespace plat::sys {

// TERM, INT and HUP (the display's loss comes as a hang-up) taken by one thread of the
// program's own, so that a quit on a signal runs the program's own close on its own
// threads. Made first in main: every thread started later inherits the block.
//
// A signal before Watch ends the program at once with 0: it has opened nothing of its own
// yet (a start held by a display that does not answer). The first signal after it calls
// `on_stop` once, unless the program is already ending. A later one ends a quit that has
// run longer than `grace` at once, with 128 + the signal: a quit that hangs still ends,
// while a shut-down's TERM and HUP, sent together, leave the quit to finish its work.
class PLAT_API StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // No grace ends: a later signal calls nothing.
  static constexpr std::chrono::milliseconds kNoEnd = std::chrono::milliseconds::max();
  void Watch(std::function<void()> on_stop, std::chrono::milliseconds grace);
  // The program ends by its own way: a signal from here on calls nothing.
  void End();

 private:
  void Run();

  sigset_t set_{};
  std::atomic<bool> ending_{false};
  std::mutex mutex_;
  std::function<void()> on_stop_;  // empty until Watch
  std::chrono::milliseconds grace_{kNoEnd};
  std::thread thread_;
};

// Makes the running program's folder the current one (its files are named relative to it);
// the program's path, empty when it cannot be read.
PLAT_API std::filesystem::path EnterOwnFolder();

}  // namespace plat::sys
