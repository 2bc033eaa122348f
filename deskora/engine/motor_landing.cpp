#include "deskora/engine/motor_landing.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {
std::uint8_t Byte(int v, int top) { return static_cast<std::uint8_t>(std::clamp(v, 0, top)); }
}  // namespace

bool MotorLanding::InBand(int raw, int around) const { return std::abs(raw - around) <= kMotorDeadBandRaw; }

void MotorLanding::Target(int step, int raw, plat::sys::SteadyTime now, bool touched) {
  target_step_ = Byte(step, 127);
  target_raw_ = Byte(raw, 255);
  sent_at_ = now;
  phase_ = touched ? Phase::Landed : Phase::Travelling;
}

void MotorLanding::Frame(int raw, plat::sys::SteadyTime now) {
  switch (phase_) {
    case Phase::Free: break;
    case Phase::Travelling:
      if (InBand(raw, target_raw_)) {
        phase_ = Phase::Landed;
      } else if (now - sent_at_ >= std::chrono::milliseconds(kMotorArrivalTimeoutMs)) {
        phase_ = Phase::Stalled;
        stop_raw_ = Byte(raw, 255);
      }
      break;
    case Phase::Stalled:
      if (InBand(raw, target_raw_)) {
        phase_ = Phase::Landed;
      } else if (!InBand(raw, stop_raw_)) {
        phase_ = Phase::Free;
      }
      break;
    case Phase::Landed:
      if (!InBand(raw, target_raw_)) phase_ = Phase::Free;
      break;
  }
}

void MotorLanding::Touch() {
  if (phase_ == Phase::Travelling || phase_ == Phase::Stalled) phase_ = Phase::Landed;
}

MotorLanding::Reading MotorLanding::Read() const {
  switch (phase_) {
    case Phase::Travelling:
    case Phase::Stalled: return Reading::Motor;
    case Phase::Landed: return Reading::Target;
    case Phase::Free: break;
  }
  return Reading::Own;
}
