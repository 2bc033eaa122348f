// The profiler's stopwatch slots.
#include "deskora/windows/timing.h"

#include <array>
#include <chrono>

#include "platform/sys/clock.h"

namespace {
constexpr int kSlots = 64;
std::array<plat::sys::SteadyTime, kSlots> g_last{};
}  // namespace

std::int32_t Timing_SlotElapsedMs(int slot) {
  if (slot < 0 || slot >= kSlots) return 0;
  const plat::sys::SteadyTime now = plat::sys::SteadyNow();
  auto& last = g_last[static_cast<std::size_t>(slot)];
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
  last = now;
  // Kept as the 32-bit count the graphs take.
  return static_cast<std::int32_t>(ms);
}

void Timing_ResetSlotsForTest() { g_last.fill(plat::sys::SteadyTime{}); }
