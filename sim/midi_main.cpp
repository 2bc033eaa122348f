// The simulated MIDI device as a program:
//   sim_midi_peer LINK SOCKET
// LINK becomes a symbolic link to the device's pseudo-terminal (what deskora opens as COM3);
// SOCKET is the local socket file simctl plays it through. Ends on SIGTERM or SIGINT,
// removing both.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "sim/midi_device.h"
#include "sim/sim_socket.h"

namespace {
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sim_midi_peer LINK SOCKET\n");
    return 2;
  }
  const std::string link = argv[1], socket_path = argv[2];
  std::string error;
  auto device = sim::MidiDevice::Create(&error);
  if (!device) {
    std::fprintf(stderr, "sim_midi_peer: %s\n", error.c_str());
    return 1;
  }
  ::unlink(link.c_str());
  if (::symlink(device->device().c_str(), link.c_str()) != 0) {
    std::perror(link.c_str());
    return 1;
  }
  const int listener = sim::ListenLocal(socket_path, &error);
  if (listener < 0) {
    std::fprintf(stderr, "sim_midi_peer: %s\n", error.c_str());
    ::unlink(link.c_str());
    return 1;
  }
  struct sigaction action{};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // Quarter frames go out every 8 ms: the pump runs a little more often than that.
  while (!g_stop) {
    device->Pump();
    while (sim::ServeOne(listener, [&](const std::string& line) { return device->Command(line); })) device->Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  ::close(listener);
  ::unlink(socket_path.c_str());
  ::unlink(link.c_str());
  return 0;
}
