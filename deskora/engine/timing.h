#pragma once
// The profiler: 64 stopwatch slots, and six tasks of the main loop timed from start to stop,
// shown by the activity window as minimum, current and maximum and as bars on a timeline
// after a trigger. Counter readings are plain 64-bit values: GUI thread only.
#include <cstdint>
#include <functional>
#include <optional>

inline constexpr int kTimingTasks = 6;
inline constexpr int kTimingSlots = 64;

// Task 0..5 starts (on non-zero) or ends (on 0); any other task is ignored.
void Timing_Task(int task, int on);
// Whole milliseconds of the counter since stopwatch slot 0..63 was last read; reading
// restarts it. A slot's first read only starts it and gives nothing (the counter's own
// origin is the machine's start, not a time anything waited); so does any other slot,
// which is left alone.
std::optional<std::int32_t> Timing_SlotElapsedMs(int slot);
// When armed: hides the timeline, takes the counter as its origin and disarms.
void Timing_Trigger();

// The duration shown by each task's labels (milliseconds).
struct TimingTaskFigures {
  std::int64_t minimum = 0;
  std::int64_t maximum = 0;
  std::int64_t now = 0;
};
TimingTaskFigures Timing_TaskFigures(int task);
// Sets the minimum and maximum of every task back to 0 ("TRIG ON EVENT").
void Timing_ResetFigures();
// Arms the trigger.
void Timing_Arm();
bool Timing_IsArmed();
// The timeline's origin (a counter reading) and its scale.
std::int64_t Timing_Origin();
float Timing_TicksPerPixel();

// The counter: the platform's steady clock, or one a test installs with its frequency
// (counts per second, at least 1000); null restores the platform's.
void Timing_SetCounterForTest(std::function<std::int64_t()> counter, std::int64_t frequency);
// Forgets every slot's last reading (tests).
void Timing_ResetSlotsForTest();
// The state of a fresh process: slots, tasks and figures cleared, trigger armed (tests).
void Timing_ResetForTest();

// What shows the figures (the activity window installs it; none: nothing is shown): a task
// timed from `start` to `stop` (counter readings) with its figures, and the trigger taken.
struct TimingView {
  void (*task_timed)(int task, const TimingTaskFigures& figures, std::int64_t start, std::int64_t stop);
  void (*triggered)();
};
// Installs (or, with null, removes) the view; the caller keeps `view` alive.
void Timing_SetView(const TimingView* view);
