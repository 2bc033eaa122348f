/*
 * Queues register commands in one pending request, sends them as a single frame and deals the
 * reply out to the commands in order. Es_Request_Build appends, SendWithHeader sends and empties,
 * and ReadOne, WriteOne and SemaphoreExchange do both for a single command. These helpers use the
 * same buffer and look only at the first command's result, so a batch built by hand must be sent
 * or cleared before calling them. Access by id additionally depends on the flag that Es_Semaphore
 * keeps.
 */
#include "kavi/ethersound.h"

#include <algorithm>

#include "kavi/frame.h"
#include "kavi/link.h"

namespace kavi {
namespace {

// What must be remembered about a queued command, since the escaped bytes alone do not show how
// many reply values belong to it.
struct PendingCommand {
  int kind = 0;
  int operation = 0;
  int count = 0;
};

struct PendingRequest {
  // One spare place: an escape pair that starts on the last place writes one beyond it.
  std::uint8_t bytes[kEsMaxBytes + 1] = {};
  int length = 0;
  PendingCommand commands[kEsMaxCommands];
  int command_count = 0;
  // Sum of the answers expected from the queued commands, not of the values they carry: a plain
  // write adds 1 whatever its count.
  int value_count = 0;
};

PendingRequest pending;
// The program's own note of the semaphore, changed by Es_Semaphore and the test reset; the by-id
// calls test it without asking the network.
bool semaphore_held = false;

bool CarriesId(int kind) {
  return kind == kEsWriteId || kind == kEsWriteIdMany || kind == kEsReadId ||
         kind == kEsReadIdMany;
}

bool CarriesValues(int kind) {
  return kind == kEsWriteLocal || kind == kEsWriteId || kind == kEsWriteIdMany;
}

// Sends whatever is pending and fills result from the reply. Kinds and operations are copied
// before sending, so they are valid even when the reply fails; the value counts are then 0.
int SendWithHeader(int header, Es_Result& result) {
  result = Es_Result{};
  result.command_count = pending.command_count;
  for (int j = 0; j < pending.command_count; ++j) {
    result.kinds[j] = static_cast<std::uint8_t>(pending.commands[j].kind);
    result.operations[j] = static_cast<std::uint8_t>(pending.commands[j].operation);
  }

  // Runs over the two header bytes and the escaped data. With no data and header 0x41 the sum is
  // 0x138, kept as 0x38. Wrapping at 256 does no harm, because only the low seven bits are sent.
  std::uint8_t sum = 0;
  int sent = 0;
  auto out = [&](std::uint8_t b) {
    OutPort(b, 7);
    ++sent;
  };
  const std::uint8_t head[2] = {0xF7, static_cast<std::uint8_t>(header)};
  for (const std::uint8_t b : head) {
    sum = static_cast<std::uint8_t>(sum + b);
    out(b);
  }
  for (int i = 0; i < pending.length; ++i) {
    sum = static_cast<std::uint8_t>(sum + pending.bytes[i]);
    out(pending.bytes[i]);
  }
  out(sum & 0x7F);
  out(0xEF);
  if (sent % 4 != 0) out(0xFF);

  Kavi_Reply_Record reply;
  const int r = Kavi_Reply_Read(reply);
  if (r == kReplyOk) {
    // Item 0 holds (high, low) pairs; each command takes what its operation answers.
    const int pairs = std::min(reply.count[0] / 2, kEsMaxValues);
    int next = 0;
    for (int j = 0; j < pending.command_count; ++j) {
      const PendingCommand& c = pending.commands[j];
      const int wanted = Es_AnswersCount(c.operation) ? c.count : 1;
      // A short reply starves the later commands: with four pairs for reads of 2 and 3 registers,
      // the first gets 2 and the second 2. Callers must therefore check value_counts, not just the
      // reply result.
      const int n = std::clamp(pairs - next, 0, wanted);
      for (int k = 0; k < n; ++k, ++next) {
        result.values[j][k] = ((reply.value[0][2 * next] & 0xFF) << 8) |
                              (reply.value[0][2 * next + 1] & 0xFF);
      }
      result.value_counts[j] = n;
    }
  }
  // Done on failure too, so a command that got no answer is not sent again with the next request.
  Es_Request_Clear();
  return r;
}

// One command, sent alone; the first value it brought back, or -1.
int ReadOne(int header, int kind, int operation, int id, int reg) {
  if (Es_Request_Build(kind, operation, id, reg, 1) < 0) {
    // A refused build drops everything queued, including commands that were there before.
    Es_Request_Clear();
    return -1;
  }
  Es_Result result;
  const int r = SendWithHeader(header, result);
  // A valid reply without values counts as a failure too. Register values lie in 0 to 65535, so -1
  // cannot be mistaken for one.
  if (r != kReplyOk || result.value_counts[0] < 1) return -1;
  return result.values[0][0];
}

// One command with values, sent alone: 0, or -1.
int WriteOne(int header, int kind, int operation, int id, int reg, int count,
             const std::int32_t* values) {
  if (Es_Request_Build(kind, operation, id, reg, count, values) < 0) {
    Es_Request_Clear();
    return -1;
  }
  Es_Result result;
  return SendWithHeader(header, result) == kReplyOk ? 0 : -1;
}

// Write-and-return of the semaphore register: its new content, or -1.
int SemaphoreExchange(int operation, int value) {
  const std::int32_t v = value;
  if (Es_Request_Build(kEsWriteLocal, operation, 0, kEsRegSemaphore, 1, &v) < 0) {
    Es_Request_Clear();
    return -1;
  }
  Es_Result result;
  if (SendWithHeader(kEsHeader, result) != kReplyOk || result.value_counts[0] < 1) return -1;
  return result.values[0][0];
}

}  // namespace

// Decides both how much room a command takes in value_count and how many reply pairs
// SendWithHeader gives it. An operation missing from this list gets one value at most, even if its
// count is larger.
bool Es_AnswersCount(int operation) {
  switch (operation) {
    case 1:
    case 3:
    case 4:
    case 159:
    case 191:
    case 248:
    case 254:
      return true;
  }
  return false;
}

int Es_Request_Build(int kind, int operation, int id, int reg, int count,
                     const std::int32_t* values) {
  if (pending.command_count >= kEsMaxCommands || pending.length >= kEsMaxBytes ||
      pending.value_count >= kEsMaxValues) {
    return -1;
  }
  if (count < 1 || count > kEsMaxValues) return -1;
  if (CarriesValues(kind) && !values) return -1;
  // Everything is appended on a copy of the position, so a refused command leaves no trace.
  int at = pending.length;
  auto put = [&](int value) {
    // Once the position is negative the remaining puts do nothing, so a single test after the last
    // byte covers the whole command.
    if (at < 0) return;
    at = Es_PutValue(pending.bytes, at, value, kEsMaxBytes);
    // The escape pair needs two places.
    if (at > kEsMaxBytes) at = -1;
  };
  put(kind);
  put(operation);
  put(count & 0xFF);  // 256 travels as 0
  put(reg);
  if (CarriesId(kind)) {
    put((id >> 8) & 0xFF);
    put(id & 0xFF);
  }
  if (CarriesValues(kind)) {
    for (int i = 0; i < count; ++i) {
      put((values[i] >> 8) & 0xFF);
      put(values[i] & 0xFF);
    }
  }
  if (at < 0) return -1;
  // Commits the command. Until here only bytes beyond the old length were touched, and those do
  // not count as part of the request.
  pending.length = at;
  pending.commands[pending.command_count++] = {kind, operation, count};
  pending.value_count += Es_AnswersCount(operation) ? count : 1;
  return pending.command_count;
}

int Es_Send(Es_Result& result) { return SendWithHeader(kEsHeader, result); }

int Es_Send_AVIOM(Es_Result& result) { return SendWithHeader(kEsHeaderAviom, result); }

void Es_Request_Clear() {
  pending.length = 0;
  pending.command_count = 0;
  pending.value_count = 0;
}

int Es_PendingCommands() { return pending.command_count; }

bool Es_Present() { return FirmwareGet(0, 0) > 0; }

int Es_Read(int reg) {
  if (!Es_Present()) return -1;
  return ReadOne(kEsHeader, kEsReadLocal, kEsOpRead, 0, reg);
}

int Es_Write(int reg, int value) {
  // Nothing can be written to an absent network: say so instead of sending an empty request.
  if (!Es_Present()) return -1;
  const std::int32_t v = value;
  return WriteOne(kEsHeader, kEsWriteLocal, kEsOpWrite, 0, reg, 1, &v);
}

// Does not test Es_Present, which is what lets FirmwareRead use it while the firmware table is
// still empty.
int CommandES2(int direction, int reg, int b, std::uint16_t* values) {
  // 2^8 = 256 is the most one command can carry.
  if (b < 0 || b > 8 || !values) return 0;
  const int count = 1 << b;
  if (direction == 1) {
    if (Es_Request_Build(kEsReadLocal, kEsOpRead, 0, reg, count) < 0) {
      Es_Request_Clear();
      return 0;
    }
    Es_Result result;
    if (Es_Send(result) != kReplyOk) return 0;
    const int n = result.value_counts[0];
    for (int i = 0; i < n; ++i) values[i] = static_cast<std::uint16_t>(result.values[0][i]);
    // A short read returns 0 although the first n entries of values have already been overwritten.
    return n == count ? 1 : 0;
  }
  if (direction == 2) {
    std::int32_t words[kEsMaxValues];
    for (int i = 0; i < count; ++i) words[i] = values[i];
    return WriteOne(kEsHeader, kEsWriteLocal, kEsOpWrite, 0, reg, count, words) == 0 ? 1 : 0;
  }
  return 0;
}

// Works on the pair of bits b and b + 1. It requests with bit b + 1, then polls up to 500 times
// until bit b reads clear. For b = 8 the request is 0x0200 and each poll writes 0x0900.
int Es_SemaphoreBit(int b) {
  SemaphoreExchange(kEsOpSemaphoreRequest, 2 << b);
  bool stopped = false;
  bool other_seen = false;
  for (int poll = 0; poll < 500; ++poll) {
    const int v = SemaphoreExchange(kEsOpWriteReturn, (1 << b) | ((2 << b) << 2));
    if (v < 0) {
      // No answer from the network is no grant.
      return 0;
    }
    if (!(v & (1 << b))) {
      stopped = true;
      break;
    }
    if (v & (2 << b)) other_seen = true;
  }
  // Running out of polls is a refusal only if bit b + 1 was seen set during them; otherwise the
  // function goes on and grants.
  if (!stopped && other_seen) return 0;
  SemaphoreExchange(kEsOpWriteReturn, 2 << b);
  return 1;
}

// Other values of take, or a repeated take or release, just report the flag.
int Es_Semaphore(int take) {
  if (!Es_Present()) {
    // Without a network the flag cannot stand for anything, so it is dropped with no release sent.
    semaphore_held = false;
    return 0;
  }
  if (take == 1 && !semaphore_held) {
    // Both bits are needed, 10 before 8. If 8 is refused, 0x0C00 gives back the pair 10 and 11, so
    // a failed attempt does not keep half of the semaphore.
    if (Es_SemaphoreBit(10)) {
      if (Es_SemaphoreBit(8)) {
        semaphore_held = true;
        Es_WriteBroadcast(kEsRegSearch, 0x8000);
      } else {
        SemaphoreExchange(kEsOpSemaphoreRequest, 0x0C00);
      }
    }
  } else if (take == 0 && semaphore_held) {
    // 0x0F00 covers bits 8 to 11, the pairs of both requests in one write.
    SemaphoreExchange(kEsOpSemaphoreRequest, 0x0F00);
    semaphore_held = false;
  }
  return semaphore_held ? 1 : 0;
}

bool Es_SemaphoreHeld() { return semaphore_held; }

int Es_ReadId(int id, int reg) {
  if (!semaphore_held) return -1;
  return ReadOne(kEsHeader, kEsReadId, kEsOpReadById, id & 0xFFFF, reg);
}

int Es_WriteId(int id, int reg, int value) {
  // The mask comes before the comparison, so an id of -1 is refused along with 0xFFFF.
  if (!semaphore_held || (id & 0xFFFF) == 0xFFFF) return -1;
  const std::int32_t v = value;
  return WriteOne(kEsHeader, kEsWriteId, kEsOpWriteById, id & 0xFFFF, reg, 1, &v);
}

int Es_WriteBroadcast(int reg, int value) {
  const std::int32_t v = value;
  return WriteOne(kEsHeader, kEsWriteId, kEsOpBroadcast, 0, reg, 1, &v);
}

// The key travels in the place of the id. A failed transfer and a search without a match both give
// 0, since ReadOne reports either as -1.
int Es_Roe(int reg, int /*ignored*/, int key) {
  if (!semaphore_held) return -1;
  return ReadOne(kEsHeader, kEsReadId, kEsOpRoe, key & 0xFFFF, reg) < 0 ? 0 : 1;
}

// Two requests whose order matters: the three address words name the target, then the second write
// acts on it. If the first fails, the second is not sent.
int Es_WriteMacAdress(int mac1, int mac2, int mac3, int reg, int value) {
  const std::int32_t mac[3] = {mac1, mac2, mac3};
  if (WriteOne(kEsHeader, kEsWriteIdMany, kEsOpBroadcast, 0, kEsRegMacTarget, 3, mac) != 0) {
    return -1;
  }
  const std::int32_t v = value;
  return WriteOne(kEsHeader, kEsWriteId, kEsOpAssignByMac, 0, reg & 0xFF, 1, &v);
}

int FirmwareRead() {
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::uint16_t value = 0;
    if (CommandES2(1, kEsRegFirmware, 0, &value) == 1) {
      // Splits the register into its upper 12 bits and low 4 bits: 0x123 is stored as 18 and 3.
      // The first entry is what Es_Present tests, so a value below 16 leaves EtherSound absent.
      // After five failures the table is not changed.
      FirmwareSet(0, 0, value >> 4);
      FirmwareSet(0, 1, value & 15);
      return value;
    }
  }
  return -1;
}

int Es_Read_AVIOM(int reg) {
  if (!Es_Present()) return -1;
  return ReadOne(kEsHeaderAviom, kEsReadLocal, kEsOpRead, 0, reg);
}

// Both registers must match; the second is read only if the first one does.
bool Reco_AVIOM() { return Es_Read_AVIOM(kEsRegType) == 259 && Es_Read_AVIOM(kEsRegVersion) == 129; }

bool MonoStereo_AVIOM(const std::uint8_t* flags) {
  if (!flags || !Es_Present()) return false;
  std::int32_t masks[2] = {0, 0};
  for (int i = 0; i < 16; ++i) {
    // Flags 0 to 7 fill the first mask and 8 to 15 the second: flag 9 sets bit 1 of the second.
    // Only the exact value 1 sets a bit.
    if (flags[i] == 1) masks[i / 8] |= 1 << (i % 8);
  }
  return WriteOne(kEsHeaderAviom, kEsWriteLocal, kEsOpWrite, 0, 128, 2, masks) == 0;
}

// Leaves the firmware table alone, so Es_Present answers the same before and after.
void ResetEtherSoundForTest() {
  Es_Request_Clear();
  semaphore_held = false;
}

}  // namespace kavi
