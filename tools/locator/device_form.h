#pragma once

// The main window: the list of boards found by the last scan, and the actions on them.

#include <memory>
#include <string>

#include "platform/ui/action.h"
#include "platform/ui/components.h"
#include "platform/ui/list_view.h"
#include "tools/locator/device_info.h"
#include "tools/locator/qlp_interface.h"
#include "tools/locator/tool_bar.h"

// Image of a row whose board does not answer a ping.
inline constexpr int kImageUnreachable = 4;
// Image of a row whose ping has not answered yet (the magnifier of "Scan").
inline constexpr int kImageChecking = 0;

// Posted to the main window from other threads: a second start asks this one to come
// forward; a stop signal ends the program.
inline constexpr unsigned kComeForwardMessage = plat::ui::msg::kUser + 10;
inline constexpr unsigned kQuitMessage = plat::ui::msg::kUser + 11;

class TDeviceForm : public plat::ui::Form {
 public:
  explicit TDeviceForm(bool debug);
  ~TDeviceForm() override;

  plat::ui::MenuBar* MainMenu1;
  locator::IconToolBar* ToolBar1;
  plat::ui::StatusBar* StatusBar1;
  plat::ui::Panel* Panel1;  // bottom, holds the scan's progress bar
  plat::ui::ProgressBar* ProgressBar1;
  plat::ui::ListView* DeviceList;
  plat::ui::ImageList ImageList1{16, 16};
  plat::ui::Timer Timer1;  // 125 ms, the scan's progress
  plat::ui::Timer AutoIpTimer;  // the longest wait for the board's acknowledgement of Auto IP
  std::unique_ptr<TQLPInterface> QLPInterface1;

  plat::ui::Action ScanAction, ConfigureAction, UpgradeAction, WebAction, AutoIPAction, WebsiteAction, ExitAction,
      AboutAction;

  void ScanExecute();
  void AddDevice(const TDeviceInfo& device);
  void ConfigureExecute();
  void UpgradeExecute();
  void WebExecute();
  void AutoIPExecute();
  void WebsiteExecute();
  // Restores the window, brings it and its open dialog forward (a second start asked).
  void ComeForward();

  const std::string& preferred_id() const { return preferred_id_; }

 private:
  void BuildMenus();
  void BuildToolBar();
  void UpdateActions();
  void ScanTimer();
  void PingAnswered(const std::string& ip, bool reachable);
  void AutoIpSet();
  void Check(plat::ui::ListItem& row, const std::string& ip);
  plat::ui::ListItem* SelectedRow() const { return DeviceList->Selected(); }

  std::string preferred_id_;
};

extern TDeviceForm* DeviceForm;

// The maker's web page: the setting "Website" of the key "Locator".
std::string Locator_Website();
// Opens an address; a refusal or failure shows "An error occured. Please open ... from your
// browser.". `from_settings`: the address is the program's own, not built from the network.
void Locator_OpenWeb(const std::string& address, bool from_settings);
