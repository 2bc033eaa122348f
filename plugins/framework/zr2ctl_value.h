#pragma once

// Value and text functions of the control library: number parsing and rounding, value
// formatting, identifiers, musical time. Pure functions.

#include <cstddef>
#include <cstdint>
#include <string>

// Formats x with "%[+][0<digits>].<decimals>f": the sign only when `sign` is 1 and x is
// not 0, zero padding to `digits` when above 0. Writes at most out_size bytes (always
// terminated when out_size > 0) and returns the length of the text written.
int ZR2CTL_FormatValue(float x, char* out, std::size_t out_size, int decimals, int digits,
                       int sign);
std::string ZR2CTL_FormatValue(float x, int decimals, int digits, int sign);

// The first number in the text: '.' and ',' both start a fraction, a '-' anywhere before
// the number makes it negative; no number gives 0.
float ZR2CTL_ParseNumber(const char* text);

// A value typed into an entry. False when the text holds no number: the value stays, as on
// Escape (the parser's 0 would set a dB field to unity). "-inf" in either case reads as
// `minus_inf` in a field that shows it; pass NaN for a field that never does.
bool ZR2CTL_ReadTyped(const char* text, float minus_inf, float* out);

// The nearest integer value, halves rounded down.
float ZR2CTL_Round(float x);

// a x b / c with a 64-bit intermediate product; 0 when c is 0.
int ZR2CTL_MulDiv(int a, int b, int c);

// "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}": w0, the low and high halves of w1,
// then the bytes of w2 and w3 from the least significant up.
std::string ZR2CTL_FormatGUID(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2,
                              std::uint32_t w3);

// 1 when any character is below 32.
int ZR2CTL_HasControlChars(const char* text);

// Removes the character at `index`; nothing when the index is at or past the end.
void ZR2CTL_DeleteChar(char* text, int index);

// ---- Musical time: beat units 1, 2, 4, 8, 16; ticks count per quarter note ----

// "%6i / %2i / %5i" of bar + 1, beat + 1 and tick for a time in ms.
std::string ZR2CTL_FormatMusicalTime(float ms, float tempo, int ticks_per_quarter,
                                     int beats_per_bar, int beat_unit);
// Ticks per beat of the unit.
int ZR2CTL_TicksPerBeat(int ticks_per_quarter, int beat_unit);
float ZR2CTL_MusicalTimeToMs(int bar, int beat, int tick, float tempo, int ticks_per_quarter,
                             int beats_per_bar, int beat_unit);
// The next integer from *position: characters before the first digit are skipped, the
// digits read and the character after them stepped over. -1 when there is no digit or the
// number is above 2147483647.
int ZR2CTL_ScanInt(int* position, const char* text);
// "bar / beat / tick" to ms; out-of-range parts read as the first bar, beat or tick.
float ZR2CTL_ParseMusicalTime(const char* text, float tempo, int ticks_per_quarter,
                              int beats_per_bar, int beat_unit);
