// Block computation of every effect from a changed context (goal: under 20 us each), and
// the delta records between two blocks (goal: under 5 us).
#include <benchmark/benchmark.h>

#include "plugins/bastion/bastion_dsp.h"
#include "plugins/cathedra/cathedra_dsp.h"
#include "plugins/clampor/clampor_dsp.h"
#include "plugins/common/fx_dsp_math.h"
#include "plugins/lattice/lattice_dsp.h"
#include "plugins/meridel/meridel_dsp.h"
#include "plugins/rivulet/rivulet_dsp.h"
#include "plugins/shimora/shimora_dsp.h"
#include "plugins/sibilon/sibilon_dsp.h"
#include "plugins/spectrel/spectrel_dsp.h"
#include "plugins/stereon/stereon_dsp.h"
#include "plugins/tetrion/tetrion_dsp.h"

namespace {

// Each iteration moves one float field between two values, as a knob would, and
// recomputes the whole block.
template <typename Context, typename Block>
void RunBlock(benchmark::State& state, Context c, std::size_t field, float a, float b,
              void (*compute)(const Context&, int, Block&)) {
  // One block serves all the passes, and c is a by-value copy, so the caller's context stays as it
  // was.
  Block block;
  bool flip = false;
  for (auto _ : state) {
    // flip starts false, so the first pass writes b and the second a: for BM_Sibilon 9000, then
    // 5000. The field thus differs from the pass before, and the SetF32 call is part of the timed
    // work.
    c.SetF32(field, flip ? a : b);
    flip = !flip;
    compute(c, 48000, block);
    benchmark::DoNotOptimize(block);
  }
}

// Has its own loop because bastion::ComputeBlock returns a value, which goes to DoNotOptimize,
// while RunBlock takes only functions that return void.
void BM_Bastion(benchmark::State& s) {
  auto c = bastion::DefaultContext();
  c.SetU32(bastion::ctx::kMode, bastion::mode::kLowPass | bastion::mode::kHighPass);
  bastion::Block block;
  bool flip = false;
  for (auto _ : s) {
    c.SetF32(bastion::ctx::kThreshold, flip ? -20.0f : -12.0f);
    flip = !flip;
    benchmark::DoNotOptimize(bastion::ComputeBlock(c, 48000, block));
  }
}
void BM_Sibilon(benchmark::State& s) {
  RunBlock(s, sibilon::DefaultContext(), sibilon::ctx::kFrequency, 5000, 9000, sibilon::ComputeBlock);
}
void BM_Tetrion(benchmark::State& s) {
  // The field is a sum: the place of band 1 plus the threshold's place within a band.
  RunBlock(s, tetrion::DefaultContext(), tetrion::ctx::Band(1) + tetrion::ctx::kThreshold, -20, -10,
                 tetrion::ComputeBlock);
}
void BM_Clampor(benchmark::State& s) {
  RunBlock(s, clampor::DefaultContext(), clampor::ctx::kBoost, 3, 6, clampor::ComputeBlock);
}
void BM_Spectrel(benchmark::State& s) {
  RunBlock(s, spectrel::DefaultContext(), spectrel::ctx::Gain(0, 3), 6, -6, spectrel::ComputeBlock);
}
void BM_Meridel(benchmark::State& s) {
  auto c = meridel::DefaultContext();
  // Every cell starts at 45, then RunBlock moves cell 2 alone: to -90 on the first pass, to 90 on
  // the second.
  for (int k = 0; k < meridel::kCells; ++k) c.SetF32(meridel::ctx::Phase(k), 45.0f);
  RunBlock(s, c, meridel::ctx::Phase(2), 90, -90, meridel::ComputeBlock);
}
void BM_Lattice(benchmark::State& s) {
  RunBlock(s, lattice::DefaultContext(), lattice::ctx::Band(0, 10), 3, -3, lattice::ComputeBlock);
}
void BM_Cathedra(benchmark::State& s) {
  RunBlock(s, cathedra::DefaultContext(), cathedra::ctx::kDecay, 1.2f, 1.5f, cathedra::ComputeBlock);
}
void BM_Rivulet(benchmark::State& s) {
  RunBlock(s, rivulet::DefaultContext(), rivulet::ctx::TapDelay(2), 1.0f, 1.25f, rivulet::ComputeBlock);
}
void BM_Shimora(benchmark::State& s) {
  RunBlock(s, shimora::DefaultContext(), shimora::ctx::kDelay, 0.01f, 0.02f, shimora::ComputeBlock);
}
void BM_Stereon(benchmark::State& s) {
  RunBlock(s, stereon::DefaultContext(), stereon::ctx::kMsGain, 10, -10, stereon::ComputeBlock);
}

// The largest block (the reverb's 616 bytes) after a decay change, which moves many words.
void BM_DeltaCathedra(benchmark::State& s) {
  cathedra::Block a, b;
  auto c = cathedra::DefaultContext();
  cathedra::ComputeBlock(c, 48000, a);
  c.SetF32(cathedra::ctx::kDecay, 1.1f);
  // Both blocks are ready before the loop, so only the encoding is timed.
  cathedra::ComputeBlock(c, 48000, b);
  std::uint8_t out[cathedra::kBlockSize];
  for (auto _ : s) {
    // The changed block goes first, the one it is compared with second. Neither changes in the
    // loop, so each pass encodes the same difference, and ClobberMemory keeps the writes to out
    // from being optimised away.
    benchmark::DoNotOptimize(FXPLUG_EncodeDelta(b.data(), a.data(), out, int(cathedra::kBlockSize)));
    benchmark::ClobberMemory();
  }
}

}  // namespace

// Registration is what makes a benchmark run: a new effect needs a line here as well as its
// function above.
BENCHMARK(BM_Bastion);
BENCHMARK(BM_Sibilon);
BENCHMARK(BM_Tetrion);
BENCHMARK(BM_Clampor);
BENCHMARK(BM_Spectrel);
BENCHMARK(BM_Meridel);
BENCHMARK(BM_Lattice);
BENCHMARK(BM_Cathedra);
BENCHMARK(BM_Rivulet);
BENCHMARK(BM_Shimora);
BENCHMARK(BM_Stereon);
BENCHMARK(BM_DeltaCathedra);
