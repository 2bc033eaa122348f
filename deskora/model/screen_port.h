#pragma once

// The model's way to the screens: what a model routine needs of them (redraw after a page
// change, ask for a screen, whether one is showing, the play-list and the synchro window
// brought up to date, the console builder's fader map). The engine asks the same things
// through it. The user interface fills in the entries at start-up; without it (tests of the
// model alone) each entry does nothing and answers so that nothing changes: no screen
// showing, a confirmation goes on, the clock source stays, the start-up counts as done.

#include <string>

// Screen ids.
inline constexpr int kScreenMix = 0;
inline constexpr int kScreenKavi = 1;
inline constexpr int kScreenBuilder = 2;
inline constexpr int kScreenHelp = 3;
inline constexpr int kScreenEdit = 5;
inline constexpr int kScreenSystemSetup = 6;
inline constexpr int kScreenPan = 7;
inline constexpr int kScreenOverram = 8;
inline constexpr int kScreenPatchInput = 9;
inline constexpr int kScreenPatchOutput = 10;
inline constexpr int kScreenPatchDirect = 11;
inline constexpr int kScreenRelax = 12;
inline constexpr int kScreenPaste = 13;
inline constexpr int kScreenLinkIo = 15;
inline constexpr int kScreenLink = 16;
inline constexpr int kScreenLinkMonitor = 17;
inline constexpr int kScreenFaderStart = 18;
inline constexpr int kScreenMuteMidi = 19;
inline constexpr int kScreenCount = 20;
inline constexpr int kScreenNone = 20;

struct ScreenPort {
  // The screen manager.
  void (*refresh_after_page_change)() = [] {};
  bool (*is_current)(int screen) = [](int) { return false; };
  void (*request)(int screen) = [](int) {};
  void (*force_reenter)() = [] {};
  int (*mix_panel_mode)() = [] { return 0; };
  void (*draw_page_names)(int force) = [](int) {};
  void (*beep)() = [] {};
  // The strips' cue source after the cues changed.
  void (*update_cue_source)() = [] {};
  // Start-up.
  bool (*startup_done)() = [] { return true; };
  bool (*is_console_pc)() = [] { return false; };
  // A quit signal (or the display's end) has come: a box it ended had no operator's answer.
  bool (*quit_signal_came)() = [] { return false; };
  // The play-list and its preview.
  void (*playlist_refresh)() = [] {};
  void (*playlist_reset_layout)() = [] {};
  void (*playlist_fill_row)(int row) = [](int) {};
  bool (*preview_showing)() = [] { return false; };
  void (*forget_preview)() = [] {};
  // The synchro window: the clock source asked of the operator on a show load, and shown.
  int (*choose_clock_source)(int current) = [](int current) { return current; };
  void (*show_clock_source)(int value) = [](int) {};
  // The console builder's fader map and configuration, the effect bay's plug-ins.
  void (*init_fader_map)(int console_type) = [](int) {};
  void (*scan_fader_kinds)() = [] {};
  bool (*apply_configuration)() = [] { return true; };
  void (*sync_plugins)() = [] {};
  // The patch window.
  void (*redraw_routing_grid)() = [] {};
  int (*confirm_delete_insert)(int group, int index, const std::string& name) =
      [](int, int, const std::string&) { return 1; };
  int (*confirm_replace_input)(int group, int index, const std::string& name) =
      [](int, int, const std::string&) { return 1; };
  void (*recheck_mix_buses)(int mix) = [](int) {};
  void (*release_group_processing)(int strip) = [](int) {};
  void (*release_strip_processing)(int strip) = [](int) {};
};

ScreenPort& Screen_Port();
