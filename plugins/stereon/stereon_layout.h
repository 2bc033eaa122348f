// stereon's views laid out: the main view's bypass button, MS gain knob and four meter
// bars, and the mini view's bypass, display and Clip lamp. The plug-in builds its views from
// these records and art/ draws the skin under them.
#pragma once

#include "plugins/framework/fxplug_layout.h"

namespace stereon::layout {

inline constexpr int kMainWidth = 446, kMainHeight = 133;
inline constexpr int kMiniWidth = 297, kMiniHeight = 59;

namespace bmp {
inline constexpr int kPicture = 498, kAbout = 499, kMain = 500, kMini = 501;
inline constexpr int kMiniBypassOn = 510, kMiniBypassOff = 511;  // 28 x 28
inline constexpr int kBypassOn = 512, kBypassOff = 513;          // 29 x 28
inline constexpr int kMeterLit = 520, kMeterDark = 521;          // 76 x 65; the first 16 columns are used
inline constexpr int kLampLit = 530, kLampDark = 531;            // 19 x 17
}  // namespace bmp

namespace id {
inline constexpr unsigned kBypass = 0, kMsGain = 1;
}  // namespace id

inline constexpr FxButtonSpec kBypass = {id::kBypass, 147, 29, 0x40002000, bmp::kBypassOff, bmp::kBypassOn, false};
inline constexpr FxKnobSpec kMsGain = {id::kMsGain, 193, 39, 50, -100, 100, 0, 0.5f, 0x4110000B, 25, 225, 315, 14, 5, 10,
                                       false};

// A left click strictly inside opens the about box.
inline constexpr int kLogoLeft = 0, kLogoTop = 0, kLogoRight = 128, kLogoBottom = 133;

// Meters: inputs (values 0, 1), then outputs (values 2, 3); one pixel per dB, top +6 dB.
inline constexpr int kMeterX[4] = {322, 340, 364, 382};
inline constexpr int kMeterY = 34, kMeterW = 16, kMeterH = 65;
inline constexpr int kMeterPictureW = 76;

inline constexpr int kMiniBypassX = 132, kMiniBypassY = 17;
inline constexpr int kMiniLampX = 85, kMiniLampY = 21;
inline constexpr int kMiniDisplayX = 169, kMiniDisplayY = 9, kMiniDisplayW = 112, kMiniDisplayH = 41;
inline constexpr int kLampW = 19, kLampH = 17;

}  // namespace stereon::layout
