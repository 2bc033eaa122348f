/*
 * Plays the surface's end of the serial link on a pseudo-terminal: it decodes a host's bytes into
 * LEDs, labels and motor targets, and writes back frames for configuration, keys, faders and
 * encoders. Pump drains the terminal through Take, Begin and Finish, then releases tapped keys,
 * moves travelling faders and sends a fader frame when one is due. Timer and callers share one
 * state under mutex_; the public controls and getters lock it, while the helpers beneath them
 * expect it held. Command turns text lines into calls of those controls and must not hold the lock
 * while it does.
 */
#include "sim/surface.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace sim {
namespace {

using namespace std::chrono_literals;

// The longest gap between fader frames while nothing changes, as long as Pump keeps being called.
constexpr auto kFaderFramePeriod = 200ms;
constexpr auto kPumpPeriod = 10ms;

// Where each LED sits in the 8 LED bytes: byte x 8 + bit (bit 0 the least significant),
// -1 nowhere. In layout 0 the A and
// B bits read as LEDs 3 and 23 (their meaning with the setup's defaults).
constexpr int kLayout0Bits[43] = {1,  16, 3,  25, 22, 26, 29, 33, 37, -1, 7,  14, 38, 24, 34,
                                  35, 32, 28, 8,  10, 11, 13, 15, 9,  5,  4,  18, 36, 46, 44,
                                  43, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// Lists the same 43 LEDs for the other layout; here LED 0 stands at 48, which is byte 6, bit 0.
constexpr int kLayout1Bits[43] = {48, 25, 42, 34, 61, 36, 32, 28, 30, 27, 60, 14, 17, 24, 50,
                                  59, 29, 35, 8,  10, 11, 13, 15, 9,  5,  4,  38, 16, 46, 44,
                                  43, 41, 40, 33, 62, 56, 58, 7,  3,  52, 20, 21, 22};

// Encoder codes and their steps (the host's two tables).
struct Code {
  int step;
  // The codes lie around 128, which SendFaders and Wheel send for no turn.
  int byte;
};
constexpr Code kNormalCodes[] = {{12, 133}, {6, 132}, {3, 131}, {1, 129}, {-1, 127}, {-3, 125}, {-6, 124}, {-12, 123}};
// A byte can mean another step here than above: 131 is 3 steps there and 6 here, so the table must
// match the encoder.
constexpr Code kFastCodes[] = {{24, 133}, {9, 132}, {6, 131}, {3, 130}, {1, 129}, {-1, 127}, {-3, 126}, {-6, 125}, {-9, 124}, {-24, 123}};

// The fewest codes for a turn: the largest step that fits, in either direction (the
// negative steps stand in the table smallest first).
template <std::size_t N>
std::deque<int> Codes(int steps, const Code (&table)[N]) {
  std::deque<int> out;
  while (steps != 0) {
    // Both tables hold 1 and -1, so some step fits whenever steps is not zero: best gets set and
    // the loop ends. With the normal table, 10 steps become 6, 3 and 1, the codes 132, 131 and
    // 129.
    const Code* best = nullptr;
    for (const Code& c : table) {
      const bool fits = steps > 0 ? c.step > 0 && c.step <= steps : c.step < 0 && c.step >= steps;
      if (fits && (best == nullptr || std::abs(c.step) > std::abs(best->step))) best = &c;
    }
    out.push_back(best->byte);
    steps -= best->step;
  }
  return out;
}

// The whole length of a host frame, its command byte included. SIZE_MAX marks a byte that begins
// no frame.
std::size_t LengthOf(std::uint8_t command) {
  switch (command) {
    case 0xF1:
    case 0xF2:
    case 0xF4:
    case 0xF7: return 1;
    case 0xFC: return 2;
    case 0xF8: return 3;
    case 0xF6: return 7;
    case 0xFD: return 9;
    case 0xFF:
    case 0xF3: return 0;  // decided by the next byte
    default: return SIZE_MAX;
  }
}

}  // namespace

std::unique_ptr<Surface> Surface::Create(std::string* error) {
  // Non-blocking, so that Pump can read until nothing is left instead of hanging with the lock
  // held.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    if (error != nullptr) *error = std::string("no pseudo-terminal: ") + std::strerror(errno);
    if (master >= 0) ::close(master);
    return nullptr;
  }
  char name[128];
  if (::ptsname_r(master, name, sizeof name) != 0) {
    if (error != nullptr) *error = "no pseudo-terminal name";
    ::close(master);
    return nullptr;
  }
  auto s = std::unique_ptr<Surface>(new Surface(master, name));
  // On Linux, reads from the master fail with EIO while nobody has the slave open, so this side is
  // kept open for the surface's whole life. A failed open is tolerated and leaves slave_ negative.
  s->slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (s->slave_ >= 0) {
    // Raw from the start: bytes sent before the host opens must not be echoed or changed.
    struct termios t{};
    if (::tcgetattr(s->slave_, &t) == 0) {
      ::cfmakeraw(&t);
      ::tcsetattr(s->slave_, TCSANOW, &t);
    }
  }
  return s;
}

