// deskora as a process, headless, in a run tree of its own: what a signal and a kill leave
// on disk.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "deskora/model/system_config.h"
#include "deskora/model/system_config_file.h"
#include "deskora/app/startup.h"
#include "platform/ui/test_hooks.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program copied into a folder of its own (it keeps its data beside itself), the run
// tree's other folders linked, the settings in the tree.
class RunTree {
 public:
  RunTree() {
    std::string pattern = (fs::temp_directory_path() / "dkrun.XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) return;
    root_ = name.data();
    fs::create_directories(root_ / "DESKORA");
    fs::create_directories(root_ / "settings");
    fs::copy_file(fs::path(DK_DIST) / "DESKORA" / "deskora", Program());
    for (const char* folder : {"lib", "kavi", "fonts", "plugs", "EFFECTS", "desk"})
      if (fs::exists(fs::path(DK_DIST) / folder)) fs::create_directory_symlink(fs::path(DK_DIST) / folder, root_ / folder);
  }
  ~RunTree() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path Program() const { return root_ / "DESKORA" / "deskora"; }
  fs::path Data(const char* name) const { return root_ / "DESKORA" / "FILES12J" / name; }

  bool Start() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string_view v(*e);
      if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") || v.starts_with("XDG_CONFIG_HOME=") ||
          v.starts_with("DESKORA_PRESENTER="))
        continue;
      env.emplace_back(v);
    }
    env.push_back("DESKORA_PRESENTER=headless");
    env.push_back("XDG_CONFIG_HOME=" + (root_ / "settings").string());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string program = Program().string();
    const std::string log = (root_ / "deskora.log").string();
    char* argv[] = {const_cast<char*>("deskora"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int r = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) pid_ = -1;
    return r == 0;
  }

  // The wait status once the process has ended within `limit`.
  std::optional<int> WaitExit(std::chrono::milliseconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    do {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < give_up);
    return std::nullopt;
  }

  void Signal(int signal) const { ::kill(pid_, signal); }
  pid_t Pid() const { return pid_; }
  void Adopt(pid_t pid) { pid_ = pid; }

  // CPU time used so far, in clock ticks.
  long CpuTicks() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i)
      if (i == 14 || i == 15) ticks += std::stol(field);
    return ticks;
  }

  // What the program wrote, for a failure's message.
  std::string Log() const {
    std::ifstream in(root_ / "deskora.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  fs::path root_;
  pid_t pid_ = -1;
};

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Started and idle: the start-up has written the configuration and the new show, and the
// program has stopped using the processor (it runs at idle priority: on a busy machine its
// start-up takes a while).
void StartAndSettle(RunTree& tree) {
  ASSERT_TRUE(tree.Start());
  ASSERT_TRUE(WaitFor(
      [&] { return fs::exists(tree.Data("SYSTEM.CFG")) && fs::exists(tree.Data("CALVOR") / "CALVOR.CFG"); }, 60s))
      << "no configuration written; the program said:\n" << tree.Log();
  long before = tree.CpuTicks();
  int quiet = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        std::this_thread::sleep_for(300ms);
        const long now = tree.CpuTicks();
        quiet = now - before <= 3 ? quiet + 1 : 0;
        before = now;
        return quiet >= 2;
      },
      60s))
      << "never idle";
}

// Each quit signal is a confirmed quit: the configuration, LAST.CFG and the show state
// are written, and the program ends with 0 at once.
TEST(DeskoraProcess, AQuitSignalSavesAndEndsWithZero) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal));
    RunTree tree;
    StartAndSettle(tree);
    for (const char* name : {"SYSTEM.CFG", "LAST.CFG"}) fs::remove(tree.Data(name));
    const auto state = tree.Data("CALVOR") / "CALVOR.CFG";
    ASSERT_TRUE(fs::exists(state));
    const auto before = fs::last_write_time(state);
    std::this_thread::sleep_for(20ms);
    const long cpu_at_signal = tree.CpuTicks();
    tree.Signal(signal);
    auto status = tree.WaitExit(2s);
    if (!status) {
      // At idle priority on a busy machine the program may hardly have run in those 2 s:
      // that is the machine. Still running after using the processor is a fault.
      const long used = tree.CpuTicks() - cpu_at_signal;
      ASSERT_LT(used * 1000 / ::sysconf(_SC_CLK_TCK), 200) << "still running 2 s after the signal, busy";
      status = tree.WaitExit(30s);
      ASSERT_TRUE(status.has_value()) << "still running 32 s after the signal";
    }
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_TRUE(fs::exists(tree.Data("SYSTEM.CFG")));
    EXPECT_TRUE(fs::exists(tree.Data("LAST.CFG")));
    EXPECT_GT(fs::last_write_time(state), before);
  }
}

// One program on one data folder: a second start on it says so and ends with 1, writing
// nothing; the first runs on and still quits as it should.
TEST(DeskoraProcess, ASecondStartOnTheSameDataFolderEnds) {
  RunTree tree;
  StartAndSettle(tree);
  const pid_t first = tree.Pid();
  const auto state = tree.Data("CALVOR") / "CALVOR.CFG";
  const auto before = fs::last_write_time(state);
  ASSERT_TRUE(tree.Start());
  const auto status = tree.WaitExit(30s);
  ASSERT_TRUE(status.has_value()) << tree.Log();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "wait status " << *status;
  EXPECT_NE(tree.Log().find("already running on"), std::string::npos) << tree.Log();
  EXPECT_EQ(fs::last_write_time(state), before);
  tree.Adopt(first);
  EXPECT_EQ(::kill(first, 0), 0);
  tree.Signal(SIGTERM);
  const auto quit = tree.WaitExit(30s);
  ASSERT_TRUE(quit.has_value());
  EXPECT_TRUE(WIFEXITED(*quit) && WEXITSTATUS(*quit) == 0);
}

// A first start killed outright keeps the configuration it wrote: the next start reads it
// and is not a first start.
TEST(DeskoraProcess, AFirstStartKilledKeepsItsConfiguration) {
  RunTree tree;
  StartAndSettle(tree);
  tree.Signal(SIGKILL);
  ASSERT_TRUE(tree.WaitExit(5s).has_value());
  const auto saved_cwd = fs::current_path();
  fs::current_path(tree.Program().parent_path());
  SysCfg_Block() = SystemConfig{};
  EXPECT_EQ(SysCfg_Load(2), 1);  // start-up step 2: 0 would mean a first start
  fs::current_path(saved_cwd);
}

// A second signal while the quit saves leaves it to finish; one after the quit has run longer
// than any save takes ends the program at once.
TEST(DeskoraProcessDeathTest, ASignalAfterTheQuitHadItsTimeEndsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        plat::ui::UseVirtualClock(true);
        Startup_RaiseQuitSignalForTests(SIGTERM);
        plat::ui::AdvanceTime(19000);
        Startup_RaiseQuitSignalForTests(SIGHUP);
        plat::ui::AdvanceTime(1001);
        Startup_RaiseQuitSignalForTests(SIGINT);
        std::exit(0);
      },
      ::testing::ExitedWithCode(128 + SIGINT), "");
}

}  // namespace
