// meridel's views laid out: four cell columns (on button, phase, frequency and bandwidth
// knobs, their readouts), the output fader and its readout, reset, the phase display and
// the meters; the mini view's display area and lamp. The plug-in builds its views from
// these tables and art/ draws the skin under them.
#pragma once

#include <cstdint>

#include "plugins/framework/fxplug_layout.h"

namespace meridel::layout {

inline constexpr int kMainWidth = 720, kMainHeight = 516;
inline constexpr int kMiniWidth = 297, kMiniHeight = 59;

// Skin pictures; every button takes the higher number of its pair as image 0.
namespace bmp {
inline constexpr int kPicture = 498, kAbout = 499, kMain = 500, kMini = 501;
inline constexpr int kBypassOn = 510, kBypassOff = 511;
inline constexpr int kMiniBypassOn = 512, kMiniBypassOff = 513;
inline constexpr int kCellOn = 520, kCellOff = 521;
inline constexpr int kResetOn = 522, kResetOff = 523;
inline constexpr int kThumb = 524, kTrack = 525;
inline constexpr int kLampLit = 550, kLampDark = 551;
inline constexpr int kMeterLit = 552, kMeterDark = 553;  // 6 x 160
}  // namespace bmp

// Group A: the bypass, the output fader and reset. Group B: cell c's controls, 100 c + p.
namespace id {
inline constexpr unsigned kBypass = 0, kOutput = 12, kReset = 60;
inline constexpr unsigned kPhase = 0, kFrequency = 1, kBandwidth = 2, kOn = 10;  // + 100 c
inline constexpr unsigned kOutputReadout = 12, kDisplay = 0;
}  // namespace id

inline constexpr int kPhaseX[4] = {25, 171, 316, 462};
inline constexpr int kKnobX[4] = {35, 181, 326, 472};
inline constexpr float kDefaultFrequency[4] = {50, 200, 800, 3200};

inline constexpr FxButtonSpec kBypass = {id::kBypass, 673, 3, 0x40002000, bmp::kBypassOff, bmp::kBypassOn, false};
inline constexpr FxButtonSpec kReset = {id::kReset, 591, 6, 0x40001000, bmp::kResetOff, bmp::kResetOn, false};
inline constexpr FxButtonSpec OnButton(int c) {
  return {100u * unsigned(c) + id::kOn, kPhaseX[c] + 18, 51, 0x40002000, bmp::kCellOff, bmp::kCellOn, true};
}
inline constexpr FxKnobSpec PhaseKnob(int c) {
  return {100u * unsigned(c) + id::kPhase, kPhaseX[c], 95, 61, -180, 180, 0, 0.5f, 0x411000A0, 30, 235, 305, 12, 2, 10, true};
}
inline constexpr FxKnobSpec FrequencyKnob(int c) {
  return {100u * unsigned(c) + id::kFrequency, kKnobX[c], 172, 40, 20, 5000, kDefaultFrequency[c], 1.02f, 0x511000A0,
          19, 235, 305, 10, 2, 5, true};
}
inline constexpr FxKnobSpec BandwidthKnob(int c) {
  return {100u * unsigned(c) + id::kBandwidth, kKnobX[c], 236, 40, 1, 24, 8, 0.05f, 0x411000A0, 19, 235, 305, 10, 2, 5, true};
}

// The output fader: track 525, thumb 524, 2 decimals, margins 0 and 0, cross 0.
inline constexpr int kOutputX = 625, kOutputY = 85;
inline constexpr std::uint32_t kOutputStyle = 0x41100000;

// Readouts: r = 0..11 is cell r / 3, value r % 3 (phase, frequency, bandwidth); 12 the
// output gain. Every cell readout stands on the same patch of the main picture.
inline constexpr int kReadoutW = 43, kReadoutH = 16;
inline constexpr int kReadoutX[4] = {104, 250, 395, 541}, kReadoutY[3] = {110, 182, 248};
inline constexpr int kOutputReadoutX = 613, kOutputReadoutY = 262;
inline constexpr int kPatchX = 104, kPatchY = 110;

inline constexpr int kDisplayX = 21, kDisplayY = 302, kDisplayW = 678, kDisplayH = 195;
inline constexpr int kLogoLeft = 0, kLogoTop = 0, kLogoRight = 520, kLogoBottom = 40;

// Meters (peak meter bars, 6 x 160).
inline constexpr int kMeterX[2] = {683, 691}, kMeterY = 91;

// Mini view.
inline constexpr int kMiniBypassX = 9, kMiniBypassY = 33;
inline constexpr int kMiniDisplayX = 155, kMiniDisplayY = 8, kMiniDisplayW = 126, kMiniDisplayH = 43;
inline constexpr int kMiniLampX = 94, kMiniLampY = 37;

}  // namespace meridel::layout
