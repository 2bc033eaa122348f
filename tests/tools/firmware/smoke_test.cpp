// The built program from a run tree of its own, headless, io32 on its sim backend: it binds
// kavi by name and ends without a crash or a sanitizer report (after SIGTERM at the latest).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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
  if (terminated) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << said;
  } else {
    EXPECT_TRUE(WIFEXITED(status)) << said;
  }
  for (const char* bad : {"kavi.dll", "AddressSanitizer", "LeakSanitizer", "runtime error", "sim config"}) {
    EXPECT_EQ(said.find(bad), std::string::npos) << bad << "\n" << said;
  }
  fs::remove_all(root);
}

}  // namespace
