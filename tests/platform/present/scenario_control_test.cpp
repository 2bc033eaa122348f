/*
 * Tests a control socket in the file system: where it may be placed, who may talk to it, which
 * files it may write and what is left when it stops. The fixture makes a private folder under a
 * temporary one, and a test starts the control there, connects as a client and sends text lines.
 * Program and client share one thread, so Ask and the wait for the forked child have to keep
 * calling ProcessMessages, or no request would be answered. Window system and control are global
 * state, hence the reset before and after each test.
 */
#include "platform/present/scenario_control.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"
#include "tests/platform/sys/test_support.h"

namespace plat::ui::present {
namespace {

namespace fs = std::filesystem;

// The structure starts zeroed and the copy stops one byte short of the array, so the path stays
// terminated.
sockaddr_un Address(const fs::path& path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  return a;
}

// Gives a descriptor the caller must close, or -1 when nobody accepts at the path.
int Connect(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un a = Address(path);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

class ScenarioControlTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem();
    ASSERT_TRUE(fs::create_directory(dir_));
    // Set explicitly, since the umask decides what a newly created folder gets.
    ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
  }
  void TearDown() override {
    // Also runs after tests that have already stopped the control, so a second stop must do no
    // harm.
    StopScenarioControl();
    ResetWindowSystem();
  }

  fs::path Socket() const { return dir_ / "control.sock"; }

  // One line to the program, and its answer, while the loop turns.
  std::string Ask(int fd, const std::string& line) {
    const std::string out = line + "\n";
    if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) return "(not sent)";
    std::string answer;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
      ProcessMessages();
      pollfd p{fd, POLLIN, 0};
      // A wait of 5 ms at most, so the loop keeps turning while the answer is on its way.
      if (::poll(&p, 1, 5) <= 0) continue;
      char c;
      // Reading single bytes stops exactly at the newline and leaves a later answer in the socket.
      if (::read(fd, &c, 1) != 1) return "(closed)";
      if (c == '\n') return answer;
      answer += c;
    }
    return "(no answer)";
  }

  systest::TempFolder top_;
  // Built from top_, so it must stay declared after it.
  const fs::path dir_ = top_ / "control";  // private
};

TEST_F(ScenarioControlTest, RefusesAnyPlaceOthersCouldReachOrAPathThatIsNoSocket) {
  systest::TempFolder open;
  ASSERT_EQ(::chmod(open.path().c_str(), 0755), 0);
  fs::create_directory_symlink(dir_, open / "link");
  top_.Write("control/file.sock", "the user's own file");
  fs::create_symlink(dir_ / "file.sock", dir_ / "link.sock");
  const fs::path refused[] = {
      "control.sock",                 // relative
      open / "control.sock",          // others may enter the folder
      open / "link" / "control.sock", // the folder is a link
      dir_ / "file.sock",             // a file stands there
      dir_ / "link.sock",             // a link stands there
  };
  for (const fs::path& path : refused) {
    EXPECT_FALSE(StartScenarioControl(path.string())) << path;
    // A refused start must not leave a presenter behind either.
    EXPECT_EQ(GetPresenter(), nullptr) << path;
  }
  EXPECT_FALSE(fs::exists(open / "control.sock"));
  EXPECT_FALSE(fs::exists(dir_ / "control.sock"));
  // The 19 bytes written above: neither direct use of the path nor the link to it may touch the
  // file.
  EXPECT_EQ(fs::file_size(dir_ / "file.sock"), 19u);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.sock"));
}

TEST_F(ScenarioControlTest, ListensClosedToOthersAndShootsOnlyBesideTheSocket) {
  // A socket left by an earlier run is replaced; the umask does not open the new one.
  {
    // Binding creates the socket file and closing leaves it there, as after a run that ended
    // without cleaning up.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un a = Address(Socket());
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    ::close(stale);
  }
  // With an empty umask nothing is masked off, so the 0600 found below must come from the program
  // itself.
  const mode_t umask = ::umask(0);
  const auto started = StartScenarioControl(Socket().string());
  ::umask(umask);
  ASSERT_TRUE(started) << started.error();
  struct stat st{};
  ASSERT_EQ(::lstat(Socket().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  const int fd = Connect(Socket());
  ASSERT_GE(fd, 0);
  systest::TempFolder elsewhere;
  EXPECT_EQ(Ask(fd, "shot " + (dir_ / "in.png").string()), "ok");
  EXPECT_TRUE(fs::exists(dir_ / "in.png"));
  // In turn: another folder, a climb out by "..", a relative path, a folder that does not exist,
  // and the socket's own name.
  for (const fs::path& outside : {elsewhere / "out.png", dir_ / ".." / "out.png", fs::path("out.png"),
                                  dir_ / "missing" / "out.png", Socket()}) {
    EXPECT_EQ(Ask(fd, "shot " + outside.string()).rfind("error", 0), 0u) << outside;
  }
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  // Where the path with ".." would have landed.
  EXPECT_FALSE(fs::exists(top_.path() / "out.png"));
  ::close(fd);

  StopScenarioControl();
  EXPECT_FALSE(fs::exists(Socket()));
}

TEST_F(ScenarioControlTest, TheEndRemovesOnlyItsOwnSocket) {
  ASSERT_TRUE(StartScenarioControl(Socket().string()));
  top_.Write("control/other", "not ours");
  // The rename puts an 8-byte file in the socket's place, so the stop meets its own path with
  // something else behind it.
  fs::rename(dir_ / "other", Socket());
  StopScenarioControl();
  EXPECT_EQ(fs::file_size(Socket()), 8u);
}

// The folder and the socket's mode keep others out; should both fail, the peer's user
// still does.
TEST_F(ScenarioControlTest, AProcessOfAnotherUserIsRefused) {
  if (::getuid() != 0) GTEST_SKIP() << "needs a second user: runs as root only";
  ASSERT_TRUE(StartScenarioControl(Socket().string()));
  systest::TempFolder open;
  ASSERT_EQ(::chmod(open.path().c_str(), 0777), 0);
  // Connecting needs write permission on the socket, and the hard link gives it a second name
  // outside the private folder. Both barriers are thus down and only the check of the peer's user
  // remains.
  ASSERT_EQ(::chmod(Socket().c_str(), 0666), 0);
  ASSERT_EQ(::link(Socket().c_str(), (open / "control.sock").c_str()), 0);

  const sockaddr_un a = Address(open / "control.sock");
  // Built before the fork, so the child has little to do but make system calls.
  const std::string line = "shot " + (dir_ / "theirs.png").string() + "\n";
  const pid_t child = ::fork();
  if (child == 0) {
    // Connected as nobody; the program must close without a word.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(2);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) _exit(3);
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) < 0) _exit(0);  // closed already
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) _exit(4);
    char c;
    // End of file or a reset counts as refused; a single byte of answer gives 5.
    _exit(::read(fd, &c, 1) <= 0 ? 0 : 5);
  }
  ASSERT_GT(child, 0);
  int status = -1;
  // Longer than the child's 10 seconds of polling, so its own exit code arrives before the parent
  // gives up.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (::waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < give_up) {
    ProcessMessages();
    ::usleep(2000);
  }
  // If time ran out, status is still -1, which does not read as a normal exit, and the test stops
  // here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(dir_ / "theirs.png"));

  // Its own user is still served.
  const int fd = Connect(Socket());
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Ask(fd, "shot " + (dir_ / "ours.png").string()), "ok");
  ::close(fd);
}

}  // namespace
}  // namespace plat::ui::present