Surface::Surface(int master, std::string device) : master_(master), device_(std::move(device)) {
  modules_.fill(1);
}

Surface::~Surface() {
  // The timer goes first, so that no further pump is started while the descriptors are being
  // closed.
  StopPumping();
  Close();
}

std::string Surface::device() const {
  std::lock_guard lock(mutex_);
  return device_;
}

int Surface::fd() const {
  std::lock_guard lock(mutex_);
  return master_;
}

void Surface::Close() {
  std::lock_guard lock(mutex_);
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
  // A negative descriptor makes Pump and SendFrame return at once from here on, and a second Close
  // do nothing.
  slave_ = master_ = -1;
}

void Surface::StartPumping() {
  (void)timer_.Start(kPumpPeriod, [this] { Pump(); });
}

// Runs without the mutex: a pump under way needs it to finish, so a stop that waited for that pump
// while holding it would hang.
void Surface::StopPumping() { timer_.Stop(); }

void Surface::SetInProcess(bool on) {
  std::lock_guard lock(mutex_);
  in_process_ = on;
}

// ---- Host to surface ----

void Surface::Pump() {
  std::lock_guard lock(mutex_);
  if (master_ < 0) return;
  std::uint8_t buf[512];
  for (;;) {
    const ssize_t r = ::read(master_, buf, sizeof buf);
    if (r > 0) {
      for (ssize_t i = 0; i < r; ++i) Take(buf[i]);
      continue;
    }
    // The terminal hands bytes over a moment after they were written: in-process, wait a
    // little for the rest so that a pump sees everything the host wrote before it.
    if (!in_process_) break;
    struct pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 1) != 1 || (p.revents & POLLIN) == 0) break;
  }
  // Taken after the bytes, so that a travel begun by one of them has not started later than now.
  const auto now = plat::sys::SteadyNow();
  for (auto it = releases_.begin(); it != releases_.end();) {
    if (now >= it->at) {
      // State 0 is key up, the second half of TapFunctionKey.
      SendShort(0, it->key, 6);
      it = releases_.erase(it);
    } else {
      ++it;
    }
  }
  for (std::size_t f = 0; f < travel_.size(); ++f) {
    Travel& t = travel_[f];
    if (!t.moving) continue;
    const auto elapsed = now - t.start;
    // Also catches a delay of 0, which would divide by zero below.
    if (elapsed >= t.time) {
      SetRaw(f, t.to);
      t.moving = false;
    } else {
      const auto part = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
      const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(t.time).count();
      // A straight line in time: on the way from 0 to 200 in 400 ms, the fader stands at 50 after
      // 100 ms.
      SetRaw(f, t.from + static_cast<int>((t.to - t.from) * part / whole));
    }
  }
  // Comes last, so that the frame already holds the positions moved above.
  SendFaders(now);
}

void Surface::SetRaw(std::size_t fader, int raw) {
  // 0xFF ends the surface's frames: a position never reads as it.
  raw = std::clamp(raw, 0, 254);
  // An unchanged position does not make a frame due.
  if (faders_[fader].raw == raw) return;
  faders_[fader].raw = raw;
  faders_changed_ = true;
}

