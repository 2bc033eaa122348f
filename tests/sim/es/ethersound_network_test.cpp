#include "sim/ethersound_network.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "sim/interface_board.h"

namespace sim {
namespace {

constexpr std::uint16_t kData = 0x378, kStatus = 0x379, kControl = 0x37A;

int Transfer(InterfaceBoard& board, std::uint8_t value, int address) {
  const std::uint8_t control = static_cast<std::uint8_t>(address ^ 3);
  board.Out(kData, value);
  board.Out(kControl, control);
  board.Out(kControl, control | 8);
  return board.In(kStatus) >> 4;
}

std::vector<int> ReplyBytes(InterfaceBoard& board) {
  std::vector<int> bytes;
  for (int i = 0; i < 2000; ++i) {
    const int b = Transfer(board, 99, 5) | (Transfer(board, 99, 5) << 4);
    bytes.push_back(b);
    if (b == 0xEF || b > 0xEF) break;
  }
  return bytes;
}

EtherSoundNetwork Network(const std::string& text) {
  return InterfaceBoard::Parse(text).ethersound;
}

constexpr const char* kTwo = R"(
es_device local id 1 mac 1.2.3
es_device a id 7 mac 4.5.6 product 99
es_device b id 8 mac 7.8.9 nex
)";

// Semaphore bits 10 and 8 as the PC takes them.
void Take(EtherSoundNetwork& n) {
  for (const int b : {10, 8}) {
    ASSERT_TRUE(n.Run(0x41, {0, 3, 1, 236, (2 << b) >> 8, 0}));
  }
  ASSERT_TRUE(n.Held());
}

TEST(EsConfig, DevicesAndMistakes) {
  const auto n = Network(kTwo);
  const EsDevice& b = *n.Find("b");
  EXPECT_EQ(b.registers[247], 8);
  EXPECT_EQ(b.registers[250], 9);
  EXPECT_EQ(b.registers[254], 259);
  EXPECT_EQ(b.registers[253], 4);
  EXPECT_EQ(b.registers[133], 4335);  // a core
  EXPECT_EQ(b.registers[240], 0x8000);
  EXPECT_TRUE(b.nex.has_value());
  EXPECT_FALSE(n.Find("a")->nex.has_value());
  for (const char* wrong : {"es_register nobody 1 2", "es_semaphore sometimes",
                            "es_device x colour 3", "es_device x mac 1.2", "nex_rack local 1 2",
                            "es_register local 300 1", "es_device x id"}) {
    EXPECT_THROW(InterfaceBoard::Parse(std::string(kTwo) + wrong), std::runtime_error) << wrong;
  }
}

TEST(EsRequests, AnswerCountsFollowTheOperation) {
  auto n = Network(kTwo);
  n.Find("local")->registers[10] = 0x1234;
  n.Find("local")->registers[11] = 0x5678;
  // read of 2, write of 2 values (one answer)
  const auto r = n.Run(0x41, {1, 1, 2, 10, 0, 2, 2, 20, 0, 1, 0, 2});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (std::vector<std::uint16_t>{0x1234, 0x5678, 0}));
  EXPECT_EQ(n.Find("local")->registers[21], 2);
  // A count of 0 is 256.
  const auto all = n.Run(0x41, {1, 1, 0, 0});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 256u);
  EXPECT_EQ((*all)[247], 1);
}

TEST(EsRequests, RefusedRequests) {
  auto n = Network(kTwo);
  EXPECT_FALSE(n.Run(0x41, {32, 254, 1, 247, 0, 7})) << "by id without the semaphore";
  EXPECT_FALSE(n.Run(0x41, {1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0}));
  EXPECT_FALSE(n.Run(0x41, {1, 1, 1}));
  EXPECT_FALSE(n.Run(0x41, {1, 9, 1, 0})) << "unknown operation";
  EXPECT_FALSE(n.Run(0x45, {1, 1, 1, 254})) << "no AVIOM interface";
  EXPECT_FALSE(n.Run(0x41, {}));
  Take(n);
  EXPECT_FALSE(n.Run(0x41, {32, 254, 1, 247, 0, 9})) << "no device 9";
  EXPECT_EQ(*n.Run(0x41, {32, 254, 1, 247, 0, 7}), std::vector<std::uint16_t>{7});
  EXPECT_EQ(*n.Run(0x41, {40, 254, 2, 248, 0, 8}), (std::vector<std::uint16_t>{7, 8}));
}

