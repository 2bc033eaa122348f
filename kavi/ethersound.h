#pragma once

// EtherSound register access through the interface board.
//
// The interface board owns the local EtherSound device and relays requests to the other
// devices of the network, addressed by their 16-bit id (register 247). One request carries
// one to four commands; every command is (kind, operation, count, register[, id][, values])
// with each byte escaped by Es_PutValue, and the request goes out on address 7 as
// 0xF7, header, bytes, sum & 0x7F, 0xEF [, 0xFF when the length is not a multiple of 4].
// The reply is a full reply frame whose item 0 holds the 16-bit answers as (high, low)
// byte pairs, dealt out to the commands in order.
//
// The pending request is one static buffer: calls must never interleave (host GUI thread).

#include <cstdint>

namespace kavi {

// Command kinds.
enum EsKind : int {
  kEsWriteLocal = 0,
  kEsReadLocal = 1,
  kEsWriteId = 16,
  kEsWriteIdMany = 24,
  kEsReadId = 32,
  kEsReadIdMany = 40,
};

// Operation codes.
enum EsOperation : int {
  kEsOpRead = 1,
  kEsOpWrite = 2,
  kEsOpWriteReturn = 3,
  kEsOpSemaphoreRequest = 4,
  kEsOpMailbox = 63,
  kEsOpBroadcast = 64,
  kEsOpWriteById = 80,
  kEsOpRoe = 248,
  kEsOpAssignByMac = 253,
  kEsOpReadById = 254,
};

inline constexpr int kEsHeader = 0x41;
inline constexpr int kEsHeaderAviom = 0x45;
inline constexpr int kEsMaxCommands = 4;
inline constexpr int kEsMaxValues = 256;
inline constexpr int kEsMaxBytes = 1026;

// Registers with a meaning of their own.
inline constexpr int kEsRegSemaphore = 236;
inline constexpr int kEsRegMacTarget = 237;
inline constexpr int kEsRegSearch = 240;
inline constexpr int kEsRegFirmware = 252;
inline constexpr int kEsRegVersion = 253;
inline constexpr int kEsRegType = 254;

// Operations that answer `count` values; every other operation answers one.
bool Es_AnswersCount(int operation);

// What a request brought back, per command.
struct Es_Result {
  std::int32_t command_count = 0;
  std::uint8_t kinds[kEsMaxCommands] = {};
  std::uint8_t operations[kEsMaxCommands] = {};
  std::int32_t value_counts[kEsMaxCommands] = {};
  std::int32_t values[kEsMaxCommands][kEsMaxValues] = {};
};

// Appends one command to the pending request; `values` holds `count` 16-bit values for the
// write kinds (0, 16, 24). A count of 256 goes into the frame as 0. Returns the number of
// pending commands, or -1 (four pending, no room, too many values, or a bad count); a
// refused command leaves the request as it was.
int Es_Request_Build(int kind, int operation, int id, int reg, int count,
                     const std::int32_t* values = nullptr);
// Sends the pending request with header 0x41 (0x45) and deals the answers out into
// `result`. Returns the reply result (0 success). The request is emptied in every case.
int Es_Send(Es_Result& result);
int Es_Send_AVIOM(Es_Result& result);
// Drops the pending request without sending it.
void Es_Request_Clear();
int Es_PendingCommands();

// EtherSound is present while the firmware table entry (0, 0) is above 0.
bool Es_Present();

// Register of the local device: value, or -1 (EtherSound absent or no valid reply).
int Es_Read(int reg);
// 0, or -1 (also when EtherSound is absent: nothing is sent then).
int Es_Write(int reg, int value);
// 1 read / 2 write of 2^b consecutive registers (b 0..8) into or from `values`; 1 success,
// 0 failure. A read copies only the values that came back.
int CommandES2(int direction, int reg, int b, std::uint16_t* values);

// Request of semaphore bit b: 1 granted, 0 refused.
int Es_SemaphoreBit(int b);
// 1 take, 0 release; returns the semaphore flag afterwards.
int Es_Semaphore(int take);
bool Es_SemaphoreHeld();

// By-id operations need the semaphore; without it they fail and send nothing.
int Es_ReadId(int id, int reg);
int Es_WriteId(int id, int reg, int value);
int Es_WriteBroadcast(int reg, int value);
// Search of a device not yet marked whose register `reg` holds `key`: 1 found (its MAC and
// id land in local registers 227..229 and 231/232), 0 none, -1 semaphore not held.
int Es_Roe(int reg, int ignored, int key);
// Writes `reg` of the device whose MAC address is (mac1, mac2, mac3): 0, or -1.
int Es_WriteMacAdress(int mac1, int mac2, int mac3, int reg, int value);
// Register 252 of the local device, also kept in firmware table entries (0, 0) and (0, 1);
// -1 when five reads fail.
int FirmwareRead();

int Es_Read_AVIOM(int reg);
bool Reco_AVIOM();
// 16 mono/stereo flags (1 = set) as two masks into register 128 of the AVIOM interface.
bool MonoStereo_AVIOM(const std::uint8_t* flags);

// Back to the state at load (tests): no pending request, semaphore flag 0.
void ResetEtherSoundForTest();

}  // namespace kavi
