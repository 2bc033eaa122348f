#include "platform/desk/session.h"

#include <chrono>

namespace desk {
namespace {
using namespace std::chrono_literals;
// A surface that takes nothing for this long is gone; a sender never hangs on it.
constexpr auto kWriteTimeout = 100ms;
// The reader looks at the stop signal at least this often, whatever the port does.
constexpr auto kWaitSlice = 200ms;
}  // namespace

plat::sys::Result<std::unique_ptr<Session>> Session::Open(int port, desk_callback callback) {
  if (port < 0 || port > 9) return plat::sys::Error{"COM" + std::to_string(port) + " is not a port (0..9)"};
  auto serial = plat::sys::SerialPort::OpenCom(port, kBaud);
  if (!serial.ok()) return plat::sys::Error{serial.error()};
  std::unique_ptr<Session> s(new Session(std::move(*serial), callback));
  if (!s->Write(&kConnectRequest, 1)) return plat::sys::Error{"COM" + std::to_string(port) + ": the surface takes no bytes"};
  s->reader_ = std::thread([p = s.get()] { p->Read(); });
  return s;
}

Session::~Session() {
  stop_.Set();
  if (reader_.joinable()) reader_.join();
}

bool Session::Write(const std::uint8_t* bytes, std::size_t size) {
  std::lock_guard lock(port_mutex_);
  auto written = port_->Write(bytes, size, kWriteTimeout);
  return written.ok() && *written == size;
}

bool Session::SendMotor(int fader, int position) {
  const std::uint8_t frame[3] = {kMotorFrame, static_cast<std::uint8_t>(fader), static_cast<std::uint8_t>(position)};
  return Write(frame, sizeof frame);
}

void Session::Read() {
  FrameReader reader;
  std::uint8_t bytes[512];
  while (!stop_.IsSet()) {
    const auto waited = port_->WaitForInput(kWaitSlice, &stop_);
    if (waited == plat::sys::WaitResult::Stopped) break;
    if (waited == plat::sys::WaitResult::Error) {
      // The peer went away: wait for it to come back, or for the stop.
      std::this_thread::sleep_for(kWaitSlice);
      continue;
    }
    if (waited != plat::sys::WaitResult::Data) continue;
    for (;;) {
      std::size_t n = 0;
      {
        std::lock_guard lock(port_mutex_);
        auto got = port_->Read(bytes, sizeof bytes);
        n = got.ok() ? *got : 0;
      }
      if (n == 0) break;
      for (std::size_t i = 0; i < n; ++i) {
        switch (reader.Take(bytes[i])) {
          case FrameKind::Config: fader_count_ = reader.FaderCount(); break;
          case FrameKind::Faders:
            if (callback_ == nullptr) break;
            for (std::size_t f = 0; f < kFaders; ++f) {
              if (reader.Present(f)) callback_(DESK_EVENT_FADER, 0, static_cast<std::int32_t>(f), reader.positions()[f]);
            }
            break;
          case FrameKind::None: break;
        }
      }
    }
  }
}

}  // namespace desk
