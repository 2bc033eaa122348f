#pragma once

// A built tool run as a program, in a window on a virtual display of its own (Xvfb) or
// headless, driven through its display control socket, and ended from outside as a
// shut-down or the display's end does: by TERM, INT, HUP, the X server's death, or TERM
// while the X server answers nothing (stopped under the window).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tooltest {

using Clock = std::chrono::steady_clock;

enum class Quit { Term, Int, Hup, DisplayGone, TermDisplayFrozen };

inline const char* QuitName(Quit q) {
  switch (q) {
    case Quit::Term: return "Term";
    case Quit::Int: return "Int";
    case Quit::Hup: return "Hup";
    case Quit::DisplayGone: return "DisplayGone";
    case Quit::TermDisplayFrozen: return "TermDisplayFrozen";
  }
  return "";
}

inline bool HaveXvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

// An X server of its own; Kill is the display's end under the program's window.
class Xvfb {
 public:
  ~Xvfb() { Kill(); }
  bool Start() {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                                     "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
      ::close(fds[0]);
      pid_ = 0;
      return false;
    }
    std::string number;
    const auto end = Clock::now() + std::chrono::seconds(20);
    char c = 0;
    while (Clock::now() < end) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
  }
  void Freeze() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
  }
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

class ToolRun {
 public:
  ~ToolRun() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (control_ >= 0) ::close(control_);
  }
  // Starts `program` in its folder with the environment's own entries but for the
  // settings, presenter, control and display ones, which `env` gives.
  bool Spawn(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
             const std::string& errors) {
    errors_ = errors;
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("XDG_", 0) == 0 || v.rfind("DESKORA_", 0) == 0 || v.rfind("DISPLAY=", 0) == 0) continue;
      env_text.push_back(v);
    }
    env_text.insert(env_text.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& v : env_text) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int r = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return r == 0;
  }

  // Connects to the display control socket and waits until the first screen is drawn.
  bool Shown(const std::string& socket, int seconds = 30) {
    control_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    bool connected = false;
    while (!connected && Clock::now() < end && Running()) {
      connected = ::connect(control_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return connected && Ask("sync") == "ok";
  }

  // One line to the program's display control, and its answer.
  std::string Ask(const std::string& line) {
    const std::string out = line + "\n";
    if (::send(control_, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size()))
      return "send failed";
    std::string answer;
    char c = 0;
    while (::recv(control_, &c, 1, 0) == 1 && c != '\n') answer += c;
    return answer;
  }

  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == 0) return true;
    if (done == pid_) {
      status_ = status;
      pid_ = 0;
    }
    return false;
  }

  void Signal(int sig) { ::kill(pid_, sig); }

  // Waits for the end (killed after `seconds`); the time it took in `ms`.
  bool Ended(int seconds, long long* ms = nullptr) {
    const auto start = Clock::now(), end = start + std::chrono::seconds(seconds);
    while (Running() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ms) *ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (!Running()) return true;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
    return false;
  }
  int status() const { return status_; }

  std::string Errors() const {
    std::stringstream text;
    text << std::ifstream(errors_).rdbuf();
    return text.str();
  }

  // Ended by itself with 0, and said nothing a sanitizer or a crash would.
  void ExpectCleanExit() const {
    const std::string said = Errors();
    EXPECT_TRUE(WIFEXITED(status_)) << "ended by signal " << (WIFSIGNALED(status_) ? WTERMSIG(status_) : 0) << "\n"
                                    << said;
    if (WIFEXITED(status_)) {
      EXPECT_EQ(WEXITSTATUS(status_), 0) << said;
    }
    for (const char* bad : {"AddressSanitizer", "LeakSanitizer", "runtime error", "terminate called"})
      EXPECT_EQ(said.find(bad), std::string::npos) << said;
  }

  // The quit as it comes from outside.
  void EndBy(Quit how, Xvfb& display) {
    switch (how) {
      case Quit::Term: Signal(SIGTERM); break;
      case Quit::Int: Signal(SIGINT); break;
      case Quit::Hup: Signal(SIGHUP); break;
      case Quit::DisplayGone: display.Kill(); break;
      case Quit::TermDisplayFrozen:
        display.Freeze();
        Signal(SIGTERM);
        break;
    }
  }

 private:
  pid_t pid_ = 0;
  int status_ = -1;
  int control_ = -1;
  std::string errors_;
};

}  // namespace tooltest
