/*
 * Passes the engine's questions and notices on to function pointers in one shared table, filled
 * through EngineUi_Hooks(). Ask and Tell test the pointer at each call, so a changed entry counts
 * from the next call on; the list wrapper does its own test because it has a fallback.
 */
#include "deskora/engine/interface_port.h"

#include <cstdio>
#include <utility>

namespace {
// Constant-initialised, as its members default to nullptr, so entries set during another file's
// static initialisation are not wiped later.
EngineUiHooks g_hooks;

// Args and Given are deduced apart: an int variable gives int& where the entry takes int. R must
// match in both places, hence false for bool entries and 0 for int ones.
template <typename R, typename... Args, typename... Given>
R Ask(R (*entry)(Args...), R otherwise, Given&&... args) {
  return entry ? entry(std::forward<Given>(args)...) : otherwise;
}
template <typename... Args, typename... Given>
void Tell(void (*entry)(Args...), Given&&... args) {
  if (entry) entry(std::forward<Given>(args)...);
}
}  // namespace

EngineUiHooks& EngineUi_Hooks() { return g_hooks; }

bool EngineUi_IsPatchInOutFlagged() { return Ask(g_hooks.is_patch_in_out_flagged, false); }
void EngineUi_ResetNotice(const std::string& text, int colour) { Tell(g_hooks.reset_notice, text, colour); }

void EngineUi_List(const std::vector<std::string>& lines, int icon) {
  // Returning here skips the stderr output below, which prints nothing for an empty list.
  if (g_hooks.list) return g_hooks.list(lines, icon);
  // Without a box the lines are not lost.
  for (const auto& line : lines) std::fprintf(stderr, "deskora: %s\n", line.c_str());
}

void EngineUi_MenuKey(MenuItem item) { Tell(g_hooks.menu_key, item); }
void EngineUi_CopyKey(int strip) { Tell(g_hooks.copy_key, strip); }
bool EngineUi_IsPopupOnTop(int type) { return Ask(g_hooks.is_popup_on_top, false, type); }
void EngineUi_SetPanelMode(int mode) { Tell(g_hooks.set_panel_mode, mode); }
bool EngineUi_GeqWindowTakesFaders() { return Ask(g_hooks.geq_window_takes_faders, false); }
int EngineUi_PreMeterState() { return Ask(g_hooks.pre_meter_state, 0); }
int EngineUi_MeterModeFlag() { return Ask(g_hooks.meter_mode_flag, 0); }
int EngineUi_StripsWithBars() { return Ask(g_hooks.strips_with_bars, 0); }
void EngineUi_GraphSample(DebugGraph graph, std::int32_t value) { Tell(g_hooks.graph_sample, graph, value); }
void EngineUi_CoreMacsChanged() { Tell(g_hooks.core_macs_changed); }
void EngineUi_BoardsRead() { Tell(g_hooks.boards_read); }
void EngineUi_SystemUpdating() { Tell(g_hooks.system_updating); }
void EngineUi_RestoreMainLoop() { Tell(g_hooks.restore_main_loop); }
