// The profiler's stopwatch slots and task brackets.
#include "deskora/engine/timing.h"

#include <array>
#include <cassert>
#include <utility>

#include "platform/sys/clock.h"

namespace {
// Durations above this are a task held up by a modal box, not work: they count as 0.
constexpr std::int64_t kLongestTaskMs = 100000;
constexpr int kPixelsPerMs = 1;

struct Profiler {
  std::function<std::int64_t()> counter;  // empty: the platform's
  // 0 means not asked for yet; Frequency fills it in on first use.
  std::int64_t frequency = 0;
  std::array<std::optional<std::int64_t>, kTimingSlots> slots{};  // empty: never read
  std::int64_t last_result = 0;  // of the last slot read
  std::array<std::int64_t, kTimingTasks> starts{};
  std::array<std::int64_t, kTimingTasks> stops{};
  std::int64_t duration = 0;
  std::array<TimingTaskFigures, kTimingTasks> figures{};
  std::int64_t origin = 0;
  std::int32_t armed = 1;
};

const TimingView* g_view = nullptr;

Profiler& P() {
  static Profiler p;
  return p;
}

std::int64_t Now() { return P().counter ? P().counter() : plat::sys::PerformanceCounter(); }

std::int64_t Frequency() {
  Profiler& p = P();
  if (p.frequency == 0) p.frequency = plat::sys::PerformanceFrequency();
  return p.frequency;
}

std::int64_t TicksPerMs() {
  // Whole counts only: a frequency of 1,000,000,000 gives 1,000,000 counts per millisecond.
  const std::int64_t t = Frequency() / 1000;
  assert(t >= 1);
  return t < 1 ? 1 : t;  // a counter slower than 1 kHz still never divides by 0
}
}  // namespace

std::optional<std::int32_t> Timing_SlotElapsedMs(int slot) {
  if (slot < 0 || slot >= kTimingSlots) return std::nullopt;
  Profiler& p = P();
  const std::int64_t now = Now();
  auto& previous = p.slots[static_cast<std::size_t>(slot)];
  // Reading and restarting share one counter value, so no time falls between two successive
  // intervals. The part of a millisecond cut off by the division below is not carried into the
  // next one.
  const std::optional<std::int64_t> started = std::exchange(previous, now);
  if (!started) return std::nullopt;
  p.last_result = (now - *started) / TicksPerMs();
  // Kept as the 32-bit count the graphs take.
  return static_cast<std::int32_t>(p.last_result);
}

void Timing_Task(int task, int on) {
  if (task < 0 || task >= kTimingTasks) return;
  Profiler& p = P();
  const auto t = static_cast<std::size_t>(task);
  if (on != 0) {
    // A second start before the stop replaces the first, so the duration runs from the latest
    // start.
    p.starts[t] = Now();
    return;
  }
  p.stops[t] = Now();
  std::int64_t d = (p.stops[t] - p.starts[t]) / TicksPerMs();
  if (d > kLongestTaskMs) d = 0;
  p.duration = d;
  TimingTaskFigures& f = p.figures[t];
  // A minimum of 0 counts as none yet, which is how Timing_ResetFigures leaves it: after that,
  // runs of 7 and 5 ms give a minimum of 7, then 5.
  if (f.minimum > d || f.minimum == 0) f.minimum = d;
  if (f.maximum < d) f.maximum = d;
  f.now = d;
  // Called last, so the view gets figures that already include this run.
  if (g_view) g_view->task_timed(task, f, p.starts[t], p.stops[t]);
}

void Timing_Trigger() {
  Profiler& p = P();
  if (p.armed == 0) return;
  if (g_view) g_view->triggered();
  // Read after the view's callback has returned, so the time spent there comes before the origin.
  p.origin = Now();
  p.armed = 0;
}

TimingTaskFigures Timing_TaskFigures(int task) {
  if (task < 0 || task >= kTimingTasks) return {};
  return P().figures[static_cast<std::size_t>(task)];
}

void Timing_ResetFigures() {
  // The current duration is left alone, so the last run still shows after a reset.
  for (TimingTaskFigures& f : P().figures) f.minimum = f.maximum = 0;
}

void Timing_Arm() { P().armed = 1; }
bool Timing_IsArmed() { return P().armed != 0; }
std::int64_t Timing_Origin() { return P().origin; }

float Timing_TicksPerPixel() {
  // Divided as floating point, so it keeps the fraction that TicksPerMs drops.
  return static_cast<float>(Frequency()) / static_cast<float>(kPixelsPerMs * 1000);
}

void Timing_SetView(const TimingView* view) { g_view = view; }

void Timing_SetCounterForTest(std::function<std::int64_t()> counter, std::int64_t frequency) {
  Profiler& p = P();
  // Must come before the move, which may leave counter empty. Storing 0 makes Frequency ask the
  // platform again, so counter and frequency change together.
  p.frequency = counter ? frequency : 0;
  p.counter = std::move(counter);
}

void Timing_ResetSlotsForTest() { P().slots.fill(std::nullopt); }

void Timing_ResetForTest() {
  // The installed counter, its frequency and the view are kept, so a test may install them before
  // or after this call.
  Profiler& p = P();
  p.slots.fill(std::nullopt);
  p.last_result = 0;
  p.starts.fill(0);
  p.stops.fill(0);
  p.duration = 0;
  p.figures.fill(TimingTaskFigures{});
  p.origin = 0;
  p.armed = 1;
}
