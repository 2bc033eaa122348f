// stereon, the mid/side encoder/decoder: its settings and its 2 x 2 gain matrix.
//
// Context (12 bytes)          Block (16 bytes, four floats)
//   0  i32  bypass (non-zero)   0  m (1.0 bypassed)
//   4  u32  reserved            4  m (0 bypassed)
//   8  f32  MS gain, %          8  s (0 bypassed)
//                              12  -s (1.0 bypassed)
// with b = (MS gain + 100) x 0.005, s = sqrt(b), m = sqrt(1 - b).
#pragma once

#include "plugins/common/fx_bytes.h"

namespace stereon {

inline constexpr std::size_t kContextSize = 12;
inline constexpr std::size_t kBlockSize = 16;
using Context = fx::Bytes<kContextSize>;
using Block = fx::Bytes<kBlockSize>;

namespace ctx {
inline constexpr std::size_t kBypass = 0;
inline constexpr std::size_t kReserved = 4;
inline constexpr std::size_t kMsGain = 8;
static_assert(kMsGain + 4 == kContextSize);
}  // namespace ctx

extern const fx::PlugInInfo kInfo;

Context DefaultContext();

// The mid and side gains of an MS gain in percent; b is kept within 0..1 so that no
// outside value reaches a square root of a negative number.
struct MidSide {
  double m, s;
};
MidSide MidSideGains(float ms_gain);

// Any non-zero bypass word bypasses: the matrix and the mini display's "BYPASS" read the
// word alike, so that what is heard is what is shown.
bool Bypassed(const Context& c);

void ComputeBlock(const Context& c, int sample_rate, Block& out);

}  // namespace stereon
