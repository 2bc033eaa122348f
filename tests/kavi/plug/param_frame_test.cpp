// Parameter, patch and value encodings of the effects-board commands, checked on the frames
// themselves and through the simulated board's decoder.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kavi/board_commands.h"
#include "kavi/frame.h"
#include "sim/effects_board.h"

namespace kavi {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<Pair> BlockPairs(const Bytes& block) {
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i < block.size(); ++i) pairs.push_back({static_cast<int>(i), block[i]});
  return pairs;
}

// The payload of section 0 of a frame for kind 5, instance 1, slot 2 (after the header).
Bytes Frame(const std::vector<Pair>& list1, const std::vector<Pair>& list2 = {}) {
  std::uint8_t frame[kParamFrameCapacity + 3];
  const int n = Param_Frame(frame, 2, 5, 1, list1, list2);
  if (n < 0) return {};
  return Bytes(frame, frame + n);
}

Bytes Section0(const Bytes& frame) {
  // 0xFC, 0x10, kind 5 -> 6, instance 1 -> 2, section 0 -> 1
  EXPECT_GE(frame.size(), 5u);
  EXPECT_EQ(frame[0], 0xFC);
  EXPECT_EQ(frame[1], 0x10);
  EXPECT_EQ(frame[4], 0x01);
  return Bytes(frame.begin() + 5, frame.end());
}

TEST(ParamFrame, RunsAndWordsAsSpecified) {
  struct Case {
    const char* what;
    Bytes block;
    Bytes expected;
  };
  Bytes twelve;
  for (int i = 0; i < 12; ++i) twelve.insert(twelve.end(), {1, 2, 3, 4});
  const Case cases[] = {
      {"two zero words then 1,2,3,4", {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4},
       {1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 5, 0xEB}},
      {"twelve equal words", twelve, {2, 3, 4, 5, 0xEE, 32, 0xEB}},
      {"escaped bytes", {234, 255, 0, 7}, {0xEE, 1, 0xEE, 22, 1, 8, 0xEB}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Section0(Frame(BlockPairs(c.block))), c.expected) << c.what;
  }
}

TEST(ParamFrame, GapsGoOutAsUnsetWords) {
  // Words 0 and 3 touched: words 1 and 2 are unset.
  const std::vector<Pair> pairs = {{0, 9}, {1, 9}, {2, 9}, {3, 9}, {12, 1}, {13, 1}, {14, 1}, {15, 1}};
  EXPECT_EQ(Section0(Frame(pairs)), (Bytes{10, 10, 10, 10, 0xED, 0xED, 2, 2, 2, 2, 0xEB}));
}

TEST(ParamFrame, IndexOutsideTheTableFails) {
  EXPECT_TRUE(Frame({{1200, 1}}).empty());
  EXPECT_TRUE(Frame({{-1, 1}}).empty());
  EXPECT_FALSE(Frame({{1199, 1}}).empty());
}

TEST(ParamFrame, LongRunsDecodeExactly) {
  // Runs longer than one run code can carry are split into several codes; every length
  // around the limits comes back through the board's decoder unchanged.
  for (int words : {2, 3, 127, 128, 129, 253, 254, 255, 256, 298, 299}) {
    Bytes block(static_cast<std::size_t>(words) * 4, 0);
    block.push_back(1);
    block.push_back(2);
    block.push_back(3);
    block.push_back(4);
    Bytes frame = Frame({}, BlockPairs(block));
    ASSERT_FALSE(frame.empty()) << words;
    sim::EffectsBoard board;
    board.Command(frame);
    const Bytes got = board.Section(5, 1, 1);
    ASSERT_EQ(got.size(), 1200u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + static_cast<long>(block.size())), block) << words;
    for (std::size_t i = 2; i + 1 < frame.size(); ++i) {
      if (frame[i] == 0xEE) {
        EXPECT_LE(frame[i + 1], 147) << words;
      }
    }
  }
}

TEST(ParamFrame, FramesNearTheCapacity) {
  // 299 distinct words whose bytes are all 234 and above: every byte escaped.
  Bytes block;
  for (int w = 0; w < 299; ++w) {
    block.insert(block.end(), {static_cast<std::uint8_t>(234 + w % 22), 250,
                               static_cast<std::uint8_t>(240 + w % 16), 235});
  }
  const Bytes frame = Frame({}, BlockPairs(block));
  ASSERT_FALSE(frame.empty());
  EXPECT_GT(frame.size(), 2390u);
  EXPECT_LE(frame.size(), static_cast<std::size_t>(kParamFrameCapacity));
  sim::EffectsBoard board;
  board.Command(frame);
  const Bytes got = board.Section(5, 1, 1);
  EXPECT_EQ(Bytes(got.begin(), got.begin() + static_cast<long>(block.size())), block);
  // The same block in both sections does not fit.
  EXPECT_TRUE(Frame(BlockPairs(block), BlockPairs(block)).empty());
}

TEST(GainAndDelayCodes, ClampedCodes) {
  EXPECT_EQ(GainCode(-3.5f), 173);
  EXPECT_EQ(GainCode(0.0f), 180);
  EXPECT_EQ(GainCode(37.5f), 240);
  EXPECT_EQ(GainCode(-200.0f), 0);
  EXPECT_EQ(GainCode(200.0f), 240);
}

}  // namespace
}  // namespace kavi
