/*
 * Carries one-line requests and their replies over Unix stream sockets and runs a device program
 * around them. AskLocal is the client: it connects, sends a line and collects bytes until the peer
 * closes, which marks the end of the reply. RunPeer is the device: it listens, then alternates
 * waiting, pumping and answering one line per connection. Both ends build their socket address the
 * same way, so a path too long for the system call works on either side.
 */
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

// A socket file's address. sun_path holds about 100 bytes, less than a run tree in a deep
// build folder needs: a longer path is reached through its folder, opened for as long as the
// address is used.
class Address {
 public:
  Address(const std::string& path, std::string* error) {
    std::memset(&a_, 0, sizeof a_);
    a_.sun_family = AF_UNIX;
    std::string bound = path;
    if (bound.size() >= sizeof a_.sun_path) {
      const auto slash = path.rfind('/');
      if (slash != std::string::npos && slash + 1 < path.size()) {
        folder_ = ::open(slash == 0 ? "/" : path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // With the folder open as descriptor 7, a deep path to board.sock becomes
        // /proc/self/fd/7/board.sock; substr keeps the slash.
        if (folder_ >= 0) bound = "/proc/self/fd/" + std::to_string(folder_) + path.substr(slash);
      }
    }
    // Equal length is refused too, since the terminating zero must fit; a folder that could not be
    // opened or a very long file name also ends here.
    if (path.empty() || bound.size() >= sizeof a_.sun_path) {
      if (error != nullptr) *error = "socket path too long: " + path;
      return;
    }
    std::memcpy(a_.sun_path, bound.c_str(), bound.size() + 1);
    ok_ = true;
  }
  ~Address() {
    if (folder_ >= 0) ::close(folder_);
  }
  // A copy would close the folder's descriptor twice.
  Address(const Address&) = delete;
  Address& operator=(const Address&) = delete;
  bool ok() const { return ok_; }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&a_); }

 private:
  sockaddr_un a_;
  int folder_ = -1;
  bool ok_ = false;
};
}  // namespace

int ListenLocal(const std::string& path, std::string* error) {
  const Address a(path, error);
  if (!a.ok()) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    if (error != nullptr) *error = std::strerror(errno);
    return -1;
  }
  ::unlink(path.c_str());
  if (::bind(fd, a.get(), sizeof(sockaddr_un)) != 0 || ::listen(fd, 4) != 0) {
    if (error != nullptr) *error = path + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

// On Linux the accepted socket does not inherit the listener's non-blocking mode, so reads and
// writes on it may block.
int AcceptLocal(int listener) { return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); }

// Reads byte by byte up to the newline, which is dropped. A timeout, a closed peer or a full 4096
// characters end the line as well, so the result may be empty or cut.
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
    // MSG_NOSIGNAL turns a vanished peer into an error return; otherwise SIGPIPE would end the
    // program.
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

int ConnectLocal(const std::string& path, std::string* error) {
  const Address a(path, error);
  if (!a.ok()) return -1;
  // A device that serves nobody (the board of an OFF LINE console) lets its queue fill: a
  // blocking connect would then wait for ever, so it is tried until the reply's deadline.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  int tries = kReplyTimeoutMs / 10;
  int result = fd < 0 ? -1 : ::connect(fd, a.get(), sizeof(sockaddr_un));
  // On a Unix socket EAGAIN means that the listener's queue is full. The 500 tries 10 ms apart
  // make about 5 s; any other error, such as a missing file, fails at once.
  while (result != 0 && fd >= 0 && errno == EAGAIN && --tries > 0) {
    ::usleep(10'000);
    result = ::connect(fd, a.get(), sizeof(sockaddr_un));
  }
  if (result != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    if (error != nullptr) *error = path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// A timeout or read error ends the reply as the peer's close does, so true may come with an empty
// or partial reply.
bool AskLocal(const std::string& path, const std::string& line, std::string& reply, std::string* error) {
  const int fd = ConnectLocal(path, error);
  if (fd < 0) return false;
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
  // The flags stay zero, without SA_RESTART, so a signal can interrupt a blocking call and the
  // loop soon sees g_stop.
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
