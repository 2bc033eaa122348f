// clampor, the brick-wall limiter: one limiter cell.
//
// Context (20 bytes)                 Block (40 bytes)
//   0  u32  bypass (bit 0)             0      i32  bypass bit
//   4  u32  reserved                   4      i32  0
//   8  f32  boost, dB (-24..24)        8, 12  f32  boost, linear
//  12  f32  distortion, % (1..100)    16, 20  f32  velocity v
//  16  f32  limit, linear (0.25..1)   24, 28  f32  1 / v
//                                     32, 36  f32  limit
#pragma once

#include "plugins/common/fx_bytes.h"

namespace clampor {

inline constexpr std::size_t kContextSize = 20;
inline constexpr std::size_t kBlockSize = 40;
using Context = fx::Bytes<kContextSize>;
using Block = fx::Bytes<kBlockSize>;

namespace ctx {
inline constexpr std::size_t kBypass = 0;
inline constexpr std::size_t kReserved = 4;
inline constexpr std::size_t kBoost = 8;
inline constexpr std::size_t kDistortion = 12;
inline constexpr std::size_t kLimit = 16;
static_assert(kLimit + 4 == kContextSize);
}  // namespace ctx

namespace blk {
inline constexpr std::size_t kBypass = 0;
inline constexpr std::size_t kZero = 4;
inline constexpr std::size_t kBoost = 8;
inline constexpr std::size_t kVelocity = 16;
inline constexpr std::size_t kInverseVelocity = 24;
inline constexpr std::size_t kLimit = 32;
static_assert(kLimit + 8 == kBlockSize);
}  // namespace blk

extern const fx::PlugInInfo kInfo;

// The computing copy of a context: boost within -24..24, distortion within 1..100 and
// limit within 0.25..1, NaN taking the default. The block, the views, texts and remote
// steps read this, never the stored floats.
struct Settings {
  std::uint32_t bypass;
  float boost, distortion, limit;
};
Settings ComputingCopy(const Context& c);

Context DefaultContext();

// Computes the block from the computing copy; the context is not changed.
void ComputeBlock(const Context& c, int sample_rate, Block& out);

}  // namespace clampor
