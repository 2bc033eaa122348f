/*
 * Reads the io32.cfg text into Settings and builds the backend they name. For the simulator,
 * SimBackend::Load opens its library, looks up the entry points and starts the board; port calls
 * then go straight through the stored function pointers. If any of these steps fails, MakeBackend
 * reports it and hands out a NoneBackend, so callers get a usable object in each case.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "platform/io32/backend.h"
#include "platform/io32/io32_sim.h"
#include "platform/sys/dynlib.h"

namespace io32 {
namespace {

constexpr int kErrorSize = 512;

// The simulated interface board, in a library of its own that only a run tree asking for
// it carries.
class SimBackend : public Backend {
 public:
  // Null with `error` set when the library or the simulator's file cannot be had.
  static std::unique_ptr<SimBackend> Load(const Settings& settings, std::string& error) {
    auto library = plat::sys::Library::Open(settings.sim_library);
    if (!library) {
      error = "the simulator library cannot be loaded: " + library.error();
      return nullptr;
    }
    // Plain new, because make_unique cannot reach the private constructor.
    auto sim = std::unique_ptr<SimBackend>(new SimBackend(std::move(*library), settings.sim));
    const auto open = sim->library_.FindFunction<Io32Sim_Open_Fn>("Io32Sim_Open");
    sim->out_ = sim->library_.FindFunction<Io32Sim_Out_Fn>("Io32Sim_Out");
    sim->in_ = sim->library_.FindFunction<Io32Sim_In_Fn>("Io32Sim_In");
    sim->control_ = sim->library_.FindFunction<Io32Sim_Control_Fn>("Io32Sim_Control");
    sim->close_ = sim->library_.FindFunction<Io32Sim_Close_Fn>("Io32Sim_Close");
    sim->dump_ = sim->library_.FindFunction<Io32Sim_Dump_Fn>("Io32Sim_Dump");
    // All six are required up front, since the methods call through these pointers without testing
    // them.
    if (!open || !sim->out_ || !sim->in_ || !sim->control_ || !sim->close_ || !sim->dump_) {
      error = "\"" + sim->library_.path() + "\" is not a simulator library";
      return nullptr;
    }
    char why[kErrorSize] = {};
    sim->board_ = open(settings.sim.c_str(), why, kErrorSize);
    if (!sim->board_) {
      error = why[0] ? why : "the simulator did not start";
      return nullptr;
    }
    return sim;
  }
  ~SimBackend() override {
    // Runs before the members are destroyed, so `library_` still holds the code that `close_`
    // points to. After a failed Load `board_` is null and the call is skipped.
    if (board_) close_(board_);
    if (lock_fd_ >= 0) ::close(lock_fd_);
  }
  void Out(std::uint16_t port, std::uint8_t value) override { out_(board_, port, value); }
  std::uint8_t In(std::uint16_t port) override { return in_(board_, port); }
  bool Control(const std::string& lines) override {
    char why[kErrorSize] = {};
    if (control_(board_, lines.c_str(), why, kErrorSize) == 0) return true;
    std::fprintf(stderr, "io32: %s\n", why);
    return false;
  }
  bool Dump(std::string& text) override {
    // The first call only measures. For a length of 5 the buffer gets 6 bytes to make room for the
    // terminator, and the resize then cuts it back to 5.
    const int n = dump_(board_, nullptr, 0);
    text.assign(static_cast<std::size_t>(n) + 1, '\0');
    dump_(board_, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    return true;
  }
  // The simulated board stands for every port: its one file is the lock of them all.
  PortLock Lock(std::uint16_t) override {
    // A flock belongs to one open of the file, so opening it again here would meet this process's
    // own lock and report Busy.
    if (lock_fd_ >= 0) return PortLock::Held;
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "io32: cannot open \"%s\" to lock it: %s\n", file_.c_str(), std::strerror(errno));
      return PortLock::Nothing;
    }
    const PortLock lock = LockOpenFile(fd);
    if (lock == PortLock::Held) {
      // Kept open until the destructor, because closing the descriptor would release the lock.
      lock_fd_ = fd;
    } else {
      ::close(fd);
    }
    return lock;
  }

 private:
  SimBackend(plat::sys::Library library, std::string file) : library_(std::move(library)), file_(std::move(file)) {}

  plat::sys::Library library_;
  std::string file_;
  int lock_fd_ = -1;
  Io32Sim_Out_Fn out_ = nullptr;
  Io32Sim_In_Fn in_ = nullptr;
  Io32Sim_Control_Fn control_ = nullptr;
  Io32Sim_Close_Fn close_ = nullptr;
  Io32Sim_Dump_Fn dump_ = nullptr;
  Io32Sim_Board* board_ = nullptr;
};

}  // namespace

Settings ParseSettings(const std::string& text, const std::string& folder, std::string* error) {
  Settings settings;
  settings.sim_library = folder.empty() ? kSimLibrary : folder + "/" + kSimLibrary;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Drops a trailing comment; without a '#', find gives npos and the whole line is kept.
    line = line.substr(0, line.find('#'));
    std::stringstream words(line);
    std::string key, a, b;
    words >> key >> a >> b;
    if (key.empty()) continue;
    if (key == "backend" && (a == "none" || a == "ppdev" || a == "sim")) {
      settings.backend = a;
    } else if (key == "ppdev" && !a.empty() && !b.empty()) {
      try {
        // Base 0 lets the prefix decide, so "0x378" and "888" name the same port. An entry for a
        // default port replaces its device, and other ports are added.
        settings.ppdev[std::stoi(a, nullptr, 0)] = b;
      } catch (const std::logic_error&) {
        if (error) *error += "bad port \"" + line + "\"\n";
      }
    } else if (key == "sim" && !a.empty()) {
      // An absolute path is taken as it is; otherwise "board.cfg" with folder "/opt/run" becomes
      // "/opt/run/board.cfg".
      settings.sim = a[0] == '/' || folder.empty() ? a : folder + "/" + a;
    } else if (error) {
      *error += "unknown setting \"" + line + "\"\n";
    }
  }
  return settings;
}

std::unique_ptr<Backend> MakeBackend(const Settings& settings) {
  if (settings.backend == "ppdev") {
    return std::make_unique<PpdevBackend>(settings.ppdev, SystemPpdevCalls());
  }
  if (settings.backend == "sim") {
    std::string error;
    if (auto sim = SimBackend::Load(settings, error)) return sim;
    std::fprintf(stderr, "io32: backend sim: %s; no interface board\n", error.c_str());
  }
  // Reached for "none" and after a simulator that did not load.
  return std::make_unique<NoneBackend>();
}

}  // namespace io32
