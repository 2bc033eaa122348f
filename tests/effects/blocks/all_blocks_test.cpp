// Properties every effect's block computation shares, and a regression guard on the
// default blocks at both sample rates.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugins/bastion/bastion_dsp.h"
#include "plugins/cathedra/cathedra_dsp.h"
#include "plugins/clampor/clampor_dsp.h"
#include "plugins/lattice/lattice_dsp.h"
#include "plugins/meridel/meridel_dsp.h"
#include "plugins/rivulet/rivulet_dsp.h"
#include "plugins/shimora/shimora_dsp.h"
#include "plugins/sibilon/sibilon_dsp.h"
#include "plugins/spectrel/spectrel_dsp.h"
#include "plugins/stereon/stereon_dsp.h"
#include "plugins/tetrion/tetrion_dsp.h"

namespace {

// The default context's block at a rate, computed into a block pre-filled with `fill`.
using Compute = std::function<std::vector<std::uint8_t>(int rate, std::uint8_t fill)>;

template <typename Context, typename Block, typename R>
Compute Make(Context (*defaults)(), R (*compute)(const Context&, int, Block&)) {
  return [=](int rate, std::uint8_t fill) {
    Block b;
    b.b.fill(fill);
    compute(defaults(), rate, b);
    return std::vector<std::uint8_t>(b.b.begin(), b.b.end());
  };
}

struct Case {
  const char* name;
  const fx::PlugInInfo& info;
  Compute compute;
  std::uint32_t guard_44k, guard_48k;  // FNV-1a of our own default blocks
};

std::uint32_t Fnv(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t h = 2166136261u;
  for (std::uint8_t x : bytes) h = (h ^ x) * 16777619u;
  return h;
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"bastion", bastion::kInfo, Make(bastion::DefaultContext, bastion::ComputeBlock),
       0x04F97E2A, 0x1434298E},
      {"sibilon", sibilon::kInfo, Make(sibilon::DefaultContext, sibilon::ComputeBlock),
       0xCC62BEB9, 0xCAB9DF3D},
      {"tetrion", tetrion::kInfo, Make(tetrion::DefaultContext, tetrion::ComputeBlock),
       0x0A148AD0, 0xE1EEAD54},
      {"clampor", clampor::kInfo, Make(clampor::DefaultContext, clampor::ComputeBlock),
       0x6E78E029, 0xD0D4AF65},
      {"spectrel", spectrel::kInfo, Make(spectrel::DefaultContext, spectrel::ComputeBlock),
       0x4EDBDC85, 0xB98BD565},
      {"meridel", meridel::kInfo, Make(meridel::DefaultContext, meridel::ComputeBlock),
       0xAD35A2D5, 0xAD35A2D5},
      {"lattice", lattice::kInfo, Make(lattice::DefaultContext, lattice::ComputeBlock),
       0x8F6A8B65, 0x726C4C44},
      {"cathedra", cathedra::kInfo, Make(cathedra::DefaultContext, cathedra::ComputeBlock),
       0x7AB21D93, 0xD9326F0A},
      {"rivulet", rivulet::kInfo, Make(rivulet::DefaultContext, rivulet::ComputeBlock),
       0xC855E028, 0xDE4131BF},
      {"shimora", shimora::kInfo, Make(shimora::DefaultContext, shimora::ComputeBlock),
       0xF710687D, 0x6F797A16},
      {"stereon", stereon::kInfo, Make(stereon::DefaultContext, stereon::ComputeBlock),
       0x3071A5ED, 0x3071A5ED},
  };
  return cases;
}

TEST(AllEffects, BlocksDoNotDependOnTheirPredecessor) {
  // Every word is written on every computation (the tap delay's default has no silenced
  // tap, the only words that keep their previous value).
  for (const Case& k : Cases())
    for (int rate : {44100, 48000}) EXPECT_EQ(k.compute(rate, 0x00), k.compute(rate, 0xA5)) << k.name;
}

TEST(AllEffects, SizesMatchTheirInfo) {
  for (const Case& k : Cases()) EXPECT_EQ(k.compute(48000, 0).size(), k.info.block_size) << k.name;
}

TEST(AllEffects, DefaultBlocksRegressionGuard) {
  // A snapshot of our own output, not a reference: it only flags unintended changes.
  for (const Case& k : Cases()) {
    const std::uint32_t h44 = Fnv(k.compute(44100, 0)), h48 = Fnv(k.compute(48000, 0));
    EXPECT_EQ(h44, k.guard_44k) << k.name << " at 44100: " << std::hex << h44;
    EXPECT_EQ(h48, k.guard_48k) << k.name << " at 48000: " << std::hex << h48;
  }
}

}  // namespace
