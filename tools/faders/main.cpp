// The program entry: the form, then the loop until the form closes or a stop signal comes.

#include <chrono>

#include "platform/present/present.h"
#include "platform/sys/settings.h"
#include "platform/sys/stop_signals.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "tools/faders/desk_binding.h"
#include "tools/faders/faders_form.h"

// A second stop signal ends a quit that has not ended within this (it lets the surface go).
constexpr std::chrono::seconds kQuitGrace{2};

int main() {
  // Made first: every thread started later inherits the block.
  plat::sys::StopSignals stop;

  plat::sys::EnterOwnFolder();
  // The surface's port is a setting.
  plat::sys::PrintSettingsProblems("faders", {plat::sys::kPlatformKey});

  plat::ui::SetExceptionReporter([](const std::string& what) { plat::ui::ShowException(what); });
  if (plat::ui::StartPresenter() == plat::ui::PresenterKind::Headless) plat::ui::SetHeadless(false);
  Faders_Start();

  stop.Watch(Faders_PostQuit, kQuitGrace);
  const int code = plat::ui::Run();
  stop.End();

  Faders_End();
  Desk_Unbind();
  plat::ui::StopPresenter();
  return code;
}
