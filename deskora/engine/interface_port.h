#pragma once
// The engine's way to the user interface: what the surface, the links and the boards ask of
// the screens and windows, and what they tell them. The engine never includes a screen.
// What the model asks of the screens as well (which screen shows, refresh and re-enter, the
// mix screen's panel mode, start-up done, a mix's buses rechecked) it asks through the
// model's screen port (deskora/model/screen_port.h), installed once for both.
// Each interface module fills in the entries it answers when it is linked (a static
// installer beside its routines), and a test may put its own in; an empty entry does
// nothing and answers as if no screen, box or window were there. Questions and messages to
// the operator go through the model's port (deskora/model/operator.h). GUI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "deskora/engine/menu_items.h"
#include "deskora/model/screen_port.h"

// The diagnostics graphs the link and the main loop feed.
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
inline constexpr int kDebugGraphCount = 13;

struct EngineUiHooks {
  // ---- Screens ----
  // On the input or output patch with its show-configuration flag at 70.
  bool (*is_patch_in_out_flagged)() = nullptr;

  // ---- Boxes the operator port does not carry ----
  // The board-reset notice in `colour` (0x00BBGGRR), closing by itself.
  void (*reset_notice)(const std::string& text, int colour) = nullptr;
  // The lines in a box without buttons; an empty list closes it.
  void (*list)(const std::vector<std::string>& lines, int icon) = nullptr;

  // ---- The surface ----
  // A surface key chose a menu item (clicked when a window that takes menu keys is active).
  void (*menu_key)(MenuItem item) = nullptr;
  // The copy key on strip `strip` (taken while the main window is active).
  void (*copy_key)(int strip) = nullptr;
  bool (*is_popup_on_top)(int type) = nullptr;
  // Sets the mix screen's panel mode (0 channel, 1 mix record A, 2 record B); the mode is
  // read through the screen port (mix_panel_mode).
  void (*set_panel_mode)(int mode) = nullptr;
  // The graphic-EQ window shown with its "Now" button down: the faders drive its bands.
  bool (*geq_window_takes_faders)() = nullptr;

  // ---- Meters ----
  // The mix screen's automatic gain-reduction state and the strips' meter mode flag.
  int (*pre_meter_state)() = nullptr;
  int (*meter_mode_flag)() = nullptr;
  // The strips whose meter bars the mix screen draws (0 .. count-1; none in the compact view).
  int (*strips_with_bars)() = nullptr;

  // ---- Links and boards ----
  void (*graph_sample)(DebugGraph graph, std::int32_t value) = nullptr;
  // The EtherSound device list changed: the core MAC lists are shown again.
  void (*core_macs_changed)() = nullptr;
  // The board configuration was read: the line links are rebuilt.
  void (*boards_read)() = nullptr;

  // ---- Start-up and the main loop ----
  // The next pass shows "SYSTEM UPDATING.." around the hardware synchronisation.
  void (*system_updating)() = nullptr;
  // The main loop back as the application's idle handler.
  void (*restore_main_loop)() = nullptr;
};

// The installed entries (an interface module or a test sets its own).
EngineUiHooks& EngineUi_Hooks();

bool EngineUi_IsPatchInOutFlagged();
void EngineUi_ResetNotice(const std::string& text, int colour);
void EngineUi_List(const std::vector<std::string>& lines, int icon);
void EngineUi_MenuKey(MenuItem item);
void EngineUi_CopyKey(int strip);
bool EngineUi_IsPopupOnTop(int type);
void EngineUi_SetPanelMode(int mode);
bool EngineUi_GeqWindowTakesFaders();
int EngineUi_PreMeterState();
int EngineUi_MeterModeFlag();
int EngineUi_StripsWithBars();
void EngineUi_GraphSample(DebugGraph graph, std::int32_t value);
void EngineUi_CoreMacsChanged();
void EngineUi_BoardsRead();
void EngineUi_SystemUpdating();
void EngineUi_RestoreMainLoop();
