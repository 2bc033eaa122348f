/*
 * Drives a rack's remote-control board by exchanging packets of 16-bit words through mailbox
 * registers. The module commands check their arguments, pack bytes into words and go through
 * SendRetried; the board requests go through SendOnce a single time. Both paths take a sequence
 * number, build the packet and judge the status word that comes back. Requests that expect data
 * then call Nex_Packet_Read, which waits, fetches the answer and checks its CRC. The sequence
 * counter, the last answer and the rack description are shared by all board ids, and callers get
 * references into the last two.
 */
#include "kavi/remote_modules.h"

#include <algorithm>

#include "kavi/ethersound.h"
#include "kavi/frame.h"

namespace kavi {
namespace {

int sequence = 0;
Nex_Answer answer;
Nex_Rack_Description rack;

// The group fills the top three bits of the second header word, so 7 is the largest that fits.
constexpr int kGroupModules = 7;
constexpr int kCommandViro = 16;
constexpr int kCommandBlock = 28;
constexpr int kGroupBoard = 0;
constexpr int kCommandBoard = 31;

// The rack request answers 3 header words and 4 modules of 7 words sharing their ends.
constexpr int kRackDataWords = 32;

// Hands out the current number, then advances; 255 is followed by 0 because the packet header
// carries only eight bits of it.
int TakeSequence() {
  const int s = sequence;
  sequence = (sequence + 1) & 0xFF;
  return s;
}

// The number is taken once and used twice, in the packet and in the status check, which compares
// the two. It is spent even when the send fails.
int SendOnce(int id, int group, int command, int address, const std::uint16_t* data, int count) {
  const int seq = TakeSequence();
  return Nex_Packet_Send(id, Nex_Packet_Build(seq, group, command, address, data, count), seq);
}

// A changed status still counts as delivered, since Nex_StatusCheck has already matched its
// sequence number.
bool Accepted(int result) { return result == COMMAND_NEX_OK || result == COMMAND_NEX_STATUS_CHANGED; }

// Module commands: a new sequence number and packet per try.
int SendRetried(int id, int command, int address, const std::vector<std::uint16_t>& data) {
  int result = COMMAND_NEX_BUSY_CH0;
  // Tries follow each other without a pause, and the last result is what the caller sees. Any
  // unaccepted result is retried, so an overlong packet uses up ten sequence numbers.
  for (int attempt = 0; attempt < kNexRetries; ++attempt) {
    result = SendOnce(id, kGroupModules, command, address, data.data(),
                      static_cast<int>(data.size()));
    if (Accepted(result)) break;
  }
  return result;
}

// The first byte of each pair becomes the high byte: 0x12, 0x34 gives 0x1234. An odd last byte is
// dropped.
std::vector<std::uint16_t> BytesToWords(const std::uint8_t* bytes, int count) {
  std::vector<std::uint16_t> words(count / 2);
  for (int i = 0; i < count / 2; ++i) {
    words[i] = static_cast<std::uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
  }
  return words;
}

int High(std::uint16_t w) { return w >> 8; }
int Low(std::uint16_t w) { return w & 0xFF; }

}  // namespace

std::uint16_t Nex_Crc16Words(const std::uint16_t* words, std::size_t count) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t pair[2] = {static_cast<std::uint8_t>(words[i] >> 8),
                                  static_cast<std::uint8_t>(words[i])};
    // Each result seeds the next pair, so the sum equals one run over the whole byte stream.
    crc = Nex_Crc16(pair, 2, crc);
  }
  return crc;
}

std::vector<std::uint16_t> Nex_Packet_Build(int seq, int group, int command, int address,
                                            const std::uint16_t* data, int count) {
  std::vector<std::uint16_t> packet;
  packet.reserve(count + 3);
  // The length counts both header words and the check word: sequence 5 with three data words gives
  // 0x0506.
  packet.push_back(static_cast<std::uint16_t>(((seq & 0xFF) << 8) | ((count + 3) & 0xFF)));
  // Group 7, command 16, address 2 gives 0xF002. The mask keeps the command out of the group bits,
  // but the address is not masked and must stay within 0..255.
  packet.push_back(
      static_cast<std::uint16_t>((group << 13) | ((command << 8) & 0x1FFF) | address));
  packet.insert(packet.end(), data, data + count);
  packet.push_back(Nex_Crc16Words(packet.data(), packet.size()));
  return packet;
}

