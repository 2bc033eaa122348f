// The program entry: the single instance, the forms, then the loop until the main window
// closes or a stop signal comes.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/present/present.h"
#include "platform/sys/settings.h"
#include "platform/sys/stop_signals.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/test_hooks.h"
#include "tools/locator/locator_app.h"

// A second stop signal ends a quit that has not ended within this (it gives up a sending).
constexpr std::chrono::seconds kQuitGrace{2};

int main(int argc, char** argv) {
  // Made first: every thread started later inherits the block.
  plat::sys::StopSignals stop;

  const std::filesystem::path self = plat::sys::EnterOwnFolder();
  // Its own key, and the network library's ("QLP": the addresses it looks on).
  plat::sys::PrintSettingsProblems("locator", {plat::sys::kPlatformKey, "Locator", "QLP"});
  plat::ui::SetApplicationTitle(Locator_TitleFromPath(self.empty() ? std::string(argv[0]) : self.string()));

  auto instance = Locator_TakeInstance();
  if (instance.ok() && !instance->lock) return 0;  // the running one comes forward
  if (!instance.ok()) std::fprintf(stderr, "locator: %s; going on without the single-instance lock\n", instance.error().c_str());

  plat::ui::SetExceptionReporter([](const std::string& what) { plat::ui::ShowException(what); });
  // Without a display the loop still waits for the network and its timers.
  if (plat::ui::StartPresenter() == plat::ui::PresenterKind::Headless) plat::ui::SetHeadless(false);
  Locator_Start(std::vector<std::string>(argv + 1, argv + argc));
  if (instance.ok()) Locator_ListenComeForward(*instance->lock);

  stop.Watch(Locator_PostQuit, kQuitGrace);
  const int code = plat::ui::Run();
  stop.End();

  if (instance.ok()) instance->lock.reset();
  Locator_DestroyForms();
  plat::ui::StopPresenter();
  return code;
}
