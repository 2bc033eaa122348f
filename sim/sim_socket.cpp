#include "sim/sim_socket.h"

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sim {
namespace {

std::atomic<bool> g_stop{false};
void OnStopSignal(int) { g_stop = true; }
constexpr int kReplyTimeoutMs = 5000;
constexpr std::size_t kMaxLine = 4096;

bool Address(const std::string& path, sockaddr_un& a, std::string* error) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof a.sun_path) {
    if (error != nullptr) *error = "socket path too long: " + path;
    return false;
  }
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  return true;
}
}  // namespace

int ListenLocal(const std::string& path, std::string* error) {
  sockaddr_un a;
  if (!Address(path, a, error)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    if (error != nullptr) *error = std::strerror(errno);
    return -1;
  }
  ::unlink(path.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
    if (error != nullptr) *error = path + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

int AcceptLocal(int listener) { return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); }

std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (line.size() < kMaxLine) {
    struct pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kReplyTimeoutMs) != 1) break;
    if (::read(fd, &c, 1) != 1 || c == '\n') break;
    line.push_back(c);
  }
  return line;
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t w = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (w <= 0) {
      if (w < 0 && errno == EINTR) continue;
      if (w < 0 && errno == EAGAIN) {
        struct pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, kReplyTimeoutMs) == 1) continue;
      }
      return;
    }
    done += static_cast<std::size_t>(w);
  }
}

void CloseLocal(int fd) { ::close(fd); }

bool AskLocal(const std::string& path, const std::string& line, std::string& reply, std::string* error) {
  sockaddr_un a;
  if (!Address(path, a, error)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (error != nullptr) *error = path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  WriteAll(fd, line + "\n");
  reply.clear();
  char buf[4096];
  for (;;) {
    struct pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kReplyTimeoutMs) != 1) break;
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r <= 0) break;
    reply.append(buf, static_cast<std::size_t>(r));
  }
  ::close(fd);
  return true;
}

int RunPeer(const char* name, const std::string& device, const std::string& link, const std::string& socket_path,
            const std::function<std::string(const std::string&)>& command, const std::function<void()>& pump,
            const std::function<void(int)>& wait) {
  ::unlink(link.c_str());
  if (::symlink(device.c_str(), link.c_str()) != 0) {
    std::perror(link.c_str());
    return 1;
  }
  std::string error;
  const int listener = ListenLocal(socket_path, &error);
  if (listener < 0) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    ::unlink(link.c_str());
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  while (!g_stop) {
    wait(listener);
    pump();
    while (ServeOne(listener, command)) pump();
  }
  ::close(listener);
  ::unlink(socket_path.c_str());
  ::unlink(link.c_str());
  return 0;
}

}  // namespace sim
