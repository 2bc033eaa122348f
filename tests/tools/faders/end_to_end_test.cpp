// faders through desk.so from the run tree against the simulated surface on a pseudo-terminal
// named COM1, the surface pumped on the test's virtual clock.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/sys/settings.h"
#include "sim/surface.h"
#include "tests/tools/faders/faders_fixture.h"

namespace {

using namespace fadertest;

class FadersEndToEnd : public FadersTest {
 protected:
  void SetUp() override {
    FadersTest::SetUp();
    std::string error;
    surface_ = sim::Surface::Create(&error);
    ASSERT_TRUE(surface_) << error;
    ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM1", surface_->device()).ok());
    surface_->StartPumping();
    here_.emplace(std::string(DK_DIST) + "/FADERS");
    ASSERT_EQ(Desk_Bind(), 0) << Desk_BindingMessage();
    EXPECT_TRUE(Boxes().empty());
  }
  void TearDown() override {
    if (Form1 != nullptr && Form1->running()) Form1->confirmbtnClick();
    if (surface_) surface_->StopPumping();
    FadersTest::TearDown();
    here_.reset();
  }

  // Waits until the library's thread has reported every fader frame the surface sent.
  void Settle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
      const int expected = present_ * (surface_->FaderFramesSent() - frames_base_);
      if (Faders_ReportCount() - reports_base_ >= expected) return;
      ASSERT_LT(std::chrono::steady_clock::now(), end) << "the library did not report every frame";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Starts a test and runs it tick by tick, each tick seeing every report sent before it.
  void Run(int n, int margin, int interval, int present) {
    present_ = present;
    frames_base_ = surface_->FaderFramesSent();
    reports_base_ = Faders_ReportCount();
    surface_->ClearReceived();
    ASSERT_TRUE(Start(80, std::to_string(n), margin, interval)) << ::testing::PrintToString(Boxes());
    while (Form1->running()) {
      plat::ui::AdvanceTime(interval - 10);
      Settle();
      plat::ui::AdvanceTime(10);
      Settle();
    }
  }

  // The motor targets the surface decoded, per fader, in order.
  std::vector<std::vector<int>> Targets() {
    std::vector<std::vector<int>> out(80);
    const auto bytes = surface_->Received();
    for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
      if (bytes[i] == 0xF8 && bytes[i + 1] < 80) {
        out[bytes[i + 1]].push_back(bytes[i + 2]);
        i += 2;
      }
    }
    return out;
  }

  std::optional<systest::ScopedCurrentFolder> here_;
  std::unique_ptr<sim::Surface> surface_;
  int present_ = 80;
  int frames_base_ = 0;
  int reports_base_ = 0;
};

TEST_F(FadersEndToEnd, FaultyFadersFailWhereTheyMissed) {
  std::array<int, 20> modules{};
  modules.fill(1);
  modules[5] = 0;  // faders 20..23 absent
  surface_->SetModules(modules);
  surface_->SetMotor(5, {sim::MotorKind::Stuck, 100});
  surface_->SetMotor(9, {sim::MotorKind::Offset, 3});
  surface_->SetMotor(12, {sim::MotorKind::Delay, 1500});
  Run(16, 2, 1000, 76);
  Save("end");

  const auto targets = Targets();
  EXPECT_EQ(surface_->ProtocolErrors(), 0);
  for (int f = 0; f < 80; ++f) {
    const auto& rec = FaderRecords()[static_cast<std::size_t>(f)];
    ASSERT_EQ(targets[static_cast<std::size_t>(f)].size(), 16u) << f;
    for (int p : targets[static_cast<std::size_t>(f)]) EXPECT_EQ(rec.Target(p), p) << f;
  }
  EXPECT_EQ(Count(9, kFailed), 16);
  for (int p : targets[5]) EXPECT_EQ(FaderRecords()[5].Result(p), std::abs(p - 100) <= 2 ? kPassed : kFailed) << p;
  // Fader 12, slower than the tick, is measured on its way from where the previous measure
  // found it.
  int previous = 0;
  for (int p : targets[12]) {
    const int measured = FaderRecords()[12].Measured(p);
    EXPECT_EQ(FaderRecords()[12].Result(p), std::abs(measured - p) <= 2 ? kPassed : kFailed) << p;
    EXPECT_GE(measured, std::min(previous, p) - 2) << p;
    EXPECT_LE(measured, std::max(previous, p) + 2) << p;
    previous = measured;
  }
  EXPECT_GT(Count(12, kFailed), 0);
  for (int f : {0, 4, 6, 11, 13, 79}) EXPECT_EQ(Count(f, kPassed), 16) << f;
  for (int f = 20; f < 24; ++f) {
    EXPECT_EQ(Count(f, kUntested), 256) << f;
    EXPECT_EQ(Percent(f), "-");
    EXPECT_EQ(Cell(f, targets[static_cast<std::size_t>(f)][0] / 2), kUntestedColour);
  }
  EXPECT_EQ(Percent(9), "100");
  EXPECT_EQ(Percent(0), "0");
  EXPECT_EQ(Form1->tbar->position(), 100);
}

