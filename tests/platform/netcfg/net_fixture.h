#pragma once

// Shared by the tests that run the real network library against the simulated boards: the
// boards on loopback, the library's settings pointing at them, waiting for the window
// system's loop, and the guard that no datagram left loopback.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/netcfg/wire.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "sim/net_boards.h"

namespace nettest {

inline constexpr const char* kId1 = "00-50-C2-1A-00-00-00-01";
inline constexpr const char* kId2 = "00-50-C2-1A-00-00-00-02";
inline constexpr const char* kId3 = "00-50-C2-1A-00-00-00-03";

// Three boards on 127.0.0.2..4; the third does not answer pings.
inline sim::NetBoardsConfig ThreeBoards() {
  std::string error;
  auto c = sim::ParseNetBoards(R"(
    board 00-50-C2-1A-00-00-00-01 127.0.0.2
    name STAGE LEFT
    type NEX IO 16
    board 00-50-C2-1A-00-00-00-02 127.0.0.3
    name STAGE RIGHT
    type NEX IO 8
    board 00-50-C2-1A-00-00-00-03 127.0.0.4
    name MONITORS
    type NEX OUT 16
    fault unreachable
  )", &error);
  EXPECT_TRUE(c) << error;
  return *c;
}

inline std::unique_ptr<sim::NetBoards> StartBoards(const sim::NetBoardsConfig& c) {
  std::string error;
  auto boards = sim::NetBoards::Start(c, &error);
  EXPECT_TRUE(boards) << error;
  return boards;
}

// The library looks for boards on 127.0.0.1 at their port, never on the LAN.
inline void PointLibraryAt(const sim::NetBoards& boards, int ping_ms = 300) {
  ASSERT_TRUE(plat::sys::WriteStringSetting("QLP", "Discovery addresses", "127.0.0.1").ok());
  ASSERT_TRUE(plat::sys::WriteDwordSetting("QLP", "Port", boards.port()).ok());
  ASSERT_TRUE(plat::sys::WriteDwordSetting("QLP", "Ping time-out", static_cast<std::uint32_t>(ping_ms)).ok());
}

// Runs the window system's loop until `done` or the time is up; real time.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 3000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    plat::ui::ProcessMessages();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Destinations of the library's debug lines ("send ... to A.B.C.D:port") outside loopback.
inline std::vector<std::string> DestinationsOffLoopback(const std::vector<std::string>& log) {
  static const std::regex to(R"( to (\d+\.\d+\.\d+\.\d+):\d+)");
  std::vector<std::string> off;
  for (const auto& line : log) {
    std::smatch m;
    if (!std::regex_search(line, m, to)) continue;
    auto v = netcfg::Ipv4Value(m[1].str());
    if (!v || !netcfg::IsLoopback(*v)) off.push_back(line);
  }
  return off;
}

// Datagrams sent, each once: a reply late on a loaded machine brings a resend of the same
// datagram (same request number, same line).
inline int CountSends(const std::vector<std::string>& log) {
  std::set<std::string> sent;
  for (const auto& line : log)
    if (line.rfind("send ", 0) == 0) sent.insert(line);
  return static_cast<int>(sent.size());
}

}  // namespace nettest
