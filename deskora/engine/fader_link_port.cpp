// The calibration wizard's port and its reader thread.
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "deskora/engine/desk_input.h"
#include "deskora/engine/fader_link.h"
#include "platform/sys/serial.h"

namespace {
using namespace std::chrono_literals;
constexpr int kBaud = 115200;
constexpr auto kWriteTimeout = 1000ms;

std::unique_ptr<plat::sys::SerialPort> g_port;
std::mutex g_port_mutex;  // reads on the reader, writes on the GUI thread
std::unique_ptr<plat::sys::StopSignal> g_stop;
std::thread g_reader;

// Written by the reader, read by the GUI thread.
std::array<std::atomic<int>, kCalFaders> g_raw{};
// Raised with release order after the positions are stored and read with acquire order, so a GUI
// thread that sees the new count also sees that frame's positions.
std::atomic<int> g_frames{0};

// The reader's own receive buffer.
std::array<std::uint8_t, deskframe::kReceiveBuffer> g_buffer{};
int g_count = 0;

// Works on plain pointers to the port and the stop signal; they stay valid because FaderLink_Close
// joins this thread before it destroys either.
void ReadThread(plat::sys::SerialPort* port, plat::sys::StopSignal* stop) {
  std::array<std::uint8_t, 256> bytes{};
  while (!stop->IsSet()) {
    const auto r = port->WaitForInput(1000ms, stop);
    if (r == plat::sys::WaitResult::Stopped) break;
    if (r == plat::sys::WaitResult::Error) {
      // A port whose peer has gone reads as hung up at once: do not spin on it.
      std::this_thread::sleep_for(50ms);
      continue;
    }
    // Empties the port before waiting again. The lock is taken for each read and released while
    // the bytes are parsed, so motor writes get their turn between blocks.
    for (;;) {
      std::size_t n = 0;
      {
        std::lock_guard lock(g_port_mutex);
        auto got = port->Read(bytes.data(), bytes.size());
        n = got ? *got : 0;
      }
      if (n == 0) break;
      for (std::size_t i = 0; i < n; ++i) FaderLink_ParseByte(bytes[i]);
    }
  }
}
}  // namespace

int FaderLink_Open(int port_setting) {
  FaderLink_Close();
  auto port = plat::sys::SerialPort::OpenCom(port_setting + 1, kBaud);
  if (!port) return 0;
  g_port = std::move(*port);
  g_port->Purge();
  // The reader's count can be reset here without a lock: the close above has joined the old reader
  // and the new one is not started yet.
  g_count = 0;
  g_stop = std::make_unique<plat::sys::StopSignal>();
  g_reader = std::thread(ReadThread, g_port.get(), g_stop.get());
  return 1;
}

void FaderLink_Close() {
  // Joined without holding the port mutex: the reader takes that mutex for its reads, so waiting
  // for it with the lock held could block both threads.
  if (g_reader.joinable()) {
    g_stop->Set();
    g_reader.join();
  }
  g_stop.reset();
  std::lock_guard lock(g_port_mutex);
  g_port.reset();
}

bool FaderLink_IsOpen() { return g_port != nullptr; }

int FaderLink_WriteByte(int value) {
  std::lock_guard lock(g_port_mutex);
  if (!g_port) return 0;
  const auto byte = static_cast<std::uint8_t>(value);
  auto written = g_port->Write(&byte, 1, kWriteTimeout);
  return written && *written == 1 ? 1 : 0;
}

void FaderLink_ParseByte(int value) {
  const auto byte = static_cast<std::uint8_t>(value);
  g_buffer[static_cast<std::size_t>(g_count)] = byte;
  // When the buffer is full the count stays on the last cell, so more bytes overwrite that cell
  // until an end byte starts a new frame.
  if (g_count < deskframe::kReceiveBuffer - 1) ++g_count;
  if (byte != deskframe::kEnd) return;
  const int length = g_count;
  g_count = 0;
  // In a 114-byte frame the type stands at index 112, just before the end byte at 113, and the
  // fader positions are bytes 0 to 79.
  if (length != deskframe::kFaderLength || g_buffer[static_cast<std::size_t>(length - 2)] != deskframe::kFaderType) return;
  for (std::size_t f = 0; f < kCalFaders; ++f) g_raw[f].store(g_buffer[f], std::memory_order_relaxed);
  g_frames.fetch_add(1, std::memory_order_release);
}

int FaderLink_RawPosition(int fader) {
  if (fader < 0 || fader >= kCalFaders) return 0;
  return g_raw[static_cast<std::size_t>(fader)].load(std::memory_order_relaxed);
}

void FaderLink_ClearPositions() {
  for (auto& r : g_raw) r.store(0, std::memory_order_relaxed);
  g_frames.store(0, std::memory_order_release);
}

int FaderLink_FramesTaken() { return g_frames.load(std::memory_order_acquire); }
