// The simulated MIDI device as a program:
//   sim_midi_peer LINK SOCKET
// LINK becomes a symbolic link to the device's pseudo-terminal (what deskora opens as COM3);
// SOCKET is the local socket file simctl plays it through. Ends on SIGTERM or SIGINT,
// removing both.
#include <poll.h>

#include <cstdio>
#include <string>

#include "sim/midi_device.h"
#include "sim/sim_socket.h"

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
  // Quarter frames go out every 8 ms: with the timecode running the pump runs a little more
  // often than that; else it runs when the host sends (or now and then).
  return sim::RunPeer(
      "sim_midi_peer", device->device(), link, socket_path, [&](const std::string& line) { return device->Command(line); },
      [&] { device->Pump(); },
      [&](int listener) {
        struct pollfd p[2] = {{device->host_fd(), POLLIN, 0}, {listener, POLLIN, 0}};
        ::poll(p, 2, device->TimecodeRunning() ? 3 : 100);
      });
}
