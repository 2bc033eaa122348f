/*
 * Turns the dB settings of a context into the linear factors of a block, leaving the stored
 * settings as they are.
 */
#include "plugins/lattice/lattice_dsp.h"

#include <cmath>

#include "plugins/common/fx_dsp_math.h"

namespace lattice {

const fx::PlugInInfo kInfo = {
    "Latt-31", "31 Bands Graphic EQ", "GEQ",
    fx::TypeIdFromWords(0x44DA19E1, 0x4B4C404A, 0xE5F00898, 0x0DFE8C37),
    {0x11, 0x00, 0x00, 0x01}, "1.0.0.17", {1, 2, 3}, 699, 332,
    fx::SettingsRoot::kHalvicor, 1872, kContextSize, kBlockSize,
    8, 2, 38};

BandRange ScaleRange(std::uint32_t scale_options) {
  // Bit 1 replaces only the bottom: options 0 give -6..6, 2 give -24..6 and 3 give -24..15.
  const float top = (scale_options & 1u) ? 15.0f : 6.0f;
  const float bottom = (scale_options & 2u) ? -24.0f : -top;
  return {bottom, top};
}

Context DefaultContext() { return Context{}; }

void ValidateContext(Context& c) {
  for (int ch = 0; ch < 2; ++ch)
    for (int b = 0; b < kBands; ++b) {
      // NaN fails both comparisons and stays in the context; ComputeBlock reads it as 0 dB.
      const float g = c.F32(ctx::Band(ch, b));
      if (g < -15.0f) c.SetF32(ctx::Band(ch, b), -15.0f);
      if (g > 15.0f) c.SetF32(ctx::Band(ch, b), 15.0f);
    }
}

void ComputeBlock(const Context& c, int sample_rate, Block& out) {
  const bool bypassed = c.U32(ctx::kBypass) & 1u;
  out.SetU32(blk::kRateCode, sample_rate == 48000 ? 1u : 0u);
  out.SetU32(4, 0);
  for (int ch = 0; ch < 2; ++ch) {
    for (int b = 0; b < kBands; ++b) {
      float factor = 1.0f;
      if (!bypassed) {
        const float g = fx::Clamp(c.F32(ctx::Band(ch, b)), -24.0f, 15.0f, 0.0f);
        // The square root halves the gain in dB: a band at 6 dB gets the factor for 3 dB.
        factor = float(std::sqrt(fx::DbToGain(g)));
      }
      out.SetF32(blk::Factor(ch, b), factor);
    }
    float gain = 1.0f;
    if (!bypassed) {
      const float g = fx::ClampTop(c.F32(ctx::Output(ch)), 18.0f, 0.0f);
      // There is no lower clamp; anything below -100 dB becomes exact silence.
      gain = g < -100.0f ? 0.0f : float(fx::DbToGain(g));
    }
    out.SetF32(blk::Output(ch), gain);
  }
}

}  // namespace lattice
