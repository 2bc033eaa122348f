#pragma once

// The profiler: stopwatch slots and task brackets shown by the activity window.

// Task `task` starts (on 1) or ends (on 0).
void Timing_Task(int task, int on);
// Milliseconds since slot `slot` was last read; reading restarts it.
double Timing_SlotElapsedMs(int slot);
// Marks an input or port event for the activity display.
void Timing_Trigger();
