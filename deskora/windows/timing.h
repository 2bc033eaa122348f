#pragma once

// The profiler: stopwatch slots and task brackets shown by the activity window.

// Task `task` starts (on 1) or ends (on 0).
void Timing_Task(int task, int on);
#include <cstdint>

// Whole milliseconds of the steady clock since stopwatch slot 0..63 was last read (from the
// clock's start on the first read); reading restarts it. 0 for any other slot.
std::int32_t Timing_SlotElapsedMs(int slot);
// Forgets every slot's last reading (tests).
void Timing_ResetSlotsForTest();
// Marks an input or port event for the activity display.
void Timing_Trigger();

// The activity window: shown, hidden, and whether it is visible.
void Activity_Show();
void Activity_Hide();
bool Activity_IsVisible();
