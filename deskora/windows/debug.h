#pragma once
// The diagnostics window: statistics graphs that other modules feed with samples.
#include <cstdint>

enum class DebugGraph : int {
  DspError,
  CrcError,
  RemoteError,
  RemoteTime,
  SemaphoreTime,
  Nex1Status,  // link state of EtherSound core 0
  Nex2Status,  // link states of the other cores
  RecoTime,
  PatchsError,
  EsTime,
  Tdf,
  NexOff,
  NexOn,
};

// Adds one sample to a graph.
void Debug_AddSample(DebugGraph graph, std::int32_t value);
// Redraws the graphs that changed (every main-loop pass).
void Debug_RefreshGraphs();
// Shows the window.
void Debug_Show();
// Closes the window.
void Debug_Close();
