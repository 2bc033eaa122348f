/*
 * Checks the byte coding of frames from both ends, then the calls built on it: values into frames,
 * replies back into items, and the commands and queries that send one and read the other.
 * RecordingPort collects the bytes sent and supplies the answers in two ways, queued bytes in
 * reply for framed replies and the short_read function for one-byte ones. A framed reply is used
 * up as it is read, so it is queued again before another call, and transfers is cleared where a
 * test compares a second command on the same port.
 */
#include "kavi/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "kavi/link.h"
#include "tests/kavi/recording_port.h"

namespace kavi {
namespace {

using test::PortScope;
using test::RecordingPort;
using Bytes = std::vector<std::uint8_t>;

// One value with its expected bytes from Kavi_PutValue (frame) and Es_PutValue (ethersound), which
// differ only once a value needs escaping.
struct EscapeCase {
  const char* name;
  int value;
  Bytes frame;
  Bytes ethersound;
};

// Values up to 233 travel as value + 1 in one byte, so 233 becomes 0xEA. From 234 on, 0xEE comes
// first, followed by value - 233 in a frame (255 gives 22) or value - 232 for Es_PutValue (255
// gives 23).
TEST(Escape, ValuesAsTheBoardsReadThem) {
  const EscapeCase cases[] = {
      {"zero", 0, {0x01}, {0x01}},
      {"last single byte", 233, {0xEA}, {0xEA}},
      {"first escaped", 234, {0xEE, 1}, {0xEE, 2}},
      {"top", 255, {0xEE, 22}, {0xEE, 23}},
  };
  for (const auto& c : cases) {
    std::uint8_t buffer[4] = {};
    // The return value is the next free position; starting from 0, it equals the encoded length.
    EXPECT_EQ(Kavi_PutValue(buffer, 0, c.value), static_cast<int>(c.frame.size())) << c.name;
    EXPECT_EQ(Bytes(buffer, buffer + c.frame.size()), c.frame) << c.name;
    EXPECT_EQ(Es_PutValue(buffer, 0, c.value), static_cast<int>(c.ethersound.size())) << c.name;
    EXPECT_EQ(Bytes(buffer, buffer + c.ethersound.size()), c.ethersound) << c.name;
  }
}

TEST(Escape, FullFrameRefusesMore) {
  std::uint8_t buffer[kParamFrameCapacity + 3] = {};
  // The default capacity is 1026 bytes: position 1025 takes the last one. At 1026 the result is -1
  // instead of a position, so code that chains calls has to check it before using it as an index.
  EXPECT_EQ(Kavi_PutValue(buffer, 1025, 5), 1026);
  EXPECT_EQ(Kavi_PutValue(buffer, 1026, 5), -1);
  EXPECT_EQ(Es_PutValue(buffer, 1026, 250), -1);
  // Parameter frames have room for more.
  EXPECT_EQ(Kavi_PutValue(buffer, 1026, 5, kParamFrameCapacity), 1027);
  EXPECT_EQ(Kavi_PutValue(buffer, kParamFrameCapacity, 5, kParamFrameCapacity), -1);
}

// Adds the sum and terminator to encoded reply bytes.
Bytes Reply(Bytes body) {
  // Only the low seven bits are kept, so the sum can never look like the terminator 0xEF. For
  // 0x01, 0x0B, 0xEA the total is 0xF6 and the sum byte 0x76.
  std::uint8_t sum = 0;
  for (auto b : body) sum = static_cast<std::uint8_t>(sum + b);
  body.push_back(sum & 0x7F);
  body.push_back(0xEF);
  return body;
}

// An empty inner list expects an item with a count of 0, not a missing item.
struct DecodeCase {
  const char* name;
  Bytes bytes;
  int result;
  std::vector<std::vector<int>> items;  // expected counts and values (checked when result 0)
};

// Decoding takes 1 off each plain byte, 0xEB moves on to the next item, and 0xEE 22 yields 22 +
// 233 = 255. Results here are 0 for success, 254 for a bad escape, 1 for a wrong sum or a frame
// too short to have one, and 2 when a fifth item would be needed.
TEST(ReplyDecode, Table) {
  Bytes bad_sum = Reply({0x05});
  // The frame is 0x05, sum 0x05, 0xEF; index 1 is the sum, which becomes 0x04.
  bad_sum[1] ^= 1;
  const DecodeCase cases[] = {
      {"values", Reply({0x01, 0x0B, 0xEA}), 0, {{0, 10, 233}}},
      {"escaped top", Reply({0xEE, 22}), 0, {{255}}},
      {"byte 0 gives -1", Reply({0x00}), 0, {{-1}}},
      {"items", Reply({0x02, 0xEB, 0x03, 0x04, 0xEB, 0xED, 0xEB, 0x05}), 0,
       {{1}, {2, 3}, {}, {4}}},
      {"escape above 22", Reply({0xEE, 23}), 254, {}},
      {"bad escape byte goes on", Reply({0xEC, 0x02}), 254, {}},
      {"terminator only", {0xEF}, 1, {}},
      {"bad sum", bad_sum, 1, {}},
      {"fifth item ends decoding", Reply({0xEB, 0xEB, 0xEB, 0xEB, 0x02}), 2, {}},
  };
  for (const auto& c : cases) {
    Kavi_Reply_Record reply;
    EXPECT_EQ(Kavi_Reply_Decode(c.bytes.data(), static_cast<int>(c.bytes.size()), reply), c.result)
        << c.name;
    // On failure only the result is compared, not what the record holds.
    if (c.result != 0) continue;
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      ASSERT_EQ(reply.count[i], static_cast<int>(c.items[i].size())) << c.name << " item " << i;
      for (std::size_t k = 0; k < c.items[i].size(); ++k) {
        EXPECT_EQ(reply.value[i][k], c.items[i][k]) << c.name;
      }
    }
  }
}

TEST(ReplyDecode, AWholeFrameOfValuesFitsOneItem) {
  // 1000 values plus sum and terminator make 1002 bytes, all in item 0, so one item has to hold
  // far more than an ordinary reply needs.
  Bytes body(1000, 0x11);
  const Bytes bytes = Reply(body);
  Kavi_Reply_Record reply;
  ASSERT_EQ(Kavi_Reply_Decode(bytes.data(), static_cast<int>(bytes.size()), reply), 0);
  EXPECT_EQ(reply.count[0], 1000);
  EXPECT_EQ(reply.value[0][999], 0x10);
}

TEST(ReplyRead, ThroughThePort) {
  RecordingPort port;
  PortScope scope(&port);
  const Bytes frame = Reply({0x02, 0xEB, 0x03});
  port.reply.assign(frame.begin(), frame.end());
  Kavi_Reply_Record reply;
  EXPECT_EQ(Kavi_Reply_Read(reply), 0);
  EXPECT_EQ(reply.count[0], 1);
  EXPECT_EQ(reply.value[1][0], 2);
  // Three body bytes, the sum and 0xEF: reading stops at the terminator.
  EXPECT_EQ(port.reply_bytes_read, 5);
}

TEST(ReplyRead, ErrorCodeReadsOneMoreByte) {
  RecordingPort port;
  PortScope scope(&port);
  // A first byte such as 0xF1 is an error code, not data. The byte after it is read as well,
  // whatever it is, and 0x33 stays unread.
  port.reply = {0xF1, 0xEF, 0x33};
  Kavi_Reply_Record reply;
  EXPECT_EQ(Kavi_Reply_Read(reply), 241);
  EXPECT_EQ(port.reply_bytes_read, 2);
  // 0xFA and 0xFD come back as their own values, while 0xF3 is reported as the general 254.
  for (auto [code, result] : {std::pair{0xFA, 250}, {0xFD, 253}, {0xF3, 254}}) {
    port.reply = {static_cast<std::uint8_t>(code), 0};
    EXPECT_EQ(Kavi_Reply_Read(reply), result);
  }
}

TEST(ReplyRead, NoTerminatorIsOverflow) {
  RecordingPort port;
  PortScope scope(&port);
  port.reply.assign(1026, 0x05);
  Kavi_Reply_Record reply;
  EXPECT_EQ(Kavi_Reply_Read(reply), 2);
  EXPECT_EQ(port.reply_bytes_read, 1026);  // and one more byte of nothing
}

TEST(ReplyRead, OfflineSeesZerosAndOverflows) {
  RecordingPort port;
  PortScope scope(&port);
  // With this status the port is not touched. Reads yield zeros, which contain no terminator, so
  // the read runs to its limit and reports 2.
  StatusPut(4);
  Kavi_Reply_Record reply;
  EXPECT_EQ(Kavi_Reply_Read(reply), 2);
  EXPECT_EQ(port.reads + port.writes, 0);
}

// A one-byte answer of 253 means done without a value, 254 comes back as 254, 255 is turned into
// 253, and a plain value such as 7 is stored as the only value of item 0.
TEST(FrameSend, WireFormAndShortReplies) {
  struct Case {
    int reply;
    int result;
    int stored;  // -1 none
  };
  for (const Case c : {Case{253, 0, -1}, {254, 254, -1}, {255, 253, -1}, {7, 0, 7}}) {
    RecordingPort port;
    PortScope scope(&port);
    port.short_read = [&](std::uint8_t code) { return code == 99 ? c.reply : 0; };
    std::uint8_t frame[kFrameBufferSize] = {0xFB, 0x10};
    // 240 is escaped as 0xEE 7, so the length becomes 4.
    const int length = Kavi_PutValue(frame, 2, 240);
    Kavi_Reply_Record reply;
    EXPECT_EQ(Kavi_Frame_Send(frame, length, reply, kFrameShortReply), c.result);
    const std::uint8_t sum = (0xFB + 0x10 + 0xEE + 7) & 0x7F;
    EXPECT_EQ(port.Commands(), (Bytes{0xFB, 0x10, 0xEE, 7, sum, 0xEF, 0xFF}));
    // The sum and terminator are written into the caller's own buffer behind the frame, which
    // therefore needs two bytes of room past length.
    EXPECT_EQ(frame[4], sum);
    EXPECT_EQ(frame[5], 0xEF);
    if (c.stored >= 0) {
      EXPECT_EQ(reply.count[0], 1);
      EXPECT_EQ(reply.value[0][0], c.stored);
    }
  }
  RecordingPort port;
  PortScope scope(&port);
  std::uint8_t frame[kFrameBufferSize] = {0xF5, 0x08};
  Kavi_Reply_Record reply;
  EXPECT_EQ(Kavi_Frame_Send(frame, 2, reply, 0), 238);
}

// A 4-byte command is sent once, while a 43-byte block is repeated up to five times until 253
// arrives. An answer of 252 asks for a resend and uses up no attempt; the limits equal five
// resends on top of the attempts, 1 + 5 = 6 and 5 + 5 = 10. A block that is never confirmed still
// returns 0.
TEST(ConfirmedCommand, AttemptsAndResends) {
  struct Case {
    const char* name;
    int length;
    std::vector<int> replies;  // one per send; the last repeats
    int sends;
    int result;
  };
  const Case cases[] = {
      {"short command, value", 4, {0}, 1, 0},
      {"short command, refused", 4, {255}, 1, 255},
      {"block, no confirmation", 43, {0}, 5, 0},
      {"block, confirmed late", 43, {7, 7, 253}, 3, 0},
      {"resend is not an attempt", 4, {252, 252, 254}, 3, 0},
      {"resends are bounded", 4, {252}, 6, 252},
      {"resends are bounded for blocks", 43, {252}, 10, 252},
  };
  for (const auto& c : cases) {
    RecordingPort port;
    PortScope scope(&port);
    std::size_t sends = 0;
    port.short_read = [&](std::uint8_t code) {
      if (code != 99) return 0;
      // Once the list runs out, the index stays on its last entry: {7, 7, 253} confirms on the
      // third send.
      const int r = c.replies[std::min(sends, c.replies.size() - 1)];
      ++sends;
      return r;
    };
    std::vector<std::uint8_t> bytes(c.length, 3);
    bytes[0] = 0xFC;
    EXPECT_EQ(Kavi_Send_CRC(c.length, bytes.data()), c.result) << c.name;
    EXPECT_EQ(static_cast<int>(sends), c.sends) << c.name;
    const Bytes commands = port.Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[commands.size() - 2], 254) << c.name;
    EXPECT_EQ(commands.back(), 255) << c.name;
  }
}

