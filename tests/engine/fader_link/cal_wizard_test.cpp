// The calibration wizard's steps against the simulated surface on a pseudo-terminal: it takes
// the surface port over, sends the motors to the marks, measures, saves and hands back.
#include "deskora/engine/fader_cal_wizard.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "deskora/engine/fader_link.h"
#include "deskora/model/le_bytes.h"
#include "deskora/shell/message_box_seam.h"
#include "platform/ui/test_hooks.h"
#include "tests/engine/desk/surface_rig.h"

namespace {

using namespace std::chrono_literals;

class CalWizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::SetHeadless(true);
    msgbox_seam::Reset();
    FaderCal_Load();
    cwd_ = std::filesystem::current_path();
    char dir[] = "/tmp/cal_wizard_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    dir_ = dir;
    std::filesystem::current_path(dir_);
    std::filesystem::create_directory("FILES12J");
    rig_ = std::make_unique<desk_test::SurfaceRig>();
    ASSERT_TRUE(rig_->Connect());
  }
  void TearDown() override {
    CalWizard_End();
    rig_.reset();
    std::filesystem::current_path(cwd_);
    std::filesystem::remove_all(dir_);
    for (int f = 0; f < kCalFaders; ++f) FaderCal_SetPoints(f, kCalDefaultMinus15, kCalDefaultZeroDb);
  }
  sim::Surface& surface() { return rig_->surface(); }
  // Waits for a fader frame that the wizard's reader takes after now.
  static void AwaitFrame() {
    const int before = FaderLink_FramesTaken();
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (FaderLink_FramesTaken() <= before + 1 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
  }
  std::filesystem::path cwd_, dir_;
  std::unique_ptr<desk_test::SurfaceRig> rig_;
};

TEST_F(CalWizardTest, NextNextOkMeasuresBothMarksAndSaves) {
  FaderCal_SetPoints(4, 100, 190);
  CalWizard_Begin();
  EXPECT_EQ(SysCfg_Get(10), 255);
  EXPECT_FALSE(Desk_IsPortOpen()) << "the main surface code let the port go";
  EXPECT_FALSE(CalWizard_PrevEnabled());
  CalWizard_Next();
  surface().Pump();
  EXPECT_EQ(surface().Fader(4).motor, 100) << "step 1: every motor at its -15 dB point";
  EXPECT_EQ(surface().Fader(79).motor, 128);
  EXPECT_EQ(CalWizard_NextCaption(), "Next >");
  surface().SetFader(4, 110);
  AwaitFrame();
  CalWizard_Next();
  surface().Pump();
  EXPECT_EQ(FaderCal_GetMinus15(4), 110);
  EXPECT_EQ(surface().Fader(4).motor, 190) << "step 2: the 0 dB points";
  EXPECT_EQ(CalWizard_NextCaption(), "Ok");
  surface().SetFader(4, 200);
  AwaitFrame();
  EXPECT_TRUE(CalWizard_Next());
  EXPECT_EQ(FaderCal_GetZeroDb(4), 200);
  EXPECT_EQ(FaderCal_GetMinus15(5), 128) << "the motors put every other fader on its mark";
  EXPECT_EQ(std::filesystem::file_size("FILES12J/OFFSET.CFG"), 644u);
  for (int f = 0; f < kCalFaders; ++f) FaderCal_SetPoints(f, 0, 0);
  FaderCal_Load();
  EXPECT_EQ(FaderCal_GetMinus15(4), 110);
  EXPECT_EQ(FaderCal_GetZeroDb(4), 200);
  // Handed back.
  EXPECT_FALSE(CalWizard_IsOpen());
  EXPECT_EQ(SysCfg_Get(10), 0);
  EXPECT_TRUE(Desk_IsPortOpen());
  EXPECT_TRUE(rig_->Connect()) << "the main surface reconnects";
}

TEST_F(CalWizardTest, PrevKeepsChangesAndCancelRestoresTheBackups) {
  CalWizard_Begin();
  CalWizard_Next();
  surface().Pump();  // the motors first, then the operator
  surface().SetFader(2, 120);
  AwaitFrame();
  CalWizard_Next();
  EXPECT_EQ(FaderCal_GetMinus15(2), 120);
  CalWizard_Prev();
  EXPECT_EQ(CalWizard_Step(), 1);
  EXPECT_EQ(FaderCal_GetMinus15(2), 120) << "Prev keeps what the tables took";
  CalWizard_Cancel();
  EXPECT_EQ(FaderCal_GetMinus15(2), 128);
  EXPECT_FALSE(std::filesystem::exists("FILES12J/OFFSET.CFG"));
  EXPECT_EQ(SysCfg_Get(10), 0);
}

TEST_F(CalWizardTest, RazResetsTablesAndBackupsAndWritesTheFile) {
  FaderCal_SetPoints(1, 90, 180);
  CalWizard_Begin();
  CalWizard_Next();
  msgbox_seam::QueueAnswers({1});
  CalWizard_Raz();
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"RESET ALL FADERS'S OFFSET"});
  EXPECT_EQ(CalWizard_Step(), 0);
  EXPECT_EQ(FaderCal_GetMinus15(1), 128);
  EXPECT_EQ(FaderCal_GetZeroDb(1), 204);
  EXPECT_TRUE(std::filesystem::exists("FILES12J/OFFSET.CFG"));
  CalWizard_Cancel();
  EXPECT_EQ(FaderCal_GetMinus15(1), 128) << "the backups were reset too";
}

TEST_F(CalWizardTest, WithoutFramesTheOldPointsAreKeptAndTheOperatorTold) {
  FaderCal_SetPoints(3, 100, 190);
  CalWizard_Begin();
  // The surface sends nothing more, and the last frames in flight arrive before the first
  // measured step is shown (a frame arriving during it would count on a loaded machine).
  surface().StopPumping();
  for (int seen = -1; seen != FaderLink_FramesTaken();) {
    seen = FaderLink_FramesTaken();
    std::this_thread::sleep_for(250ms);
  }
  CalWizard_Next();
  CalWizard_Next();
  CalWizard_Next();
  EXPECT_EQ(FaderCal_GetMinus15(3), 100);
  EXPECT_EQ(FaderCal_GetZeroDb(3), 190);
  EXPECT_EQ(CalWizard_KeptFaders().size(), 80u);
  const auto boxes = msgbox_seam::CallsNamed("MsgBox_Ok");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].rfind("MsgBox_Ok FADERS KEEPING THEIR OLD POSITION : 1 2 3", 0), 0u);
  surface().StartPumping();
}

}  // namespace
