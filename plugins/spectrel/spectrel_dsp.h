// spectrel, the eight-band stereo parametric equaliser.
//
// Context (296 bytes)                       Block (328 bytes, 82 floats)
//   0  u32 bypass (bit 0)                     40k + 0, 4   b0/a0 of channel 1, 2
//   4  u32 reserved                           40k + 8, 12  b1/a0
//   8  channel 1 block (144 bytes)            40k + 16, 20 -a1/a0
// 152  channel 2 block (144 bytes)            40k + 24, 28 -a2/a0
//                                             40k + 32, 36 b2/a0
// Channel block: 4k type word (bit 31 on,     320, 324     output gain of channel 1, 2
// low 16 bits the type), 32 + 4k frequency Hz, 64 + 4k quality (the filter's Q is half),
// 96 + 4k gain dB, 128 output gain dB, 132 u32 x 3 reserved.
#pragma once

#include <array>

#include "plugins/common/fx_bytes.h"

namespace spectrel {

inline constexpr std::size_t kContextSize = 296;
inline constexpr std::size_t kBlockSize = 328;
inline constexpr int kCells = 8;
using Context = fx::Bytes<kContextSize>;
using Block = fx::Bytes<kBlockSize>;

namespace type {
inline constexpr std::uint32_t kOn = 0x80000000u;
inline constexpr std::uint32_t kLowPass = 1;
inline constexpr std::uint32_t kHighPass = 2;
inline constexpr std::uint32_t kPeaking = 4;
inline constexpr std::uint32_t kLowShelf = 5;
inline constexpr std::uint32_t kHighShelf = 6;
inline constexpr std::uint32_t kNotch = 7;
}  // namespace type

namespace ctx {
inline constexpr std::size_t kBypass = 0;
inline constexpr std::size_t kReserved = 4;
inline constexpr std::size_t kChannel[2] = {8, 152};
inline constexpr std::size_t kChannelSize = 144;
inline constexpr std::size_t Type(int ch, int k) { return kChannel[ch] + 4 * std::size_t(k); }
inline constexpr std::size_t Frequency(int ch, int k) { return kChannel[ch] + 32 + 4 * std::size_t(k); }
inline constexpr std::size_t Quality(int ch, int k) { return kChannel[ch] + 64 + 4 * std::size_t(k); }
inline constexpr std::size_t Gain(int ch, int k) { return kChannel[ch] + 96 + 4 * std::size_t(k); }
inline constexpr std::size_t Output(int ch) { return kChannel[ch] + 128; }
static_assert(kChannel[0] + kChannelSize == kChannel[1]);
static_assert(kChannel[1] + kChannelSize == kContextSize);
}  // namespace ctx

namespace blk {
// Word i (0 b0, 1 b1, 2 -a1, 3 -a2, 4 b2) of cell k for channel ch.
inline constexpr std::size_t Word(int k, int i, int ch) {
  return 40 * std::size_t(k) + 8 * std::size_t(i) + 4 * std::size_t(ch);
}
inline constexpr std::size_t Output(int ch) { return 320 + 4 * std::size_t(ch); }
static_assert(Word(7, 4, 1) + 4 == Output(0) && Output(1) + 4 == kBlockSize);
}  // namespace blk

extern const fx::PlugInInfo kInfo;

Context DefaultContext();

// A cell's biquad before normalisation.
struct Biquad {
  double b0, b1, b2, a0, a1, a2;
};

// One cell as the designer sees it after the computing copy's clamps.
struct Cell {
  std::uint32_t type_word;
  double frequency, quality, gain;
};

// Cell k of channel ch as the block and the views use it: frequency within
// 20..min(20000, 0.49 fs), quality within 1..100, gain within -18..18, NaN to the default.
Cell CellOf(const Context& c, int ch, int k, double fs);
// A channel's output gain as the views show it: within -18..18, NaN as 0.
float OutputOf(const Context& c, int ch);

// ParametricBiquadDesigner: the biquad of a cell; `flat` designs the peaking cell with
// V = 1 (bypass or cell off). Types without a design are flat as well.
Biquad DesignCell(const Cell& cell, double fs, bool flat);

// Computes the block from a computing copy (frequency within 20..min(20000, 0.49 fs),
// quality within 1..100, gain within -18..18, NaN to the default; output gains NaN to 0 dB
// and above 18 dB to 18 dB). The context is not changed.
void ComputeBlock(const Context& c, int sample_rate, Block& out);

// The seven terms of a cell's squared magnitude response, for the views.
struct ResponseTerms {
  double P0, P1, P2, P3, Q1, Q2, Q3;
};
using ChannelTerms = std::array<ResponseTerms, kCells>;
std::array<ChannelTerms, 2> ParametricResponseTerms(const Context& c, int sample_rate);
// A cell's squared magnitude at F Hz.
double CellMagnitudeSquared(const ResponseTerms& t, double F, double fs);
// A channel's level in dB at F Hz, within -18..18.
double ChannelLevelDb(const ChannelTerms& terms, double F, double fs);

}  // namespace spectrel
