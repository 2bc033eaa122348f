// clampor's views laid out: the main view's bypass button and three knobs, its meters, and
// the mini view's bypass, lamp and gain-reduction bar. The plug-in builds its views from
// these tables and art/ draws the skin under them.
#pragma once

#include "plugins/framework/fxplug_layout.h"

namespace clampor::layout {

inline constexpr int kMainWidth = 551, kMainHeight = 94;
inline constexpr int kMiniWidth = 297, kMiniHeight = 59;

namespace bmp {
inline constexpr int kPicture = 498, kAbout = 499, kMain = 500, kMini = 501;
inline constexpr int kMiniBypassOn = 510, kMiniBypassOff = 511;
inline constexpr int kBypassOn = 512, kBypassOff = 513;
inline constexpr int kPeakLit = 520, kPeakDark = 521;            // 6 x 68
inline constexpr int kReductionLit = 522, kReductionDark = 523;  // 6 x 68
inline constexpr int kMiniBarLit = 524, kMiniBarDark = 525;      // 68 x 6
inline constexpr int kLampLit = 530, kLampDark = 531;
}  // namespace bmp

namespace id {
inline constexpr unsigned kBypass = 0, kBoost = 1, kDistortion = 2, kLimit = 3;
}  // namespace id

inline constexpr FxButtonSpec kBypass = {id::kBypass, 155, 30, 0x40002000, bmp::kBypassOff, bmp::kBypassOn, false};
inline constexpr FxKnobSpec kBoost = {id::kBoost, 210, 20, 48, -24, 24, 0, 0.1f, 0x411000AB, 21, 225, 315, 13, 4, 2, false};
inline constexpr FxKnobSpec kDistortion = {id::kDistortion, 368, 20, 48, 1, 100, 5, 0.1f, 0x411000AB, 21, 240, 300, 13, 4, 2, false};
inline constexpr FxKnobSpec kLimit = {id::kLimit, 447, 20, 48, 0.25f, 1.0f, 1.0f, 0.01f, 0x414000AB, 21, 240, 90, 13, 4, 2, false};

inline constexpr int kLogoLeft = 0, kLogoTop = 0, kLogoRight = 147, kLogoBottom = 93;

// Meters: peaks and gain reductions of both channels, 6 x 68 from y 16.
inline constexpr int kPeakX[2] = {293, 301}, kReductionX[2] = {317, 325};
inline constexpr int kMeterY = 16, kMeterW = 6, kMeterH = 68;

// Mini view: no display area; the gain-reduction bar is drawn into the view.
inline constexpr int kMiniBypassX = 16, kMiniBypassY = 39;
inline constexpr int kMiniLampX = 88, kMiniLampY = 38;
inline constexpr int kMiniBarLeft = 204, kMiniBarRight = 272, kMiniBarY = 44, kMiniBarH = 6;

}  // namespace clampor::layout
