#include "deskora/engine/desk_port.h"

#include <chrono>
#include <memory>

#include "deskora/engine/desk_input.h"
#include "deskora/engine/port_reopen.h"
#include "deskora/model/system_config.h"
#include "platform/sys/clock.h"
#include "platform/sys/serial.h"
#include "platform/ui/application.h"
#include "platform/ui/wake_sources.h"

namespace {
constexpr int kNoSurface = 255;
constexpr int kBaud = 115200;
constexpr int kConnectRequest = 0xF7;
// One byte to a serial driver that takes nothing is a dead port, not a reason to hang.
constexpr std::chrono::milliseconds kWriteTimeout{100};

std::unique_ptr<plat::sys::SerialPort> g_port;
bool g_connected = false;
int g_wake_key = -1;
// A port that is not open (missing at the start, hung up, failed) is opened again about once
// a second, until the surface is back.
PortReopen g_reopen;

// The main loop's wait ends when the surface sends. Only while the surface is present: a
// pseudo-terminal whose peer has gone reads as hung up and would end every wait at once.
void Watch(bool on) {
  if (on && g_wake_key < 0 && g_port) g_wake_key = plat::ui::AddIdleWakeSource(g_port->fd());
  if (!on && g_wake_key >= 0) {
    plat::ui::RemoveWakeSource(g_wake_key);
    g_wake_key = -1;
  }
}

void Close() {
  Watch(false);
  g_port.reset();
  g_connected = false;
}

// A port that hung up or failed is closed (its descriptor would end every wait at once and
// never read again); the device is looked for anew from then on.
void Lost() {
  Close();
  g_reopen.Schedule();
}

// 1 when the whole of `size` went out. A write that failed (not one the driver only
// delayed) loses the port.
int Written(const plat::sys::Result<std::size_t>& written, std::size_t size) {
  if (!written) Lost();
  return written && *written == size ? 1 : 0;
}

void Reconnect() {
  if (g_port && g_port->HungUp()) return Lost();
  if (!g_port && g_reopen.TakeDue()) Desk_OpenPort();
}
}  // namespace

void Desk_OpenPort() {
  Desk_OnPortOpened();
  Desk_ClosePort();
  const int setting = SysCfg_Get(10);
  if (setting == kNoSurface) return;
  auto port = plat::sys::SerialPort::OpenCom(setting + 1, kBaud);
  if (!port) return g_reopen.Schedule();
  g_port = std::move(*port);
  Watch(g_port->Cts());
}

void Desk_ClosePort() {
  Close();
  g_reopen.Stop();
}

int Desk_WriteByte(int value) {
  if (!g_port) return 0;
  if (!g_connected && value != kConnectRequest) return 0;
  const auto byte = static_cast<std::uint8_t>(value);
  return Written(g_port->Write(&byte, 1, kWriteTimeout), 1);
}

int Desk_WriteBytes(const std::uint8_t* bytes, std::size_t size) {
  if (!g_port || !g_connected || size == 0) return 0;
  return Written(g_port->Write(bytes, size, kWriteTimeout), size);
}

std::size_t Desk_ReadPortBytes(std::uint8_t* buffer, std::size_t max) {
  if (!g_port) return 0;
  auto n = g_port->Read(buffer, max);
  if (!n) Lost();
  return n ? *n : 0;
}

bool Desk_PortCts() {
  Reconnect();
  const bool cts = g_port && g_port->Cts();
  Watch(cts);
  return cts;
}

void Desk_SetRts(bool on) {
  if (g_port) (void)g_port->SetRts(on);
}

bool Desk_IsPortOpen() { return g_port != nullptr; }
bool Desk_IsConnected() { return g_connected; }
void Desk_SetConnected(bool connected) { g_connected = connected && g_port != nullptr; }