TEST(ConfirmedCommand, WireFormAndNoClosingAfterInformationRequest) {
  RecordingPort port;
  PortScope scope(&port);
  const std::uint8_t sync[3] = {0xF6, 0x41, 5};
  Kavi_Send_CRC(3, sync);
  // A confirmed command carries the seven-bit sum but no 0xEF. The pair 254, 255 closes it, except
  // after 0xF8, where the exchange stays open.
  EXPECT_EQ(port.Commands(), (Bytes{0xF6, 0x41, 5, (0xF6 + 0x41 + 5) & 0x7F, 0xFF, 254, 255}));
  port.transfers.clear();
  const std::uint8_t info[2] = {0xF8, 0x44};
  Kavi_Send_CRC(2, info);
  EXPECT_EQ(port.Commands(), (Bytes{0xF8, 0x44, (0xF8 + 0x44) & 0x7F, 0xFF}));
}

TEST(ConfirmedCommand, OfflineSendsNothingAndSaysDone) {
  RecordingPort port;
  PortScope scope(&port);
  StatusPut(5);
  const std::uint8_t bytes[4] = {0xFC, 64, 32, 95};
  EXPECT_EQ(Kavi_Send_CRC(4, bytes), 0);
  EXPECT_EQ(port.reads + port.writes, 0);
}

