// The simulated boards' configuration: loopback only, every line checked.

#include <gtest/gtest.h>

#include "sim/net_boards.h"

namespace {

TEST(SimBoardsTest, ConfigurationLinesAreCheckedAndStayOnLoopback) {
  std::string error;
  auto c = sim::ParseNetBoards(R"(
    # a comment
    discovery 127.0.0.1
    port 0
    board 00-50-c2-1a-00-00-00-01 127.0.0.2
    name STAGE LEFT   # names keep their blanks
    type FPGA is Upgrading
    dhcp 1
    fault unreachable
    fault no_ip_reply
    fault dhcp_zero
    fault announce_meanwhile
    upgrade_results 1 2 0
    fpga -1 error
    writing 40
    silent 50
    address_delay 70
  )", &error);
  ASSERT_TRUE(c) << error;
  ASSERT_EQ(c->boards.size(), 1u);
  const sim::NetBoardConfig& b = c->boards[0];
  // The id is given with a small c and comes back in capitals, so whoever looks a board up by id
  // has to use the capital form.
  EXPECT_EQ(b.id, "00-50-C2-1A-00-00-00-01");
  EXPECT_EQ(b.name, "STAGE LEFT");
  EXPECT_EQ(b.type, "FPGA is Upgrading");
  EXPECT_TRUE(b.dhcp && b.unreachable && b.no_ip_reply && b.dhcp_zero && b.announce_meanwhile && b.fpga_error);
  EXPECT_EQ(b.upgrade_results, (std::vector<int>{1, 2, 0}));
  // One fpga line fills two fields: -1 lands here and the word error sets fpga_error, checked
  // above. A negative time is accepted here, while writing -5 is refused below.
  EXPECT_EQ(b.fpga_upgrading_ms, -1);
  EXPECT_EQ(b.writing_ms, 40);
  EXPECT_EQ(b.address_delay_ms, 70);
  EXPECT_EQ(b.silent_ms, 50);

  // Each text is parsed as a whole configuration. Entries that try a line belonging to a board put
  // a good board line first, or they would be refused for the missing board and not for the fault
  // they are about.
  const char* refused[] = {
      "discovery 192.168.1.255",
      "board 00-50-C2-1A-00-00-00-01 10.0.0.2",
      "board 00-50-C2-1A-00-00-00-01 0127.0.0.2",
      "board 00-50-C2-1A-00-00-01 127.0.0.2",
      "name BEFORE A BOARD",
      "board 00-50-C2-1A-00-00-00-01 127.0.0.2\nfault everything",
      "board 00-50-C2-1A-00-00-00-01 127.0.0.2\nupgrade_results 3",
      "board 00-50-C2-1A-00-00-00-01 127.0.0.2\nfpga 100 maybe",
      "board 00-50-C2-1A-00-00-00-01 127.0.0.2\nwriting -5",
      "board 00-50-C2-1A-00-00-00-01 127.0.0.1",  // the discovery address
      "board 00-50-C2-1A-00-00-00-01 127.0.0.2\nboard 00-50-C2-1A-00-00-00-02 127.0.0.2",
      "port 70000",
      "colour blue",
  };
  for (const char* text : refused) EXPECT_FALSE(sim::ParseNetBoards(text, &error)) << text;

  // Built by hand, so the parser never sees the address: Start has to refuse it by itself, and its
  // message has to name the permitted range.
  sim::NetBoardsConfig outside;
  sim::NetBoardConfig lan;
  lan.id = "00-50-C2-1A-00-00-00-01";
  lan.address = "192.168.0.2";
  outside.boards.push_back(lan);
  EXPECT_FALSE(sim::NetBoards::Start(outside, &error));
  EXPECT_NE(error.find("127.0.0.0/8"), std::string::npos) << error;
}

}  // namespace
