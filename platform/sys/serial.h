#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/api.h"
#include "platform/sys/result.h"

// Serial ports over termios.
//
// A port is opened exclusively (a second open of the same device fails, in this process
// or another), set to raw 8N1 without any flow control, with DTR and RTS off and all
// pending input and output purged. Reads never block; a separate wait blocks until bytes
// arrive, a stop signal is given or a timeout passes. A port without modem lines (a
// pseudo-terminal) reads CTS as present while its peer is open, and ignores RTS.
//
// COM n is the device of the setting "COM<n>" (kPlatformKey), by default /dev/ttyS<n-1>.
//
// One port object is used by one thread at a time, except that StopSignal::Set may be
// called from any thread.
namespace plat::sys {

// Ends a wait on a port from another thread. Stays set until Reset.
class PLAT_API StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

enum class WaitResult { Data, Stopped, Timeout, Error };

class PLAT_API SerialPort {
 public:
  ~SerialPort();  // closes
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // "COM<n>"'s device path.
  static std::string DevicePath(int com_number);

  // Opens COM n (1-based) or a device path, and sets it up at `baud`.
  static Result<std::unique_ptr<SerialPort>> OpenCom(int com_number, int baud);
  static Result<std::unique_ptr<SerialPort>> Open(const std::string& device, int baud);

  const std::string& name() const { return name_; }  // "COM3" or the device path
  const std::string& device() const { return device_; }

  // Any rate; standard rates by their own codes, others through the kernel's arbitrary
  // rate. The rate reads back as the driver keeps it.
  Status SetSpeed(int baud);
  Result<int> Speed() const;

  // Modem lines.
  Status SetRts(bool on);
  bool Cts() const;
  // The device has hung up or failed (an adapter unplugged, a pseudo-terminal's peer gone):
  // it gives nothing more, and only a new open finds the device again.
  bool HungUp() const;

  // Reads what is waiting, up to `max` bytes; 0 when nothing is.
  Result<std::size_t> Read(void* buffer, std::size_t max);
  // Bytes waiting to be read.
  std::size_t Available() const;
  // Drops pending input and output.
  void Purge();
  // Writes as much as the driver takes within `timeout`; a short count on a timeout.
  Result<std::size_t> Write(const void* data, std::size_t size, std::chrono::milliseconds timeout);

  // Blocks until bytes are waiting, `stop` is set (if given) or `timeout` passes. Error:
  // the device is gone or the peer of a pseudo-terminal has closed.
  WaitResult WaitForInput(std::chrono::milliseconds timeout, const StopSignal* stop = nullptr);

  int fd() const { return fd_; }

 private:
  static Result<std::unique_ptr<SerialPort>> OpenAs(const std::string& device,
                                                    const std::string& name,
                                                    const std::string& shown, int baud);
  SerialPort(int fd, std::string name, std::string device)
      : fd_(fd), name_(std::move(name)), device_(std::move(device)) {}
  int fd_;
  std::string name_;
  std::string device_;
};

// ---- Tests: modem lines that a pseudo-terminal does not have ----
// Makes ports on `device` read CTS as given (nothing: as the port itself says).
PLAT_API void SetTestCts(const std::string& device, std::optional<bool> cts);
// The RTS state last set through a port on `device`; nothing if none was.
PLAT_API std::optional<bool> TestRts(const std::string& device);
// Forgets every test line.
PLAT_API void ClearTestModemLines();

}  // namespace plat::sys
