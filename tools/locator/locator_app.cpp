/*
 * Creates, shows and destroys the program's forms, and passes requests from other threads to the
 * main window. Those requests touch no form: they post a message to the window ID kept in an
 * atomic, which is set once the forms exist and cleared before the first is deleted. The main
 * window handles the message on its own thread, and for a quit it first prints the text that
 * Locator_UpgradeStage builds.
 */
#include "tools/locator/locator_app.h"

#include <atomic>

#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "tools/locator/about_form.h"
#include "tools/locator/device_comm_form.h"
#include "tools/locator/device_form.h"
#include "tools/locator/ip_config_form.h"
#include "tools/locator/locator_log.h"
#include "tools/locator/log_form.h"
#include "tools/locator/upgrade_form.h"
#include "tools/locator/warning_form.h"

namespace {
// The main window, for posts from other threads.
std::atomic<plat::ui::WindowId> g_main_window{plat::ui::kNoWindow};
std::atomic<bool> g_quit_asked{false};
}  // namespace

bool Locator_HasDebugSwitch(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "-d") return true;
  return false;
}

// Drops the folder and the last extension: "tools/locator.exe" gives "locator".
std::string Locator_TitleFromPath(const std::string& path) { return std::filesystem::path(path).stem().string(); }

plat::sys::Result<plat::sys::NamedLock::Attempt> Locator_TakeInstance(const std::filesystem::path& folder) {
  return plat::sys::NamedLock::Acquire(kLocatorLockName, folder);
}

void Locator_ListenComeForward(plat::sys::NamedLock& lock) {
  lock.OnComeForward([] {
    // Without a main window, before the forms are made or once they are being destroyed, the
    // request is dropped.
    if (const plat::ui::WindowId w = g_main_window.load()) plat::ui::PostMessage(w, kComeForwardMessage);
  });
}

void Locator_PostQuit() {
  // The flag is set whether or not there is a window to post to, so a quit asked while the forms
  // are being built can still be seen through Locator_QuitAsked.
  g_quit_asked = true;
  if (const plat::ui::WindowId w = g_main_window.load()) plat::ui::PostMessage(w, kQuitMessage);
}

std::string Locator_UpgradeStage() {
  const TUpgradeForm* f = UpgradeForm;
  // Only an upgrade that runs: one that ended has said how in its message.
  if (f == nullptr || !(f->sending() || f->following())) return {};
  std::string stage;
  // Cut off at any stage but the last, the board runs its old firmware or none.
  bool again = true;
  switch (f->state) {
    case TUpgradeForm::kIdle: stage = "its firmware was being sent"; break;
    case TUpgradeForm::kFpgaSent: stage = "its FPGA image was sent; it had not yet reported its FPGA upgrade"; break;
    case TUpgradeForm::kFpgaUpgrading: stage = "it last reported \"FPGA is Upgrading\""; break;
    case TUpgradeForm::kFpgaDone:
      // This state covers both sides of the second transfer, so sending() decides which of the two
      // is reported.
      stage = f->sending() ? "it reported \"FPGA Upgrade Done\"; its board firmware was being sent"
                           : "it reported \"FPGA Upgrade Done\"; its board firmware was not sent";
      break;
    case TUpgradeForm::kBoardSent:
      // It may still be writing the firmware in: another upgrade now would cut it short.
      stage = "its board firmware was sent; it had not yet announced itself on its new firmware and may still be "
              "writing it: do not switch it off, and Scan until it is listed again before upgrading it again";
      again = false;
      break;
    case TUpgradeForm::kFailed:
      // One failed state stands for two causes; the last report seen from the board tells them
      // apart.
      stage = f->last_seen() == "FPGA upgrade Error" ? "it reported \"FPGA upgrade Error\""
                                                     : "its board firmware could not be sent";
      break;
    default: break;
  }
  // A state without a text gives an empty result, and the main window then prints nothing.
  if (stage.empty()) return {};
  if (again) stage += "; upgrade it again before it is switched off";
  return "the upgrade of the board at " + f->target_ip + " was left: " + stage;
}

bool Locator_QuitAsked() { return g_quit_asked.load(); }

void Locator_CreateForms(bool debug) {
  g_quit_asked = false;
  Locator_SetDebug(debug);
  // Made first, as it becomes the main form and owns the QLPInterface1 that the IP dialog uses.
  DeviceForm = new TDeviceForm(debug);
  plat::ui::Form::SetMainForm(DeviceForm);
  UpgradeForm = new TUpgradeForm();
  IPConfigForm = new TIPConfigForm();
  DeviceCommForm = new TDeviceCommForm();
  AboutForm = new TAboutForm();
  LogForm = new TLogForm();
  Form3 = new TForm3();
  g_main_window = DeviceForm->Handle();
}

void Locator_DestroyForms() {
  // Cleared before any form goes, so that later requests from other threads find no window to post
  // to. The forms are then deleted in the reverse order of their creation.
  g_main_window = plat::ui::kNoWindow;
  delete Form3;
  Form3 = nullptr;
  delete LogForm;
  LogForm = nullptr;
  delete AboutForm;
  AboutForm = nullptr;
  delete DeviceCommForm;
  DeviceCommForm = nullptr;
  delete IPConfigForm;
  IPConfigForm = nullptr;
  delete UpgradeForm;
  UpgradeForm = nullptr;
  // Withdrawn before the delete, so that the registered main form does not point to a destroyed
  // object.
  plat::ui::Form::SetMainForm(nullptr);
  delete DeviceForm;
  DeviceForm = nullptr;
  Locator_SetDebug(false);
}

void Locator_Start(const std::vector<std::string>& args) {
  const bool debug = Locator_HasDebugSwitch(args);
  // All forms are made before one is shown: showing DeviceForm starts a scan, and its actions
  // reach the other forms through their global pointers.
  Locator_CreateForms(debug);
  DeviceForm->Show();
  if (debug) LogForm->Show();
}
