#pragma once
// One open surface: the port, the reading thread and what the frames told.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/desk/desk.h"
#include "platform/desk/frame_reader.h"
#include "platform/sys/result.h"
#include "platform/sys/serial.h"

namespace desk {

inline constexpr int kBaud = 115200;

class Session {
 public:
  // Opens COM `port`, sends the connection request and starts reading.
  static plat::sys::Result<std::unique_ptr<Session>> Open(int port, desk_callback callback);
  ~Session();  // stops and joins the reader, then closes the port
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  int FaderCount() const { return fader_count_.load(); }
  bool SendMotor(int fader, int position);

 private:
  Session(std::unique_ptr<plat::sys::SerialPort> port, desk_callback callback)
      : port_(std::move(port)), callback_(callback) {}
  void Read();
  bool Write(const std::uint8_t* bytes, std::size_t size);

  std::unique_ptr<plat::sys::SerialPort> port_;
  desk_callback callback_;
  plat::sys::StopSignal stop_;
  std::thread reader_;
  std::atomic<int> fader_count_{0};
  // Reads and writes go through one port object: the reader and senders take turns.
  std::mutex port_mutex_;
};

}  // namespace desk