// The two status bytes must differ by a fixed pattern, and the high byte must echo the sequence
// number. For sequence 0x12, status 0x1247 is OK and 0x12B8 is a changed status; 0x1247 checked
// against sequence 0x13 gives COMMAND_NEX_NumTELE.
int Nex_StatusCheck(int status, int seq) {
  const int x = Low(static_cast<std::uint16_t>(status)) ^ High(static_cast<std::uint16_t>(status));
  int result = x == 0x55 ? COMMAND_NEX_OK : x == 0xAA ? COMMAND_NEX_STATUS_CHANGED : COMMAND_NEX_ERROR;
  if (Accepted(result) && High(static_cast<std::uint16_t>(status)) != (seq & 0xFF)) {
    result = COMMAND_NEX_NumTELE;
  }
  return result;
}

int Nex_Packet_Send(int id, const std::vector<std::uint16_t>& packet, int seq) {
  // Every by-id operation needs the semaphore; without it nothing goes out.
  if (!Es_SemaphoreHeld()) return COMMAND_NEX_EXCHANGE_FAILED;
  const int n = static_cast<int>(packet.size());
  // Three words are an empty packet, two headers and the check word; the upper limit also keeps
  // the copy inside the array below.
  if (n < 3 || n > kNexMaxDataWords + 3) return COMMAND_NEX_ERROR;
  std::int32_t words[kNexMaxDataWords + 3];
  std::copy(packet.begin(), packet.end(), words);
  const std::int32_t announce = kNexPacketWritten;
  Es_Request_Clear();
  // Results are found by position in this list: the status read is the fourth request, hence index
  // 3 below.
  const bool built = Es_Request_Build(kEsReadLocal, kEsOpRead, 0, 0, 1) > 0 &&
                     Es_Request_Build(kEsWriteId, kEsOpMailbox, id, kNexRegControl, 1, &announce) > 0 &&
                     Es_Request_Build(kEsWriteIdMany, kEsOpWriteById, id, kNexRegToBoard, n, words) > 0 &&
                     Es_Request_Build(kEsReadIdMany, kEsOpReadById, id, kNexRegStatus, 2) > 0;
  if (!built) {
    Es_Request_Clear();
    return COMMAND_NEX_EXCHANGE_FAILED;
  }
  Es_Result result;
  if (Es_Send(result) != kReplyOk || result.value_counts[3] < 1) return COMMAND_NEX_EXCHANGE_FAILED;
  return Nex_StatusCheck(result.values[3][0], seq);
}

// Busy means that either bit of 0x0802 is set, so a control value of 0x0801, a packet still
// announced, also keeps it waiting.
bool Nex_WaitReady(int id) {
  for (int poll = 0; poll < kNexReadyPolls; ++poll) {
    if ((Es_ReadId(id, kNexRegControl) & kNexAnswerWanted) == 0) return true;
  }
  return false;
}

