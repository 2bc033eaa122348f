#pragma once

// Command frames to the boards (address 7) and their replies.
//
// Kavi_Command_Frame: command, board address, escaped payload, sum & 0x7F, 0xEF, then 0xFF.
// Kavi_Reply_Frame: escaped values (0xEB between items, 0xED an empty item), sum, 0xEF;
// or an error code above 0xEF followed by one more byte.

#include <cstdint>

namespace kavi {

// Positions of a command frame; parameter frames of the effects boards may be longer.
inline constexpr int kFrameCapacity = 1026;
inline constexpr int kParamFrameCapacity = 2410;
// A caller's frame buffer: the payload, a second escape byte, the sum and the 0xEF.
inline constexpr int kFrameBufferSize = kFrameCapacity + 3;

// Reply bytes read at most (indexes 0..1026).
inline constexpr int kReplyMaxBytes = 1027;
inline constexpr int kReplyItems = 4;
// An item can hold every value a whole frame carries.
inline constexpr int kReplyItemCapacity = 1026;

// Results of a send or a reply read.
enum ReplyResult : int {
  kReplyOk = 0,
  kReplySumError = 1,
  kReplyOverflow = 2,
  kReplyNotAsked = 238,
  kReplyError241 = 241,
  kReplyError250 = 250,
  kReplyError253 = 253,
  kReplyError254 = 254,
};

// Decoded reply; every caller keeps one on its stack.
struct Kavi_Reply_Record {
  std::uint8_t lead = 0;  // not touched by the decoder
  std::int32_t count[kReplyItems] = {};
  std::int32_t value[kReplyItems][kReplyItemCapacity] = {};
};

// Appends one escaped value at `position` (0..233 -> v+1; 234..255 -> 0xEE, v-233).
// Returns the new position, or -1 when `position` has reached `capacity`.
int Kavi_PutValue(std::uint8_t* buffer, int position, int value, int capacity = kFrameCapacity);
// The same for EtherSound requests, whose second escape byte is v-232.
int Es_PutValue(std::uint8_t* buffer, int position, int value, int capacity = kFrameCapacity);

enum FrameMode { kFrameNoReply = 0, kFrameShortReply = 1, kFrameFullReply = 4 };

// Sends bytes 0..length-1 of `buffer` as a frame (the sum and 0xEF are also stored behind
// them, so the buffer needs length + 2 bytes), then reads the reply the mode asks for.
// Mode 1: 0 (value, if any, in item 0), 254 done/refused, 253 refused; mode 4: the reply
// read's result; any other mode: 238. The closing pair is the caller's.
int Kavi_Frame_Send(std::uint8_t* buffer, int length, Kavi_Reply_Record& reply, int mode);

// Reads and decodes a full reply frame.
int Kavi_Reply_Read(Kavi_Reply_Record& reply);
// Decodes the bytes of a reply as read (the reading stops rules are the caller's).
int Kavi_Reply_Decode(const std::uint8_t* bytes, int count, Kavi_Reply_Record& reply);
// One reply byte (two nibbles on address 5); 0 offline.
int Kavi_Reply_Byte();

// Confirmed command: raw bytes, sum & 0x7F, 0xFF; short reply. Offline returns 0 ("done"),
// so callers test the status first.
int Kavi_Send_CRC(int length, const std::uint8_t* bytes);
// Free resends granted to a board that answers 252 before they count as attempts.
inline constexpr int kMaxFreeResends = 5;
inline constexpr int kConfirmedAttempts = 5;

// DSP information request; 1 when `count` values arrived (copied to out), else 0.
int RequeteInfoDSP(int kind, std::int32_t* out, int start, int count);

// Board queries of recognition. `out` of Board_QueryInfo needs kBoardInfoWords words.
inline constexpr int kBoardInfoWords = 11 + 32;
bool Board_QueryId(int slot, std::int32_t* out);
bool Board_QueryInfo(int slot, std::int32_t* out);

}  // namespace kavi
