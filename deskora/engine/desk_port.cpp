#include "deskora/engine/desk_port.h"

#include <chrono>
#include <memory>

#include "deskora/model/system_config.h"
#include "platform/sys/serial.h"

namespace {
constexpr int kNoSurface = 255;
constexpr int kBaud = 115200;
constexpr int kConnectRequest = 0xF7;
// One byte to a serial driver that takes nothing is a dead port, not a reason to hang.
constexpr std::chrono::milliseconds kWriteTimeout{100};

std::unique_ptr<plat::sys::SerialPort> g_port;
bool g_connected = false;
}  // namespace

void Desk_OpenPort() {
  Desk_ClosePort();
  const int setting = SysCfg_Get(10);
  if (setting == kNoSurface) return;
  auto port = plat::sys::SerialPort::OpenCom(setting + 1, kBaud);
  if (!port) return;
  g_port = std::move(*port);
}

void Desk_ClosePort() {
  g_port.reset();
  g_connected = false;
}

int Desk_WriteByte(int value) {
  if (!g_port) return 0;
  if (!g_connected && value != kConnectRequest) return 0;
  const auto byte = static_cast<std::uint8_t>(value);
  auto written = g_port->Write(&byte, 1, kWriteTimeout);
  return written && *written == 1 ? 1 : 0;
}

bool Desk_IsPortOpen() { return g_port != nullptr; }
bool Desk_IsConnected() { return g_connected; }
void Desk_SetConnected(bool connected) { g_connected = connected && g_port != nullptr; }
