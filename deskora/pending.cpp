// Temporary definitions of routines whose own modules are not built yet.
// One block per owning module; building the module deletes its block.
#include "deskora/pending_hooks.h"

#include <algorithm>
#include <memory>

#include "deskora/engine/kavi_link.h"
#include "deskora/pending_shell_hooks.h"
#include "deskora/pending_show_hooks.h"
#include "deskora/shell/effect_bay.h"
#include "deskora/shell/frames.h"
#include "deskora/shell/setup_screen.h"
#include "deskora/shell/startup.h"
#include "deskora/shell/draw.h"
#include "deskora/windows/eq_curve.h"
#include "deskora/windows/graphic_eq.h"
#include "deskora/windows/debug.h"
#include "deskora/windows/objects.h"
#include "deskora/windows/patch_window.h"
#include "deskora/windows/synchro.h"
#include "deskora/windows/timing.h"
#include "platform/ui/lists.h"

namespace pending {
int confirm_replace_input = 1;
int confirm_delete_insert = 1;

void Reset() {
  confirm_replace_input = 1;
  confirm_delete_insert = 1;
}
}  // namespace pending

// Records of routines the program calls every pass keep only their newest entries.
template <class T>
void KeepNewest(std::vector<T>& record) {
  constexpr std::size_t kMax = 100000;
  if (record.size() >= kMax) record.erase(record.begin(), record.begin() + kMax / 2);
}

// ---- Record of the pending routines the show files call (deskora/pending_show_hooks.h) ----
namespace pending_show {
std::vector<std::string> calls;
bool recording = false;

void Reset() {
  calls.clear();
  recording = true;
  patch_defaults_exist = 0;
  // Model tests run as after a finished start-up.
  Startup_SetDoneForTests(true);
  Kavi_SystemRecord() = Kavi_System_Record{};
}

std::vector<std::string> CallsNamed(const std::string& name) {
  std::vector<std::string> out;
  for (const auto& c : calls) {
    if (c == name || c.rfind(name + " ", 0) == 0) out.push_back(c);
  }
  return out;
}

namespace {
void Record(std::string call) {
  if (!recording) return;
  KeepNewest(calls);
  calls.push_back(std::move(call));
}
}  // namespace
}  // namespace pending_show

// ---- Record of the pending routines the shell toolkit calls (deskora/pending_shell_hooks.h) ----
namespace pending_shell {
int blink_phase = 0;
std::vector<std::array<int, 3>> rack_panels;
std::vector<std::pair<DebugGraph, std::int32_t>> debug_samples;
std::vector<std::array<int, 2>> panel_v_moves;
std::vector<std::array<int, 3>> pcb_panel_lends;
int pcb_panel_returns = 0;
int pcb_panel_width = 0;
std::vector<ResourceGauge> resource_gauges;
std::vector<HintLend> hint_lends;
int hint_returns = 0;
bool recording = false;

void Reset() {
  recording = true;
  blink_phase = 0;
  rack_panels.clear();
  debug_samples.clear();
  panel_v_moves.clear();
  pcb_panel_lends.clear();
  pcb_panel_returns = 0;
  pcb_panel_width = 0;
  resource_gauges.clear();
  hint_lends.clear();
  hint_returns = 0;
}
}  // namespace pending_shell


// ---- Effect bay (deskora/shell/effect_bay.h) ----
void Effects_SyncPlugins() { pending_show::Record("Effects_SyncPlugins"); }
void Effects_Run() {}


// ---- Input object panel (deskora/windows/objects.h) ----
int Objects_GetBlink() { return pending_shell::blink_phase; }
void Objects_LendPcbPanel(plat::ui::Form* form, int left, int top) {
  if (!pending_shell::recording) return;
  pending_shell::pcb_panel_lends.push_back({form != nullptr ? 1 : 0, left, top});
}
void Objects_ReturnPcbPanel() {
  if (pending_shell::recording) ++pending_shell::pcb_panel_returns;
}
int Objects_PcbPanelWidth() { return pending_shell::pcb_panel_width; }
namespace {
// The stand-in's own box, hidden, lent in place of the real one.
std::unique_ptr<plat::ui::ComboBox> g_talkback_box;
}  // namespace
plat::ui::Control* Objects_LendTalkbackBox(plat::ui::WinControl* form, int left, int top) {
  pending_show::Record("Objects_LendTalkbackBox " + std::to_string(left) + " " + std::to_string(top));
  if (form == nullptr) return nullptr;
  g_talkback_box = std::make_unique<plat::ui::ComboBox>(form);
  g_talkback_box->SetVisible(false);
  g_talkback_box->SetBounds(plat::ui::Rect{left, top, left + 120, top + 21});
  return g_talkback_box.get();
}
void Objects_ReturnTalkbackBox() {
  pending_show::Record("Objects_ReturnTalkbackBox");
  g_talkback_box.reset();
}
void Objects_FillTalkbackInputs() { pending_show::Record("Objects_FillTalkbackInputs"); }

