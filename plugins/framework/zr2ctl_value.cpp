/*
 * Turns numbers into text and typed text back into numbers, both as plain decimals and as musical
 * positions of bar, beat and tick. The parsers are lenient: they skip what stands before the
 * digits and fall back to defaults, so ZR2CTL_ReadTyped exists to tell "no number" from 0 before
 * ZR2CTL_ParseNumber runs. A position is read by successive ZR2CTL_ScanInt calls sharing one
 * cursor, checked, then converted by ZR2CTL_MusicalTimeToMs. A few integer, GUID and text helpers
 * complete the set, and nothing is remembered between calls.
 */
#include "plugins/framework/zr2ctl_value.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Digits read at most per part of a number; more would add nothing a float can hold.
constexpr int kMaxDigits = 50;

// Accepts only ASCII digits and, unlike std::isdigit, may be given a negative char.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int ZR2CTL_FormatValue(float x, char* out, std::size_t out_size, int decimals, int digits,
                       int sign) {
  // The format is built here from numbers only, never from caller text.
  char format[48];
  // digits is the whole field width, with sign and point. For x = 3.14159, decimals 2, digits 6
  // and sign 1 the format is "%+06.2f" and the text "+03.14". Zero gets no plus sign.
  int n = std::snprintf(format, sizeof format, "%%%s", (sign == 1 && x != 0.0f) ? "+" : "");
  if (digits > 0) n += std::snprintf(format + n, sizeof format - n, "0%d", digits);
  std::snprintf(format + n, sizeof format - n, ".%df", decimals > 0 ? decimals : 0);
  if (!out || out_size == 0) return 0;
  int len = std::snprintf(out, out_size, format, static_cast<double>(x));
  if (len < 0) {
    out[0] = '\0';
    return 0;
  }
  // snprintf reports the length it wanted; the cap makes this the number of characters really
  // written.
  return std::min(len, static_cast<int>(out_size) - 1);
}

std::string ZR2CTL_FormatValue(float x, int decimals, int digits, int sign) {
  char buffer[512];
  int len = ZR2CTL_FormatValue(x, buffer, sizeof buffer, decimals, digits, sign);
  return std::string(buffer, static_cast<std::size_t>(len));
}

float ZR2CTL_ParseNumber(const char* text) {
  if (!text || !*text) return 0.0f;
  const char* p = text;
  bool negative = false;
  // Anything before the number is skipped, but a minus anywhere in it counts: "gain -6,5" reads as
  // -6.5.
  while (*p && !IsDigit(*p) && *p != '.' && *p != ',') {
    if (*p == '-') negative = true;
    ++p;
  }
  if (!*p) return 0.0f;
  double value = 0.0;
  bool fraction = false;
  if (*p == '.' || *p == ',') {
    fraction = true;
    ++p;
  } else {
    for (int n = 0; IsDigit(*p) && n < kMaxDigits; ++n, ++p) value = value * 10.0 + (*p - '0');
    if (*p == '.' || *p == ',') {
      fraction = true;
      ++p;
    }
  }
  if (fraction) {
    // Each further digit weighs a tenth of the one before: ".25" is 2 * 0.1 + 5 * 0.01.
    double scale = 0.1;
    for (int n = 0; IsDigit(*p) && n < kMaxDigits; ++n, ++p, scale *= 0.1) value += (*p - '0') * scale;
  }
  return static_cast<float>(negative ? -value : value);
}

bool ZR2CTL_ReadTyped(const char* text, float minus_inf, float* out) {
  if (!text || !out) return false;
  std::string t;
  for (const char* p = text; *p; ++p)
    if (*p != ' ') t.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
  // Spaces and case are ignored and only the start is compared, so "- INF dB" matches too. A
  // caller without a minus infinity passes NAN to have it refused.
  if (t.rfind("-inf", 0) == 0) {
    if (std::isnan(minus_inf)) return false;
    *out = minus_inf;
    return true;
  }
  // Without this test a word would parse as 0. On false, out is left untouched.
  if (std::none_of(t.begin(), t.end(), IsDigit)) return false;
  *out = ZR2CTL_ParseNumber(text);
  return true;
}

float ZR2CTL_Round(float x) {
  const float f = std::floor(x);
  // Exact halves go down: 2.5 gives 2, 2.6 gives 3 and -2.5 gives -3.
  return (x - f > 0.5f) ? f + 1.0f : f;
}

int ZR2CTL_MulDiv(int a, int b, int c) {
  if (c == 0) return 0;
  // The product is formed in 64 bits so it cannot overflow; the quotient is cut towards zero.
  return static_cast<int>(static_cast<std::int64_t>(a) * b / c);
}

std::string ZR2CTL_FormatGUID(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2,
                              std::uint32_t w3) {
  char out[40];
  auto byte = [](std::uint32_t w, int i) { return static_cast<unsigned>((w >> (8 * i)) & 0xFF); };
  // Prints the low half of w1 before the high half, and the bytes of w2 and w3 lowest first: w1 =
  // 0x12345678 appears as "5678-1234".
  std::snprintf(out, sizeof out, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(w0), static_cast<unsigned>(w1 & 0xFFFF),
                static_cast<unsigned>(w1 >> 16), byte(w2, 0), byte(w2, 1), byte(w2, 2),
                byte(w2, 3), byte(w3, 0), byte(w3, 1), byte(w3, 2), byte(w3, 3));
  return out;
}

int ZR2CTL_HasControlChars(const char* text) {
  if (!text) return 0;
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) < 32) return 1;
  return 0;
}

