// A motor's landing and travel against an operator's move: the dead band, the wait for the
// arrival, the stall after the time-out, and touches.
#include "deskora/engine/motor_landing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Reading = MotorLanding::Reading;

constexpr int kTargetRaw = 100;
constexpr int kTargetStep = 50;

// A target at time 0, then frames (raw at ms), a touch where raw is -1; the reading after
// each.
struct Case {
  const char* name;
  bool touched_at_target;
  std::vector<std::pair<int, int>> frames;  // (ms, raw)
  std::vector<Reading> readings;
};

TEST(MotorLanding, ReadingsAfterATarget) {
  const Case cases[] = {
      {"lands one short: the target", false, {{20, 99}}, {Reading::Target}},
      {"lands at the band's edge either side", false, {{20, 102}, {40, 98}}, {Reading::Target, Reading::Target}},
      {"travelling is the motor's", false, {{20, 60}, {500, 80}, {1000, 99}}, {Reading::Motor, Reading::Motor, Reading::Target}},
      {"landed, then moved out of the band: the operator's", false, {{20, 100}, {60, 103}, {80, 101}},
       {Reading::Target, Reading::Own, Reading::Own}},
      {"stalled: its standing place is not a move", false, {{1000, 60}, {2000, 60}, {3000, 61}, {4000, 58}},
       {Reading::Motor, Reading::Motor, Reading::Motor, Reading::Motor}},
      {"stalled, then moved from there: the operator's", false, {{2000, 60}, {2100, 70}}, {Reading::Motor, Reading::Own}},
      {"stalled, arriving late: landed", false, {{2000, 60}, {2500, 101}}, {Reading::Motor, Reading::Target}},
      {"touched while travelling: the operator's, through the band", false, {{20, 60}, {30, -1}, {40, 99}, {50, 70}},
       {Reading::Motor, Reading::Target, Reading::Target, Reading::Own}},
      {"touched while stalled", false, {{2000, 60}, {2100, -1}, {2200, 60}}, {Reading::Motor, Reading::Target, Reading::Own}},
      {"held by a hand when the target came: not waited for", true, {{20, 60}}, {Reading::Own}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const plat::sys::SteadyTime t0{};
    MotorLanding m;
    m.Target(kTargetStep, kTargetRaw, t0, c.touched_at_target);
    ASSERT_EQ(c.frames.size(), c.readings.size());
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      const auto [ms, raw] = c.frames[i];
      if (raw < 0) {
        m.Touch();
      } else {
        m.Frame(raw, t0 + std::chrono::milliseconds(ms));
      }
      EXPECT_EQ(m.Read(), c.readings[i]) << "after frame " << i;
    }
    EXPECT_EQ(m.target_step(), kTargetStep);
  }
}

TEST(MotorLanding, ANewTargetWaitsAgainAndAResetForgetsIt) {
  const plat::sys::SteadyTime t0{};
  MotorLanding m;
  EXPECT_EQ(m.Read(), Reading::Own) << "no target yet";
  m.Target(kTargetStep, kTargetRaw, t0, false);
  m.Frame(kTargetRaw, t0 + 10ms);
  m.Target(20, 40, t0 + 20ms, false);
  m.Frame(kTargetRaw, t0 + 30ms);
  EXPECT_EQ(m.Read(), Reading::Motor) << "at the old target, on its way to the new one";
  m.Frame(41, t0 + 500ms);
  EXPECT_EQ(m.Read(), Reading::Target);
  EXPECT_EQ(m.target_step(), 20);
  m.Reset();
  EXPECT_EQ(m.Read(), Reading::Own);
}

}  // namespace
