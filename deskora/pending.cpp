// Temporary definitions of routines whose own modules are not built yet.
// One block per owning module; building the module deletes its block.
#include "deskora/pending_hooks.h"

#include <algorithm>

#include "deskora/engine/kavi_link.h"
#include "deskora/pending_nav_hooks.h"
#include "deskora/pending_shell_hooks.h"
#include "deskora/pending_show_hooks.h"
#include "deskora/shell/frames.h"
#include "deskora/shell/setup_screen.h"
#include "deskora/shell/startup.h"
#include "deskora/shell/draw.h"
#include "deskora/windows/device_boxes.h"
#include "deskora/windows/hotkeys.h"
#include "deskora/windows/patch_window.h"
#include "deskora/windows/playlist.h"
#include "deskora/windows/playlist_settings.h"

namespace pending {
void Reset() {}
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

// ---- Answers and records of the page-navigation blocks (deskora/pending_nav_hooks.h) ----
namespace pending_nav {
bool preview_form_open = false;

void Reset() { preview_form_open = false; }
}  // namespace pending_nav

// ---- Record of the pending routines the shell toolkit calls (deskora/pending_shell_hooks.h) ----
namespace pending_shell {
std::vector<std::array<int, 4>> autohide_reports;
std::vector<int> autohide_suspends;
bool recording = false;

void Reset() {
  recording = true;
  autohide_reports.clear();
  autohide_suspends.clear();
}
}  // namespace pending_shell



// ---- Hot keys (deskora/windows/hotkeys.h) ----
void Hotkey_ToggleCrossfade() { pending_show::Record("Hotkey_ToggleCrossfade"); }
void Hotkey_ToggleMtcRecord() { pending_show::Record("Hotkey_ToggleMtcRecord"); }
void Hotkey_ToggleMidiIn() { pending_show::Record("Hotkey_ToggleMidiIn"); }
void Hotkey_ToggleMidiOut() { pending_show::Record("Hotkey_ToggleMidiOut"); }
void Hotkey_ToggleMtcPlay() { pending_show::Record("Hotkey_ToggleMtcPlay"); }

// ---- Play list (deskora/windows/playlist.h, playlist_settings.h) ----
void Playlist_ToggleVisible() { pending_show::Record("Playlist_ToggleVisible"); }
void PlaylistSettings_ShowModal() { pending_show::Record("PlaylistSettings_ShowModal"); }
void Playlist_ResetLayout() { pending_show::Record("Playlist_ResetLayout"); }
void Playlist_Refresh() { pending_show::Record("Playlist_Refresh"); }
void Playlist_FillRow(int row) { pending_show::Record("Playlist_FillRow " + std::to_string(row)); }
namespace {
// Stands for the open preview form; never dereferenced.
alignas(16) unsigned char g_preview_form_token[16];
}  // namespace
plat::ui::Form* Playlist_GetPreviewForm() {
  return pending_nav::preview_form_open ? reinterpret_cast<plat::ui::Form*>(g_preview_form_token) : nullptr;
}
void Playlist_SetPreviewForm(plat::ui::Form* form) {
  pending_nav::preview_form_open = form != nullptr;
  pending_show::Record(std::string("Playlist_SetPreviewForm ") + (form != nullptr ? "form" : "null"));
}
void Playlist_CheckAutoHide(int left, int top, int right, int bottom) {
  if (pending_shell::recording) pending_shell::autohide_reports.push_back({left, top, right, bottom});
}
void Playlist_ApplyLayout() { pending_show::Record("Playlist_ApplyLayout"); }
void Playlist_Tick() { pending_show::Record("Playlist_Tick"); }
bool Playlist_Exists() { return false; }
bool Playlist_IsActiveForm() { return false; }
bool Playlist_IsVisible() { return false; }
int Playlist_GetLeft() { return 0; }
void Playlist_MoveBy(int dx, int dy) {
  pending_show::Record("Playlist_MoveBy " + std::to_string(dx) + " " + std::to_string(dy));
}
void Playlist_EndCellEdit() { pending_show::Record("Playlist_EndCellEdit"); }
void Playlist_SuspendAutoHide(int on) {
  if (!pending_shell::recording) return;
  KeepNewest(pending_shell::autohide_suspends);
  pending_shell::autohide_suspends.push_back(on);
}

