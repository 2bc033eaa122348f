// bastion, the compressor: its settings and the compressor cell's parameter block.
//
// Context (64 bytes)                          Block (176 bytes)
//   0  u32 bypass (bit 0)                       0, 4    f32 input gain, linear
//   4  u32 mode bits (below)                    8       i32 external side chain
//   8  f32 input gain, dB (-24..24)            12       i32 0
//  12  f32 attack, s (0..0.1)                  16..55   side-chain section 1 (low-pass)
//  16  f32 release, s (0..0.5)                 56..95   side-chain section 2 (high-pass)
//  20  f32 knee, % (0..100)                    96, 100  f32 side-chain gain, linear
//  24  f32 ratio (1..8)                       104       u32 envelope type
//  28  f32 threshold, dB (-30..-3)            108..120  f32 attack, release coef.; slopes
//  32  u32 auto make-up                       124, 128  i32 knee end, knee start (fixed)
//  36  u32 envelope type                      132..148  f32 I, J, L, K, M
//  40  f32 output gain, dB (-24..24)          152, 156  f32 output factor
//  44  f32 side-chain high-pass, Hz           160, 164  f32 listen pair
//  48  f32 side-chain low-pass, Hz            168, 172  f32 bypass pair
//  52  f32 side-chain gain, dB (-24..24)
//  56  u32 x 2 reserved
// A side-chain section is b0, b0, b1, b1, -a1, -a1, -a2, -a2, b2, b2 (all over a0).
#pragma once

#include "plugins/common/fx_bytes.h"

namespace bastion {

inline constexpr std::size_t kContextSize = 64;
inline constexpr std::size_t kBlockSize = 176;
using Context = fx::Bytes<kContextSize>;
using Block = fx::Bytes<kBlockSize>;

namespace mode {
inline constexpr std::uint32_t kExternal = 0x01;
inline constexpr std::uint32_t kListen = 0x02;
inline constexpr std::uint32_t kLimiter = 0x04;
inline constexpr std::uint32_t kLowPass = 0x10;
inline constexpr std::uint32_t kHighPass = 0x20;
}  // namespace mode

namespace ctx {
inline constexpr std::size_t kBypass = 0;
inline constexpr std::size_t kMode = 4;
inline constexpr std::size_t kInputGain = 8;
inline constexpr std::size_t kAttack = 12;
inline constexpr std::size_t kRelease = 16;
inline constexpr std::size_t kKnee = 20;
inline constexpr std::size_t kRatio = 24;
inline constexpr std::size_t kThreshold = 28;
inline constexpr std::size_t kAutoMakeUp = 32;
inline constexpr std::size_t kEnvelopeType = 36;
inline constexpr std::size_t kOutputGain = 40;
inline constexpr std::size_t kHighPassFreq = 44;
inline constexpr std::size_t kLowPassFreq = 48;
inline constexpr std::size_t kSideChainGain = 52;
inline constexpr std::size_t kReserved = 56;
static_assert(kReserved + 8 == kContextSize);
}  // namespace ctx

namespace blk {
inline constexpr std::size_t kInputGain = 0;
inline constexpr std::size_t kExternal = 8;
inline constexpr std::size_t kZero = 12;
inline constexpr std::size_t kSection1 = 16;
inline constexpr std::size_t kSection2 = 56;
inline constexpr std::size_t kSideChainGain = 96;
inline constexpr std::size_t kEnvelopeType = 104;
inline constexpr std::size_t kAttackCoefficient = 108;
inline constexpr std::size_t kReleaseCoefficient = 112;
inline constexpr std::size_t kAttackSlope = 116;
inline constexpr std::size_t kReleaseSlope = 120;
inline constexpr std::size_t kKneeEndFixed = 124;
inline constexpr std::size_t kKneeStartFixed = 128;
inline constexpr std::size_t kThreshold = 132;
inline constexpr std::size_t kSlope = 136;
inline constexpr std::size_t kKneeStart = 140;
inline constexpr std::size_t kCurvature = 144;
inline constexpr std::size_t kInverseSlope = 148;
inline constexpr std::size_t kOutput = 152;
inline constexpr std::size_t kListen = 160;
inline constexpr std::size_t kBypass = 168;
static_assert(kSection1 + 40 == kSection2 && kSection2 + 40 == kSideChainGain);
static_assert(kBypass + 8 == kBlockSize);
}  // namespace blk

extern const fx::PlugInInfo kInfo;

// The computing copy of a context: every float within the range of its control, NaN
// taking the default; words as stored. The block, the views, texts and remote steps read
// this, never the stored floats.
struct Settings {
  std::uint32_t bypass, mode;
  float input_gain, attack, release, knee, ratio, threshold;
  std::uint32_t auto_make_up, envelope_type;
  float output_gain, high_pass, low_pass, side_chain_gain;
};
Settings ComputingCopy(const Context& c);

Context DefaultContext();

// The check hook of a context set whole: side-chain gain within -24..24, a high-pass
// frequency outside 20..20000 becomes 20, a low-pass one 20000. Nothing else is rewritten.
void ValidateContext(Context& c);

// One side-chain section at `offset` of the block (low-pass or high-pass; a unity section
// with Butterworth poles when off), each coefficient stored twice and flushed.
void StoreSideChainSection(Block& out, std::size_t offset, bool active, bool low_pass,
                           double frequency, double sample_rate);

// 10^(gain x 0.05) from -100 dB up, else 0.
float SideChainGain(double gain_db);

// Computes the block from a computing copy of the context (every field within its range,
// NaN taking the default); the context is not changed. Returns 1 / F, the inverse of the
// output factor before bypass and listen, which the meters use.
float ComputeBlock(const Context& c, int sample_rate, Block& out);

}  // namespace bastion
