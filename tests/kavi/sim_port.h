#pragma once

// The simulated interface board in place of io32, in-process.

#include "kavi/link.h"
#include "sim/interface_board.h"

namespace kavi::test {

class SimPort : public PortBackend {
 public:
  explicit SimPort(const std::string& config) : board(sim::InterfaceBoard::Parse(config)) {}
  void Out(std::uint16_t port, std::uint8_t value) override { board.Out(port, value); }
  std::uint8_t In(std::uint16_t port) override { return board.In(port); }
  sim::InterfaceBoard board;
};

}  // namespace kavi::test
