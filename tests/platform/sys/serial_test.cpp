/*
 * Drives a serial port over a pseudo-terminal, with the test acting as the device at the other
 * end. The fixture opens the peer side first, and its device path is what the port then opens.
 * Tests move bytes through the pair, change speed and modem lines, and check how waits end: with
 * data, by timeout, by a stop signal or when the peer closes. COM numbers are mapped to devices
 * through scoped settings.
 */
#include "platform/sys/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "test_support.h"

namespace {

using namespace std::chrono_literals;
using plat::sys::SerialPort;
using plat::sys::StopSignal;
using plat::sys::WaitResult;

// A pseudo-terminal: the port under test opens its device; the test plays the peer on the
// other side.
class SerialTest : public testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the terminal from becoming the test's controlling one, and O_NONBLOCK lets
    // PeerRead come back when nothing has arrived.
    peer_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(peer_, 0);
    // The device side can be opened only after grantpt and unlockpt.
    ASSERT_EQ(::grantpt(peer_), 0);
    ASSERT_EQ(::unlockpt(peer_), 0);
    // ptsname returns a buffer that the next call may overwrite, so the path is kept as a string.
    device_ = ::ptsname(peer_);
  }
  void TearDown() override {
    // A test that closes the peer itself sets it to -1, so the number is not closed twice.
    if (peer_ >= 0) ::close(peer_);
  }

  std::unique_ptr<SerialPort> OpenPort(int baud = 115200) {
    auto port = SerialPort::Open(device_, baud);
    EXPECT_TRUE(port) << port.error();
    return port ? std::move(*port) : nullptr;
  }

  void PeerWrite(const std::string& bytes) {
    ASSERT_EQ(::write(peer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Gathers bytes until enough have come or five seconds pass. On a timeout it returns what it
  // has, and the caller's comparison shows the difference.
  std::string PeerRead(std::size_t want) {
    std::string got;
    const auto give_up = std::chrono::steady_clock::now() + 5s;
    while (got.size() < want && std::chrono::steady_clock::now() < give_up) {
      struct pollfd p{peer_, POLLIN, 0};
      ::poll(&p, 1, 100);
      char buf[256];
      const ssize_t r = ::read(peer_, buf, sizeof buf);
      if (r > 0) got.append(buf, static_cast<std::size_t>(r));
    }
    return got;
  }

  systest::ScopedSettings settings_;
  int peer_ = -1;
  std::string device_;
};

TEST_F(SerialTest, MovesBytesBothWays) {
  auto port = OpenPort();
  ASSERT_TRUE(port);
  // The length is given because the text holds a zero byte, where a plain literal would end. A
  // terminal not in raw mode could change or act on some of the others.
  PeerWrite(std::string("\x01\xf7\xff\x00\n\r", 6));
  ASSERT_EQ(port->WaitForInput(5s), WaitResult::Data);
  std::string got;
  const auto give_up = std::chrono::steady_clock::now() + 5s;
  // The six bytes may arrive in pieces, so they are collected over several reads.
  while (got.size() < 6 && std::chrono::steady_clock::now() < give_up) {
    if (port->Available() == 0) {
      port->WaitForInput(100ms);
      continue;
    }
    char buf[16];
    auto n = port->Read(buf, sizeof buf);
    ASSERT_TRUE(n) << n.error();
    got.append(buf, *n);
  }
  EXPECT_EQ(got, std::string("\x01\xf7\xff\x00\n\r", 6));  // raw: nothing translated

  auto written = port->Write("\xf1\x0a\x0d", 3, 1000ms);
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, 3u);
  EXPECT_EQ(PeerRead(3), "\xf1\x0a\x0d");
}

TEST_F(SerialTest, ReadOfAnEmptyPortGivesNothingAtOnce) {
  auto port = OpenPort();
  ASSERT_TRUE(port);
  char buf[4];
  // Read does not wait: no input is a success with zero bytes, not an error.
  auto n = port->Read(buf, sizeof buf);
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 0u);
  EXPECT_EQ(port->Available(), 0u);
  EXPECT_EQ(port->WaitForInput(1ms), WaitResult::Timeout);
}

TEST_F(SerialTest, SpeedsReadBackExactly) {
  auto port = OpenPort(28800);
  ASSERT_TRUE(port);
  EXPECT_EQ(*port->Speed(), 28800);
  // 28800, 31250 and 250000 have no constant of their own in Linux termios, so they must be set as
  // plain numbers and read back without rounding.
  for (int baud : {115200, 28800, 9600, 31250, 250000}) {
    ASSERT_TRUE(port->SetSpeed(baud)) << baud;
    EXPECT_EQ(*port->Speed(), baud);
  }
  EXPECT_FALSE(port->SetSpeed(0));
}

TEST_F(SerialTest, PortWithoutModemLinesReadsCtsWhileItsPeerIsOpen) {
  auto port = OpenPort();
  ASSERT_TRUE(port);
  // A pseudo-terminal has no modem lines, so an open peer stands in for CTS, and setting RTS
  // succeeds without effect on a wire.
  EXPECT_TRUE(port->Cts());
  EXPECT_TRUE(port->SetRts(true));
  EXPECT_TRUE(port->SetRts(false));
  ::close(peer_);
  peer_ = -1;
  EXPECT_FALSE(port->Cts());
  plat::sys::ClearTestModemLines();  // the device's number is free for the next test
}

