/*
 * Feeds bytes one at a time to a desk::FrameReader and checks which frames it reports and what it
 * keeps from them. ConfigFrame and FaderFrame build whole frames with the type byte next to last
 * and the end marker last; Feed passes bytes to Take and collects the kinds reported, leaving out
 * None. A reader carries its state from one Feed call to the next, which is how the tests split a
 * frame, follow noise with a good frame and run mutated input.
 */
#include "platform/desk/frame_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

std::vector<std::uint8_t> ConfigFrame(int modules_present) {
  std::vector<std::uint8_t> f(desk::kConfigFrameLength, 0);
  // One byte per module, 1 for present. Callers pass at most 20.
  for (int s = 0; s < modules_present; ++s) f[static_cast<std::size_t>(s)] = 1;
  f[41] = desk::kConfigFrameType;
  f[42] = desk::kEnd;
  return f;
}

std::vector<std::uint8_t> FaderFrame(std::uint8_t base) {
  std::vector<std::uint8_t> f(desk::kFaderFrameLength, 128);
  // Modulo 255 keeps positions at 254 or below, so none of them is 0xFF, the byte that ends the
  // short frames below.
  for (std::size_t k = 0; k < desk::kFaders; ++k) f[k] = static_cast<std::uint8_t>((base + k) % 255);
  f[112] = desk::kFaderFrameType;
  f[113] = desk::kEnd;
  return f;
}

std::vector<desk::FrameKind> Feed(desk::FrameReader& r, const std::vector<std::uint8_t>& bytes) {
  std::vector<desk::FrameKind> kinds;
  for (auto b : bytes) {
    const auto k = r.Take(b);
    if (k != desk::FrameKind::None) kinds.push_back(k);
  }
  return kinds;
}

TEST(FrameReader, ConfigurationGivesFourFadersPerPresentModule) {
  for (int modules : {20, 12, 0}) {
    desk::FrameReader r;
    EXPECT_EQ(Feed(r, ConfigFrame(modules)), std::vector{desk::FrameKind::Config});
    EXPECT_EQ(r.FaderCount(), modules * 4);
    // Twelve modules cover faders 0 to 47, so 47 is the last one present and 48 the first one
    // absent.
    EXPECT_EQ(r.Present(47), modules >= 12);
    EXPECT_EQ(r.Present(48), modules > 12);
  }
}

TEST(FrameReader, FrameSplitAcrossReadsIsTakenWhole) {
  desk::FrameReader r;
  const auto frame = FaderFrame(10);
  std::vector<std::uint8_t> first(frame.begin(), frame.begin() + 50), rest(frame.begin() + 50, frame.end());
  EXPECT_TRUE(Feed(r, first).empty());
  EXPECT_EQ(Feed(r, rest), std::vector{desk::FrameKind::Faders});
  EXPECT_EQ(r.positions()[0], 10);
  // Base 10 plus fader 79 gives 89, a byte from the second part; position 0 came with the first.
  EXPECT_EQ(r.positions()[79], 89);
}

TEST(FrameReader, UnknownLengthsAndOverlongRunsAreDropped) {
  desk::FrameReader r;
  // A short frame (touch) and a configuration frame of the wrong type.
  std::vector<std::uint8_t> noise = {1, 5, 4, 0xFF};
  auto wrong = ConfigFrame(20);
  wrong[41] = 1;
  noise.insert(noise.end(), wrong.begin(), wrong.end());
  EXPECT_TRUE(Feed(r, noise).empty());
  // A 314-byte run ending in a whole fader frame: the run is over-long, so it is dropped.
  const auto tail = FaderFrame(0);
  std::vector<std::uint8_t> run(200 + tail.size(), 7);
  std::copy(tail.begin(), tail.end(), run.begin() + 200);
  EXPECT_TRUE(Feed(r, run).empty());
  EXPECT_FALSE(r.configured());
  // The next frame is read again.
  EXPECT_EQ(Feed(r, FaderFrame(3)), std::vector{desk::FrameKind::Faders});
  // Positions are taken although no configuration has been accepted yet.
  EXPECT_EQ(r.positions()[0], 3);
}

// Mutated frames from a fixed seed: the reader never reads or writes outside its buffer
// (the sanitizers watch), and what it keeps is always a sound configuration.
TEST(FrameReader, FuzzedInputKeepsSoundState) {
  std::mt19937 rng(20261213);
  // One reader serves all rounds, so what a broken frame leaves behind runs into the next input.
  desk::FrameReader r;
  std::vector<std::vector<std::uint8_t>> seeds = {ConfigFrame(20), ConfigFrame(12), FaderFrame(0), {1, 2, 4, 0xFF}};
  for (int round = 0; round < 5000; ++round) {
    auto input = seeds[rng() % seeds.size()];
    const int edits = static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      // May equal the size, which is a valid place to insert but not to change or erase; those two
      // cases check for it.
      const std::size_t at = rng() % (input.size() + 1);
      switch (rng() % 4) {
        case 0:
          if (at < input.size()) input[at] = static_cast<std::uint8_t>(rng());
          break;
        case 1: input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng())); break;
        case 2:
          if (at < input.size()) input.erase(input.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        case 3: input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), rng() % 200, 0xFF); break;
      }
    }
    Feed(r, input);
    ASSERT_GE(r.FaderCount(), 0);
    ASSERT_LE(r.FaderCount(), 80);
    ASSERT_EQ(r.FaderCount() % 4, 0);
  }
  // Afterwards a clean frame still reads.
  r.Take(0xFF);
  // The single end byte above closes whatever the last round left unfinished, so this frame starts
  // on its own.
  EXPECT_EQ(Feed(r, ConfigFrame(12)), std::vector{desk::FrameKind::Config});
  EXPECT_EQ(r.FaderCount(), 48);
}

}  // namespace
