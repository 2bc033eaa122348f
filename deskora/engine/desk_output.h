#pragma once
// Control-surface output: LEDs, labels, motors. A shadow of what was last sent is kept per
// fader, and each refresh pass sends only the differences. GUI thread only.
//
// Host bytes (commands are 0xF0 and above):
//   0xFD + 8 LED bytes            LED frame
//   0xFC n                        strip LED change (n fader, +80 cue, +160 on)
//   0xF6 fader 0x30+colour c c c c  label
//   0xF8 fader raw                motor target
//   0xF3 0xF5 80 links, 80 raw targets, 0xF0, 80 strip kinds, 0xF2   strip configuration
//   0xFF 0xF9 v v v v 0xFD v x 8  reset (v = 0) and blink-test rounds
//   0xF1 reset, 0xF2 end of pass, 0xF3 label refresh, 0xF4 end of motor targets,
//   0xF7 connect request, 0xFF alone: strip LEDs cleared
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "deskora/model/param.h"

namespace deskhost {
constexpr int kSeparator = 0xF0;
constexpr int kReset = 0xF1;
constexpr int kEndOfPass = 0xF2;
constexpr int kLabelRefresh = 0xF3;
constexpr int kEndOfMotors = 0xF4;
constexpr int kConfigBlock = 0xF5;
constexpr int kLabel = 0xF6;
constexpr int kConnect = 0xF7;
constexpr int kMotor = 0xF8;
constexpr int kResetFrame = 0xF9;
constexpr int kStripLed = 0xFC;
constexpr int kLeds = 0xFD;
constexpr int kClear = 0xFF;
}  // namespace deskhost

inline constexpr int kDeskLeds = 43;
inline constexpr int kDeskBands = 31;
inline constexpr int kDeskRangeFader = 31;

struct DeskFaderCache {
  std::int32_t motor = 0;
  std::uint8_t on_led = 0, cue_led = 0, assign_led = 0;
  std::array<char, 5> label{};
  std::uint8_t colour = 0;
  std::uint8_t link = 0;
  std::uint8_t level_section = 0;
  std::uint8_t resend = 0;
};

// The output state, one record.
struct DeskOutputState {
  std::array<std::uint8_t, kDeskLeds> leds{};
  std::uint8_t leds_dirty = 0;
  std::array<std::uint8_t, 80> custom_leds{};
  std::array<std::array<char, 5>, 80> custom_labels{};
  std::int32_t custom_leds_on = 0, custom_labels_on = 0;
  std::uint8_t led_freeze = 0;
  std::uint8_t matrix_view = 0;
  std::int32_t held_eq_target = -1;
  std::uint8_t eq_allowed = 1;
  std::int32_t last_eq_target = -1;
  std::array<std::uint8_t, kDeskBands> band_display{};
  std::uint8_t flashing_led = 255;
  std::uint8_t label_refresh = 0;
  std::int32_t last_page = -1;
  std::uint8_t leds_sent_once = 0;
  std::uint8_t slow_phase = 0, fast_phase = 0;
  std::int32_t blink_owner = -1;
  std::array<DeskFaderCache, 80> faders{};
};

const DeskOutputState& Desk_OutputState();
// Back to the start values (tests; a new run).
void Desk_ResetOutputState();

// The surface refresh pass.
void Desk_Refresh();

// Sets surface lamp `led` (below 43) lit or dark and marks the lamp frame for the next
// refresh; 43 and above do nothing.
void Desk_SetLed(int led, int on);
// 255 counts as 0; Desk_SetLed only on a change.
void Desk_SetLedIfChanged(int led, int value);
// Sends the LED frame now.
void Desk_SendLeds();
// The 8 LED bytes of the current flags in the layout of system setting 12.
std::array<std::uint8_t, 8> Desk_LedBytes();
// Flashes a surface LED for 165 ms; 255 only ends a flash that is due. Answers the LED
// flashing, 255 when none.
int Desk_FlashLed(int led);
// LEDs 28-30 and 40-42: the monitor circuits and talkback sets.
void Desk_UpdatePageLeds();

// Resets the surface (LEDs off) and marks every fader for resend.
void Desk_SendReset();
// Five rounds of all lamps off, on, off, on, off, 250 ms apart (about 1.25 s).
void Desk_BlinkTest();
// The closing sequence of the shut-down: the reset frame, every motor to 0 and every label
// blank, 0xF4 (816 bytes).
std::vector<unsigned char> Desk_ClosingSequence();

// Sends 0xFF and clears the three LED caches of every fader (after a channel selection).
void Desk_InvalidateFaderCache();
// Marks for resend every fader whose strip kind is 1, 6 or 7 (the followers).
void Desk_MarkFaderStripsDirty();
// The next pass resends every label of the surface (it starts with 0xF3).
void Desk_RequestLabelRefresh();
// Holds fader input until the next refresh pass has been sent.
void Desk_RequestFullRefresh();

void Desk_SetLedFreeze(int on);
// 0/1; 2 and above ignored.
void Desk_SetCustomLeds(int on);
void Desk_SetCustomLabels(int on);
// Custom fader LED state 0..2 and custom label (up to 4 characters) of fader < 80.
void Desk_SetFaderLed(int fader, int state);
void Desk_SetFaderLabel(int fader, const std::string& text);
// Stores a motor target step without sending it.
void Desk_SetMotorCache(int fader, int step);
// The next refresh sends fader n's motor target again, changed or not (a hand let go of
// the fader away from it).
void Desk_ResendMotor(int fader);

// Reads or writes what the fader controls: level, send level, crossfade speed or a graphic
// EQ band (fader-EQ mode). Answers the step (0 for a fader without a strip).
int Desk_FaderLevel(AccessMode mode, int fader, int step);
// Strip kinds (and so the VCA strips) read once for a run of LED-state queries on `page`
// during which no strip kind changes; Desk_EndKindCache ends the run. A cache of another page
// is not used.
void Desk_BeginKindCache(int page);
void Desk_EndKindCache();
int Desk_GetMuteLedState(int page, int level_section, int object, int strip);
int Desk_GetCueLedState(int page, int level_section, int object, int strip);
// The graphic-EQ output the fader drives, -1 outside fader-EQ mode.
int Desk_GetEqTarget(int page, int fader);
void Desk_SetEqAllowed(int on);
int Desk_GetHeldEqTarget();
void Desk_SetHeldEqTarget(int channel);
void Desk_SetMatrixView(int on);
int Desk_IsMatrixStripSelected();
void Desk_ToggleBandDisplay(int fader);
// Sets the fader's band (or all 31) of its EQ target's active bank flat (127).
void Desk_EqBandFlat(int fader);
void Desk_EqFlat(int fader);

// The 4-character label of fader n and its colour.
std::string Desk_GetLabelText(int fader);
int Desk_GetLabelColour(int fader);
// The link group of fader n sent in the configuration block (group + 1, 0 none).
int Desk_GetLinkGroup(int fader);

// The page the surface works on: the current page, or the crossfade's target page while a
// crossfade runs.
int Desk_Page();
