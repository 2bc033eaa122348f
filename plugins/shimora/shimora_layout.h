// shimora's views laid out: the main view's controls with their ids, places and values,
// the readouts, the preset selector's cells and the meters. The plug-in builds its views
// from these tables and art/ draws the skin under them.
#pragma once

#include <cstdint>

#include "plugins/framework/fxplug_layout.h"

namespace shimora::layout {

inline constexpr int kMainWidth = 735, kMainHeight = 285;
inline constexpr int kMiniWidth = 297, kMiniHeight = 59;

namespace bmp {
// LoadBitmaps in shimora_plugin.cpp walks 498 to 533 without a gap, so a bitmap numbered outside
// that span needs the loop widened too.
inline constexpr int kPicture = 498, kAbout = 499, kMain = 500, kMini = 501;
inline constexpr int kBypassOn = 510, kBypassOff = 511;          // 32 x 30
inline constexpr int kMiniBypassOn = 512, kMiniBypassOff = 513;  // 22 x 22
inline constexpr int kSelectorLit = 514;                          // 253 x 40
inline constexpr int kCrossOn = 520, kCrossOff = 521;            // 33 x 20
inline constexpr int kPhaseOn = 522, kPhaseOff = 523;            // 33 x 20
inline constexpr int kSinusOn = 524, kSinusOff = 525;            // 33 x 22
inline constexpr int kTriangleOn = 526, kTriangleOff = 527;      // 33 x 22
inline constexpr int kLampLit = 530, kLampDark = 531;            // 16 x 16
inline constexpr int kBarLit = 532, kBarDark = 533;              // 6 x 160
}  // namespace bmp

namespace id {
// Ids 1 to 10 are the knobs and must stay contiguous: Control treats that range as knobs,
// KnobField uses the id as an array index, and the readouts share the numbers. Switches keep clear
// of the range, at 0 and from 21 up.
inline constexpr unsigned kBypass = 0, kBalanceLeft = 1, kBalanceRight = 2, kDelay = 3, kFilter = 4, kDepth = 5,
                          kFrequency = 6, kWidth = 7, kFeedback = 8, kDry = 9, kWet = 10, kSinus = 21,
                          kTriangle = 22, kCross = 31, kPhase = 32;
}  // namespace id

using Button = FxButtonSpec;
inline constexpr std::uint32_t kToggle = 0x40002000, kRadio = 0x40008000;
inline constexpr Button kBypass = {id::kBypass, 693, 4, kToggle, bmp::kBypassOff, bmp::kBypassOn, false};
// This button and kTriangle have separate ids but write one context field. SetModulation turns the
// partner off when either is pressed.
inline constexpr Button kSinus = {id::kSinus, 287, 249, kRadio, bmp::kSinusOff, bmp::kSinusOn, false};
inline constexpr Button kTriangle = {id::kTriangle, 287, 223, kRadio, bmp::kTriangleOff, bmp::kTriangleOn, false};
inline constexpr Button kCross = {id::kCross, 539, 212, kToggle, bmp::kCrossOff, bmp::kCrossOn, false};
inline constexpr Button kPhase = {id::kPhase, 539, 241, kToggle, bmp::kPhaseOff, bmp::kPhaseOn, false};

using Knob = FxKnobSpec;
// The same limits as in shimora_dsp.cpp, where ComputingCopy clamps dry and wet to them. If only
// these were widened, the knob would travel further than the sound follows.
inline constexpr float kGainMin = 2.5118864e-26f, kGainMax = 1.9952623f;
inline constexpr Knob kBalanceLeft = {id::kBalanceLeft, 27, 142, 40, -100, 100, -100, 0.5f, 0x411000A0, 19, 235, 305, 10, 2, 5, false};
inline constexpr Knob kBalanceRight = {id::kBalanceRight, 86, 142, 40, -100, 100, 100, 0.5f, 0x411000A0, 19, 235, 305, 10, 2, 5, false};
inline constexpr Knob kDry = {id::kDry, 552, 142, 40, kGainMin, kGainMax, 0.5f, 0.01f, 0x414000A0, 19, 235, 305, 10, 2, 5, false};
inline constexpr Knob kWet = {id::kWet, 612, 142, 40, kGainMin, kGainMax, 0.5f, 0.01f, 0x414000A0, 19, 235, 305, 10, 2, 5, false};
// Delay and depth knobs work in seconds, as the context does, so 0.05 is 50 ms.
inline constexpr Knob kDelay = {id::kDelay, 161, 142, 40, 0, 0.05f, 0.005f, 0.0001f, 0x412000A0, 19, 230, 310, 10, 2, 5, false};
inline constexpr Knob kFilter = {id::kFilter, 221, 142, 40, -100, 100, 0, 0.5f, 0x411000A0, 19, 235, 305, 10, 2, 5, false};
inline constexpr Knob kDepth = {id::kDepth, 302, 142, 40, 0, 0.05f, 0.005f, 0.0001f, 0x412000A0, 19, 230, 310, 10, 2, 5, false};
inline constexpr Knob kWidth = {id::kWidth, 430, 218, 40, 0, 180, 90, 0.5f, 0x411000A0, 19, 230, 310, 10, 2, 5, false};
inline constexpr Knob kFeedback = {id::kFeedback, 465, 142, 40, -100, 100, 0, 0.5f, 0x411000A0, 19, 235, 305, 10, 2, 5, false};
// The range covers six decades, which is why RemoteSend changes frequency by a ratio and not by a
// fixed amount.
inline constexpr Knob kFrequency = {id::kFrequency, 355, 167, 61, 0.001f, 1000, 1, 1.015f, 0x518000A0, 30, 235, 305, 12, 2, 10, false};

// Readouts 1..10 (their display index is their id, which is also their knob's id).
inline constexpr int kReadoutX[10] = {31, 82, 165, 222, 292, 356, 416, 466, 557, 608};
// The readouts share one row and size and differ only in x. Readout 3, the delay, runs from 165 to
// 206.
inline constexpr int kReadoutY = 96, kReadoutW = 41, kReadoutH = 16, kReadoutPatchX = 47, kReadoutPatchY = 96;

// The preset selector and its nine cells' x ranges (Chorus 1-3, Flanger 1-3, Modulation 1-3).
inline constexpr int kSelectorX = 16, kSelectorY = 219, kSelectorW = 253, kSelectorH = 40;
// Ten edges bound nine cells: cell n lies between entries n and n + 1, so index 3, Flanger 1,
// covers 86 to 111. The edges start at 0 and are offsets within the selector, not positions in the
// main view.
inline constexpr int kCellEdges[10] = {0, 32, 58, 86, 111, 137, 164, 191, 216, 252};

inline constexpr int kLogoRight = 600, kLogoBottom = 40;
// Each bar bitmap is 6 wide, so the left one ends at 707 and leaves a gap of 2 before the right
// one. With a height of 160 they reach down to y 241.
inline constexpr int kBarLeftX = 701, kBarRightX = 709, kBarTopY = 81;

// Mini view.
inline constexpr int kMiniBypassX = 9, kMiniBypassY = 33;
// Views turns this origin and size into edges: right 280 and bottom 44, inside the 297 x 59 mini
// view.
inline constexpr int kMiniDisplayX = 155, kMiniDisplayY = 16, kMiniDisplayW = 125, kMiniDisplayH = 28;
inline constexpr int kMiniLampX = 94, kMiniLampY = 37;

}  // namespace shimora::layout
