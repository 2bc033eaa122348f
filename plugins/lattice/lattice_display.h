// The geometry of lattice's views as pure functions: the mini view's band marks, and the remote's fader positions over the band range.
#pragma once

#include <cstdint>

#include "plugins/lattice/lattice_dsp.h"

namespace lattice {

// The mini band display of client height h: usable a = h - 7 pixels over the band range.
// The 0 dB line's row, and the row of a band gain (clamped into the range).
int MiniZeroRow(int height, BandRange r);
int MiniMarkRow(int height, BandRange r, float gain);
// Band b's mark spans x 151 - 5 b .. 155 - 5 b (exclusive).
inline int MiniMarkX(int b) { return 151 - 5 * b; }

// A fader position (0..1) as a band gain of the range, and back (clamped to 0..1).
float BandGainAt(BandRange r, float position);
float BandPosition(BandRange r, float gain);

// The band gain and output gain as the views show them: NaN as 0 dB.
float BandOf(const Context& c, int ch, int b);
float OutputOf(const Context& c, int ch);

}  // namespace lattice