// Reads in two exchanges, because the length is known only once word 0 has arrived. The returned
// reference is to the shared answer, which the next read overwrites.
const Nex_Answer& Nex_Packet_Read(int id) {
  // A read that fails half-way must not leave words of an earlier answer behind.
  answer = Nex_Answer{};
  if (!Nex_WaitReady(id)) {
    answer.result = COMMAND_NEX_BUSY_CH1;
    return answer;
  }
  // Set ahead so that every early return below reports an error.
  answer.result = COMMAND_NEX_ERROR;
  const std::int32_t wanted = kNexAnswerWanted;
  Es_Request_Clear();
  if (Es_Request_Build(kEsWriteId, kEsOpMailbox, id, kNexRegControl, 1, &wanted) < 0 ||
      Es_Request_Build(kEsReadIdMany, kEsOpReadById, id, kNexRegFromBoard, 2) < 0) {
    Es_Request_Clear();
    return answer;
  }
  Es_Result head;
  if (!Es_SemaphoreHeld() || Es_Send(head) != kReplyOk || head.value_counts[1] < 2) {
    Es_Request_Clear();
    return answer;
  }
  answer.word0 = static_cast<std::uint16_t>(head.values[1][0]);
  answer.word1 = static_cast<std::uint16_t>(head.values[1][1]);
  // The length includes two headers and the check word, so 4 is the shortest answer with data. The
  // largest, 255, leaves 252 data words, which fit the array.
  const int n = Low(answer.word0);
  if (n < 4) return answer;

  // The rest: n - 3 data words and the check word.
  if (Es_Request_Build(kEsReadIdMany, kEsOpReadById, id, kNexRegFromBoard, n - 2) < 0) {
    Es_Request_Clear();
    return answer;
  }
  Es_Result rest;
  // Index 0 relies on the first send having emptied the request list.
  if (Es_Send(rest) != kReplyOk || rest.value_counts[0] < n - 2) return answer;
  answer.data_count = n - 3;
  for (int i = 0; i < n - 3; ++i) answer.data[i] = static_cast<std::uint16_t>(rest.values[0][i]);
  answer.check = static_cast<std::uint16_t>(rest.values[0][n - 3]);

  // The check word covers the headers and the data in the order they arrived, but not itself.
  std::vector<std::uint16_t> covered = {answer.word0, answer.word1};
  covered.insert(covered.end(), answer.data, answer.data + answer.data_count);
  answer.result = Nex_Crc16Words(covered.data(), covered.size()) == answer.check
                      ? COMMAND_NEX_OK
                      : COMMAND_NEX_CRC16_ERROR;
  return answer;
}

const Nex_Answer& Nex_LastAnswer() { return answer; }

int Nex_NextSequence() { return sequence; }

void Nex_SetSequenceForTest(int seq) { sequence = seq & 0xFF; }

void ResetRemoteModulesForTest() {
  sequence = 0;
  answer = Nex_Answer{};
  rack = Nex_Rack_Description{};
}

// Lays out 38 bytes: 14 single values, eight interleaved pairs from s, then eight more from s. The
// code reads s up to index 24, and a and b up to index 5.
std::vector<std::uint16_t> Nex_Kx8dWords(int c, int flag, int d, const std::uint8_t* s,
                                         const std::uint8_t* a, const std::uint8_t* b) {
  std::uint8_t bytes[38] = {};
  bytes[0] = b[0] == 0 ? 0 : std::min<std::uint8_t>(b[2], 31);
  bytes[1] = b[3];
  bytes[2] = b[1];
  bytes[3] = b[4];
  bytes[4] = b[5];
  bytes[5] = (a[0] == 0 || a[2] > 31) ? 31 : a[2];
  bytes[6] = a[3];
  bytes[7] = a[1];
  bytes[8] = a[5];
  bytes[9] = a[4];
  // Splits the low 18 bits of d into three six-bit parts, highest first: 5000 becomes 1, 14, 8.
  bytes[10] = static_cast<std::uint8_t>((d >> 12) & 63);
  bytes[11] = static_cast<std::uint8_t>((d >> 6) & 63);
  bytes[12] = static_cast<std::uint8_t>(d & 63);
  bytes[13] = static_cast<std::uint8_t>(flag ? 0 : c);
  for (int k = 0; k < 8; ++k) {
    bytes[14 + 2 * k] = s[1 + k];
    bytes[15 + 2 * k] = s[9 + k];
    bytes[30 + k] = s[0] == 0 ? 16 : s[17 + k];
  }
  return BytesToWords(bytes, 38);
}

int RemoteVIRO_NEX(int id, int /*ignored*/, int first, int count, const std::uint8_t* levels,
                   const std::uint8_t* flags_a, const std::uint8_t* flags_b) {
  if (!levels || !flags_a || !flags_b || first < 0 || count < 0 || count > kNexMaxDataWords) {
    return COMMAND_NEX_ERROR;
  }
  std::vector<std::uint16_t> data(count);
  for (int k = 0; k < count; ++k) {
    const int i = first + k;
    // Level 0x40 with both flags at 1 gives 0x4081. A flag counts only when it is exactly 1. The
    // arrays are indexed from first, so they must hold first + count entries.
    data[k] = static_cast<std::uint16_t>((levels[i] << 8) + (flags_a[i] == 1 ? 0x80 : 0) +
                                         (flags_b[i] == 1 ? 1 : 0));
  }
  return SendRetried(id, kCommandViro, first, data);
}

