/*
 * Formats balances and linear gains as short texts, with fixed words for the special positions and
 * for gains too small to show.
 */
#include "plugins/common/delay_texts.h"

#include <cmath>
#include <cstdio>

namespace fx {

namespace {

std::string Format(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

}  // namespace

std::string BalanceReadout(float percent) {
  if (percent == -100.0f) return "L";
  if (percent == 0.0f) return "C";
  if (percent == 100.0f) return "R";
  return Format("%0.0f%%", percent);
}

std::string BalanceRemoteText(float percent) {
  if (percent < 0.0f) return Format("L%0.0f%%", -double(percent));
  if (percent == 0.0f) return "C0%";
  return Format("R%0.0f%%", percent);
}

std::string GainReadout(float gain) {
  // The negated test also sends NaN to "-inf".
  if (!(gain > 0.00001f)) return "-inf";
  return Format("%0.1fdb", 20.0 * std::log10(double(gain)));
}

std::string GainRemoteText(float gain) {
  // A gain of zero or less skips the logarithm and falls under the -99 limit. At 0.000011, about
  // -99.2 dB, this gives "-inf" while GainReadout still shows the number.
  const double db = gain > 0.0f ? 20.0 * std::log10(double(gain)) : -HUGE_VAL;
  if (db < -99.0) return "-inf";
  return Format("%0.1fdb", db);
}

std::string GainEditText(float gain) {
  if (!(gain > 0.00001f)) return "-100.0db";
  return Format("%0.1fdb", 20.0 * std::log10(double(gain)));
}

}  // namespace fx
