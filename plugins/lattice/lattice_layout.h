// lattice's views laid out: the 31 dual band faders with their band and scale labels, the
// output fader, the switches and the link selector, the meters; the mini view's band
// display, level bar and lamp. The plug-in builds its views from these tables and art/
// draws the skin under them.
#pragma once

#include <cstdint>

#include "plugins/framework/fxplug_layout.h"

namespace lattice::layout {

inline constexpr int kMainWidth = 699, kMainHeight = 332;
inline constexpr int kMiniWidth = 297, kMiniHeight = 59;

namespace bmp {
inline constexpr int kPicture = 498, kAbout = 499, kMain = 500, kMini = 501;
inline constexpr int kSwitchOn = 510, kSwitchOff = 511;  // flat and -24
inline constexpr int kTrack15 = 512, kTrack24To15 = 513, kTrack24To6 = 514, kTrack6 = 515;
inline constexpr int kThumb = 516, kThumb2 = 517;
inline constexpr int kMiniBypassOn = 518, kMiniBypassOff = 519;
inline constexpr int kMeterLit = 520, kMeterDark = 521;  // 10 x 197
inline constexpr int kLampLit = 530, kLampDark = 531;
inline constexpr int kBypassOn = 532, kBypassOff = 533;
inline constexpr int kOutputTrack = 534, kOutputThumb = 535;
inline constexpr int kScale15Off = 536, kScale15On = 537;
inline constexpr int kLinkLeft = 538, kLinkBoth = 539, kLinkRight = 540;  // selector states 0, 1, 2
}  // namespace bmp

namespace id {
inline constexpr unsigned kBypass = 0, kFlat = 1, kOutput = 4, kLink = 5, kScale15 = 10, kBottom24 = 11;
inline constexpr unsigned kBand = 100;  // + b
}  // namespace id

inline constexpr FxButtonSpec kBypass = {id::kBypass, 16, 277, 0x40002000, bmp::kBypassOff, bmp::kBypassOn, false};
inline constexpr FxButtonSpec kFlat = {id::kFlat, 123, 279, 0x40001000, bmp::kSwitchOff, bmp::kSwitchOn, false};
inline constexpr FxButtonSpec kScale15 = {id::kScale15, 440, 280, 0x40002000, bmp::kScale15Off, bmp::kScale15On, false};
inline constexpr FxButtonSpec kBottom24 = {id::kBottom24, 507, 279, 0x40002000, bmp::kSwitchOff, bmp::kSwitchOn, false};
inline constexpr int kLinkX = 256, kLinkY = 280;
inline constexpr std::uint32_t kLinkStyle = 0x40000000;

// Output fader: vertical, cross 0.
inline constexpr int kOutputX = 627, kOutputY = 33;
inline constexpr std::uint32_t kOutputStyle = 0x41100000;

// Band b's dual fader at (508 - 16 b, 27): band 0 (20 kHz) rightmost. Its 26-pixel thumb
// centres from y 40 (top of the scale) to y 233 (bottom), where the scale labels stand.
inline constexpr int BandX(int b) { return 508 - 16 * b; }
inline constexpr int kBandY = 27;
inline constexpr std::uint32_t kBandStyle = 0x41120000;
inline constexpr int kTrackW = 16, kTrackH = 219, kThumbW = 14, kThumbH = 26;
inline constexpr int kScaleTopY = 40, kScaleBottomY = 233;

// The scale column of each scale option set (0 +-6, 1 +-15, 2 -24..6, 3 -24..15): its marks
// from the top and pixels per dB; a mark stands at row 233 - trunc((mark - bottom) x per_db).
struct ScaleColumn {
  int count;
  float marks[8];
  double per_db;
  float bottom;
};
inline constexpr ScaleColumn kScaleColumns[4] = {
    {7, {6, 4, 2, 0, -2, -4, -6}, 16.083334, -6},
    {7, {15, 10, 5, 0, -5, -10, -15}, 6.4333334, -15},
    {6, {6, 0, -6, -12, -18, -24}, 6.4333334, -24},
    {8, {15, 10, 5, 0, -6, -12, -18, -24}, 4.948718, -24},
};
inline constexpr int ScaleMarkRow(const ScaleColumn& s, float mark) {
  return kScaleBottomY - static_cast<int>(double(mark - s.bottom) * s.per_db);  // never negative
}
static_assert(ScaleMarkRow(kScaleColumns[0], 6) == kScaleTopY && ScaleMarkRow(kScaleColumns[3], 15) == kScaleTopY);

// Labels: band labels in two rows, the scale column at the left.
inline constexpr int kBandLabelTop[2] = {13, 247}, kBandLabelBottom[2] = {27, 261};
inline constexpr int kScaleColumnX = 4, kScaleColumnY = 36, kScaleColumnW = 20, kScaleColumnH = 205;

// Meters: 10 x 197 from y 31.
inline constexpr int kMeterX[2] = {553, 569}, kMeterY = 31, kMeterW = 10, kMeterH = 197;

inline constexpr int kLogoLeft = 543, kLogoTop = 271, kLogoRight = 694, kLogoBottom = 327;

// Mini view: bypass, band display, lamp and the level bar (x 261..266, y 13..47).
inline constexpr int kMiniBypassX = 9, kMiniBypassY = 33;
inline constexpr int kMiniDisplayX = 89, kMiniDisplayY = 11, kMiniDisplayW = 155, kMiniDisplayH = 35;
inline constexpr int kMiniLampX = 35, kMiniLampY = 36;
inline constexpr int kMiniBarX0 = 261, kMiniBarX1 = 266, kMiniBarTop = 13, kMiniBarBottom = 47;

}  // namespace lattice::layout