// Moves a fader as its set behaviour says. Finish keeps the host's target in motor whatever
// happens here, so a dump can show a fader that did not follow.
void Surface::MoveMotor(std::size_t fader, int target, plat::sys::SteadyTime now) {
  // A touched fader's motor is off: the hand holds it.
  if (faders_[fader].touched) return;
  const MotorBehaviour& b = motor_behaviour_[fader];
  switch (b.kind) {
    case MotorKind::Follow: SetRaw(fader, target); break;
    case MotorKind::Stuck: break;
    case MotorKind::Offset: SetRaw(fader, target + b.value); break;
    case MotorKind::Delay:
      // A new target while travelling sets off again from where the fader is.
      travel_[fader] = {true, faders_[fader].raw, std::clamp(target, 0, 254), now, std::chrono::milliseconds(b.value)};
      break;
  }
}

void Surface::Take(std::uint8_t byte) {
  // Kept until ClearReceived, including bytes that decode to nothing.
  received_.push_back(byte);
  if (frame_.empty()) {
    Begin(byte);
    return;
  }
  if (frame_length_ == 0) {
    // The byte after 0xFF or 0xF3 says which frame it was.
    if (frame_[0] == 0xFF && byte == 0xF9) {
      frame_length_ = 15;
    } else if (frame_[0] == 0xF3 && byte == 0xF5) {
      frame_length_ = 244;
    } else {
      // The first byte was a command by itself, and this one starts the next frame: FF F1 is a
      // lone clear followed by a reset. A lone clear therefore takes effect only when another byte
      // arrives.
      if (frame_[0] == 0xFF) {
        ++lone_clears_;
        for (auto& f : faders_) f.leds = {};
      } else {
        ++label_refreshes_;
      }
      // Emptied first, because Begin leaves frame_ as it is when it refuses the byte.
      frame_.clear();
      Begin(byte);
      return;
    }
  }
  frame_.push_back(byte);
  if (frame_.size() == frame_length_) Finish();
}

void Surface::Begin(std::uint8_t byte) {
  const std::size_t length = LengthOf(byte);
  if (length == SIZE_MAX) {
    // An unknown byte is counted and dropped; frame_ stays empty, so the next byte is tried as a
    // command.
    ++errors_;
    return;
  }
  frame_.assign(1, byte);
  frame_length_ = length;
  if (length == 1) Finish();
}

// Acts on a complete frame. The fixed offsets below rely on the lengths set by Begin and Take, and
// f refers to frame_ itself, so that is cleared only at the end.
void Surface::Finish() {
  const auto& f = frame_;
  const auto now = plat::sys::SteadyNow();
  const auto stamp = [now](plat::sys::SteadyTime& first, plat::sys::SteadyTime& last) {
    // A default time means that no such frame has been seen since the start or the last
    // ClearReadTimes.
    if (first == plat::sys::SteadyTime{}) first = now;
    last = now;
  };
  if (f[0] == 0xF8) stamp(times_.first_motor, times_.last_motor);
  if (f[0] == 0xF6) stamp(times_.first_label, times_.last_label);
  if (f[0] == 0xF3) times_.block = now;
  switch (f[0]) {
    case 0xF7:
      ++connects_;
      // Without an answer the request is still counted, so a surface that stays silent can be
      // played.
      if (answer_connect_) SendConfig();
      break;
    case 0xF1:
      ++resets_;
      ClearDisplay();
      break;
    case 0xF2: ++passes_; break;
    case 0xF4:
      ++motor_ends_;
      // The "frames" command subtracts this from the running count.
      frames_at_motor_end_ = fader_frames_;
      break;
    case 0xFC: {
      // One number names strip and LED: 165 is fader 5 (165 % 80) and LED 2 (165 / 80), the one
      // dumped as "on". The frame toggles rather than sets, so a missed one would leave the LED
      // inverted.
      const int n = f[1];
      if (n < 240) {
        auto& fader = faders_[static_cast<std::size_t>(n % 80)];
        const std::size_t which = static_cast<std::size_t>(n / 80);
        fader.leds[which] ^= 1;
        ++fader.changes[which];
      } else {
        ++errors_;
      }
      break;
    }
    case 0xF8:
      if (f[1] < 80) {
        faders_[f[1]].motor = f[2];
        MoveMotor(f[1], f[2], plat::sys::SteadyNow());
      } else {
        ++errors_;
      }
      break;
    case 0xF6:
      if (f[1] < 80) {
        auto& fader = faders_[f[1]];
        // The colour comes as an offset from the character 0: 0x33 gives 3.
        fader.colour = f[2] - 0x30;
        // Four characters without a terminator, hence the explicit length.
        fader.label.assign(reinterpret_cast<const char*>(f.data() + 3), 4);
      } else {
        ++errors_;
      }
      break;
    case 0xFD:
      for (std::size_t k = 0; k < 8; ++k) led_bytes_[k] = f[1 + k];
      break;
    case 0xFF: {
      const int v = f[2];
      reset_frames_.push_back(v);
      for (std::size_t k = 0; k < 8; ++k) led_bytes_[k] = f[7 + k];
      // Comes after the LED bytes were stored, so a value of 0 clears these too.
      if (v == 0) ClearDisplay();
      break;
    }
    case 0xF3:
      block_.seen = true;
      // The 244 bytes are F3 F5, 80 links from 2, 80 targets from 82, F0 at 162, 80 kinds from 163
      // and F2 at 243.
      for (std::size_t k = 0; k < 80; ++k) {
        block_.links[k] = f[2 + k];
        block_.targets[k] = f[82 + k];
        block_.kinds[k] = f[163 + k];
      }
      // A wrong separator only counts as an error; the values are kept.
      if (f[162] != 0xF0 || f[243] != 0xF2) ++errors_;
      break;
    default: break;
  }
  frame_.clear();
  frame_length_ = 0;
}

