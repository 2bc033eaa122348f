#pragma once
// Telling a motor's own landing and travel from an operator's move. A real motor fader stops
// near its target rather than on it, and takes up to a second to get there; neither is a
// move. One record per fader, fed with every fader frame; GUI thread only.
//
// - Dead band: a position within kMotorDeadBandRaw raw units (2) of the last motor target
//   reads as the target. It is counted in raw units because that is what the motor lands
//   by; the calibration only changes what it amounts to in steps. At the default points a
//   step spans 2 raw units, so the band is one step either side; points that spread a step
//   over more raw units make it less than a step, points that squeeze several steps into a
//   raw unit make it cover them all (the motor cannot land any closer there either).
// - Travel: after a target, the fader's positions are no move until it has arrived within
//   the band or is touched. One that has not arrived kMotorArrivalTimeoutMs (2000 ms) after
//   its target has stalled: its standing position is not taken, and it becomes the
//   operator's only once it leaves the place where it stopped by more than the band, or is
//   touched (arriving late still lands it).
// - A touched fader is the operator's: touching it ends the travel wait; the band holds
//   until the fader leaves it.
// - A fader that has left the band reads as its own position until the next target.
#include <cstdint>

#include "platform/sys/clock.h"

inline constexpr int kMotorDeadBandRaw = 2;
inline constexpr int kMotorArrivalTimeoutMs = 2000;

class MotorLanding {
 public:
  enum class Phase : std::uint8_t { Free, Travelling, Landed, Stalled };
  // What the fader's position means for the level.
  enum class Reading : std::uint8_t {
    Motor,   // the motor still has it: no move
    Target,  // it stands at the target: the target's step
    Own,     // the operator's: its own position
  };

  // A motor target went out (step and raw value) at `now`; a fader held by a hand is not
  // waited for.
  void Target(int step, int raw, plat::sys::SteadyTime now, bool touched);
  // A fader frame showed the fader at `raw`.
  void Frame(int raw, plat::sys::SteadyTime now);
  // The fader was touched.
  void Touch();
  // Back to no target (a port opened again, a new run).
  void Reset() { *this = MotorLanding{}; }

  Reading Read() const;
  Phase phase() const { return phase_; }
  int target_step() const { return target_step_; }

 private:
  bool InBand(int raw, int around) const;

  Phase phase_ = Phase::Free;
  std::uint8_t target_step_ = 0;
  std::uint8_t target_raw_ = 0;
  std::uint8_t stop_raw_ = 0;
  plat::sys::SteadyTime sent_at_{};
};
