/*
 * Drives a serial device through raw termios2 calls on a non-blocking descriptor. Opening by COM
 * number or by path ends in OpenAs, which locks the device, sets raw mode, applies the speed and
 * drops the modem lines before the port is handed out. Read and Write use the descriptor directly;
 * blocking happens only in poll, against a steady-clock deadline. A StopSignal is an eventfd
 * polled beside the port, so another thread can end a wait for input. A locked table keyed by
 * device path lets tests supply CTS and see RTS.
 */
#include "platform/sys/serial.h"

// The kernel's own termios interface (termios2, arbitrary rates); glibc's <termios.h> and
// <sys/ioctl.h> clash with it and stay out of this file.
#include <asm/termios.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <mutex>

#include "platform/sys/files.h"
#include "platform/sys/settings.h"

// Declared by hand because the header that normally declares it is kept out, as told above.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

namespace plat::sys {
namespace {

struct StandardRate {
  int baud;
  unsigned code;
};
constexpr StandardRate kStandardRates[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// Time left in the form poll takes: 2.4 ms truncates to 2 and comes back as 3. The cap keeps a
// long timeout within an int.
int RemainingMs(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return 0;
  // Round up so a wait never ends before its deadline.
  return static_cast<int>(std::min<std::int64_t>(left.count() + 1, 1 << 30));
}

// A port without modem lines answers these calls with one of these.
bool NoModemLines(int err) { return err == ENOTTY || err == EINVAL; }

// An empty cts leaves the answer to the port itself; an empty rts means no SetRts was recorded for
// the device.
struct TestLines {
  std::optional<bool> cts;
  std::optional<bool> rts;
};

struct TestModemLines {
  std::mutex mutex;
  std::map<std::string, TestLines> by_device;
};

// Never destroyed, so a port used during exit still finds the table and its mutex.
TestModemLines& test_lines() {
  static TestModemLines* t = new TestModemLines;
  return *t;
}

}  // namespace

void SetTestCts(const std::string& device, std::optional<bool> cts) {
  std::lock_guard lock(test_lines().mutex);
  test_lines().by_device[device].cts = cts;
}

std::optional<bool> TestRts(const std::string& device) {
  std::lock_guard lock(test_lines().mutex);
  auto it = test_lines().by_device.find(device);
  return it == test_lines().by_device.end() ? std::nullopt : it->second.rts;
}

void ClearTestModemLines() {
  std::lock_guard lock(test_lines().mutex);
  test_lines().by_device.clear();
}

// ---- StopSignal ----

StopSignal::StopSignal() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

StopSignal::~StopSignal() {
  if (fd_ >= 0) ::close(fd_);
}

void StopSignal::Set() {
  const std::uint64_t one = 1;
  // The eventfd adds up what is written and is readable while the sum is above zero, so repeated
  // calls do no harm. A write refused because the counter is full leaves it readable, hence the
  // ignored result.
  [[maybe_unused]] const ssize_t w = ::write(fd_, &one, sizeof one);
}

void StopSignal::Reset() {
  std::uint64_t value;
  // One read takes the whole count and zeroes it; the next fails with EAGAIN and ends the loop. On
  // a blocking descriptor that second read would hang.
  while (::read(fd_, &value, sizeof value) > 0) {
  }
}

bool StopSignal::IsSet() const {
  struct pollfd p{fd_, POLLIN, 0};
  // Polls instead of reading, since a read would clear the signal.
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

// ---- SerialPort ----

std::string SerialPort::DevicePath(int com_number) {
  return StringSetting(kPlatformKey, "COM" + std::to_string(com_number),
                       "/dev/ttyS" + std::to_string(com_number - 1));
}

Result<std::unique_ptr<SerialPort>> SerialPort::OpenCom(int com_number, int baud) {
  const std::string name = "COM" + std::to_string(com_number);
  // Checked before the path is built: COM0 would otherwise default to /dev/ttyS-1.
  if (com_number < 1 || com_number > 256) return Error{"Cannot open " + name + ": no such port"};
  const std::string device = DevicePath(com_number);
  return OpenAs(device, name, name + " (" + device + ")", baud);
}

Result<std::unique_ptr<SerialPort>> SerialPort::Open(const std::string& device, int baud) {
  return OpenAs(device, device, "\"" + device + "\"", baud);
}

Result<std::unique_ptr<SerialPort>> SerialPort::OpenAs(const std::string& device,
                                                      const std::string& name,
                                                      const std::string& shown, int baud) {
  auto fail = [&](const std::string& why) { return Error{"Cannot open " + shown + ": " + why}; };
  // O_NONBLOCK keeps the open from waiting for a carrier and lets Read and Write return at once;
  // O_NOCTTY keeps the device from becoming the controlling terminal.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(errno == EBUSY ? "the port is in use" : ErrorText(errno));
  // The object owns the descriptor from here on, so each early return below closes it through the
  // destructor.
  std::unique_ptr<SerialPort> port(new SerialPort(fd, name, device));
  struct termios2 t{};
  if (::ioctl(fd, TCGETS2, &t) != 0) return fail("not a serial port");
  // Exclusive: the kernel refuses other opens (except a superuser's); the lock refuses
  // every other opener that asks, ours included.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    return fail(errno == EWOULDBLOCK ? "the port is in use" : ErrorText(errno));
  ::ioctl(fd, TIOCEXCL);

  t.c_iflag = 0;
  t.c_oflag = 0;
  t.c_lflag = 0;
  // Parity, second stop bit and hardware flow control are off because their flags are absent;
  // CLOCAL ignores the carrier line. The rate bits stay zero until SetSpeed fills them in.
  t.c_cflag = CS8 | CREAD | CLOCAL;
  for (auto& c : t.c_cc) c = 0;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::ioctl(fd, TCSETS2, &t) != 0) return fail(ErrorText(errno));
  if (auto s = port->SetSpeed(baud); !s) return fail(s.error());
  // The result is not checked, so a port without modem lines still opens.
  const int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd, TIOCMBIC, &lines);
  // Stale input only: output a previous opening wrote is the peer's already (a line that
  // closes sends what it holds), and discarding it would cut that opening's last frame.
  ::ioctl(fd, TCFLSH, TCIFLUSH);
  return port;
}

SerialPort::~SerialPort() {
  if (fd_ < 0) return;
  // A pseudo-terminal outlives our close while its peer is open: give up the exclusive
  // mode so the port can be opened again.
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
}

// Starts from the driver's current settings and replaces only the rate, so the framing set by
// OpenAs survives a later change of speed.
Status SerialPort::SetSpeed(int baud) {
  if (baud <= 0) return Error{"invalid speed " + std::to_string(baud)};
  struct termios2 t{};
  if (::ioctl(fd_, TCGETS2, &t) != 0) return Error{ErrorText(errno)};
  // BOTHER tells the kernel to take the number in c_ispeed and c_ospeed: 9600 ends up as B9600,
  // while 250000 is not in the table and keeps BOTHER.
  unsigned code = BOTHER;
  for (const auto& r : kStandardRates)
    if (r.baud == baud) code = r.code;
  // Clears the input rate field as well; left at zero, it makes input follow the output rate.
  t.c_cflag &= ~static_cast<unsigned>(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= code;
  t.c_ispeed = static_cast<unsigned>(baud);
  t.c_ospeed = static_cast<unsigned>(baud);
  if (::ioctl(fd_, TCSETS2, &t) != 0)
    return Error{"cannot set the speed " + std::to_string(baud) + ": " + ErrorText(errno)};
  return {};
}

Result<int> SerialPort::Speed() const {
  struct termios2 t{};
  if (::ioctl(fd_, TCGETS2, &t) != 0) return Error{ErrorText(errno)};
  return static_cast<int>(t.c_ospeed);
}

Status SerialPort::SetRts(bool on) {
  {
    // Recorded before the device is asked, so TestRts also works on a pseudo-terminal, where the
    // call below has no line to set.
    std::lock_guard lock(test_lines().mutex);
    test_lines().by_device[device_].rts = on;
  }
  const int line = TIOCM_RTS;
  if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line) != 0 && !NoModemLines(errno))
    return Error{name_ + ": cannot set RTS: " + ErrorText(errno)};
  return {};
}