void Surface::ClearDisplay() {
  // Touches only what is shown: positions, motor targets and the LED change counts stay.
  led_bytes_ = {};
  for (auto& fader : faders_) {
    fader.leds = {};
    fader.label.clear();
    fader.colour = -1;
  }
}

// ---- Surface to host ----

void Surface::SendFrame(const std::vector<std::uint8_t>& frame) {
  if (master_ < 0) return;
  // A host that has not opened its side yet loses what does not fit.
  (void)!::write(master_, frame.data(), frame.size());
  if (in_process_ && slave_ >= 0) {
    // In-process, the host reads right after: wait until the bytes are on its side.
    struct pollfd p{slave_, POLLIN, 0};
    ::poll(&p, 1, 50);
  }
}

void Surface::SendConfig() {
  // Modules at 0 to 19, identity at 20 to 29, zeros up to the type byte 2 and the closing 0xFF. A
  // shorter identity leaves zeros behind it.
  std::vector<std::uint8_t> frame(43, 0);
  for (std::size_t s = 0; s < 20; ++s) frame[s] = static_cast<std::uint8_t>(modules_[s]);
  for (std::size_t k = 0; k < 10 && k < identity_.size(); ++k) frame[20 + k] = static_cast<std::uint8_t>(identity_[k]);
  frame[41] = 2;
  frame[42] = 0xFF;
  SendFrame(frame);
}

void Surface::SendKeyStates() {
  // A change of one key sends the state of all 80, as type 3.
  std::vector<std::uint8_t> frame(82, 0);
  for (std::size_t k = 0; k < 80; ++k) frame[k] = faders_[k].key_down ? 1 : 0;
  frame[80] = 3;
  frame[81] = 0xFF;
  SendFrame(frame);
}

// Builds the four-byte frames: type 4 is touch, 5 a fader key, 6 a function key and 7 the wheel.
// Callers must keep a and b below 0xFF, which would end the frame early.
void Surface::SendShort(int a, int b, int type) {
  SendFrame({static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(type), 0xFF});
}

void Surface::SendFaders(plat::sys::SteadyTime now) {
  bool encoders = false;
  for (const auto& q : encoder_codes_) encoders |= !q.empty();
  // Queued encoder codes force a frame on each pump until they are gone; otherwise a frame waits
  // for a moved fader, the very first call or the end of the 200 ms.
  if (!faders_changed_ && !encoders && sent_once_ && now - last_fader_frame_ < kFaderFramePeriod) return;
  // Positions at 0 to 79, encoders at 83 to 111, then type 1 and the end byte.
  std::vector<std::uint8_t> frame(114, 0);
  for (std::size_t f = 0; f < 80; ++f) frame[f] = static_cast<std::uint8_t>(faders_[f].raw);
  for (std::size_t e = 0; e < 29; ++e) {
    auto& q = encoder_codes_[e];
    // One code per encoder and frame, while the rest stays queued: a normal turn of 10 steps takes
    // three frames.
    frame[83 + e] = 128;
    if (!q.empty()) {
      frame[83 + e] = static_cast<std::uint8_t>(q.front());
      q.pop_front();
    }
  }
  frame[112] = 1;
  frame[113] = 0xFF;
  SendFrame(frame);
  ++fader_frames_;
  faders_changed_ = false;
  sent_once_ = true;
  last_fader_frame_ = now;
}

