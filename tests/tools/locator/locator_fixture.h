#pragma once

// The locator's forms on the headless window system with a virtual clock, the network
// library replaced by the fake, and a private settings root whose discovery address is
// 127.0.0.1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/process.h"
#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box_script.h"
#include "platform/ui/test_hooks.h"
#include "tests/platform/sys/test_support.h"
#include "tests/tools/locator/fake_qlp.h"
#include "tools/locator/device_form.h"
#include "tools/locator/locator_app.h"
#include "tools/locator/locator_log.h"
#include "tools/locator/log_form.h"

namespace loctest {

inline constexpr const char* kIdA = "00-50-C2-1A-00-00-00-0A";
inline constexpr const char* kIdB = "00-50-C2-1A-00-00-00-0B";
inline constexpr const char* kIdC = "00-50-C2-1A-00-00-00-0C";

class LocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::ResetWindowSystem();
    plat::ui::UseVirtualClock(true);
    plat::ui::SetStallHandler([this](const std::string& what) { stalls_.push_back(what); });
    ASSERT_TRUE(plat::sys::WriteStringSetting("QLP", "Discovery addresses", "127.0.0.1").ok());
    fake::Reset();
    Qlp_Bind(&fake::Entries());
    plat::ui::SetApplicationTitle("locator");
    (void)plat::ui::TakeShownMessageBoxes();
  }
  void TearDown() override {
    for (const auto& s : stalls_) ADD_FAILURE() << "stall: " << s;
    Locator_DestroyForms();
    plat::ui::ResetWindowSystem();
    plat::ui::ScriptMessageBoxAnswers({});
    (void)plat::ui::TakeShownMessageBoxes();
    plat::sys::SetProcessRecording(false);
    Qlp_Bind(nullptr);
    plat::ui::SetStallHandler(nullptr);
    plat::ui::UseVirtualClock(false);
  }

  // The forms, the main window shown (its scan started) and, with debug, the log window.
  void Start(bool debug = false) { Locator_Start(debug ? std::vector<std::string>{"-d"} : std::vector<std::string>{}); }

  // Runs what is pending, then the actions' idle update (the loop runs it when idle).
  static void Idle() {
    plat::ui::ProcessMessages();
    DeviceForm->ScanAction.on_update(DeviceForm->ScanAction);
  }

  static std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (int i = 0; i < DeviceForm->DeviceList->Count(); ++i) out.push_back(DeviceForm->DeviceList->Item(i).caption);
    return out;
  }
  static std::string SelectedId() {
    const plat::ui::ListItem* row = DeviceForm->DeviceList->Selected();
    return row ? row->Text(3) : std::string();
  }
  static void SelectId(const std::string& id) {
    for (int i = 0; i < DeviceForm->DeviceList->Count(); ++i)
      if (DeviceForm->DeviceList->Item(i).Text(3) == id) DeviceForm->DeviceList->SetSelected(i);
  }
  static std::vector<std::string> LogLines() { return LogForm->ListBox1->items; }
  static std::vector<std::string> BoxTexts() {
    std::vector<std::string> out;
    for (const auto& b : plat::ui::TakeShownMessageBoxes()) out.push_back(b.caption + ": " + b.text);
    return out;
  }

  systest::ScopedSettings settings_;
  std::vector<std::string> stalls_;
};

}  // namespace loctest
