#pragma once

// Simulated networked remote-control boards, answering the network configuration library's
// datagrams (platform/netcfg/wire.h) on loopback only: each board on its own 127.0.0.x,
// discovery requests taken on 127.0.0.1. They run on a thread of their own, in the test's
// process or in the sim_netboards program, and record what they receive.
//
// Configuration text, one setting per line, '#' starts a comment:
//   discovery A.B.C.D        where discovery requests are taken (default 127.0.0.1)
//   port N                   the UDP port of discovery and boards (0, the default: a free one)
//   board ID A.B.C.D         a board: its ID text and address; the lines below set it
//   name TEXT                (default "NEX")
//   type TEXT                its normal type (default "NEX IO")
//   subnet A.B.C.D           (default 255.0.0.0)
//   gateway A.B.C.D          (default 0.0.0.0)
//   dhcp 0|1
//   fault unreachable        no answer to a ping
//   fault no_ip_reply        no answer to an IP read or write
//   fault dhcp_zero          an IP write with dhcp 1 makes it announce 0.0.0.0
//   fault announce_meanwhile it announces itself too whenever another board's upgrade
//                            moves on (a second board heard during an upgrade)
//   address_delay MS         a fixed address it acknowledges is taken MS later (until then
//                            it answers from the address it has)
//   upgrade_results R...     result of each upgrade attempt (0 done, 1 retry, 2 refused);
//                            attempts beyond the list succeed
//   fpga MS done|error       after an ".fpga" image: "FPGA is Upgrading" for MS
//                            milliseconds, then "FPGA Upgrade Done" or "FPGA upgrade Error"
//                            (MS -1: the outcome at once, without "Upgrading")
//   writing MS               after any other image: it writes its firmware for MS, still
//                            announcing what it did before ("FPGA Upgrade Done" after an
//                            FPGA stage, else its normal type)
//   silent MS                then it restarts: silent for MS, then its normal type
// Every address must lie in 127.0.0.0/8; datagrams from elsewhere are dropped unanswered.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/netcfg/wire.h"

namespace sim {

struct NetBoardConfig {
  std::string id;
  std::string address;
  std::string name = "NEX";
  std::string type = "NEX IO";
  std::string subnet = "255.0.0.0";
  std::string gateway = "0.0.0.0";
  int dhcp = 0;
  bool unreachable = false;
  bool no_ip_reply = false;
  bool dhcp_zero = false;
  bool announce_meanwhile = false;
  int address_delay_ms = 0;
  std::vector<int> upgrade_results;
  int fpga_upgrading_ms = 300;
  bool fpga_error = false;
  int writing_ms = 300;
  int silent_ms = 200;
};

struct NetBoardsConfig {
  std::string discovery = "127.0.0.1";
  int port = 0;
  std::vector<NetBoardConfig> boards;
};

// Nothing, with `error` set, when a line is wrong or an address lies outside loopback.
std::optional<NetBoardsConfig> ParseNetBoards(std::string_view text, std::string* error);

struct ReceivedImage {
  std::string name;
  std::vector<std::uint8_t> bytes;
  int result = 0;  // what the board answered at the end
};

struct IpWrite {
  std::string ip, subnet, gateway;
  int dhcp = 0;
};

struct ReceivedRequest {
  netcfg::Kind kind;
  std::string from;  // "A.B.C.D:port"
};

class NetBoards {
 public:
  // Binds every socket and starts answering; nothing, with `error` set, when it cannot.
  static std::unique_ptr<NetBoards> Start(const NetBoardsConfig& config, std::string* error);
  ~NetBoards();
  NetBoards(const NetBoards&) = delete;
  NetBoards& operator=(const NetBoards&) = delete;

  std::uint16_t port() const { return port_; }
  int count() const;

  // What board `i` received: every datagram, its IP writes, its complete images.
  std::vector<ReceivedRequest> Requests(int i) const;
  std::vector<IpWrite> IpWrites(int i) const;
  std::vector<ReceivedImage> Images(int i) const;
  // Discovery requests taken on the discovery address, by sender.
  std::vector<std::string> Discoveries() const;
  // What board `i` announces now (address and type).
  std::string AnnouncedIp(int i) const;
  std::string AnnouncedType(int i) const;

  // Changes a board's settings while it runs (faults, results, timings).
  void Update(int i, const std::function<void(NetBoardConfig&)>& change);
  // The board's power cut and back: silent for `off_ms`, then on the firmware it had, its
  // upgrade stage and any transfer forgotten, announcing its normal type.
  void SwitchOffAndOn(int i, int off_ms);

 private:
  struct Board;
  NetBoards() = default;
  void Run();
  void Handle(int socket_index, const std::uint8_t* data, std::size_t size, std::uint32_t addr, std::uint16_t port);
  void Tick();
  void Advance(Board& b);
  void TakeAddress(Board& b, const std::string& ip);

  mutable std::mutex mutex_;
  std::uint32_t discovery_addr_ = 0;
  std::uint16_t port_ = 0;
  int discovery_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  std::vector<std::unique_ptr<Board>> boards_;
  std::vector<std::string> discoveries_;
  std::uint32_t last_discoverer_addr_ = 0;
  std::uint16_t last_discoverer_port_ = 0;
  struct Thread;
  std::unique_ptr<Thread> thread_;
};

}  // namespace sim
