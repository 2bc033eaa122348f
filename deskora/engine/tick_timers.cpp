/*
 * Keeps a table of atomic countdowns and a free-running counter, which a periodic thread lowers
 * and advances once a tick. Callers work in milliseconds, and the setters and getters convert to
 * and from whole ticks. Static initialization hooks Timer_Get and Timer_Set into the model's
 * hardware port, so the model can use them without calling this code by name.
 */
#include "deskora/engine/tick_timers.h"

#include <array>
#include <atomic>
#include <chrono>

#include "deskora/model/console_state.h"
#include "deskora/model/hardware_port.h"
#include "platform/sys/timer.h"

namespace {

// Zero until started: every countdown reads expired, as before the first start.
std::array<std::atomic<std::int32_t>, kTimerEntries> g_entries{};
std::atomic<std::uint32_t> g_counter{0};
bool g_started = false;
plat::sys::SteadyTime g_tick_origin{};  // the ticks fall due at origin + k x 55 ms

plat::sys::PeriodicTimer& PeriodicTick() {
  static plat::sys::PeriodicTimer timer;
  return timer;
}

constexpr std::array<int, 20> kMeterHoldMs = {55,  65,  80,   100,  120,  150,  200,  250,  300,  400,
                                              500, 700, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 10000};

bool InTable(int index) { return index >= 0 && index < kTimerEntries; }

}  // namespace

void Timer_Tick() {
  for (auto& entry : g_entries) {
    // A failed exchange reloads v, so the loop also ends when the entry has meanwhile been set to
    // 0 or -1.
    std::int32_t v = entry.load(std::memory_order_relaxed);
    // A concurrent Timer_Set wins: the decrement only lands on the value it read.
    while (v > 0 && !entry.compare_exchange_weak(v, v - 1, std::memory_order_relaxed)) {
    }
  }
  g_counter.fetch_add(1, std::memory_order_relaxed);
}

void Timer_Start() {
  if (g_started) return;
  // Without the periodic thread the countdowns never move: nothing could wait on them.
  g_tick_origin = plat::sys::SteadyNow();
  const auto started = PeriodicTick().Start(std::chrono::milliseconds(kTickMs), [] { Timer_Tick(); });
  // g_started stays false on failure, so a later call tries again.
  if (!started.ok()) return;
  Timer_Reset();
  g_started = true;
}

void Timer_Stop() {
  if (!g_started) return;
  PeriodicTick().Stop();
  g_started = false;
}

bool Timer_IsStarted() { return g_started; }

int Timer_MsToNextTick() {
  if (!g_started) return kTickMs;
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(plat::sys::SteadyNow() - g_tick_origin);
  // At 120 ms after the origin, 120 % 55 is 10, which leaves 45 ms; exactly on a tick the result
  // is 55, not 0.
  return kTickMs - static_cast<int>(since.count() % kTickMs);
}

int Timer_MeterHoldMs(int entry) {
  if (entry < 0) entry = 0;
  if (entry > 19) entry = 19;
  return kMeterHoldMs[static_cast<std::size_t>(entry)];
}

void Timer_Reset() {
  for (int i : {1, 8, 11, 14, 18}) Timer_Set(i, -1);
  for (int n = 0; n < kFaderCounters; ++n) g_entries[FaderHoldTimer(n)].store(0, std::memory_order_relaxed);
  const int entry = State_GetAt(StateKey::MeterTimes, 0, 0, 0);
  // Entry 12 holds 1000 ms, so 1500 ms is set, which is stored as 27 ticks.
  Timer_Set(kTimerMeterHold, Timer_MeterHoldMs(entry) * 3 / 2);
}

int Timer_Set(int index, int ms) {
  if (!InTable(index)) return -1;
  // The division drops the remainder: 120 ms is stored as 2 ticks and reads back as 110. -1 is
  // kept apart because -1 / 55 would give 0, which means expired rather than stopped.
  const std::int32_t ticks = ms == -1 ? -1 : ms / kTickMs;
  g_entries[static_cast<std::size_t>(index)].store(ticks, std::memory_order_relaxed);
  return ticks;
}

int Timer_Get(int index) {
  if (!InTable(index)) return -1;
  const std::int32_t ticks = g_entries[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
  return ticks == -1 ? -1 : ticks * kTickMs;
}

void Timer_SetCounter(int ms) {
  g_counter.store(static_cast<std::uint32_t>(ms / kTickMs), std::memory_order_relaxed);
}

int Timer_GetCounter() {
  // Multiplied as unsigned, so a large count wraps instead of overflowing a signed int.
  return static_cast<int>(g_counter.load(std::memory_order_relaxed) * static_cast<std::uint32_t>(kTickMs));
}

namespace {
// The model reaches the timers through its hardware port.
const bool g_model_port_here = [] {
  HardwarePort& port = Hardware_Port();
  port.timer_get = Timer_Get;
  port.timer_set = Timer_Set;
  return true;
}();
}  // namespace
