#pragma once
// Strip drawing of the main views: the strip layout and its stack, the strip badge.

#include <array>
#include <cstdint>
#include <string>

// Switches the strips' meters between their two modes; answers the new flag.
int Strip_ToggleMeterMode();
// The monitoring source of output select, from the current strip (stored with
// Monitor_SetSelectedSource).
void Strip_UpdateCueSource();
// Selects strip n (code 0), or steps to the previous (121) or next (122) existing strip.
void Strip_SelectChannel(int n, int code);

inline constexpr int kStripSlots = 84;
inline constexpr int kStripLayoutDepth = 5;

struct StripRecord {
  std::int16_t x = 0;
  std::int32_t level_step = 0;
  std::int32_t level_value = 0;  // as stored: finer than the step, and the panel shows it
  std::int32_t send_step = 0;
  std::uint8_t on = 0;
  std::uint8_t cue = 0;
  std::uint8_t assign = 0;
  std::uint8_t number = 0;  // 0: none drawn
  std::uint8_t dirty = 0;
  std::uint8_t no_select = 0;
  std::int32_t routing = -1;
};

struct StripLayout {
  std::int32_t x0 = 0;
  std::int16_t bottom = 0;
  std::uint8_t count = 0;
  std::uint8_t view = 0;
  std::int32_t right = 0;
};

struct StripTable {
  std::uint8_t cap_height = 14;
  std::uint8_t strip_width = 7;
  std::uint8_t travel = 14;
  std::int32_t x0 = 0;
  std::int16_t bottom = 0;
  std::int32_t right = 0;
  std::uint8_t count = 0;
  std::uint8_t view = 0;
  // Derived from the bottom: tall view.
  std::int16_t cue_y = 0, assign_y = 0, number_y = 0, on_y = 0, meter_y = 0, send_bottom = 0;
  // Compact view.
  std::int16_t caption_y = 0, marker_y = 0;
  std::array<StripRecord, kStripSlots> strips{};
  std::array<StripLayout, kStripLayoutDepth> stack{};
  std::uint8_t top = 0;  // entries pushed, 0..5
  std::uint8_t meter_mode = 0;
  // What the drawing pass saw last: current strip, last input, aux/group, master and monitor
  // strips, the current strip's bus or mix.
  std::array<int, 6> seen{-1, -1, -1, -1, -1, -1};
  int matrix_view = -1;
  int selected = 255;  // the strip the previous selection chose
  // The source output-select monitoring took from the current strip at the last pass.
  std::array<int, 3> monitored{-1, -1, -1};
};

const StripTable& Strip_Table();

// Lays out `count` strips (at most 84) between x0 and right, bottom at y; view 0 compact,
// 1 tall. Strips that do not exist keep their x.
void Strip_SetLayout(int x0, int y, int view, int count, int right);
// Pushes the current layout; with the stack full the top entry is overwritten.
void Strip_PushLayout();
// Pops and re-applies a layout; an empty stack re-applies its first entry.
void Strip_PopLayout();
// x of strip n (0 outside the table).
int Strip_GetX(int strip);
// Label number of strip n; 0 for none and for strips 80 and above.
int Strip_GetNumber(int strip);
// The colour (palette index) of a strip kind's empty cells and badge.
int Strip_KindColour(int kind);
// A small box of `width` in the kind's colour at (x, y), marked when lit.
void Strip_DrawBadge(int x, int y, int width, int kind, int lit);

// The drawing and mouse pass over every laid-out strip; GUI thread.
void Strip_DrawAll();
void Strip_SetDirty(int strip, int flag);
void Strip_SetNoSelect(int strip, int flag);
// Whether the tall view shows a bar instead of a cap for a fader of kind k, with the
// current strip of kind `current_kind`; send: the send fader.
bool Strip_BarRule(int current_kind, int k, bool send, bool matrix_view);
// The compact view's strip name, centred on x but kept inside the row.
void Strip_DrawCaption(int x, const std::string& name, int colour_key);

// ---- The mix screen's small channel panels ----
void Panel_DrawDelay();
void Panel_DrawLowCut();
// On or off; removing it may ask first (system setting 30).
void Panel_ToggleLowCut();
void DynPanel_Run(int force);
std::string DynPanel_ParamText(int block, int item, int value);
std::string DynPanel_ParamName(int block, int item);
void DynPanel_DrawCurve();
double DynPanel_CurveMap(double x);
int Dynamics_PanelAvailable();
// The dynamics tables as texts of index 0..31 (clamped).
std::string Dynamics_AttackText(int index);
std::string Dynamics_ReleaseText(int index);
std::string Dynamics_HoldText(int index);
std::string Dynamics_RatioText(int index);
int Dynamics_CompressorGain(int index);

// Back to the program-start table (tests).
void Strip_ResetForTests();
// The strips' meter mode flag (gain reduction shown with the level).
int Strip_GetMeterModeFlag();
