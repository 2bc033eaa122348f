// cathedra, the reverb: one of 30 room presets scaled by the user's settings.
//
// Context (144 bytes)                         Block (616 bytes, 154 words; pairs are
//   0      u32 bypass (bit 0)                 channel 1 then channel 2)
//   4      i32 preset index (0..29)             0, 4     f32 wet level (0 bypassed)
//   8      f32 pre-delay, s (0..1)              8, 12    f32 M1[64] x 0.5
//  12      f32 dry gain, linear                16, 20    i32 pre-delay, samples
//  16      f32 wet gain, linear                24 + 32k  group 1 line k (k = 0..2)
//  20      f32 decay factor (0.5..2)          120, 124   f32 M[51]
//  24      f32 early reflections, %           128 + 32k  group 2 line k (k = 0..6)
//  28      u32 reserved                       352, 356   f32 early-reflection level
//  32      u32 EQ bypass                      360 + 32k  section k (k = 0..3)
//  36 + 4k u32 cell k on (k = 0..2)           488 + 40k  EQ cell k (k = 0..2)
//  48 + 4k f32 cell k frequency, Hz           608, 612   f32 dry gain (1.0 bypassed)
//  60 + 4k f32 cell k gain, dB
//  72 + 4k f32 cell k quality
//  84      u32 x 15 reserved
// Line record: length (i32 pair), 1 - |c|, feedback, c. Section record: length (i32 pair),
// 1 / (|coefficient| + 1), gain, coefficient. Cell record: b0, b1, -a1, -a2, b2 over a0.
#pragma once

#include <array>

#include "plugins/common/fx_bytes.h"

namespace cathedra {

inline constexpr std::size_t kContextSize = 144;
inline constexpr std::size_t kBlockSize = 616;
inline constexpr int kPresets = 30;
inline constexpr int kSetSize = 69;
inline constexpr int kLines = 10;  // group 1: lines 0..2, group 2: lines 3..9
using Context = fx::Bytes<kContextSize>;
using Block = fx::Bytes<kBlockSize>;

namespace ctx {
inline constexpr std::size_t kBypass = 0;
inline constexpr std::size_t kPreset = 4;
inline constexpr std::size_t kPreDelay = 8;
inline constexpr std::size_t kDry = 12;
inline constexpr std::size_t kWet = 16;
inline constexpr std::size_t kDecay = 20;
inline constexpr std::size_t kEarly = 24;
inline constexpr std::size_t kEqBypass = 32;
inline constexpr std::size_t CellOn(int k) { return 36 + 4 * std::size_t(k); }
inline constexpr std::size_t CellFrequency(int k) { return 48 + 4 * std::size_t(k); }
inline constexpr std::size_t CellGain(int k) { return 60 + 4 * std::size_t(k); }
inline constexpr std::size_t CellQuality(int k) { return 72 + 4 * std::size_t(k); }
inline constexpr std::size_t kReserved = 84;
static_assert(CellQuality(2) + 4 == kReserved && kReserved + 60 == kContextSize);
}  // namespace ctx

namespace blk {
inline constexpr std::size_t kWet = 0;
inline constexpr std::size_t kSpread = 8;
inline constexpr std::size_t kPreDelay = 16;
// Line j (0..9): group 1 lines at 24, group 2 lines at 128.
inline constexpr std::size_t Line(int j) {
  return j < 3 ? 24 + 32 * std::size_t(j) : 128 + 32 * std::size_t(j - 3);
}
inline constexpr std::size_t kUnchanged = 120;
inline constexpr std::size_t kEarly = 352;
inline constexpr std::size_t Section(int k) { return 360 + 32 * std::size_t(k); }
inline constexpr std::size_t Cell(int k) { return 488 + 40 * std::size_t(k); }
inline constexpr std::size_t kDry = 608;
static_assert(Line(2) + 32 == kUnchanged && kUnchanged + 8 == Line(3));
static_assert(Line(9) + 32 == kEarly && kEarly + 8 == Section(0));
static_assert(Section(3) + 32 == Cell(0) && Cell(2) + 40 == kDry && kDry + 8 == kBlockSize);
}  // namespace blk

// Parameter-set indexes.
namespace set {
inline constexpr int kPreDelay = 0;
inline constexpr int Length(int j) { return 3 + j; }
inline constexpr int Feedback(int j) { return 13 + j; }
inline constexpr int Coefficient(int j) { return 23 + j; }
inline constexpr int SectionLength(int k) { return 36 + k; }
inline constexpr int SectionGain(int k) { return 40 + k; }
inline constexpr int SectionCoefficient(int k) { return 44 + k; }
inline constexpr int kDry = 48;
inline constexpr int kWet = 49;
inline constexpr int kWetScale = 50;
inline constexpr int kUnchanged = 51;
inline constexpr int kEarlyLevel = 52;
inline constexpr int kDecay = 53;
inline constexpr int kDecay2 = 54;
inline constexpr int kSpread = 64;
}  // namespace set

// Line length caps in seconds, by line.
inline constexpr float kLineCap[kLines] = {0.18f, 0.4f, 0.74f, 0.2f, 0.29f,
                                           0.32f, 0.4f, 0.5f,  0.53f, 0.61f};

// One room preset: a name and a parameter set per channel.
struct RoomPreset {
  char name[28];
  std::uint32_t zero;
  std::array<float, kSetSize> set[2];
};

const RoomPreset& Preset(int index);  // index within 0..29

extern const fx::PlugInInfo kInfo;

Context DefaultContext();

// The computing copy of a context: the preset index within 0..29, every setting within its
// range and NaN replaced by the default. The block, the views, texts and remote steps read
// this, never the stored fields.
struct Settings {
  bool bypassed;
  int preset;
  float pre_delay, dry, wet, decay, early;
  bool eq_bypass;
  bool cell_on[3];
  float cell_frequency[3], cell_gain[3], cell_quality[3];
};
Settings ComputingCopy(const Context& c);

// An equaliser cell's coefficients over a0 (b0, b1, b2, a1, a2), designed at `rate` with
// the linear gain V (1.0 flat).
struct CellCoefficients {
  double b0, b1, b2, a1, a2;
};
CellCoefficients DesignCell(double V, float frequency, float quality, double rate);
// The gain V of cell k: 1.0 when the cell is off, or also when the EQ is bypassed and
// `eq_bypass_flattens` (the block; the response display ignores the EQ bypass).
double CellGainOf(const Settings& s, int k, bool eq_bypass_flattens);

// The selected preset (index clamped to 0..29) with the context's dry and wet gains,
// decay factor and pre-delay merged in. Reads a computing copy of the context.
RoomPreset MergePreset(const Context& c);

// Computes the block from a computing copy (pre-delay within 0..1, gains within their knob
// range, decay within 0.5..2, early reflections within 0..100, EQ fields within range,
// NaN to the default); the context is not changed.
void ComputeBlock(const Context& c, int sample_rate, Block& out);

// The decay-time estimate the views show, and the line that gave it.
struct DecayTime {
  float seconds;
  int line;
};
DecayTime ComputeDecayTime(const Context& c);

// The decay factor that gives `seconds` on line `line` (0..9), limited to 0.5..2.
float DecayFactorForTime(const Context& c, int line, float seconds);

}  // namespace cathedra
