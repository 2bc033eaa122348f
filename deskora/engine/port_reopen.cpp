/*
 * Holds one deadline for the next try at a port: Schedule sets it a period ahead, and TakeDue
 * reports it once it has passed, then clears it.
 */
#include "deskora/engine/port_reopen.h"

#include <algorithm>
#include <cstdint>

#include "platform/sys/settings.h"

namespace {
constexpr std::uint32_t kDefaultMs = 1000;
constexpr std::uint32_t kShortestMs = 10;
constexpr std::uint32_t kLongestMs = 60000;
}  // namespace

std::chrono::milliseconds PortReopen_Period() {
  // Read once: a try a second must not read a file each time.
  static const std::uint32_t ms =
      std::clamp(plat::sys::ReadDwordSetting("Deskora", "Port reopen ms").value_or(kDefaultMs), kShortestMs, kLongestMs);
  return std::chrono::milliseconds(ms);
}

void PortReopen::Schedule() {
  // Scheduling again before the try is due pushes the deadline back.
  scheduled_ = true;
  at_ = plat::sys::SteadyNow() + PortReopen_Period();
}

bool PortReopen::TakeDue() {
  if (!scheduled_ || plat::sys::SteadyNow() < at_) return false;
  scheduled_ = false;
  return true;
}
