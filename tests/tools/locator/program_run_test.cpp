// The built program from the run tree, headless, with a private settings root pointing at
// simulated boards in this process: it scans them, and ends cleanly on SIGTERM.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/platform/netcfg/net_fixture.h"
#include "tests/platform/sys/test_support.h"
#include "tests/tools/tool_program.h"

extern char** environ;

namespace {

using namespace nettest;

TEST(ProgramRunTest, ScansTheBoardsAndEndsOnSigterm) {
  auto boards = StartBoards(ThreeBoards());
  ASSERT_TRUE(boards);
  systest::TempFolder home;
  // The child's settings root is $XDG_CONFIG_HOME/deskora.
  plat::sys::SetSettingsRoot(home.path() / "config" / "deskora");
  PointLibraryAt(*boards);
  plat::sys::SetSettingsRoot({});
  std::filesystem::create_directories(home.path() / "run");
  std::filesystem::permissions(home.path() / "run", std::filesystem::perms::owner_all);

  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("XDG_", 0) == 0 || v.rfind("DESKORA_PRESENTER=", 0) == 0 || v.rfind("DISPLAY=", 0) == 0) continue;
    env_text.push_back(v);
  }
  env_text.push_back("XDG_CONFIG_HOME=" + (home.path() / "config").string());
  env_text.push_back("XDG_RUNTIME_DIR=" + (home.path() / "run").string());
  env_text.push_back("DESKORA_PRESENTER=headless");
  std::vector<char*> env;
  for (auto& v : env_text) env.push_back(v.data());
  env.push_back(nullptr);

  const std::string program = std::string(DK_DIST) + "/LOCATOR/locator";
  const std::string err = (home.path() / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string arg0 = program, arg1 = "-d";
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Its discoveries reach the boards (the first within the first second, the scan's five
  // over two).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (boards->Discoveries().size() < 5 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(boards->Discoveries().size(), 5u);
  // The rows were pinged: a reachable board saw its echo.
  bool echoed = false;
  for (const auto& r : boards->Requests(0)) echoed |= r.kind == netcfg::Kind::Echo;
  EXPECT_TRUE(echoed);

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  std::stringstream errors;
  errors << std::ifstream(err).rdbuf();
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                 << errors.str();
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors.str();
  }
  EXPECT_EQ(errors.str().find("Sanitizer"), std::string::npos) << errors.str();
  EXPECT_EQ(errors.str().find("runtime error"), std::string::npos) << errors.str();
}

// The program in a window, boards in this process, its settings root of its own.
class LocatorRun : public ::testing::Test {
 protected:
  void SetUp() override {
    boards_ = StartBoards(ThreeBoards());
    ASSERT_TRUE(boards_);
    plat::sys::SetSettingsRoot(home_.path() / "config" / "deskora");
    PointLibraryAt(*boards_);
    plat::sys::SetSettingsRoot({});
  }
  std::vector<std::string> Env(const std::string& display, const std::string& control, bool runtime = true) const {
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + (home_.path() / "config").string(),
                                    "DESKORA_CONTROL=" + control};
    if (runtime) {
      std::filesystem::create_directories(home_.path() / "run");
      std::filesystem::permissions(home_.path() / "run", std::filesystem::perms::owner_all);
      env.push_back("XDG_RUNTIME_DIR=" + (home_.path() / "run").string());
    }
    env.push_back(display.empty() ? "DESKORA_PRESENTER=headless" : "DISPLAY=" + display);
    return env;
  }
  std::string Program() const { return std::string(DK_DIST) + "/LOCATOR/locator"; }
  std::filesystem::path LockSocket() const {
    return home_.path() / "config" / "deskora" / "locks" / "PelcorLocatorMutex.sock";
  }
  std::string Control(const char* name) const { return (home_.path() / "control" / name).string(); }

  systest::TempFolder home_;
  std::unique_ptr<sim::NetBoards> boards_;
};

class LocatorQuit : public LocatorRun, public ::testing::WithParamInterface<tooltest::Quit> {};

// A shut-down's TERM, INT, a hang-up, and the display's end in a window: the program ends
// with 0 through its own close, which lets its single-instance lock go with its socket.
TEST_P(LocatorQuit, EndsWithZeroAndLeavesNothingBehind) {
  if (!tooltest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  tooltest::Xvfb x;
  ASSERT_TRUE(x.Start());
  tooltest::ToolRun run;
  ASSERT_TRUE(run.Spawn(Program(), {}, Env(x.display(), Control("one")), (home_.path() / "stderr.txt").string()));
  ASSERT_TRUE(run.Shown(Control("one"))) << run.Errors();
  EXPECT_TRUE(std::filesystem::exists(LockSocket()));
  run.EndBy(GetParam(), x);
  long long ms = 0;
  ASSERT_TRUE(run.Ended(20, &ms)) << "still running 20 s after the quit\n" << run.Errors();
  std::printf("locator ended %lld ms after %s\n", ms, tooltest::QuitName(GetParam()));
  run.ExpectCleanExit();
  EXPECT_FALSE(std::filesystem::exists(LockSocket())) << "the lock's socket was left behind";
}

INSTANTIATE_TEST_SUITE_P(Ways, LocatorQuit,
                         ::testing::Values(tooltest::Quit::Term, tooltest::Quit::Int, tooltest::Quit::Hup,
                                           tooltest::Quit::DisplayGone, tooltest::Quit::TermDisplayFrozen),
                         [](const auto& info) { return std::string(tooltest::QuitName(info.param)); });

// A second start without the runtime folder the first had finds the first, which comes
// forward, and ends.
TEST_F(LocatorRun, ASecondStartWithoutTheRuntimeFolderFindsTheFirst) {
  tooltest::ToolRun first, second;
  ASSERT_TRUE(first.Spawn(Program(), {}, Env("", Control("first")), (home_.path() / "first.txt").string()));
  ASSERT_TRUE(first.Shown(Control("first"))) << first.Errors();
  ASSERT_TRUE(second.Spawn(Program(), {}, Env("", Control("second"), false), (home_.path() / "second.txt").string()));
  ASSERT_TRUE(second.Ended(10)) << "the second start runs beside the first";
  second.ExpectCleanExit();
  EXPECT_TRUE(first.Running());
  first.Signal(SIGTERM);
  ASSERT_TRUE(first.Ended(20));
  first.ExpectCleanExit();
}

// A damaged settings file of its own is told on standard error at the start, in the words
// the console's notice gives; the entries that read are kept.
TEST_F(LocatorRun, ADamagedSettingsFileIsToldAtTheStart) {
  const auto file = home_.path() / "config" / "deskora" / "locator" / ".values";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "[deskora settings 1]\nstring Website = http://127.0.0.1/\ngarbage line\n";
  tooltest::ToolRun run;
  ASSERT_TRUE(run.Spawn(Program(), {}, Env("", Control("one")), (home_.path() / "stderr.txt").string()));
  ASSERT_TRUE(run.Shown(Control("one"))) << run.Errors();
  run.Signal(SIGTERM);
  ASSERT_TRUE(run.Ended(20));
  EXPECT_NE(run.Errors().find("locator: The settings file \"" + file.string() + "\" is damaged, and kept as \"" +
                              file.string() +
                              ".damaged\": line 3 cannot be read. What line 3 held is back to its default; the "
                              "other setting in it is kept\n"),
            std::string::npos)
      << run.Errors();
  std::stringstream rewritten;
  rewritten << std::ifstream(file).rdbuf();
  EXPECT_EQ(rewritten.str(), "[deskora settings 1]\nstring Website = http://127.0.0.1/\n");
}

}  // namespace
