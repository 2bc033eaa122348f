#pragma once

// kavi's EtherSound and remote-module state, fresh for each test, over a recording port or
// the simulated interface board.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "kavi/ethersound.h"
#include "kavi/link.h"
#include "kavi/remote_modules.h"
#include "tests/kavi/recording_port.h"
#include "tests/kavi/sim_port.h"

namespace kavi::test {

// A reply frame carrying `values` (bytes) in item 0.
inline std::deque<std::uint8_t> ReplyFrame(const std::vector<int>& values) {
  std::deque<std::uint8_t> bytes;
  std::uint8_t sum = 0;
  auto put = [&](int b) {
    bytes.push_back(static_cast<std::uint8_t>(b));
    sum = static_cast<std::uint8_t>(sum + b);
  };
  for (const int v : values) {
    if (v <= 233) {
      put(v + 1);
    } else {
      put(0xEE);
      put(v - 233);
    }
  }
  bytes.push_back(sum & 0x7F);
  bytes.push_back(0xEF);
  return bytes;
}

// A reply frame of 16-bit answers as (high, low) pairs.
inline std::deque<std::uint8_t> WordReply(const std::vector<int>& words) {
  std::vector<int> values;
  for (const int w : words) {
    values.push_back((w >> 8) & 0xFF);
    values.push_back(w & 0xFF);
  }
  return ReplyFrame(values);
}

class EsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    scope.reset();
    ResetEtherSoundForTest();
    ResetRemoteModulesForTest();
  }

  // Recording port: every address-7 byte is kept, replies come from `port.reply`.
  RecordingPort& Record() {
    scope.reset();
    recording = std::make_unique<RecordingPort>();
    scope = std::make_unique<PortScope>(recording.get());
    ResetEtherSoundForTest();
    ResetRemoteModulesForTest();
    StatusPut(1);
    return *recording;
  }

  // The simulated interface board with its EtherSound network.
  sim::InterfaceBoard& Sim(const std::string& config) {
    scope.reset();
    sim = std::make_unique<SimPort>(config);
    scope = std::make_unique<PortScope>(sim.get());
    ResetEtherSoundForTest();
    ResetRemoteModulesForTest();
    StatusPut(1);
    return sim->board;
  }

  sim::EtherSoundNetwork& Network() { return sim->board.config().ethersound; }
  sim::EsDevice& Device(const std::string& name) { return *Network().Find(name); }

  std::unique_ptr<RecordingPort> recording;
  std::unique_ptr<SimPort> sim;
  std::unique_ptr<PortScope> scope;
};

// A local device and two cores with remote boards.
inline constexpr const char* kNetwork = R"(
es_device local id 1 mac 0x10.0x11.0x12 firmware 0x4321
es_device core0 id 20 mac 0x20.0x21.0x22 firmware 0x1200 nex
es_device core1 id 30 mac 0x30.0x31.0x32 version 2 nex
)";

}  // namespace kavi::test
