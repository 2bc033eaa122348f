// The built program from a run tree of its own, io32 on its sim backend: it binds kavi by
// name and ends without a crash or a sanitizer report; a quit from outside (TERM, INT, a
// hang-up, the display's end) ends it with 0 and starts no program.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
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

namespace fs = std::filesystem;

TEST(Smoke, TheBuiltProgramStartsAndEnds) {
  const fs::path dist = DK_DIST;
  const fs::path root = fs::temp_directory_path() / ("fw_smoke_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "FIRMWARE");
  fs::create_directories(root / "kavi");
  fs::copy_file(dist / "FIRMWARE" / "Firmware", root / "FIRMWARE" / "Firmware");
  for (const char* file : {"kavi.so", "io32.so", "io32sim.so"}) fs::copy_file(dist / "kavi" / file, root / "kavi" / file);
  fs::create_directory_symlink(dist / "lib", root / "lib");
  fs::create_directory_symlink(dist / "fonts", root / "fonts");
  std::ofstream(root / "kavi" / "io32.cfg") << "backend sim\nsim rack.sim\n";
  std::ofstream(root / "kavi" / "rack.sim") << "wt64 3 2 0x41\nboard 0.2 QB8 memory 9 version 3.4\n";

  const std::string program = (root / "FIRMWARE" / "Firmware").string();
  const std::string errors = (root / "stderr.txt").string();
  std::vector<std::string> env = {"DESKORA_PRESENTER=headless", "XDG_CONFIG_HOME=" + (root / "config").string(),
                                  "HOME=" + root.string()};
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("ASAN_OPTIONS=", 0) == 0 || entry.rfind("UBSAN_OPTIONS=", 0) == 0 ||
        entry.rfind("PATH=", 0) == 0 || entry.rfind("LSAN_OPTIONS=", 0) == 0) {
      env.push_back(entry);
    }
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);

  int status = 0;
  bool ended = false;
  bool terminated = false;
  // Long enough to bind kavi and read the rack, in the sanitizer build too.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ended) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    ASSERT_GE(done, 0);
    if (done == pid) {
      ended = true;
    } else if (!terminated && std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGTERM);
      terminated = true;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::stringstream text;
  text << std::ifstream(errors).rdbuf();
  const std::string said = text.str();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << (terminated ? "after TERM: " : "") << said;
  for (const char* bad : {"kavi.dll", "AddressSanitizer", "LeakSanitizer", "runtime error", "sim config"}) {
    EXPECT_EQ(said.find(bad), std::string::npos) << bad << "\n" << said;
  }
  fs::remove_all(root);
}

