/*
 * Plays the instrument's side of a MIDI connection through the master end of a pseudo-terminal.
 * Pump drains what the host wrote, passes it byte by byte to TakeLocked, which builds messages,
 * and then sends the quarter frames that have fallen due. Quarter frames, program changes and
 * control changes go out through SendMessageLocked, which settles running status; raw bytes and
 * the loopback echo go straight to WriteLocked. One mutex guards the state shared by the timer,
 * the owner and Command. Helpers ending in Locked expect it held and do not take it themselves.
 */
#include "sim/midi_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace sim {
namespace {
using namespace std::chrono_literals;
// Shorter than the 8.3 ms between two quarter frames, so a pump that runs on time finds at most
// one due.
constexpr auto kPumpPeriod = 5ms;
// Four pieces per frame at 30 frames a second. A time code takes eight pieces, so one cycle spans
// two frames.
constexpr int kQuartersPerSecond = 120;
constexpr std::int64_t kFramesPerDay = 24LL * 60 * 60 * 30;
// Far behind (a paused pump, a big clock step): only the last two cycles are sent.
constexpr std::int64_t kMaxBacklog = 64;

std::int64_t ToFrames(std::uint32_t tc) {
  return (((static_cast<std::int64_t>(tc >> 24) * 60 + ((tc >> 16) & 0xFF)) * 60 + ((tc >> 8) & 0xFF)) * 30) +
         (tc & 0xFF);
}

std::uint32_t ToPacked(std::int64_t frames) {
  frames %= kFramesPerDay;
  const auto f = static_cast<std::uint32_t>(frames % 30), s = static_cast<std::uint32_t>(frames / 30 % 60),
             m = static_cast<std::uint32_t>(frames / 1800 % 60), h = static_cast<std::uint32_t>(frames / 108000);
  return h << 24 | m << 16 | s << 8 | f;
}

// Data bytes a status takes; -1 until F7 (system exclusive).
int DataLength(int status) {
  // Channel statuses are told apart by their high nibble, the low one being the channel; the F0
  // group has no channel and needs the whole byte.
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0: return 1;
    case 0xF0:
      if (status == 0xF0) return -1;
      if (status == 0xF1 || status == 0xF3) return 1;
      if (status == 0xF2) return 2;
      return 0;
    default: return 2;
  }
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  // Room for a space, two digits and the terminating zero.
  char b[4];
  for (std::uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%s%02X", out.empty() ? "" : " ", v);
    out += b;
  }
  return out;
}
}  // namespace

std::uint32_t ParseTimecodeText(const std::string& text) {
  unsigned h, m, s, f;
  char tail;
  if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &h, &m, &s, &f, &tail) != 4 || h > 23 || m > 59 || s > 59 || f > 29)
    return 0xFF000000u;
  return h << 24 | m << 16 | s << 8 | f;
}

std::unique_ptr<MidiDevice> MidiDevice::Create(std::string* error) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  char name[128];
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
    // The message is built before close, which may change errno.
    if (error != nullptr) *error = std::string("no pseudo-terminal: ") + std::strerror(errno);
    if (master >= 0) ::close(master);
    return nullptr;
  }
  // The device's own hold on its side, so that it never reads as hung up; raw from the start.
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // Without raw mode the terminal would echo the device's bytes back to it, translate line ends
  // and hold input until a line is complete. A failure here is tolerated and the device is created
  // all the same.
  if (slave >= 0) {
    struct termios t{};
    if (::tcgetattr(slave, &t) == 0) {
      ::cfmakeraw(&t);
      ::tcsetattr(slave, TCSANOW, &t);
    }
  }
  // Told of every open of the terminal after the device's own: a host that opens its port
  // anew (a console started again) has no running status yet.
  const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (opens >= 0) ::inotify_add_watch(opens, name, IN_OPEN);
  return std::unique_ptr<MidiDevice>(new MidiDevice(master, slave, opens, name));
}

MidiDevice::MidiDevice(int master, int slave, int opens, std::string device)
    : master_(master), slave_(slave), opens_(opens), device_(std::move(device)) {}

