// sibilon, the de-esser: a compressor cell with a fixed knee, four envelope presets and
// one side-chain section (high-pass or band-pass).
//
// Context (52 bytes)                               Block (128 bytes)
//   0  u32 bypass (bit 0)                            0, 4    f32 1.0, 1.0
//   4  u32 mode: bit 0 external, bit 1 listen        8       i32 external side chain
//   8  f32 side-chain frequency, Hz (200..18000)    12       f32 side-chain gain, linear
//  12  u32 filter type: 0 high-pass, else band-pass 16..55   side-chain section
//  16  f32 ratio (1..8)                             56       u32 envelope type
//  20  f32 threshold, dB (-30..-3)                  60..72   f32 attack, release coef.; slopes
//  24  u32 envelope preset (0..3; above 3 is 0)     76, 80   i32 knee end, knee start (fixed)
//  28  f32 output gain, dB (-24..24)                84..100  f32 I, J, L, K, M
//  32  f32 boost (side-chain gain), dB (0..24)     104, 108  f32 output factor
//  36  u32 x 4 reserved                            112, 116  f32 listen pair
//                                                  120, 124  f32 bypass pair
#pragma once

#include "plugins/common/fx_bytes.h"

namespace sibilon {

inline constexpr std::size_t kContextSize = 52;
inline constexpr std::size_t kBlockSize = 128;
using Context = fx::Bytes<kContextSize>;
using Block = fx::Bytes<kBlockSize>;

namespace mode {
inline constexpr std::uint32_t kExternal = 0x01;
inline constexpr std::uint32_t kListen = 0x02;
}  // namespace mode

namespace ctx {
inline constexpr std::size_t kBypass = 0;
inline constexpr std::size_t kMode = 4;
inline constexpr std::size_t kFrequency = 8;
inline constexpr std::size_t kFilterType = 12;
inline constexpr std::size_t kRatio = 16;
inline constexpr std::size_t kThreshold = 20;
inline constexpr std::size_t kPreset = 24;
inline constexpr std::size_t kOutputGain = 28;
inline constexpr std::size_t kBoost = 32;
inline constexpr std::size_t kReserved = 36;
static_assert(kReserved + 16 == kContextSize);
}  // namespace ctx

namespace blk {
inline constexpr std::size_t kInputGain = 0;
inline constexpr std::size_t kExternal = 8;
inline constexpr std::size_t kSideChainGain = 12;
inline constexpr std::size_t kSection = 16;
inline constexpr std::size_t kEnvelopeType = 56;
inline constexpr std::size_t kAttackCoefficient = 60;
inline constexpr std::size_t kReleaseCoefficient = 64;
inline constexpr std::size_t kAttackSlope = 68;
inline constexpr std::size_t kReleaseSlope = 72;
inline constexpr std::size_t kKneeEndFixed = 76;
inline constexpr std::size_t kKneeStartFixed = 80;
inline constexpr std::size_t kThreshold = 84;
inline constexpr std::size_t kSlope = 88;
inline constexpr std::size_t kKneeStart = 92;
inline constexpr std::size_t kCurvature = 96;
inline constexpr std::size_t kInverseSlope = 100;
inline constexpr std::size_t kOutput = 104;
inline constexpr std::size_t kListen = 112;
inline constexpr std::size_t kBypass = 120;
static_assert(kSection + 40 == kEnvelopeType && kBypass + 8 == kBlockSize);
}  // namespace blk

// Envelope presets: release and attack times (single-precision constants) and the
// envelope-type word.
struct EnvelopePreset {
  float release, attack;
  std::uint32_t envelope_type;
};
inline constexpr EnvelopePreset kEnvelopePresets[4] = {
    {0.06f, 0.01f, 0}, {0.12f, 0.005f, 0}, {0.12f, 0.005f, 1}, {0.2f, 0.0f, 1}};
// A stored preset above 3 behaves as preset 0.
const EnvelopePreset& PresetOf(std::uint32_t stored);

extern const fx::PlugInInfo kInfo;

// The computing copy of a context: every float within the range of its control, NaN
// taking the default; words as stored (a preset above 3 stays, PresetOf reads it as 0).
// The block, the views, texts and remote steps read this, never the stored floats.
struct Settings {
  std::uint32_t bypass, mode;
  float frequency;
  std::uint32_t filter_type;
  float ratio, threshold;
  std::uint32_t preset;
  float output_gain, boost;
};
Settings ComputingCopy(const Context& c);

Context DefaultContext();

// The check hook of a context set whole: the boost within 0..24. Nothing else is rewritten.
void ValidateContext(Context& c);

// The side-chain section (high-pass Q 0.7071, band-pass Q 2) stored at block offset 16.
void StoreSideChainSection(Block& out, bool band_pass, double frequency, double sample_rate);

// Computes the block from a computing copy (every field within its range, NaN to the
// default); the context is not changed.
void ComputeBlock(const Context& c, int sample_rate, Block& out);

}  // namespace sibilon
