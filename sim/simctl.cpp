// The control tool of the simulated console: one program, a subcommand per device.
//   simctl DEVICE COMMAND...      one command, its answer on standard output
//   simctl DEVICE run FILE        the file's commands in order; "wait MS" lines pause
// Devices answer on socket files in the folder "sim" beside simctl (SIMCTL_DIR overrides).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "sim/sim_socket.h"

namespace {

// One row of the help text and of the lookup by name; socket is a file name inside the folder
// SocketFolder finds. The commands are only printed, since checking them is left to the device.
struct Device {
  const char* name;
  const char* socket;
  const char* commands;
};

constexpr Device kDevices[] = {
    {"surface", "surface.sock",
     "fader N RAW | touch N on|off | key N down|up | faderkey N | fkey K down|up | fkey-tap K MS |\n"
     "    enc E STEPS | wheel A B | modules B0 .. B19 | identity TEXT | answer-connect on|off |\n"
     "    layout 0|1 | motor N follow|stuck RAW|off K|delay MS | skew N R15 R0 | mark N -15|0 | dump |\n"
     "    times [clear] | frames   (times: when the first and last motor targets and labels were read, steady-clock\n"
     "    ns; frames: fader frames sent, and since the last end of motor targets)"},
    {"midi", "midi.sock",
     "mtc run TC | mtc stop | mtc jump TC | mtc watch TC | mtc watched | pc CH P | cc CH C V | sense on|off |\n"
     "    loopback on|off | send HEX... | dump   (TC hh.mm.ss.ff, CH 1..16; watched: when the first cycle past the\n"
     "    watched time code was sent, steady-clock ns)"},
    {"board", "board.sock",
     "dump | remotes | ports | LINE   (remotes: the cores' remote preamp gains, phantom power and output patches;\n"
     "    ports: port operations so far; LINE: a configuration line of the interface board: present yes|no,\n"
     "    wt64 A B C, dsp version A.B.C, fault ..., es_... ; see sim/config.cpp)"},
};

// A non-empty SIMCTL_DIR wins. Otherwise the running program's own path decides, so that a call
// through PATH or a symbolic link still finds the folder: /opt/bench/simctl gives /opt/bench/sim.
// argv0 serves only when /proc cannot be read.
std::string SocketFolder(const char* argv0) {
  if (const char* dir = std::getenv("SIMCTL_DIR"); dir != nullptr && *dir != 0) return dir;
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  // readlink writes no terminating zero, so the length must come from n.
  std::string path = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string(argv0);
  const auto slash = path.rfind('/');
  return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/sim";
}

int Usage() {
  std::fprintf(stderr, "usage: simctl DEVICE COMMAND...   or   simctl DEVICE run FILE\n");
  for (const Device& d : kDevices) std::fprintf(stderr, "  %s: %s\n", d.name, d.commands);
  return 2;
}

bool Send(const std::string& socket, const std::string& line) {
  std::string reply, error;
  if (!sim::AskLocal(socket, line, reply, &error)) {
    std::fprintf(stderr, "simctl: %s\n", error.c_str());
    return false;
  }
  std::fputs(reply.c_str(), stdout);
  // A refusal arrives as a normal reply starting with "error:", so it is still printed, but the
  // caller sees a failure.
  return reply.rfind("error:", 0) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const Device* device = nullptr;
  for (const Device& d : kDevices)
    if (std::string(argv[1]) == d.name) device = &d;
  if (device == nullptr) return Usage();
  const std::string socket = SocketFolder(argv[0]) + "/" + device->socket;
  if (std::string(argv[2]) == "run") {
    if (argc != 4) return Usage();
    std::ifstream file(argv[3]);
    if (!file) {
      std::fprintf(stderr, "simctl: cannot read %s\n", argv[3]);
      return 1;
    }
    int line_number = 0;
    for (std::string line; std::getline(file, line);) {
      ++line_number;
      // A hash starts a comment anywhere in the line, so a file cannot send one to a device, while
      // a direct command can.
      if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      int ms = 0;
      char extra = 0;
      // The extra %c catches trailing text: "wait 200" converts one item and pauses, "wait 200 x"
      // converts two and goes to the device as a command. Blanks or a carriage return at the end
      // do not count as text.
      if (std::sscanf(line.c_str(), " wait %d %c", &ms, &extra) == 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(ms, 0)));
        continue;
      }
      // The first failure ends the run, and the later lines are not sent; the number reported
      // counts blank and comment lines too.
      if (!Send(socket, line)) {
        std::fprintf(stderr, "simctl: %s line %d failed\n", argv[3], line_number);
        return 1;
      }
    }
    return 0;
  }
  std::string line;
  // Joined with single spaces, so a quoted argument with blanks reaches the device as several
  // words.
  for (int i = 2; i < argc; ++i) line += (i > 2 ? " " : "") + std::string(argv[i]);
  return Send(socket, line) ? 0 : 1;
}
