#pragma once
// Telling a motor's own landing and travel, and a hand resting on a fader, from an operator's
// move. A real motor fader stops near its target rather than on it, and takes up to a
// second or more to get there; neither is a move, and neither is a touch alone. One record
// per fader, fed with every fader frame and every touch; GUI thread only.
//
// - Dead band: an untouched fader within kMotorDeadBandRaw raw units (2) of the last motor
//   target reads as the target. It is counted in raw units because that is what the motor
//   lands by; the calibration only changes what it amounts to in steps. At the default
//   points a step spans 2 raw units, so the band is one step either side; points that
//   spread a step over more raw units make it less than a step, points that squeeze several
//   steps into a raw unit make it cover them all (the motor cannot land any closer there
//   either). The band guards against motor jitter only: it does not apply under a hand.
// - Travel: after a target, the fader's positions are no move until it has arrived within
//   the band or is touched. One that has not arrived kMotorArrivalTimeoutMs (2000 ms) after
//   its target has stalled: it is still the motor's while it keeps closing in on the
//   target, and becomes the operator's only once it moves away from the nearest point it
//   reached by more than the band, or is touched (arriving late still lands it).
// - A hand: a touch hands the fader to the operator, but its position counts only once it
//   moves from where it stood when the hand came (or when a target came under the hand);
//   then any move counts, however small. Each such first move is counted (hand_moves), and
//   where it started from kept (held_raw): the caller moves the level by the distance moved.
//   A fader let go without a move that stands away from its target is to be sent the
//   target again (Release answers it): a touched motor takes no target.
// - A fader the operator has taken reads as its own position until the next target.
#include <cstdint>

#include "platform/sys/clock.h"

inline constexpr int kMotorDeadBandRaw = 2;
inline constexpr int kMotorArrivalTimeoutMs = 2000;

class MotorLanding {
 public:
  // Free: the operator's (no target, or taken from it); Held: a hand on it, not moved yet.
  enum class Phase : std::uint8_t { Free, Travelling, Landed, Stalled, Held };
  // What the fader's position means for the level.
  enum class Reading : std::uint8_t {
    Still,   // the motor or a resting hand has it: no move
    Target,  // it stands at the target: the target's step
    Own,     // the operator's: its own position
  };

  // A motor target went out (step and raw value) at `now`.
  void Target(int step, int raw, plat::sys::SteadyTime now);
  // A fader frame showed the fader at `raw`.
  void Frame(int raw, plat::sys::SteadyTime now);
  // The fader was touched.
  void Touch();
  // The hand left it at `now`. True when the motor is to be sent its target again: the
  // fader was let go without a move and stands outside the band around its target.
  bool Release(plat::sys::SteadyTime now);
  // Back to no target and no hand (a port opened again, a new run).
  void Reset() { *this = MotorLanding{}; }

  Reading Read() const;
  Phase phase() const { return phase_; }
  bool touched() const { return touched_; }
  int target_step() const { return target_step_; }
  // How many moves a hand has begun, and where the fader stood before the last (-1 not known).
  std::uint32_t hand_moves() const { return hand_moves_; }
  int held_raw() const { return held_raw_; }
  // The last frame's position (-1 none yet).
  int last_raw() const { return last_raw_; }

 private:
  bool InBand(int raw) const;
  void Take();

  Phase phase_ = Phase::Free;
  bool touched_ = false;
  bool has_target_ = false;  // a target the operator has not taken the fader from
  std::uint8_t target_step_ = 0;
  std::uint8_t target_raw_ = 0;
  std::int16_t last_raw_ = -1;  // the last frame's position, -1 none yet
  std::int16_t held_raw_ = -1;  // where the fader stood under the hand, -1 not known yet
  std::int16_t nearest_ = 0;    // stalled: the nearest it came to the target
  std::uint32_t hand_moves_ = 0;
  plat::sys::SteadyTime sent_at_{};
};
