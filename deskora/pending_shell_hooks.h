#pragma once
// Test-only view of the temporary definitions that the drawing toolkit, the widgets and the
// input poll call (pending.cpp): what they were called with, and the answers tests give
// them. Each goes away with the module that replaces it.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "deskora/windows/debug.h"

namespace pending_shell {

// Objects_GetBlink: the blink phase (0 by default).
extern int blink_phase;
// PatchWindow_ShowRackPanel: every (group, left, top).
extern std::vector<std::array<int, 3>> rack_panels;

// Debug_AddSample: every sample, in order.
extern std::vector<std::pair<DebugGraph, std::int32_t>> debug_samples;
// PatchWindow_MovePanelV: every (left, top).
extern std::vector<std::array<int, 2>> panel_v_moves;

// Objects_LendPcbPanel: every (form given, left, top); Objects_ReturnPcbPanel: the returns;
// Objects_PcbPanelWidth: its answer (0 by default).
extern std::vector<std::array<int, 3>> pcb_panel_lends;
extern int pcb_panel_returns;
extern int pcb_panel_width;
// Patch_DrawResourceGauge: every gauge drawn.
struct ResourceGauge {
  int x, y, total, used;
  std::string text;
  int used_colour, free_colour;
};
extern std::vector<ResourceGauge> resource_gauges;
// PatchWindow_LendHint: every call; PatchWindow_ReturnHint: the number of calls.
struct HintLend {
  bool parent = false;  // a parent form was given
  int left = 0, top = 0, width = 0, height = 0;
  std::string caption;
  bool visible = false;
};
extern std::vector<HintLend> hint_lends;
extern int hint_returns;

// The records above (the vectors) are kept only while `recording` is set; the running
// program, which makes these calls as it draws and every pass, never records.
extern bool recording;

// Restores every default answer and clears the records; records.
void Reset();

}  // namespace pending_shell
