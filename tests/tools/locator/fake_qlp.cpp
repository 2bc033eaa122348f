/*
 * Stands in for the network library: a table of functions records calls in one shared record and
 * answers from what the test put there. The test plays the network's side, through functions that
 * build an event and pass it to the callback registered by SetApplicationCallback; with no
 * callback set, the event is dropped. Later-style pings and upgrades report before their call
 * returns, unless the test holds them for AnswerPings or EndUpgrade.
 */
#include "tests/tools/locator/fake_qlp.h"

#include <cstdio>
#include <utility>

#include "platform/netcfg/wire.h"
#include "platform/ui/test_hooks.h"

namespace fake {
namespace {

std::string IdText(const unsigned char id[8]) { return netcfg::FormatId(id); }

void SetApplicationCallback(QLPCallback callback, int debug) {
  L().callback = callback;
  L().debug = debug;
}
int Discover() {
  L().discoveries.push_back(plat::ui::NowMs());
  return 1;
}
int PingDevice(const char* ip) {
  L().pings.push_back(ip);
  auto it = L().ping_answers.find(ip);
  return it == L().ping_answers.end() || it->second ? 1 : 0;
}
void AnswerPing(const std::string& ip) {
  auto it = L().ping_answers.find(ip);
  const QLPPingEvent e{ip.c_str(), it == L().ping_answers.end() || it->second ? 1 : 0};
  if (L().callback) L().callback(QLP_EVENT_PING, &e);
}
int PingDeviceLater(const char* ip) {
  L().pings.push_back(ip);
  // Recorded but refused: the 0 tells the caller that no ping event will follow, and nothing is
  // held.
  if (std::string(ip) == "0.0.0.0") return 0;
  if (L().hold_pings) L().held_pings.push_back(ip);
  else AnswerPing(ip);
  return 1;
}
int MacToID(const char* text, unsigned char id[8]) { return netcfg::ParseId(text, id) ? 1 : 0; }
int GetIP(const unsigned char id[8]) {
  L().get_ip.push_back(IdText(id));
  return 1;
}
int SetIP(const unsigned char id[8], const char* ip, const char* subnet, const char* gateway, unsigned char dhcp) {
  L().set_ip.push_back(SetIpCall{IdText(id), ip, subnet, gateway, dhcp});
  return 1;
}
int ChooseIPAddress(const char* interface_name, char ip[16], char subnet[16], char gateway[16]) {
  L().choose.push_back(interface_name);
  // On 0 the three buffers stay unwritten.
  if (!L().choose_result) return 0;
  std::snprintf(ip, 16, "%s", L().chosen_ip.c_str());
  std::snprintf(subnet, 16, "%s", L().chosen_subnet.c_str());
  std::snprintf(gateway, 16, "%s", L().chosen_gateway.c_str());
  return L().choose_result;
}
int UpgradeDevice(const char* file, const char* ip) {
  L().upgrades.push_back(UpgradeCall{file, ip, plat::ui::NowMs()});
  // Runs before the result is taken, so the hook can still queue the one this call returns.
  if (L().during_upgrade) L().during_upgrade(file);
  if (L().upgrade_results.empty()) return 0;
  const int r = L().upgrade_results.front();
  L().upgrade_results.pop_front();
  return r;
}

void Ended(int result) {
  const QLPUpgradeEndEvent e{result};
  if (L().callback) L().callback(QLP_EVENT_UPGRADE_END, &e);
}
int UpgradeDeviceLater(const char* file, const char* ip) {
  // The result is taken now even if held, so queued results go to upgrades in call order.
  const int r = UpgradeDevice(file, ip);
  if (L().hold_upgrades) L().held_results.push_back(r);
  else Ended(r);
  // Means only that the upgrade started; a failure too arrives through the end event.
  return 1;
}

// Filled by position: PingDevice and PingDeviceLater share a signature, so swapping them would
// still compile.
const QlpEntries kEntries = {SetApplicationCallback, Discover,      PingDevice,      MacToID,
                             GetIP,                  SetIP,         ChooseIPAddress, UpgradeDevice,
                             PingDeviceLater,        UpgradeDeviceLater};

}  // namespace

Library& L() {
  static Library library;
  return library;
}

void Reset() { L() = Library{}; }

const QlpEntries& Entries() { return kEntries; }

void Announce(const std::string& id, const std::string& ip, const std::string& name, const std::string& type,
              const std::string& interface_name) {
  // The event borrows the strings' memory, so its pointers hold only during the callback.
  const QLPDeviceEvent e{id.c_str(), interface_name.c_str(), ip.c_str(), name.c_str(), type.c_str()};
  if (L().callback) L().callback(QLP_EVENT_DEVICE, &e);
}

void ReplyIp(const std::string& id, const std::string& ip, const std::string& subnet, const std::string& gateway,
             int dhcp, const std::string& interface_name) {
  const QLPIPConfigEvent e{id.c_str(), interface_name.c_str(), ip.c_str(), subnet.c_str(), gateway.c_str(),
                           static_cast<unsigned char>(dhcp)};
  if (L().callback) L().callback(QLP_EVENT_IP_CONFIG, &e);
}

void AckIp(const std::string& id, const std::string& ip) {
  const QLPIPSetEvent e{id.c_str(), ip.c_str()};
  if (L().callback) L().callback(QLP_EVENT_IP_SET, &e);
}

void Progress(int kind, int number) {
  const QLPProgressEvent e{kind, number};
  if (L().callback) L().callback(QLP_EVENT_PROGRESS, &e);
}

void Log(const std::string& text) {
  const QLPLogEvent e{text.c_str()};
  if (L().callback) L().callback(QLP_EVENT_LOG, &e);
}

// Releases one held result, the oldest; does nothing when none is held.
void EndUpgrade() {
  if (L().held_results.empty()) return;
  const int r = L().held_results.front();
  L().held_results.pop_front();
  Ended(r);
}

void AnswerPings() {
  // Emptied first, because a callback may ping again and append to held_pings during the loop;
  // such pings wait for the next call.
  const std::vector<std::string> held = std::exchange(L().held_pings, {});
  for (const std::string& ip : held) AnswerPing(ip);
}

}  // namespace fake
