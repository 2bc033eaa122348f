// The built program from the run tree, headless, with a private settings root: it binds
// desk.so by name and ends cleanly on SIGTERM and by its form's close box.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/screen.h"
#include "tests/platform/sys/test_support.h"
#include "tests/tools/tool_program.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

class FadersProgram : public ::testing::Test {
 protected:
  // Starts the program; with `control`, its display is driven through that socket file.
  void Spawn(const std::string& control = "") {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("XDG_", 0) == 0 || v.rfind("DESKORA_", 0) == 0 || v.rfind("DISPLAY=", 0) == 0) continue;
      env_text.push_back(v);
    }
    env_text.push_back("XDG_CONFIG_HOME=" + (home_.path() / "config").string());
    env_text.push_back("DESKORA_PRESENTER=headless");
    if (!control.empty()) env_text.push_back("DESKORA_CONTROL=" + control);
    std::vector<char*> env;
    for (auto& v : env_text) env.push_back(v.data());
    env.push_back(nullptr);

    const std::string program = std::string(DK_DIST) + "/FADERS/faders";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, Errors().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  // Waits for the program's end (killed after 10 s); false when it had to be killed.
  bool Ended(int& status) {
    const auto end = Clock::now() + std::chrono::seconds(10);
    pid_t done = 0;
    while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done != 0) return true;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    return false;
  }

  void ExpectCleanExit(int status) {
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::stringstream text;
    text << std::ifstream(Errors()).rdbuf();
    for (const char* bad : {"AddressSanitizer", "runtime error", "LeakSanitizer", "desk.dll"})
      EXPECT_EQ(text.str().find(bad), std::string::npos) << text.str();
  }

  std::string Errors() const { return (home_.path() / "stderr.txt").string(); }

  systest::TempFolder home_;
  pid_t pid_ = 0;
};

// One line to the program's display control, and its answer.
std::string Ask(int fd, const std::string& line) {
  const std::string out = line + "\n";
  if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) return "send failed";
  std::string answer;
  char c = 0;
  while (::recv(fd, &c, 1, 0) == 1 && c != '\n') answer += c;
  return answer;
}

// The program's display control, once the program listens on it (within 10 s); -1 if never.
int Connect(const std::string& socket) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  for (const auto end = Clock::now() + std::chrono::seconds(10); Clock::now() < end;) {
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::close(fd);
  return -1;
}

TEST_F(FadersProgram, StartsFromTheRunTreeAndEndsOnSigterm) {
  // TERM once the program draws (a fixed wait could come before its start on a loaded machine).
  const std::string socket = (home_.path() / "control").string();
  Spawn(socket);
  const int fd = Connect(socket);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(Ask(fd, "sync"), "ok");
  ::close(fd);
  int status = 0;
  ASSERT_EQ(waitpid(pid_, &status, WNOHANG), 0) << "the program ended by itself";
  ::kill(pid_, SIGTERM);
  ASSERT_TRUE(Ended(status)) << "the program did not end on SIGTERM (a binding message left open?)";
  ExpectCleanExit(status);
}

TEST_F(FadersProgram, EndsByItsFormsCloseBox) {
  const std::string socket = (home_.path() / "control").string();
  Spawn(socket);
  const int fd = Connect(socket);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(Ask(fd, "sync"), "ok");

  // The form (792 x 566, single border) in the middle of the 800 x 600 screen; its close box
  // at the right of its caption.
  const plat::ui::FrameMetrics m = plat::ui::GetFrameMetrics();
  const int right = (800 - 792) / 2 + 792, top = (600 - 566) / 2;
  const int x = right - m.border - 2 - (m.caption - 4) / 2, y = top + m.border + m.caption / 2;
  const std::string at = " " + std::to_string(x) + " " + std::to_string(y);
  ASSERT_EQ(Ask(fd, "move" + at), "ok");
  // The program may end before it answers.
  (void)Ask(fd, "down" + at);
  (void)Ask(fd, "up" + at);
  ::close(fd);
  int status = 0;
  ASSERT_TRUE(Ended(status)) << "the program stayed after its form was closed";
  ExpectCleanExit(status);
}

class FadersQuit : public ::testing::TestWithParam<tooltest::Quit> {};

// A shut-down's TERM, INT, a hang-up, and the display's end in a window: the program ends
// with 0 through its own close (the surface let go, nothing started).
TEST_P(FadersQuit, EndsWithZeroThroughItsClose) {
  if (!tooltest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  systest::TempFolder home;
  tooltest::Xvfb x;
  ASSERT_TRUE(x.Start());
  tooltest::ToolRun run;
  const std::string control = (home.path() / "control" / "socket").string();
  ASSERT_TRUE(run.Spawn(std::string(DK_DIST) + "/FADERS/faders", {},
                        {"XDG_CONFIG_HOME=" + (home.path() / "config").string(), "DESKORA_CONTROL=" + control,
                         "DISPLAY=" + x.display()},
                        (home.path() / "stderr.txt").string()));
  ASSERT_TRUE(run.Shown(control)) << run.Errors();
  run.EndBy(GetParam(), x);
  long long ms = 0;
  ASSERT_TRUE(run.Ended(20, &ms)) << "still running 20 s after the quit\n" << run.Errors();
  std::printf("faders ended %lld ms after %s\n", ms, tooltest::QuitName(GetParam()));
  run.ExpectCleanExit();
  EXPECT_EQ(run.Errors().find("desk.dll"), std::string::npos) << run.Errors();
}

INSTANTIATE_TEST_SUITE_P(Ways, FadersQuit,
                         ::testing::Values(tooltest::Quit::Term, tooltest::Quit::Int, tooltest::Quit::Hup,
                                           tooltest::Quit::DisplayGone, tooltest::Quit::TermDisplayFrozen),
                         [](const auto& info) { return std::string(tooltest::QuitName(info.param)); });

}  // namespace
