// tetrion, the four-band compressor limiter: a compressor cell and a limiter cell per band.
//
// Context (328 bytes)                             Block (408 bytes)
//   0  u32 bypass (bit 0)                           0       i32 band count
//   4  u32 layout: bits 0-7 band count (2..4),      4       i32 0
//          bits 24-27 link mode                     8, 12   i32 crossover 3 divisor
//   8  f32 output gain, dB (-24..24)               16       band 3 record (88 bytes)
//  12  f32 crossover 1 divisor (bands 0 | 1)      104, 108  i32 crossover 2 divisor
//  16  f32 crossover 2 divisor (bands 1 | 2)      112       band 2 record
//  20  f32 crossover 3 divisor (bands 2 | 3)      200, 204  i32 crossover 1 divisor
//  24  u32 x 8 reserved                           208       band 1 record
//  56 + 68 b  band b record (below)               296, 300  i32 0
//                                                 304       band 0 record
//                                                 392, 396  f32 output factor
//                                                 400, 404  f32 bypass pair
// Band record in the context (68 bytes): 0 flags, 4 gain dB, 8 attack ms, 12 release ms,
// 16 knee %, 20 ratio, 24 threshold dB, 28 limit dB, 32 distortion %, 36 u32 x 8 reserved.
// Band record in the block (88 bytes): 0,4 gain; 8 attack coef.; 12 release coef.;
// 16 knee end fixed; 20 knee start fixed; 24 I; 28 J; 32 L; 36 K; 40 M; 44 0;
// 48,52 make-up; 56,60 limiter input scale; 64,68 velocity; 72,76 1/v; 80,84 band output.
#pragma once

#include "plugins/common/fx_bytes.h"

namespace tetrion {

inline constexpr std::size_t kContextSize = 328;
inline constexpr std::size_t kBlockSize = 408;
inline constexpr int kBands = 4;
using Context = fx::Bytes<kContextSize>;
using Block = fx::Bytes<kBlockSize>;

namespace flag {
inline constexpr std::uint32_t kCompressor = 0x100;
inline constexpr std::uint32_t kLimiter = 0x200;
inline constexpr std::uint32_t kAutoMakeUp = 0x800;
inline constexpr std::uint32_t kMute = 0x1000;
inline constexpr std::uint32_t kSolo = 0x2000;
inline constexpr std::uint32_t kLinked = 0x10000;
}  // namespace flag

namespace ctx {
inline constexpr std::size_t kBypass = 0;
inline constexpr std::size_t kLayout = 4;
inline constexpr std::size_t kOutputGain = 8;
inline constexpr std::size_t kCrossover[3] = {12, 16, 20};  // crossovers 1, 2, 3
inline constexpr std::size_t kBandRecordSize = 68;
inline constexpr std::size_t Band(int b) { return 56 + kBandRecordSize * std::size_t(b); }
// Offsets within a band record.
inline constexpr std::size_t kFlags = 0;
inline constexpr std::size_t kGain = 4;
inline constexpr std::size_t kAttack = 8;
inline constexpr std::size_t kRelease = 12;
inline constexpr std::size_t kKnee = 16;
inline constexpr std::size_t kRatio = 20;
inline constexpr std::size_t kThreshold = 24;
inline constexpr std::size_t kLimit = 28;
inline constexpr std::size_t kDistortion = 32;
static_assert(Band(3) + kBandRecordSize == kContextSize);
}  // namespace ctx

namespace blk {
inline constexpr std::size_t kBandCount = 0;
inline constexpr std::size_t kBandRecordSize = 88;
// Band record offset and the divisor pair before it, by band.
inline constexpr std::size_t kBandAt[4] = {304, 208, 112, 16};
inline constexpr std::size_t kDivisorAt[4] = {296, 200, 104, 8};
inline constexpr std::size_t kOutput = 392;
inline constexpr std::size_t kBypass = 400;
// Offsets within a band record.
inline constexpr std::size_t kGain = 0;
inline constexpr std::size_t kAttackCoefficient = 8;
inline constexpr std::size_t kReleaseCoefficient = 12;
inline constexpr std::size_t kKneeEndFixed = 16;
inline constexpr std::size_t kKneeStartFixed = 20;
inline constexpr std::size_t kThreshold = 24;
inline constexpr std::size_t kSlope = 28;
inline constexpr std::size_t kKneeStart = 32;
inline constexpr std::size_t kCurvature = 36;
inline constexpr std::size_t kInverseSlope = 40;
inline constexpr std::size_t kZero = 44;
inline constexpr std::size_t kMakeUp = 48;
inline constexpr std::size_t kInputScale = 56;
inline constexpr std::size_t kVelocity = 64;
inline constexpr std::size_t kInverseVelocity = 72;
inline constexpr std::size_t kBandOutput = 80;
static_assert(kBandOutput + 8 == kBandRecordSize);
static_assert(kDivisorAt[3] + 8 == kBandAt[3] && kBandAt[3] + kBandRecordSize == kDivisorAt[2]);
static_assert(kBandAt[2] + kBandRecordSize == kDivisorAt[1]);
static_assert(kBandAt[1] + kBandRecordSize == kDivisorAt[0]);
static_assert(kBandAt[0] + kBandRecordSize == kOutput && kBypass + 8 == kBlockSize);
}  // namespace blk

extern const fx::PlugInInfo kInfo;

Context DefaultContext();

// The computing copy of a context: every band field within its range, divisors within
// 2..1024, the output gain within -24..24 (NaN to the default), the band count within 2..4
// (else 4) and link modes above 2 read as none. The block, the views, texts and remote
// steps read this, never the stored fields.
struct BandSettings {
  std::uint32_t flags;
  float gain, attack, release, knee, ratio, threshold, limit, distortion;
};
struct Settings {
  std::uint32_t bypass;
  int band_count;
  int link_mode;  // 0 none, 1 "ABS", 2 "REL"
  float output_gain;
  float divisor[3];  // crossovers 1, 2, 3
  BandSettings band[kBands];
};
Settings ComputingCopy(const Context& c);

// The check hook of a context set whole: a band count below 2 or above 4 becomes 4.
// Nothing else is rewritten.
void ValidateContext(Context& c);

// Computes the block from a computing copy (band fields within their ranges, divisors
// within 2..1024, output gain within -24..24, NaN to the default); the context is not
// changed.
void ComputeBlock(const Context& c, int sample_rate, Block& out);

}  // namespace tetrion
