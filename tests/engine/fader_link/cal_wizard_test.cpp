// The calibration wizard's steps against the simulated surface on a pseudo-terminal: it takes
// the surface port over, sends the motors to the marks, measures, saves and hands back.
#include "deskora/engine/fader_cal_wizard.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "deskora/engine/fader_link.h"
#include "deskora/model/le_bytes.h"
#include "deskora/toolkit/draw.h"
#include "deskora/app/main_window.h"
#include "tests/support/scripted_operator.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/app/startup.h"
#include "deskora/windows/fader_calibration.h"
#include "platform/sys/module.h"
#include "platform/ui/application.h"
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
  // Shows a step that sends the motors and waits until the surface has taken their frames
  // (the end byte), so that they cannot move a fader the test puts somewhere after them.
  template <typename Action>
  void StepWithMotors(Action action) {
    const int before = surface().MotorEnds();
    action();
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (surface().MotorEnds() <= before && std::chrono::steady_clock::now() < end) {
      surface().Pump();
      std::this_thread::sleep_for(1ms);
    }
  }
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
  StepWithMotors([] { CalWizard_Next(); });
  EXPECT_EQ(surface().Fader(4).motor, 100) << "step 1: every motor at its -15 dB point";
  EXPECT_EQ(surface().Fader(79).motor, 128);
  EXPECT_EQ(CalWizard_NextCaption(), "Next >");
  surface().SetFader(4, 110);
  AwaitFrame();
  StepWithMotors([] { CalWizard_Next(); });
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
  StepWithMotors([] { CalWizard_Next(); });  // the motors first, then the operator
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

// ---- The window ----

// The wizard's window over the main window, driven by its buttons as the operator would.
class CalWindowTest : public CalWizardTest {
 protected:
  void SetUp() override {
    CalWizardTest::SetUp();
    plat::ui::SetStallHandler([this](const std::string& what) { stalls_.push_back(what); });
    ASSERT_TRUE(Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok());
    Draw_Image(kImageBackBuffer).Fill(plat::gfx::Rgb{40, 60, 90}.ToPixel());
    MainWindow_Create();
    MsgBox_CreateForms();
    FaderCal_CreateForm();
  }
  void TearDown() override {
    EXPECT_TRUE(stalls_.empty()) << stalls_.front();
    FaderCal_DestroyForm();
    MsgBox_DestroyForms();
    MainWindow_Destroy();
    plat::ui::ResetWindowSystem();
    plat::ui::SetStallHandler(nullptr);
    CalWizardTest::TearDown();
  }
  // A button of the wizard, clicked and handled at once.
  static void Press(plat::ui::ModalContext& c, const char* name) {
    EXPECT_TRUE(c.Click(name)) << name;
    plat::ui::ProcessMessages();
  }
  // Every fader on its printed mark, and a frame of it taken.
  void AllAtMark(int mark_db) {
    for (int f = 0; f < kCalFaders; ++f) surface().SetFaderAtMark(f, mark_db);
    AwaitFrame();
  }
  static void Shot(const std::string& name) {
    plat::ui::ProcessMessages();
    EXPECT_TRUE(plat::ui::SaveScreenPng(std::string(DK_DIST) + "/../" + name).ok());
  }
  std::vector<std::string> stalls_;
};

// Faders whose printed marks read off their defaults: Next, Next, Ok measures where each
// one reports its marks, and the console then reads those marks as -15 dB and 0 dB.
TEST_F(CalWindowTest, NextNextOkMeasuresSkewedFadersAndHandsThePortBack) {
  surface().SetSkew(4, 110, 200);
  surface().SetSkew(7, 121, 215);
  plat::ui::PushModalScript([&](plat::ui::ModalContext& c) {
    TFCalibration& f = FCalibration();
    EXPECT_EQ(SysCfg_Get(10), 255);
    EXPECT_TRUE(FaderLink_IsOpen());
    const auto& help = f.Help->paragraphs();
    ASSERT_EQ(help.size(), 3u);
    EXPECT_EQ(help[0].text, "Faders'calibration wizard");
    EXPECT_EQ(help[0].points, 14);
    EXPECT_TRUE(help[0].bold);
    EXPECT_EQ(help[2].text, "At any time, click RAZ to init faders's position ");
    EXPECT_EQ(help[2].points, 10);
    EXPECT_FALSE(help[2].bold);
    EXPECT_FALSE(f.Prev->enabled());
    Shot("calwin_step0.png");

    StepWithMotors([&] { Press(c, "Next"); });  // the motors first, then the operator
    EXPECT_EQ(surface().Fader(4).motor, 128) << "the motors go to the current -15 dB points";
    EXPECT_TRUE(f.Prev->enabled());
    EXPECT_EQ(f.Help->paragraphs().back().text, "Adjust fader's Position at -15dB and clik Next");
    AllAtMark(-15);
    Shot("calwin_step1.png");

    StepWithMotors([&] { Press(c, "Next"); });  // the motors first, then the operator
    EXPECT_EQ(FaderCal_GetMinus15(4), 110);
    EXPECT_EQ(f.Next->caption(), "Ok");
    EXPECT_EQ(f.Help->paragraphs().back().text, "Adjust fader's Position at 0dB and clik Ok");
    AllAtMark(0);
    Shot("calwin_step2.png");
    Press(c, "Next");
  });
  EXPECT_EQ(FaderCal_RunWizard(), plat::ui::modal_result::kOk);
  EXPECT_EQ(std::filesystem::file_size("FILES12J/OFFSET.CFG"), 644u);
  FaderCal_Load();
  EXPECT_EQ(FaderCal_GetMinus15(4), 110);
  EXPECT_EQ(FaderCal_GetZeroDb(4), 200);
  EXPECT_EQ(FaderCal_GetMinus15(7), 121);
  EXPECT_EQ(FaderCal_GetZeroDb(7), 215);
  EXPECT_EQ(FaderCal_GetMinus15(0), 128);
  EXPECT_EQ(FaderCal_RawToPosition(7, 121), 128);
  EXPECT_EQ(FaderCal_RawToPosition(7, 215), 204);
  EXPECT_FALSE(CalWizard_IsOpen());
  EXPECT_FALSE(FaderLink_IsOpen());
  EXPECT_EQ(SysCfg_Get(10), 0);
  EXPECT_TRUE(rig_->Connect()) << "the main surface reconnects";
}

