/*
 * Turns the MS gain into two square-root gains whose squares add up to 1 and lays them out as the
 * four floats of the block: g.m twice, then g.s and -g.s, while bypass writes the identity matrix
 * instead.
 */
#include "plugins/stereon/stereon_dsp.h"

#include <cmath>

#include "plugins/common/fx_dsp_math.h"

namespace stereon {

const fx::PlugInInfo kInfo = {
    "Stereon", "MS-Encoder/Decoder", "MST",
    fx::PlugInTypeId{{0x47, 0x5B, 0x7C, 0xFE, 0x00, 0xA0, 0xA7, 0x44, 0x81, 0x40, 0x36, 0x64,
                      0x53, 0xF6, 0xCA, 0xC0}},
    {0x00, 0x00, 0x00, 0x01}, "1.0.0.0", {2, 2, 2}, 446, 133,
    fx::SettingsRoot::kHalvicor, 728, kContextSize, kBlockSize,
    16, 2, 2};

Context DefaultContext() { return Context{}; }

MidSide MidSideGains(float ms_gain) {
  // 0 % gives b = 0.5 and two gains of about 0.707; -100 % gives m = 1 and s = 0.
  double b = (double(fx::Clamp(ms_gain, -100.0f, 100.0f, 0.0f)) + 100.0) * 0.005;
  if (b < 0.0) b = 0.0;
  if (b > 1.0) b = 1.0;
  double rest = 1.0 - b;
  if (rest < 0.0) rest = 0.0;
  return {std::sqrt(rest), std::sqrt(b)};
}

bool Bypassed(const Context& c) { return c.U32(ctx::kBypass) != 0; }

void ComputeBlock(const Context& c, int /*sample_rate*/, Block& out) {
  if (Bypassed(c)) {
    out.SetF32(0, 1.0f);
    out.SetF32(4, 0.0f);
    out.SetF32(8, 0.0f);
    out.SetF32(12, 1.0f);
    return;
  }
  const MidSide g = MidSideGains(c.F32(ctx::kMsGain));
  out.SetRoundedF32(0, g.m);
  out.SetRoundedF32(4, g.m);
  out.SetRoundedF32(8, g.s);
  out.SetRoundedF32(12, -g.s);
}

}  // namespace stereon