// ---- Controls ----

void Surface::SetFader(int fader, int raw) {
  std::lock_guard lock(mutex_);
  if (fader < 0 || fader >= 80) return;
  faders_[static_cast<std::size_t>(fader)].raw = std::clamp(raw, 0, 254);
  // The hand wins over the motor: a travel under way is dropped, and a frame becomes due even if
  // the position is the same.
  travel_[static_cast<std::size_t>(fader)].moving = false;
  faders_changed_ = true;
}

void Surface::Touch(int fader, bool on) {
  std::lock_guard lock(mutex_);
  if (fader < 0 || fader >= 80) return;
  faders_[static_cast<std::size_t>(fader)].touched = on;
  // MoveMotor refuses new targets while touched, but a travel already begun has to be stopped
  // here.
  if (on) travel_[static_cast<std::size_t>(fader)].moving = false;
  // The positions come before the touch: a fader moved and let go reports the move first.
  if (faders_changed_) SendFaders(plat::sys::SteadyNow());
  SendShort(on ? 1 : 0, fader, 4);
}

void Surface::Key(int key, bool down) {
  std::lock_guard lock(mutex_);
  if (key < 0 || key >= 80) return;
  faders_[static_cast<std::size_t>(key)].key_down = down;
  SendKeyStates();
}

void Surface::FaderKey(int fader) {
  std::lock_guard lock(mutex_);
  if (fader >= 0 && fader < 80) SendShort(1, fader, 5);
}

void Surface::FunctionKey(int key, bool down) {
  std::lock_guard lock(mutex_);
  if (key >= 0 && key < 100) SendShort(down ? 1 : 0, key, 6);
}

void Surface::TapFunctionKey(int key, int ms) {
  std::lock_guard lock(mutex_);
  if (key < 0 || key >= 100) return;
  SendShort(1, key, 6);
  // Only the press is sent at once. Pump sends the release on its first pass after the time is up;
  // a negative time counts as 0.
  releases_.push_back({key, plat::sys::SteadyNow() + std::chrono::milliseconds(std::max(ms, 0))});
}

void Surface::Encoder(int encoder, int steps) {
  std::lock_guard lock(mutex_);
  if (encoder < 0 || encoder >= 29) return;
  // Encoder 2 alone uses the fast table.
  auto codes = encoder == 2 ? Codes(steps, kFastCodes) : Codes(steps, kNormalCodes);
  auto& q = encoder_codes_[static_cast<std::size_t>(encoder)];
  // Appended, so that turns add up; the codes leave with the fader frames, not here.
  q.insert(q.end(), codes.begin(), codes.end());
}

void Surface::Wheel(int a, int b) {
  std::lock_guard lock(mutex_);
  // Both turns share frames, the shorter one filled up with 128: 4 and 1 steps give 131 with 129,
  // then 129 with 128. They go out at once, not through the encoder queues.
  auto ca = Codes(a, kNormalCodes), cb = Codes(b, kNormalCodes);
  while (!ca.empty() || !cb.empty()) {
    const int x = ca.empty() ? 128 : ca.front();
    const int y = cb.empty() ? 128 : cb.front();
    if (!ca.empty()) ca.pop_front();
    if (!cb.empty()) cb.pop_front();
    SendShort(x, y, 7);
  }
}

void Surface::SetModules(const std::array<int, 20>& modules) {
  std::lock_guard lock(mutex_);
  // Clamped below 0xFF, the end of a frame. The host learns of new modules only with the next
  // SendConfig.
  for (std::size_t s = 0; s < 20; ++s) modules_[s] = std::clamp(modules[s], 0, 254);
}

