/*
 * Checks the commands sent to remote boards behind EtherSound devices, from the packing of words
 * up to complete exchanges with a simulated core. The first tests call the pure functions for
 * checksum, packet, status word and module block. The NexTest cases start a network, take the
 * semaphore and then compare the result code with the packets and blocks the board recorded. The
 * sequence counter and the last answer are shared by these calls, so their order within a test
 * matters.
 */
#include "kavi/remote_modules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/kavi/es/es_fixture.h"

namespace kavi {
namespace {

using test::EsTest;

// ---- packets and status words ----

TEST(NexCrc, IsCcittFalse) {
  const char* text = "123456789";
  EXPECT_EQ(Nex_Crc16(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)), 0x29B1);
  // Words are fed in high byte first: 0x3132 and 0x3334 are the characters "1234".
  const std::uint16_t words[2] = {0x3132, 0x3334};
  EXPECT_EQ(Nex_Crc16Words(words, 2), Nex_Crc16(reinterpret_cast<const std::uint8_t*>("1234"), 4));
}

TEST(NexPacket, StatusRequestGoldenVector) {
  // The first word holds the sequence number above the packet's length in words: two header words,
  // three of data and the checksum make 6, so sequence 5 gives 0x0506. Sequence 0 alone changes
  // the checksum, which shows that it covers the header.
  const std::uint16_t data[3] = {0xAA01, 0x0306, 0x0101};
  EXPECT_EQ(Nex_Packet_Build(5, 0, 31, 0, data, 3),
            (std::vector<std::uint16_t>{0x0506, 0x1F00, 0xAA01, 0x0306, 0x0101, 0x5AA0}));
  EXPECT_EQ(Nex_Packet_Build(0, 0, 31, 0, data, 3).back(), 0x98D0);
  // Group in the top three bits, command below it, address in the low byte.
  EXPECT_EQ(Nex_Packet_Build(0, 7, 28, 3, nullptr, 0)[1], 0xFC03);
  EXPECT_EQ(Nex_Packet_Build(0, 7, 16, 8, nullptr, 0)[1], 0xF008);
}

// The two bytes of a status word are XORed: 0x55 means OK, 0xAA means changed, and anything else
// is an error. The high byte is compared with the expected sequence number after that check has
// passed.
TEST(NexStatus, WordTable) {
  struct Case {
    int status, sequence, result;
  };
  const Case cases[] = {
      {0x0556, 5, COMMAND_NEX_ERROR},           // 0x05 ^ 0x56 = 0x53
      {0x05AF, 5, COMMAND_NEX_STATUS_CHANGED},  // ^ = 0xAA
      {0x05AF, 6, COMMAND_NEX_NumTELE},
      {0x0550, 5, COMMAND_NEX_OK},              // ^ = 0x55
      {0x0550, 4, COMMAND_NEX_NumTELE},
      {0x0556, 6, COMMAND_NEX_ERROR},           // an invalid word is not a sequence error
      {0xFFAA, 0xFF, COMMAND_NEX_OK},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Nex_StatusCheck(c.status, c.sequence), c.result) << std::hex << c.status;
  }
}

