// rivulet's views laid out: the main view's controls with their ids, places and values,
// the readouts, tap selector, tempo display, graphs, meters, the note dialog and the mini
// view. The plug-in builds its views from these tables and art/ draws the skin under them.
#pragma once

#include <cstdint>

#include "plugins/framework/fxplug_layout.h"

namespace rivulet::layout {

inline constexpr int kMainWidth = 720, kMainHeight = 515;
inline constexpr int kMiniWidth = 297, kMiniHeight = 59;

namespace bmp {
inline constexpr int kPicture = 498, kAbout = 499, kMain = 500, kMini = 501;
inline constexpr int kBypassOn = 510, kBypassOff = 511;          // 32 x 30
inline constexpr int kMiniBypassOn = 512, kMiniBypassOff = 513;  // 22 x 22
inline constexpr int kSelectorLit = 514;                          // 230 x 56
inline constexpr int kOnOn = 520, kOnOff = 521;                   // 25 x 25
inline constexpr int kNoteOn = 522, kNoteOff = 523;               // 46 x 37
inline constexpr int kSoloOn = 524, kSoloOff = 525;
inline constexpr int kAutoFitOn = 526, kAutoFitOff = 527;
inline constexpr int kFixOn = 528, kFixOff = 529;
inline constexpr int kScaleFitOn = 530, kScaleFitOff = 531;
inline constexpr int kTapOn = 532, kTapOff = 533;                 // 53 x 46
inline constexpr int kLampLit = 550, kLampDark = 551;             // 16 x 16
inline constexpr int kBarLit = 552, kBarDark = 553;               // 6 x 160
// Note dialog buttons, 90 x 39: Cancel, Ok, Reset All (pressed, then up).
inline constexpr int kCancelDown = 560, kCancelUp = 561, kOkDown = 562, kOkUp = 563, kResetDown = 564,
                     kResetUp = 565;
}  // namespace bmp

namespace id {
// Knobs; each knob's readout has the knob's id as its display index.
inline constexpr unsigned kBalanceLeft = 1, kBalanceRight = 2, kDelay = 3, kGain = 4, kPan = 5, kFilter = 6,
                          kTimeRatio = 7, kDry = 8, kWet = 9, kPreDelay = 10, kFeedback = 11;
inline constexpr unsigned kBypass = 0, kOn = 20, kSetNote = 21, kSolo = 22, kAutoFit = 23, kFixDelay = 24, kTap = 100,
                          kScaleFit = 101;
}  // namespace id

using Button = FxButtonSpec;
inline constexpr std::uint32_t kToggle = 0x40002000, kPush = 0x40001000;
// Group A: bypass, balances, dry and wet; group B: the taps and the global controls.
inline constexpr Button kBypassButton = {id::kBypass, 677, 4, kToggle, bmp::kBypassOff, bmp::kBypassOn, false};
inline constexpr Button kOnButton = {id::kOn, 137, 183, kToggle, bmp::kOnOff, bmp::kOnOn, true};
inline constexpr Button kSetNoteButton = {id::kSetNote, 146, 232, kPush, bmp::kNoteOff, bmp::kNoteOn, true};
inline constexpr Button kSoloButton = {id::kSolo, 230, 183, kToggle, bmp::kSoloOff, bmp::kSoloOn, true};
inline constexpr Button kAutoFitButton = {id::kAutoFit, 432, 178, kToggle, bmp::kAutoFitOff, bmp::kAutoFitOn, true};
inline constexpr Button kFixDelayButton = {id::kFixDelay, 493, 178, kPush, bmp::kFixOff, bmp::kFixOn, true};
inline constexpr Button kTapButton = {id::kTap, 443, 231, kPush, bmp::kTapOff, bmp::kTapOn, true};
inline constexpr Button kScaleFitButton = {id::kScaleFit, 593, 248, kPush, bmp::kScaleFitOff, bmp::kScaleFitOn, true};

using Knob = FxKnobSpec;
inline constexpr float kGainMin = 2.5118864e-26f, kGainMax = 1.9952623f;
inline constexpr Knob kBalanceLeft = {id::kBalanceLeft, 27, 143, 40, -100, 100, -100, 0.5f, 0x411000A0, 19, 235, 305, 10, 2, 5, false};
inline constexpr Knob kBalanceRight = {id::kBalanceRight, 86, 143, 40, -100, 100, 100, 0.5f, 0x411000A0, 19, 235, 305, 10, 2, 5, false};
inline constexpr Knob kDry = {id::kDry, 537, 141, 40, kGainMin, kGainMax, 0.5f, 0.01f, 0x414000A0, 19, 235, 305, 10, 2, 5, false};
inline constexpr Knob kWet = {id::kWet, 596, 141, 40, kGainMin, kGainMax, 0.5f, 0.01f, 0x414000A0, 19, 235, 305, 10, 2, 5, false};
inline constexpr Knob kPreDelay = {id::kPreDelay, 18, 212, 25, 0, 1, 0, 0.001f, 0x412000A0, 12, 230, 310, 9, 2, 3, true};
inline constexpr Knob kFeedback = {id::kFeedback, 18, 254, 25, -100, 100, 0, 0.5f, 0x411000A0, 12, 235, 305, 9, 2, 3, true};
inline constexpr Knob kDelay = {id::kDelay, 166, 134, 61, 0, 8, 0.5f, 0.005f, 0x412000A0, 30, 235, 305, 12, 2, 10, true};
inline constexpr Knob kGain = {id::kGain, 252, 145, 40, -100, 100, 0, 0.5f, 0x411000A0, 19, 235, 305, 10, 2, 5, true};
inline constexpr Knob kPan = {id::kPan, 312, 145, 40, -100, 100, 0, 0.5f, 0x411000A0, 19, 235, 305, 10, 2, 5, true};
inline constexpr Knob kFilter = {id::kFilter, 375, 145, 40, -100, 100, 0, 0.5f, 0x411000A0, 19, 235, 305, 10, 2, 5, true};
inline constexpr Knob kTimeRatio = {id::kTimeRatio, 455, 145, 40, 0.5f, 2, 1, 1.002f, 0x511000A0, 19, 235, 305, 10, 2, 5, true};

// Readouts 1..11 by display index: 43 wide, 16 high (the last two 12 high); all erase
// with the patch at (31, 96).
struct Readout {
  int x, y, h;
};
inline constexpr Readout kReadouts[11] = {{27, 96, 16},  {80, 96, 16},  {174, 96, 16}, {246, 96, 16},
                                          {312, 96, 16}, {375, 96, 16}, {445, 96, 16}, {541, 96, 16},
                                          {591, 96, 16}, {60, 224, 12}, {60, 267, 12}};
inline constexpr int kReadoutW = 43, kReadoutPatchX = 31, kReadoutPatchY = 96, kReadoutPatchH = 16;

inline constexpr int kTempoX = 508, kTempoY = 250, kTempoW = 52, kTempoH = 21;
inline constexpr unsigned kTempoTimer = 6332;
inline constexpr int kTempoTickMs = 200;

// The tap selector: the taps' x ranges within it; buttons in rows 0..39, lamps in 40..54.
inline constexpr int kSelectorX = 197, kSelectorY = 230, kSelectorW = 230, kSelectorH = 56;
inline constexpr int kTapEdges[9] = {0, 37, 62, 87, 114, 140, 166, 192, 229};
inline constexpr int kSelectorButtonH = 40, kSelectorLampY = 40, kSelectorLampH = 15;

inline constexpr int kGainGraphX = 44, kGainGraphY = 299, kPanGraphX = 44, kPanGraphY = 399;
inline constexpr int kGraphW = 650, kGraphH = 100;

inline constexpr int kLogoRight = 600, kLogoBottom = 40;
inline constexpr int kBarLeftX = 686, kBarRightX = 694, kBarTopY = 82;

// The note dialog at the main view's client point (196, 80).
inline constexpr int kNoteX = 196, kNoteY = 80, kNoteW = 400, kNoteH = 220;
inline constexpr int kGridLeftX = 20, kGridRightX = 220, kGridY = 40, kNoteCell = 32;
inline constexpr unsigned kResetAll = 100, kCancel = 101, kOk = 102;

// Mini view.
inline constexpr int kMiniBypassX = 9, kMiniBypassY = 33;
inline constexpr int kMiniDisplayX = 155, kMiniDisplayY = 16, kMiniDisplayW = 125, kMiniDisplayH = 28;
inline constexpr int kMiniLampX = 94, kMiniLampY = 37;

}  // namespace rivulet::layout
