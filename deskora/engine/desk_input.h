#pragma once
// Control-surface input: the surface's frames, the link check with its connect and reset
// handshake, and the event pass that turns the surface's state into the pass's event and
// into direct changes of levels, mutes, cues and graphic-EQ bands. GUI thread only.
//
// Surface frames end with 0xFF; the byte before it is the type, and a frame is known by
// its length together with its type:
//
//   type  length  frame
//     1     114   faders: 0..79 raw positions, 80..82 unused, 83..111 encoders 0..28
//     2      43   configuration: 0..19 module bytes, 20..29 identity, 30..40 unused
//     3      82   strip keys: 0..79 (1 = down)
//     4       4   touch: state (1 = touched), fader
//     5       4   fader key: state (1 = pressed), fader
//     6       4   function key: state (1 = pressed), key
//     7       4   wheel: byte A, byte B (coded like encoders)
#include <array>
#include <cstdint>
#include <string>

#include "deskora/engine/menu_items.h"

namespace deskframe {
constexpr int kEnd = 0xFF;
constexpr int kFaderType = 1, kFaderLength = 114;
constexpr int kConfigType = 2, kConfigLength = 43;
constexpr int kKeyStatesType = 3, kKeyStatesLength = 82;
constexpr int kTouchType = 4, kFaderKeyType = 5, kFunctionKeyType = 6, kWheelType = 7;
constexpr int kShortLength = 4;
constexpr int kEncoderOffset = 83;
constexpr int kIdentityOffset = 20;
constexpr int kReceiveBuffer = 150;
}  // namespace deskframe

inline constexpr int kDeskFaders = 80;
inline constexpr int kDeskModules = 20;
inline constexpr int kDeskFunctionKeys = 100;
inline constexpr int kDeskEncoders = 29;
inline constexpr int kDeskAccumulators = 35;  // 0..28 encoders, 33 wheel A, 34 wheel B
inline constexpr int kDeskNone = 255;

// The surface input state, one record.
struct DeskInputState {
  std::uint8_t connected_before = 0;
  std::array<char, 20> identity{};  // "Not connected" while the surface is absent
  std::array<std::uint8_t, kDeskModules> modules{};
  std::array<std::int32_t, kDeskFaders> fader_numbers{};
  std::array<std::uint8_t, kDeskFaders> raw{};
  std::uint8_t skip_count = 2;
  std::uint8_t input_hold = 0;
  std::array<std::uint8_t, kDeskFaders> step_cache{};
  std::array<std::uint8_t, kDeskFaders> fader_key_pressed{};
  std::array<std::uint8_t, kDeskFaders> touch_down{};
  std::array<std::uint8_t, kDeskFaders> touch_state{};  // 1 not touched
  std::array<std::uint8_t, kDeskFaders> touch_latch{};
  std::array<std::uint8_t, kDeskFaders> strip_down{};
  std::array<std::uint8_t, kDeskFaders> strip_up{};  // 1 up
  std::array<std::uint8_t, kDeskFunctionKeys> fkey_pressed{};
  std::array<std::uint8_t, kDeskFunctionKeys> fkey_up{};  // 1 up
  std::array<std::int32_t, kDeskAccumulators> accumulators{};
  std::uint8_t first_held = kDeskNone, second_held = kDeskNone, third_held = kDeskNone;
  std::uint8_t previous_first = kDeskNone;
  std::uint8_t crossfade_lock = 0;
  std::uint8_t page_layout = 0;
  std::uint8_t shift_a = 0, shift_b = 0, shift_used = 0, touch_assign_done = 0, hold_action = 0;
  std::int32_t hold_eq_strip = 0;
  std::int32_t hold_eq_channel = -1;
  std::int32_t held_menu_key = kDeskNone;
  std::int32_t held_menu_code = kDeskNone;
  MenuItem held_menu_item = MenuItem::None;
  std::int32_t receive_count = 0;
  std::array<std::uint8_t, deskframe::kReceiveBuffer> buffer{};
  std::uint32_t bytes_received = 0;  // for the activity display
};

// The record (tests, and the status bar's identity).
const DeskInputState& Desk_InputState();
// Back to the start values (tests; a new run).
void Desk_ResetInputState();

// True while surface faders are grabbed (a first strip key held or the crossfade lock set)
// and no held equaliser target is set; the page accessors propagate no link then.
bool Desk_IsFaderGrabActive();

// 1 while a crossfade runs: the surface faders stay grabbed.
void Desk_SetCrossfadeLock(int on);

// Reads every byte already waiting on the surface port into the parser.
void Desk_ReadPort();
// The parser, one received byte.
void Desk_ParseByte(int byte);
// The event pass: the surface's event of this main-loop pass (code 0 when none). A
// question or a menu item it leads to is asked or clicked after the event is handed out.
void Desk_ProcessEvents(int& code, int& value1, int& value2);

// The link check with the surface (connect request and reset handshake); 1 connected.
int Desk_PollLink();

// The identity text of the surface ("Not connected" when absent).
std::string Desk_GetInputState();
// Kind of fader n's module: 0, 2, 3, 8, or 255 (no fader, or the surface not connected).
int Desk_GetFaderModuleKind(int fader);
// Fader n's number among the present faders (its band in fader-EQ mode), -1 none.
int Desk_GetFaderNumber(int fader);
// 1 while strip key n is up.
int Desk_IsStripKeyUp(int key);
// Inverts the port's RTS line.
void Desk_ToggleRtsLine();
// Clears the 80 touch-hold latches of the fader keys.
void Desk_ClearFaderKeyFlags();

// A menu key with a long press: outside `screen` the item is chosen at once; on it, a
// short press chooses the item and a press held 300 ms gives event `long_code`.
void Desk_ArmHeldMenuKey(int key, int long_code, MenuItem item, int screen);

// Pending page presses (Page Up and Page Down of the PC keyboard and of the surface),
// consumed by the input poll during a crossfade and otherwise by the main loop.
int Desk_GetPageUpCount();
int Desk_GetPageDownCount();
// Lower the count by one when it is not zero; the argument is ignored.
void Desk_TakePageUp(int ignored);
void Desk_TakePageDown(int ignored);
// One press more (the counters stop at 255).
void Desk_CountPageUp();
void Desk_CountPageDown();

// Used by the port and the output: fader input held until the next refresh pass, and the
// fader frames ignored after motor targets.
void Desk_SetFaderSkipCount(int count);
// A motor target went out: the fader counts as standing at it (step and raw value), and its
// travel and landing near it, or a hand resting on it, are no move
// (deskora/engine/motor_landing.h).
void Desk_NoteMotorTarget(int fader, int step, int raw);
void Desk_ClearFaderInputHold();
// The port was (re)opened: no fader numbered, every key and touch up.
void Desk_OnPortOpened();
