// io32sim.so: the simulated interface board behind io32's sim backend.

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <exception>
#include <string>

#include "platform/io32/io32_sim.h"
#include "sim/interface_board.h"
#include "sim/sim_socket.h"

#define IO32SIM_EXPORT extern "C" __attribute__((visibility("default")))

struct Io32Sim_Board {
  sim::InterfaceBoard board;
  int listener = -1;  // the control tool's socket, when the configuration names one
  long next_poll_ms = 0;
};

namespace {

// The control tool is looked at during port calls, no more often than this: the board
// stays passive (no thread of its own).
constexpr long kPollIntervalMs = 10;

// The coarse clock (a few ms of resolution) is enough for the interval, and reading it costs
// little: deskora makes some hundred thousand port calls a second, and the precise clock
// read on each cost more than the board's own work.
long CoarseNowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void Tell(const std::string& text, char* error, std::int32_t error_size) {
  if (!error || error_size <= 0) return;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(error_size) - 1);
  std::memcpy(error, text.data(), n);
  error[n] = '\0';
}

// "dump" answers the DSP board's state, "remotes" what the EtherSound cores' remote modules
// hold, "ports" the port operations counted so far (the idle script's traffic figure); any
// other line is configuration for the board.
std::string Answer(sim::InterfaceBoard& board, const std::string& line) {
  if (line == "dump") return board.DspDump();
  if (line == "remotes") return board.config().ethersound.RemoteDump();
  if (line == "ports") return "port_operations " + std::to_string(board.port_operations()) + "\n";
  try {
    board.Apply(line);
    return "ok\n";
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what() + "\n";
  }
}

void Poll(Io32Sim_Board* b) {
  if (b->listener < 0) return;
  const long now = CoarseNowMs();
  if (now < b->next_poll_ms) return;
  b->next_poll_ms = now + kPollIntervalMs;
  while (sim::ServeOne(b->listener, [&](const std::string& line) { return Answer(b->board, line); })) {
  }
}

}  // namespace

IO32SIM_EXPORT Io32Sim_Board* Io32Sim_Open(const char* config, char* error,
                                           std::int32_t error_size) {
  Tell("", error, error_size);
  if (!config) {
    Tell("no simulator configuration named", error, error_size);
    return nullptr;
  }
  try {
    sim::Config parsed = sim::InterfaceBoard::ParseFile(config);
    // In a running program nobody reads the history; kept, it grows with every pass.
    parsed.keep_history = false;
    auto* b = new Io32Sim_Board{sim::InterfaceBoard(std::move(parsed))};
    if (const std::string& path = b->board.config().control_socket; !path.empty()) {
      std::string why;
      b->listener = sim::ListenLocal(path, &why);
      if (b->listener < 0) {
        delete b;
        Tell("control socket: " + why, error, error_size);
        return nullptr;
      }
    }
    return b;
  } catch (const std::exception& e) {
    Tell(e.what(), error, error_size);
    return nullptr;
  }
}

IO32SIM_EXPORT void Io32Sim_Out(Io32Sim_Board* board, std::uint16_t port, std::uint8_t value) {
  if (!board) return;
  Poll(board);
  board->board.Out(port, value);
}

IO32SIM_EXPORT std::uint8_t Io32Sim_In(Io32Sim_Board* board, std::uint16_t port) {
  if (!board) return 0;
  Poll(board);
  return board->board.In(port);
}

IO32SIM_EXPORT std::int32_t Io32Sim_Control(Io32Sim_Board* board, const char* lines, char* error,
                                            std::int32_t error_size) {
  Tell("", error, error_size);
  if (!board || !lines) return -1;
  try {
    board->board.Apply(lines);
    return 0;
  } catch (const std::exception& e) {
    Tell(e.what(), error, error_size);
    return -1;
  }
}

IO32SIM_EXPORT std::int32_t Io32Sim_Dump(Io32Sim_Board* board, char* out, std::int32_t size) {
  const std::string text = board ? board->board.DspDump() : std::string();
  Tell(text, out, size);
  return static_cast<std::int32_t>(text.size());
}

IO32SIM_EXPORT void Io32Sim_Close(Io32Sim_Board* board) {
  if (!board) return;
  if (board->listener >= 0) {
    ::close(board->listener);
    ::unlink(board->board.config().control_socket.c_str());
  }
  delete board;
}