TEST(RequeteInfoDSP, RequestBytes) {
  RecordingPort port;
  PortScope scope(&port);
  std::int32_t out[32] = {};
  RequeteInfoDSP(7, out, 0, 24);
  const Bytes commands = port.Commands();
  // The first argument sits in the upper half of the third byte, 7 giving 0x70. Here the closing
  // pair follows the sum directly, without the 0xFF that Kavi_Send_CRC puts there.
  EXPECT_EQ(commands, (Bytes{0xF8, 0x40, 0x70, (0xF8 + 0x40 + 0x70) & 0x7F, 254, 255}));
  port.transfers.clear();
  RequeteInfoDSP(8, out, 32, 32);
  EXPECT_EQ(port.Commands(), (Bytes{0xF8, 0x44, 0x84, (0xF8 + 0x44 + 0x84) & 0x7F, 254, 255}));
}

TEST(RequeteInfoDSP, CopiesAtMostTheCountAsked) {
  RecordingPort port;
  PortScope scope(&port);
  Bytes body;
  for (int i = 0; i < 10; ++i) body.push_back(static_cast<std::uint8_t>(i + 1));
  const Bytes frame = Reply(body);
  std::int32_t out[16];
  // The -7 marks words that were not written: the reply holds ten values, 0 to 9, and with eight
  // asked for out[8] must keep it.
  std::fill(std::begin(out), std::end(out), -7);
  port.reply.assign(frame.begin(), frame.end());
  EXPECT_EQ(RequeteInfoDSP(0, out, 0, 8), 1);
  EXPECT_EQ(out[7], 7);
  EXPECT_EQ(out[8], -7);
  // Fewer values than asked: failure.
  port.reply.assign(frame.begin(), frame.end());
  EXPECT_EQ(RequeteInfoDSP(0, out, 0, 16), 0);
  // Reply error: failure.
  port.reply = {0xFD, 0};
  EXPECT_EQ(RequeteInfoDSP(0, out, 0, 8), 0);
}

