/*
 * Turns gains in dB into pixel rows and fader positions and back, with no state of its own; the
 * range's top must be above its bottom, as their difference is a divisor.
 */
#include "plugins/lattice/lattice_display.h"

#include <algorithm>
#include <cmath>

#include "plugins/common/fx_dsp_math.h"

namespace lattice {

int MiniZeroRow(int height, BandRange r) {
  const int a = height - 7;
  const double f = double(a) / double(r.top - r.bottom);
  // Height 35 over -6..6 gives a = 28 and row 28 - 14 + 3 = 17, one below MiniMarkRow's 16 for 0
  // dB.
  return a - fx::TruncToI32(-double(r.bottom) * f) + 2 + 1;
}

int MiniMarkRow(int height, BandRange r, float gain) {
  const int a = height - 7;
  const double f = double(a) / double(r.top - r.bottom);
  const double g = std::clamp(double(gain), double(r.bottom), double(r.top));
  return a - fx::TruncToI32(f * (g - r.bottom)) + 2;
}

float BandGainAt(BandRange r, float position) {
  const float p = std::clamp(position, 0.0f, 1.0f);
  return r.bottom + p * (r.top - r.bottom);
}

float BandPosition(BandRange r, float gain) {
  return std::clamp((gain - r.bottom) / (r.top - r.bottom), 0.0f, 1.0f);
}

float BandOf(const Context& c, int ch, int b) { return fx::Clamp(c.F32(ctx::Band(ch, b)), -24.0f, 15.0f, 0.0f); }

float OutputOf(const Context& c, int ch) { return fx::Clamp(c.F32(ctx::Output(ch)), -18.0f, 18.0f, 0.0f); }

}  // namespace lattice
