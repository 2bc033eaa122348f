// shimora, the chorus: one modulated delay per side.
//
// Context (76 bytes)                              Block (80 bytes, 20 words)
//   0 i32 bypass (bit 0)                            0, 1   f32 BalancePair(balance left)
//   4 u32 options: bit 0 phase reverse              2, 3   f32 BalancePair(balance right)
//   8 f32 balance left, % (-100..100)               4      f32 feedback x 0.0098
//  12 f32 balance right, %                          5      i32 cross feedback
//  16 f32 dry gain, linear                          6      i32 modulation type
//  20 f32 wet gain, linear                          7      f32 frequency / SR
//  24 f32 delay, s (0..0.05)                        8      f32 width / 360
//  28 f32 filter, % (-100..100)                     9      f32 depth, quarter samples
//  32 f32 depth, s (0..0.05)                       10      i32 delay, quarter samples (>= 4)
//  36 f32 frequency, Hz (0.001..1000)              11..13  f32 OnePoleDamping(filter)
//  40 f32 width, degrees (0..180)                  14, 15  f32 wet (negated on phase reverse)
//  44 i32 modulation type (0 sine, 1 triangle)     16, 17  f32 dry
//  48 f32 feedback, % (-100..100)                  18, 19  f32 bypass gains
//  52 i32 cross feedback
//  56 u32 x 5 reserved
// (The block table gives word numbers; offsets are 4 x the word.)
#pragma once

#include "plugins/common/fx_bytes.h"

namespace shimora {

inline constexpr std::size_t kContextSize = 76;
inline constexpr std::size_t kBlockSize = 80;
inline constexpr int kPresets = 9;
using Context = fx::Bytes<kContextSize>;
using Block = fx::Bytes<kBlockSize>;

namespace ctx {
inline constexpr std::size_t kBypass = 0;
inline constexpr std::size_t kOptions = 4;
inline constexpr std::size_t kBalanceLeft = 8;
inline constexpr std::size_t kBalanceRight = 12;
inline constexpr std::size_t kDry = 16;
inline constexpr std::size_t kWet = 20;
inline constexpr std::size_t kDelay = 24;
inline constexpr std::size_t kFilter = 28;
inline constexpr std::size_t kDepth = 32;
inline constexpr std::size_t kFrequency = 36;
inline constexpr std::size_t kWidth = 40;
inline constexpr std::size_t kModulation = 44;
inline constexpr std::size_t kFeedback = 48;
inline constexpr std::size_t kCross = 52;
inline constexpr std::size_t kReserved = 56;
static_assert(kReserved + 20 == kContextSize);
}  // namespace ctx

namespace blk {
inline constexpr std::size_t Word(int i) { return 4 * std::size_t(i); }
static_assert(Word(19) + 4 == kBlockSize);
}  // namespace blk

extern const fx::PlugInInfo kInfo;

Context DefaultContext();

// Factory preset n (0..8; preset 1 of the selector is index 0) in the context layout.
const Context& Preset(int n);
// Applies preset n: copies the option word, the balances, delay, filter, depth, frequency,
// width, modulation type, feedback and cross feedback; bypass, dry and wet stay.
void ApplyPreset(Context& c, int n);

// The computing copy: every float field within its range, NaN to the default. The block
// and the views read the context through it.
Context ComputingCopy(const Context& c);

// Computes the block from a computing copy (every field within its range, NaN to the
// default); the context is not changed.
void ComputeBlock(const Context& c, int sample_rate, Block& out);

}  // namespace shimora
