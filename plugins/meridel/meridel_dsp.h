// meridel, the stereo phase equaliser: per cell one all-pass section in each channel, so
// that channel 1 leads channel 2 by the cell's phase at its frequency.
//
// Context (88 bytes)                           Block (168 bytes, 42 floats)
//   0      u32 bypass (bit 0)                    40c + 0, 4   b0 of channel 1, 2
//   4      u32 reserved                          40c + 8, 12  b1
//   8 + 4c u32 cell c on                         40c + 16, 20 -a1
//  24 + 4c f32 cell c frequency, Hz (20..5000)   40c + 24, 28 -a2
//  40 + 4c f32 cell c bandwidth, half tones      40c + 32, 36 b2
//  56 + 4c f32 cell c phase, degrees (+-180)     160, 164     output gain, linear
//  72      f32 output gain, dB
//  76      u32 x 3 reserved
#pragma once

#include "plugins/common/fx_bytes.h"

namespace meridel {

inline constexpr std::size_t kContextSize = 88;
inline constexpr std::size_t kBlockSize = 168;
inline constexpr int kCells = 4;
using Context = fx::Bytes<kContextSize>;
using Block = fx::Bytes<kBlockSize>;

namespace ctx {
inline constexpr std::size_t kBypass = 0;
inline constexpr std::size_t kReserved = 4;
inline constexpr std::size_t On(int c) { return 8 + 4 * std::size_t(c); }
inline constexpr std::size_t Frequency(int c) { return 24 + 4 * std::size_t(c); }
inline constexpr std::size_t Bandwidth(int c) { return 40 + 4 * std::size_t(c); }
inline constexpr std::size_t Phase(int c) { return 56 + 4 * std::size_t(c); }
inline constexpr std::size_t kOutputGain = 72;
static_assert(Phase(3) + 4 == kOutputGain && kOutputGain + 16 == kContextSize);
}  // namespace ctx

namespace blk {
// Word i (0 b0, 1 b1, 2 -a1, 3 -a2, 4 b2) of cell c for channel ch.
inline constexpr std::size_t Word(int c, int i, int ch) {
  return 40 * std::size_t(c) + 8 * std::size_t(i) + 4 * std::size_t(ch);
}
inline constexpr std::size_t kOutput = 160;
static_assert(Word(3, 4, 1) + 4 == kOutput && kOutput + 8 == kBlockSize);
}  // namespace blk

extern const fx::PlugInInfo kInfo;

Context DefaultContext();

// Cell k as the block and the views use it: frequency within 20..5000, bandwidth within
// 1..24, phase within -180..180 (NaN to the default; a phase under 0.1 degrees counts as 0).
struct Cell {
  bool on;
  double f, b, p;
};
Cell CellOf(const Context& c, int k);
// The output gain as the views show it: within -18..18, NaN as 0.
float OutputOf(const Context& c);

// Computes the block from a computing copy (frequency within 20..5000, bandwidth within
// 1..24, phase within -180..180, NaN to the default; output gain NaN to 0 dB and above
// 18 dB to 18 dB). The context is not changed.
void ComputeBlock(const Context& c, int sample_rate, Block& out);

// The phase by which channel 2 trails channel 1 at F Hz, in degrees, as the views draw it:
// always at 48000 Hz, bypass not consulted. Callers clamp it to -180..180.
double AllPassPhaseResponse(const Context& c, double F);

}  // namespace meridel
