// The board firmware loader: started by hand or by deskora's system setup, with the program
// to start on close as its argument.

#include <cstdio>

#include "platform/present/present.h"
#include "platform/sys/settings.h"
#include "platform/sys/named_lock.h"
#include "platform/sys/stop_signals.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "tools/firmware/loader.h"

namespace {
// kavi reaches the local rack through the first parallel port: one loader on it at a time,
// as two downloads at once could leave a board half-written.
constexpr const char* kRackLock = "FirmwareLoader.LPT1";
constexpr const char* kRackBusy =
    "Another firmware loader is already running on the local rack (LPT1): only one may write to its boards at a "
    "time.";
}  // namespace

int main(int argc, char** argv) {
  // Made first: every thread started later inherits the block.
  plat::sys::StopSignals stop;

  // "../kavi/kavi.so" and "../DESKORA/deskora" are relative to the loader's own folder.
  plat::sys::EnterOwnFolder();
  plat::sys::PrintSettingsProblems("Firmware", {plat::sys::kPlatformKey});

  auto rack = plat::sys::NamedLock::Acquire(kRackLock);
  if (rack.ok() && !rack->lock) {
    std::fprintf(stderr, "Firmware: %s\n", kRackBusy);
    // Told in a window too, where the operator looks; nothing is started on this end.
    if (plat::ui::StartPresenter() == plat::ui::PresenterKind::Sdl) {
      stop.Watch([] { plat::ui::CancelModalLoops(true); }, plat::sys::StopSignals::kNoEnd);
      plat::ui::MessageBox(kRackBusy, "Firmware", plat::ui::MsgButtons::Ok, plat::ui::MsgIcon::Error);
    }
    stop.End();
    plat::ui::StopPresenter();
    return 1;
  }
  if (!rack.ok()) std::fprintf(stderr, "Firmware: %s; going on without the rack's lock\n", rack.error().c_str());

  plat::ui::StartPresenter();
  // A download under way goes on to its end, whatever signal follows.
  stop.Watch(Firmware_AskToQuit, plat::sys::StopSignals::kNoEnd);
  const int code = Firmware_Main(argc, argv);
  stop.End();
  plat::ui::StopPresenter();
  return code;
}