TEST(NexKx8d, ByteTable) {
  std::uint8_t s[25], a[6], b[6];
  for (int i = 0; i < 25; ++i) s[i] = static_cast<std::uint8_t>(100 + i);
  for (int i = 0; i < 6; ++i) {
    a[i] = static_cast<std::uint8_t>(10 + i);
    b[i] = static_cast<std::uint8_t>(20 + i);
  }
  // Three numbers packed into one: 5 above bit 12, then 6 and 7 in six bits each. They come out as
  // bytes 10 to 12 of the block.
  const int d = (5 << 12) | (6 << 6) | 7;
  auto words = Nex_Kx8dWords(0x9E, 0, d, s, a, b);
  ASSERT_EQ(words.size(), 19u);
  std::vector<int> bytes;
  for (const auto w : words) {
    bytes.push_back(w >> 8);
    bytes.push_back(w & 0xFF);
  }
  // The order is not that of the arrays: b goes as 2, 3, 1, 4, 5, but a as 2, 3, 1, 5, 4, with the
  // last two exchanged. Element 0 of each is a switch and is not sent as a value.
  const std::vector<int> head = {22, 23, 21, 24, 25, 12, 13, 11, 15, 14, 5, 6, 7, 0x9E};
  EXPECT_EQ(std::vector<int>(bytes.begin(), bytes.begin() + 14), head);
  // s[1] to s[8] alternate with s[9] to s[16], and s[17] to s[24] follow in one run, ending at
  // byte 37.
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(bytes[14 + 2 * k], 101 + k);
    EXPECT_EQ(bytes[15 + 2 * k], 109 + k);
    EXPECT_EQ(bytes[30 + k], 117 + k);
  }

  struct Case {
    const char* name;
    std::uint8_t b0, b2, a0, a2, s0;
    int flag;
    int byte0, byte5, byte13, byte30;
  };
  // Bytes 0 and 5 are capped at 31, so 40 becomes 31 and 30 stays. In the last row the switches
  // are 0 and the flag is set: byte 0 drops to 0 while byte 5 goes to 31, byte 13 becomes 0, and
  // the final run is filled with 16.
  const Case cases[] = {
      {"limits", 1, 40, 1, 40, 1, 0, 31, 31, 0x9E, 117},
      {"at 31", 1, 31, 1, 31, 1, 0, 31, 31, 0x9E, 117},
      {"below", 1, 30, 1, 30, 1, 0, 30, 30, 0x9E, 117},
      {"off", 0, 30, 0, 30, 0, 1, 0, 31, 0, 16},
  };
  for (const Case& c : cases) {
    b[0] = c.b0;
    b[2] = c.b2;
    a[0] = c.a0;
    a[2] = c.a2;
    s[0] = c.s0;
    words = Nex_Kx8dWords(0x9E, c.flag, d, s, a, b);
    EXPECT_EQ(words[0] >> 8, c.byte0) << c.name;
    EXPECT_EQ(words[2] & 0xFF, c.byte5) << c.name;
    EXPECT_EQ(words[6] & 0xFF, c.byte13) << c.name;
    EXPECT_EQ(words[15] >> 8, c.byte30) << c.name;
    EXPECT_EQ(words[18] & 0xFF, c.s0 ? 124 : 16) << c.name;
  }
}

// ---- against a simulated core ----

class NexTest : public EsTest {
 protected:
  // Dereferences the device's board, so Start() has to come first and the name must belong to a
  // device declared with nex: core0 or core1, not local.
  sim::NexBoard& Board(const std::string& name = "core0") { return *Device(name).nex; }
  // Extra lines follow the network because they refer to its devices by name. Each call builds a
  // new network and resets the module state, so a test may start several times.
  void Start(const std::string& extra = "") {
    Sim(std::string(test::kNetwork) + extra);
    ASSERT_EQ(Es_Semaphore(1), 1);
  }
};

TEST_F(NexTest, StatusResetAndRackRequestsSucceed) {
  Start(
      "nex_status core0 0x23\n"
      "nex_rack core0 1 0x42\n"
      "nex_module core0 0 0x81 0x0102 0x0304 0x0506 0x0708 0x090A 0x0B0C 0xD1\n"
      "nex_module core0 1 0x01 0x1112 0x1314 0x1516 0x1718 0x191A 0x1B1C 0xD2\n"
      "nex_module core0 2 0x00 0x2122 0x2324 0x2526 0x2728 0x292A 0x2B2C 0xD3\n"
      "nex_module core0 3 0x07 0x3132 0x3334 0x3536 0x3738 0x393A 0x3B3C 0xD4\n");
  EXPECT_EQ(Nex_Status_Read(20), 1);
  EXPECT_EQ(Nex_Status_Raz(20), 1);
  const Nex_Rack_Description* rack = reco_RackES(20, 0);
  ASSERT_NE(rack, nullptr);
  EXPECT_EQ(rack->header_1, 1);
  EXPECT_EQ(rack->header_2, 0x42);
  const int kinds[4] = {0x81, 0x01, 0x00, 0x07};
  for (int m = 0; m < 4; ++m) {
    const Nex_Rack_Module& module = rack->modules[m];
    // Module m was configured with bytes counting up from 0x10 * m + 1, so a word taken from the
    // wrong module or position shows up as a wrong number.
    const int base = 0x10 * m;
    EXPECT_EQ(module.kind, kinds[m]) << m;
    EXPECT_EQ(module.w1_high, base + 1) << m;
    EXPECT_EQ(module.w1_low, base + 2) << m;
    EXPECT_EQ(module.w3_low, base + 6) << m;
    EXPECT_EQ(module.w4_high, base + 7) << m;
    EXPECT_EQ(module.w4_low, base + 8) << m;
    EXPECT_EQ(module.w6_high, base + 11) << m;
    EXPECT_EQ(module.w6_low, base + 12) << m;
    // The shared word: its high byte closes this module, its low byte opens the next.
    EXPECT_EQ(module.w7_high, 0xD1 + m) << m;
  }
  const auto& packets = Board().packets;
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(packets[0].sequence, 0);
  EXPECT_EQ(packets[1].data, (std::vector<std::uint16_t>{0xAB01, 0x0606, 0x0101, 0x0201, 0x0005}));
  EXPECT_EQ(packets[2].data, (std::vector<std::uint16_t>{0xAA01, 0x0306, 0x0102}));
  EXPECT_EQ(Nex_NextSequence(), 3);
}

