// The C entry points of libpelcorqlp.so.
#include "platform/netcfg/library.h"
#include "platform/netcfg/qlp.h"

// Gives C callers unmangled, exported functions that forward to the one netcfg::Library object,
// which is built by the first call that needs it. The text-to-ID conversion needs no library state
// and is done here. The other functions pass pointers and numbers on as they come, so null and
// range checks belong to the Library methods.
#define QLP_EXPORT extern "C" __attribute__((visibility("default")))

QLP_EXPORT void QLPSetApplicationCallback(QLPCallback callback, int debug) {
  netcfg::Library::Get().SetCallback(callback, debug != 0);
}

QLP_EXPORT int QLPDiscover(void) { return netcfg::Library::Get().Discover(); }

QLP_EXPORT int QLPPingDevice(const char* ip) { return netcfg::Library::Get().Ping(ip); }

QLP_EXPORT int QLPPingDeviceLater(const char* ip) { return netcfg::Library::Get().PingLater(ip); }

QLP_EXPORT int QLPMacToID(const char* id_text, unsigned char id[8]) {
  if (!id) return 0;
  // Null text still zeroes the eight bytes, so the caller does not go on with an old ID.
  if (!id_text) {
    for (int i = 0; i < 8; ++i) id[i] = 0;
    return 0;
  }
  return netcfg::ParseId(id_text, id) ? 1 : 0;
}

QLP_EXPORT int QLPGetIP(const unsigned char id[8]) { return netcfg::Library::Get().GetIp(id); }

QLP_EXPORT int QLPSetIP(const unsigned char id[8], const char* ip, const char* subnet, const char* gateway,
                        unsigned char dhcp) {
  return netcfg::Library::Get().SetIp(id, ip, subnet, gateway, dhcp);
}

QLP_EXPORT int QLPChooseIPAddress(const char* interface_name, char ip[16], char subnet[16], char gateway[16]) {
  return netcfg::Library::Get().Choose(interface_name, ip, subnet, gateway);
}

QLP_EXPORT int QLPUpgradeDevice(const char* file_name, const char* ip) {
  return netcfg::Library::Get().Upgrade(file_name, ip);
}

QLP_EXPORT int QLPUpgradeDeviceLater(const char* file_name, const char* ip) {
  return netcfg::Library::Get().UpgradeLater(file_name, ip);
}