MidiDevice::~MidiDevice() {
  // The timer's callback uses the descriptors, so it is stopped before they are closed.
  StopPumping();
  if (opens_ >= 0) ::close(opens_);
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

std::string MidiDevice::device() const {
  std::lock_guard lock(mutex_);
  return device_;
}

void MidiDevice::StartPumping() { (void)timer_.Start(kPumpPeriod, [this] { Pump(); }); }
void MidiDevice::StopPumping() { timer_.Stop(); }

bool MidiDevice::TimecodeRunning() const {
  std::lock_guard lock(mutex_);
  return running_;
}

// The mutex is held for the whole run, the waits included, so calls from other threads queue
// behind it. Input is decoded before timecode goes out.
void MidiDevice::Pump() {
  std::lock_guard lock(mutex_);
  std::uint8_t buf[512];
  for (;;) {
    const ssize_t r = ::read(master_, buf, sizeof buf);
    if (r > 0) {
      std::vector<std::uint8_t> echo;
      for (ssize_t i = 0; i < r; ++i) {
        TakeLocked(buf[i]);
        if (loopback_) echo.push_back(buf[i]);
      }
      if (!echo.empty()) WriteLocked(echo);
      continue;
    }
    // The terminal hands bytes over a moment after they were written.
    struct pollfd p{master_, POLLIN, 0};
    // A hang-up or error reported without POLLIN also ends the loop, which would otherwise spin on
    // a failing read.
    if (::poll(&p, 1, 1) != 1 || (p.revents & POLLIN) == 0) break;
  }
  SendQuarterFramesLocked(plat::sys::SteadyNow());
}

// Continues after partial writes until the bytes are out. If the host leaves the terminal full for
// 100 ms, or the write fails for another reason, the rest is dropped without a report.
void MidiDevice::WriteLocked(const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno != EAGAIN) return;
    struct pollfd p{master_, POLLOUT, 0};
    if (::poll(&p, 1, 100) != 1) return;
  }
}

void MidiDevice::TakeOpensLocked() {
  // Without inotify a reopened port goes unnoticed, and running status simply carries on.
  if (opens_ < 0) return;
  // The events are not examined, since one open and several have the same effect. The buffer must
  // still hold at least one event, or read would fail.
  alignas(inotify_event) char events[4096];
  while (::read(opens_, events, sizeof events) > 0) out_status_ = 0;
}

// The message must not be empty and starts with its status. Two program changes C0 05 and C0 06
// leave as C0 05 06. Opens are looked at first, because they may clear the status compared below.
void MidiDevice::SendMessageLocked(std::vector<std::uint8_t> message) {
  TakeOpensLocked();
  std::vector<std::uint8_t> out;
  const int status = message[0];
  if (status != out_status_ || status >= 0xF0) out.push_back(message[0]);
  // A system message cancels running status, so the first channel message after a quarter frame
  // carries its status again.
  out_status_ = status < 0xF0 ? status : 0;
  for (std::size_t i = 1; i < message.size(); ++i) {
    // MIDI allows a real-time byte inside a message, and the host must not take it for data. With
    // the status left out, it comes right before the first data byte.
    if (sensing_ && i == 1) out.push_back(0xFE);
    out.push_back(message[i]);
  }
  WriteLocked(out);
}

void MidiDevice::SendQuarterFramesLocked(plat::sys::SteadyTime now) {
  if (!running_) return;
  // The number due comes from the total elapsed time, not from counting pumps, so late pumps catch
  // up without drift: 50 ms after the start, 50000 * 120 / 1000000 = 6 are due.
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - started_).count();
  const std::int64_t due = elapsed * kQuartersPerSecond / 1000000;
  // Resumes on a cycle boundary, so the follower starts with piece 0. With 1003 due and none sent,
  // (125 - 2) * 8 = 984: two whole cycles and the three pieces of the third go out.
  if (due - quarters_sent_ > kMaxBacklog) quarters_sent_ = (due / 8 - 2) * 8;
  for (; quarters_sent_ < due; ++quarters_sent_) {
    const int piece = static_cast<int>(quarters_sent_ % 8);
    // The division keeps one time for the eight pieces of a cycle; the next cycle is two frames
    // later.
    const std::uint32_t tc = ToPacked(start_frames_ + 2 * (quarters_sent_ / 8));
    const int field = static_cast<int>((tc >> (8 * (piece / 2))) & 0xFF);
    int nibble = piece % 2 == 0 ? field & 15 : field >> 4;
    // The last piece has bit 4 of the hour in its lowest bit and the rate code 3 in the two bits
    // above: hour 23 gives 1 | 6 = 7.
    if (piece == 7) nibble = (field >> 4 & 1) | 0x6;  // 30 frames a second
    SendMessageLocked({0xF1, static_cast<std::uint8_t>(piece << 4 | nibble)});
    // Checked after piece 7, when the follower has the full time. The clock is read anew so that
    // the mark includes the time spent writing, and the watch fires once.
    if (piece == 7 && watching_ && ToFrames(tc) > ToFrames(watched_cue_)) {
      watching_ = false;
      cue_passed_at_ = plat::sys::SteadyNow();
    }
  }
}