// Without the semaphore the failure value depends on the call: 7 from a module command, 0 from the
// status read and null from the rack request.
TEST_F(NexTest, RequestsNeedTheSemaphore) {
  Start();
  Es_Semaphore(0);
  sim->board.ClearInspection();
  std::uint8_t bands[31] = {};
  EXPECT_EQ(RemoteQB8KX_Equ31_NEX(20, 0, 1, bands), 7);
  EXPECT_EQ(Nex_Status_Read(20), 0);
  EXPECT_EQ(reco_RackES(20, 0), nullptr);
  EXPECT_TRUE(sim->board.commands().empty());
}

TEST_F(NexTest, FailuresCostOneSequenceNumberEach) {
  Start("nex_fault core0 fail 3\n");
  std::uint8_t bands[31] = {};
  // Starting at 254 makes the retries cross the end of the byte. Each attempt takes a new number,
  // so three failures and the success use 254, 255, 0 and 1.
  Nex_SetSequenceForTest(254);
  EXPECT_EQ(RemoteQB8KX_Equ31_NEX(20, 0, 1, bands), COMMAND_NEX_OK);
  const auto& packets = Board().packets;
  ASSERT_EQ(packets.size(), 4u);
  EXPECT_EQ(packets[0].sequence, 254);
  EXPECT_EQ(packets[1].sequence, 255);
  EXPECT_EQ(packets[2].sequence, 0);
  EXPECT_EQ(packets[3].sequence, 1);
  EXPECT_EQ(Nex_NextSequence(), 2);
}

// A command is tried ten times. Twenty planned failures outlast that, so the caller gets the code
// of the last attempt.
TEST_F(NexTest, TenFailuresReturnTheLastCode) {
  Start("nex_fault core0 fail 20\n");
  std::uint8_t bands[31] = {};
  EXPECT_EQ(RemoteQB8KX_Equ31_NEX(20, 0, 1, bands), COMMAND_NEX_ERROR);
  EXPECT_EQ(Board().packets.size(), 10u);
}

