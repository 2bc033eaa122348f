#include "platform/sys/named_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/sys/files.h"
#include "platform/sys/settings.h"

namespace plat::sys {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRequest = "come forward\n";
constexpr std::string_view kAnswer = "ok\n";
constexpr int kRequestTimeoutMs = 1000;

bool ValidName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
          c == '.' || c == '-' || c == '_'))
      return false;
  return name != "." && name != "..";
}

// Not the runtime folder the environment names, which one start has and another lacks: a
// lock must be found by every start of the user's programs, so it lives with their
// settings.
fs::path DefaultFolder() {
  const fs::path settings = SettingsRoot();
  if (settings.empty()) return fs::path("/tmp") / ("deskora-" + std::to_string(::getuid()));
  // The root may not be there before the first setting is written: its missing levels are
  // made closed to others, as the settings store makes them.
  fs::path level;
  for (const fs::path& part : settings) {
    level /= part;
    ::mkdir(level.c_str(), 0700);
  }
  return settings / "locks";
}

bool PeerIsThisUser(int fd) {
  struct ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

bool FillAddress(const fs::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string p = path.string();
  if (p.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
  return true;
}

// Reads one short line (up to its newline), within the deadline.
std::string ReadLine(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string got;
  while (got.size() < 64 && (got.empty() || got.back() != '\n')) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    struct pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) {
      if (errno == EINTR) continue;
      break;
    }
    char buf[64];
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r <= 0) break;
    got.append(buf, static_cast<std::size_t>(r));
  }
  return got;
}

bool SendAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t w = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (w <= 0) {
      if (w < 0 && errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(w));
  }
  return true;
}

// The second instance's side: ask the holder to come forward; true when it answered.
bool AskHolder(const fs::path& socket_path) {
  sockaddr_un addr{};
  if (!FillAddress(socket_path, addr)) return false;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestTimeoutMs);
  // The holder may have the lock already but not yet be listening: try until the deadline.
  for (;;) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      const bool ok = PeerIsThisUser(fd) && SendAll(fd, kRequest) && ReadLine(fd, deadline) == kAnswer;
      ::close(fd);
      return ok;
    }
    ::close(fd);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::usleep(10'000);
  }
}

}  // namespace

Result<NamedLock::Attempt> NamedLock::Acquire(std::string_view name, const fs::path& folder_in) {
  if (!ValidName(name)) return Error{"Invalid lock name \"" + std::string(name) + "\""};
  const fs::path folder = folder_in.empty() ? DefaultFolder() : folder_in;
  // The folder must be ours and closed to others, or someone else could take our lock or
  // answer our requests.
  if (auto s = PrepareOwnFolder(folder, OwnFolder::Private); !s) return Error{s.error()};
  const fs::path lock_path = folder / (std::string(name) + ".lock");
  const fs::path socket_path = folder / (std::string(name) + ".sock");

  const int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) return Error{"Cannot open \"" + lock_path.string() + "\": " + ErrorText(errno)};
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(lock_fd);
    if (err != EWOULDBLOCK)
      return Error{"Cannot lock \"" + lock_path.string() + "\": " + ErrorText(err)};
    Attempt held;
    held.request_delivered = AskHolder(socket_path);
    return held;
  }

  std::unique_ptr<NamedLock> lock(new NamedLock);
  lock->lock_fd_ = lock_fd;
  lock->socket_path_ = socket_path;
  sockaddr_un addr{};
  if (!FillAddress(socket_path, addr)) return Error{"Lock folder path too long"};
  ::unlink(socket_path.c_str());  // left by a holder that died; we hold the lock now
  lock->listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  lock->stop_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (lock->listen_fd_ < 0 || lock->stop_fd_ < 0 ||
      ::bind(lock->listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(lock->listen_fd_, 4) != 0)
    return Error{"Cannot listen on \"" + socket_path.string() + "\": " + ErrorText(errno)};
  lock->listener_ = std::thread([l = lock.get()] { l->Listen(); });
  Attempt got;
  got.lock = std::move(lock);
  return got;
}

Result<NamedLock::Attempt> NamedLock::AcquireFolder(const fs::path& folder) {
  // Locking the folder itself writes nothing into it: a read-only folder is locked as well.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Error{"Cannot open \"" + folder.string() + "\": " + ErrorText(errno)};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err != EWOULDBLOCK) return Error{"Cannot lock \"" + folder.string() + "\": " + ErrorText(err)};
    return Attempt{};
  }
  std::unique_ptr<NamedLock> lock(new NamedLock);
  lock->lock_fd_ = fd;
  Attempt got;
  got.lock = std::move(lock);
  return got;
}

NamedLock::~NamedLock() {
  if (listener_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t w = ::write(stop_fd_, &one, sizeof one);
    listener_.join();
  }
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    ::unlink(socket_path_.c_str());
  }
  if (stop_fd_ >= 0) ::close(stop_fd_);
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

void NamedLock::OnComeForward(std::function<void()> callback) {
  std::lock_guard lock(callback_mutex_);
  callback_ = std::move(callback);
}

bool NamedLock::TakeComeForwardRequest() {
  int n = requests_.load();
  while (n > 0 && !requests_.compare_exchange_weak(n, n - 1)) {
  }
  return n > 0;
}

void NamedLock::Listen() {
  for (;;) {
    struct pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents & POLLIN) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestTimeoutMs);
    if (PeerIsThisUser(fd) && ReadLine(fd, deadline) == kRequest) {
      requests_.fetch_add(1);
      {
        std::lock_guard lock(callback_mutex_);
        if (callback_) callback_();
      }
      SendAll(fd, kAnswer);
    }
    ::close(fd);
  }
}

}  // namespace plat::sys
