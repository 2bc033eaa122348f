#pragma once
// Console builder: what each of the 80 faders is (ScreenId 2). The working configuration is
// the builder's own 84 x 20 map (strips 0..83 by row); the routing grid only mirrors faders
// 0..79 while the screen shows, so a fill or an apply from outside the screen never reads
// what another grid screen left in the grid. GUI thread only.
#include <cstdint>

inline constexpr int kBuilderRows = 20;
inline constexpr int kBuilderStrips = 84;

// Cell codes.
inline constexpr std::uint8_t kCellEmpty = 22;          // empty, non-follower row
inline constexpr std::uint8_t kCellEmptyFollower = 254; // empty, follower row (kinds 1, 6, 7)
inline constexpr std::uint8_t kCellKind = 31;           // the fader's kind
inline constexpr std::uint8_t kCellDeployment = 251;    // the kind on a follower row
inline constexpr std::uint8_t kCellMix = 253;           // the bus fader uses a mix for this row
inline constexpr std::uint8_t kCellHiddenMaster = 252;  // master deployment carrying the hidden master's mix

struct BuilderRow {
  int kind;    // strip kind, -1 separator
  int member;  // stereo member, 255 none
  char label[32];
};
extern const BuilderRow BuilderRowTable[kBuilderRows];

struct BuilderState {
  std::uint8_t fader_free[kBuilderStrips] = {};
  std::uint8_t page_group_switch = 0;
  std::uint8_t apply_request = 0;
  std::uint8_t monitor_pair_present = 0;
  std::uint8_t two_external_meters = 0;
  int modified = 0;
  int resources_changed = 0;
  int mix_total = 48;
  int mix_used = 0;
  int mix_free = 48;
  int used_at_entry = -1;
  std::uint8_t column = 0;
  // The map, strip first.
  std::uint8_t map[kBuilderStrips][kBuilderRows] = {};
};

// ---- Screen routines ----
void BuilderScreen_Enter();
void BuilderScreen_Run();
// 1 to allow leaving, 0 to refuse.
int BuilderScreen_Leave();
void BuilderScreen_Register();

// The default fader map of a console type (0 VR80, 1 HIGH STAGE, 2 VR48, 3; 255 re-reads
// the page). Strip 83 is MASTER in every case.
void Builder_InitFaderMap(int console_type);
// Completes the map: hidden strips, resource cells, labels; redraws the gauge.
void Builder_ScanFaderKinds();
// Writes the map into the page, the mixes and the console state. A map whose mixes the
// page cannot give is refused whole, with a message: false, nothing changed.
bool Builder_ApplyConfiguration();
// The next builder entry applies the configuration and resets every strip on every page.
void Builder_RequestApply();

// ---- Map routines ----
void Builder_AssignFader(int strip, int kind, int member);
// (kind, member) of the first set cell of the strip's column, else (255, 255).
void Builder_GetFaderAssignment(int strip, int& kind, int& member);
void Builder_SetRowCell(int strip, int kind, int member, std::uint8_t code);
// The code of the cell, 255 when no row is (kind, member).
int Builder_GetRowCell(int strip, int kind, int member);
// Finds, creates or frees the mix (owner, sub); false when a wanted mix could not be had.
bool Builder_EnsureMix(int owner, int sub, bool wanted);
void Builder_FreeObjects(int strip, int field, int section, int count);
void Builder_ReleaseFreeFader(int strip, int field, int section, int count);
// false when the operator cancelled.
bool Builder_CheckXBus(int column);
void Builder_ActOnCell(int column, int row);
// Faders 0..79 with a set cell in the row.
int Builder_CountRow(int row);
void Builder_DrawRowHeader(int row, int background, int text_colour);
void Builder_DrawRowHeaders(int highlighted);
void Builder_DrawMixGauge();

// Whether a cell code is set (not one of the two empty codes).
bool Builder_IsSet(std::uint8_t code);

const BuilderState& Builder_State();
BuilderState& Builder_StateForTests();
void Builder_ResetForTests();
