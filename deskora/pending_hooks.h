#pragma once
// Test-only view of the temporary definitions in pending.cpp: what they were called with,
// and the answers tests give them. Each block goes away with the module that replaces it.
#include <functional>
#include <vector>

namespace pending {

// Monitoring (cue and solo hooks of the console state).
struct MonitorCall {
  bool solo = false;  // Monitor_OnSoloKeyChanged, else Monitor_OnCueKeyChanged
  int object_class = 0, count = 0, index = 0, value = 0, which = 0;
};
extern std::vector<MonitorCall> monitor_calls;

// Meters.
extern int meter_threshold_updates;

// Control-surface input.
extern bool fader_grab_active;

// Processing library and inserts: the calls of Insert_Assign.
struct InsertAssignCall {
  int page = 0, group = 0, object = 0, table = 0, entry = 0, ask = 0;
};
extern std::vector<InsertAssignCall> insert_assign_calls;

// Board slots: the answer of Boards_GetIoCount (default 64).
extern int io_count;

// Control-surface output: the number of label refresh requests.
extern int label_refreshes;

// Restores every default answer and clears the records.
void Reset();

}  // namespace pending
