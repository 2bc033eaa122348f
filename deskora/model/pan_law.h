#pragma once
// The pan law (PANORAMA.CFG), the pan the pan panel shows for the selected strip, the pair
// of strips that panel follows, the pan-on toggle and the pan bar's range. GUI thread only.
//
// PANORAMA.CFG, in the data folder: a header line, then 32 lines "label = LEFT : RIGHT :
// CENTER" with the values in dB. Spaces do not count. A pan position p (0..95, 47 the
// centre) uses row p / 3.
#include <array>
#include <string>

// Gains of the 32 rows of each column (LEFT, RIGHT, CENTER), as 10^(dB / 20).
struct PanLawTable {
  std::array<double, 32> left{};
  std::array<double, 32> right{};
  std::array<double, 32> center{};
};

// The law in force (the default law until Pan_LoadLaw read the file).
const PanLawTable& Pan_Law();

// The text of the default PANORAMA.CFG: the header and the 32 default lines.
std::string Pan_DefaultLawText();

// Reads PANORAMA.CFG; a missing file is first written with the default law. Rows the file
// does not give in full keep the default law's values.
void Pan_LoadLaw();

// The gain of row position / 3: side 0 LEFT, 1 RIGHT, 2 CENTER; 1.0 for any other side and
// for positions of 96 and above.
double Pan_LawGain(int position, int side);

// The send pan of an object (section 0 strip, 1 bus, 2 mix) toward a strip, moved by the
// owner strip's pan for a bus or mix with a side strip; clamped to 0..95, 255 passes.
int Pan_GetPosition(int page, int section, int index, int strip);

// A doubled position from 92 to 100 snaps to the centre (96) with colour 60; any other
// keeps its value with colour 226. colour may be null.
void Pan_ClampPosition(int* doubled, int* colour);

// The pan the pan panel shows: what 0 the source object, 1 its section (0 for the strip's
// own pan), 2 the destination strip, 3 the routing code (12 send pan, 15 own pan), 4 the
// pan-on flag, 5 whether the pan-on flag may be toggled; 255 when there is no pan to show.
int Pan_Resolve(int what);
int Pan_GetSourceIndex();
int Pan_GetSourceType();
int Pan_GetDestination();
int Pan_GetParamSub();
int Pan_CanToggle();
int Pan_GetOnFlag();
// The 4-character destination name that Pan_Resolve(3) leaves (" " when none).
std::string Pan_GetDestinationName();

// Pan-pair tracking, run when a strip is selected.
void Pan_StartPairOnSelect(int strip);
void Pan_TrackPairOnSelect(int strip);
// Back to the state at program start (no second member, no pair pending).
void Pan_ResetPairTracking();

// The channel panel's pan-on toggle for strip t against the current strip.
void Pan_TogglePanMode(int strip);

// The pan bar for a strip's own pan: the lowest and highest send pan (lo, hi) toward the
// destination among the objects the strip owns, and the bar's start and length in pixels
// (width 54), both ends kept inside the bar.
struct PanRange {
  int lo = 47;
  int hi = 47;
  int start = 0;
  int length = 0;
};
constexpr int kPanBarWidth = 54;
PanRange Pan_GetRange(int strip, int destination, int position);