// Builds 23 fixed values plus the extras, counting up from 1. One + 1 starts the count at 1, the
// other is the frame coding; even with 33 extras the bytes stay too low to need an escape.
Bytes InfoReply(int extras) {
  Bytes body;
  for (int i = 0; i < 23 + extras; ++i) body.push_back(static_cast<std::uint8_t>(i + 1 + 1));
  return Reply(body);
}

// The 23 fixed values fill out[0] to out[9]: some take a word each, others are packed four to a
// word, highest byte first, so 2, 3, 4, 5 become 0x02030405. out[10] holds the number of extras,
// and the extras follow from out[11].
TEST(BoardQueryInfo, WordsFromTheValues) {
  RecordingPort port;
  PortScope scope(&port);
  const Bytes frame = InfoReply(5);  // values 1, 2, 3, ...
  port.reply.assign(frame.begin(), frame.end());
  std::int32_t out[kBoardInfoWords] = {};
  ASSERT_TRUE(Board_QueryInfo(2, out));
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 0x02030405);
  EXPECT_EQ(out[2], 6);
  EXPECT_EQ(out[5], 9);
  EXPECT_EQ(out[6], 0x0A0B0C0D);
  EXPECT_EQ(out[7], 0x0E0F1011);
  EXPECT_EQ(out[8], 0x12131415);
  EXPECT_EQ(out[9], 22 * 256 + 23);
  EXPECT_EQ(out[10], 5);
  EXPECT_EQ(out[11], 24);
  EXPECT_EQ(out[15], 28);
  const std::uint8_t sum = (0xFB + 0x10 + 17) & 0x7F;
  EXPECT_EQ(port.Commands(), (Bytes{0xFB, 0x10, 17, sum, 0xEF, 0xFF}));
}