// A surface whose faders all keep quiet: no figure under any fader, and the operator is told.
TEST_F(FadersEndToEnd, NoFaderAnsweringShowsNoFiguresAndSaysSo) {
  surface_->SetModules(std::array<int, 20>{});
  Run(2, 0, 1000, 0);
  for (int f = 0; f < 80; ++f) ASSERT_EQ(Percent(f), "-") << f;
  EXPECT_EQ(Boxes(), std::vector<std::string>{"No fader reported where it went: nothing was measured. Is the surface "
                                              "on COM1 switched on and connected?"});
}

// The surface stops after 2 of 8 tests: each figure is over the 2 positions measured and
// marked, a faulty fader fails in full rather than a quarter, and the operator is told where
// the reports stopped.
TEST_F(FadersEndToEnd, ASurfaceStoppedPartWayIsFiguredOverWhatItMeasuredAndTold) {
  surface_->SetMotor(5, {sim::MotorKind::Stuck, 100});
  surface_->SetMotor(9, {sim::MotorKind::Offset, 3});
  present_ = 80;
  frames_base_ = surface_->FaderFramesSent();
  reports_base_ = Faders_ReportCount();
  ASSERT_TRUE(Start(80, "8", 2, 1000)) << ::testing::PrintToString(Boxes());
  // Ticks 1 and 2 judge tests 1 and 2, then the surface answers no more.
  for (int tick = 0; tick < 3; ++tick) {
    plat::ui::AdvanceTime(990);
    Settle();
    plat::ui::AdvanceTime(10);
    Settle();
  }
  surface_->StopPumping();
  for (int tick = 0; tick < 8 && Form1->running(); ++tick) plat::ui::AdvanceTime(1000);
  ASSERT_FALSE(Form1->running());
  Save("stopped_part_way");

  EXPECT_EQ(Count(9, kFailed), 2);
  EXPECT_EQ(Percent(9), "100*");
  EXPECT_EQ(Percent(5), Count(5, kFailed) == 2 ? "100*" : Count(5, kFailed) == 1 ? "50*" : "0*");
  for (int f : {0, 4, 6, 79}) {
    EXPECT_EQ(Count(f, kPassed), 2) << f;
    EXPECT_EQ(Percent(f), "0*") << f;
  }
  EXPECT_EQ(Boxes(), std::vector<std::string>{"The surface stopped reporting after test 2 of 8: each figure is over the "
                                              "positions its fader was measured at, and a figure marked * lacks the "
                                              "positions not measured."});
}

TEST_F(FadersEndToEnd, SlowFaderPassesWithALongerTick) {
  surface_->SetMotor(12, {sim::MotorKind::Delay, 1500});
  Run(8, 2, 2000, 80);
  EXPECT_EQ(Count(12, kPassed), 8);
  EXPECT_EQ(Percent(12), "0");
}

}  // namespace

namespace {

TEST(SimulatedSurfaceMotors, ControlToolSetsABehaviourPerFader) {
  auto surface = sim::Surface::Create();
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->Command("motor 5 stuck 100"), "ok\n");
  EXPECT_EQ(surface->Fader(5).raw, 100);
  for (const char* good : {"motor 9 off -3", "motor 12 delay 1500", "motor 5 follow"})
    EXPECT_EQ(surface->Command(good), "ok\n") << good;
  for (const char* bad : {"motor 5 stuck", "motor 5 delay -1", "motor 5 spin 3", "motor x follow", "motor 5 follow 2"})
    EXPECT_EQ(surface->Command(bad).rfind("error:", 0), 0u) << bad;
}

}  // namespace
