#pragma once
// The tick timers: countdowns in 55 ms ticks, driven by a periodic timer thread.
//
// One table of 101 entries: countdowns 0..20, then the 80 surface-fader hold counters at
// 21 + n. A countdown holds -1 (stopped), 0 (expired) or the ticks left; each tick lowers
// every entry above 0 by one and advances a free-running counter. The tick runs on the
// timer thread and touches only atomics; everything else runs on the GUI thread.

#include <cstdint>

inline constexpr int kTickMs = 55;
inline constexpr int kCountdowns = 21;
inline constexpr int kFaderCounters = 80;
inline constexpr int kTimerEntries = kCountdowns + kFaderCounters;  // 101
// The table index of surface fader n's hold counter.
constexpr int FaderHoldTimer(int fader) { return kCountdowns + fader; }

// Countdowns with a fixed use.
inline constexpr int kTimerLedFlash = 0;
inline constexpr int kTimerMeters = 2;
inline constexpr int kTimerHardwareWait = 8;
inline constexpr int kTimerWidgetRepeat = 9;
inline constexpr int kTimerMeterHold = 10;

// Starts the 55 ms timer on the current time source, then Timer_Reset; once only.
void Timer_Start();
// Stops the periodic timer when it runs; a later Timer_Start starts it again.
void Timer_Stop();
bool Timer_IsStarted();
// Stops countdowns 1, 8, 11, 14 and 18, clears the fader counters and arms countdown 10
// with the meter hold time (console-state key 79, entry 0).
void Timer_Reset();
// -1 stops the entry; any other value stores ms / 55 ticks (below 55: expired at once).
// Returns the stored count; an index outside the table is ignored (-1).
int Timer_Set(int index, int ms);
// Remaining milliseconds: -1 stopped, 0 expired, else ticks x 55; -1 outside the table.
int Timer_Get(int index);
// The free-running counter, in milliseconds (ms / 55 ticks are stored).
void Timer_SetCounter(int ms);
int Timer_GetCounter();
// One tick: the callback of the periodic timer (tests call it directly).
void Timer_Tick();
// Milliseconds until the periodic timer's next tick falls due (1..55); 55 when stopped.
// GUI thread: an idle main loop waits no longer than this.
int Timer_MsToNextTick();

// The meter hold time in ms of a console-state key 79 entry (clamped to 0..19).
int Timer_MeterHoldMs(int entry);
