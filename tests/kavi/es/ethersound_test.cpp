/*
 * Checks EtherSound requests byte by byte on a recording port, and by their effect on registers in
 * a simulated network. Each test starts with Record() or Sim(), which install the port and reset
 * the module's state, so anything a test sets up itself has to come after that call. With Record()
 * the reply is queued before the request is sent, and Commands() then shows what went out.
 * Commands by device id also need Es_Semaphore(1) first, while local ones do not.
 */
#include "kavi/ethersound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "kavi/frame.h"
#include "tests/kavi/es/es_fixture.h"

namespace kavi {
namespace {

using test::EsTest;
using test::WordReply;
using Bytes = std::vector<std::uint8_t>;

// Checksum of a request: all bytes from the leading 0xF7 on, cut to seven bits, so it stays below
// control bytes such as 0xEE and 0xEF. For the read of register 10 the sum is 247 + 65 + 2 + 2 + 2
// + 11 = 329, which leaves 73 (0x49).
std::uint8_t Sum7(const Bytes& bytes) {
  return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u) & 0x7F);
}

// ---- requests on the wire ----

TEST_F(EsTest, ReadOfAnEscapedRegisterIsPaddedToFourBytes) {
  auto& port = Record();
  port.reply = WordReply({0x1234});
  EXPECT_EQ(Es_Read(252), 0x1234);
  // After 0xF7 and 0x41 come kind 1, operation 1 and count 1, each sent plus one. Register 252 is
  // too large for that and goes as 0xEE followed by 252 - 232 = 20 (0x14). The fixture's replies
  // subtract 233 instead, so the two encodings must not be mixed.
  const Bytes head = {0xF7, 0x41, 0x02, 0x02, 0x02, 0xEE, 0x14};
  Bytes expected = head;
  expected.push_back(Sum7(head));
  expected.push_back(0xEF);
  expected.push_back(0xFF);  // nine bytes so far
  EXPECT_EQ(port.Commands(), expected);
}

// Register 10 fits in one byte (0x0B), so six head bytes, the checksum and 0xEF make exactly
// eight.
TEST_F(EsTest, ReadOfEightBytesHasNoPadding) {
  auto& port = Record();
  port.reply = WordReply({7});
  EXPECT_EQ(Es_Read(10), 7);
  const Bytes head = {0xF7, 0x41, 0x02, 0x02, 0x02, 0x0B};
  Bytes expected = head;
  expected.push_back(Sum7(head));
  expected.push_back(0xEF);
  EXPECT_EQ(port.Commands(), expected);
  // No closing pair follows an EtherSound request.
  EXPECT_EQ(port.Commands().size(), 8u);
}

// The third argument is a power of two: 8 asks for 2^8 = 256 words. The replies 1000 to 1255 run
// through each low byte value once, so both plain and escaped bytes have to be decoded for the
// last word to land in its place.
TEST_F(EsTest, BlockReadOf256PutsCountZeroIntoTheFrame) {
  auto& port = Record();
  std::vector<int> words(256);
  std::iota(words.begin(), words.end(), 1000);
  port.reply = WordReply(words);
  std::uint16_t values[256] = {};
  EXPECT_EQ(CommandES2(1, 0, 8, values), 1);
  const Bytes c = port.Commands();
  ASSERT_GE(c.size(), 6u);
  EXPECT_EQ(c[2], 0x02);  // kind 1
  EXPECT_EQ(c[3], 0x02);  // operation 1
  EXPECT_EQ(c[4], 0x01);  // count 256 as 0
  EXPECT_EQ(values[0], 1000);
  EXPECT_EQ(values[255], 1255);
}

