/*
 * Turns levels, steps and records into the bytes that the interface DSP and the converter boards
 * take. Stream and OutDsp send DSP commands byte by byte, Kavi_Send_CRC carries whole frames and
 * brings back a result, and OutPort writes a value to address 0 followed by a board address to 1
 * or 2. DSP commands here open with a byte of 244 or more, so numbers such as delays and sources
 * travel as 7-bit halves and gain codes end at 240. No state is kept between calls, but the byte
 * order inside a command is fixed.
 */
#include "kavi/dsp_commands.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kavi/frame.h"
#include "kavi/link.h"

namespace kavi {
namespace {

// Must stay in ascending order: StepBelow keeps the last match it meets, so an unsorted entry
// would win over a nearer one.
constexpr float kBallisticSteps[20] = {55,   65,   80,   100,  120,  150,  200,  250,  300,  400,
                                       500,  700,  1000, 1500, 2000, 3000, 4000, 6000, 8000, 10000};
constexpr float kHoldSteps[32] = {0.5f, 1,  1.5f, 2,  2.5f, 3,  3.5f, 4,  4.5f, 5,  6,
                                  7,    8,  9,    10, 11,   12, 13,   14, 15,   20, 25,
                                  30,   35, 40,   45, 50,   60, 80,   100, 150, 200};
// Indexed by SendPW in steps of 1.5 dB from -27 dB. The codes stay below 128, which leaves bit 7
// free for the link flag.
constexpr std::uint8_t kPw8dGains[64] = {
    60, 124, 58, 122, 62, 126, 57, 121, 61, 125, 59, 123, 63, 127, 40, 104,
    44, 108, 42, 106, 46, 110, 41, 105, 45, 109, 43, 107, 47, 111, 8,  72,
    12, 76,  10, 74,  14, 78,  9,  73,  13, 77,  11, 75,  15, 79,  32, 96,
    36, 100, 34, 98,  38, 102, 33, 97,  37, 101, 35, 99,  39, 103, 103, 103};
// Starting content of a KX8D frame. SendKX_Frame overwrites places 1, 12 to 15 and 42; the other
// bytes go out as they stand here.
constexpr std::uint8_t kKx8dTemplate[43] = {252, 0, 0,  18, 14, 0,  11, 31, 8,  14, 0,
                                            11,  0, 0,  0,  24, 4,  10, 4,  19, 4,  39,
                                            4,   47, 4, 52, 4,  65, 4,  78, 4,  85, 16,
                                            16,  16, 16, 16, 16, 16, 16, 0,  0,  0};

// The last step below the value, truncated and sent as one byte; 0 when none is below.
template <std::size_t N>
std::uint8_t StepBelow(const float (&steps)[N], float value) {
  float found = 0;
  for (const float step : steps) {
    // The comparison is strict, so a value equal to a step gets the step before it: an attack of
    // 120 gives 100, while 130 gives 120.
    if (step < value) found = step;
  }
  // The detour through a 32-bit integer matters: converting a float above 255 straight to a byte
  // is undefined in C++, whereas narrowing an integer keeps its low eight bits.
  return static_cast<std::uint8_t>(static_cast<std::int32_t>(found));
}

void Stream(std::initializer_list<int> bytes) {
  for (int b : bytes) OutDsp(static_cast<std::uint8_t>(b));
}

// Built byte by byte, so the record needs no alignment and the host's byte order plays no part.
// The top byte is widened to unsigned first, since shifting an int of 128 or more by 24 would
// reach the sign bit.
std::uint32_t LoadLe32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads one measuring point through a four-byte frame. The point is split into 7-bit halves, so
// 469 travels as 85 and 3. Four counts of the result are a factor of two, about 6.02 dB: 123 gives
// 3 dB and 127 about 9.02 dB.
float MeasuredLevel(int slot, int point) {
  const std::uint8_t command[4] = {0xF9, static_cast<std::uint8_t>(slot * 8),
                                   static_cast<std::uint8_t>(point & 0x7F),
                                   static_cast<std::uint8_t>(point >> 7)};
  const int r = Kavi_Send_CRC(4, command);
  return static_cast<float>((r - 123) * 20 * std::log10(2.0) / 4 + 3);
}

}  // namespace

int Gain_ToCode(float db) {
  const float limited = std::clamp(db, -90.0f, 30.0f);
  // The cast drops the fraction toward zero before 180 is added: -0.7 dB becomes -1.4, then -1,
  // then code 179. Anything strictly between -0.5 and +0.5 dB gives 180.
  return static_cast<int>(limited * 2) + 180;
}

void DSP_sinus(std::int32_t on) { Stream({252, on}); }

void DSP_Balistique(float attack, float hold, float release) {
  Stream({244, StepBelow(kBallisticSteps, attack), StepBelow(kHoldSteps, hold),
          StepBelow(kBallisticSteps, release)});
}

void DSP_PatchOutKavi(std::int32_t output, std::int32_t source, std::int32_t offset, float level) {
  // A DSP source number has 10 bits; more would put a header code into the stream.
  const int s = std::clamp(source + offset, 0, 1023);
  Stream({247, output, s & 0x7F, (s >> 7) & 0x7F, Gain_ToCode(level)});
}

std::int32_t DSP_ConfigWriteKavi(std::int32_t board, std::int32_t value1, std::int32_t value2) {
  const std::uint8_t command[4] = {252, static_cast<std::uint8_t>(board * 8),
                                   static_cast<std::uint8_t>(value1),
                                   static_cast<std::uint8_t>(value2)};
  // The result is dropped, so the 0 returned below tells nothing about whether the board answered.
  Kavi_Send_CRC(4, command);
  return 0;
}

void DSP_Delay(std::int32_t channel, std::int32_t delay1, std::int32_t delay2) {
  // Delays have 14 bits: two 7-bit halves, never a header code.
  const int d1 = std::clamp(delay1, 0, 0x3FFF);
  Stream({253, channel, d1 & 0x7F, d1 / 128, delay2 & 0x7F, (delay2 >> 7) & 0x7F});
}

// Reorders a record into 24 bytes: two from the leading number, eight from places 17 to 20 and 25
// to 28 interleaved, then fourteen single places. The highest place read is 52, so the record must
// hold at least 53 bytes.
void DSP_ProcessBytes(const std::uint8_t* r, std::uint8_t out[24]) {
  const std::uint32_t w = LoadLe32(r);
  int n = 0;
  out[n++] = static_cast<std::uint8_t>(w & 0x7F);
  std::uint8_t high = static_cast<std::uint8_t>(w / 128);
  for (int k = 0; k < 4; ++k) {
    out[n++] = high;
    out[n++] = r[17 + k];
    // Held back for one round, so each byte from 25 on follows its partner from 17 on: the order
    // is 17, 25, 18, 26 and so forth, and place 28 is written after the loop.
    high = r[25 + k];
  }
  out[n++] = high;
  for (int i : {33, 34, 35, 36, 49, 50, 48, 51, 52, 43, 44, 42, 46, 45}) out[n++] = r[i];
}

void DSP_Process(std::int32_t channel, const std::uint8_t* record) {
  std::uint8_t bytes[24];
  DSP_ProcessBytes(record, bytes);
  OutDsp(245);
  OutDsp(static_cast<std::uint8_t>(channel));
  for (std::uint8_t b : bytes) OutDsp(b);
  // Closing byte of the block, which makes the command 27 bytes long: 245, the channel, 24 bytes
  // and this 0.
  OutDsp(0);
}

void DSP_MixProcess(std::int32_t block, const float* levels, std::int32_t count) {
  Stream({248, block});
  // Only the low byte of the count is used, so 256 sends no levels at all. The count itself is not
  // part of the stream.
  for (int i = 0; i < (count & 0xFF); ++i) OutDsp(static_cast<std::uint8_t>(Gain_ToCode(levels[i])));
}

void DSP_MixMix(std::int32_t block, const float* levels, std::int32_t count) {
  Stream({249, block});
  for (int i = 0; i < (count & 0xFF); ++i) OutDsp(static_cast<std::uint8_t>(Gain_ToCode(levels[i])));
}

void DSP_MesureAudio(std::int32_t slot, std::int32_t point, float* out1, float* out2) {
  // Has the same layout and 27-byte length as a DSP_Process block for channel 95: the point stands
  // where the record's leading number goes, and four pairs, thirteen zeros, 11 and the closing 0
  // fill the rest.
  Stream({245, 95, point & 0x7F, point / 128});
  for (int i = 0; i < 4; ++i) Stream({7, 52});
  for (int i = 0; i < 13; ++i) OutDsp(0);
  Stream({11, 0});
  // The pause must stay between the block and the readings, which query what that block set going.
  TempoMicroSeconde(1500000);
  if (out2) *out2 = MeasuredLevel(slot, 469);
  if (out1) *out1 = MeasuredLevel(slot, 468);
  // With both pointers given, out2 ends as the difference between point 469 and point 468; with
  // out1 null it keeps the plain level.
  if (out1 && out2) *out2 -= *out1;
}

void SendPW(std::int32_t partner, std::int32_t board, std::int32_t channel, float gain,
            std::int32_t link) {
  const double limited = std::clamp(static_cast<double>(gain), -27.0, 64.5);
  // The clamp keeps the step within 0 to 61. A gain of 0 dB gives 27 * 2 / 3 = 18, which the table
  // turns into code 42.
  const int step = static_cast<int>((limited + 27) * 2 / 3);
  const int code = kPw8dGains[step > 63 ? 0 : step];
  // Only the lowest bit of link survives, as bit 7: code 42 with link 1 goes out as 170.
  OutPort(static_cast<std::uint8_t>(((link << 7) & 0xFF) + code), 0);
  // Eight channels per board: board 3, channel 5 is address 29. The value has to be on address 0
  // before this write.
  OutPort(static_cast<std::uint8_t>(board * 8 + channel), partner ? 1 : 2);
}

void SendGN(std::int32_t partner, std::int32_t board, std::int32_t channel, std::int32_t value) {
  OutPort(static_cast<std::uint8_t>(value), 0);
  OutPort(static_cast<std::uint8_t>(board * 8 + channel), partner ? 1 : 2);
}

void SendQY(std::int32_t board, std::int32_t channel, float gain, std::int32_t settings) {
  // The gain code is one byte: clamped, never wrapped.
  const int code = std::clamp(static_cast<int>(static_cast<double>(gain) * 10 + 67), 0, 255);
  const auto address = static_cast<std::uint8_t>(board * 8 + channel);
  OutPort(static_cast<std::uint8_t>(code), 0);
  // Sends three 6-bit fields, lowest first: settings 4227 goes out as 3, 2, 1. Each round begins
  // with the address write that belongs to the value before it, so the write after the loop
  // completes the third field.
  for (int field = 0; field < 3; ++field) {
    OutPort(address, 2);
    OutPort(static_cast<std::uint8_t>((settings >> (6 * field)) & 0x3F), 0);
  }
  OutPort(address, 2);
}

void SendKX_Frame(std::int32_t board, std::int32_t channel, const std::uint8_t* record,
                  std::uint8_t out[43]) {
  std::memcpy(out, kKx8dTemplate, sizeof kKx8dTemplate);
  // The low 18 bits travel as three 6-bit parts, highest first, the reverse of SendQY: 4227 fills
  // places 12 to 14 with 1, 2, 3. The record must hold at least 16 bytes.
  const std::uint32_t value = LoadLe32(record + 12);
  out[1] = static_cast<std::uint8_t>(board * 8 + channel);
  out[12] = static_cast<std::uint8_t>((value >> 12) & 0x3F);
  out[13] = static_cast<std::uint8_t>((value >> 6) & 0x3F);
  out[14] = static_cast<std::uint8_t>(value & 0x3F);
  out[15] = record[8];
  out[42] = record[0];
}

std::int32_t SendKX(std::int32_t board, std::int32_t channel, const std::uint8_t* record) {
  std::uint8_t frame[43];
  SendKX_Frame(board, channel, record, frame);
  return Kavi_Send_CRC(43, frame);
}

}  // namespace kavi