TEST(EsRequests, MacTargetSearchAndMarks) {
  auto n = Network(kTwo);
  Take(n);
  // latch 4.5.6 on every device, then write 221 of that device
  ASSERT_TRUE(n.Run(0x41, {24, 64, 3, 237, 0, 0, 0, 4, 0, 5, 0, 6}));
  ASSERT_TRUE(n.Run(0x41, {16, 253, 1, 221, 0, 0, 0, 42}));
  EXPECT_EQ(n.Find("a")->registers[221], 42);
  EXPECT_EQ(n.Find("b")->registers[221], 0);
  // search for 42 in 221: a, its MAC and id into the local device
  EXPECT_EQ(*n.Run(0x41, {32, 248, 1, 221, 0, 42}), std::vector<std::uint16_t>{7});
  EXPECT_EQ(n.Find("local")->registers[227], 4);
  EXPECT_EQ(n.Find("local")->registers[232], 7);
  // marked devices are passed by until the broadcast unmarks them
  n.Find("a")->registers[240] = 0;
  EXPECT_FALSE(n.Run(0x41, {32, 248, 1, 221, 0, 42}));
  ASSERT_TRUE(n.Run(0x41, {16, 64, 1, 240, 0, 0, 0x80, 0}));
  EXPECT_TRUE(n.Run(0x41, {32, 248, 1, 221, 0, 42}));
  // no device with that MAC
  ASSERT_TRUE(n.Run(0x41, {24, 64, 3, 237, 0, 0, 0, 9, 0, 9, 0, 9}));
  EXPECT_FALSE(n.Run(0x41, {16, 253, 1, 221, 0, 0, 0, 1}));
}

TEST(EsRequests, SemaphoreReleaseByPairs) {
  auto n = Network(kTwo);
  Take(n);
  ASSERT_TRUE(n.Run(0x41, {0, 4, 1, 236, 0x0C, 0}));
  EXPECT_EQ(n.held_bits, 1 << 8);
  ASSERT_TRUE(n.Run(0x41, {0, 4, 1, 236, 0x0F, 0}));
  EXPECT_EQ(n.held_bits, 0);
}

TEST(EsRequests, ReadFaultsProtectionAndRemovalAtRunTime) {
  InterfaceBoard board(InterfaceBoard::Parse(std::string(kTwo) + "es_guard 0x11 0x22\n"));
  auto& n = board.config().ethersound;
  // Reads of a faulty register take its values in turn.
  board.Apply("es_read_fault local 5 1 2");
  std::vector<std::uint16_t> reads;
  for (int i = 0; i < 3; ++i) reads.push_back((*n.Run(0x41, {1, 1, 1, 5}))[0]);
  EXPECT_EQ(reads, (std::vector<std::uint16_t>{1, 2, 1}));
  board.Apply("es_read_fault local 5 none");
  n.Find("local")->registers[5] = 9;
  EXPECT_EQ((*n.Run(0x41, {1, 1, 1, 5}))[0], 9);
  // Closed by 191 with the low four bits set, or by the closing guard at 181: state words
  // are refused and counted, other registers are written.
  const struct {
    std::vector<int> close, open;
  } codes[] = {{{0, 2, 1, 191, 0x12, 0x3F}, {0, 2, 1, 191, 0x12, 0x30}}, {{0, 2, 1, 181, 0, 0x22}, {0, 2, 1, 181, 0, 0x11}}};
  for (const auto& c : codes) {
    ASSERT_TRUE(n.Run(0x41, c.close));
    ASSERT_TRUE(n.Run(0x41, {0, 2, 1, 3, 0x12, 0x34, 0, 2, 1, 200, 0, 7}));
    EXPECT_EQ(n.Find("local")->registers[3], 0);
    EXPECT_EQ(n.Find("local")->registers[200], 7);
    ASSERT_TRUE(n.Run(0x41, c.open));
    ASSERT_TRUE(n.Run(0x41, {0, 2, 1, 3, 0x12, 0x34}));
    EXPECT_EQ(n.Find("local")->registers[3], 0x1234);
    n.Find("local")->registers[3] = 0;
  }
  EXPECT_EQ(n.Find("local")->refused_state_writes, 2);
  EXPECT_EQ(n.Find("local")->protect_writes.size(), 4u);
  // A device taken off the network answers nothing until it is put back.
  Take(n);
  board.Apply("es_device b absent");
  EXPECT_FALSE(n.Run(0x41, {32, 254, 1, 247, 0, 8}));
  EXPECT_FALSE(n.Run(0x41, {32, 248, 1, 247, 0, 8})) << "no search finds it";
  board.Apply("es_device b present");
  EXPECT_TRUE(n.Run(0x41, {32, 254, 1, 247, 0, 8}));
  for (const char* wrong : {"es_read_fault local 256 1", "es_read_fault local 5", "es_guard 1"}) {
    EXPECT_THROW(board.Apply(wrong), std::runtime_error) << wrong;
  }
}

