/*
 * Drives a device on the parallel port by register transfers: a value goes to the data port, an
 * address code to the control port, and each strobe level is confirmed by polling the status port.
 * Port bytes go to the installed backend if there is one, otherwise to io32, loaded on demand. The
 * calls share one link state, so a handshake that times out sets status 5, and later transfers are
 * skipped until the status is put back below 4.
 */
#include "kavi/link.h"

#include <array>

#include "kavi/sysdeps.h"

namespace kavi {
namespace {

// Control-register value per register address (address XOR 3); bit 3 is the strobe.
constexpr std::array<std::uint8_t, 8> kControlTable = {3, 2, 1, 0, 7, 6, 5, 4};
constexpr std::uint8_t kStrobe = 8;
constexpr std::uint8_t kAck = 8;

using PortOutFn = void (*)(std::uint16_t, std::uint8_t);
using PortInFn = std::uint8_t (*)(std::uint16_t);

struct LinkState {
  int data_port = 0x378;
  int status_port = 0x379;
  int control_port = 0x37A;
  std::uint8_t status = 0;
  std::uint8_t timeout = 0;
  int firmware[4][2] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
  int dsp_request = 0;
  int dsp_latch = 0;
  PortBackend* backend = nullptr;
};

LinkState link;

// io32 stays loaded until the process ends; a missing library is reported once and the
// port then behaves as absent, so the first transfer times out into NO SYSTEM.
struct Io32 {
  void* handle = nullptr;
  PortOutFn port_out = nullptr;
  PortInFn port_in = nullptr;
  bool failed = false;
  ~Io32() { CloseLibrary(handle); }
};

Io32 io32;

bool Io32_Load() {
  if (io32.handle) return true;
  if (io32.failed) return false;
  io32.handle = OpenLibrary("../kavi/io32.dll");
  if (io32.handle) {
    io32.port_out = reinterpret_cast<PortOutFn>(LibrarySymbol(io32.handle, "PortOut"));
    io32.port_in = reinterpret_cast<PortInFn>(LibrarySymbol(io32.handle, "PortIn"));
    if (io32.port_out && io32.port_in) return true;
    CloseLibrary(io32.handle);
    io32.handle = nullptr;
  }
  // Set only here, so a library that never loaded is not tried again, while one dropped by
  // Io32_Fault is loaded afresh at the next access.
  io32.failed = true;
  ShowMessage("io32.dll error", "io32.dll error");
  return false;
}

void Io32_Fault() {
  ShowMessage("parallel_error", "parallel_error");
  CloseLibrary(io32.handle);
  io32.handle = nullptr;
}

}  // namespace

void SetPortBackend(PortBackend* backend) { link.backend = backend; }

void Port_Write(int port, std::uint8_t value) {
  // A data port of -1 blocks the access whatever port is passed in, so the status and control
  // addresses derived from it (0 and 1) are not touched.
  if (link.data_port == -1) return;
  try {
    if (link.backend) {
      link.backend->Out(static_cast<std::uint16_t>(port), value);
    } else if (Io32_Load()) {
      io32.port_out(static_cast<std::uint16_t>(port), value);
    }
  } catch (...) {
    Io32_Fault();
  }
}

std::uint8_t Port_Read(int port) {
  if (link.data_port == -1) return 0;
  try {
    if (link.backend) return link.backend->In(static_cast<std::uint16_t>(port));
    if (Io32_Load()) return io32.port_in(static_cast<std::uint16_t>(port));
  } catch (...) {
    Io32_Fault();
  }
  return 0;
}

int Status() { return link.status; }

void StatusPut(int value) {
  const auto byte = static_cast<std::uint8_t>(value);
  // The range check runs on the low byte: -1 becomes 255 and leaves the status as it was.
  if (byte < 6) link.status = byte;
}

bool Offline() { return link.status == 4 || link.status == 5; }

int TimeOutError() { return link.timeout; }

int DataPort() { return link.data_port; }

int WaitAck(int level) {
  std::uint8_t s = 0;
  for (std::uint32_t poll = 0;; ++poll) {
    s = Port_Read(link.status_port);
    const bool seen = level ? (s & kAck) != 0 : (s & kAck) == 0;
    if (seen) break;
    // Give up only when the level was not seen, even on the last poll.
    if (poll > kAckPollLimit) {
      link.status = 5;
      link.timeout = 1;
      break;
    }
  }
  // After a timeout this is the opposite of the level asked for: 0 for level 1, 8 for level 0.
  return s & kAck;
}

void Register_Write(std::uint8_t value, int address) {
  if (Offline()) return;
  if (address < 0 || address > 7) return;
  // Only the timeout flag is cleared per transfer. Status 5 stays and makes the next call return
  // before this line.
  link.timeout = 0;
  Port_Write(link.data_port, value);
  Port_Write(link.control_port, kControlTable[address]);
  WaitAck(1);
  Port_Write(link.control_port, kControlTable[address] | kStrobe);
  WaitAck(0);
}

// Switches mode only when the request and the latch differ, so a run of OutDsp calls sends code 28
// once. Code 29 goes out with the next plain OutPort, not at the end of OutDsp.
void OutPort(std::uint8_t value, int address) {
  if (link.dsp_request == 1 && link.dsp_latch == 0) {
    Register_Write(28, 3);
    link.dsp_latch = 1;
  } else if (link.dsp_request == 0 && link.dsp_latch == 1) {
    Register_Write(29, 3);
    link.dsp_latch = 0;
  }
  Register_Write(value, address);
}

int InPort(std::uint8_t value, int address) {
  if (Offline()) return 0;
  Register_Write(value, address);
  // The transfer itself may have timed out, and the status bits would then not be an answer to it.
  if (Offline()) return 0;
  return Port_Read(link.status_port) & 0xF0;
}

void OutDsp(std::uint8_t value) {
  link.dsp_request = 1;
  OutPort(value, 0);
  link.dsp_request = 0;
}

// Reads one byte as two nibbles, low one first. Status bits 0x50 and then 0xA0 give 5 + 160 = 165.
int LecRap(std::uint8_t code) {
  const int low = InPort(code, 4) >> 4;
  const int high = InPort(code, 4);
  return low + high;
}

int BitTrans() { return (Port_Read(link.status_port) >> 4) & 1; }

// A delay measured in port reads, so its length depends on the port's speed; with the link
// disabled it hardly waits.
int TempoMicroSeconde(int reads) {
  std::uint8_t s = 0;
  for (int i = 0; i < reads; ++i) s = Port_Read(link.status_port);
  return s;
}

void RazPortParallele() {
  Port_Write(link.data_port, 0);
  Port_Write(link.control_port, 11);
}

void InitPortParallele(int select) {
  link.data_port = select == 0 ? 0x378 : select == 1 ? 0x278 : -1;
  link.status_port = link.data_port + 1;
  link.control_port = link.data_port + 2;
  // The original also sent one transfer on register address 8, which has no control
  // value; only the normal-mode code matters.
  Register_Write(29, 3);
}

int FirmwareGet(int group, int index) {
  if (group < 0 || group > 3 || index < 0 || index > 1) return 0;
  return link.firmware[group][index];
}

int FirmwareSet(int group, int index, int value) {
  if (group >= 0 && group <= 3 && index >= 0 && index <= 1) link.firmware[group][index] = value;
  return value;
}

void ResetLinkForTest() {
  PortBackend* backend = link.backend;
  link = LinkState{};
  link.backend = backend;
}

}  // namespace kavi
