// The stop signals of a program, in a child process of its own: before the program watches
// them a signal ends it at once; the first one after asks it to stop; a later one ends a
// quit that outlasted its grace, and only such a one.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/sys/stop_signals.h"

namespace {

using namespace std::chrono_literals;

// A program whose quit never ends: its stop only writes a byte to `stops`.
class Child {
 public:
  explicit Child(bool watch) {
    if (::pipe(ready_) != 0 || ::pipe(stops_) != 0) return;
    pid_ = ::fork();
    if (pid_ != 0) return;
    plat::sys::StopSignals stop;
    const int out = stops_[1];
    if (watch) stop.Watch([out] { (void)!::write(out, "s", 1); }, 300ms);
    (void)!::write(ready_[1], "r", 1);
    for (;;) ::pause();
  }
  ~Child() {
    if (pid_ > 0 && Running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Ready() {
    char c = 0;
    return pid_ > 0 && ::read(ready_[0], &c, 1) == 1;
  }
  // Stops asked for so far, waiting a little for the first.
  int Stops() {
    int n = 0;
    pollfd p{stops_[0], POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, n == 0 ? 200 : 0) == 1 && ::read(stops_[0], &c, 1) == 1) ++n;
    return n;
  }
  void Signal(int sig) { ::kill(pid_, sig); }
  bool Running() {
    if (ended_) return false;
    const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
    ended_ = r == pid_;
    return r == 0;
  }
  // The exit code once it ended within a second; -1 while it runs.
  int ExitCode() {
    for (int i = 0; i < 100 && Running(); ++i) std::this_thread::sleep_for(10ms);
    if (Running()) return -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 1000 + WTERMSIG(status_);
  }

 private:
  pid_t pid_ = -1;
  int ready_[2] = {-1, -1};
  int stops_[2] = {-1, -1};
  int status_ = 0;
  bool ended_ = false;
};

TEST(StopSignals, BeforeTheProgramWatchesThemASignalEndsItWithZero) {
  Child c(false);
  ASSERT_TRUE(c.Ready());
  c.Signal(SIGTERM);
  EXPECT_EQ(c.ExitCode(), 0);
}

TEST(StopSignals, TheFirstAsksToStopALaterOneEndsOnlyAQuitThatOutlastedItsGrace) {
  Child c(true);
  ASSERT_TRUE(c.Ready());
  // A shut-down's TERM and HUP together: one stop, and the quit goes on.
  c.Signal(SIGTERM);
  c.Signal(SIGHUP);
  EXPECT_EQ(c.Stops(), 1);
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(c.Running());
  // Past the grace, a second TERM ends the hung quit at once.
  std::this_thread::sleep_for(400ms);
  c.Signal(SIGTERM);
  EXPECT_EQ(c.ExitCode(), 128 + SIGTERM);
  EXPECT_EQ(c.Stops(), 0);
}

}  // namespace
