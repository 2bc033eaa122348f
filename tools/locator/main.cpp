// The program entry: the single instance, the forms, then the loop until the main window
// closes or a stop signal comes.
#include <pthread.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/present/present.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/test_hooks.h"
#include "tools/locator/locator_app.h"

int main(int argc, char** argv) {
  // Stop signals are taken by one thread of ours; every thread started later inherits the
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
  plat::ui::SetApplicationTitle(Locator_TitleFromPath(ec || self.empty() ? std::string(argv[0]) : self.string()));

  auto instance = Locator_TakeInstance();
  if (instance.ok() && !instance->lock) return 0;  // the running one comes forward
  if (!instance.ok()) std::fprintf(stderr, "locator: %s; going on without the single-instance lock\n", instance.error().c_str());

  plat::ui::SetExceptionReporter([](const std::string& what) { plat::ui::ShowException(what); });
  // Without a display the loop still waits for the network and its timers.
  if (plat::ui::StartPresenter() == plat::ui::PresenterKind::Headless) plat::ui::SetHeadless(false);
  Locator_Start(std::vector<std::string>(argv + 1, argv + argc));
  if (instance.ok()) Locator_ListenComeForward(*instance->lock);

  std::atomic<bool> ending{false};
  std::thread signals([&] {
    int sig = 0;
    sigwait(&stop, &sig);
    if (!ending) Locator_PostQuit();
  });
  const int code = plat::ui::Run();
  ending = true;
  pthread_kill(signals.native_handle(), SIGTERM);
  signals.join();

  if (instance.ok()) instance->lock.reset();
  Locator_DestroyForms();
  plat::ui::StopPresenter();
  return code;
}