// ---- Diagnostics window (deskora/windows/debug.h) ----
void Debug_AddSample(DebugGraph graph, std::int32_t value) {
  if (!pending_shell::recording) return;
  KeepNewest(pending_shell::debug_samples);
  pending_shell::debug_samples.emplace_back(graph, value);
}
void Debug_RefreshGraphs() {}
void Debug_Show() { pending_show::Record("Debug_Show"); }
void Debug_Close() { pending_show::Record("Debug_Close"); }

// ---- EQ curve (deskora/windows/eq_curve.h) ----
void EqCurve_Run(int force) { pending_show::Record("EqCurve_Run " + std::to_string(force)); }
void EqCurve_DrawLabel(int x, std::string_view text) { Draw_Text(x, 128, kAlignCentreX, 1, 25, kTransparent, text); }

// ---- Graphic-equaliser window (deskora/windows/graphic_eq.h) ----
bool Equ_Exists() { return false; }
void Equ_RequestRefresh() { pending_show::Record("Equ_RequestRefresh"); }
bool Equ_IsActiveForm() { return false; }
bool Equ_IsDeskNowDown() { return false; }
void Equ_UpdateFromPage() {}

// ---- Patch window (deskora/windows/patch_window.h) ----
namespace pending_show {
int patch_defaults_exist = 0;
}  // namespace pending_show
int Patch_DefaultsExist() { return pending_show::patch_defaults_exist; }
void Patch_SaveDefaults() { pending_show::Record("Patch_SaveDefaults"); }
void Patch_LoadDefaults() { pending_show::Record("Patch_LoadDefaults"); }
void PatchWindow_MovePanelV(int left, int top) {
  if (pending_shell::recording) pending_shell::panel_v_moves.push_back({left, top});
}
void PatchWindow_LendHint(plat::ui::Form* parent, int left, int top, int width, int height,
                          const std::string& caption, bool visible) {
  if (pending_shell::recording)
    pending_shell::hint_lends.push_back({parent != nullptr, left, top, width, height, caption, visible});
}
void PatchWindow_ReturnHint() {
  if (pending_shell::recording) ++pending_shell::hint_returns;
}
void PatchWindow_ShowRackPanel(int group, int left, int top) {
  if (pending_shell::recording) pending_shell::rack_panels.push_back({group, left, top});
}
int Patch_ConfirmReplaceInput(int group, int index, const std::string&) {
  pending_show::Record("Patch_ConfirmReplaceInput " + std::to_string(group) + " " + std::to_string(index));
  return pending::confirm_replace_input;
}
int Patch_ConfirmDeleteInsert(int group, int index, const std::string&) {
  pending_show::Record("Patch_ConfirmDeleteInsert " + std::to_string(group) + " " + std::to_string(index));
  return pending::confirm_delete_insert;
}
void Patch_RecheckMixBuses(int mix) { pending_show::Record("Patch_RecheckMixBuses " + std::to_string(mix)); }
void Patch_ReleaseGroupProcessing(int strip) {
  pending_show::Record("Patch_ReleaseGroupProcessing " + std::to_string(strip));
}
void Patch_ReleaseStripProcessing(int strip) {
  pending_show::Record("Patch_ReleaseStripProcessing " + std::to_string(strip));
}
void Patch_DrawResourceGauge(int x, int y, int total, int used, const std::string& text, int used_colour,
                             int free_colour) {
  if (!pending_shell::recording) return;
  KeepNewest(pending_shell::resource_gauges);
  pending_shell::resource_gauges.push_back({x, y, total, used, text, used_colour, free_colour});
}

std::int32_t& Patch_EsRefreshPage() {
  static std::int32_t page = 0;
  return page;
}

// ---- Line links and core lists (deskora/windows/patch_window.h) ----
void Patch_UpdateLineLinks() { pending_show::Record("Patch_UpdateLineLinks"); }
void Patch_ShowCoreMacs() { pending_show::Record("Patch_ShowCoreMacs"); }

// ---- Clock-source window (deskora/windows/synchro.h) ----
void Synchro_ShowForm() { pending_show::Record("Synchro_ShowForm"); }
int Synchro_ClockSourceChoice(int current) { return current; }
void Synchro_ShowClockSource(int value) {
  pending_show::Record("Synchro_ShowClockSource " + std::to_string(value));
}
SynchroControls& Synchro_Controls() {
  static SynchroControls controls;
  return controls;
}

// ---- Profiler (deskora/windows/timing.h) ----
void Timing_Task(int, int) {}
void Timing_Trigger() {}
namespace {
bool g_activity_visible = false;
}
void Activity_Show() {
  pending_show::Record("Activity_Show");
  g_activity_visible = true;
}
void Activity_Hide() {
  pending_show::Record("Activity_Hide");
  g_activity_visible = false;
}
bool Activity_IsVisible() { return g_activity_visible; }

// ---- Service tools (deskora/shell/setup_screen.h) ----
void Setup_FirmwareUpdate() { pending_show::Record("Setup_FirmwareUpdate"); }
void Setup_StartTaskManager() { pending_show::Record("Setup_StartTaskManager"); }
