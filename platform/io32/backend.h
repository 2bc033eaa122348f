#pragma once

// The backends of io32, in one place so that tests can build and drive them in-process.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace io32 {

// What taking a port's lock came to.
enum class PortLock { Held, Busy, Nothing };

// An advisory exclusive lock on an open file, without waiting: Busy when another open
// file of the same file holds it (another process, or another open in this one).
PortLock LockOpenFile(int fd);

class Backend {
 public:
  virtual ~Backend() = default;
  virtual void Out(std::uint16_t port, std::uint8_t value) = 0;
  virtual std::uint8_t In(std::uint16_t port) = 0;
  // Run-time configuration lines; false when the backend has none or the line is wrong.
  virtual bool Control(const std::string&) { return false; }
  // The simulated DSP board's state as text; false when the backend has none.
  virtual bool Dump(std::string&) { return false; }
  // The lock of the port at `base`, held until the backend ends (io32.h, Io32_LockPort).
  virtual PortLock Lock(std::uint16_t) { return PortLock::Nothing; }
};

// No interface board.
class NoneBackend : public Backend {
 public:
  void Out(std::uint16_t, std::uint8_t) override {}
  std::uint8_t In(std::uint16_t) override { return 0; }
};

// The system calls of ppdev, replaceable by tests.
class PpdevCalls {
 public:
  virtual ~PpdevCalls() = default;
  virtual int Open(const std::string& path) = 0;  // fd or -1
  virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;  // 0 or -1
  virtual PortLock Lock(int fd) = 0;
  virtual void Close(int fd) = 0;
};
std::unique_ptr<PpdevCalls> SystemPpdevCalls();

// Real parallel ports through ppdev: base to data, base+1 to status, base+2 to control.
class PpdevBackend : public Backend {
 public:
  PpdevBackend(std::map<int, std::string> devices, std::unique_ptr<PpdevCalls> calls);
  ~PpdevBackend() override;
  void Out(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t In(std::uint16_t port) override;
  // On the device's own descriptor, before it is claimed: a second process is refused here
  // rather than left waiting for the claim.
  PortLock Lock(std::uint16_t base) override;

 private:
  struct Device {
    std::string path;
    int fd = -1;
    bool claimed = false;
    bool locked = false;
    bool failed = false;
  };
  Device* Find(std::uint16_t port, int& reg);
  bool Opened(Device& device);
  bool Ready(Device& device);

  std::map<int, Device> devices_;  // by base
  std::unique_ptr<PpdevCalls> calls_;
};

// The simulated interface board's library, looked for beside io32.so.
inline constexpr const char* kSimLibrary = "io32sim.so";

// The io32.cfg settings.
struct Settings {
  std::string backend = "none";
  std::map<int, std::string> ppdev = {{0x378, "/dev/parport0"}, {0x278, "/dev/parport1"}};
  std::string sim;          // path of the simulator's configuration
  std::string sim_library;  // path of the simulator's library (io32_sim.h)
};

// Reads settings text; unknown lines are reported in `error` and skipped.
Settings ParseSettings(const std::string& text, const std::string& folder, std::string* error);

// Builds the backend the settings ask for; falls back to none (reported once on stderr),
// also when the sim backend's library or file cannot be had.
std::unique_ptr<Backend> MakeBackend(const Settings& settings);

}  // namespace io32
