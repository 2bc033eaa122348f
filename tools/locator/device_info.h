#pragma once

#include <string>

// What one library event says about a board; built for each event and gone after its
// handlers ran.
struct TDeviceInfo {
  std::string Name;
  std::string Type;
  std::string IP;
  std::string ID;
  unsigned char dhcp = 0;
  std::string Subnet;
  std::string Gateway;
  std::string Interface;  // the PC's network interface the board answered on
};
