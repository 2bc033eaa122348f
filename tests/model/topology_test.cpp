/*
 * Checks channel numbering in both directions: a side and channel become a group and index, which
 * are then turned back into the same side and channel. It then fills a few places of the board
 * table and asks which board kind stands behind an input or output number. Numbers with nothing
 * behind them have fixed answers: group or section 255, channel 400, board kind 0.
 */
#include "deskora/model/topology.h"

#include <gtest/gtest.h>

#include "deskora/model/io_names.h"
#include "model_fixture.h"

namespace {

TEST(Topology, ChannelNumbersAndGroupsAreInverse) {
  struct Case { int side, channel, group, index; } cases[] = {
      {3, 70, 5, 6},   {4, 150, 58, 6}, {3, 0, 4, 0},     {4, 63, 0, 63}, {4, 80, 2, 0},
      {3, 143, 6, 63}, {3, 399, 61, 63}, {4, 336, 63, 0}, {4, 400, 255, 0}, {3, -1, 255, 0},
  };
  for (const Case& c : cases) {
    const GroupIndex g = Topology_MapOutput(c.side, c.channel);
    EXPECT_EQ(g.group, c.group) << c.channel;
    // Channels 400 and -1 lie outside 0 to 399 and give group 255, so there is no index to compare
    // and no way back.
    if (c.group != 255) {
      EXPECT_EQ(g.index, c.index) << c.channel;
      const ChannelRef r = Topology_ProcChannel(g.group, g.index);
      EXPECT_EQ(r.section, c.side) << c.channel;
      EXPECT_EQ(r.channel, c.channel);
    }
  }
  EXPECT_EQ(Topology_ProcChannel(61, 0).channel, 336);
  EXPECT_EQ(Topology_ProcChannel(61, 0).section, 3);
  EXPECT_EQ(Topology_ProcChannel(22, 0).section, 255);
  EXPECT_EQ(Topology_ProcChannel(22, 0).channel, 400);
}

using IoNames = ModelTest;

TEST_F(IoNames, BoardKindsBehindChannels) {
  State_SetAt(StateKey::BoardTable, 1, 1, 0, 3);  // engine 1 (Distant), slot 1: QY8
  State_SetAt(StateKey::BoardTable, 1, 0, 0, 2);  // engine 0 slot 1: GN8D (an output board)
  State_SetAt(StateKey::BoardTable, 0, 0, 0, 1);  // engine 0 slot 0: PW8D
  State_SetAt(StateKey::BoardTable, 2, 3, 0, 6);  // engine 3 (Core2) slot 2: QB8
  EXPECT_EQ(IoName_InputKindOfInput(3), 1);
  EXPECT_EQ(IoName_InputKindOfInput(9), 3) << "engine 1 when engine 0 has no input board";
  EXPECT_EQ(IoName_InputKindOfInput(70), 11);
  EXPECT_EQ(IoName_InputKindOfInput(100), 13);
  EXPECT_EQ(IoName_InputKindOfInput(20), 0);
  EXPECT_EQ(IoName_OutputKindOfOutput(9), 2);
  EXPECT_EQ(IoName_OutputKindOfOutput(3), 0) << "a PW8D takes no output";
  EXPECT_EQ(IoName_OutputKindOfOutput(64), 12);
  EXPECT_EQ(IoName_OutputKindOfOutput(143), 13);
  // 208 is the first Core2 output in this numbering, and output 16 counted from there falls in
  // slot 2.
  EXPECT_EQ(IoName_OutputKindOfOutput(208 + 16), 6) << "Core2 output 16";
  EXPECT_EQ(IoName_OutputKindOfOutput(400), 0);
}

}  // namespace
