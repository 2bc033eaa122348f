// tetrion's views laid out: the main view's buttons, knobs, slider, readouts, band pointers
// and meters (the value fields are in tetrion_fields.h), and the mini view's bypass, area,
// lamp and meters. The plug-in builds its views from these records and art/ draws the skin
// under them.
#pragma once

#include "plugins/framework/fxplug_layout.h"

namespace tetrion::layout {

inline constexpr int kMainWidth = 778, kMainHeight = 518;
inline constexpr int kMiniWidth = 297, kMiniHeight = 59;

namespace bmp {
inline constexpr int kPicture = 498, kAbout = 499, kMain = 500, kMini = 501;
inline constexpr int kCompressorOn = 510, kCompressorOff = 511;
inline constexpr int kLimiterOn = 512, kLimiterOff = 513;
inline constexpr int kMiniBypassOn = 514, kMiniBypassOff = 515;
inline constexpr int kResetDown = 516, kResetUp = 517;
inline constexpr int kSliderTrack = 518, kSliderThumb = 519;
inline constexpr int kLampLit = 530, kLampDark = 531;
inline constexpr int kBandMeterLit = 532, kBandMeterDark = 533;  // 8 x 129
inline constexpr int kBypassOn = 534, kBypassOff = 535;
inline constexpr int kAutoOn = 550, kAutoOff = 555;             // + band
inline constexpr int kCountOn = 560, kCountOff = 563;           // + 0, 1, 2 for 2, 3, 4 bands
inline constexpr int kSoloOn = 570, kSoloOff = 571;
inline constexpr int kMuteOn = 572, kMuteOff = 573;
inline constexpr int kLinkOn = 574, kLinkOff = 575;
inline constexpr int kLevelLit = 580, kLevelDark = 581;         // 8 x 143
inline constexpr int kBandMeterLitB = 582;                      // first and second meter of a band
inline constexpr int kBandMeterSilenced = 583;
inline constexpr int kMiniLevelLit = 584, kMiniLevelDark = 585;  // 8 x 32
}  // namespace bmp

// Group A ids.
namespace ida {
inline constexpr unsigned kBypass = 0, kOutput = 1, kCount2 = 2, kReset = 10;
}  // namespace ida
// Group B ids: + band.
namespace idb {
inline constexpr unsigned kLimiter = 10, kCompressor = 20, kAutoMakeUp = 30, kSolo = 40, kMute = 50, kLink = 60,
                          kGain = 70;
}  // namespace idb

inline constexpr std::uint32_t kToggle = 0x40002000, kRadio = 0x40008000;
inline constexpr FxButtonSpec kBypass = {ida::kBypass, 160, 487, kToggle, bmp::kBypassOff, bmp::kBypassOn, false};
inline constexpr FxButtonSpec kReset = {ida::kReset, 29, 18, 0x1000, bmp::kResetUp, bmp::kResetDown, false};
inline constexpr FxButtonSpec CountButton(int k) {
  constexpr int x[3] = {63, 95, 122};
  return {ida::kCount2 + unsigned(k), x[k], 487, kRadio, bmp::kCountOff + k, bmp::kCountOn + k, false};
}

// Band controls, band 0 to 3.
struct BandSwitch {
  unsigned id;
  int x[4], y;
  int image0, image1;  // the auto make-up's are + band
};
inline constexpr BandSwitch kLimiterSwitch = {idb::kLimiter, {145, 335, 525, 715}, 345, bmp::kLimiterOff, bmp::kLimiterOn};
inline constexpr BandSwitch kCompressorSwitch = {idb::kCompressor, {145, 335, 525, 715}, 250, bmp::kCompressorOff, bmp::kCompressorOn};
inline constexpr BandSwitch kAutoSwitch = {idb::kAutoMakeUp, {140, 328, 518, 707}, 414, bmp::kAutoOff, bmp::kAutoOn};
inline constexpr BandSwitch kSoloSwitch = {idb::kSolo, {58, 248, 438, 628}, 228, bmp::kSoloOff, bmp::kSoloOn};
inline constexpr BandSwitch kMuteSwitch = {idb::kMute, {85, 275, 465, 655}, 228, bmp::kMuteOff, bmp::kMuteOn};
inline constexpr BandSwitch kLinkSwitch = {idb::kLink, {112, 302, 492, 682}, 228, bmp::kLinkOff, bmp::kLinkOn};
inline constexpr const BandSwitch* kSwitches[6] = {&kLimiterSwitch, &kCompressorSwitch, &kAutoSwitch,
                                                   &kSoloSwitch,    &kMuteSwitch,       &kLinkSwitch};
inline constexpr FxButtonSpec SwitchButton(const BandSwitch& s, int b) {
  const int offset = s.id == idb::kAutoMakeUp ? b : 0;
  return {s.id + unsigned(b), s.x[b], s.y, kToggle, s.image0 + offset, s.image1 + offset, true};
}

inline constexpr FxKnobSpec GainKnob(int b) {
  constexpr int x[4] = {56, 244, 433, 625}, y[4] = {407, 406, 406, 406};
  return {idb::kGain + unsigned(b), x[b], y[b], 34, -24, 24, 0, 0.2f, 0x411000A0, 18, 225, 315, 8, 2, 6, true};
}
inline constexpr int kGainReadoutX[4] = {91, 279, 468, 660}, kGainReadoutY[4] = {416, 415, 415, 415};
inline constexpr int kGainReadoutW = 37, kGainReadoutH = 17;

inline constexpr int kSliderX = 317, kSliderY = 490;
inline constexpr std::uint32_t kSliderStyle = 0x41110000;
inline constexpr int kOutputReadoutX = 480, kOutputReadoutY = 490, kLinkFieldX = 659, kLinkFieldY = 490;
inline constexpr int kReadoutW = 77, kReadoutH = 20;

// Band pointers 2 b (threshold) and 2 b + 1 (limit).
inline constexpr int kPointerX[8] = {35, 113, 194, 272, 353, 431, 511, 589};
inline constexpr int kPointerY = 42, kPointerW = 20, kPointerH = 143;

// A left click strictly inside opens the about box.
inline constexpr int kLogoLeft = 220, kLogoTop = 0, kLogoRight = 600, kLogoBottom = 34;

// Meters of the main view, from y 54: gain-reduction bars and band meters by band (band
// 3's first, as the board sends them), then the four level meters.
inline constexpr int kMeterTop = 54, kMeterW = 8, kBandMeterH = 129, kLevelH = 143;
inline constexpr int kReductionX[4] = {633, 475, 316, 157};  // bands 3, 2, 1, 0
inline constexpr int kBandMeterX[16] = {534, 548, 564, 578, 376, 390, 406, 420, 217, 231, 247, 261, 58, 73, 88, 102};
inline constexpr int kLevelX[4] = {681, 696, 716, 731};

// Mini view.
inline constexpr int kMiniBypassX = 18, kMiniBypassY = 26;
inline constexpr int kMiniLampX = 101, kMiniLampY = 29;
inline constexpr int kMiniAreaX = 166, kMiniAreaY = 6, kMiniAreaW = 125, kMiniAreaH = 47;
inline constexpr int kMiniTop = 14, kMiniMeterH = 32;
inline constexpr int kMiniReductionX[4] = {229, 212, 195, 178};  // bands 3, 2, 1, 0
inline constexpr int kMiniLevelX[2] = {257, 271};                // levels 3 and 4

}  // namespace tetrion::layout
