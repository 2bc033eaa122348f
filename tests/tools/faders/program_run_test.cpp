// The built program from the run tree, headless, with a private settings root: it binds
// desk.so by name and ends cleanly on SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/sys/test_support.h"

extern char** environ;

namespace {

TEST(FadersProgram, StartsFromTheRunTreeAndEndsOnSigterm) {
  systest::TempFolder home;
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("XDG_", 0) == 0 || v.rfind("DESKORA_PRESENTER=", 0) == 0 || v.rfind("DISPLAY=", 0) == 0) continue;
    env_text.push_back(v);
  }
  env_text.push_back("XDG_CONFIG_HOME=" + (home.path() / "config").string());
  env_text.push_back("DESKORA_PRESENTER=headless");
  std::vector<char*> env;
  for (auto& v : env_text) env.push_back(v.data());
  env.push_back(nullptr);

  const std::string program = std::string(DK_DIST) + "/FADERS/faders";
  const std::string err = (home.path() / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);

  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended by itself";
  ::kill(pid, SIGTERM);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (done == 0) {
    ::kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the program did not end on SIGTERM (a binding message left open?)";
  }
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::stringstream text;
  text << std::ifstream(err).rdbuf();
  for (const char* bad : {"AddressSanitizer", "runtime error", "LeakSanitizer", "desk.dll"})
    EXPECT_EQ(text.str().find(bad), std::string::npos) << text.str();
}

}  // namespace
