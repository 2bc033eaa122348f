// sim_netboards CONFIG: runs the simulated networked boards of a configuration file
// (sim/net_boards.h) until SIGTERM or SIGINT.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "sim/net_boards.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sim_netboards CONFIG\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "sim_netboards: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  auto config = sim::ParseNetBoards(text.str(), &error);
  if (!config) {
    std::fprintf(stderr, "sim_netboards: %s\n", error.c_str());
    return 1;
  }
  // Blocked before the boards' thread starts, so only sigwait sees them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  auto boards = sim::NetBoards::Start(*config, &error);
  if (!boards) {
    std::fprintf(stderr, "sim_netboards: %s\n", error.c_str());
    return 1;
  }
  std::printf("sim_netboards: %d boards, discovery on %s port %u\n", boards->count(), config->discovery.c_str(),
              boards->port());
  std::fflush(stdout);
  int sig = 0;
  sigwait(&stop, &sig);
  return 0;
}
