// The program entry: the form, then the loop until the form closes or a stop signal comes.
#include <pthread.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/present/present.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "tools/faders/desk_binding.h"
#include "tools/faders/faders_form.h"

int main() {
  // Stop signals are taken by one thread of ours; the surface library's thread inherits the
  // block. The display's loss comes as a hang-up.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) std::filesystem::current_path(self.parent_path(), ec);

  plat::ui::SetExceptionReporter([](const std::string& what) { plat::ui::ShowException(what); });
  if (plat::ui::StartPresenter() == plat::ui::PresenterKind::Headless) plat::ui::SetHeadless(false);
  Faders_Start();

  std::atomic<bool> ending{false};
  std::thread signals([&] {
    int sig = 0;
    sigwait(&stop, &sig);
    if (!ending) Faders_PostQuit();
  });
  const int code = plat::ui::Run();
  ending = true;
  pthread_kill(signals.native_handle(), SIGTERM);
  signals.join();

  Faders_End();
  Desk_Unbind();
  plat::ui::StopPresenter();
  return code;
}