void Surface::SetIdentity(const std::string& identity) {
  std::lock_guard lock(mutex_);
  identity_ = identity.substr(0, 10);
  for (char& c : identity_)
    if (static_cast<unsigned char>(c) == 0xFF) c = '?';
}

void Surface::SetAnswerConnect(bool on) {
  std::lock_guard lock(mutex_);
  answer_connect_ = on;
}

void Surface::SetMotor(int fader, MotorBehaviour behaviour) {
  std::lock_guard lock(mutex_);
  if (fader < 0 || fader >= 80) return;
  const auto f = static_cast<std::size_t>(fader);
  // Keeps target + value in MoveMotor far from overflow.
  behaviour.value = std::clamp(behaviour.value, -100000, 100000);
  motor_behaviour_[f] = behaviour;
  travel_[f].moving = false;
  // A stuck fader goes to its place at once and then ignores motor targets, though SetFader can
  // still move it.
  if (behaviour.kind == MotorKind::Stuck) SetRaw(f, behaviour.value);
}

void Surface::SetSkew(int fader, int raw_minus15, int raw_zero_db) {
  std::lock_guard lock(mutex_);
  if (fader < 0 || fader >= 80) return;
  // 0xFF ends the surface's frames: a mark never reads as it.
  skew_[static_cast<std::size_t>(fader)] = {std::clamp(raw_minus15, 0, 254), std::clamp(raw_zero_db, 0, 254)};
}

void Surface::SetFaderAtMark(int fader, int mark_db) {
  std::lock_guard lock(mutex_);
  if (fader < 0 || fader >= 80 || (mark_db != -15 && mark_db != 0)) return;
  const auto f = static_cast<std::size_t>(fader);
  // Goes to the raw value set for this fader's own mark, so two faders at the same mark may report
  // different positions.
  SetRaw(f, mark_db == 0 ? skew_[f].zero_db : skew_[f].minus15);
}

void Surface::SetLayout(int layout) {
  std::lock_guard lock(mutex_);
  // Changes only how Leds and the dump read led_bytes_; the stored bytes stay.
  layout_ = layout != 0 ? 1 : 0;
}

// ---- Decoded state ----

SurfaceFader Surface::Fader(int n) const {
  std::lock_guard lock(mutex_);
  // A number out of range gets a default fader instead of an error.
  return n >= 0 && n < 80 ? faders_[static_cast<std::size_t>(n)] : SurfaceFader{};
}
std::array<int, 8> Surface::LedBytes() const {
  std::lock_guard lock(mutex_);
  return led_bytes_;
}
std::array<int, 43> Surface::Leds() const {
  std::lock_guard lock(mutex_);
  std::array<int, 43> leds{};
  const int* bits = layout_ != 0 ? kLayout1Bits : kLayout0Bits;
  for (std::size_t n = 0; n < 43; ++n) {
    // In layout 0, LED 1 stands at 16: byte 2, bit 0. LEDs without a place stay 0.
    if (bits[n] >= 0) leds[n] = (led_bytes_[static_cast<std::size_t>(bits[n] / 8)] >> (bits[n] % 8)) & 1;
  }
  return leds;
}
SurfaceBlock Surface::Block() const {
  std::lock_guard lock(mutex_);
  return block_;
}
std::vector<int> Surface::ResetFrames() const {
  std::lock_guard lock(mutex_);
  return reset_frames_;
}
int Surface::Passes() const {
  std::lock_guard lock(mutex_);
  return passes_;
}
int Surface::ProtocolErrors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}
int Surface::ConnectRequests() const {
  std::lock_guard lock(mutex_);
  return connects_;
}
int Surface::Resets() const {
  std::lock_guard lock(mutex_);
  return resets_;
}
int Surface::MotorEnds() const {
  std::lock_guard lock(mutex_);
  return motor_ends_;
}
int Surface::LabelRefreshes() const {
  std::lock_guard lock(mutex_);
  return label_refreshes_;
}
int Surface::LoneClears() const {
  std::lock_guard lock(mutex_);
  return lone_clears_;
}
std::vector<std::uint8_t> Surface::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}
void Surface::ClearReceived() {
  std::lock_guard lock(mutex_);
  received_.clear();
}
SurfaceReadTimes Surface::ReadTimes() const {
  std::lock_guard lock(mutex_);
  return times_;
}
void Surface::ClearReadTimes() {
  std::lock_guard lock(mutex_);
  times_ = {};
}
int Surface::FaderFramesSent() const {
  std::lock_guard lock(mutex_);
  return fader_frames_;
}

