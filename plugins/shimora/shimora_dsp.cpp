/*
 * Turns the chorus settings held in a Context into the 20-word Block and supplies the factory
 * presets in that same Context layout. Preset rows, written in milliseconds, go through Record
 * once into a static table that Preset, DefaultContext and ApplyPreset read. ComputeBlock first
 * takes a ComputingCopy of its input, whose fallback values come from preset 0, so its arithmetic
 * starts from floats already in range. The table is the only shared state, and it is constant once
 * built.
 */
#include "plugins/shimora/shimora_dsp.h"

#include <algorithm>
#include <cmath>

#include "plugins/common/delay_rules.h"
#include "plugins/common/fx_dsp_math.h"

namespace shimora {

// 735 and 285 equal kMainWidth and kMainHeight in shimora_layout.h; change them together.
const fx::PlugInInfo kInfo = {
    "Chorus", "Chorus (Delay modulation)", "Chorus",
    fx::PlugInTypeId{{0xD9, 0x1F, 0x1E, 0x3F, 0x58, 0x94, 0xE5, 0x48, 0x9E, 0x29, 0x8B, 0x0D,
                      0x2E, 0xE4, 0xEE, 0x55}},
    {0x07, 0x00, 0x00, 0x01}, "1.0.0.7", {1, 2, 3}, 735, 285,
    fx::SettingsRoot::kQandor, 1064, kContextSize, kBlockSize,
    8, 1, 15};

namespace {

// As linear gains these are -512 dB and about +6 dB. The floor is tiny but not zero, so a
// logarithm of it stays finite.
constexpr float kGainMin = 2.5118864e-26f;
constexpr float kGainMax = 1.9952623f;

struct PresetRow {
  std::uint32_t phase_reverse;
  float delay_ms, filter, depth_ms, frequency, width;
  std::int32_t modulation;
  float feedback;
  std::int32_t cross;
  float dry, wet;
};

// Delay and depth are in milliseconds here. The last two columns, dry and wet, are not copied by
// ApplyPreset; DefaultContext takes them from the first row.
constexpr PresetRow kPresetRows[kPresets] = {
    {0, 10, 0, 10, 0.3f, 90, 0, 50, 0, 0.5f, 0.5f},   // Chorus 1 (the default)
    {0, 5, 0, 25, 0.1f, 90, 0, -80, 1, 0.5f, 0.5f},   // Chorus 2
    {1, 13, 20, 5, 1, 90, 0, 50, 0, 0.5f, 0.5f},      // Chorus 3
    {0, 1, 0, 2, 0.2f, 90, 0, 70, 0, 0.5f, 0.5f},     // Flanger 1
    {1, 2, 0, 5, 0.5f, 90, 0, 90, 0, 0.5f, 0.5f},     // Flanger 2
    {0, 5, 25, 5, 0.2f, 90, 0, -95, 0, 0.5f, 0.5f},   // Flanger 3
    {0, 0, 0, 2, 5, 0, 0, 0, 0, kGainMin, 0.70794576f},  // Modulation 1
    {0, 3, 0, 3, 50, 90, 0, -80, 0, 0.5f, 0.5f},      // Modulation 2
    {0, 10, 25, 50, 12, 90, 1, 0, 0, 0.5f, 0.5f},     // Modulation 3
};

// Converts milliseconds to the seconds the context stores: a delay of 13 becomes 0.013. The
// balances are the same for each preset, full left and full right.
Context Record(const PresetRow& r) {
  Context c;
  c.SetU32(ctx::kOptions, r.phase_reverse);
  c.SetF32(ctx::kBalanceLeft, -100.0f);
  c.SetF32(ctx::kBalanceRight, 100.0f);
  c.SetF32(ctx::kDry, r.dry);
  c.SetF32(ctx::kWet, r.wet);
  c.SetF32(ctx::kDelay, r.delay_ms / 1000.0f);
  c.SetF32(ctx::kFilter, r.filter);
  c.SetF32(ctx::kDepth, r.depth_ms / 1000.0f);
  c.SetF32(ctx::kFrequency, r.frequency);
  c.SetF32(ctx::kWidth, r.width);
  c.SetI32(ctx::kModulation, r.modulation);
  c.SetF32(ctx::kFeedback, r.feedback);
  c.SetI32(ctx::kCross, r.cross);
  return c;
}

struct Table {
  Context records[kPresets];
  Table() {
    for (int i = 0; i < kPresets; ++i) records[i] = Record(kPresetRows[i]);
  }
};

// The local static is built on the first call, and the language guarantees a single construction
// even if threads race to it. References from Preset therefore stay valid.
const Table& Presets() {
  static const Table table;
  return table;
}

}  // namespace

// An index outside the table is clamped, so -1 gives the first preset and 9 gives the last.
const Context& Preset(int n) { return Presets().records[std::clamp(n, 0, kPresets - 1)]; }

Context DefaultContext() { return Preset(0); }

void ApplyPreset(Context& c, int n) {
  const Context& p = Preset(n);
  // Each field moves as a raw 32-bit word, so one loop serves floats and integers alike without
  // converting them.
  for (std::size_t off : {ctx::kOptions, ctx::kBalanceLeft, ctx::kBalanceRight, ctx::kDelay,
                          ctx::kFilter, ctx::kDepth, ctx::kFrequency, ctx::kWidth, ctx::kModulation,
                          ctx::kFeedback, ctx::kCross})
    c.SetU32(off, p.U32(off));
}

Context ComputingCopy(const Context& c) {
  const Context& d = Preset(0);
  Context copy = c;
  // Reads from c and writes to copy. Bypass, options, modulation and cross feedback are not
  // clamped; ComputeBlock reduces them to a bit or to 0 and 1 itself.
  auto clamp = [&](std::size_t off, float lo, float hi) { copy.SetF32(off, fx::Clamp(c.F32(off), lo, hi, d.F32(off))); };
  clamp(ctx::kBalanceLeft, -100, 100);
  clamp(ctx::kBalanceRight, -100, 100);
  clamp(ctx::kDry, kGainMin, kGainMax);
  clamp(ctx::kWet, kGainMin, kGainMax);
  clamp(ctx::kDelay, 0.0f, 0.05f);
  clamp(ctx::kFilter, -100, 100);
  clamp(ctx::kDepth, 0.0f, 0.05f);
  clamp(ctx::kFrequency, 0.001f, 1000.0f);
  clamp(ctx::kWidth, 0.0f, 180.0f);
  clamp(ctx::kFeedback, -100, 100);
  return copy;
}

void ComputeBlock(const Context& context, int sample_rate, Block& out) {
  const Context c = ComputingCopy(context);
  const double sr = double(sample_rate);
  // Delay and depth are counted in quarter samples, hence four times the sample rate: 192000 per
  // second at 48 kHz.
  const double F = 4.0 * sr;

  const fx::Balance left = fx::BalancePair(c.F32(ctx::kBalanceLeft));
  const fx::Balance right = fx::BalancePair(c.F32(ctx::kBalanceRight));
  out.SetF32(blk::Word(0), left.first);
  out.SetF32(blk::Word(1), left.second);
  out.SetF32(blk::Word(2), right.first);
  out.SetF32(blk::Word(3), right.second);

  // The delay is rounded to single precision before truncation, as the depth word is.
  const float delay_quarters = float(double(c.F32(ctx::kDelay)) * F);
  // 10 ms at 48 kHz gives 0.01 x 192000 = 1920. The minimum of 4 keeps the delay at one whole
  // sample even when the setting is 0.
  out.SetI32(blk::Word(10), std::max<std::int32_t>(4, fx::TruncToI32(delay_quarters)));
  out.SetRoundedF32(blk::Word(9), double(c.F32(ctx::kDepth)) * F);

  const fx::Damping damping = fx::OnePoleDamping(c.F32(ctx::kFilter));
  out.SetF32(blk::Word(11), damping.c);
  out.SetF32(blk::Word(12), damping.a);
  out.SetF32(blk::Word(13), damping.mode);

  out.SetI32(blk::Word(6), c.I32(ctx::kModulation) == 1 ? 1 : 0);  // 0 sine, 1 triangle
  out.SetRoundedF32(blk::Word(7), double(c.F32(ctx::kFrequency)) * (1.0 / sr));
  // Degrees become a fraction of a cycle: 90 gives 0.25.
  out.SetRoundedF32(blk::Word(8), double(c.F32(ctx::kWidth)) * 0.00277777777777777);
  // Percent is scaled so that full feedback stays below unity: 100 gives 0.98 and -95 gives
  // -0.931.
  out.SetRoundedF32(blk::Word(4), double(c.F32(ctx::kFeedback)) * 0.0098);
  out.SetI32(blk::Word(5), c.I32(ctx::kCross) != 0 ? 1 : 0);

  const float s = (c.U32(ctx::kOptions) & 1u) ? -1.0f : 1.0f;
  const float wet = c.F32(ctx::kWet);
  const float dry = c.F32(ctx::kDry);
  float words[6] = {s * wet, s * wet, dry, dry, 0.0f, 0.0f};
  // Bypass replaces only the six gain words: wet and dry go to 0 and the bypass pair to 1. The
  // other words are still computed from the settings.
  if (c.U32(ctx::kBypass) & 1u) {
    words[0] = words[1] = words[2] = words[3] = 0.0f;
    words[4] = words[5] = 1.0f;
  }
  for (int i = 0; i < 6; ++i) out.SetF32(blk::Word(14 + i), words[i]);
}

}  // namespace shimora
