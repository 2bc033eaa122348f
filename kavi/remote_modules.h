#pragma once

// The NEX remote-control boards of the EtherSound racks and the modules behind them.
//
// kavi writes a packet of 16-bit words into the mailbox of the board's EtherSound device
// (register 128, announced by 0x0801 in register 130), reads the status word back from
// register 132, and for requests asks for the answer (0x0802 in register 130) and reads it
// from register 129. Packet: (sequence << 8) | length, (group << 13) | (command << 8) |
// address, the data words, CRC-16/CCITT-FALSE of everything before it (high byte first).
// Every exchange is a by-id EtherSound request: the PC must hold the semaphore.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kavi/kavi_api.h"

#include "plugins/framework/nex_crc16.h"

namespace kavi {

// Result codes of the remote calls.
enum NexResult : int {
  COMMAND_NEX_OK = 0,
  COMMAND_NEX_STATUS_CHANGED = 1,
  COMMAND_NEX_ERROR = 2,
  COMMAND_NEX_CRC16_ERROR = 3,
  COMMAND_NEX_NumTELE = 4,
  COMMAND_NEX_BUSY_CH0 = 5,
  COMMAND_NEX_BUSY_CH1 = 6,
  COMMAND_NEX_EXCHANGE_FAILED = 7,
};

// Mailbox registers of the board's EtherSound device.
inline constexpr int kNexRegToBoard = 128;
inline constexpr int kNexRegFromBoard = 129;
inline constexpr int kNexRegControl = 130;
inline constexpr int kNexRegStatus = 132;
inline constexpr int kNexPacketWritten = 0x0801;
inline constexpr int kNexAnswerWanted = 0x0802;

// The length travels in the low byte of word 0: at most 255 words with the header and the
// check word.
inline constexpr int kNexMaxDataWords = 252;
inline constexpr int kNexRetries = 10;
inline constexpr int kNexReadyPolls = 100;

// CRC-16/CCITT-FALSE, shared with the plug-in descriptor generator.
using ::Nex_Crc16;
// The same over 16-bit words, each high byte first.
std::uint16_t Nex_Crc16Words(const std::uint16_t* words, std::size_t count);

// A whole packet: header words, data and check word.
std::vector<std::uint16_t> Nex_Packet_Build(int sequence, int group, int command, int address,
                                            const std::uint16_t* data, int count);
// Sends one packet and checks the status word: a result code.
int Nex_Packet_Send(int id, const std::vector<std::uint16_t>& packet, int sequence);
// Result code of a status word for a packet of that sequence number.
int Nex_StatusCheck(int status, int sequence);
bool Nex_WaitReady(int id);

// The board's last answer (refilled by every read).
struct Nex_Answer {
  int result = COMMAND_NEX_BUSY_CH0;
  std::uint16_t word0 = 0;
  std::uint16_t word1 = 0;
  int data_count = 0;
  std::uint16_t data[kNexMaxDataWords + 1] = {};
  std::uint16_t check = 0;
};
const Nex_Answer& Nex_Packet_Read(int id);
const Nex_Answer& Nex_LastAnswer();

// The sequence number the next packet takes (wraps at 256).
int Nex_NextSequence();
void Nex_SetSequenceForTest(int sequence);
// Sequence 0, no answer, no rack description (tests).
void ResetRemoteModulesForTest();

// The data words of a KX8D block (19 words from the 38 bytes of the table).
std::vector<std::uint16_t> Nex_Kx8dWords(int c, int flag, int d, const std::uint8_t* settings,
                                         const std::uint8_t* band_a, const std::uint8_t* band_b);

int RemoteVIRO_NEX(int id, int ignored, int first, int count, const std::uint8_t* levels,
                   const std::uint8_t* flags_a, const std::uint8_t* flags_b);
int RemoteKX8D_NEX(int id, int ignored, int address, int ignored2, int c, int flag, int d,
                   const std::uint8_t* settings, const std::uint8_t* band_a,
                   const std::uint8_t* band_b);
int RemoteQB8KX_Equ31_NEX(int id, int ignored, int address, const std::uint8_t* bands);

int Nex_Status_Read(int id);
int Nex_Status_Changed(int id);
int Nex_Status_Raz(int id);
// The rack description of the board's rack, or null. Overwritten by the next call.
const Nex_Rack_Description* reco_RackES(int id, int ignored);

}  // namespace kavi
