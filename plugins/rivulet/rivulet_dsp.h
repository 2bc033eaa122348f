// rivulet, the eight-tap delay: its settings and parameter block.
//
// Context (224 bytes)                           Block (240 bytes, 60 words)
//   0      i32 bypass (bit 0)                     0, 1   f32 BalancePair(balance left)
//   4      u32 options: 0x100 Auto Fit            2, 3   f32 BalancePair(balance right)
//   8      f32 balance left, % (-100..100)        4      f32 feedback x 0.0098 x normalisation
//  12      f32 balance right, %                   5      i32 DSP flag
//  16      f32 dry gain, linear                   6+6k   i32 tap k delay code (-2 x samples)
//  20      f32 wet gain, linear                   7+6k   f32 damping c
//  24      f32 pre-delay, s (0..1)                8+6k   f32 damping a
//  28      f32 time ratio (0.5..2)                9+6k   f32 damping mode
//  32      f32 tempo, bpm                        10+6k   f32 left gain
//  36+4k   u32 tap flags: bit 0 on, bit 1 solo   11+6k   f32 right gain
//  68+4k   f32 tap delay, s (0..8)               54, 55  f32 wet (0 bypassed)
// 100+4k   f32 tap gain, % (-100..100)           56, 57  f32 dry (0 bypassed)
// 132+4k   f32 tap filter, % (-100..100)         58, 59  f32 bypass gains
// 164+4k   f32 tap pan, % (-100..100)
// 196      f32 feedback, % (-100..100)
// 200      i32 DSP flag word
// 204      u32 x 5 reserved
#pragma once

#include "plugins/common/fx_bytes.h"

namespace rivulet {

inline constexpr std::size_t kContextSize = 224;
inline constexpr std::size_t kBlockSize = 240;
inline constexpr int kTaps = 8;
using Context = fx::Bytes<kContextSize>;
using Block = fx::Bytes<kBlockSize>;

inline constexpr std::uint32_t kAutoFit = 0x100;
inline constexpr std::uint32_t kTapOn = 0x1;
inline constexpr std::uint32_t kTapSolo = 0x2;
// A tap this many samples late or later is silenced.
inline constexpr std::int64_t kSilencedFrom = 384000;

namespace ctx {
inline constexpr std::size_t kBypass = 0;
inline constexpr std::size_t kOptions = 4;
inline constexpr std::size_t kBalanceLeft = 8;
inline constexpr std::size_t kBalanceRight = 12;
inline constexpr std::size_t kDry = 16;
inline constexpr std::size_t kWet = 20;
inline constexpr std::size_t kPreDelay = 24;
inline constexpr std::size_t kTimeRatio = 28;
inline constexpr std::size_t kTempo = 32;
inline constexpr std::size_t TapFlags(int k) { return 36 + 4 * std::size_t(k); }
inline constexpr std::size_t TapDelay(int k) { return 68 + 4 * std::size_t(k); }
inline constexpr std::size_t TapGain(int k) { return 100 + 4 * std::size_t(k); }
inline constexpr std::size_t TapFilter(int k) { return 132 + 4 * std::size_t(k); }
inline constexpr std::size_t TapPan(int k) { return 164 + 4 * std::size_t(k); }
inline constexpr std::size_t kFeedback = 196;
inline constexpr std::size_t kDspFlag = 200;
inline constexpr std::size_t kReserved = 204;
static_assert(TapPan(7) + 4 == kFeedback && kReserved + 20 == kContextSize);
}  // namespace ctx

namespace blk {
inline constexpr std::size_t Word(int i) { return 4 * std::size_t(i); }
inline constexpr std::size_t kFeedback = Word(4);
inline constexpr std::size_t kDspFlag = Word(5);
inline constexpr std::size_t TapCode(int k) { return Word(6 + 6 * k); }
inline constexpr std::size_t TapDamping(int k) { return Word(7 + 6 * k); }  // c, a, mode
inline constexpr std::size_t TapLeft(int k) { return Word(10 + 6 * k); }
inline constexpr std::size_t TapRight(int k) { return Word(11 + 6 * k); }
inline constexpr std::size_t kWet = Word(54);
inline constexpr std::size_t kDry = Word(56);
inline constexpr std::size_t kBypass = Word(58);
static_assert(TapRight(7) + 4 == kWet && kBypass + 8 == kBlockSize);
}  // namespace blk

extern const fx::PlugInInfo kInfo;

Context DefaultContext();

// The longest delay a tap can hold: tap 8 at dotted whole notes and 40 bpm (the note
// dialog's reach). Up to 8 s is the knob's range; a longer delay shows "Over".
inline constexpr float kMaxTapDelay = 72.0f;

// The computing copy that the block and the views read: every float within its range
// (tap delays within 0..72 s, the tempo within 0..1000), NaN to the default.
Context ComputingCopy(const Context& c);

// Computes the block into `block`, which holds the previous block on entry: a silenced
// tap keeps the delay code it had there. Works on a computing copy (every field within
// its range, NaN to the default); the context is not changed.
void ComputeBlock(const Context& c, int sample_rate, Block& block);

}  // namespace rivulet
