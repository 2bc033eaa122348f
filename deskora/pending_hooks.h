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

// Keyed page objects: the answer of PageObj_Get (default: strip kind and sub-kind 0,
// 255 for everything else).
extern std::function<int(int page, int group, int index, int field, int v, int x1, int x2)> page_obj_get;

// Strip topology: the answers of Topology_Query (default 255) and Topology_MixChannel
// (default 400).
extern std::function<int(int page, int strip, int question)> topology_query;
extern std::function<int(int page, int mix)> topology_mix_channel;

// Restores every default answer and clears the records.
void Reset();

}  // namespace pending