// ---- Text interface ----

std::string Surface::Dump() const {
  std::lock_guard lock(mutex_);
  return DumpLocked();
}

// Needs the lock held; Dump is the entry that takes it.
std::string Surface::DumpLocked() const {
  std::ostringstream o;
  const int* bits = layout_ != 0 ? kLayout1Bits : kLayout0Bits;
  o << "layout " << layout_ << "\nleds";
  for (int n = 0; n < 43; ++n) {
    if (bits[n] >= 0 && ((led_bytes_[static_cast<std::size_t>(bits[n] / 8)] >> (bits[n] % 8)) & 1) != 0) o << ' ' << n;
  }
  o << "\nled-bytes";
  for (int b : led_bytes_) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", b);
    o << hex;
  }
  o << '\n';
  for (std::size_t f = 0; f < 80; ++f) {
    const auto& x = faders_[f];
    o << "fader " << f << " raw " << x.raw << " label \"" << x.label << "\" colour " << x.colour << " motor " << x.motor
      << " assign " << x.leds[0] << '/' << x.changes[0] << " cue " << x.leds[1] << '/' << x.changes[1] << " on "
      << x.leds[2] << '/' << x.changes[2];
    // Left out for the marks 128 and 204, so only faders given other marks show it.
    if (skew_[f].minus15 != 128 || skew_[f].zero_db != 204) o << " skew " << skew_[f].minus15 << '/' << skew_[f].zero_db;
    o << '\n';
  }
  // The strip LEDs lit, without their change counts: what the operator sees, comparable
  // between two dumps.
  static const char* const kStripLeds[3] = {"assign", "cue", "on"};
  for (std::size_t k = 0; k < 3; ++k) {
    o << "lit " << kStripLeds[k];
    for (std::size_t f = 0; f < 80; ++f)
      if (faders_[f].leds[k] != 0) o << ' ' << f;
    o << '\n';
  }
  if (block_.seen) {
    o << "block links";
    for (int v : block_.links) o << ' ' << v;
    o << "\nblock targets";
    for (int v : block_.targets) o << ' ' << v;
    o << "\nblock kinds";
    for (int v : block_.kinds) o << ' ' << v;
    o << '\n';
  } else {
    o << "block none\n";
  }
  o << "reset-frames";
  for (int v : reset_frames_) o << ' ' << v;
  o << "\nconnects " << connects_ << " resets " << resets_ << " passes " << passes_ << " errors " << errors_ << '\n';
  return o.str();
}