TEST_F(NexTest, ResultCodesOfTheBoard) {
  struct Case {
    const char* fault;
    int command;  // result of a module command
    int status;   // Nex_Status_Read
    int answer;   // result of the answer read
  };
  // A module command stops at the status word, so a bad checksum, a short answer or a busy board
  // leaves its result at OK; those faults appear when an answer is read. With a wrong sequence the
  // status read fails earlier, and the stored result stays COMMAND_NEX_BUSY_CH0.
  const Case cases[] = {
      {"", COMMAND_NEX_OK, 1, COMMAND_NEX_OK},
      {"nex_change core0 yes", COMMAND_NEX_STATUS_CHANGED, 1, COMMAND_NEX_OK},
      {"nex_fault core0 wrong_sequence", COMMAND_NEX_NumTELE, 0, COMMAND_NEX_BUSY_CH0},
      {"nex_fault core0 bad_crc", COMMAND_NEX_OK, 0, COMMAND_NEX_CRC16_ERROR},
      {"nex_fault core0 short", COMMAND_NEX_OK, 0, COMMAND_NEX_ERROR},
      {"nex_fault core0 busy -1", COMMAND_NEX_OK, 0, COMMAND_NEX_BUSY_CH1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    Start(std::string(c.fault) + "\n");
    std::uint8_t bands[31] = {};
    EXPECT_EQ(RemoteQB8KX_Equ31_NEX(20, 0, 1, bands), c.command);
    EXPECT_EQ(Nex_Status_Read(20), c.status);
    EXPECT_EQ(Nex_LastAnswer().result, c.answer);
  }
}

TEST_F(NexTest, AShortAnswerIsNotReadFurther) {
  Start("nex_fault core0 short\n");
  ASSERT_EQ(Nex_Status_Read(20), 0);
  const auto& c = sim->board.commands();
  ASSERT_FALSE(c.empty());
  // The last request was the one that read words 0 and 1: two commands.
  const auto& last = c.back().bytes;
  // Byte 2 is the kind of the first command, sent plus one like the other header fields.
  EXPECT_EQ(last[2], kEsWriteId + 1);
  EXPECT_EQ(Nex_LastAnswer().data_count, 0);
}

// The answer is polled 100 times at most: 100 busy replies use up all the reads, while 99 leave
// the last one to succeed.
TEST_F(NexTest, BusyFor100ReadsAndThenReady) {
  Start("nex_fault core0 busy 100\n");
  EXPECT_EQ(Nex_Status_Read(20), 0);
  EXPECT_EQ(Nex_LastAnswer().result, COMMAND_NEX_BUSY_CH1);
  Start("nex_fault core0 busy 99\n");
  EXPECT_EQ(Nex_Status_Read(20), 1);
}

// The changed state lasts until Nex_Status_Raz. Neither asking for it nor sending a module command
// clears it.
TEST_F(NexTest, StatusChangedAndItsReset) {
  Start("nex_change core0 yes\n");
  EXPECT_EQ(Nex_Status_Changed(20), 1);
  std::uint8_t bands[31] = {};
  EXPECT_EQ(RemoteQB8KX_Equ31_NEX(20, 0, 1, bands), COMMAND_NEX_STATUS_CHANGED);
  EXPECT_EQ(Nex_Status_Changed(20), 1);
  EXPECT_EQ(Nex_Status_Raz(20), 1);
  EXPECT_EQ(Nex_Status_Changed(20), 0);
  EXPECT_EQ(RemoteQB8KX_Equ31_NEX(20, 0, 1, bands), COMMAND_NEX_OK);
}

TEST_F(NexTest, AnAnswerOf253WordsInOneExchange) {
  // The largest answer whose length fits in a byte: 252 data words, two header words and the
  // checksum make 255.
  Start("nex_rack core0 1 2 words 252\n");
  ASSERT_NE(reco_RackES(20, 0), nullptr);
  EXPECT_EQ(Nex_LastAnswer().data_count, 252);
  EXPECT_EQ(Nex_LastAnswer().word0 & 0xFF, 255);
  EXPECT_EQ(Nex_LastAnswer().result, COMMAND_NEX_OK);
}

// The first request has to succeed so that there is an older answer to leave behind. The later
// ones must return null and not a description built from those earlier words.
TEST_F(NexTest, AShortRackAnswerDescribesNothing) {
  Start("nex_module core0 0 0x81 1 2 3 4 5 6 7\n");
  ASSERT_NE(reco_RackES(20, 0), nullptr);
  Board().rack_words = 20;
  EXPECT_EQ(reco_RackES(20, 0), nullptr);
  // A failed read leaves nothing of the earlier answer behind.
  Board().faults.busy = -1;
  EXPECT_EQ(reco_RackES(20, 0), nullptr);
  EXPECT_EQ(Nex_LastAnswer().data_count, 0);
  EXPECT_EQ(Nex_LastAnswer().data[3], 0);
}

TEST_F(NexTest, ViroWordsPerChannel) {
  Start();
  std::uint8_t levels[16] = {}, phantom[16] = {}, other[16] = {};
  for (int i = 0; i < 16; ++i) levels[i] = static_cast<std::uint8_t>(100 + i);
  phantom[9] = 1;
  phantom[10] = 2;  // only 1 counts
  other[11] = 1;
  // The arrays are indexed by absolute channel, not from the first one sent: channel 8 takes
  // levels[8]. They must therefore reach first channel plus count. Each word is the level in the
  // high byte, plus 0x80 for phantom and 1 for the other flag.
  EXPECT_EQ(RemoteVIRO_NEX(20, 221, 8, 8, levels, phantom, other), COMMAND_NEX_OK);
  const auto& viro = Board().viro;
  ASSERT_EQ(viro.size(), 8u);
  EXPECT_EQ(viro.at(8), 108 << 8);
  EXPECT_EQ(viro.at(9), (109 << 8) | 0x80);
  EXPECT_EQ(viro.at(10), 110 << 8);
  EXPECT_EQ(viro.at(11), (111 << 8) | 1);
  EXPECT_EQ(Board().packets.back().group, 7);
  EXPECT_EQ(Board().packets.back().command, 16);
  EXPECT_EQ(Board().packets.back().address, 8);
}

TEST_F(NexTest, ModuleBlocksArriveAsSent) {
  Start();
  std::uint8_t bands[31];
  for (int i = 0; i < 31; ++i) bands[i] = static_cast<std::uint8_t>(i * 8);
  EXPECT_EQ(RemoteQB8KX_Equ31_NEX(30, 0, 5, bands), COMMAND_NEX_OK);
  // The block is 0xE8, then the 31 bands in bytes 1 to 31, and it ends in a zero at byte 37. Band
  // 30 holds 30 * 8 = 240.
  const auto& eq = Board("core1").blocks.at(5);
  ASSERT_EQ(eq.size(), 38u);
  EXPECT_EQ(eq[0], 0xE8);
  EXPECT_EQ(eq[31], 240);
  EXPECT_EQ(eq[37], 0);

  std::uint8_t s[25] = {1}, a[6] = {1, 2, 40, 4, 5, 6}, b[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(RemoteKX8D_NEX(20, 187, 2, 0, 150, 0, 100, s, a, b), COMMAND_NEX_OK);
  const auto& kx = Board().blocks.at(2);
  EXPECT_EQ(kx[0], 3);
  EXPECT_EQ(kx[5], 31);
  EXPECT_EQ(kx[13], 150);
}

// All ten attempts fail and each uses up a number, which takes the counter from 0 to 10.
// Nex_Status_Changed gives 1 here too, so a 1 can also mean that the device didn't answer.
TEST_F(NexTest, UnknownDeviceFailsTheExchange) {
  Start();
  std::uint8_t bands[31] = {};
  EXPECT_EQ(RemoteQB8KX_Equ31_NEX(99, 0, 1, bands), COMMAND_NEX_EXCHANGE_FAILED);
  EXPECT_EQ(Nex_NextSequence(), 10);
  EXPECT_EQ(Nex_Status_Changed(99), 1);
}

TEST_F(NexTest, BadArgumentsSendNothing) {
  Start();
  sim->board.ClearInspection();
  std::uint8_t bytes[300] = {};
  EXPECT_EQ(RemoteQB8KX_Equ31_NEX(20, 0, 1, nullptr), COMMAND_NEX_ERROR);
  EXPECT_EQ(RemoteKX8D_NEX(20, 0, 1, 0, 0, 0, 0, bytes, nullptr, bytes), COMMAND_NEX_ERROR);
  // 253 words plus the three of the packet frame would be 256, one more than the length byte can
  // hold.
  EXPECT_EQ(RemoteVIRO_NEX(20, 0, 0, 253, bytes, bytes, bytes), COMMAND_NEX_ERROR);
  EXPECT_EQ(RemoteVIRO_NEX(20, 0, -1, 8, bytes, bytes, bytes), COMMAND_NEX_ERROR);
  EXPECT_TRUE(sim->board.commands().empty());
}

}  // namespace
}  // namespace kavi
