#pragma once
// A serial port that is not open (missing at the start, hung up, failed) is tried again
// about once a period, never more often however often the main loop asks. The period is
// the setting "Port reopen ms" of the key "Deskora" (1000 by default), which scenarios
// shorten. GUI thread only.
#include <chrono>

#include "platform/sys/clock.h"

class PortReopen {
 public:
  // The port is not open: the next try is one period from now.
  void Schedule();
  // The port is open, or is not wanted: no try is due.
  void Stop() { scheduled_ = false; }
  // Whether a try is due now. A due try is taken: the next waits for another Schedule.
  bool TakeDue();
  bool Scheduled() const { return scheduled_; }

 private:
  bool scheduled_ = false;
  plat::sys::SteadyTime at_{};
};

// The period between two tries.
std::chrono::milliseconds PortReopen_Period();