// Eight words are asked for (2^3) and three arrive: the call reports 0, yet the three are stored
// and the rest of the caller's buffer keeps its 0xAAAA.
TEST_F(EsTest, BlockReadCopiesOnlyWhatCameBack) {
  auto& port = Record();
  port.reply = WordReply({5, 6, 7});
  std::uint16_t values[8] = {0, 0, 0, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
  EXPECT_EQ(CommandES2(1, 40, 3, values), 0);
  EXPECT_EQ(values[2], 7);
  EXPECT_EQ(values[3], 0xAAAA);
}

// 9 would mean 512 words, twice the limit, and 31 and -1 are no usable shifts. Kind 3 and a null
// buffer are refused as well, all before a byte is sent.
TEST_F(EsTest, BlockSizesBeyond256AreRefusedUnsent) {
  auto& port = Record();
  std::uint16_t values[512] = {};
  for (const int b : {9, 31, -1}) EXPECT_EQ(CommandES2(1, 0, b, values), 0) << b;
  EXPECT_EQ(CommandES2(3, 0, 0, values), 0);
  EXPECT_EQ(CommandES2(1, 0, 0, nullptr), 0);
  EXPECT_TRUE(port.Commands().empty());
}

// 2^0 gives one word. It travels high byte first with one added to each byte, so 0x8100 becomes
// 0x82 0x01.
TEST_F(EsTest, BlockWriteCarriesItsValues) {
  auto& port = Record();
  port.reply = WordReply({0});
  std::uint16_t word = 0x8100;
  EXPECT_EQ(CommandES2(2, 3, 0, &word), 1);
  const Bytes c = port.Commands();
  // kind 0, operation 2, count 1, register 3, 0x81 0x00
  EXPECT_EQ(Bytes(c.begin() + 2, c.begin() + 8), (Bytes{0x01, 0x03, 0x02, 0x04, 0x82, 0x01}));
}

TEST_F(EsTest, ByIdWithoutTheSemaphoreSendsNothing) {
  auto& port = Record();
  EXPECT_EQ(Es_ReadId(20, 5), -1);
  EXPECT_EQ(Es_WriteId(20, 5, 1), -1);
  EXPECT_EQ(Es_Roe(254, 0, 259), -1);
  EXPECT_TRUE(port.Commands().empty());
}

// The inspection list is cleared after the semaphore exchange, so an empty list proves that the
// refused write sent nothing. The write to id 20 shows that the semaphore was held and the id
// alone caused the refusal.
TEST_F(EsTest, WriteToId0xFFFFIsRefusedUnsent) {
  Sim(test::kNetwork);
  ASSERT_EQ(Es_Semaphore(1), 1);
  sim->board.ClearInspection();
  EXPECT_EQ(Es_WriteId(0xFFFF, 5, 1), -1);
  EXPECT_TRUE(sim->board.commands().empty());
  EXPECT_EQ(Es_WriteId(20, 5, 1), 0);
  EXPECT_EQ(Device("core0").registers[5], 1);
}

TEST_F(EsTest, AbsentEtherSoundWritesNothing) {
  auto& port = Record();
  // Must follow Record(), whose reset leaves this entry at 1, meaning EtherSound is present. With
  // 0 here, even local reads and writes stop before the port.
  FirmwareSet(0, 0, 0);
  EXPECT_EQ(Es_Write(3, 1), -1);
  EXPECT_EQ(Es_Read(3), -1);
  EXPECT_EQ(Es_Semaphore(1), 0);
  EXPECT_FALSE(MonoStereo_AVIOM(std::vector<std::uint8_t>(16).data()));
  EXPECT_TRUE(port.Commands().empty());
}

// ---- building and dealing ----

TEST_F(EsTest, AnswersAreDealtToTheCommandsInOrder) {
  // A request holds four commands at most, and a refused fifth leaves them intact. The seven reply
  // words are dealt by the counts asked for, 3 + 1 + 2 + 1; a write takes one word of the reply
  // too.
  auto& port = Record();
  const std::int32_t one = 9;
  EXPECT_EQ(Es_Request_Build(kEsReadLocal, kEsOpRead, 0, 5, 3), 1);        // 3 values
  EXPECT_EQ(Es_Request_Build(kEsWriteLocal, kEsOpWrite, 0, 6, 1, &one), 2); // 1 value
  EXPECT_EQ(Es_Request_Build(kEsReadId, kEsOpReadById, 20, 7, 2), 3);      // 2 values
  EXPECT_EQ(Es_Request_Build(kEsWriteId, kEsOpBroadcast, 0, 8, 1, &one), 4); // 1 value
  EXPECT_EQ(Es_Request_Build(kEsReadLocal, kEsOpRead, 0, 9, 1), -1);       // a fifth
  port.reply = WordReply({11, 12, 13, 21, 31, 32, 41});
  Es_Result result;
  EXPECT_EQ(Es_Send(result), 0);
  EXPECT_EQ(result.command_count, 4);
  const std::vector<std::vector<int>> expected = {{11, 12, 13}, {21}, {31, 32}, {41}};
  for (int j = 0; j < 4; ++j) {
    ASSERT_EQ(result.value_counts[j], static_cast<int>(expected[j].size())) << j;
    for (std::size_t k = 0; k < expected[j].size(); ++k) {
      EXPECT_EQ(result.values[j][k], expected[j][k]) << j << "." << k;
    }
  }
  EXPECT_EQ(result.operations[2], kEsOpReadById);
  EXPECT_EQ(Es_PendingCommands(), 0);
}

// Es_Send still returns 0 when words are missing, so a caller has to look at value_counts. Here
// the single word goes to the first command, which wanted two, and none is left for the second.
TEST_F(EsTest, AShortReplyLeavesTheLaterCommandsEmpty) {
  auto& port = Record();
  Es_Request_Build(kEsReadLocal, kEsOpRead, 0, 5, 2);
  Es_Request_Build(kEsReadLocal, kEsOpRead, 0, 9, 1);
  port.reply = WordReply({1});
  Es_Result result;
  EXPECT_EQ(Es_Send(result), 0);
  EXPECT_EQ(result.value_counts[0], 1);
  EXPECT_EQ(result.value_counts[1], 0);
}

// A reply starting with 0xFD (253) is an error code, not data. The pending commands are dropped
// all the same; otherwise the read that follows would carry the old command along and be longer
// than eight bytes.
TEST_F(EsTest, AReplyErrorEmptiesTheRequest) {
  auto& port = Record();
  Es_Request_Build(kEsReadLocal, kEsOpRead, 0, 5, 1);
  port.reply = {0xFD, 0};
  Es_Result result;
  EXPECT_EQ(Es_Send(result), kReplyError253);
  EXPECT_EQ(result.value_counts[0], 0);
  EXPECT_EQ(Es_PendingCommands(), 0);
  // The next request starts afresh.
  port.transfers.clear();
  port.reply = WordReply({3});
  EXPECT_EQ(Es_Read(10), 3);
  EXPECT_EQ(port.Commands().size(), 8u);
}

// The limit applies to the whole request: 256 values fit, and one more in a second command does
// not. A count of 0 or 257 is refused even when the request is empty.
TEST_F(EsTest, TheValueCounterStopsAt256) {
  Record();
  EXPECT_EQ(Es_Request_Build(kEsReadLocal, kEsOpRead, 0, 0, 256), 1);
  EXPECT_EQ(Es_Request_Build(kEsReadLocal, kEsOpRead, 0, 0, 1), -1);
  Es_Request_Clear();
  EXPECT_EQ(Es_Request_Build(kEsReadLocal, kEsOpRead, 0, 0, 0), -1);
  EXPECT_EQ(Es_Request_Build(kEsReadLocal, kEsOpRead, 0, 0, 257), -1);
  EXPECT_EQ(Es_PendingCommands(), 0);
}

// Building is all or nothing. Both bytes of 0xFFFF need an escape, so the values alone take 256 *
// 4 = 1024 bytes. After the refusal the next command is numbered 1, so no part of the failed one
// stayed behind.
TEST_F(EsTest, ACommandThatDoesNotFitLeavesTheRequestAsItWas) {
  Record();
  // 256 escaped words take four bytes each: more than a request holds.
  std::vector<std::int32_t> big(256, 0xFFFF);
  EXPECT_EQ(Es_Request_Build(kEsWriteLocal, kEsOpWrite, 0, 0, 256, big.data()), -1);
  EXPECT_EQ(Es_PendingCommands(), 0);
  EXPECT_EQ(Es_Request_Build(kEsReadLocal, kEsOpRead, 0, 0, 1), 1);
}

TEST_F(EsTest, MacAddressWriteSendsTwoRequestsAndNeedsBoth) {
  auto& port = Record();
  port.reply = WordReply({0});
  for (int i = 0; i < 9; ++i) port.reply.push_back(0);  // the second request: no answer
  EXPECT_EQ(Es_WriteMacAdress(0x20, 0x21, 0x22, 247, 0x1234), -1);
  // kind 24, operation 64, count 3, register 237, id 0, three MAC words
  const Bytes first = {0xF7, 0x41, 0x19, 0x41, 0x04, 0xEE, 0x05, 0x01, 0x01,
                       0x01, 0x21, 0x01, 0x22, 0x01, 0x23};
  const Bytes c = port.Commands();
  ASSERT_GT(c.size(), first.size());
  EXPECT_EQ(Bytes(c.begin(), c.begin() + first.size()), first);
  // kind 16, operation 253, count 1, register 247, id 0, the value
  const Bytes second = {0xF7, 0x41, 0x11, 0xEE, 0x15, 0x02, 0xEE, 0x0F, 0x01, 0x01, 0x13, 0x35};
  // Searched for rather than compared at a fixed offset, because the end of the first frame lies
  // in between.
  const auto at = std::search(c.begin() + first.size(), c.end(), second.begin(), second.end());
  EXPECT_NE(at, c.end());

  port.transfers.clear();
  port.reply = WordReply({0});
  EXPECT_EQ(Es_WriteMacAdress(0x20, 0x21, 0x22, 240, 0), -1);  // first one only
  port.reply = WordReply({0});
  const auto second_reply = WordReply({0});
  port.reply.insert(port.reply.end(), second_reply.begin(), second_reply.end());
  EXPECT_EQ(Es_WriteMacAdress(0x20, 0x21, 0x22, 240, 0), 0);
}

// A flag counts when it equals 1. Flags 0 to 7 fill the first mask and 8 to 15 the second, lowest
// bit first: 0 and 3 give 1 + 8 = 0x09, and 9 and 15 give bits 1 and 7, 0x82.
TEST_F(EsTest, AviomRequestsCarryHeader45AndTheMasks) {
  auto& port = Record();
  std::uint8_t flags[16] = {};
  flags[0] = flags[3] = 1;
  flags[9] = flags[15] = 1;
  flags[5] = 2;  // only 1 counts
  port.reply = WordReply({0});
  EXPECT_TRUE(MonoStereo_AVIOM(flags));
  const Bytes c = port.Commands();
  // kind 0, operation 2, count 2, register 128, masks 0x0009 and 0x0082
  const Bytes body = {0xF7, 0x45, 0x01, 0x03, 0x03, 0x81, 0x01, 0x0A, 0x01, 0x83};
  EXPECT_EQ(Bytes(c.begin(), c.begin() + body.size()), body);
}

// Flags 0 and 1 make the mask 3, which must reach the aviom device and leave the local one's
// register 128 alone.
TEST_F(EsTest, AviomInterfaceIsRecognised) {
  Sim("es_device local\n");
  EXPECT_FALSE(Reco_AVIOM());
  Sim("es_device local\nes_device aviom\n");
  EXPECT_TRUE(Reco_AVIOM());
  std::uint8_t flags[16] = {1, 1};
  EXPECT_TRUE(MonoStereo_AVIOM(flags));
  EXPECT_EQ(Device("aviom").registers[128], 3);
  EXPECT_EQ(Device("local").registers[128], 0);
}

// ---- against the simulated network ----

TEST_F(EsTest, LocalRegistersReadAndWritten) {
  Sim(test::kNetwork);
  EXPECT_EQ(Es_Read(247), 1);
  EXPECT_EQ(Es_Write(100, 0xBEEF), 0);
  EXPECT_EQ(Device("local").registers[100], 0xBEEF);
  EXPECT_EQ(Es_Read(100), 0xBEEF);
}

TEST_F(EsTest, BlockOf256WordsThroughTheSimulator) {
  Sim(test::kNetwork);
  // r * 257 puts the same byte in both halves, so values that need an escape occur in the high and
  // the low position. The largest, 255 * 257 = 65535, still fits a word.
  for (int r = 0; r < 256; ++r) Device("local").registers[r] = static_cast<std::uint16_t>(r * 257);
  std::uint16_t values[256] = {};
  EXPECT_EQ(CommandES2(1, 0, 8, values), 1);
  for (int r = 0; r < 256; ++r) ASSERT_EQ(values[r], r * 257) << r;
}

// The value is split at its last digit: 0x4321 leaves 0x432 in entry 0 and 1 in entry 1.
TEST_F(EsTest, FirmwareReadFillsTheTable) {
  Sim(test::kNetwork);
  EXPECT_EQ(FirmwareRead(), 0x4321);
  EXPECT_EQ(FirmwareGet(0, 0), 0x432);
  EXPECT_EQ(FirmwareGet(0, 1), 1);
}

TEST_F(EsTest, FirmwareReadWithoutANetworkTriesFiveTimes) {
  auto& board = Sim("");
  EXPECT_EQ(FirmwareRead(), -1);
  EXPECT_EQ(board.commands().size(), 5u);
  EXPECT_EQ(FirmwareGet(0, 0), 1);  // unchanged
}

TEST_F(EsTest, NoNetworkAnswersNothing) {
  Sim("");
  EXPECT_EQ(Es_Read(254), -1);
  EXPECT_EQ(Es_Write(1, 1), -1);
  EXPECT_EQ(Es_Semaphore(1), 0);
}

// ---- the semaphore ----

TEST_F(EsTest, SemaphoreGrantedTakenOnceAndReleased) {
  auto& board = Sim(test::kNetwork);
  EXPECT_EQ(Es_Semaphore(1), 1);
  EXPECT_TRUE(Network().Held());
  // Every device is unmarked for the next search.
  Device("core0").registers[240] = 0;
  board.ClearInspection();
  EXPECT_EQ(Es_Semaphore(1), 1);
  EXPECT_TRUE(board.commands().empty()) << "taken twice: no second exchange";
  EXPECT_EQ(Es_ReadId(20, 247), 20);
  EXPECT_EQ(Es_Semaphore(0), 0);
  EXPECT_FALSE(Network().Held());
  EXPECT_EQ(Device("local").registers[236], 0x0F00);
  EXPECT_EQ(Es_ReadId(20, 247), -1);
  // Taken again after the release.
  EXPECT_EQ(Es_Semaphore(1), 1);
  EXPECT_EQ(Device("core0").registers[240], 0x8000);
}

// 500 polls is the limit for one bit. The first bit already fails, so the second is not polled.
TEST_F(EsTest, SemaphoreHeldByAnotherControllerIsRefused) {
  Sim(std::string(test::kNetwork) + "es_semaphore contended\n");
  EXPECT_EQ(Es_Semaphore(1), 0);
  EXPECT_EQ(Network().polls, 500);
  EXPECT_FALSE(Network().Held());
  EXPECT_EQ(Es_ReadId(20, 247), -1);
}

TEST_F(EsTest, SemaphoreGrantedOnceTheOtherControllerLetsGo) {
  Sim(std::string(test::kNetwork) + "es_semaphore contended 3\n");
  EXPECT_EQ(Es_Semaphore(1), 1);
  EXPECT_EQ(Network().polls, 5);  // 4 for bit 10, 1 for bit 8
}

// Bit 10 is taken before bit 8, so a refusal of bit 8 has to release bit 10, or the network would
// stay half claimed. 0x0C00 is bits 10 and 11; a full release leaves 0x0F00, with bits 8 and 9 as
// well.
TEST_F(EsTest, SemaphoreBit8RefusedGivesBit10Back) {
  Sim(std::string(test::kNetwork) + "es_semaphore contended bit 8\n");
  EXPECT_EQ(Es_Semaphore(1), 0);
  EXPECT_EQ(Device("local").registers[236], 0x0C00);
  EXPECT_EQ(Network().held_bits, 0);
}

// Both bits run to their limit of 500 polls, 1000 together, and the semaphore is still granted.
// Running out of polls is therefore no refusal in itself, unlike in the contended case.
TEST_F(EsTest, SemaphoreBitThatNeverClearsWithoutContentionIsTaken) {
  Sim(std::string(test::kNetwork) + "es_semaphore stuck\n");
  EXPECT_EQ(Es_Semaphore(1), 1);
  EXPECT_EQ(Network().polls, 1000);
  EXPECT_EQ(Es_ReadId(30, 247), 30);
}

TEST_F(EsTest, SemaphoreBitRequestOnTheWire) {
  auto& port = Record();
  // op-4 request, then two polls (bit still set, then clear), then the claim
  port.reply = WordReply({0});
  // Bit 10 is 0x0400: the first answer still has it and the second does not, which ends the
  // polling. The last answer, with bit 11 set, belongs to the claim.
  for (const int v : {0x2400, 0x2000, 0x0800}) {
    const auto r = WordReply({v});
    port.reply.insert(port.reply.end(), r.begin(), r.end());
  }
  EXPECT_EQ(Es_SemaphoreBit(10), 1);
  const Bytes c = port.Commands();
  // kind 0, operation 4, count 1, register 236, value 0x0800
  const Bytes request = {0xF7, 0x41, 0x01, 0x05, 0x02, 0xEE, 0x04, 0x09, 0x01};
  EXPECT_EQ(Bytes(c.begin(), c.begin() + request.size()), request);
  // the polls write bit 10 and bit 13: 0x2400
  const Bytes poll = {0x01, 0x04, 0x02, 0xEE, 0x04, 0x25, 0x01};
  EXPECT_NE(std::search(c.begin(), c.end(), poll.begin(), poll.end()), c.end());
}

TEST_F(EsTest, SemaphoreBitWithNoAnswerIsNotGranted) {
  auto& port = Record();
  port.reply = WordReply({0});  // only the request is answered
  EXPECT_EQ(Es_SemaphoreBit(10), 0);
}

}  // namespace
}  // namespace kavi
