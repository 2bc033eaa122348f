/*
 * Checks the bytes that the DSP commands, the board setters and the level readers put on the port,
 * down to the value and address of single transfers. Two ports take the place of the hardware: a
 * recording port that keeps the raw transfers, and a simulated rack that parses them into commands
 * and answers reads. A PortScope points kavi's port calls at one of them, so a test creates the
 * port, then the scope, then calls kavi. The link status set by StatusPut is shared state, and a
 * sender may stay silent because of it.
 */
#include "kavi/dsp_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "kavi/board_commands.h"
#include "kavi/link.h"
#include "tests/kavi/recording_port.h"
#include "tests/kavi/sim_port.h"

namespace kavi {
namespace {

using test::PortScope;
using test::RecordingPort;
using test::SimPort;
using test::Transfer;
using Bytes = std::vector<std::uint8_t>;

// From offset 4 on, each byte holds its own offset. The run 17, 25, 18, 26 in the expected
// processing block of StreamBytes therefore names the record offsets those bytes come from.
std::vector<std::uint8_t> ProcessRecord() {
  std::vector<std::uint8_t> r(53);
  std::iota(r.begin(), r.end(), 0);
  r[0] = 300 & 0xFF;  // first word 300: low part 44, high part 2
  r[1] = 300 >> 8;
  r[2] = r[3] = 0;
  return r;
}

struct StreamCase {
  const char* name;
  std::function<void()> send;
  Bytes stream;  // header and data, as the DSP receives them
};

TEST(DspCommands, StreamBytes) {
  const auto record = ProcessRecord();
  const float mix_levels[3] = {-100, 40, 0};
  const float mix_level = -3.25f;
  // The patch source and the delay travel as the low 7 bits, then the high bits: 300 and 5 add up
  // to 305 = 2 x 128 + 49, sent as 49, 2. Source 2000 is held at 1023, sent as 127, 7. A level of
  // -6 dB becomes 180 - 12 = 168, and 50 dB stops at 240.
  const StreamCase cases[] = {
      {"test sine", [] { DSP_sinus(1); }, {252, 1}},
      {"ballistics", [] { DSP_Balistique(90, 2.2f, 1000.5f); }, {244, 80, 2, 1000 & 0xFF}},
      {"ballistics below every step", [] { DSP_Balistique(50, 0.25f, 55); }, {244, 0, 0, 0}},
      {"output patch", [] { DSP_PatchOutKavi(3, 300, 5, -6.0f); }, {247, 3, 49, 2, 168}},
      {"output patch source limited to 10 bits", [] { DSP_PatchOutKavi(3, 2000, 0, 50); },
       {247, 3, 127, 7, 240}},
      {"delay", [] { DSP_Delay(4, 1000, 20000); }, {253, 4, 104, 7, 32, 28}},
      {"delay limited to 14 bits", [] { DSP_Delay(4, 40000, 0); }, {253, 4, 127, 127, 0, 0}},
      {"processing block", [&] { DSP_Process(2, record.data()); },
       {245, 2,  44, 2,  17, 25, 18, 26, 19, 27, 20, 28, 33, 34,
        35,  36, 49, 50, 48, 51, 52, 43, 44, 42, 46, 45, 0}},
      {"mix process", [&] { DSP_MixProcess(5, mix_levels, 3); }, {248, 5, 0, 240, 180}},
      {"mix to mix", [&] { DSP_MixMix(6, &mix_level, 1); }, {249, 6, 174}},
  };
  for (const auto& c : cases) {
    RecordingPort port;
    // Declared after the port, so it is destroyed first and does not outlive the object it points
    // to.
    PortScope scope(&port);
    c.send();
    OutPort(0, 6);  // back to normal mode
    Bytes stream;
    for (const auto& t : port.transfers) {
      // Address 0 carries the stream. The mode writes, 28 to address 3 and the closing 0 to
      // address 6, are filtered out here.
      if (t.address == 0) stream.push_back(t.value);
    }
    EXPECT_EQ(stream, c.stream) << c.name;
    // The mode write has to come before the first stream byte, which the filtered stream alone
    // would not show.
    EXPECT_EQ(port.transfers.front(), (Transfer{28, 3})) << c.name;

    // The simulated DSP parses the same command.
    SimPort sim("");
    PortScope sim_scope(&sim);
    c.send();
    OutPort(0, 6);
    // An ASSERT, because the next line indexes the list and must not run when nothing was parsed.
    ASSERT_EQ(sim.board.dsp_commands().size(), 1u) << c.name;
    const auto& parsed = sim.board.dsp_commands()[0];
    EXPECT_EQ(parsed.header, c.stream[0]) << c.name;
    EXPECT_EQ(parsed.data, Bytes(c.stream.begin() + 1, c.stream.end())) << c.name;
  }
}

// A gain block carries no length, so the parser learns its end from the next header. Gain codes
// stop at 240, below the smallest header used in these tests, 244, which keeps the two apart.
TEST(DspCommands, GainBlocksEndAtTheNextHeader) {
  SimPort sim("");
  PortScope scope(&sim);
  const float levels[2] = {0, 10};
  DSP_MixMix(1, levels, 2);
  DSP_sinus(0);
  OutPort(0, 6);
  ASSERT_EQ(sim.board.dsp_commands().size(), 2u);
  EXPECT_EQ(sim.board.dsp_commands()[0], (sim::DspCommand{249, {1, 180, 200}}));
  EXPECT_EQ(sim.board.dsp_commands()[1], (sim::DspCommand{252, {0}}));
}

TEST(DspCommands, GainCodes) {
  // The code is trunc(2 x dB) + 180, held between 0 and 240. For -0.75 dB, -1.5 truncates to -1
  // and gives 179; for -100 dB, -20 is raised to 0.
  for (auto [db, code] : {std::pair{-100.0f, 0}, {-90.0f, 0}, {0.0f, 180}, {-0.75f, 179},
                          {30.0f, 240}, {40.0f, 240}}) {
    EXPECT_EQ(Gain_ToCode(db), code) << db;
  }
}

struct RegisterCase {
  const char* name;
  std::function<void()> send;
  std::vector<Transfer> transfers;
};

TEST(BoardSettings, RegisterWrites) {
  // A pair is value, then address. The data goes to address 0 first, then the select byte slot x 8
  // + channel: slot 2, channel 3 gives 19. For PW8D and GN8D the first argument picks the select
  // address, 2 for 0 and 1 for 1. QY8 repeats its select after each of the gain and the three
  // 6-bit fields, lowest field first.
  const RegisterCase cases[] = {
      {"PW8D top gain, linked", [] { SendPW(0, 2, 3, 64.5f, 1); }, {{128 + 103, 0}, {19, 2}}},
      {"PW8D below range, partner", [] { SendPW(1, 1, 0, -30, 0); }, {{60, 0}, {8, 1}}},
      {"PW8D 1.5 dB step", [] { SendPW(0, 0, 0, -25.5f, 0); }, {{124, 0}, {0, 2}}},
      {"GN8D", [] { SendGN(1, 4, 2, 77); }, {{77, 0}, {34, 1}}},
      {"GN8D local", [] { SendGN(0, 4, 2, 77); }, {{77, 0}, {34, 2}}},
      {"QY8 fields", [] { SendQY(3, 1, 2.5f, (3 << 12) | (2 << 6) | 1); },
       {{92, 0}, {25, 2}, {1, 0}, {25, 2}, {2, 0}, {25, 2}, {3, 0}, {25, 2}}},
      {"QY8 gain clamped high", [] { SendQY(0, 0, 30, 0); },
       {{255, 0}, {0, 2}, {0, 0}, {0, 2}, {0, 0}, {0, 2}, {0, 0}, {0, 2}}},
      {"QY8 gain clamped low", [] { SendQY(0, 0, -10, 0); },
       {{0, 0}, {0, 2}, {0, 0}, {0, 2}, {0, 0}, {0, 2}, {0, 0}, {0, 2}}},
  };
  for (const auto& c : cases) {
    RecordingPort port;
    PortScope scope(&port);
    c.send();
    EXPECT_EQ(port.transfers, c.transfers) << c.name;
  }
}

TEST(BoardSettings, KX8DFrameFromTheTemplate) {
  std::uint8_t record[16] = {};
  record[0] = 0x2A;
  record[8] = 0x11;
  // Three 6-bit fields packed into 0x5261 and stored low byte first, so record[12] is 0x61 and
  // record[13] is 0x52. The frame carries them highest field first, as 5, 9, 33.
  const std::uint32_t value = (5 << 12) | (9 << 6) | 33;
  record[12] = value & 0xFF;
  record[13] = (value >> 8) & 0xFF;
  record[14] = (value >> 16) & 0xFF;
  std::uint8_t frame[43];
  SendKX_Frame(5, 1, record, frame);
  const Bytes expected = {252, 41, 0,  18, 14, 0,  11, 31, 8,  14, 0,  11, 5,  9,  33,
                          0x11, 4, 10, 4,  19, 4,  39, 4,  47, 4,  52, 4,  65, 4,  78,
                          4,   85, 16, 16, 16, 16, 16, 16, 16, 16, 0,  0,  0x2A};
  EXPECT_EQ(Bytes(frame, frame + 43), expected);

  RecordingPort port;
  PortScope scope(&port);
  port.short_read = [](std::uint8_t code) { return code == 99 ? 254 : 0; };
  EXPECT_EQ(SendKX(5, 1, record), 0);
  const Bytes commands = port.Commands();
  // Four bytes follow the frame. The first is the frame's sum cut to 7 bits: 1061 & 0x7F = 37.
  ASSERT_EQ(commands.size(), 43u + 4u);
  EXPECT_EQ(Bytes(commands.begin(), commands.begin() + 43), expected);
  const int sum = std::accumulate(expected.begin(), expected.end(), 0);
  EXPECT_EQ(commands[43], sum & 0x7F);
  EXPECT_EQ(commands[44], 0xFF);
}

TEST(BoardSettings, ConfigWriteIsConfirmedAndReturnsZero) {
  RecordingPort port;
  PortScope scope(&port);
  // Reads of code 99 would yield 7, yet the call must return 0, so that reply is not handed to the
  // caller.
  port.short_read = [](std::uint8_t code) { return code == 99 ? 7 : 0; };
  EXPECT_EQ(DSP_ConfigWriteKavi(2, 7, 9), 0);
  EXPECT_EQ(port.Commands(), (Bytes{252, 16, 7, 9, (252 + 16 + 7 + 9) & 0x7F, 0xFF, 254, 255}));
}

TEST(LevelMeasurement, StreamAndLevels) {
  SimPort sim("dsp audio_level 3");
  PortScope scope(&sim);
  StatusPut(1);
  // Starting at -1 makes an output that was never written fail the comparisons below.
  float out1 = -1, out2 = -1;
  // A null pointer leaves out that point. With one output given it receives the level itself; with
  // both, the second receives the difference.
  DSP_MesureAudio(9, 300, nullptr, &out2);
  EXPECT_FLOAT_EQ(out2, 3.0f);  // reply 123
  ASSERT_EQ(sim.board.dsp_commands().size(), 1u);
  const Bytes expected = {95, 300 & 0x7F, 300 / 128, 7, 52, 7, 52, 7, 52, 7, 52,
                          0,  0,          0,         0, 0,  0, 0,  0, 0,  0, 0,
                          0,  0,          11,        0};
  EXPECT_EQ(sim.board.dsp_commands()[0], (sim::DspCommand{245, expected}));
  sim.board.Apply("dsp audio_level 9.02");  // 4 steps above
  DSP_MesureAudio(9, 300, &out1, nullptr);
  EXPECT_NEAR(out1, 9.02f, 0.01f);
  DSP_MesureAudio(9, 300, &out1, &out2);
  EXPECT_FLOAT_EQ(out2, 0.0f);  // the difference of the two points
  const auto& confirmed = sim.board.commands();
  ASSERT_GE(confirmed.size(), 2u);
  EXPECT_EQ(confirmed[0].bytes, (Bytes{0xF9, 72, 469 & 0x7F, 469 >> 7}));
}

TEST(LinkMeters, ReadVumeterTakesTheLinkAndReadsTheMeters) {
  SimPort sim("link_meter 0 255\nlink_meter 1 128\nlink_meter 2 1\nlink_meter 3 0");
  PortScope scope(&sim);
  // Whatever the status was before, the call must take the link and end in the INIT status.
  for (const int before : {KAVI_STATUS_OFFLINE, KAVI_STATUS_NO_SYSTEM, KAVI_STATUS_LOCAL}) {
    StatusPut(before);
    std::int32_t out[4] = {-1, -1, -1, -1};
    EXPECT_EQ(ReadVumeter(out, 4), 4);
    EXPECT_EQ(Status(), KAVI_STATUS_INIT) << before;
    // 0 dB, -5.99 dB, -48.1 dB, nothing: trunc(2 x dB) + 180.
    EXPECT_EQ(std::vector<std::int32_t>(out, out + 4), (std::vector<std::int32_t>{180, 169, 84, 0}))
        << before;
  }
  // A silent interface times out into NO SYSTEM and reads the floor.
  sim.board.Apply("present no");
  std::int32_t out[2] = {-1, -1};
  EXPECT_EQ(ReadVumeter(out, 2), 2);
  EXPECT_EQ(Status(), KAVI_STATUS_NO_SYSTEM);
  EXPECT_EQ(out[0], 0);
  // The return value is the number of meters asked for, even with no buffer and a silent
  // interface.
  EXPECT_EQ(ReadVumeter(nullptr, 3), 3);
}

TEST(DspCommands, OfflineSendsNothing) {
  RecordingPort port;
  PortScope scope(&port);
  StatusPut(4);
  DSP_sinus(1);
  SendPW(0, 1, 1, 0, 0);
  std::uint8_t record[16] = {};
  SendKX(0, 0, record);
  // Reads are counted too, so even polling the port is ruled out in this status.
  EXPECT_EQ(port.reads + port.writes, 0);
}

}  // namespace
}  // namespace kavi
