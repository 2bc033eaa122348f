// lattice, the 31-band graphic equaliser: one gain factor per band and channel.
//
// Context (288 bytes)                              Block (264 bytes)
//   0    u32  bypass (bit 0)                         0        u32  1 at 48000 Hz, else 0
//   4    u32  scale options (bit 0 +-15, bit 1 -24)  4        u32  0
//   8+4b f32  channel 1 band b gain, dB              8+8b     f32  band b factor, channel 1
// 132    f32  channel 1 output gain, dB             12+8b     f32  band b factor, channel 2
// 136    u32 x 3 reserved                          256      f32  channel 1 output gain
// 148+4b f32  channel 2 band b gain                260      f32  channel 2 output gain
// 272    f32  channel 2 output gain
// 276    u32 x 3 reserved
// Band b is the third-octave band of centre F(30 - b): band 0 is 20 kHz, band 30 20 Hz.
#pragma once

#include "plugins/common/fx_bytes.h"

namespace lattice {

inline constexpr std::size_t kContextSize = 288;
inline constexpr std::size_t kBlockSize = 264;
inline constexpr int kBands = 31;
using Context = fx::Bytes<kContextSize>;
using Block = fx::Bytes<kBlockSize>;

namespace ctx {
inline constexpr std::size_t kBypass = 0;
inline constexpr std::size_t kScale = 4;
inline constexpr std::size_t kChannel[2] = {8, 148};  // channel blocks of 140 bytes
inline constexpr std::size_t kChannelSize = 140;
inline constexpr std::size_t kOutputInChannel = 124;
inline constexpr std::size_t Band(int ch, int b) { return kChannel[ch] + 4 * std::size_t(b); }
inline constexpr std::size_t Output(int ch) { return kChannel[ch] + kOutputInChannel; }
static_assert(Band(0, 30) + 4 == Output(0) && Output(0) == 132 && Output(1) == 272);
static_assert(kChannel[1] + kChannelSize == kContextSize);
}  // namespace ctx

namespace blk {
inline constexpr std::size_t kRateCode = 0;
inline constexpr std::size_t Factor(int ch, int b) { return 8 + 8 * std::size_t(b) + 4 * std::size_t(ch); }
inline constexpr std::size_t Output(int ch) { return 256 + 4 * std::size_t(ch); }
static_assert(Factor(1, 30) + 4 == Output(0) && Output(1) + 4 == kBlockSize);
}  // namespace blk

// The band range of the scale options: (bottom, top) in dB.
struct BandRange {
  float bottom, top;
};
BandRange ScaleRange(std::uint32_t scale_options);

extern const fx::PlugInInfo kInfo;

Context DefaultContext();

// The check hook of a context set whole: every band gain of both channels within -15..15
// (whatever the scale options). Nothing else is rewritten.
void ValidateContext(Context& c);

// The block from a computing copy (NaN band gains count as 0 dB, output gains NaN as 0 dB
// and above 18 dB as 18 dB). The context is not changed.
void ComputeBlock(const Context& c, int sample_rate, Block& out);

}  // namespace lattice
