// A motor's landing and travel, and a hand resting on a fader, against an operator's move:
// the dead band, the wait for the arrival, the stall after the time-out, touches and
// releases.
#include "deskora/engine/motor_landing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Reading = MotorLanding::Reading;

constexpr int kTargetRaw = 100;
constexpr int kTargetStep = 50;
constexpr int kTouch = -1;
constexpr int kRelease = -2;

// A frame at `ms` showing `raw`, or a touch or a release; the reading after it, and for a
// release whether the motor is to be sent its target again.
struct Step {
  int ms;
  int raw;
  Reading reading;
  bool resend = false;
};

// Before the target: a frame at `before` (-1 none) and a hand on the fader or not. The
// target goes out at time 0.
struct Case {
  const char* name;
  int before;
  bool touched_at_target;
  std::vector<Step> steps;
};

TEST(MotorLanding, ReadingsAfterATarget) {
  const Reading still = Reading::Still, target = Reading::Target, own = Reading::Own;
  const Case cases[] = {
      {"lands one short: the target", -1, false, {{20, 99, target}}},
      {"lands at the band's edge either side", -1, false, {{20, 102, target}, {40, 98, target}}},
      {"travelling is the motor's", -1, false, {{20, 60, still}, {500, 80, still}, {1000, 99, target}}},
      {"landed, then moved out of the band: the operator's", -1, false,
       {{20, 100, target}, {60, 103, own}, {80, 101, own}}},
      {"stalled: its standing place and its jitter are not a move", -1, false,
       {{1000, 60, still}, {2000, 60, still}, {3000, 61, still}, {4000, 59, still}}},
      {"stalled, still closing in: the motor's until it lands", -1, false,
       {{1000, 50, still}, {2000, 70, still}, {2300, 85, still}, {2600, 97, still}, {2700, 99, target}}},
      {"stalled, then moved away from where it came nearest: the operator's", -1, false,
       {{2000, 60, still}, {2100, 70, still}, {2200, 67, own}}},
      {"stalled, arriving late: landed", -1, false, {{2000, 60, still}, {2500, 101, target}}},
      {"touched while travelling, not moved: no move", -1, false,
       {{20, 60, still}, {30, kTouch, still}, {40, 60, still}}},
      {"touched while travelling, moved by one raw unit: the operator's", -1, false,
       {{20, 60, still}, {30, kTouch, still}, {40, 61, own}, {50, kRelease, own}}},
      {"touched while stalled three short, let go without a move: sent again", -1, false,
       {{2000, 97, still}, {2100, kTouch, still}, {2200, 97, still}, {2300, kRelease, still, true}, {2400, 97, still}}},
      {"touched where it landed, let go without a move: nothing to send", -1, false,
       {{20, 99, target}, {30, kTouch, still}, {40, 99, still}, {50, kRelease, target}}},
      {"touched at the target, a trim of one raw unit counts", -1, false,
       {{20, 100, target}, {30, kTouch, still}, {40, 101, own}}},
      {"landed two short, touched, moved four: the operator's", -1, false,
       {{20, 98, target}, {30, kTouch, still}, {40, 102, own}}},
      {"held by a hand when the target came: no move, let go: sent again", 60, true,
       {{20, 60, still}, {500, 60, still}, {1000, kRelease, still, true}, {1100, 99, target}}},
      {"held by a hand when the target came, then moved: the operator's", 60, true,
       {{20, 60, still}, {40, 59, own}, {60, kRelease, own}}},
      {"held with no frame yet: the first frame is where it stands", -1, true,
       {{20, 60, still}, {40, 60, still}, {60, 61, own}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const plat::sys::SteadyTime t0 = plat::sys::SteadyTime{} + 10s;
    MotorLanding m;
    if (c.before >= 0) m.Frame(c.before, t0 - 1s);
    if (c.touched_at_target) m.Touch();
    m.Target(kTargetStep, kTargetRaw, t0);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      const auto at = t0 + std::chrono::milliseconds(s.ms);
      if (s.raw == kTouch) {
        m.Touch();
      } else if (s.raw == kRelease) {
        EXPECT_EQ(m.Release(at), s.resend) << "release at step " << i;
      } else {
        m.Frame(s.raw, at);
      }
      EXPECT_EQ(m.Read(), s.reading) << "after step " << i;
    }
    EXPECT_EQ(m.target_step(), kTargetStep);
  }
}

TEST(MotorLanding, ANewTargetWaitsAgainAndAResetForgetsIt) {
  const plat::sys::SteadyTime t0{};
  MotorLanding m;
  EXPECT_EQ(m.Read(), Reading::Own) << "no target yet";
  m.Target(kTargetStep, kTargetRaw, t0);
  m.Frame(kTargetRaw, t0 + 10ms);
  m.Target(20, 40, t0 + 20ms);
  m.Frame(kTargetRaw, t0 + 30ms);
  EXPECT_EQ(m.Read(), Reading::Still) << "at the old target, on its way to the new one";
  m.Frame(41, t0 + 500ms);
  EXPECT_EQ(m.Read(), Reading::Target);
  EXPECT_EQ(m.target_step(), 20);
  m.Touch();
  m.Reset();
  EXPECT_EQ(m.Read(), Reading::Own);
  EXPECT_FALSE(m.touched());
}

// A fader the operator has taken, touched and let go without a move, stays the operator's:
// there is no target to send. A target that comes while the operator moves it holds it
// where it stands until it moves again.
TEST(MotorLanding, AHandOnAFaderTheOperatorHasTaken) {
  const plat::sys::SteadyTime t0{};
  MotorLanding m;
  m.Frame(80, t0);
  m.Touch();
  m.Frame(80, t0 + 10ms);
  EXPECT_EQ(m.Read(), Reading::Still);
  EXPECT_FALSE(m.Release(t0 + 20ms));
  EXPECT_EQ(m.Read(), Reading::Own);

  m.Touch();
  m.Frame(90, t0 + 30ms);
  EXPECT_EQ(m.Read(), Reading::Own);
  m.Target(kTargetStep, kTargetRaw, t0 + 40ms);
  EXPECT_EQ(m.Read(), Reading::Still) << "a recall under the moving hand";
  m.Frame(90, t0 + 50ms);
  EXPECT_EQ(m.Read(), Reading::Still);
  m.Frame(92, t0 + 60ms);
  EXPECT_EQ(m.Read(), Reading::Own) << "the hand goes on: the operator's";
  EXPECT_FALSE(m.Release(t0 + 70ms));
}

}  // namespace
