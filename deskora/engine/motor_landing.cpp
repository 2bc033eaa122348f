/*
 * Decides from one fader's frames, touches and motor targets whether its position belongs to the
 * motor or to the operator. Target, Touch and Release change the phase on events, and Frame moves
 * it on from the raw positions that follow. Read turns the phase into what the position means for
 * the level.
 */
#include "deskora/engine/motor_landing.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {
std::uint8_t Byte(int v, int top) { return static_cast<std::uint8_t>(std::clamp(v, 0, top)); }
}  // namespace

bool MotorLanding::InBand(int raw) const { return std::abs(raw - target_raw_) <= kMotorDeadBandRaw; }

void MotorLanding::Take() {
  phase_ = Phase::Free;
  // With the target dropped, a later touch and release without a move ends in Free instead of
  // asking for the old target again.
  has_target_ = false;
}

void MotorLanding::Target(int step, int raw, plat::sys::SteadyTime now) {
  target_step_ = Byte(step, 127);
  target_raw_ = Byte(raw, 255);
  sent_at_ = now;
  has_target_ = true;
  if (touched_) {
    // The motor is off under a hand: the fader stays where it stands until it is moved or
    // let go.
    phase_ = Phase::Held;
    held_raw_ = last_raw_;
  } else {
    phase_ = Phase::Travelling;
  }
}

void MotorLanding::Frame(int raw, plat::sys::SteadyTime now) {
  raw = std::clamp(raw, 0, 255);
  last_raw_ = static_cast<std::int16_t>(raw);
  const int distance = std::abs(raw - target_raw_);
  switch (phase_) {
    case Phase::Free: break;
    case Phase::Held:
      // A touch before any frame leaves held_raw_ at -1, so the first frame only sets the starting
      // point.
      if (held_raw_ < 0) {
        held_raw_ = static_cast<std::int16_t>(raw);
      } else if (raw != held_raw_) {
        ++hand_moves_;
        Take();
      }
      break;
    case Phase::Travelling:
      if (InBand(raw)) {
        phase_ = Phase::Landed;
      } else if (now - sent_at_ >= std::chrono::milliseconds(kMotorArrivalTimeoutMs)) {
        phase_ = Phase::Stalled;
        nearest_ = static_cast<std::int16_t>(distance);
      }
      break;
    case Phase::Stalled:
      if (InBand(raw)) {
        // With nearest_ at 10, a frame 12 away is still the motor's, and one 13 away takes the
        // fader.
        phase_ = Phase::Landed;
      } else if (distance > nearest_ + kMotorDeadBandRaw) {
        Take();
      } else {
        nearest_ = static_cast<std::int16_t>(std::min<int>(nearest_, distance));
      }
      break;
    case Phase::Landed:
      if (!InBand(raw)) Take();
      break;
  }
}

void MotorLanding::Touch() {
  touched_ = true;
  // A repeated touch keeps the first starting point.
  if (phase_ == Phase::Held) return;
  phase_ = Phase::Held;
  held_raw_ = last_raw_;
}

bool MotorLanding::Release(plat::sys::SteadyTime now) {
  touched_ = false;
  if (phase_ != Phase::Held) return false;
  if (!has_target_) {
    phase_ = Phase::Free;
    return false;
  }
  if (last_raw_ >= 0 && InBand(last_raw_)) {
    phase_ = Phase::Landed;
    return false;
  }
  // On its way again as soon as the target goes out; until then it is still no move.
  phase_ = Phase::Travelling;
  sent_at_ = now;
  return true;
}

MotorLanding::Reading MotorLanding::Read() const {
  switch (phase_) {
    case Phase::Travelling:
    case Phase::Stalled:
    case Phase::Held: return Reading::Still;
    case Phase::Landed: return Reading::Target;
    case Phase::Free: break;
  }
  return Reading::Own;
}