bool SerialPort::HungUp() const {
  // No events are requested: poll reports hang-up and errors unasked, and waiting input does not
  // count.
  struct pollfd p{fd_, 0, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool SerialPort::Cts() const {
  {
    std::lock_guard lock(test_lines().mutex);
    auto it = test_lines().by_device.find(device_);
    // A test value wins over the device. An entry that only SetRts made has no cts and falls
    // through.
    if (it != test_lines().by_device.end() && it->second.cts) return *it->second.cts;
  }
  int lines = 0;
  if (::ioctl(fd_, TIOCMGET, &lines) == 0) return (lines & TIOCM_CTS) != 0;
  // Any other failure reads as no CTS.
  if (!NoModemLines(errno)) return false;
  // A pseudo-terminal has no lines: its peer is there until it hangs up.
  struct pollfd p{fd_, 0, 0};
  return !(::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0);
}

Result<std::size_t> SerialPort::Read(void* buffer, std::size_t max) {
  for (;;) {
    const ssize_t r = ::read(fd_, buffer, max);
    if (r >= 0) return static_cast<std::size_t>(r);
    if (errno == EINTR) continue;
    // Nothing waiting is success with 0 bytes, not an error.
    if (errno == EAGAIN) return std::size_t{0};
    return Error{name_ + ": read failed: " + ErrorText(errno)};
  }
}

std::size_t SerialPort::Available() const {
  int n = 0;
  if (::ioctl(fd_, FIONREAD, &n) != 0 || n < 0) return 0;
  return static_cast<std::size_t>(n);
}

// Unlike the flush on opening, this also discards output not yet sent, so calling it right after
// Write can cut a frame short.
void SerialPort::Purge() { ::ioctl(fd_, TCFLSH, TCIOFLUSH); }

Result<std::size_t> SerialPort::Write(const void* data, std::size_t size,
                                      std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  // Writes first and looks at the clock only when the driver takes no more, so a zero timeout
  // still gets one attempt. With 100 bytes of which 60 fit before the deadline, the result is 60.
  while (done < size) {
    const ssize_t w = ::write(fd_, p + done, size - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN) {
      // Bytes already taken are reported as a short count, so the caller knows how far the data
      // got.
      if (done > 0) return done;
      return Error{name_ + ": write failed: " + ErrorText(errno)};
    }
    const int left = RemainingMs(deadline);
    if (left == 0) break;
    struct pollfd pfd{fd_, POLLOUT, 0};
    const int r = ::poll(&pfd, 1, left);
    if (r < 0 && errno != EINTR) return Error{name_ + ": write failed: " + ErrorText(errno)};
    // If POLLOUT is set too, the loop goes round and lets write itself report the failure.
    if (r > 0 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(pfd.revents & POLLOUT)) {
      if (done > 0) return done;
      return Error{name_ + ": write failed: the device is gone"};
    }
  }
  return done;
}

WaitResult SerialPort::WaitForInput(std::chrono::milliseconds timeout, const StopSignal* stop) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // poll skips a negative descriptor and leaves its revents at zero, so without a stop signal
    // only the port is watched.
    struct pollfd fds[2] = {{fd_, POLLIN, 0}, {stop ? stop->fd() : -1, POLLIN, 0}};
    const int r = ::poll(fds, 2, RemainingMs(deadline));
    if (r < 0) {
      if (errno == EINTR) continue;
      return WaitResult::Error;
    }
    // Looked at first, so a stop wins over input that arrives together with it. The signal is not
    // consumed: further waits return Stopped until Reset.
    if (fds[1].revents & POLLIN) return WaitResult::Stopped;
    // A hung-up pseudo-terminal also reads as readable; its reads only fail.
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return WaitResult::Error;
    if (fds[0].revents & POLLIN) return WaitResult::Data;
    // Reached with r at 0 once the time is up; a timeout of zero thus makes this a plain check for
    // input.
    if (r == 0) return WaitResult::Timeout;
  }
}

}  // namespace plat::sys