// A run tree of the loader's own with a QB8 in slot C, and a program to start on close that
// leaves a mark.
class FirmwareRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path dist = DK_DIST;
    fs::create_directories(root() / "FIRMWARE");
    fs::create_directories(root() / "kavi");
    fs::copy_file(dist / "FIRMWARE" / "Firmware", root() / "FIRMWARE" / "Firmware");
    for (const char* file : {"kavi.so", "io32.so", "io32sim.so"})
      fs::copy_file(dist / "kavi" / file, root() / "kavi" / file);
    fs::create_directory_symlink(dist / "lib", root() / "lib");
    fs::create_directory_symlink(dist / "fonts", root() / "fonts");
    std::ofstream(root() / "kavi" / "io32.cfg") << "backend sim\nsim rack.sim\n";
    std::ofstream(root() / "kavi" / "rack.sim") << "wt64 3 2 0x41\nboard 0.2 QB8 memory 9 version 3.4\n";
    std::ofstream(root() / "next.sh") << "#!/bin/sh\ntouch \"$0.ran\"\n";
    fs::permissions(root() / "next.sh", fs::perms::owner_all);
  }
  fs::path root() const { return home_.path(); }
  bool Spawn(const std::string& display = "") {
    return run_.Spawn((root() / "FIRMWARE" / "Firmware").string(), {(root() / "next.sh").string()},
                      {"XDG_CONFIG_HOME=" + (root() / "config").string(), "DESKORA_CONTROL=" + Control(),
                       display.empty() ? "DESKORA_PRESENTER=headless" : "DISPLAY=" + display},
                      (root() / "stderr.txt").string());
  }
  std::string Control() const { return (root() / "control" / "socket").string(); }
  // Whether the program to start on close ran (it is given time to).
  bool NextStarted() {
    for (int i = 0; i < 50 && !fs::exists(root() / "next.sh.ran"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(root() / "next.sh.ran");
  }

  systest::TempFolder home_;
  tooltest::ToolRun run_;
};

class FirmwareQuit : public FirmwareRun, public ::testing::WithParamInterface<tooltest::Quit> {};

// A shut-down's TERM, INT, a hang-up, and the display's end in a window: the loader ends with
// 0 and starts no program (its close would start the next one).
TEST_P(FirmwareQuit, EndsWithZeroAndStartsNoProgram) {
  if (!tooltest::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  tooltest::Xvfb x;
  ASSERT_TRUE(x.Start());
  ASSERT_TRUE(Spawn(x.display()));
  ASSERT_TRUE(run_.Shown(Control())) << run_.Errors();
  run_.EndBy(GetParam(), x);
  long long ms = 0;
  ASSERT_TRUE(run_.Ended(20, &ms)) << "still running 20 s after the quit\n" << run_.Errors();
  std::printf("Firmware ended %lld ms after %s\n", ms, tooltest::QuitName(GetParam()));
  run_.ExpectCleanExit();
  EXPECT_FALSE(NextStarted()) << "a quit from outside started the next program";
}

INSTANTIATE_TEST_SUITE_P(Ways, FirmwareQuit,
                         ::testing::Values(tooltest::Quit::Term, tooltest::Quit::Int, tooltest::Quit::Hup,
                                           tooltest::Quit::DisplayGone, tooltest::Quit::TermDisplayFrozen),
                         [](const auto& info) { return std::string(tooltest::QuitName(info.param)); });

// Against that: EXIT on the warning ends it with 0 and starts the next program.
TEST_F(FirmwareRun, ExitStartsTheNextProgram) {
  ASSERT_TRUE(Spawn());
  ASSERT_TRUE(run_.Shown(Control())) << run_.Errors();
  // EXIT at (200, 98)-(300, 125) of the warning's 696 x 132 client area, the form centred on
  // the 800 x 600 screen.
  const plat::ui::FrameMetrics m = plat::ui::GetFrameMetrics();
  const int width = 696 + 2 * m.border, height = 132 + m.caption + 2 * m.border;
  const int left = (800 - width) / 2 + m.border, top = (600 - height) / 2 + m.border + m.caption;
  const std::string at = " " + std::to_string(left + 250) + " " + std::to_string(top + 111);
  ASSERT_EQ(run_.Ask("move" + at), "ok");
  (void)run_.Ask("down" + at + " left");
  (void)run_.Ask("up" + at + " left");
  ASSERT_TRUE(run_.Ended(20)) << run_.Errors();
  run_.ExpectCleanExit();
  EXPECT_TRUE(NextStarted());
}

// A second loader on the rack a first one holds is refused, whatever its settings folder
// (another user's, or root's under sudo): it says so, naming the rack, and ends with 1
// without starting a program; the first goes on.
class SecondLoader : public FirmwareRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(SecondLoader, OnTheSameRackIsRefused) {
  ASSERT_TRUE(Spawn());
  ASSERT_TRUE(run_.Shown(Control())) << run_.Errors();
  tooltest::ToolRun second;
  ASSERT_TRUE(second.Spawn((root() / "FIRMWARE" / "Firmware").string(), {(root() / "next.sh").string()},
                           {"XDG_CONFIG_HOME=" + (root() / GetParam()).string(), "DESKORA_PRESENTER=headless"},
                           (root() / "second.txt").string()));
  ASSERT_TRUE(second.Ended(20)) << second.Errors();
  EXPECT_TRUE(WIFEXITED(second.status()) && WEXITSTATUS(second.status()) == 1) << second.Errors();
  EXPECT_NE(second.Errors().find("already running on the local rack (LPT1)"), std::string::npos) << second.Errors();
  EXPECT_FALSE(NextStarted());
  EXPECT_TRUE(run_.Running());
}

INSTANTIATE_TEST_SUITE_P(SettingsFolder, SecondLoader, ::testing::Values("config", "other_config"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