// Between 23 and 55 values are accepted: 22 is too few, 23 + 32 just fits, and 23 + 33 is refused.
TEST(BoardQueryInfo, RefusesTooFewOrTooManyValues) {
  RecordingPort port;
  PortScope scope(&port);
  std::int32_t out[kBoardInfoWords] = {};
  Bytes frame = InfoReply(33);
  port.reply.assign(frame.begin(), frame.end());
  EXPECT_FALSE(Board_QueryInfo(0, out));
  frame = Reply(Bytes(22, 0x02));
  port.reply.assign(frame.begin(), frame.end());
  EXPECT_FALSE(Board_QueryInfo(0, out));
  frame = InfoReply(32);
  port.reply.assign(frame.begin(), frame.end());
  EXPECT_TRUE(Board_QueryInfo(0, out));
}

TEST(BoardQueryId, DoneWithoutValueMeansNoBoard) {
  for (auto [reply, ok, id] : {std::tuple{253, true, 0}, {24, true, 24}, {255, false, -1}}) {
    RecordingPort port;
    PortScope scope(&port);
    // The init capture makes a plain copy, since a structured binding cannot be captured directly
    // before C++20.
    port.short_read = [reply = reply](std::uint8_t code) { return code == 99 ? reply : 0; };
    std::int32_t out = -5;
    EXPECT_EQ(Board_QueryId(3, &out), ok) << reply;
    // When the query fails, the expected id is ignored and out is not checked.
    if (ok) {
      EXPECT_EQ(out, id);
    }
    const std::uint8_t sum = (0xFA + 24) & 0x7F;
    // First as a confirmed command, then as a frame.
    const Bytes expected_start = {0xFA, 24, sum, 0xFF, 254, 255, 0xFA, 24, sum, 0xEF, 0xFF};
    EXPECT_EQ(port.Commands(), expected_start);
  }
}

}  // namespace
}  // namespace kavi
