// The simulated surface's motors as a host sees them through the pseudo-terminal: a slow
// motor reports its way to the target, and a hand stops it.
#include "sim/surface.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/sys/clock.h"

namespace {

using namespace std::chrono_literals;

class SurfaceMotors : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_ = sim::Surface::Create();
    ASSERT_TRUE(surface_);
    host_ = ::open(surface_->device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(host_, 0);
  }
  void TearDown() override {
    if (host_ >= 0) ::close(host_);
  }
  // A motor target from the host, read by the surface.
  void Target(int fader, int raw) {
    const std::uint8_t bytes[] = {0xF8, static_cast<std::uint8_t>(fader), static_cast<std::uint8_t>(raw), 0xF4};
    ASSERT_EQ(::write(host_, bytes, sizeof bytes), static_cast<ssize_t>(sizeof bytes));
    surface_->Pump();
  }
  int RawAfter(std::chrono::milliseconds ms) {
    clock_.Advance(ms);
    surface_->Pump();
    return surface_->Fader(5).raw;
  }

  plat::sys::VirtualClock clock_;
  plat::sys::ScopedTime time_{clock_};
  std::unique_ptr<sim::Surface> surface_;
  int host_ = -1;
};

TEST_F(SurfaceMotors, ADelayedMotorReportsItsPositionsAlongTheTravel) {
  ASSERT_EQ(surface_->Command("motor 5 delay 1000"), "ok\n");
  Target(5, 200);
  EXPECT_EQ(surface_->Fader(5).motor, 200);
  std::vector<int> way;
  for (int i = 0; i < 4; ++i) way.push_back(RawAfter(250ms));
  EXPECT_EQ(way, (std::vector<int>{50, 100, 150, 200}));

  Target(5, 100);  // a new target sets off from where the fader is
  EXPECT_EQ(RawAfter(500ms), 150);
  surface_->Touch(5, true);
  EXPECT_EQ(RawAfter(500ms), 150) << "a touch stops it";
  Target(5, 20);
  EXPECT_EQ(RawAfter(1000ms), 150) << "a touched fader's motor takes no target";
  surface_->Touch(5, false);

  Target(5, 250);
  EXPECT_EQ(RawAfter(200ms), 170);
  surface_->SetFader(5, 60);
  EXPECT_EQ(RawAfter(1000ms), 60) << "the operator's hand stops it too";
}

TEST_F(SurfaceMotors, OffsetAndStuckMotors) {
  ASSERT_EQ(surface_->Command("motor 5 off -1"), "ok\n");
  Target(5, 120);
  EXPECT_EQ(surface_->Fader(5).raw, 119);
  ASSERT_EQ(surface_->Command("motor 5 stuck 30"), "ok\n");
  Target(5, 120);
  EXPECT_EQ(surface_->Fader(5).raw, 30);
}

// What a test waits on before it takes the host's levels as settled: the host skips the two
// fader frames after its motor targets.
TEST_F(SurfaceMotors, FramesCountedFromTheLastEndOfMotorTargets) {
  const auto after_motors = [&] {
    const std::string reply = surface_->Command("frames");
    const auto at = reply.find(" after-motors ");
    return at == std::string::npos ? -1 : std::stoi(reply.substr(at + 14));
  };
  RawAfter(0ms);
  const int before = after_motors();
  EXPECT_GE(before, 1) << "the first frame goes out at once";
  Target(5, 100);
  EXPECT_EQ(after_motors(), 1) << "the motor's move is sent at once";
  RawAfter(100ms);
  EXPECT_EQ(after_motors(), 1) << "a still fader only every 200 ms";
  RawAfter(100ms);
  EXPECT_EQ(after_motors(), 2);
  surface_->SetFader(5, 30);
  RawAfter(0ms);
  EXPECT_EQ(after_motors(), 3) << "a hand's move at once";
  Target(5, 30);
  EXPECT_EQ(after_motors(), 0) << "a target where the fader stands moves nothing";
}

}  // namespace
