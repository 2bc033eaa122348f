// The built program from the run tree, headless, with a private settings root pointing at
// simulated boards in this process: it scans them, and ends cleanly on SIGTERM.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/platform/netcfg/net_fixture.h"
#include "tests/platform/sys/test_support.h"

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

}  // namespace
