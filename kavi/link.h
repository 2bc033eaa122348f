#pragma once

// The parallel-port link: port access through io32, the strobe/acknowledge register
// transfer, nibble reads, DSP mode and the link status. All state is static; everything
// runs on the caller's thread and busy-waits on the status register.

#include <cstdint>

namespace kavi {

// Where port bytes go. By default the io32 library ("../kavi/io32.dll"), loaded on the
// first port access; tests put their own backend in its place.
class PortBackend {
 public:
  virtual ~PortBackend() = default;
  virtual void Out(std::uint16_t port, std::uint8_t value) = 0;
  virtual std::uint8_t In(std::uint16_t port) = 0;
};

// Null returns to io32.
void SetPortBackend(PortBackend* backend);

// Polls of the acknowledge before the handshake gives up (the 220002nd poll is the last).
inline constexpr std::uint32_t kAckPollLimit = 220000;

// Raw port access; nothing (reads 0) while the link is disabled or io32 is missing.
void Port_Write(int port, std::uint8_t value);
std::uint8_t Port_Read(int port);

// Link status (Kavi_Status).
int Status();
void StatusPut(int value);   // values of 6 and above are ignored
bool Offline();              // status 4 or 5: nothing goes to the hardware
int TimeOutError();

// One register transfer: data, strobe low, ACK high, strobe high, ACK low.
void Register_Write(std::uint8_t value, int address);

void OutPort(std::uint8_t value, int address);
int InPort(std::uint8_t value, int address);
void OutDsp(std::uint8_t value);
int LecRap(std::uint8_t code);
int WaitAck(int level);
int BitTrans();
int TempoMicroSeconde(int reads);
void RazPortParallele();
void InitPortParallele(int select);

int FirmwareGet(int group, int index);
int FirmwareSet(int group, int index, int value);

// Port addresses in use (data port -1 = link disabled).
int DataPort();

// Back to the state at load (tests): ports 0x378.., status INIT, modes cleared. io32 stays
// as it is (loaded, or reported missing).
void ResetLinkForTest();

}  // namespace kavi
