/*
 * Drives parallel ports through Linux's ppdev, with the system calls behind an interface. A port
 * number is mapped to a device and a register by Find, then Ready opens and claims the device on
 * first use, and an ioctl moves the byte. Lock needs only the open step, so it can be taken on a
 * device that is not yet claimed, and it shares the descriptor with later port access.
 */
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/io32/backend.h"

namespace io32 {
namespace {

class SystemCalls : public PpdevCalls {
 public:
  int Open(const std::string& path) override { return ::open(path.c_str(), O_RDWR | O_CLOEXEC); }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    return ::ioctl(fd, request, arg) < 0 ? -1 : 0;
  }
  PortLock Lock(int fd) override { return LockOpenFile(fd); }
  void Close(int fd) override { ::close(fd); }
};

}  // namespace

PortLock LockOpenFile(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return PortLock::Held;
    // A signal interrupted the call, which says nothing about the lock, so it is tried again.
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return PortLock::Busy;
    std::fprintf(stderr, "io32: cannot lock the port: %s\n", std::strerror(errno));
    return PortLock::Nothing;
  }
}

std::unique_ptr<PpdevCalls> SystemPpdevCalls() { return std::make_unique<SystemCalls>(); }

PpdevBackend::PpdevBackend(std::map<int, std::string> devices, std::unique_ptr<PpdevCalls> calls)
    : calls_(std::move(calls)) {
  for (auto& [base, path] : devices) devices_[base].path = path;
}

PpdevBackend::~PpdevBackend() {
  for (auto& [base, device] : devices_) {
    // The claim is given back while the descriptor is still open; closing it then also drops any
    // flock held through it.
    if (device.claimed) calls_->Ioctl(device.fd, PPRELEASE, nullptr);
    if (device.fd >= 0) calls_->Close(device.fd);
  }
}

PpdevBackend::Device* PpdevBackend::Find(std::uint16_t port, int& reg) {
  for (auto& [base, device] : devices_) {
    // With base 0x378 this takes 0x378 to 0x37A, giving `reg` 0 to 2. Where ranges overlap, the
    // lowest base wins, as the map is ordered.
    if (port >= base && port <= base + 2) {
      reg = port - base;
      return &device;
    }
  }
  return nullptr;
}

// A port that cannot be had is reported once and then behaves as absent.
bool PpdevBackend::Opened(Device& device) {
  if (device.fd >= 0) return true;
  if (device.failed) return false;
  device.fd = calls_->Open(device.path);
  if (device.fd >= 0) return true;
  device.failed = true;
  std::fprintf(stderr, "io32: cannot open the parallel port %s; no interface board\n",
               device.path.c_str());
  return false;
}

// Opens and claims the port on first use.
bool PpdevBackend::Ready(Device& device) {
  if (device.claimed) return true;
  // `failed` is tested first because after a refused claim the descriptor is still open and Opened
  // would return true.
  if (device.failed || !Opened(device)) return false;
  if (calls_->Ioctl(device.fd, PPCLAIM, nullptr) == 0) {
    device.claimed = true;
    return true;
  }
  // The descriptor stays open: it may hold the port's lock.
  device.failed = true;
  std::fprintf(stderr, "io32: cannot claim the parallel port %s; no interface board\n",
               device.path.c_str());
  return false;
}

PortLock PpdevBackend::Lock(std::uint16_t base) {
  auto it = devices_.find(base);
  if (it == devices_.end()) return PortLock::Nothing;
  Device& device = it->second;
  if (device.locked) return PortLock::Held;
  if (!Opened(device)) return PortLock::Nothing;
  const PortLock lock = calls_->Lock(device.fd);
  // Only a held lock is remembered; after Busy the next call asks again.
  device.locked = lock == PortLock::Held;
  return lock;
}

void PpdevBackend::Out(std::uint16_t port, std::uint8_t value) {
  int reg = 0;
  Device* device = Find(port, reg);
  if (!device || !Ready(*device)) return;
  unsigned char byte = value;
  if (reg == 0) calls_->Ioctl(device->fd, PPWDATA, &byte);
  // A write to base + 1 matches neither test and is dropped, as that is the status register.
  if (reg == 2) calls_->Ioctl(device->fd, PPWCONTROL, &byte);
}

std::uint8_t PpdevBackend::In(std::uint16_t port) {
  int reg = 0;
  Device* device = Find(port, reg);
  if (!device || !Ready(*device)) return 0;
  unsigned char byte = 0;
  const unsigned long request = reg == 0 ? PPRDATA : reg == 1 ? PPRSTATUS : PPRCONTROL;
  if (calls_->Ioctl(device->fd, request, &byte) != 0) return 0;
  return byte;
}

}  // namespace io32