void MidiDevice::TakeLocked(std::uint8_t b) {
  received_.push_back(b);
  // Real-time bytes are kept in the raw record but leave the message being built and its status
  // untouched.
  if (b >= 0xF8) return;
  if (b >= 0x80) {
    // F7 closes an open system-exclusive message. Elsewhere it falls through and is listed as a
    // one-byte message.
    if (in_status_ == 0xF0 && b == 0xF7) {
      current_.push_back(b);
      messages_.push_back({current_});
      current_.clear();
      in_status_ = 0;
      return;
    }
    in_status_ = b;
    // A new status discards whatever unfinished message came before it.
    current_.assign(1, b);
    if (DataLength(b) == 0) {
      messages_.push_back({current_});
      current_.clear();
    }
    return;
  }
  // Data with no status to belong to, as after a system-exclusive message, stays in received_
  // alone.
  if (in_status_ == 0) return;
  if (current_.empty()) current_.assign(1, static_cast<std::uint8_t>(in_status_));  // running status
  current_.push_back(b);
  const int length = DataLength(in_status_);
  // The status counts too, hence the + 1. System exclusive has length -1 and so collects until its
  // F7.
  if (length > 0 && static_cast<int>(current_.size()) == length + 1) {
    messages_.push_back({current_});
    current_.clear();
  }
}

void MidiDevice::RunTimecode(std::uint32_t from) {
  std::lock_guard lock(mutex_);
  running_ = true;
  start_frames_ = ToFrames(from);
  started_ = plat::sys::SteadyNow();
  quarters_sent_ = 0;
}

void MidiDevice::StopTimecode() {
  std::lock_guard lock(mutex_);
  // Moves the start by the whole cycles sent, so Timecode keeps its place: after 20 quarter frames
  // it moves 4 frames. A second stop must not add them again.
  if (running_) start_frames_ += 2 * (quarters_sent_ / 8);
  running_ = false;
}

// Leaves running_ alone: a stopped timecode stays stopped at the new place, and a running one
// drops its half-sent cycle and starts with piece 0.
void MidiDevice::JumpTimecode(std::uint32_t to) {
  std::lock_guard lock(mutex_);
  start_frames_ = ToFrames(to);
  started_ = plat::sys::SteadyNow();
  quarters_sent_ = 0;
}

void MidiDevice::WatchCue(std::uint32_t cue) {
  std::lock_guard lock(mutex_);
  watching_ = true;
  watched_cue_ = cue;
  cue_passed_at_ = {};
}

plat::sys::SteadyTime MidiDevice::CuePassedAt() const {
  std::lock_guard lock(mutex_);
  return cue_passed_at_;
}

std::uint32_t MidiDevice::Timecode() const {
  std::lock_guard lock(mutex_);
  // Quarter frames count only while running, because StopTimecode has already added them to the
  // start.
  return ToPacked(start_frames_ + (running_ ? 2 * (quarters_sent_ / 8) : 0));
}

void MidiDevice::ProgramChange(int channel, int program) {
  std::lock_guard lock(mutex_);
  // Channel 1 goes out as 0. The masks keep the status within its group and the data bytes below
  // 0x80, where they cannot be read as a status.
  SendMessageLocked({static_cast<std::uint8_t>(0xC0 + ((channel - 1) & 15)), static_cast<std::uint8_t>(program & 0x7F)});
}

void MidiDevice::ControlChange(int channel, int controller, int value) {
  std::lock_guard lock(mutex_);
  SendMessageLocked({static_cast<std::uint8_t>(0xB0 + ((channel - 1) & 15)), static_cast<std::uint8_t>(controller & 0x7F),
                     static_cast<std::uint8_t>(value & 0x7F)});
}

void MidiDevice::SendRaw(const std::vector<std::uint8_t>& bytes) {
  std::lock_guard lock(mutex_);
  // Raw bytes may leave the host with any running status, so the next message must name its own.
  out_status_ = 0;
  WriteLocked(bytes);
}

void MidiDevice::SetSensing(bool on) {
  std::lock_guard lock(mutex_);
  sensing_ = on;
}

void MidiDevice::SetLoopback(bool on) {
  std::lock_guard lock(mutex_);
  loopback_ = on;
}

