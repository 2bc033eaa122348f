#pragma once
// The state of the PATCH window shared by its drawing and its commands.
#include <array>
#include <cstdint>
#include <string>

#include "deskora/model/show_config.h"

class CSave;

namespace patchwin {

inline constexpr int kInputPage = 0, kOutputPage = 1, kDirectPage = 2;
inline constexpr int kPatchTab = 72, kConfigTab = 70;
inline constexpr int kShownStrips = 82;
inline constexpr int kColumnPitch = 7, kRowPitch = 6;
inline constexpr int kNone = 255;
inline constexpr int kNoChannel = 400;
inline constexpr int kCurrentPage = -2;
inline constexpr int kKaviOut = 0, kLineOut = 1, kDioOut = 2, kKaviIn = 4, kLineIn = 5, kDioIn = 6;
inline constexpr int kMixFeed = 14;

// Grid codes.
inline constexpr std::uint8_t kEmpty = 22, kBus = 31, kSecond = 60, kProcess = 65, kLocal = 21, kDistant = 253,
                              kStereo = 251, kMonitorHere = 25, kReturn = 151, kPatchedWithInsert = 156,
                              kPhantomOn = 138, kMuted = 66, kOverUsed = 145, kFrame = 25;

struct State {
  int type = kInputPage;
  ShowCfgKey rows_key = ShowCfgKey::PatchScreen39;
  int device = kKaviIn;  // the rows' device
  int tab = kPatchTab;   // key 40 or 42; the patch tab on the direct page
  int out_device = 0;    // direct page: the columns' device (key 44)
  std::array<std::uint8_t, 84> column_of{};
  std::array<std::uint8_t, 129> strip_of{};
  int columns = 0;
  int rows = 64;
  int x0 = 208, y0 = 78;
  bool core_page = false;
  bool numbered = false;
  std::array<int, 3> gauges{255, 255, 255};
  std::array<std::uint8_t, 64> phantom_shown{};
  std::array<std::uint8_t, 64> mute_shown{};
  std::array<std::array<int, 2>, 3> cursor{};  // column, row per page type
  int es_page = -1;
  CSave* defaults = nullptr;
  int last_row = 0, last_column = 0;  // the cursor before this pass's move
  bool entering = false;              // the device tab is being selected by the entry
  bool in_dispatch = false;
  bool entered = false;
};

State& S();

// The current page's selection keys, each read as the new-show value when it names no
// device or tab of its page (a foreign show file can hold anything).
int Key(ShowCfgKey key);
// The group of the rows: the core on a core page, else the rows' device.
int RowGroup();
// Whether the rows show the console's DIO channels through the patch maps.
bool DioRows();
// The core group mapped to DIO channel `index` of the rows (input map A, output map B).
int MappedGroup(int dio_group, int index);
int MappedIndex(int dio_group, int index);
// The row's channel name as the grid labels it.
std::string RowName(int row);
// The section-3 (input) or section-4 (output) channel of the row, 400 when none.
int RowProcChannel(int row);
int StripOfColumn(int column);
// Refills the grid cells, labels, markers, meters and gauges.
void Fill();
// The info panel for the cursor cell.
void FillInfo();
// The hint line for the cursor cell.
void WriteHint();
// The rows' label of `row` again.
void DrawRowLabel(int row, bool highlighted);

}  // namespace patchwin
