/*
 * Passes calls to the network library through the bound table and hands the library's events back
 * to the forms. The library takes a plain function, so the newest instance is kept in a file-wide
 * pointer, through which the static callback reaches Dispatch. Device, address and ping events go
 * to the handlers the forms have set, upgrade events straight to the upgrade form, and log events
 * to the log. A scan is one discovery at once, then more from the timer until its counter runs
 * out.
 */
#include "tools/locator/qlp_interface.h"

#include "tools/locator/locator_log.h"
#include "tools/locator/qlp_binding.h"
#include "tools/locator/upgrade_form.h"

namespace {
TQLPInterface* g_interface = nullptr;
}

TQLPInterface::TQLPInterface(bool debug) {
  Timer1.SetEnabled(false);
  Timer1.SetInterval(500);
  Timer1.on_timer = [this] { TimerTick(); };
  g_interface = this;
  Qlp().SetApplicationCallback(&TQLPInterface::Callback, debug ? 1 : 0);
}

TQLPInterface::~TQLPInterface() {
  Qlp().SetApplicationCallback(nullptr, 0);
  // A later instance may have taken the pointer over, and then it is left as it is.
  if (g_interface == this) g_interface = nullptr;
}

void TQLPInterface::Callback(int type, const void* event) {
  if (g_interface && event) g_interface->Dispatch(type, event);
}

// The handler is copied first: it may replace itself while it runs.
void TQLPInterface::Dispatch(int type, const void* event) {
  TDeviceInfo info;
  switch (type) {
    case QLP_EVENT_LOG:
      Locator_Log(static_cast<const QLPLogEvent*>(event)->text);
      return;
    case QLP_EVENT_DEVICE: {
      auto* e = static_cast<const QLPDeviceEvent*>(event);
      info.ID = e->id;
      info.Interface = e->interface_name;
      info.IP = e->ip;
      info.Name = e->name;
      info.Type = e->type;
      DeviceEvent handler = OnDeviceFound;
      if (handler) handler(this, info);
      return;
    }
    case QLP_EVENT_IP_CONFIG: {
      auto* e = static_cast<const QLPIPConfigEvent*>(event);
      info.ID = e->id;
      info.Interface = e->interface_name;
      info.IP = e->ip;
      info.Subnet = e->subnet;
      info.Gateway = e->gateway;
      info.dhcp = e->dhcp;
      DeviceEvent handler = OnIPReply;
      if (handler) handler(this, info);
      return;
    }
    // An acknowledgement brings only the id and the address; the other fields keep the defaults of
    // TDeviceInfo, though the handler is the one used for read answers.
    case QLP_EVENT_IP_SET: {
      auto* e = static_cast<const QLPIPSetEvent*>(event);
      info.ID = e->id;
      info.IP = e->ip;
      DeviceEvent handler = OnIPReply;
      if (handler) handler(this, info);
      return;
    }
    case QLP_EVENT_PING: {
      auto* e = static_cast<const QLPPingEvent*>(event);
      auto handler = OnPingAnswer;
      if (handler) handler(e->ip, e->reachable != 0);
      return;
    }
    case QLP_EVENT_PROGRESS: {
      auto* e = static_cast<const QLPProgressEvent*>(event);
      if (!UpgradeForm) return;
      if (e->kind == QLP_PROGRESS_START) UpgradeForm->UpgradeStarted(e->number);
      else if (e->kind == QLP_PROGRESS_STEP) UpgradeForm->UpgradeProgress(e->number);
      return;
    }
    case QLP_EVENT_UPGRADE_END:
      if (UpgradeForm) UpgradeForm->UpgradeEnded(static_cast<const QLPUpgradeEndEvent*>(event)->result);
      return;
    default:
      return;
  }
}

void TQLPInterface::StartScan() {
  // A call during a running series refills the count instead of adding a second series.
  counter = 4;
  Timer1.SetEnabled(true);
  Qlp().Discover();
}

void TQLPInterface::TimerTick() {
  // Starting from 4, ticks one to four each send a request and the fifth only switches the timer
  // off.
  if (counter == 0) {
    Timer1.SetEnabled(false);
    return;
  }
  --counter;
  Qlp().Discover();
}

void TQLPInterface::GetIP(const unsigned char id[8]) { Qlp().GetIP(id); }

void TQLPInterface::SetIP(const unsigned char id[8], const std::string& ip, const std::string& subnet,
                          const std::string& gateway, unsigned char dhcp) {
  Qlp().SetIP(id, ip.c_str(), subnet.c_str(), gateway.c_str(), dhcp);
}

bool TQLPInterface::MacToID(const std::string& text, unsigned char id[8]) { return Qlp().MacToID(text.c_str(), id) != 0; }

bool TQLPInterface::PingDevice(const std::string& ip) {
  try {
    return Qlp().PingDevice(ip.c_str()) != 0;
  } catch (...) {
    return false;
  }
}

bool TQLPInterface::PingDeviceLater(const std::string& ip) {
  try {
    return Qlp().PingDeviceLater(ip.c_str()) != 0;
  } catch (...) {
    return false;
  }
}
