// spectrel's views laid out: the main view's switches, the four cell strips, the response
// display and the meters; the mini view's display area and lamp. The plug-in builds its
// views from these tables and art/ draws the skin under them.
#pragma once

#include <cstdint>

#include "plugins/framework/fxplug_layout.h"

namespace spectrel::layout {

inline constexpr int kMainWidth = 631, kMainHeight = 300;
inline constexpr int kMiniWidth = 297, kMiniHeight = 59;

// Skin pictures. Every button of both views has the same two faces.
namespace bmp {
inline constexpr int kPicture = 498, kAbout = 499, kMain = 500, kMini = 501;
inline constexpr int kButtonOn = 510, kButtonOff = 511;  // 20 x 18
inline constexpr int kMeterLit = 520, kMeterDark = 521;  // 6 x 128
inline constexpr int kLampLit = 530, kLampDark = 531;
}  // namespace bmp
inline constexpr int kButtonW = 20, kButtonH = 18;

// Ids 0 to 5 report to the control callback; a strip's controls (id 100 s + p) to the
// cell callback, so strip 0's ids may equal those of the switches.
namespace id {
inline constexpr unsigned kBypass = 0, kPage = 1, kLinkLeft = 2, kLinkRight = 3, kOutput = 4, kReset = 5;
inline constexpr unsigned kPanel = 0, kOn = 1, kFrequency = 10, kQuality = 11, kGain = 20, kType = 30;  // + 100 s
inline constexpr unsigned kDisplay = 0;
}  // namespace id

inline constexpr std::uint32_t kToggle = 0x40002000, kPush = 0x40001000;
inline constexpr FxButtonSpec kBypass = {id::kBypass, 8, 7, kToggle, bmp::kButtonOff, bmp::kButtonOn, false};
inline constexpr FxButtonSpec kPage = {id::kPage, 8, 54, kToggle, bmp::kButtonOff, bmp::kButtonOn, false};
inline constexpr FxButtonSpec kLinkLeft = {id::kLinkLeft, 8, 100, kToggle, bmp::kButtonOff, bmp::kButtonOn, false};
inline constexpr FxButtonSpec kLinkRight = {id::kLinkRight, 8, 132, kToggle, bmp::kButtonOff, bmp::kButtonOn, false};
inline constexpr FxButtonSpec kReset = {id::kReset, 8, 191, kPush, bmp::kButtonOff, bmp::kButtonOn, false};

inline constexpr std::uint32_t kKnobStyle = 0x411000A0, kLogKnobStyle = 0x511000A0;
inline constexpr FxKnobSpec kOutput = {id::kOutput, 600, 260, 27, -18, 18, 0, 0.05f, kKnobStyle, 15, 225, 315, 8, 2, 1, false};

// Strip s (0 to 3): slot x a = 66 + 149 s.
inline constexpr int kStrips = 4;
inline constexpr int StripX(int s) { return 66 + 149 * s; }
inline constexpr int kPanelY = 7, kPanelW = 64, kPanelH = 29;
// The value panels' background: this part of the main picture, the same under every strip.
inline constexpr int kPanelSourceX = 66, kPanelSourceY = 7, kPanelSourceW = 130, kPanelSourceH = 36;
inline constexpr float kDefaultFrequency[kStrips] = {80, 500, 2000, 12000};
inline constexpr FxButtonSpec OnButton(int s) {
  return {100u * unsigned(s) + id::kOn, StripX(s) - 24, 7, kToggle, bmp::kButtonOff, bmp::kButtonOn, true};
}
inline constexpr FxKnobSpec GainKnob(int s) {
  return {100u * unsigned(s) + id::kGain, StripX(s) + 25, 55, 40, -18, 18, 0, 0.1f, kKnobStyle, 20, 225, 315, 9, 2, 2, true};
}
inline constexpr FxKnobSpec FrequencyKnob(int s) {
  return {100u * unsigned(s) + id::kFrequency, StripX(s) - 5, 39, 29, 20, 20000, kDefaultFrequency[s], 1.02f,
          kLogKnobStyle, 15, 225, 315, 8, 2, 1, true};
}
inline constexpr FxKnobSpec QualityKnob(int s) {
  return {100u * unsigned(s) + id::kQuality, StripX(s) - 25, 67, 29, 1, 100, 3, 0.2f, kKnobStyle, 15, 225, 315, 8, 2, 1, true};
}
// Type buttons 100 s + 30 + t: low-pass, high-pass, notch, peaking, low shelf, high shelf.
inline constexpr std::uint32_t kButtonType[6] = {1, 2, 7, 4, 5, 6};
inline constexpr int kTypeDx[6] = {71, 93, 71, 93, 71, 93}, kTypeY[6] = {4, 4, 38, 38, 84, 84};
inline constexpr FxButtonSpec TypeButton(int s, int t) {
  return {100u * unsigned(s) + id::kType + unsigned(t), StripX(s) + kTypeDx[t], kTypeY[t], kToggle, bmp::kButtonOff,
          bmp::kButtonOn, true};
}

inline constexpr int kDisplayX = 37, kDisplayY = 103, kDisplayW = 558, kDisplayH = 197;
inline constexpr int kLogoLeft = 2, kLogoTop = 206, kLogoRight = 33, kLogoBottom = 298;

// Meters: 6 x 128 bars from y 107.
inline constexpr int kMeterX[2] = {600, 621}, kMeterY = 107, kMeterW = 6, kMeterH = 128;

// Mini view.
inline constexpr int kMiniBypassX = 16, kMiniBypassY = 39;
inline constexpr int kMiniDisplayX = 111, kMiniDisplayY = 4, kMiniDisplayW = 171, kMiniDisplayH = 51;
inline constexpr int kMiniLampX = 88, kMiniLampY = 38;

}  // namespace spectrel::layout
