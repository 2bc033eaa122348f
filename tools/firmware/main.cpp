// The board firmware loader: started by hand or by deskora's system setup, with the program
// to start on close as its argument.
#include <pthread.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/present/present.h"
#include "tools/firmware/loader.h"

int main(int argc, char** argv) {
  // Stop signals are taken by one thread of ours; every thread started later inherits the
  // block. The display's loss comes as a hang-up.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  // "../kavi/kavi.so" and "../DESKORA/deskora" are relative to the loader's own folder.
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) std::filesystem::current_path(self.parent_path(), ec);

  plat::ui::StartPresenter();
  std::atomic<bool> ending{false};
  std::thread signals([&] {
    int sig = 0;
    sigwait(&stop, &sig);
    if (!ending) Firmware_AskToQuit();
  });
  const int code = Firmware_Main(argc, argv);
  ending = true;
  pthread_kill(signals.native_handle(), SIGTERM);
  signals.join();
  plat::ui::StopPresenter();
  return code;
}
