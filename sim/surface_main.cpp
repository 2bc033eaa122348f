// The simulated control surface as a program:
//   sim_surface_peer LINK SOCKET
// LINK becomes a symbolic link to the surface's pseudo-terminal (what deskora opens as its
// COM port); SOCKET is the local socket file simctl plays it through. Ends on SIGTERM or
// SIGINT, removing both.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "sim/sim_socket.h"
#include "sim/surface.h"

namespace {
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sim_surface_peer LINK SOCKET\n");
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
  ::unlink(link.c_str());
  if (::symlink(surface->device().c_str(), link.c_str()) != 0) {
    std::perror(link.c_str());
    return 1;
  }
  const int listener = sim::ListenLocal(socket_path, &error);
  if (listener < 0) {
    std::fprintf(stderr, "sim_surface_peer: %s\n", error.c_str());
    ::unlink(link.c_str());
    return 1;
  }
  struct sigaction action{};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  while (!g_stop) {
    struct pollfd p[2] = {{surface->fd(), POLLIN, 0}, {listener, POLLIN, 0}};
    ::poll(p, 2, 10);
    surface->Pump();
    while (sim::ServeOne(listener, [&](const std::string& line) { return surface->Command(line); })) {
      surface->Pump();
    }
  }
  ::close(listener);
  ::unlink(socket_path.c_str());
  ::unlink(link.c_str());
  return 0;
}
