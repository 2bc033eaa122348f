#pragma once

// The inside of the network configuration library: one process-wide instance behind the C
// exports of qlp.h.

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/netcfg/qlp.h"
#include "platform/netcfg/wire.h"
#include "platform/ui/ui_types.h"

namespace netcfg {

inline constexpr const char* kSettingsKey = "QLP";
inline constexpr std::uint16_t kDefaultPort = 40150;
inline constexpr int kDefaultPingMs = 300;

struct Settings {
  std::vector<std::uint32_t> discovery;  // host order
  std::uint16_t port = kDefaultPort;
  int ping_ms = kDefaultPingMs;
  std::vector<std::string> problems;  // entries that were not addresses
};
Settings ReadSettings();

struct Endpoint {
  std::uint32_t addr = 0;  // host order
  std::uint16_t port = 0;
  friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

class Library {
 public:
  static Library& Get();
  ~Library();

  void SetCallback(QLPCallback callback, bool debug);
  int Discover();
  int Ping(const char* ip);
  int PingLater(const char* ip);
  int GetIp(const unsigned char id[8]);
  int SetIp(const unsigned char id[8], const char* ip, const char* subnet, const char* gateway,
            unsigned char dhcp);
  int Choose(const char* interface_name, char ip[16], char subnet[16], char gateway[16]);
  int Upgrade(const char* file_name, const char* ip);
  int UpgradeLater(const char* file_name, const char* ip);


 private:
  struct Event {
    int type = 0;
    std::string text[5];
    unsigned char dhcp = 0;
    int reachable = 0;  // also the progress kind, and an upgrade's result
    int number = 0;     // progress
  };
  // A file read whole for an upgrade, and where it goes.
  struct Upload {
    std::vector<std::uint8_t> bytes;
    std::string name;  // what the board learns of it
    Endpoint to;
    int timeout_ms = 0;
  };
  // Reads and checks the file and the address; nothing, and a log line, when refused.
  std::optional<Upload> PrepareUpload(const char* file_name, const char* ip);
  // Sends it; `progress` gets (kind, number) as QLPProgressEvent has them. Gives up with 1
  // once stop_upload_ is set.
  int Transfer(const Upload& u, const std::function<void(int, int)>& progress);
  struct Pending {
    std::uint32_t request;
    Endpoint to;
    Kind answer;
    std::string id;
    std::chrono::steady_clock::time_point expires;
  };

  Library() = default;
  bool EnsureSocket();
  void Receive();
  void HandleDatagram(const std::uint8_t* data, std::size_t size, Endpoint from, const std::string& interface_name);
  void Queue(Event e);
  void Log(const std::string& text);
  bool Send(int fd, const Message& m, Endpoint to);
  std::optional<Message> Exchange(int fd, const Message& request, Endpoint to, Kind answer, int timeout_ms,
                                  int attempts);
  int SendRequest(const unsigned char id[8], Message m, Kind answer);
  void Progress(int kind, int number);
  // Echoes to every address at once; each answers within the time-out or counts as not.
  std::vector<bool> PingAll(const std::vector<Endpoint>& to, int timeout_ms);
  void PingLoop();
  std::uint32_t NextRequest() { return next_request_.fetch_add(1); }
  static plat::ui::LResult WindowProc(plat::ui::WindowId w, unsigned m, plat::ui::WParam wp, plat::ui::LParam lp);
  void Drain();

  std::mutex mutex_;
  QLPCallback callback_ = nullptr;
  std::atomic<bool> debug_{false};
  int socket_ = -1;
  int stop_pipe_[2] = {-1, -1};
  std::thread receiver_;
  std::deque<Event> queue_;
  bool post_pending_ = false;
  plat::ui::WindowId window_ = plat::ui::kNoWindow;
  std::atomic<std::uint32_t> next_request_{0};
  std::vector<Pending> pending_;
  std::map<std::string, Endpoint> known_;  // where each ID last announced itself from
  std::set<std::uint32_t> announced_;      // addresses boards announced
  // QLPPingDeviceLater: the addresses waiting, and the thread that pings them.
  struct PingRequest {
    std::string ip;
    Endpoint to;
    int timeout_ms = 0;
  };
  std::vector<PingRequest> ping_queue_;
  std::condition_variable ping_wake_;
  bool stopping_ = false;
  std::thread pinger_;
  // QLPUpgradeDeviceLater: the thread of the one sending, and whether it still runs.
  std::thread uploader_;
  bool uploading_ = false;
  std::atomic<bool> stop_upload_{false};
};

}  // namespace netcfg
