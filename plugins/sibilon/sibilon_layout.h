// sibilon's views laid out: the controls of the main view with their ids, places and
// values, the readouts, the threshold pointer and the meters. The plug-in builds its views
// from these tables and art/ draws the skin under them.
#pragma once

#include <cstdint>

#include "plugins/framework/fxplug_layout.h"

namespace sibilon::layout {

inline constexpr int kMainWidth = 530, kMainHeight = 214;
inline constexpr int kMiniWidth = 297, kMiniHeight = 59;

namespace bmp {
inline constexpr int kPicture = 498, kAbout = 499, kMain = 500, kMini = 501;
inline constexpr int kSwitchOn = 510, kSwitchOff = 511;  // Bypass, External, Listen
inline constexpr int kPresetOn = 512, kPresetOff = 513;
inline constexpr int kFilterOn = 514, kFilterOff = 515;  // on: band-pass
inline constexpr int kMiniBypassOn = 516, kMiniBypassOff = 517;
inline constexpr int kSliderThumb = 520, kSliderTrack = 521;
inline constexpr int kLampLit = 530, kLampDark = 531;
inline constexpr int kOutputLit = 532, kOutputDark = 533;        // 6 x 160
inline constexpr int kDetectorLit = 534, kDetectorDark = 535;    // 6 x 136
inline constexpr int kReductionLit = 536, kReductionDark = 537;  // 6 x 136
}  // namespace bmp

namespace id {
inline constexpr unsigned kBypass = 0, kOutput = 2, kExternal = 10, kListen = 11;  // group A
inline constexpr unsigned kThreshold = 10, kRatio = 11, kFrequency = 12, kFilterType = 13, kBoost = 14,
                          kPreset0 = 30;  // group B; presets 30 to 33
}  // namespace id

using Button = FxButtonSpec;
inline constexpr std::uint32_t kSwitchStyle = 0x40002000, kRadioStyle = 0x40008000;
inline constexpr Button kBypass = {id::kBypass, 6, 8, kSwitchStyle, bmp::kSwitchOff, bmp::kSwitchOn, false};
inline constexpr Button kExternal = {id::kExternal, 7, 66, kSwitchStyle, bmp::kSwitchOff, bmp::kSwitchOn, false};
inline constexpr Button kListen = {id::kListen, 97, 66, kSwitchStyle, bmp::kSwitchOff, bmp::kSwitchOn, false};
inline constexpr Button kFilterType = {id::kFilterType, 73, 97, kSwitchStyle, bmp::kFilterOff, bmp::kFilterOn, true};
inline constexpr Button kPresets[4] = {
    {id::kPreset0, 221, 48, kRadioStyle, bmp::kPresetOff, bmp::kPresetOn, true},
    {id::kPreset0 + 1, 221, 76, kRadioStyle, bmp::kPresetOff, bmp::kPresetOn, true},
    {id::kPreset0 + 2, 306, 48, kRadioStyle, bmp::kPresetOff, bmp::kPresetOn, true},
    {id::kPreset0 + 3, 306, 76, kRadioStyle, bmp::kPresetOff, bmp::kPresetOn, true},
};

using Knob = FxKnobSpec;
inline constexpr Knob kFrequency = {id::kFrequency, 20, 118, 46, 200, 18000, 4000, 1.02f, 0x511000A0, 21, 225, 315, 10, 2, 4, true};
inline constexpr Knob kBoost = {id::kBoost, 114, 122, 46, 0, 24, 15, 0.1f, 0x411000A0, 21, 225, 315, 10, 2, 4, true};
inline constexpr Knob kRatio = {id::kRatio, 314, 117, 46, 1, 8, 2, 0.02f, 0x411000A0, 21, 90, 225, 10, 2, 4, true};
inline constexpr Knob kThreshold = {id::kThreshold, 226, 117, 46, -30, -3, -12, 0.1f, 0x411000A0, 21, 315, 90, 10, 2, 4, true};

inline constexpr int kSliderX = 438, kSliderY = 20;
inline constexpr std::uint32_t kSliderStyle = 0x41100000;

// Readouts by the id of their knob, all 41 x 16; each erases with the patch at (22, 187).
struct Readout {
  unsigned id;
  int x, y;
};
inline constexpr Readout kReadouts[4] = {{id::kFrequency, 22, 187}, {id::kThreshold, 228, 187},
                                         {id::kRatio, 316, 187}, {id::kBoost, 116, 187}};
inline constexpr int kReadoutW = 41, kReadoutH = 16, kReadoutPatchX = 22, kReadoutPatchY = 187;

// The threshold pointer beside the detector meter.
inline constexpr int kPointerX = 196, kPointerY = 44, kPointerW = 10, kPointerH = 139;
inline constexpr int kLogoLeft = 177, kLogoTop = 2, kLogoRight = 422, kLogoBottom = 37;

// Meters.
inline constexpr int kDetectorX = 188, kDetectorY = 45, kMeterW = 6, kDetectorH = 136;
inline constexpr int kReductionX = 390, kReductionY = 45, kReductionH = 136;
inline constexpr int kOutputX[2] = {486, 510}, kOutputY = 20, kOutputH = 160;

// Mini view.
inline constexpr int kMiniBypassX = 15, kMiniBypassY = 37;
inline constexpr int kMiniDisplayX = 190, kMiniDisplayY = 5, kMiniDisplayW = 65, kMiniDisplayH = 52;
inline constexpr int kMiniLampX = 88, kMiniLampY = 38;
inline constexpr int kMiniBarX0 = 274, kMiniBarX1 = 278, kMiniBarTop = 7, kMiniBarBottom = 54;

}  // namespace sibilon::layout
