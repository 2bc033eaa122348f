// The program entry: the form, then the loop until the form closes or a stop signal comes.

#include "platform/present/present.h"
#include "platform/sys/stop_signals.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "tools/faders/desk_binding.h"
#include "tools/faders/faders_form.h"

int main() {
  // Made first: every thread started later inherits the block.
  plat::sys::StopSignals stop;

  plat::sys::EnterOwnFolder();

  plat::ui::SetExceptionReporter([](const std::string& what) { plat::ui::ShowException(what); });
  if (plat::ui::StartPresenter() == plat::ui::PresenterKind::Headless) plat::ui::SetHeadless(false);
  Faders_Start();

  stop.Watch(Faders_PostQuit);
  const int code = plat::ui::Run();
  stop.End();

  Faders_End();
  Desk_Unbind();
  plat::ui::StopPresenter();
  return code;
}