TEST_F(SerialTest, TestsCanSetCtsAndSeeRts) {
  auto port = OpenPort();
  ASSERT_TRUE(port);
  EXPECT_FALSE(plat::sys::TestRts(device_));
  plat::sys::SetTestCts(device_, false);
  EXPECT_FALSE(port->Cts());
  ASSERT_TRUE(port->SetRts(true));
  EXPECT_EQ(plat::sys::TestRts(device_), true);
  ASSERT_TRUE(port->SetRts(false));
  EXPECT_EQ(plat::sys::TestRts(device_), false);
  // An empty value removes the forced state, and CTS follows the open peer again.
  plat::sys::SetTestCts(device_, std::nullopt);
  EXPECT_TRUE(port->Cts());
  plat::sys::ClearTestModemLines();
  EXPECT_FALSE(plat::sys::TestRts(device_));
}

TEST_F(SerialTest, WriteToAPeerThatNeverReadsEndsWithinItsTimeout) {
  auto port = OpenPort();
  ASSERT_TRUE(port);
  // One megabyte is more than the terminal buffers, so the write has to stop partway. Running out
  // of time is still a success that reports how much was taken.
  const std::string big(1 << 20, 'x');
  const auto t0 = std::chrono::steady_clock::now();
  auto written = port->Write(big.data(), big.size(), 50ms);
  const auto took = std::chrono::steady_clock::now() - t0;
  ASSERT_TRUE(written) << written.error();
  EXPECT_LT(*written, big.size());
  EXPECT_GE(took, 45ms);
  EXPECT_LT(took, 1s);
}

TEST_F(SerialTest, BlockedReaderEndsSoonAfterItsStopSignal) {
  auto port = OpenPort();
  ASSERT_TRUE(port);
  StopSignal stop;
  EXPECT_FALSE(stop.IsSet());
  std::chrono::steady_clock::time_point ended;
  // Starts as a value the test does not expect, so a wait that stores nothing cannot pass. The
  // reader writes it and the end time, and both are read only after the join.
  WaitResult result = WaitResult::Error;
  std::thread reader([&] {
    result = port->WaitForInput(10s, &stop);
    ended = std::chrono::steady_clock::now();
  });
  // Gives the reader time to be inside its wait before the signal comes.
  std::this_thread::sleep_for(20ms);
  const auto signaled = std::chrono::steady_clock::now();
  stop.Set();
  reader.join();
  EXPECT_EQ(result, WaitResult::Stopped);
  EXPECT_LT(ended - signaled, 100ms);
  EXPECT_TRUE(stop.IsSet());
  // The signal stays set after it has ended a wait; only Reset clears it.
  stop.Reset();
  EXPECT_FALSE(stop.IsSet());
}

TEST_F(SerialTest, SecondOpenOfTheSamePortFails) {
  auto first = OpenPort();
  ASSERT_TRUE(first);
  auto second = SerialPort::Open(device_, 115200);
  ASSERT_FALSE(second);
  EXPECT_NE(second.error().find(device_), std::string::npos) << second.error();
  // Destroying the port closes the device and gives up its claim on it.
  first.reset();
  EXPECT_TRUE(SerialPort::Open(device_, 115200));  // free again once closed
}

TEST_F(SerialTest, PurgeDropsPendingInput) {
  auto port = OpenPort();
  ASSERT_TRUE(port);
  PeerWrite("stale");
  // The bytes must have arrived before the purge, or an empty port afterwards would prove nothing.
  ASSERT_EQ(port->WaitForInput(5s), WaitResult::Data);
  port->Purge();
  EXPECT_EQ(port->Available(), 0u);
}

TEST_F(SerialTest, PeerClosingEndsAWaitWithAnError) {
  auto port = OpenPort();
  ASSERT_TRUE(port);
  ::close(peer_);
  peer_ = -1;
  // The hang-up must be told apart from a timeout, which would also end the wait after five
  // seconds.
  EXPECT_EQ(port->WaitForInput(5s), WaitResult::Error);
}

TEST_F(SerialTest, ComNumbersMapThroughTheSettings) {
  // Without a setting, COM n is ttyS with n minus 1, so COM3 is ttyS2.
  EXPECT_EQ(SerialPort::DevicePath(1), "/dev/ttyS0");
  EXPECT_EQ(SerialPort::DevicePath(3), "/dev/ttyS2");
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM3", device_));
  auto port = SerialPort::OpenCom(3, 28800);
  ASSERT_TRUE(port) << port.error();
  // The port goes by its COM name even though a setting chose the device.
  EXPECT_EQ((*port)->name(), "COM3");
  EXPECT_EQ(*(*port)->Speed(), 28800);
}

TEST_F(SerialTest, MissingOrWrongDevicesGiveClearErrors) {
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM9", "/dev/no-such-tty"));
  auto missing = SerialPort::OpenCom(9, 115200);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Cannot open COM9 (/dev/no-such-tty): No such file or directory");

  systest::TempFolder dir;
  // An ordinary file can be opened, so it takes a separate check to find that it is no terminal.
  dir.Write("plain", "x");
  auto plain = SerialPort::Open((dir / "plain").string(), 115200);
  ASSERT_FALSE(plain);
  EXPECT_NE(plain.error().find("not a serial port"), std::string::npos) << plain.error();

  // COM numbers begin at 1.
  EXPECT_FALSE(SerialPort::OpenCom(0, 115200));
}

}  // namespace
