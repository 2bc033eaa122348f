// io32sim.so: the simulated interface board behind io32's sim backend.

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "platform/io32/io32_sim.h"
#include "sim/interface_board.h"

#define IO32SIM_EXPORT extern "C" __attribute__((visibility("default")))

struct Io32Sim_Board {
  sim::InterfaceBoard board;
};

namespace {

void Tell(const std::string& text, char* error, std::int32_t error_size) {
  if (!error || error_size <= 0) return;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(error_size) - 1);
  std::memcpy(error, text.data(), n);
  error[n] = '\0';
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
    return new Io32Sim_Board{sim::InterfaceBoard(sim::InterfaceBoard::ParseFile(config))};
  } catch (const std::exception& e) {
    Tell(e.what(), error, error_size);
    return nullptr;
  }
}

IO32SIM_EXPORT void Io32Sim_Out(Io32Sim_Board* board, std::uint16_t port, std::uint8_t value) {
  if (board) board->board.Out(port, value);
}

IO32SIM_EXPORT std::uint8_t Io32Sim_In(Io32Sim_Board* board, std::uint16_t port) {
  return board ? board->board.In(port) : 0;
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

IO32SIM_EXPORT void Io32Sim_Close(Io32Sim_Board* board) { delete board; }
