/*
 * Drives a simulated parallel-port interface board through its port registers and checks its
 * answers against values worked out by hand. The tests configure a board from text, pass bytes in
 * with strobed transfers, and read replies back as pairs of status nibbles. Helpers build on one
 * another: a transfer carries one byte and returns one nibble, reads join two transfers, and
 * command sends are runs of transfers. The board keeps state between calls (nibble order, selected
 * mask, open tunnel, DSP mode), so the order of calls within a test matters. The recorder tests
 * skip the ports and feed DSP stream bytes straight to the decoder.
 */
#include "sim/interface_board.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace sim {
namespace {

// Data, status and control sit at offsets 0, 1 and 2 from the base, so a board configured for
// another base ignores all three.
constexpr std::uint16_t kData = 0x378, kStatus = 0x379, kControl = 0x37A;

// One register transfer as the host performs it; the nibble the board answers.
int Transfer(InterfaceBoard& board, std::uint8_t value, int address) {
  // The two low address bits travel inverted: address 4 goes out as 7 and address 7 as 4.
  // Addresses must stay within 0 to 7, because bit 3 of the same register is the strobe and has to
  // be low for the first control write.
  const std::uint8_t control = static_cast<std::uint8_t>(address ^ 3);
  // Data must be on the port before the strobe goes low, since that edge latches it. Raising the
  // strobe then completes the transfer, and only the status read after that holds the answer, in
  // its upper four bits.
  board.Out(kData, value);
  board.Out(kControl, control);
  EXPECT_TRUE(board.In(kStatus) & 8) << "ACK up";
  board.Out(kControl, control | 8);
  const std::uint8_t status = board.In(kStatus);
  EXPECT_FALSE(status & 8) << "ACK down";
  return status >> 4;
}

// The board hands out the low nibble first and the high one on the next transfer with the same
// code. Two statements keep that order, as the operands of | may be evaluated either way round.
// Replies 3 and 0xA make 0xA3.
int ShortRead(InterfaceBoard& board, std::uint8_t code) {
  const int low = Transfer(board, code, 4);
  return low | (Transfer(board, code, 4) << 4);
}

// Takes the next byte of a queued reply, low nibble first. Each call moves the reply on by one
// byte, so a test must read the bytes in order, and 0 is what comes back once nothing is queued.
int ReplyByte(InterfaceBoard& board) {
  const int low = Transfer(board, 99, 5);
  return low | (Transfer(board, 99, 5) << 4);
}

// Bytes are passed as int so that a computed checksum can stand in the braces without a narrowing
// error; the cast happens here, one transfer to address 7 per byte.
void Send(InterfaceBoard& board, std::initializer_list<int> bytes) {
  for (int b : bytes) Transfer(board, static_cast<std::uint8_t>(b), 7);
}

// The checksum is the byte sum cut to seven bits, so it stays below 0x80. For 0xFA and 0x08 the
// sum is 258, which leaves 2.
int Sum7(std::initializer_list<int> bytes) {
  int sum = 0;
  for (int b : bytes) sum += b;
  return sum & 0x7F;
}

TEST(Handshake, AckFollowsTheStrobe) {
  InterfaceBoard board;
  EXPECT_EQ(board.In(kStatus) & 8, 0);
  board.Out(kControl, 0);  // strobe low: latch, ACK up
  EXPECT_EQ(board.In(kStatus) & 8, 8);
  board.Out(kControl, 8);
  EXPECT_EQ(board.In(kStatus) & 8, 0);
  board.Out(kControl, 8);  // strobe high without a latched transfer does nothing
  EXPECT_EQ(board.In(kStatus) & 8, 0);
}

TEST(Handshake, AbsentAndStuck) {
  InterfaceBoard absent(InterfaceBoard::Parse("present no"));
  absent.Out(kControl, 0);
  // An absent board drives no status bit at all, so the whole byte is compared and not just the
  // ACK bit.
  EXPECT_EQ(absent.In(kStatus), 0);
  InterfaceBoard stuck(InterfaceBoard::Parse("fault stuck_ack"));
  stuck.Out(kControl, 0);
  stuck.Out(kControl, 8);
  EXPECT_EQ(stuck.In(kStatus) & 8, 8);
  InterfaceBoard other_base(InterfaceBoard::Parse("base 0x278"));
  other_base.Out(kControl, 0);
  EXPECT_EQ(other_base.In(kStatus), 0);
  other_base.Out(0x27A, 0);
  EXPECT_EQ(other_base.In(0x279) & 8, 8);
}

TEST(Interface, RegistersAndCodes) {
  // The third value is split over two codes: 0x41 gives its low nibble 1 at code 9 and its high
  // nibble 4 at code 16. The sample count is split likewise: 95 is 0x5F, so code 0 reads 15 and
  // code 1 reads 5.
  InterfaceBoard board(InterfaceBoard::Parse("wt64 3 2 0x41\nsample_count 95\npartner master"));
  EXPECT_EQ(Transfer(board, 17, 3), 3);
  EXPECT_EQ(Transfer(board, 18, 3), 2);
  EXPECT_EQ(Transfer(board, 9, 3), 1);
  EXPECT_EQ(Transfer(board, 16, 3), 4);
  EXPECT_EQ(Transfer(board, 0, 3), 95 & 15);
  EXPECT_EQ(Transfer(board, 1, 3), 95 >> 4);
  EXPECT_EQ(Transfer(board, 243, 3), 5);
  EXPECT_EQ(Transfer(board, 20, 3) & 1, 1);  // partner present on the transfer bit
  InterfaceBoard alone;
  EXPECT_EQ(Transfer(alone, 20, 3) & 1, 0);
}

TEST(Interface, MaskSelectionLastsUntilTheNextInterfaceCode) {
  InterfaceBoard board(InterfaceBoard::Parse(
      "board 0.0 PW8D\nboard 0.3 PW8D\nboard 0.1 GN8D\nlink_meter 0 77"));
  // Masks are active low, one bit per slot. PW8D boards in slots 0 and 3 clear bits 0 and 3,
  // giving 0xF6, and the GN8D in slot 1 clears bit 1, giving 0xFD. The second read shows that
  // reading does not use up the selection.
  Transfer(board, 85, 3);
  EXPECT_EQ(ShortRead(board, 0), 0xF6);
  EXPECT_EQ(ShortRead(board, 0), 0xF6);
  Transfer(board, 21, 3);
  EXPECT_EQ(ShortRead(board, 0), 0xFD);
  // This code selects no mask, so the same short read of code 0 falls back to link meter 0.
  Transfer(board, 17, 3);
  EXPECT_EQ(ShortRead(board, 0), 77);
  Transfer(board, 53, 3);  // no partner link: no partner boards
  EXPECT_EQ(ShortRead(board, 0), 0xFF);
}

TEST(Interface, NibbleOrderRestartsOnAnotherAddress) {
  InterfaceBoard board(InterfaceBoard::Parse("link_meter 5 0xA3"));
  EXPECT_EQ(Transfer(board, 5, 4), 3);
  // A transfer to a different address drops the half-finished read. Without that, the next nibble
  // would be the high one, 0xA, and every later byte would be put together the wrong way round.
  Transfer(board, 17, 3);
  EXPECT_EQ(Transfer(board, 5, 4), 3);  // low nibble again
  EXPECT_EQ(Transfer(board, 5, 4), 0xA);
}

TEST(Interface, MeterGeneratorSwingsBetweenItsBoundsOncePerAcquisition) {
  InterfaceBoard board(InterfaceBoard::Parse("link_meters 100\nmeter_ramp 10 90 110\ndsp_table 6 0 95"));
  const auto acquisition = [&] {  // a kind 6 request, count 0, starts each acquisition
    Send(board, {0xF8, 0x40, 0x60, Sum7({0xF8, 0x40, 0x60})});
    Send(board, {0xFE, 0xFF});
  };
  std::vector<int> seen;
  for (int pass = 0; pass < 5; ++pass) {
    // The meter is read before each acquisition, so the first entry is the configured start value.
    // With step 10 between 90 and 110 it goes 100, 110, then turns back through 100 to 90 and up
    // again.
    seen.push_back(ShortRead(board, 0));
    acquisition();
  }
  EXPECT_EQ(seen, (std::vector<int>{100, 110, 100, 90, 100})) << "up to high, down to low, and again";
  EXPECT_NE(ShortRead(board, 1), ShortRead(board, 0)) << "each meter its own way";

  InterfaceBoard still(InterfaceBoard::Parse("link_meters 100\nmeter_ramp 0"));
  Send(still, {0xF8, 0x40, 0x60, Sum7({0xF8, 0x40, 0x60})});
  EXPECT_EQ(ShortRead(still, 0), 100) << "step 0 holds";
}

TEST(Partner, ProbeEchoAndMasks) {
  InterfaceBoard board(InterfaceBoard::Parse(
      "partner master\nboard 1.1 PW8D\nboard 1.2 GN8D\nfault probe_miss 1"));
  // Address 0 latches the data byte and address 1 the register number. Codes 102 and 103 echo them
  // doubled, so 40 returns as 80 and 100 as 200; a missed probe shows up as a different value, 82.
  Transfer(board, 40, 0);
  Transfer(board, 100, 1);
  EXPECT_EQ(ShortRead(board, 102), 82);  // the first echo misses
  EXPECT_EQ(ShortRead(board, 102), 80);
  EXPECT_EQ(ShortRead(board, 103), 200);
  // The same code reads 0xFF without a partner link; here the PW8D in partner slot 1 clears bit 1.
  Transfer(board, 53, 3);
  EXPECT_EQ(ShortRead(board, 0), 0xFD);
  EXPECT_EQ(ShortRead(board, 101), 0x04 << 1);
  // Applied to the live board, the new role takes effect at once and the echo stops.
  board.Apply("partner slave");
  EXPECT_EQ(ShortRead(board, 102), 0);
}

TEST(Commands, ConfirmedAndFramedAreToldApart) {
  InterfaceBoard board(InterfaceBoard::Parse("board 0.1 KX8D memory 4 version 1.2"));
  // Boards are addressed by slot times 8, so 0x08 is slot 1. A confirmed command is bytes, sum,
  // 0xFF; a framed one has 0xEF between the sum and 0xFF. The leading 0xFF is idle filler and is
  // not recorded, which is why four commands are counted below.
  Send(board, {0xFF, 0xFA, 0x08, Sum7({0xFA, 0x08}), 0xFF});
  EXPECT_EQ(ShortRead(board, 99), 4);
  Send(board, {0xFA, 0x08, Sum7({0xFA, 0x08}), 0xEF, 0xFF});
  EXPECT_EQ(ShortRead(board, 99), 255);  // only effects boards answer the framed query
  // The last data byte picks the part of the version: index 1 of version 1.2 is 2.
  Send(board, {0xFB, 0x08, 1, Sum7({0xFB, 0x08, 1}), 0xFF});
  EXPECT_EQ(ShortRead(board, 99), 2);
  Send(board, {0xFE, 0xFF});
  EXPECT_EQ(ShortRead(board, 99), 0);
  ASSERT_EQ(board.commands().size(), 4u);
  EXPECT_EQ(board.commands()[0].kind, Command::Confirmed);
  EXPECT_EQ(board.commands()[1].kind, Command::Framed);
  EXPECT_EQ(board.commands()[2].bytes, (std::vector<std::uint8_t>{0xFB, 0x08, 1}));
  EXPECT_EQ(board.commands()[3].kind, Command::Close);
}

TEST(Commands, FramedPayloadIsUnescaped) {
  InterfaceBoard board;
  // Framed values travel as value + 1, with large ones split behind the escape 0xEE. So 0x01 is 0,
  // 0xEA (234) is 233, and 0xEE 0x16 is 234 + 22 - 1 = 255. The sum covers the bytes as sent,
  // escapes included, not the decoded values.
  Send(board, {0xF5, 0x10, 0x01, 0xEE, 0x16, 0xEA, Sum7({0xF5, 0x10, 0x01, 0xEE, 0x16, 0xEA}), 0xEF,
               0xFF});
  ASSERT_EQ(board.commands().size(), 1u);
  EXPECT_EQ(board.commands()[0].bytes, (std::vector<std::uint8_t>{0xF5, 0x10, 0, 255, 233}));
  // The correct sum would be 262 & 0x7F = 6. A framed command with a wrong sum is still recorded,
  // only marked.
  Send(board, {0xF5, 0x10, 0x01, 0x33, 0xEF, 0xFF});
  EXPECT_FALSE(board.commands().back().sum_ok);
}

TEST(Commands, ConfirmedDataEndsOnlyAtItsSum) {
  InterfaceBoard board(InterfaceBoard::Parse("dsp sync_reply 9"));
  std::vector<int> sent;
  // All 256 values are tried because confirmed data is not escaped: 0xEF and 0xFF can occur as
  // data and must not be taken for a frame end or terminator.
  for (int v = 0; v < 256; ++v) {
    Send(board, {0xF6, 0x41, v, Sum7({0xF6, 0x41, v}), 0xFF});
    EXPECT_EQ(ShortRead(board, 99), 9) << v;
    sent.push_back(v);
  }
  EXPECT_EQ(board.sync_values(), sent);
  for (const Command& c : board.commands()) EXPECT_EQ(c.kind, Command::Confirmed);
}

TEST(Commands, ClosingPairResynchronises) {
  InterfaceBoard board(InterfaceBoard::Parse("board 0.1 KX8D memory 4 version 1.2"));
  // A command cut short, then the closing pair: the next command is read from its start.
  Send(board, {0xFB, 0x08, 0xEF, 0x21, 0xFE, 0xFF});
  // The closing pair is recognised even in the middle of a command, so the host can send it from
  // any state to get back in step.
  EXPECT_EQ(board.commands().back().kind, Command::Close);
  Send(board, {0xFA, 0x08, Sum7({0xFA, 0x08}), 0xFF});
  EXPECT_EQ(ShortRead(board, 99), 4);
  EXPECT_EQ(board.commands().back().bytes, (std::vector<std::uint8_t>{0xFA, 0x08}));
}

TEST(Commands, DspInformationReply) {
  InterfaceBoard board(InterfaceBoard::Parse("dsp_table 0 8 1 250 3"));
  // The third byte holds the kind in its high nibble and the start in steps of 8 in its low one,
  // so 0x01 is kind 0 from entry 8.
  Send(board, {0xF8, 0x40, 0x01, Sum7({0xF8, 0x40, 0x01})});  // kind 0, start 8, count 0
  EXPECT_EQ(ReplyByte(board), 0xED);
  Send(board, {0xF8, 0x41, 0x01, Sum7({0xF8, 0x41, 0x01})});  // count 8
  // The eight values are 1, 250, 3 and five unset zeros, each sent as value + 1. 250 becomes 251,
  // too large for one byte here, so it is sent as 0xEE and 251 - 234 = 17; that makes nine bytes
  // for eight values.
  const std::vector<int> expected = {0x02, 0xEE, 17, 0x04, 1, 1, 1, 1, 1};
  std::vector<int> bytes;
  for (std::size_t i = 0; i < expected.size() + 2; ++i) bytes.push_back(ReplyByte(board));
  EXPECT_EQ(std::vector<int>(bytes.begin(), bytes.begin() + expected.size()), expected);
  int sum = 0;
  for (int b : expected) sum += b;
  EXPECT_EQ(bytes[expected.size()], sum & 0x7F);
  EXPECT_EQ(bytes[expected.size() + 1], 0xEF);
  EXPECT_EQ(ReplyByte(board), 0);  // nothing more
}

TEST(Commands, ReplyFaults) {
  InterfaceBoard bad(InterfaceBoard::Parse("fault bad_sum"));
  Send(bad, {0xF8, 0x41, 0x80, Sum7({0xF8, 0x41, 0x80})});
  int sum = 0;
  // No table is configured, so the eight values are zeros of one byte each and the ninth byte is
  // the checksum. An escaped value would shift that position.
  for (int i = 0; i < 8; ++i) sum += ReplyByte(bad);
  EXPECT_NE(ReplyByte(bad), sum & 0x7F);
  InterfaceBoard silent(InterfaceBoard::Parse("fault no_answer\ndsp sync_reply 9"));
  Send(silent, {0xF6, 0x41, 3, Sum7({0xF6, 0x41, 3}), 0xFF});
  EXPECT_EQ(ShortRead(silent, 99), 0);
  Send(silent, {0xF8, 0x41, 0x80, Sum7({0xF8, 0x41, 0x80})});
  EXPECT_EQ(ReplyByte(silent), 0);
  InterfaceBoard resend(InterfaceBoard::Parse("fault resend 1\ndsp sync_reply 9"));
  Send(resend, {0xF6, 0x41, 3, Sum7({0xF6, 0x41, 3}), 0xFF});
  // The resend request replaces the reply once; the fault count is then used up and the same
  // command gets its real answer.
  EXPECT_EQ(ShortRead(resend, 99), 252);
  Send(resend, {0xF6, 0x41, 3, Sum7({0xF6, 0x41, 3}), 0xFF});
  EXPECT_EQ(ShortRead(resend, 99), 9);
}

TEST(DspStream, RecordsModeBytes) {
  InterfaceBoard board;
  Transfer(board, 64, 0);
  Transfer(board, 24, 3);
  Transfer(board, 28, 3);
  // Between codes 28 and 29 a byte sent to address 0 belongs to the DSP stream. Values such as
  // 0xFE and 0xF5, which start commands on address 7, are recorded here as plain data.
  for (int b : {0x10, 252, 0xFE, 0xF5, 1, 2}) Transfer(board, static_cast<std::uint8_t>(b), 0);
  Transfer(board, 29, 3);
  Transfer(board, 5, 0);  // normal mode again: a data latch
  EXPECT_EQ(board.dsp_stream(), (std::vector<std::uint8_t>{0x10, 252, 0xFE, 0xF5, 1, 2}));
  EXPECT_EQ(board.dsp_mode_word(), 0xFE);
}

// A board loaded into a running program keeps no history (it would grow every pass), yet
// answers and holds the same state as one that a test reads.
TEST(Inspection, WithoutHistoryTheStateStaysAndNothingPilesUp) {
  const std::string config = "dsp sync_reply 9\nboard 0.0 PW8D\nes_device core1 id 0x21 nex";
  Config quiet_config = InterfaceBoard::Parse(config);
  quiet_config.keep_history = false;
  InterfaceBoard kept(InterfaceBoard::Parse(config)), quiet(quiet_config);
  // Both boards get identical traffic, touching commands, replies, the DSP stream and a register
  // write, so a difference in the dump or operation count can only come from the history setting.
  for (InterfaceBoard* board : {&kept, &quiet}) {
    for (int pass = 0; pass < 3; ++pass) {
      Send(*board, {0xF6, 0x41, pass, Sum7({0xF6, 0x41, pass}), 0xFF});
      EXPECT_EQ(ShortRead(*board, 99), 9);
      Send(*board, {0xF8, 0x41, 0x60, Sum7({0xF8, 0x41, 0x60})});
      Send(*board, {0xFE, 0xFF});
      Transfer(*board, 64, 0);
      Transfer(*board, 28, 3);
      for (int b : {0xF7, 3, 5, 0, 200, 0xFC, pass}) Transfer(*board, static_cast<std::uint8_t>(b), 0);
      Transfer(*board, 29, 3);
      Transfer(*board, static_cast<std::uint8_t>(100 + pass), 0);
      Transfer(*board, 1, 1);  // board write to slot 0
    }
  }
  EXPECT_FALSE(kept.log().empty());
  EXPECT_FALSE(kept.commands().empty());
  EXPECT_FALSE(kept.dsp_commands().empty());
  EXPECT_TRUE(quiet.log().empty());
  EXPECT_TRUE(quiet.commands().empty());
  EXPECT_TRUE(quiet.dsp_stream().empty());
  EXPECT_TRUE(quiet.dsp_commands().empty());
  EXPECT_TRUE(quiet.sync_values().empty());
  EXPECT_EQ(quiet.DspDump(), kept.DspDump());
  EXPECT_EQ(quiet.port_operations(), kept.port_operations());
  // Devices present at start and devices added later take the setting by different routes, so both
  // are checked.
  quiet.Apply("es_device core2 id 0x22 nex");  // a device added later keeps none either
  for (const EsDevice& d : quiet.config().ethersound.devices)
    if (d.nex) { EXPECT_FALSE(d.nex->keep_packets) << d.name; }
}

// Feeds a stream to a recorder and ends it as the interface does when it leaves DSP mode.
DspRecorder Record(const std::vector<int>& stream, bool end = true) {
  // Ending the stream matters: blocks without a fixed length are closed by the next header or by
  // this call.
  DspRecorder r;
  for (int b : stream) r.StreamByte(static_cast<std::uint8_t>(b));
  if (end) r.EndOfStream();
  return r;
}

// Wraps below 0xF4, where the headers begin, so a generated code cannot end the block it is part
// of.
std::vector<int> Codes(int first, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back((first + i) % 0xF4);
  return v;
}

std::vector<int> Cat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(DspRecorder, EveryHeaderAtItsLength) {
  std::vector<int> proc = {0xF5, 7, 5, 1};
  for (int i = 0; i < 23; ++i) proc.push_back(i + 200);  // data may reach past 0xF4
  struct Case {
    const char* name;
    std::vector<int> stream;
    std::function<void(const DspState&)> check;
  };
  // Two-byte numbers are sent low seven bits first. Route 20, 1 is 20 + 128 = 148, column source
  // 3, 2 is 259, and delay 0x7F, 83 is 83 * 128 + 127 = 10751. Fixed-length data may exceed 0xF3,
  // as the clock value 0xFE shows. Strip map lists each end with 0xEF and the map with 0xED, so
  // two 0xEF in a row give an empty list.
  const Case cases[] = {
      {"0xF4 key 79", {0xF4, 1, 2, 3}, [](const DspState& s) { EXPECT_EQ(s.key79, (std::array<int, 3>{1, 2, 3})); }},
      {"0xF5 processing", proc,
       [](const DspState& s) {
         ASSERT_EQ(s.processing.count(7), 1u);
         // The 25 bytes are those after the channel number: 5, 1 and the 23 generated ones, the
         // last being 200 + 22.
         EXPECT_EQ(s.processing.at(7).size(), 25u);
         EXPECT_EQ(s.processing.at(7)[24], 222);
       }},
      {"0xF7 routing", {0xF7, 140, 20, 1, 170},
       [](const DspState& s) { EXPECT_EQ(s.routing.at(140), (DspState::Route{148, 170})); }},
      {"0xF7 meter selector", {0xF7, 155, 0x7F, 1, 0xF4, 1, 2, 3},
       [](const DspState& s) {
         // Destination 155 is a meter selector and not a route. It takes one data byte fewer, so
         // reading a fourth would swallow the 0xF4 header behind it.
         EXPECT_EQ(s.meter_selectors[3], 255);
         EXPECT_TRUE(s.routing.empty());
         EXPECT_EQ(s.key79[2], 3) << "the next header after three data bytes";
       }},
      {"0xFA counts", {0xFA, 9, 8, 7, 6}, [](const DspState& s) { EXPECT_EQ(s.four_bytes, (std::array<int, 4>{9, 8, 7, 6})); }},
      {"0xFB column source", {0xFB, 4, 3, 2, 180},
       [](const DspState& s) { EXPECT_EQ(s.column_sources.at(4), (DspState::Route{259, 180})); }},
      {"0xFC clock", {0xFC, 0xFE}, [](const DspState& s) { EXPECT_EQ(s.clock, 0xFE); }},
      {"0xFD delay", {0xFD, 47, 10, 0, 0x7F, 83},
       [](const DspState& s) { EXPECT_EQ(s.delay_lines.at(47), (DspState::Delay{10, 83 * 128 + 127})); }},
      {"0xF6 strip map", {0xF6, 0, 5, 1, 2, 0xEF, 0xEF, 0x91, 0xEF, 0xED},
       [](const DspState& s) {
         EXPECT_EQ(s.strip_map_setting, 5);
         EXPECT_EQ(s.strip_map, (std::vector<std::vector<std::uint8_t>>{{1, 2}, {}, {0x91}}));
       }},
      {"0xF8 row below 128", Cat({0xF8, 104}, Codes(0, 50)),
       [](const DspState& s) { EXPECT_TRUE(s.rows.at(104).count_ok); }},
      {"0xF8 row from 128", Cat({0xF8, 130}, Codes(100, 105)),
       [](const DspState& s) {
         // Rows from 128 on expect 105 codes and lower ones 50. A wrong count only clears this
         // flag; it is not a protocol error.
         EXPECT_TRUE(s.rows.at(130).count_ok);
         EXPECT_EQ(s.rows.at(130).codes.size(), 105u);
       }},
      {"0xF8 other count", Cat({0xF8, 130}, Codes(0, 50)),
       [](const DspState& s) { EXPECT_FALSE(s.rows.at(130).count_ok); }},
      {"0xF9 column", Cat(Cat({0xF9, 3}, Codes(0, 50)), {0xF9, 4, 1}),
       [](const DspState& s) {
         EXPECT_TRUE(s.columns.at(3).count_ok);
         EXPECT_FALSE(s.columns.at(4).count_ok);
       }},
  };
  for (const Case& c : cases) {
    const DspRecorder r = Record(c.stream);
    EXPECT_TRUE(r.state().protocol_errors.empty()) << c.name;
    EXPECT_EQ(r.state().stream_bytes, static_cast<long>(c.stream.size())) << c.name;
    c.check(r.state());
  }
}

TEST(DspRecorder, ProtocolErrorsResyncOnTheNextHeader) {
  struct Case {
    const char* name;
    std::vector<int> stream;
    const char* error;
  };
  // Each stream must give exactly one error. Stray bytes are reported once and skipped up to the
  // next header: 7 is named and 8 is not, and the two bytes behind the unknown header add nothing.
  // The checks after the loop use these entries by position.
  const Case cases[] = {
      {"fixed length cut by the end of DSP mode", {0xFD, 1, 2, 3}, "command 253 cut after 3 data bytes"},
      {"strip map cut by a header", {0xF6, 0, 5, 1, 0xEF, 0xFA, 1, 2, 3, 4}, "strip map cut after 4 bytes"},
      {"unknown header", {0xFE, 1, 2, 0xFA, 1, 2, 3, 4}, "unknown header 254"},
      {"data outside a command", {7, 8, 0xFA, 1, 2, 3, 4}, "byte 7 outside a command"},
  };
  for (const Case& c : cases) {
    const DspRecorder r = Record(c.stream);
    EXPECT_EQ(r.state().protocol_errors, std::vector<std::string>{c.error}) << c.name;
  }
  // After each error the next header is read again.
  EXPECT_EQ(Record(cases[1].stream).state().four_bytes, (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(Record(cases[2].stream).state().four_bytes, (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(Record(cases[3].stream).state().four_bytes, (std::array<int, 4>{1, 2, 3, 4}));
  // A gain block ends with DSP mode; the strip map of a cut stream never applies.
  EXPECT_TRUE(Record({0xF6, 0, 5, 1, 0xEF}).state().strip_map.empty());
  // Unlike a strip map, which needs its 0xED, a column has no end mark and is stored when the
  // stream ends.
  EXPECT_EQ(Record(Cat({0xF9, 3}, Codes(0, 50))).state().columns.size(), 1u);
}

TEST(DspRecorder, RegistersFramesAndTheDump) {
  InterfaceBoard board(InterfaceBoard::Parse("board 0.0 PW8D\nboard 0.1 GN8D\nboard 0.2 QY8"));
  // A register write is two transfers: the value to address 0, then the target. Bit 7 of a preamp
  // value is the phantom flag, so 250 is dumped as code 122 and flag 1.
  Transfer(board, 122 + 128, 0);  // a preamp code equal to a query code, with phantom
  Transfer(board, 3, 2);
  // Five writes to the same target build up one digital input line, in the order they arrive.
  for (int v : {40, 230, 0, 64, 128}) {  // a digital input
    Transfer(board, static_cast<std::uint8_t>(v), 0);
    Transfer(board, 17, 2);
  }
  Transfer(board, 128 + 20, 0);  // output 9 off, source 20
  Transfer(board, 9, 2);
  Transfer(board, 5, 0);
  Transfer(board, 79, 2);  // no slot: kept, no crash
  // The monitor pair goes to address 6: 148 is stored as 20, while 149 is kept as sent.
  Transfer(board, 20 + 128, 6);
  Transfer(board, 149, 6);
  std::vector<int> block = {0xFC, 12};
  for (int i = 2; i < 43; ++i) block.push_back(i);
  // The third byte tells the two blocks apart: 0xE8 marks a geq block, anything else here a
  // channel block. Both are 43 bytes long, and the dump leaves out the leading bytes, two for a
  // channel and three for a geq.
  std::vector<int> geq = {0xFC, 12, 0xE8};
  for (int i = 3; i < 43; ++i) geq.push_back(i < 34 ? 25 : 0);
  for (const auto* b : {&block, &geq}) {
    int sum = 0;
    for (int v : *b) {
      Transfer(board, static_cast<std::uint8_t>(v), 7);
      sum += v;
    }
    Send(board, {sum & 0x7F, 0xFF});
    EXPECT_EQ(ShortRead(board, 99), 253);
  }
  Transfer(board, 28, 3);
  for (int b : {0xF7, 140, 20, 1, 0}) Transfer(board, static_cast<std::uint8_t>(b), 0);
  Transfer(board, 29, 3);

  const DspState& s = board.dsp_state();
  // Counts the transfers of preamp, digital input, output, empty slot and monitor pair. Command
  // blocks and DSP stream bytes are not register writes.
  EXPECT_EQ(s.register_writes, 2 + 10 + 2 + 2 + 2);
  EXPECT_EQ(s.stream_bytes, 5);
  EXPECT_EQ(s.monitor_pair, (std::array<int, 2>{20, 149}));
  EXPECT_EQ(s.channel_blocks.at(12).size(), 43u);
  EXPECT_EQ(s.geq_blocks.at(12)[3], 25);
  const std::string dump = board.DspDump();
  for (const char* line : {"preamp 0.3 122 1\n", "digital 0.17: 40 230 0 64 128\n", "output 0.9 20 1\n",
                           "board 0.79: 5\n", "monitor 20 149\n", "route 140 148 0\n", "stream_bytes 5\n",
                           "protocol_errors 0\n"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << dump;
  EXPECT_NE(dump.find("channel 12: 2 3 4"), std::string::npos) << dump;
  EXPECT_NE(dump.find("geq 12: 25 25"), std::string::npos) << dump;
}

TEST(FlashTunnel, GroupsProtectionAndVerify) {
  InterfaceBoard board(InterfaceBoard::Parse("board 0.1 QB8"));
  // Closes any open command first, then opens the tunnel to address 8, slot 1. From the 253 answer
  // on, bytes to address 7 are SPI groups and not commands, until the closing pair.
  Send(board, {0xFE, 0xFF, 0xFE, 8, 0xAA, 0x55});
  EXPECT_EQ(ReplyByte(board), 253);
  auto status = [&] {
    Send(board, {24, 5, 255});
    const int s = ReplyByte(board);
    Send(board, {2, 255});
    return s;
  };
  // The flash drops its write enable after each program, so it is set again every time. Opcode and
  // address span two groups: 2, 0, 1, then 0x10. Two data bytes follow, which leaves 0x112 erased
  // at 0xFF.
  auto program = [&](int value) {
    Send(board, {4, 6, 255, 2, 255});                    // write enable
    Send(board, {12, 2, 0, 1, 4, 0x10, 255, 255});       // page program at 0x000110
    Send(board, {8, value, value, 255, 2, 255, 255, 255});
  };
  program(0x3C);
  auto& memory = board.spi_flash(8);
  EXPECT_EQ(memory[0x110], 0x3C);
  EXPECT_EQ(memory[0x111], 0x3C);
  EXPECT_EQ(memory[0x112], 0xFF);
  EXPECT_EQ(status(), 0);  // write enable cleared by the program

  Send(board, {4, 6, 255, 2, 255});
  // Bit 1 of the status is the write enable. Writing the status register uses it up, so the next
  // read gives 0x9C and not 0x9E.
  EXPECT_EQ(status(), 2);
  Send(board, {9, 1, 0x9C, 255, 2, 255});  // protect
  EXPECT_EQ(status(), 0x9C);
  // Zero is the telling value: programming clears bits, so an unprotected 0x3C would become 0.
  program(0x00);
  EXPECT_EQ(memory[0x110], 0x3C);  // protected: unchanged

  // Read-back of one byte, then the CRC of the image area.
  Send(board, {12, 3, 0, 1, 24, 0x10, 0, 255});
  EXPECT_EQ(ReplyByte(board), 0x3C);
  Send(board, {2, 255});
  // CRC-16 with polynomial 0x8005, start 0xFFFF, top bit first. Assigning back to 16 bits drops
  // the bit shifted out.
  std::uint16_t crc = 0xFFFF;
  for (int i = 0; i < 512 * 1024; ++i) {
    crc = static_cast<std::uint16_t>(crc ^ (memory[i] << 8));
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1;
  }
  // The CRC goes out in three parts: bit 15, bits 14 to 8 moved up by one, and the low byte.
  // 0xA55A is sent as 1, 0x4A, 0x5A. The second attempt changes the low byte only, which is enough
  // for 254.
  Send(board, {12, 3, 0, 0, 32, (crc >> 15) & 1, (crc >> 7) & 0xFE, crc & 0xFF});
  EXPECT_EQ(ReplyByte(board), 253);
  Send(board, {12, 3, 0, 0, 32, (crc >> 15) & 1, (crc >> 7) & 0xFE, (crc + 1) & 0xFF});
  EXPECT_EQ(ReplyByte(board), 254);
  Send(board, {0xFE, 0xFF});
  EXPECT_EQ(board.log().back(), "flash tunnel closed");
  // No flash behind an empty slot: no answer.
  Send(board, {0xFE, 16, 0xAA, 0x55});
  EXPECT_EQ(ReplyByte(board), 0);
}

// A board restarted on a verified image reports its trailer's version; the image area is
// copied out when the tunnel closes.
TEST(FlashTunnel, VerifiedImageGivesTheTrailersVersion) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("sim_flash_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  InterfaceBoard board(InterfaceBoard::Parse("board 0.2 QB8 memory 9 version 3.4\n"
                                             "effects 5 qb8zr version 1.0.0\n"
                                             "flash_dump " + folder.string() + "\n"));
  // Address 16 is slot 2 and 40 is effects board 5, again slot times 8.
  for (const int address : {16, 40}) {
    auto& memory = board.spi_flash(address);
    ASSERT_FALSE(memory.empty()) << address;
    const std::uint8_t trailer[4] = {23, 2, 5, 1};
    // The trailer fills the last four bytes of the image, so it must be written before the CRC is
    // computed over it.
    std::copy(trailer, trailer + 4, memory.begin() + 512 * 1024 - 4);
    std::uint16_t crc = 0xFFFF;
    for (int i = 0; i < 512 * 1024; ++i) {
      crc = static_cast<std::uint16_t>(crc ^ (memory[i] << 8));
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1;
    }
    Send(board, {0xFE, 0xFF, 0xFE, address, 0xAA, 0x55});
    EXPECT_EQ(ReplyByte(board), 253);
    Send(board, {12, 3, 0, 0, 32, (crc >> 15) & 1, (crc >> 7) & 0xFE, crc & 0xFF});
    EXPECT_EQ(ReplyByte(board), 253);
    // The copy is written on closing, so the file can be read only after this.
    Send(board, {0xFE, 0xFF});
    std::ifstream copy(folder / ("flash_" + std::to_string(address) + ".bin"), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(copy), {}};
    ASSERT_EQ(bytes.size(), 512u * 1024u);
    EXPECT_EQ(bytes.back(), 1);
  }
  EXPECT_EQ(board.config().racks[0][2].version[0], 2);
  EXPECT_EQ(board.config().racks[0][2].version[1], 5);
  const int* effects = board.config().effects[5].version;
  EXPECT_EQ(effects[0] * 100 + effects[1] * 10 + effects[2], 251);
  std::filesystem::remove_all(folder);
}

// Switched off in the middle of a flash tunnel, the interface comes back taking commands;
// the flash keeps what was written.
TEST(FlashTunnel, SwitchedOffInterfaceForgetsTheTunnel) {
  InterfaceBoard board(InterfaceBoard::Parse("board 0.1 QB8 memory 4 version 3.2"));
  Send(board, {0xFE, 0xFF, 0xFE, 8, 0xAA, 0x55});
  EXPECT_EQ(ReplyByte(board), 253);
  // Written straight into the memory, so the later check shows that the contents survive the power
  // cycle.
  board.spi_flash(8)[5] = 0x12;
  board.Apply("present no");
  board.Apply("present yes");
  Send(board, {0xFF, 0xFA, 0x08, Sum7({0xFA, 0x08}), 0xFF});
  EXPECT_EQ(ShortRead(board, 99), 4);
  EXPECT_EQ(board.spi_flash(8)[5], 0x12);
  EXPECT_EQ(board.log().back(), "confirmed FA 08");
}

TEST(Config, EffectsLevelsAreLittleEndianFloats) {
  InterfaceBoard board(InterfaceBoard::Parse("effects 3 rk8\neffects_levels 3 1 0 1.0 -0.5"));
  // 1.0 is 0x3F800000 and -0.5 is 0xBF000000, stored lowest byte first under kind 1, instance 0.
  EXPECT_EQ(board.config().effects[3].values.at({1, 0}),
            (std::vector<int>{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xBF}));
}

// A kind's values given for every instance answer each instance without values of its own;
// a read past the values given answers 0.
TEST(Config, EffectsValuesOfAKindAnswerItsOtherInstances) {
  InterfaceBoard board(InterfaceBoard::Parse("effects 3 rk8\neffects_values 3 2 * 7 8\neffects_values 3 2 1 5"));
  sim::EffectsBoard& fx = board.config().effects[3];
  const auto read = [&](int kind, int instance) {
    // Value read: kind, instance, count, each value sent as value + 1.
    const sim::EffectsReply r = fx.Command({0xF8, 24, std::uint8_t(kind + 1), std::uint8_t(instance + 1), 4});
    return r.items.empty() ? std::vector<int>{} : r.items[0];
  };
  EXPECT_EQ(read(2, 0), (std::vector<int>{7, 8, 0}));
  EXPECT_EQ(read(2, 3), (std::vector<int>{7, 8, 0}));
  // An instance with values of its own does not fall back to the shared ones, not even past its
  // end: the second value is 0 and not 8.
  EXPECT_EQ(read(2, 1), (std::vector<int>{5, 0, 0}));
  EXPECT_EQ(read(1, 0), (std::vector<int>{0, 0, 0}));
  EXPECT_THROW(InterfaceBoard::Parse("effects_values 3 2 ** 1"), std::runtime_error);
}

TEST(Config, MistakesNameTheLine) {
  // Each text is a whole configuration of one line, so the message must quote that line in full.
  // The last two give a low bound above the high one and a missing high bound.
  for (const char* text : {"boards 0.1 PW8D", "board 2.1 PW8D", "board 0.1 XX", "partner maybe",
                           "register 300 1", "fault sometimes", "dsp id", "effects_levels 3 1 0 loud",
                           "meter_ramp 1 200 100", "meter_ramp 1 90"}) {
    try {
      InterfaceBoard::Parse(text);
      ADD_FAILURE() << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(InterfaceBoard::ParseFile("/nonexistent/rack.sim"), std::runtime_error);
}

}  // namespace
}  // namespace sim
