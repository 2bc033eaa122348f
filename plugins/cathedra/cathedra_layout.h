// cathedra's views laid out: the main view's bypass, 30 preset buttons, five knobs with
// their value displays, the equaliser strip and its display, the bargraphs, and the mini
// view's bypass, display and lamp. The plug-in builds its views from these records and art/
// draws the skin under them.
#pragma once

#include "plugins/framework/fxplug_layout.h"

namespace cathedra::layout {

inline constexpr int kMainWidth = 580, kMainHeight = 345;
inline constexpr int kMiniWidth = 297, kMiniHeight = 59;

namespace bmp {
inline constexpr int kPicture = 498, kAbout = 499, kMain = 500, kMini = 501;
inline constexpr int kButtonOn = 510, kButtonOff = 511;        // bypass, EQ bypass, most presets
inline constexpr int kPresetOn3 = 512, kPresetOff3 = 513;      // presets in the third row of a column
inline constexpr int kCellOn = 514, kCellOff = 515;
inline constexpr int kMiniBypassOn = 516, kMiniBypassOff = 517;
inline constexpr int kBarLit = 520, kBarDark = 521;            // 6 x 320
inline constexpr int kLampLit = 530, kLampDark = 531;
}  // namespace bmp

namespace id {
inline constexpr unsigned kBypass = 0;  // presets are 0 to 29 too, with their own callback
inline constexpr unsigned kPreDelay = 100, kDry = 101, kWet = 102, kDecay = 103, kEarly = 104;
inline constexpr unsigned kEqBypass = 200;
inline constexpr unsigned CellOn(int k) { return 201 + 4 * unsigned(k); }
inline constexpr unsigned CellFrequency(int k) { return 202 + 4 * unsigned(k); }
inline constexpr unsigned CellGain(int k) { return 203 + 4 * unsigned(k); }
inline constexpr unsigned CellQuality(int k) { return 204 + 4 * unsigned(k); }
}  // namespace id

inline constexpr std::uint32_t kToggle = 0x40002000, kRadio = 0x40008000;
inline constexpr FxButtonSpec kBypass = {id::kBypass, 40, 7, kToggle, bmp::kButtonOff, bmp::kButtonOn, false};
inline constexpr FxButtonSpec kEqBypass = {id::kEqBypass, 40, 222, kToggle, bmp::kButtonOff, bmp::kButtonOn, true};

struct PresetButton {
  int x, y, image0, image1;
};
inline constexpr PresetButton PresetButtonOf(int i) {
  const int x = i < 9 ? 84 + 66 * (i / 3) : 84 + 66 * ((i - 9) / 3);
  const int y = i < 9 ? 21 + 28 * (i % 3) : 128 + 28 * ((i - 9) % 3);
  return i % 3 == 2 ? PresetButton{x, y, bmp::kPresetOff3, bmp::kPresetOn3}
                    : PresetButton{x, y, bmp::kButtonOff, bmp::kButtonOn};
}
inline constexpr int kPresetW = 62, kPresetH = 24;

inline constexpr float kGainMin = 2.5118864e-26f, kGainMax = 1.9952623f;
// The five parameter knobs (27 x 27, centre 14); the decay factor is logarithmic.
inline constexpr FxKnobSpec kPreDelay = {id::kPreDelay, 395, 33, 27, 0, 1, 0.02f, 0.002f, 0x412000F0, 14, 220, 319, 9, 4, 3, false};
inline constexpr FxKnobSpec kDry = {id::kDry, 290, 33, 27, kGainMin, kGainMax, 0.70794576f, 0.01f, 0x414000F0, 14, 220, 319, 9, 4, 3, false};
inline constexpr FxKnobSpec kWet = {id::kWet, 341, 33, 27, kGainMin, kGainMax, 0.70794576f, 0.01f, 0x414000F0, 14, 220, 319, 9, 4, 3, false};
inline constexpr FxKnobSpec kDecay = {id::kDecay, 501, 33, 27, 0.5f, 2, 1, 1.005f, 0x511000F0, 14, 220, 320, 9, 4, 3, false};
inline constexpr FxKnobSpec kEarly = {id::kEarly, 449, 33, 27, 0, 100, 0, 0.5f, 0x411000F0, 14, 220, 319, 9, 4, 3, false};
inline constexpr const FxKnobSpec* kKnobs[5] = {&kPreDelay, &kDry, &kWet, &kDecay, &kEarly};  // by id - 100

// Value displays under the knobs (ids 100 to 104); all erase with the patch at (337, 78).
inline constexpr int kDisplayX[5] = {392, 286, 337, 496, 445};
inline constexpr int kDisplayY = 78, kDisplayW = 41, kDisplayH = 21;
inline constexpr int kDisplayPatchX = 337, kDisplayPatchY = 78;

// Equaliser cell k at b = 94 + 79 k.
inline constexpr int CellX(int k) { return 94 + 79 * k; }
inline constexpr float kCellDefaultFrequency[3] = {50, 500, 10000};
inline constexpr FxButtonSpec CellOnButton(int k) {
  return {id::CellOn(k), CellX(k) + 34, 220, kToggle, bmp::kCellOff, bmp::kCellOn, true};
}
inline constexpr FxKnobSpec CellFrequencyKnob(int k) {
  return {id::CellFrequency(k), CellX(k), 224, 27, 30, 18000, kCellDefaultFrequency[k], 1.015f, 0x511000F0, 13, 220, 320, 9, 4, 3, true};
}
inline constexpr FxKnobSpec CellGainKnob(int k) {
  return {id::CellGain(k), CellX(k) + 15, 265, 35, -18, 18, 0, 0.1f, 0x411000F0, 17, 220, 319, 9, 4, 3, true};
}
inline constexpr FxKnobSpec CellQualityKnob(int k) {
  return {id::CellQuality(k), CellX(k), 305, 27, 1, 40, 2, 0.2f, 0x411000F0, 13, 220, 319, 9, 4, 3, true};
}

inline constexpr int kEqX = 325, kEqY = 222, kEqW = 211, kEqH = 116;

// A left click strictly inside opens the about box.
inline constexpr int kLogoLeft = 0, kLogoTop = 0, kLogoRight = 35, kLogoBottom = 235;

// Bargraphs of the two real-time values.
inline constexpr int kBarX[2] = {549, 570};
inline constexpr int kBarY = 5, kBarW = 6, kBarH = 320;

// Mini view.
inline constexpr int kMiniBypassX = 13, kMiniBypassY = 37;
inline constexpr int kMiniLampX = 88, kMiniLampY = 38;
inline constexpr int kMiniDisplayX = 112, kMiniDisplayY = 4, kMiniDisplayW = 169, kMiniDisplayH = 50;
inline constexpr int kMiniBarLeft = 274, kMiniBarRight = 280, kMiniBarTop = 7, kMiniBarBottom = 55;
// The two readouts of the mini display, in its coordinates.
inline constexpr int kMiniReadoutX = 64, kMiniReadoutW = 53, kMiniReadoutH = 13;
inline constexpr int kMiniPreDelayY = 19, kMiniDecayY = 36;

}  // namespace cathedra::layout
