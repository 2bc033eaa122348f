/*
 * Holds the coefficient flush and the word-by-word comparison that produces delta records.
 */
#include "plugins/common/fx_dsp_math.h"

#include <cstring>

// NaN fails the comparison and so passes through unchanged.
float FXPLUG_FlushDenormal(float x) { return std::fabs(x) < 1e-30f ? 0.0f : x; }

int FXPLUG_EncodeDelta(const std::uint8_t* now, const std::uint8_t* before, std::uint8_t* out,
                       int size) {
  if (size / 4 < 2) return -1;
  int remaining = size;
  int written = 0;
  for (int i = 0; i < size / 4; ++i) {
    if (std::memcmp(now + 4 * i, before + 4 * i, 4) == 0) continue;
    // With size 8 and both words changed, the first record leaves 2 bytes: the second offset fits,
    // its value does not, and the result is -1 with `out` partly filled.
    if (remaining < 2) return -1;
    const int off = 4 * i;
    out[written] = std::uint8_t(off);
    out[written + 1] = std::uint8_t(off >> 8);
    remaining -= 2;
    if (remaining < 4) return -1;
    std::memcpy(out + written + 2, now + off, 4);
    remaining -= 4;
    written += 6;
  }
  return written;
}
