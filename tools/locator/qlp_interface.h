#pragma once

// The locator's one link to the network configuration library: it registers the library's
// callback, turns every event into a TDeviceInfo for the handler the forms set, and runs
// the discovery series of a scan.

#include <functional>
#include <string>

#include "platform/ui/components.h"
#include "tools/locator/device_info.h"

class TQLPInterface {
 public:
  using DeviceEvent = std::function<void(TQLPInterface* sender, const TDeviceInfo& device)>;

  // Registers the library callback with the debug flag; the timer starts off.
  explicit TQLPInterface(bool debug);
  ~TQLPInterface();
  TQLPInterface(const TQLPInterface&) = delete;
  TQLPInterface& operator=(const TQLPInterface&) = delete;

  // Set and replaced by the forms; they stay set until replaced.
  DeviceEvent OnDeviceFound;  // announcements (event 1)
  DeviceEvent OnIPReply;      // IP read answers and write acknowledgements (events 2 and 3)
  std::function<void(const std::string& ip, bool reachable)> OnPingAnswer;  // event 5

  // Five discovery requests: now and every 500 ms after, four times.
  void StartScan();
  void GetIP(const unsigned char id[8]);
  void SetIP(const unsigned char id[8], const std::string& ip, const std::string& subnet, const std::string& gateway,
             unsigned char dhcp);
  bool MacToID(const std::string& text, unsigned char id[8]);
  // False when the board does not answer, or the ping fails.
  bool PingDevice(const std::string& ip);
  // The same without waiting: the answer comes to OnPingAnswer. False when no ping could
  // be started (the address is not one), and then no answer comes.
  bool PingDeviceLater(const std::string& ip);

  plat::ui::Timer Timer1;
  int counter = 0;

 private:
  static void Callback(int type, const void* event);
  void Dispatch(int type, const void* event);
  void TimerTick();
};
