// Arithmetic shared by the effects' block computations. Blocks must follow their rounding
// points exactly: the build uses -ffp-contract=off and never fast-math.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace fx {

// 10^(db x 0.05) in double precision (0.05 as a double).
inline double DbToGain(double db) { return std::pow(10.0, db * 0.05); }

// The computing copy's clamp: NaN takes the default, everything else the range.
inline float Clamp(float v, float lo, float hi, float def) {
  if (std::isnan(v)) return def;
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

// NaN takes the default and values above hi become hi; low values stay (an output gain
// below -100 dB silences its channel, which is a setting of its own).
inline float ClampTop(float v, float hi, float def) {
  if (std::isnan(v)) return def;
  return v > hi ? hi : v;
}

// trunc() to a 32-bit integer without undefined behaviour: NaN gives 0 and values beyond
// the range saturate. For in-range values it is the plain truncation.
inline std::int32_t TruncToI32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return std::int32_t(v);
}

}  // namespace fx

// The framework's coefficient flush: magnitudes below 1e-30 become 0.
float FXPLUG_FlushDenormal(float x);

// Encodes the words of `now` that differ from `before` as 6-byte records (uint16 byte
// offset, then the 4 new bytes) in ascending order into `out` (size bytes long).
// Returns the bytes written, or -1 when the block is under 8 bytes or the list does not
// fit (the caller then sends the whole block).
int FXPLUG_EncodeDelta(const std::uint8_t* now, const std::uint8_t* before, std::uint8_t* out,
                       int size);
