#pragma once

// The controls demo: a test module built from the framework like any plug-in, whose main
// view holds one of each kind of knob and fader. Its control callback records every
// notification, which a host reads through the two functions below (exported beside the
// FXGUI_ interface; the module is never placed among the console's plug-ins). A second
// window holds the panel stack, the scrolling list and the object canvas, whose owners
// record every code.

#include <cstdint>

#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"

struct CtlDemoNote {
  unsigned code;  // control id, | 0x8000 touch, | 0x4000 release
  float value;
};

// The notes so far, oldest first; *count gets their number.
using CtlDemo_Notes_Fn = const CtlDemoNote* (*)(int* count);
using CtlDemo_ClearNotes_Fn = void (*)();

struct CtlDemoListNote {
  unsigned control;  // ctldemo::kPanels, kRows, kCanvas
  unsigned code;
  int row;             // the canvas: the object id
  std::int64_t extra;  // the panel stack: the panel; the list: the extra word
};

// The lists window as a child of `parent` at (x, y); 0 when it cannot be made.
using CtlDemo_OpenLists_Fn = std::uint32_t (*)(std::uint32_t parent, int x, int y);
using CtlDemo_ListNotes_Fn = const CtlDemoListNote* (*)(int* count);

namespace ctldemo {

// Control ids (also the context word each one writes).
enum Control : unsigned {
  kLinear = 1,   // number entry, four predefined values
  kLog = 2,      // 20..20000, step x1.005
  kDb = 3,       // a gain shown in dB
  kTime = 4,     // the time-entry dialog
  kPeriod = 5,   // a frequency typed as its period
  kSpring = 6,
  kFixed = 7,    // no typed entry, no precision popup
  kFader = 8,    // vertical, -24..+24 dB
  kWide = 9,     // horizontal
  kBand = 10,    // three dual band faders: 10, 11, 12
};

inline constexpr int kViewWidth = 460, kViewHeight = 250;
// Knob i (0-6) sits at (20 + 60 i, 30), 40 x 40, its pointer centred.
inline constexpr int kKnobX0 = 20, kKnobPitch = 60, kKnobY = 30, kKnobSize = 40;
inline constexpr int kFaderX = 20, kFaderY = 100, kWideX = 70, kWideY = 150, kBandX = 300, kBandY = 100,
                     kBandPitch = 16;

// ---- The lists window ----
enum ListControl : unsigned { kPanels = 20, kRows = 21, kCanvas = 22 };
inline constexpr int kListsWidth = 760, kListsHeight = 560;
// The panel stack: 4 panels of 40 rows, 24-pixel labels, 20-pixel headers, rows of 14,
// panels 180 wide and 12 apart.
inline constexpr plat::gfx::Rect kPanelsRect{10, 10, 430, 290};
// The list of 200 rows of 16 beside its scroll bar (client 200 x 280).
inline constexpr plat::gfx::Rect kRowsRect{440, 10, 440 + 200 + 16, 290};
inline constexpr int kRowCount = 200;
inline constexpr unsigned kRenameItem = 150;  // the owner's menu item
// The canvas: 600 x 400 units in a client of 400 x 220 with both scroll bars.
inline constexpr plat::gfx::Rect kCanvasRect{10, 300, 10 + 400 + 16, 300 + 220 + 16};
inline constexpr plat::gfx::Rect kLinearObject{40, 40, 100, 140}, kTimeObject{130, 40, 190, 140},
                                 kToggleObject{220, 40, 280, 100}, kMultiplyObject{310, 40, 370, 140};

// What the owners draw.
inline constexpr plat::gfx::Rgb kPanelHeaders[4] = {{0x40, 0x70, 0xC0}, {0xC0, 0x60, 0x30}, {0x40, 0xA0, 0x50}, {0x90, 0x50, 0xB0}};
inline constexpr plat::gfx::Rgb kPanelRows[4] = {{0xD8, 0xE4, 0xF8}, {0xF8, 0xE0, 0xD0}, {0xD8, 0xF0, 0xDC}, {0xEC, 0xDC, 0xF4}};
inline constexpr plat::gfx::Rgb kCurrentRow{0xFF, 0xE0, 0x40}, kCellEdge{0x20, 0x20, 0x20};
inline constexpr plat::gfx::Rgb kLabelText{0xFF, 0xFF, 0xFF}, kCellText{0, 0, 0};
inline constexpr plat::gfx::Rgb kRow{0xFF, 0xFF, 0xFF}, kSelectedRow{0x20, 0x50, 0xA0}, kPastLastRow{0xA0, 0xA0, 0xA0};
inline constexpr plat::gfx::Rgb kGridBackground{0xE8, 0xE8, 0xD8}, kToggleOn{0x30, 0xC0, 0x40}, kValueBar{0xF0, 0x80, 0x20};
inline constexpr plat::gfx::Rgb kObjectFace[5] = {{0, 0, 0}, {0x50, 0x60, 0x70}, {0x50, 0x70, 0x60}, {0x30, 0x30, 0x30}, {0x70, 0x50, 0x60}};

}  // namespace ctldemo
