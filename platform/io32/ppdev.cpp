#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/io32/backend.h"

namespace io32 {
namespace {

class SystemCalls : public PpdevCalls {
 public:
  int Open(const std::string& path) override { return ::open(path.c_str(), O_RDWR | O_CLOEXEC); }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    return ::ioctl(fd, request, arg) < 0 ? -1 : 0;
  }
  void Close(int fd) override { ::close(fd); }
};

}  // namespace

std::unique_ptr<PpdevCalls> SystemPpdevCalls() { return std::make_unique<SystemCalls>(); }

PpdevBackend::PpdevBackend(std::map<int, std::string> devices, std::unique_ptr<PpdevCalls> calls)
    : calls_(std::move(calls)) {
  for (auto& [base, path] : devices) devices_[base].path = path;
}

PpdevBackend::~PpdevBackend() {
  for (auto& [base, device] : devices_) {
    if (device.fd >= 0) {
      calls_->Ioctl(device.fd, PPRELEASE, nullptr);
      calls_->Close(device.fd);
    }
  }
}

PpdevBackend::Device* PpdevBackend::Find(std::uint16_t port, int& reg) {
  for (auto& [base, device] : devices_) {
    if (port >= base && port <= base + 2) {
      reg = port - base;
      return &device;
    }
  }
  return nullptr;
}

// Opens and claims the port on first use; a port that cannot be had is reported once and
// then behaves as absent.
bool PpdevBackend::Ready(Device& device) {
  if (device.fd >= 0) return true;
  if (device.failed) return false;
  const int fd = calls_->Open(device.path);
  if (fd >= 0 && calls_->Ioctl(fd, PPCLAIM, nullptr) == 0) {
    device.fd = fd;
    return true;
  }
  if (fd >= 0) calls_->Close(fd);
  device.failed = true;
  std::fprintf(stderr, "io32: cannot open the parallel port %s; no interface board\n",
               device.path.c_str());
  return false;
}

void PpdevBackend::Out(std::uint16_t port, std::uint8_t value) {
  int reg = 0;
  Device* device = Find(port, reg);
  if (!device || !Ready(*device)) return;
  unsigned char byte = value;
  if (reg == 0) calls_->Ioctl(device->fd, PPWDATA, &byte);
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