TEST(EsWire, RequestAndReplyFrames) {
  InterfaceBoard board(InterfaceBoard::Parse("es_device local id 0x1FF"));
  // Es_Read(247): kind 1, operation 1, count 1, register 247 escaped as 0xEE, 15
  std::vector<int> request = {0xF7, 0x41, 0x02, 0x02, 0x02, 0xEE, 0x0F};
  int sum = 0;
  for (const int b : request) sum += b;
  request.push_back(sum & 0x7F);
  request.push_back(0xEF);
  for (const int b : request) Transfer(board, static_cast<std::uint8_t>(b), 7);
  // 0x01FF as (1, 255): 0x02, 0xEE 0x16, sum, 0xEF
  EXPECT_EQ(ReplyBytes(board), (std::vector<int>{0x02, 0xEE, 0x16, (0x02 + 0xEE + 0x16) & 0x7F,
                                                 0xEF}));
  // A wrong sum is answered with an error.
  request[7] ^= 1;
  for (const int b : request) Transfer(board, static_cast<std::uint8_t>(b), 7);
  EXPECT_EQ(ReplyBytes(board)[0], 0xF1);
  // No EtherSound at all: an error as well.
  InterfaceBoard none;
  request[7] ^= 1;
  for (const int b : request) Transfer(none, static_cast<std::uint8_t>(b), 7);
  EXPECT_EQ(ReplyBytes(none)[0], 0xFD);
}

TEST(NexMailbox, PacketsStatusAndAnswer) {
  NexBoard board;
  EXPECT_EQ(board.status_word(), 0x0055);
  // status request, sequence 5, golden check word
  board.Write(130, {0x0801});
  board.Write(128, {0x0506, 0x1F00, 0xAA01, 0x0306, 0x0101, 0x5AA0});
  EXPECT_EQ(board.status_word(), 0x0550);
  board.Write(130, {0x0802});
  std::vector<std::uint16_t> answer;
  ASSERT_TRUE(board.Read(129, 6, answer));
  EXPECT_EQ(answer[0], 0x0506);
  EXPECT_EQ(answer[2], 0x0601);
  EXPECT_EQ(answer[3], 0x0102);
  EXPECT_EQ(answer[4] >> 8, 1);
  EXPECT_EQ(answer[5], NexCrc16({answer.begin(), answer.begin() + 5}));
  // A packet with a wrong check word is not accepted.
  board.Write(128, {0x0606, 0x1F00, 0xAA01, 0x0306, 0x0101, 0x5AA1});
  EXPECT_EQ(board.status_word(), 0x0606);
  EXPECT_EQ(board.packets.size(), 2u);
  EXPECT_FALSE(board.packets[1].crc_ok);
}

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// What the control tool's "remotes" shows of each core: the preamps as their packets set
// them, the output channel words' patch bytes, and a core off the network as absent with
// what it held.
TEST(EsRemoteDump, PreampsAndOutputPatchesOfEachCore) {
  InterfaceBoard board(InterfaceBoard::Parse(kTwo));
  EtherSoundNetwork& n = board.config().ethersound;
  EsDevice& b = *n.Find("b");
  b.nex->viro[3] = (108 << 8) | 0x80;
  b.nex->viro[4] = 162 << 8;
  b.registers[64] = 0x8540;
  b.registers[127] = 0xF740;
  const std::string dump = n.RemoteDump();
  EXPECT_NE(dump.find("remote b in 3 gain 108 phantom 1\nremote b in 4 gain 162 phantom 0\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("remote b outs 85 00"), std::string::npos) << dump;
  EXPECT_NE(dump.find(" 00 F7\n"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("remote a"), std::string::npos) << "only cores with a remote board";
  board.Apply("es_device b absent");
  EXPECT_EQ(n.RemoteDump().rfind("remote b absent\nremote b in 3 gain 108", 0), 0u) << n.RemoteDump();
}

}  // namespace
}  // namespace sim