// Each control takes the lock itself.
std::string Surface::Command(const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  std::vector<std::string> args;
  for (std::string a; in >> a;) args.push_back(a);
  // Accepts a whole decimal number only: a missing argument or trailing text such as 12x is
  // refused. Clamping keeps the cast to int in range.
  auto num = [&](std::size_t i, int& out) {
    if (i >= args.size()) return false;
    char* end = nullptr;
    const long v = std::strtol(args[i].c_str(), &end, 10);
    if (end == args[i].c_str() || *end != 0) return false;
    out = static_cast<int>(std::clamp<long>(v, -100000, 100000));
    return true;
  };
  auto on_off = [&](std::size_t i, bool& out, const char* on, const char* off) {
    if (i >= args.size()) return false;
    if (args[i] == on) out = true;
    else if (args[i] == off) out = false;
    else return false;
    return true;
  };
  int a = 0, b = 0, c = 0;
  bool flag = false;
  std::string reply = "ok\n";
  // Each condition also parses its arguments, so a malformed one usually falls through to the
  // unknown command at the end. A fader number out of range still answers ok, because the control
  // drops it silently.
  if (verb == "fader" && num(0, a) && num(1, b)) {
    SetFader(a, b);
  } else if (verb == "touch" && num(0, a) && on_off(1, flag, "on", "off")) {
    Touch(a, flag);
  } else if (verb == "key" && num(0, a) && on_off(1, flag, "down", "up")) {
    Key(a, flag);
  } else if (verb == "faderkey" && num(0, a)) {
    FaderKey(a);
  } else if (verb == "fkey" && num(0, a) && on_off(1, flag, "down", "up")) {
    FunctionKey(a, flag);
  } else if (verb == "fkey-tap" && num(0, a) && num(1, b)) {
    TapFunctionKey(a, b);
  } else if (verb == "enc" && num(0, a) && num(1, b)) {
    Encoder(a, b);
  } else if (verb == "wheel" && num(0, a) && num(1, b)) {
    Wheel(a, b);
  } else if (verb == "modules" && !args.empty() && args.size() <= 20) {
    // Places not named become 0, they do not keep their old value.
    std::array<int, 20> m{};
    bool good = true;
    for (std::size_t i = 0; i < args.size(); ++i) good = good && num(i, m[i]);
    if (good) {
      SetModules(m);
    } else {
      reply = "error: modules takes up to 20 numbers\n";
    }
  } else if (verb == "identity" && args.size() == 1) {
    SetIdentity(args[0]);
  } else if (verb == "answer-connect" && on_off(0, flag, "on", "off")) {
    SetAnswerConnect(flag);
  } else if (verb == "motor" && num(0, a) && args.size() >= 2) {
    const std::string& kind = args[1];
    // The exact argument counts refuse extra words.
    if (kind == "follow" && args.size() == 2) {
      SetMotor(a, {MotorKind::Follow, 0});
    } else if (kind == "stuck" && num(2, b) && args.size() == 3) {
      SetMotor(a, {MotorKind::Stuck, b});
    } else if (kind == "off" && num(2, b) && args.size() == 3) {
      SetMotor(a, {MotorKind::Offset, b});
    } else if (kind == "delay" && num(2, b) && b >= 0 && args.size() == 3) {
      SetMotor(a, {MotorKind::Delay, b});
    } else {
      reply = "error: motor N follow | stuck RAW | off K | delay MS\n";
    }
  } else if (verb == "skew" && num(0, a) && num(1, b) && num(2, c) && args.size() == 3) {
    // Checked here because SetSkew would clamp or ignore bad values without a word.
    if (a >= 0 && a < 80 && b >= 0 && b < c && c <= 254) {
      SetSkew(a, b, c);
    } else {
      reply = "error: skew N R15 R0 (fader 0..79, 0 <= R15 < R0 <= 254)\n";
    }
  } else if (verb == "mark" && num(0, a) && num(1, b) && args.size() == 2) {
    if (a >= 0 && a < 80 && (b == -15 || b == 0)) {
      SetFaderAtMark(a, b);
    } else {
      reply = "error: mark N -15|0\n";
    }
  } else if (verb == "layout" && num(0, a)) {
    SetLayout(a);
  } else if (verb == "times" && args.empty()) {
    // For the bench scripts: on the steady clock, which the machine's other programs share.
    const SurfaceReadTimes t = ReadTimes();
    const auto ns = [](plat::sys::SteadyTime at) {
      return at == plat::sys::SteadyTime{} ? std::string("none")
                                           : std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                                at.time_since_epoch())
                                                                .count());
    };
    reply = "first-motor " + ns(t.first_motor) + " last-motor " + ns(t.last_motor) + " first-label " +
            ns(t.first_label) + " last-label " + ns(t.last_label) + "\n";
  } else if (verb == "times" && args.size() == 1 && args[0] == "clear") {
    ClearReadTimes();
  } else if (verb == "frames" && args.empty()) {
    // A host skips the fader frames that follow its motor targets: how many have gone since.
    std::lock_guard lock(mutex_);
    // With 12 frames sent and 9 of them before the last end of motor targets, after-motors is 3.
    // Taking the lock here is possible because this branch calls no control.
    reply = "fader-frames " + std::to_string(fader_frames_) + " after-motors " +
            std::to_string(fader_frames_ - frames_at_motor_end_) + "\n";
  } else if (verb == "dump") {
    reply = Dump();
  } else {
    reply = "error: unknown command: " + line + "\n";
  }
  return reply;
}

}  // namespace sim