int RemoteKX8D_NEX(int id, int /*ignored*/, int address, int /*ignored2*/, int c, int flag, int d,
                   const std::uint8_t* settings, const std::uint8_t* band_a,
                   const std::uint8_t* band_b) {
  if (!settings || !band_a || !band_b) return COMMAND_NEX_ERROR;
  return SendRetried(id, kCommandBlock, address,
                     Nex_Kx8dWords(c, flag, d, settings, band_a, band_b));
}

int RemoteQB8KX_Equ31_NEX(int id, int /*ignored*/, int address, const std::uint8_t* bands) {
  if (!bands) return COMMAND_NEX_ERROR;
  // One leading byte and 31 bands leave the last six bytes zero, filling the same 19 words as a
  // KX8D block.
  std::uint8_t bytes[38] = {0xE8};
  std::copy(bands, bands + 31, bytes + 1);
  return SendRetried(id, kCommandBlock, address, BytesToWords(bytes, 38));
}

// Returns 1 only for an intact answer with the expected leading words; a failed send or read also
// gives 0.
int Nex_Status_Read(int id) {
  static constexpr std::uint16_t kRequest[3] = {0xAA01, 0x0306, 0x0101};
  if (!Accepted(SendOnce(id, kGroupBoard, kCommandBoard, 0, kRequest, 3))) return 0;
  const Nex_Answer& a = Nex_Packet_Read(id);
  return a.result == COMMAND_NEX_OK && a.data_count >= 3 && a.data[0] == 0x0601 &&
                 a.data[1] == 0x0102 && High(a.data[2]) == 1
             ? 1
             : 0;
}

// Looks at the register without sending a packet. Anything but the 0x55 pattern counts as changed,
// including a status of 0.
int Nex_Status_Changed(int id) {
  const int status = Es_ReadId(id, kNexRegStatus);
  return (Low(static_cast<std::uint16_t>(status)) ^ High(static_cast<std::uint16_t>(status))) != 0x55
             ? 1
             : 0;
}

int Nex_Status_Raz(int id) {
  static constexpr std::uint16_t kRequest[5] = {0xAB01, 0x0606, 0x0101, 0x0201, 0x0005};
  if (SendOnce(id, kGroupBoard, kCommandBoard, 0, kRequest, 5) != COMMAND_NEX_OK) return 0;
  // The answer is fetched into the shared record but not judged: 1 means only that the request was
  // accepted.
  Nex_Packet_Read(id);
  return 1;
}

const Nex_Rack_Description* reco_RackES(int id, int /*ignored*/) {
  static constexpr std::uint16_t kRequest[3] = {0xAA01, 0x0306, 0x0102};
  if (!Accepted(SendOnce(id, kGroupBoard, kCommandBoard, 0, kRequest, 3))) return nullptr;
  const Nex_Answer& a = Nex_Packet_Read(id);
  // The description takes data words 2..31: a shorter answer describes no rack.
  if (!Accepted(a.result) || a.data_count < kRackDataWords) return nullptr;
  // Replaced only after a full answer, so a failed call leaves the earlier description as it was.
  rack = Nex_Rack_Description{};
  rack.header_1 = Low(a.data[2]);
  rack.header_2 = High(a.data[3]);
  for (int m = 0; m < NEX_RACK_MODULES; ++m) {
    // Modules start seven words apart but use eight: word 10 gives its high byte to module 0 as
    // w7_high and its low byte to module 1 as kind.
    const std::uint16_t* w = a.data + 3 + 7 * m;
    Nex_Rack_Module& module = rack.modules[m];
    module.kind = static_cast<std::uint8_t>(Low(w[0]));
    module.w1_high = High(w[1]);
    module.w1_low = Low(w[1]);
    module.w2_high = High(w[2]);
    module.w2_low = Low(w[2]);
    module.w3_high = High(w[3]);
    module.w3_low = Low(w[3]);
    module.w4_high = static_cast<std::uint8_t>(High(w[4]));
    module.w4_low = Low(w[4]);
    module.w5_high = High(w[5]);
    module.w5_low = Low(w[5]);
    module.w6_high = High(w[6]);
    module.w6_low = Low(w[6]);
    module.w7_high = High(w[7]);
  }
  return &rack;
}

}  // namespace kavi