// Cancel, the close box and Escape all leave with the points the wizard opened with, the
// file untouched and setting 10 given back.
TEST_F(CalWindowTest, EveryWayOutWithoutOkRestoresThePointsAndTheSetting) {
  surface().SetSkew(2, 100, 190);
  const struct {
    const char* what;
    std::function<void(plat::ui::ModalContext&)> leave;
  } cases[] = {
      {"Cancel", [](plat::ui::ModalContext& c) { EXPECT_TRUE(c.Click("Button7")); }},
      {"close box", [](plat::ui::ModalContext& c) { c.Close(); }},
      {"Escape", [](plat::ui::ModalContext&) { plat::ui::InjectKey(plat::ui::key::kEscape); }},
  };
  for (const auto& k : cases) {
    plat::ui::PushModalScript([&](plat::ui::ModalContext& c) {
      StepWithMotors([&] { Press(c, "Next"); });
      AllAtMark(-15);
      Press(c, "Next");
      EXPECT_EQ(FaderCal_GetMinus15(2), 100) << k.what;
      Press(c, "Prev");
      EXPECT_EQ(FaderCal_GetMinus15(2), 100) << k.what << ": Prev keeps";
      k.leave(c);
    });
    EXPECT_EQ(FaderCal_RunWizard(), plat::ui::modal_result::kCancel) << k.what;
    EXPECT_EQ(FaderCal_GetMinus15(2), 128) << k.what;
    EXPECT_FALSE(std::filesystem::exists("FILES12J/OFFSET.CFG")) << k.what;
    EXPECT_EQ(SysCfg_Get(10), 0) << k.what;
    EXPECT_FALSE(CalWizard_IsOpen()) << k.what;
    EXPECT_TRUE(rig_->Connect()) << k.what;
  }
}

// A port that will not open leaves the steps running on the old points; setting 10 comes
// back all the same. Without the surface the wizard does not open at all.
TEST_F(CalWindowTest, AFailedOpenAndAnAbsentSurface) {
  const std::string device = surface().device();
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM1", "/nonexistent/tty").ok());
  plat::ui::PushModalScript([&](plat::ui::ModalContext& c) {
    EXPECT_FALSE(FaderLink_IsOpen());
    EXPECT_EQ(SysCfg_Get(10), 255);
    Press(c, "Next");
    Press(c, "Next");
    Press(c, "Next");
  });
  EXPECT_EQ(FaderCal_RunWizard(), plat::ui::modal_result::kOk);
  EXPECT_EQ(CalWizard_KeptFaders().size(), 80u);
  EXPECT_EQ(FaderCal_GetMinus15(0), 128);
  EXPECT_EQ(SysCfg_Get(10), 0);
  ASSERT_TRUE(plat::sys::WriteStringSetting(plat::sys::kPlatformKey, "COM1", device).ok());

  Desk_SetConnected(false);
  EXPECT_EQ(FaderCal_RunWizard(), 0);
  EXPECT_EQ(SysCfg_Get(10), 0);
  EXPECT_FALSE(FaderLink_IsOpen());
}

// A quit signal while the wizard is open closes it as Cancel, so that the quit's save finds
// setting 10 given back; the signal stays for the main loop.
TEST_F(CalWindowTest, AQuitSignalClosesTheWizardBeforeTheSave) {
  Startup_ResetForTests();
  plat::ui::PushModalScript([](plat::ui::ModalContext& c) {
    Press(c, "Next");
    Startup_RaiseQuitSignalForTests();
  });
  EXPECT_EQ(FaderCal_RunWizard(), plat::ui::modal_result::kCancel);
  EXPECT_EQ(SysCfg_Get(10), 0);
  EXPECT_TRUE(Startup_QuitSignalPending());
  Startup_ResetForTests();
}

}  // namespace
