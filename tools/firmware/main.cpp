// The board firmware loader: started by hand or by deskora's system setup, with the program
// to start on close as its argument.

#include <cstdint>
#include <cstdio>

#include "platform/io32/io32.h"
#include "platform/present/present.h"
#include "platform/sys/dynlib.h"
#include "platform/sys/settings.h"
#include "platform/sys/stop_signals.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "tools/firmware/loader.h"

namespace {
// kavi reaches the local rack through the first parallel port: one loader on it at a time,
// as two downloads at once could leave a board half-written. The lock is on what the port
// maps to (io32's device, or the simulator's file), which every loader meets whoever
// started it and whatever its settings folder.
constexpr std::uint16_t kRackPort = 0x378;
constexpr const char* kRackBusy =
    "Another firmware loader is already running on the local rack (LPT1): only one may write to its boards at a "
    "time.";

// The rack's lock, taken through the io32 that kavi loads (the same library, so the lock
// lives as long as the port): false when another loader holds it. The library stays loaded
// in `io32` for as long as the lock is wanted.
bool LockRack(plat::sys::Library& io32) {
  auto library = plat::sys::Library::Open("../kavi/io32.dll");
  if (!library) {
    std::fprintf(stderr, "Firmware: %s; going on without the rack's lock\n", library.error().c_str());
    return true;
  }
  io32 = std::move(*library);
  const auto lock = io32.FindFunction<Io32_LockPort_Fn>("Io32_LockPort");
  if (!lock) {
    std::fprintf(stderr, "Firmware: \"%s\" has no port lock; going on without the rack's lock\n", io32.path().c_str());
    return true;
  }
  // -1: no rack behind the port (io32 said why, if anything went wrong): nothing to guard.
  return lock(kRackPort) != 0;
}
}  // namespace

int main(int argc, char** argv) {
  // Made first: every thread started later inherits the block.
  plat::sys::StopSignals stop;

  // "../kavi/kavi.so" and "../DESKORA/deskora" are relative to the loader's own folder.
  plat::sys::EnterOwnFolder();
  plat::sys::PrintSettingsProblems("Firmware", {plat::sys::kPlatformKey});

  plat::sys::Library io32;
  if (!LockRack(io32)) {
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
  plat::ui::StartPresenter();
  // A download under way goes on to its end, whatever signal follows.
  stop.Watch(Firmware_AskToQuit, plat::sys::StopSignals::kNoEnd);
  const int code = Firmware_Main(argc, argv);
  stop.End();
  plat::ui::StopPresenter();
  return code;
}
