#pragma once

// The value-entry dialogs: a one-line text editor that pops up over a control, and the
// time-entry dialog that converts one duration between seconds, milliseconds, frequency,
// tempo, distance, samples, note values, a bar/beat/tick position and video frames.
// Both run modally on the caller's thread; at most one of each is open.
//
// Text style of their fields: bits 0-3 text colour, 4-7 background colour, 8-12 font.

#include <cstdint>
#include <string>

#include "plugins/framework/zr2ctl_core.h"

// What ZR2CTL_EnterTime answers when the dialog was cancelled or closed.
inline constexpr float ZR2CTL_kTimeCancelled = -1e35f;
inline constexpr std::size_t ZR2CTL_kEditTextMax = 1023;

// The text typed, at most 1023 characters; empty when the entry was abandoned (Esc, close,
// system keys, cancel mode, the focus lost to another window). (x, y): screen pixels.
std::string ZR2CTL_EditText(ZR2CTL_Window parent, std::uint32_t text_style, int x, int y, int width,
                            int height, const char* initial);

// The duration chosen with OK, or ZR2CTL_kTimeCancelled. The dialog edits the library's
// time-entry context; Cancel puts back the context of its opening.
float ZR2CTL_EnterTime(ZR2CTL_Window parent, std::uint32_t text_style, int x, int y, float seconds);

// The open dialogs, or none.
ZR2CTL_Window ZR2CTL_EditTextWindow();
// The window that opened it (kNoWindow when none is open).
ZR2CTL_Window ZR2CTL_EditTextParent();
ZR2CTL_Window ZR2CTL_EnterTimeWindow();

// Field ids of the time-entry dialog.
enum ZR2CTL_TimeField : int {
  ZR2CTL_TIME_SECONDS = 10,
  ZR2CTL_TIME_MS = 11,
  ZR2CTL_TIME_HZ = 12,
  ZR2CTL_TIME_BPM = 13,
  ZR2CTL_TIME_TEMPO = 14,
  ZR2CTL_TIME_REPLACE = 15,
  ZR2CTL_TIME_METRES = 50,
  ZR2CTL_TIME_SAMPLES = 51,
  ZR2CTL_TIME_TICKS = 60,
  ZR2CTL_TIME_NUMERATOR = 61,
  ZR2CTL_TIME_DENOMINATOR = 62,
  ZR2CTL_TIME_POSITION = 63,
  ZR2CTL_TIME_FRAMES = 70,
  ZR2CTL_TIME_FPS = 71,
  ZR2CTL_TIME_APPLY = 3,
};
