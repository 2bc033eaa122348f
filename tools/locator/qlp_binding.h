#pragma once

// The network configuration library's entries as the locator calls them: bound to the
// library itself, or to a test's fake.

#include "platform/netcfg/qlp.h"

struct QlpEntries {
  void (*SetApplicationCallback)(QLPCallback callback, int debug);
  int (*Discover)();
  int (*PingDevice)(const char* ip);
  int (*MacToID)(const char* id_text, unsigned char id[8]);
  int (*GetIP)(const unsigned char id[8]);
  int (*SetIP)(const unsigned char id[8], const char* ip, const char* subnet, const char* gateway,
               unsigned char dhcp);
  int (*ChooseIPAddress)(const char* interface_name, char ip[16], char subnet[16], char gateway[16]);
  int (*UpgradeDevice)(const char* file_name, const char* ip);
  int (*PingDeviceLater)(const char* ip);
  int (*UpgradeDeviceLater)(const char* file_name, const char* ip);
};

const QlpEntries& Qlp();
// Null binds the library again.
void Qlp_Bind(const QlpEntries* entries);
