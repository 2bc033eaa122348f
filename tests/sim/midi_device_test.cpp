#include "sim/midi_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

// What the host side reads within a moment.
std::vector<std::uint8_t> Read(int fd) {
  std::vector<std::uint8_t> out;
  std::uint8_t buf[64];
  struct pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 100) == 1) {
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r <= 0) break;
    out.insert(out.end(), buf, buf + r);
  }
  return out;
}

// A console started again opens its port with no running status: the device's next program
// change carries its status byte, and a repeat on the same port leaves it out again.
TEST(SimMidiDevice, AHostThatOpensThePortAgainGetsTheStatusWhole) {
  auto device = sim::MidiDevice::Create();
  ASSERT_TRUE(device);
  int host = ::open(device->device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(host, 0);
  device->ProgramChange(1, 2);
  device->ProgramChange(1, 3);
  EXPECT_EQ(Read(host), (std::vector<std::uint8_t>{0xC0, 2, 3}));
  ::close(host);
  host = ::open(device->device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(host, 0);
  device->ProgramChange(1, 3);
  device->ProgramChange(1, 2);
  EXPECT_EQ(Read(host), (std::vector<std::uint8_t>{0xC0, 3, 2}));
  ::close(host);
}

}  // namespace