void ZR2CTL_DeleteChar(char* text, int index) {
  if (!text || index < 0) return;
  const std::size_t len = std::strlen(text);
  if (static_cast<std::size_t>(index) >= len) return;
  // The count includes the terminating zero: deleting index 1 of "abc" moves "c" and the zero.
  std::memmove(text + index, text + index + 1, len - static_cast<std::size_t>(index));
}

std::string ZR2CTL_FormatMusicalTime(float ms, float tempo, int ticks_per_quarter,
                                     int beats_per_bar, int beat_unit) {
  // Written as a negated test so that NaN also becomes 1.
  if (!(tempo >= 1.0f)) tempo = 1.0f;
  // Quarters are bounded before anything is derived from them, so that no later sum or
  // product can leave 64 bits; an undefined time (inf x 0) counts as 0.
  double q = static_cast<double>(tempo) * ms / 60000.0;
  if (std::isnan(q)) q = 0.0;
  q = std::clamp(q, static_cast<double>(INT_MIN / 16), static_cast<double>(INT_MAX / 16));
  // Rounding down, not towards zero, keeps the remainder non-negative for times before 0.
  const double whole = std::floor(q);
  const std::int64_t m = static_cast<std::int64_t>(whole);
  const std::int64_t tpq = ticks_per_quarter;
  std::int64_t ticks = std::llround((q - whole) * static_cast<double>(tpq));
  if (beats_per_bar == 0 || beat_unit == 0) beats_per_bar = 4;
  std::int64_t beats = m;
  // Turns whole quarters into beats of the signature. With 2750 ms at tempo 120 and 480 ticks, q =
  // 5.5, so m = 5 and ticks = 240: 4/4 shows 2 / 2 / 240. In 6/8 an eighth has 240 ticks, giving
  // beat 11 and 2 / 6 / 0.
  switch (beat_unit) {
    case 1:
      beats = m / 4;
      ticks += (m % 4) * tpq;
      break;
    case 2:
      beats = m / 2;
      ticks += (m % 2) * tpq;
      break;
    case 8: {
      // At least one tick per eighth, so that a coarse resolution never divides by zero.
      const std::int64_t per = std::max<std::int64_t>(1, tpq / 2);
      beats = 2 * m + ticks / per;
      ticks %= per;
      break;
    }
    case 16: {
      const std::int64_t per = std::max<std::int64_t>(1, tpq / 4);
      beats = 4 * m + ticks / per;
      ticks %= per;
      break;
    }
    default: break;
  }
  const std::int64_t bar = beats / beats_per_bar;
  const std::int64_t beat = beats % beats_per_bar;
  char out[64];
  // Bars and beats are shown from 1, ticks from 0.
  std::snprintf(out, sizeof out, "%6lld / %2lld / %5lld", static_cast<long long>(bar + 1),
                static_cast<long long>(beat + 1), static_cast<long long>(ticks));
  return out;
}

int ZR2CTL_TicksPerBeat(int ticks_per_quarter, int beat_unit) {
  switch (beat_unit) {
    case 1: return ticks_per_quarter * 4;
    case 2: return ticks_per_quarter * 2;
    case 8: return ticks_per_quarter / 2;
    case 16: return ticks_per_quarter / 4;
    default: return ticks_per_quarter;
  }
}

float ZR2CTL_MusicalTimeToMs(int bar, int beat, int tick, float tempo, int ticks_per_quarter,
                             int beats_per_bar, int beat_unit) {
  const double t = ZR2CTL_TicksPerBeat(ticks_per_quarter, beat_unit);
  const double divisor = static_cast<double>(ticks_per_quarter) * tempo;
  // A zero, negative or NaN divisor gives 0 ms.
  if (!(divisor > 0.0)) return 0.0f;
  // Bar 2, beat 2, tick 240 in 4/4 at 480 ticks is 1920 + 480 + 240 = 2640 ticks, or 2750 ms at
  // tempo 120.
  const double ticks = (static_cast<double>(bar) - 1.0) * beats_per_bar * t +
                       (static_cast<double>(beat) - 1.0) * t + tick;
  return static_cast<float>(ticks * 60000.0 / divisor);
}

int ZR2CTL_ScanInt(int* position, const char* text) {
  if (!position || !text) return -1;
  const int len = static_cast<int>(std::strlen(text));
  int p = std::clamp(*position, 0, len);
  while (p < len && !IsDigit(text[p])) ++p;
  if (p >= len) {
    *position = p;
    return -1;
  }
  std::int64_t value = 0;
  bool over = false;
  while (p < len && IsDigit(text[p])) {
    // After an overflow the remaining digits are still consumed, so the next call starts at the
    // next number and not inside this one.
    if (!over) {
      value = value * 10 + (text[p] - '0');
      if (value > INT_MAX) over = true;
    }
    ++p;
  }
  if (p < len) ++p;  // the separator
  *position = p;
  return over ? -1 : static_cast<int>(value);
}

float ZR2CTL_ParseMusicalTime(const char* text, float tempo, int ticks_per_quarter,
                              int beats_per_bar, int beat_unit) {
  int pos = 0;
  int bar = ZR2CTL_ScanInt(&pos, text);
  int beat = ZR2CTL_ScanInt(&pos, text);
  int tick = ZR2CTL_ScanInt(&pos, text);
  // Missing or impossible parts fall back one by one: "3" alone means bar 3, beat 1, tick 0, and
  // text without digits means 0 ms.
  if (bar <= 0) bar = 1;
  if (beat <= 0 || beat > beats_per_bar) beat = 1;
  if (tick < 0 || tick > ZR2CTL_TicksPerBeat(ticks_per_quarter, beat_unit)) tick = 0;
  return ZR2CTL_MusicalTimeToMs(bar, beat, tick, tempo, ticks_per_quarter, beats_per_bar, beat_unit);
}
