// bastion's views laid out: the controls of the main view with their ids, places and
// values, the readouts, the display and the meters. The plug-in builds its views from
// these tables and art/ draws the skin under them.
#pragma once

#include <cstdint>

#include "plugins/framework/fxplug_layout.h"

namespace bastion::layout {

inline constexpr int kMainWidth = 713, kMainHeight = 502;
inline constexpr int kMiniWidth = 297, kMiniHeight = 59;

// Skin pictures.
namespace bmp {
inline constexpr int kPicture = 498, kAbout = 499, kMain = 500, kMini = 501;
inline constexpr int kSwitchOn = 510, kSwitchOff = 511;     // External, Listen, Envelope
inline constexpr int kAutoOn = 512, kAutoOff = 513;
inline constexpr int kLimiterOn = 514, kLimiterOff = 515;
inline constexpr int kMiniBypassOn = 516, kMiniBypassOff = 517;
inline constexpr int kSliderThumb = 520, kSliderTrack = 521;
inline constexpr int kLampLit = 530, kLampDark = 531;
inline constexpr int kOutputLit = 532, kOutputDark = 533;   // 10 x 337
inline constexpr int kBypassOn = 534, kBypassOff = 535;
inline constexpr int kFilterOn = 536, kFilterOff = 537;     // HPF and LPF on
inline constexpr int kModeOn = 538, kModeOff = 539;         // display mode
inline constexpr int kResponse = 540;                       // 186 x 186
inline constexpr int kDetectorLit = 541, kDetectorDark = 542;  // 8 x 78
}  // namespace bmp

// Control ids. Groups A and B share 2 (output gain slider, attack knob).
namespace id {
inline constexpr unsigned kBypass = 0, kOutput = 2, kInput = 6, kExternal = 10, kListen = 11, kLimiter = 12,
                          kLowPassOn = 13, kHighPassOn = 14, kDisplayMode = 100;  // group A
inline constexpr unsigned kKnee = 1, kAttack = 2, kRelease = 3, kThreshold = 4, kRatio = 5, kLowPass = 7,
                          kHighPass = 8, kSideChainGain = 9, kAutoMakeUp = 20, kEnvelope = 21;  // group B
}  // namespace id

using Button = FxButtonSpec;
inline constexpr std::uint32_t kButtonStyle = 0x40002000;  // toggle with touch and release
inline constexpr Button kBypass = {id::kBypass, 59, 463, kButtonStyle, bmp::kBypassOff, bmp::kBypassOn, false};
inline constexpr Button kExternal = {id::kExternal, 125, 355, kButtonStyle, bmp::kSwitchOff, bmp::kSwitchOn, false};
inline constexpr Button kListen = {id::kListen, 125, 386, kButtonStyle, bmp::kSwitchOff, bmp::kSwitchOn, false};
inline constexpr Button kLimiter = {id::kLimiter, 333, 281, kButtonStyle, bmp::kLimiterOff, bmp::kLimiterOn, false};
inline constexpr Button kAutoMakeUp = {id::kAutoMakeUp, 50, 281, kButtonStyle, bmp::kAutoOff, bmp::kAutoOn, true};
inline constexpr Button kEnvelope = {id::kEnvelope, 125, 420, kButtonStyle, bmp::kSwitchOff, bmp::kSwitchOn, true};
inline constexpr Button kHighPassOn = {id::kHighPassOn, 263, 386, kButtonStyle, bmp::kFilterOff, bmp::kFilterOn, false};
inline constexpr Button kLowPassOn = {id::kLowPassOn, 345, 386, kButtonStyle, bmp::kFilterOff, bmp::kFilterOn, false};
inline constexpr Button kDisplayMode = {id::kDisplayMode, 261, 466, 0x2000, bmp::kModeOff, bmp::kModeOn, false};

using Knob = FxKnobSpec;
inline constexpr std::uint32_t kKnobStyle = 0x411000A0, kLogKnobStyle = 0x511000A0;
inline constexpr Knob kInput = {id::kInput, 56, 365, 47, -24, 24, 0, 0.05f, kKnobStyle, 23, 225, 315, 10, 2, 6, false};
inline constexpr Knob kRatio = {id::kRatio, 56, 172, 47, 1, 8, 1, 0.02f, kKnobStyle, 23, 90, 225, 10, 2, 6, true};
inline constexpr Knob kThreshold = {id::kThreshold, 56, 64, 47, -30, -3, -6, 0.1f, kKnobStyle, 23, 315, 90, 10, 2, 6, true};
inline constexpr Knob kKnee = {id::kKnee, 173, 246, 33, 0, 100, 50, 0.5f, kKnobStyle, 16, 225, 315, 7, 2, 4, true};
inline constexpr Knob kAttack = {id::kAttack, 173, 64, 33, 0, 0.1f, 0.01f, 0.0001f, kKnobStyle, 16, 225, 315, 7, 2, 4, true};
inline constexpr Knob kRelease = {id::kRelease, 173, 155, 33, 0, 0.5f, 0.06f, 0.001f, kKnobStyle, 16, 225, 315, 7, 2, 4, true};
inline constexpr Knob kLowPass = {id::kLowPass, 304, 379, 33, 20, 20000, 20000, 1.02f, kLogKnobStyle, 16, 225, 315, 7, 2, 4, true};
inline constexpr Knob kHighPass = {id::kHighPass, 222, 379, 33, 20, 20000, 20, 1.02f, kLogKnobStyle, 16, 225, 315, 7, 2, 4, true};
inline constexpr Knob kSideChainGain = {id::kSideChainGain, 385, 379, 33, -24, 24, 0, 0.05f, kKnobStyle, 16, 225, 315, 7, 2, 4, true};
inline constexpr const Knob* kKnobs[] = {&kInput, &kRatio, &kThreshold, &kKnee, &kAttack,
                                         &kRelease, &kLowPass, &kHighPass, &kSideChainGain};

// The output-gain slider: track 521, thumb 520, 2 decimals, margins 0 and 0, cross 0.
inline constexpr int kSliderX = 598, kSliderY = 30;
inline constexpr std::uint32_t kSliderStyle = 0x41100000;

// Readouts 1 to 9: knee, attack, release, threshold, ratio, input gain, LPF, HPF and
// side-chain gain.
struct Place {
  int x, y, w, h;
};
inline constexpr Place kReadouts[10] = {{0, 0, 0, 0},       {170, 288, 42, 17}, {170, 106, 42, 17}, {170, 197, 42, 16},
                                        {59, 120, 42, 16},  {59, 228, 42, 16},  {59, 421, 42, 16},  {301, 421, 42, 16},
                                        {219, 421, 42, 16}, {382, 421, 42, 16}};

// The display (Free id 0) and the about box's click area (a click strictly inside).
inline constexpr Place kDisplay = {257, 49, 186, 186};
inline constexpr int kLogoLeft = 456, kLogoTop = 456, kLogoRight = 675, kLogoBottom = 494;

// Meters, in main-view pixels. Over the transfer curve: the detector bar and two output
// bars. Beside it: the gain-reduction bar, the detector meter and the output meters.
inline constexpr int kDetectorBarX = 269, kDetectorBarEnd = 405, kDetectorBarY0 = 205, kDetectorBarY1 = 209;
inline constexpr int kOutputBarX[2] = {410, 415}, kOutputBarWidth = 5, kOutputBarTop = 67, kOutputBarBottom = 202;
inline constexpr int kReductionX0 = 497, kReductionX1 = 504, kReductionTop = 73, kReductionBottom = 410;
inline constexpr int kDetectorX = 438, kDetectorY = 358, kDetectorW = 8, kDetectorH = 78;
inline constexpr int kOutputX[2] = {516, 530}, kOutputY = 73, kOutputW = 10, kOutputH = 337;

// Mini view: bypass button, display, over lamp, gain-reduction bar (x 254..259 over the
// display, y 13..47).
inline constexpr int kMiniBypassX = 22, kMiniBypassY = 31;
inline constexpr Place kMiniDisplay = {152, 5, 150, 50};
inline constexpr int kMiniLampX = 95, kMiniLampY = 30;
inline constexpr int kMiniBarX0 = 254, kMiniBarX1 = 259, kMiniBarTop = 13, kMiniBarBottom = 47;

}  // namespace bastion::layout