std::vector<MidiMessage> MidiDevice::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<std::uint8_t> MidiDevice::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void MidiDevice::ClearReceived() {
  std::lock_guard lock(mutex_);
  // The decoder's state stays, so a message half received at this point is still completed and
  // listed.
  received_.clear();
  messages_.clear();
}

std::string MidiDevice::Dump() const {
  std::lock_guard lock(mutex_);
  std::string out;
  for (const auto& m : messages_) {
    const int kind = m.bytes[0] & 0xF0, ch = (m.bytes[0] & 15) + 1;
    char line[64];
    if (kind == 0xC0 && m.bytes.size() == 2) {
      std::snprintf(line, sizeof line, "pc %d %d\n", ch, m.bytes[1]);
    } else if (kind == 0xB0 && m.bytes.size() == 3) {
      std::snprintf(line, sizeof line, "cc %d %d %d\n", ch, m.bytes[1], m.bytes[2]);
    } else if ((kind == 0x90 || kind == 0x80) && m.bytes.size() == 3) {
      std::snprintf(line, sizeof line, "note%s %d %d %d\n", kind == 0x90 ? "on" : "off", ch, m.bytes[1], m.bytes[2]);
    } else {
      // Built as a string because a system-exclusive message can be longer than the line buffer.
      out += (m.bytes[0] == 0xF0 ? "sysex " : "raw ") + Hex(m.bytes) + "\n";
      continue;
    }
    out += line;
  }
  return out;
}

// Takes no lock of its own around the calls below: they lock the same mutex, which is not
// recursive.
std::string MidiDevice::Command(const std::string& text) {
  std::istringstream in(text);
  std::string word, arg;
  in >> word;
  auto on_off = [&](void (MidiDevice::*set)(bool)) -> std::string {
    in >> arg;
    if (arg != "on" && arg != "off") return "error: on or off\n";
    (this->*set)(arg == "on");
    return "ok\n";
  };
  if (word == "mtc") {
    in >> arg;
    std::string tc;
    in >> tc;
    if (arg == "stop") {
      StopTimecode();
      return "ok\n";
    }
    if (arg == "watched") {
      // For the bench scripts: on the steady clock, which the machine's other programs share.
      const auto at = CuePassedAt();
      if (at == plat::sys::SteadyTime{}) return "cue-passed none\n";
      return "cue-passed " +
             std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count()) + "\n";
    }
    const std::uint32_t packed = ParseTimecodeText(tc);
    if (packed == 0xFF000000u || (arg != "run" && arg != "jump" && arg != "watch"))
      return "error: mtc run|jump|watch hh.mm.ss.ff, mtc stop, mtc watched\n";
    if (arg == "run") RunTimecode(packed);
    else if (arg == "jump") JumpTimecode(packed);
    else WatchCue(packed);
    return "ok\n";
  }
  if (word == "pc" || word == "cc") {
    int ch = 0, a = -1, v = 0;
    in >> ch >> a;
    if (word == "cc") in >> v;
    // The stream's state catches missing or malformed numbers; v stays 0 for pc and passes the
    // range check.
    if (!in || ch < 1 || ch > 16 || a < 0 || a > 127 || v < 0 || v > 127) return "error: pc CH P, cc CH C V\n";
    if (word == "pc") ProgramChange(ch, a);
    else ControlChange(ch, a, v);
    return "ok\n";
  }
  if (word == "sense") return on_off(&MidiDevice::SetSensing);
  if (word == "loopback") return on_off(&MidiDevice::SetLoopback);
  if (word == "send") {
    std::vector<std::uint8_t> bytes;
    while (in >> arg) {
      char* end = nullptr;
      const unsigned long v = std::strtoul(arg.c_str(), &end, 16);
      // The whole list is parsed before anything is sent, so one bad word means that no byte goes
      // out.
      if (arg.size() > 2 || *end != '\0' || v > 255) return "error: send HEX...\n";
      bytes.push_back(static_cast<std::uint8_t>(v));
    }
    SendRaw(bytes);
    return "ok\n";
  }
  if (word == "dump") {
    // What the console wrote up to now, read first; an empty list says so rather than
    // printing nothing.
    Pump();
    const std::string dump = Dump();
    if (!dump.empty()) return dump;
    // Locked only now, since Pump and Dump have each taken and released the mutex themselves.
    std::lock_guard lock(mutex_);
    return received_.empty() ? "none: no byte received from the console\n"
                             : "none: no whole message in " + std::to_string(received_.size()) + " bytes received\n";
  }
  return "error: unknown command\n";
}

}  // namespace sim
