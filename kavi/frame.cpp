/*
 * Builds escaped command frames, sends them over the port and turns the replies into lists of
 * values. Escaping keeps payload bytes below the codes that structure a frame, so a reader can
 * find separators and the end by value alone. Full replies are collected byte by byte from
 * nibbles, then decoded and checked against a 7-bit sum; short replies are a single code. The
 * information request and the board queries are built on these steps, and everything a reply holds
 * lives in the caller's record.
 */
#include "kavi/frame.h"

#include <algorithm>
#include <iterator>

#include "kavi/link.h"

namespace kavi {
namespace {

constexpr std::uint8_t kEndOfFrame = 0xEF;
constexpr std::uint8_t kItemSeparator = 0xEB;
constexpr std::uint8_t kEmptyItem = 0xED;
constexpr std::uint8_t kEscape = 0xEE;
constexpr std::uint8_t kBadEscape = 0xEC;

// Values up to 233 become 1..234; larger ones become 0xEE and a second byte. With offset 233, 234
// gives 0xEE, 1 and 255 gives 0xEE, 22; offset 232 gives 2 and 23. Capacity is tested for the
// first byte only, so the buffer needs one spare position beyond it for the second.
int PutEscaped(std::uint8_t* buffer, int position, int value, int capacity, int offset) {
  const int v = value & 0xFF;
  if (position >= capacity) return -1;
  if (v <= 233) {
    buffer[position] = static_cast<std::uint8_t>(v + 1);
    return position + 1;
  }
  buffer[position] = kEscape;
  buffer[position + 1] = static_cast<std::uint8_t>(v - offset);
  return position + 2;
}

void SendClosingPair() {
  OutPort(254, 7);
  OutPort(255, 7);
}

}  // namespace

int Kavi_PutValue(std::uint8_t* buffer, int position, int value, int capacity) {
  return PutEscaped(buffer, position, value, capacity, 233);
}

int Es_PutValue(std::uint8_t* buffer, int position, int value, int capacity) {
  return PutEscaped(buffer, position, value, capacity, 232);
}

int Kavi_Frame_Send(std::uint8_t* buffer, int length, Kavi_Reply_Record& reply, int mode) {
  std::uint8_t sum = 0;
  for (int i = 0; i < length; ++i) sum = static_cast<std::uint8_t>(sum + buffer[i]);
  // Masking to seven bits keeps the sum below 0xEB, so it cannot be mistaken for the terminator or
  // a separator.
  buffer[length] = sum & 0x7F;
  buffer[length + 1] = kEndOfFrame;
  for (int i = 0; i < length + 2; ++i) OutPort(buffer[i], 7);
  OutPort(0xFF, 7);

  if (mode == kFrameShortReply) {
    const int r = LecRap(99);
    // 253 means done without a value and leaves `reply` untouched, so a caller that reads
    // value[0][0] must preset it.
    if (r == 253) return 0;
    if (r == 254) return 254;
    if (r == 255) return 253;
    reply.count[0] = 1;
    reply.value[0][0] = r;
    return 0;
  }
  if (mode == kFrameFullReply) return Kavi_Reply_Read(reply);
  return kReplyNotAsked;
}

int Kavi_Reply_Byte() {
  if (Offline()) return 0;
  Port_Write(DataPort(), 99);
  int nibbles[2];
  for (int& nibble : nibbles) {
    // Address 5: control value 6.
    Port_Write(DataPort() + 2, 6);
    WaitAck(1);
    Port_Write(DataPort() + 2, 6 | 8);
    WaitAck(0);
    nibble = Port_Read(DataPort() + 1) & 0xF0;
  }
  // The low nibble arrives first: reads of 0xD0 and 0xF0 combine to 0x0D + 0xF0 = 253.
  return (nibbles[0] >> 4) + nibbles[1];
}

int Kavi_Reply_Read(Kavi_Reply_Record& reply) {
  // The extra position holds the byte that follows an error code when that code is the last one
  // allowed, at index 1026.
  std::uint8_t bytes[kReplyMaxBytes + 1];
  int n = 0;
  int error = 0;
  bool terminated = false;
  while (n < kReplyMaxBytes) {
    const auto b = static_cast<std::uint8_t>(Kavi_Reply_Byte());
    bytes[n++] = b;
    if (b == kEndOfFrame) {
      terminated = true;
      break;
    }
    if (b > kEndOfFrame) {
      error = b == 0xF1 ? 241 : b == 0xFA ? 250 : b == 0xFD ? 253 : 254;
      // The trailing byte is read to take it off the link; its value is not used.
      bytes[n++] = static_cast<std::uint8_t>(Kavi_Reply_Byte());  // the byte after the code
      break;
    }
  }
  // On an error code or a missing terminator the decoder is not run, so the counts in `reply` keep
  // what the caller had there.
  if (error) return error;
  if (!terminated) return kReplyOverflow;
  return Kavi_Reply_Decode(bytes, n, reply);
}

int Kavi_Reply_Decode(const std::uint8_t* bytes, int count, Kavi_Reply_Record& reply) {
  // Only the counts are cleared; values beyond an item's count are leftovers and must not be read.
  std::fill(std::begin(reply.count), std::end(reply.count), 0);
  // A reply that is only the terminator has no sum byte.
  if (count < 2) return kReplySumError;
  const int end = count - 2;  // bytes[end] is the sum, bytes[end + 1] the terminator
  int result = 0;
  int item = 0;
  int index = 0;
  std::uint8_t sum = 0;
  auto store = [&](int value) {
    if (index >= kReplyItemCapacity) return false;
    reply.value[item][index++] = value;
    reply.count[item] = index;
    return true;
  };
  for (int i = 0; i < end; ++i) {
    const std::uint8_t b = bytes[i];
    // The sum covers every byte before the sum byte, separators and escapes included. For 0x06,
    // 0xEE, 0x01 it is 0xF5, masked to 0x75, and the decoded item is 5, 234.
    sum = static_cast<std::uint8_t>(sum + b);
    if (b <= 0xEA) {
      if (!store(b - 1)) return kReplyOverflow;
    } else if (b == kItemSeparator) {
      // A fifth item has no room: the frame is not one we can hold.
      if (++item >= kReplyItems) return kReplyOverflow;
      index = 0;
    } else if (b == kEmptyItem) {
      reply.count[item] = 0;
    } else if (b == kEscape) {
      // An escape as the last byte has no partner; reading on would take the sum byte as data.
      if (i + 1 >= end) {
        result = kReplyError254;
        continue;
      }
      const std::uint8_t x = bytes[++i];
      sum = static_cast<std::uint8_t>(sum + x);
      // The inverse of Kavi_PutValue: 1..22 give 234..255. A larger byte is still stored, but the
      // reply ends as error 254.
      if (x > 22) result = kReplyError254;
      if (!store(x + 233)) return kReplyOverflow;
    } else if (b == kBadEscape) {
      result = kReplyError254;  // consumed; decoding goes on
    }
  }
  // An escape error found earlier takes precedence over a wrong sum.
  if (result == 0 && (sum & 0x7F) != (bytes[end] & 0x7F)) result = kReplySumError;
  return result;
}

int Kavi_Send_CRC(int length, const std::uint8_t* bytes) {
  // Offline nothing is sent and every reply reads 0: "done".
  if (length <= 0 || Offline()) return 0;
  int attempts = 0;
  int free_resends = 0;
  int result = 0;
  for (;;) {
    std::uint8_t sum = 0;
    for (int i = 0; i < length; ++i) {
      OutPort(bytes[i], 7);
      sum = static_cast<std::uint8_t>(sum + bytes[i]);
    }
    OutPort(sum & 0x7F, 7);
    OutPort(0xFF, 7);
    TempoMicroSeconde(200);
    // 253 and 254 both count as done. The sixth 252 is treated like any other failed reply.
    const int r = LecRap(99);
    // A board asking for the command again gets it, a bounded number of times.
    if (r == 252 && free_resends < kMaxFreeResends) {
      ++free_resends;
      continue;
    }
    if (r == 253 || r == 254) {
      result = 0;
      break;
    }
    result = r;
    // Only commands of five bytes or more are repeated after a failed reply, so a long one is sent
    // at most ten times (five free resends plus five attempts) and a short one at most six. The
    // last raw reply is returned.
    if (length >= 5 && ++attempts < kConfirmedAttempts) continue;
    break;
  }
  // Commands starting with 0xF8 are left without the closing pair.
  if (bytes[0] != 0xF8) SendClosingPair();
  return result;
}

int RequeteInfoDSP(int kind, std::int32_t* out, int start, int count) {
  // Kind 7 asks for no values, so any well-formed reply yields 1 and nothing is copied.
  if (kind == 7) count = 0;
  // Start and count travel in units of eight, remainders dropped: kind 2, start 16, count 24 gives
  // 0xF8, 0x43, 0x22.
  const std::uint8_t request[3] = {
      0xF8,
      static_cast<std::uint8_t>(0x40 | (count / 8)),
      static_cast<std::uint8_t>((kind << 4) | (start / 8)),
  };
  std::uint8_t sum = 0;
  for (const std::uint8_t b : request) {
    OutPort(b, 7);
    sum = static_cast<std::uint8_t>(sum + b);
  }
  OutPort(sum & 0x7F, 7);
  Kavi_Reply_Record reply;
  const int r = Kavi_Reply_Read(reply);
  int ok = 0;
  if (r == kReplyOk && count >= 0) {
    const int n = std::min(count, static_cast<int>(reply.count[0]));
    // Values that did arrive are copied even when there are too few, in which case the result is
    // still 0.
    if (out) std::copy(reply.value[0], reply.value[0] + n, out);
    ok = reply.count[0] >= count ? 1 : 0;
  }
  SendClosingPair();
  return ok;
}

bool Board_QueryId(int slot, std::int32_t* out) {
  // Slot 3 is addressed as 24. If the frame below fails, *out keeps the result of this first
  // command.
  const std::uint8_t query[2] = {0xFA, static_cast<std::uint8_t>(slot * 8)};
  *out = Kavi_Send_CRC(2, query);
  std::uint8_t frame[kFrameBufferSize] = {query[0], query[1]};
  Kavi_Reply_Record reply;
  reply.value[0][0] = 0;  // "done without value" means no board
  if (Kavi_Frame_Send(frame, 2, reply, kFrameShortReply) != 0) return false;
  *out = reply.value[0][0];
  return true;
}

bool Board_QueryInfo(int slot, std::int32_t* out) {
  std::uint8_t frame[kFrameBufferSize] = {0xFB, static_cast<std::uint8_t>(slot * 8)};
  const int length = Kavi_PutValue(frame, 2, 16);
  Kavi_Reply_Record reply;
  if (Kavi_Frame_Send(frame, length, reply, kFrameFullReply) != 0) return false;
  const int n = reply.count[0];
  // The fixed part takes 23 values; fewer would leave the fields below reading positions that
  // never arrived.
  if (n < 23) return false;
  const std::int32_t* v = reply.value[0];
  auto be32 = [&](int i) {
    // Shifting as unsigned keeps a first byte of 128 or more from overflowing a signed integer.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(v[i]) << 24) |
                                     (static_cast<std::uint32_t>(v[i + 1]) << 16) |
                                     (static_cast<std::uint32_t>(v[i + 2]) << 8) |
                                     static_cast<std::uint32_t>(v[i + 3]));
  };
  out[0] = v[0];
  out[1] = be32(1);
  for (int i = 0; i < 4; ++i) out[2 + i] = v[5 + i];
  out[6] = be32(9);
  out[7] = be32(13);
  out[8] = be32(17);
  out[9] = v[21] * 256 + v[22];
  out[10] = n - 23;
  // `out` has room for 32 trailing values after its 11 fixed words, so a longer tail is refused
  // before copying.
  if (out[10] > 32) return false;
  for (int i = 0; i < out[10]; ++i) out[11 + i] = v[23 + i];
  return true;
}

}  // namespace kavi
