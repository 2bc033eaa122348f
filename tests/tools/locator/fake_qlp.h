#pragma once

// An in-process stand-in for the network configuration library: it records every call,
// answers as the test sets it, and delivers events on the calling (GUI) thread at once.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/locator/qlp_binding.h"

namespace fake {

struct SetIpCall {
  std::string id, ip, subnet, gateway;
  int dhcp;
  friend bool operator==(const SetIpCall&, const SetIpCall&) = default;
};

struct UpgradeCall {
  std::string file, ip;
  std::int64_t at_ms;  // the window system's clock
};

struct Library {
  QLPCallback callback = nullptr;
  int debug = -1;
  std::vector<std::int64_t> discoveries;     // when, on the window system's clock
  std::map<std::string, bool> ping_answers;  // by address; others answer
  std::vector<std::string> pings;
  bool hold_pings = false;             // pings started later wait for AnswerPings
  std::vector<std::string> held_pings;
  std::vector<std::string> get_ip;  // ID texts
  std::vector<SetIpCall> set_ip;
  std::vector<std::string> choose;  // interfaces
  int choose_result = 1;  // 2: found, with only boards checked
  std::string chosen_ip = "127.0.0.5", chosen_subnet = "255.0.0.0", chosen_gateway = "0.0.0.0";
  std::deque<int> upgrade_results;  // then 0
  std::vector<UpgradeCall> upgrades;
  std::function<void(const std::string& file)> during_upgrade;
  // A sending started later ends within the call, unless held: it then ends with EndUpgrade.
  bool hold_upgrades = false;
  std::deque<int> held_results;
};

Library& L();
void Reset();
const QlpEntries& Entries();

// Events, as the library hands them over.
void Announce(const std::string& id, const std::string& ip, const std::string& name = "NEX",
              const std::string& type = "NEX IO", const std::string& interface_name = "lo");
void ReplyIp(const std::string& id, const std::string& ip, const std::string& subnet, const std::string& gateway,
             int dhcp, const std::string& interface_name = "lo");
void AckIp(const std::string& id, const std::string& ip);
void Progress(int kind, int number);
void Log(const std::string& text);
// The answers of the pings held so far, in order.
void AnswerPings();
// The end of the oldest sending held.
void EndUpgrade();

}  // namespace fake
