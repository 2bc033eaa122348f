// The board firmware loader: started by hand or by deskora's system setup, with the program
// to start on close as its argument.

#include "platform/present/present.h"
#include "platform/sys/stop_signals.h"
#include "tools/firmware/loader.h"

int main(int argc, char** argv) {
  // Made first: every thread started later inherits the block.
  plat::sys::StopSignals stop;

  // "../kavi/kavi.so" and "../DESKORA/deskora" are relative to the loader's own folder.
  plat::sys::EnterOwnFolder();

  plat::ui::StartPresenter();
  // A download under way goes on to its end, whatever signal follows.
  stop.Watch(Firmware_AskToQuit, plat::sys::StopSignals::kNoEnd);
  const int code = Firmware_Main(argc, argv);
  stop.End();
  plat::ui::StopPresenter();
  return code;
}
