// The simulated control surface as a program:
//   sim_surface_peer LINK SOCKET [SETUP]
// LINK becomes a symbolic link to the surface's pseudo-terminal (what deskora opens as its
// COM port); SOCKET is the local socket file simctl plays it through. Ends on SIGTERM or
// SIGINT, removing both. SETUP is a file of control-tool commands applied at start (one a
// line, '#' starts a comment), for example "motor 5 stuck 100".
#include <poll.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "sim/sim_socket.h"
#include "sim/surface.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: sim_surface_peer LINK SOCKET [SETUP]\n");
    return 2;
  }
  const std::string link = argv[1], socket_path = argv[2];
  std::string error;
  auto surface = sim::Surface::Create(&error);
  if (!surface) {
    std::fprintf(stderr, "sim_surface_peer: %s\n", error.c_str());
    return 1;
  }
  surface->SetInProcess(false);
  if (argc == 4) {
    std::ifstream setup(argv[3]);
    if (!setup) {
      std::fprintf(stderr, "sim_surface_peer: cannot read %s\n", argv[3]);
      return 1;
    }
    for (std::string line; std::getline(setup, line);) {
      if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      const std::string reply = surface->Command(line);
      if (reply.rfind("error:", 0) == 0) std::fprintf(stderr, "sim_surface_peer: %s: %s", argv[3], reply.c_str());
    }
  }
  const int pty = surface->fd();
  return sim::RunPeer(
      "sim_surface_peer", surface->device(), link, socket_path,
      [&](const std::string& line) { return surface->Command(line); }, [&] { surface->Pump(); },
      [pty](int listener) {
        struct pollfd p[2] = {{pty, POLLIN, 0}, {listener, POLLIN, 0}};
        ::poll(p, 2, 10);
      });
}
