#pragma once

// The controls demo: a test module built from the framework like any plug-in, whose main
// view holds one of each kind of knob and fader. Its control callback records every
// notification, which a host reads through the two functions below (exported beside the
// FXGUI_ interface; the module is never placed among the console's plug-ins).

#include <cstdint>

struct CtlDemoNote {
  unsigned code;  // control id, | 0x8000 touch, | 0x4000 release
  float value;
};

// The notes so far, oldest first; *count gets their number.
using CtlDemo_Notes_Fn = const CtlDemoNote* (*)(int* count);
using CtlDemo_ClearNotes_Fn = void (*)();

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

}  // namespace ctldemo
