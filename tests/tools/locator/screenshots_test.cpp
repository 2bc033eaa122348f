// Pictures of the locator's windows, saved beside the test program (locator_*.png), with
// checks on the pixels that carry meaning.

#include <fstream>
#include <set>

#include "platform/gfx/image_file.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "tests/tools/locator/locator_fixture.h"
#include "tools/locator/about_form.h"
#include "tools/locator/device_comm_form.h"
#include "tools/locator/form_parts.h"
#include "tools/locator/ip_config_form.h"
#include "tools/locator/upgrade_form.h"
#include "tools/locator/warning_form.h"

namespace {

using namespace loctest;
using plat::ui::ModalContext;

std::string Picture(const std::string& name) { return std::string(DK_DIST) + "/../locator_" + name + ".png"; }

void Save(const std::string& name) { EXPECT_TRUE(plat::ui::SaveScreenPng(Picture(name)).ok()) << name; }

constexpr plat::gfx::Rgb kInk{0, 0, 0};

// Pixels of a colour inside a rectangle of the screen.
int CountColor(const plat::ui::Rect& r, plat::gfx::Rgb c) {
  const plat::gfx::Image screen = plat::ui::ComposeScreen();
  int n = 0;
  for (int y = std::max(0, r.top); y < std::min(screen.height(), r.bottom); ++y)
    for (int x = std::max(0, r.left); x < std::min(screen.width(), r.right); ++x)
      n += (screen.At(x, y) & 0xFFFFFF) == (c.ToPixel() & 0xFFFFFF);
  return n;
}
int CountColor(plat::ui::WindowId w, plat::gfx::Rgb c) { return CountColor(plat::ui::GetWindowRect(w), c); }

// A control's client area on the screen (inside its frame and scroll bars).
plat::ui::Rect ScreenRect(const plat::ui::Control& c) {
  const plat::ui::Point o = c.ClientToScreenPoint({0, 0});
  const plat::ui::Rect client = c.ClientRect();
  return plat::ui::Rect{o.x, o.y, o.x + client.Width(), o.y + client.Height()};
}

// The runs of pixel rows that hold the colour: one per line of text in a list.
int Bands(const plat::ui::Rect& r, plat::gfx::Rgb c) {
  const plat::gfx::Image screen = plat::ui::ComposeScreen();
  int bands = 0;
  bool in_band = false;
  for (int y = std::max(0, r.top); y < std::min(screen.height(), r.bottom); ++y) {
    bool ink = false;
    for (int x = std::max(0, r.left); x < std::min(screen.width(), r.right) && !ink; ++x)
      ink = (screen.At(x, y) & 0xFFFFFF) == (c.ToPixel() & 0xFFFFFF);
    bands += ink && !in_band;
    in_band = ink;
  }
  return bands;
}

// The distinct colours inside a rectangle of the screen.
std::size_t Colors(const plat::ui::Rect& r) {
  const plat::gfx::Image screen = plat::ui::ComposeScreen();
  std::set<std::uint32_t> seen;
  for (int y = std::max(0, r.top); y < std::min(screen.height(), r.bottom); ++y)
    for (int x = std::max(0, r.left); x < std::min(screen.width(), r.right); ++x) seen.insert(screen.At(x, y) & 0xFFFFFF);
  return seen.size();
}

class ScreenshotTest : public LocatorTest {
 protected:
  void SetUp() override {
    LocatorTest::SetUp();
    fake::L().ping_answers["127.0.0.4"] = false;
    Start(true);
    fake::Announce(kIdA, "127.0.0.2", "STAGE LEFT", "NEX IO 16", "lo");
    fake::Announce(kIdB, "127.0.0.3", "STAGE RIGHT", "NEX IO 8", "lo");
    fake::Announce(kIdC, "127.0.0.4", "MONITORS", "NEX OUT 16", "eth1");
    Idle();
  }
};

TEST_F(ScreenshotTest, MainWindowWithReachableAndUnreachableRows) {
  LogForm->Hide();
  plat::ui::AdvanceTime(2500);
  plat::ui::ProcessMessages();
  Save("main");
  // The unreachable mark's red shows in the list.
  EXPECT_GT(CountColor(DeviceForm->DeviceList->Handle(), plat::gfx::Rgb{0xD0, 0x20, 0x20}), 10);
}

TEST_F(ScreenshotTest, LogWindow) {
  plat::ui::AdvanceTime(2500);
  fake::Log("send discover #7 to 127.0.0.1:40150 (9 bytes)");
  Locator_Log("Device Comm opened");
  LogForm->Show();
  plat::ui::ProcessMessages();
  Save("log");
  // Every line of the log shows as a line of text in the list, the last one among them.
  const std::vector<std::string> lines = LogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Device Comm opened");
  EXPECT_EQ(Bands(ScreenRect(*LogForm->ListBox1), kInk), static_cast<int>(lines.size()));
}

TEST_F(ScreenshotTest, IpDialogAndWaitDialog) {
  LogForm->Hide();
  SelectId(kIdA);
  Idle();
  plat::ui::PushModalScript([](ModalContext&) {
    plat::ui::AdvanceTime(1200);
    plat::ui::ProcessMessages();
    Save("wait");
    // The wait box is up, its line written.
    ASSERT_TRUE(DeviceCommForm->Showing());
    EXPECT_GT(CountColor(ScreenRect(*DeviceCommForm->Label1), kInk), 20);
    fake::ReplyIp(kIdA, "127.0.0.2", "255.0.0.0", "0.0.0.0", 0);
  });
  plat::ui::PushModalScript([](ModalContext& dialog) {
    plat::ui::ProcessMessages();
    Save("ip_dialog");
    // The board's answer fills the three fields, each drawn with its digits.
    EXPECT_EQ(IPConfigForm->IPAddress->Text().substr(0, 3), "127");
    for (plat::ui::MaskEdit* field : {IPConfigForm->IPAddress, IPConfigForm->SubnetMask, IPConfigForm->Gateway}) {
      SCOPED_TRACE(field->name);
      EXPECT_NE(field->Text().find_first_of("0123456789"), std::string::npos) << field->Text();
      EXPECT_GT(CountColor(ScreenRect(*field), kInk), 20);
    }
    dialog.Click("CancelButton");
  });
  DeviceForm->ConfigureAction.Execute();
}

TEST_F(ScreenshotTest, FailureBox) {
  LogForm->Hide();
  plat::ui::PushModalScript([](ModalContext&) {
    // The box, caught while it is open (no other script waits before it).
    plat::ui::PushModalScript([](ModalContext& box) {
      plat::ui::ProcessMessages();
      Save("failure");
      box.End(static_cast<int>(plat::ui::MsgResult::Ok));
    });
    plat::ui::AdvanceTime(3000);
  });
  EXPECT_EQ(DeviceCommForm->ShowModal(), plat::ui::modal_result::kCancel);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Failure: Communication Failed"});
}

TEST_F(ScreenshotTest, WarningAndUpgradeDuringATotalUpgrade) {
  LogForm->Hide();
  SelectId(kIdA);
  Idle();
  // The two parts the .zbin names; it is not opened itself.
  systest::TempFolder folder;
  for (const char* part : {"pump.rev.fpga", "pump.rev.bin"}) std::ofstream(folder / part) << "image";
  plat::ui::PushModalScript([&](ModalContext&) {
    UpgradeForm->FileName->SetText((folder / "pump.rev.zbin").string());
    plat::ui::PushModalScript([](ModalContext& warning) {
      plat::ui::ProcessMessages();
      Save("warning");
      EXPECT_GT(CountColor(warning.window(), plat::gfx::Rgb{255, 0, 0}), 50);  // the red lines
      warning.Click("ContinueButton");
    });
    fake::L().during_upgrade = [](const std::string&) {
      fake::Progress(QLP_PROGRESS_START, 40);
      fake::Progress(QLP_PROGRESS_STEP, 40);
    };
    UpgradeForm->UpgradeClick();
    fake::L().during_upgrade = nullptr;
    fake::Announce(kIdA, "127.0.0.2", "STAGE LEFT", "FPGA is Upgrading");
    plat::ui::AdvanceTime(20000);  // 40 ticks of the progress timer
    plat::ui::ProcessMessages();
    Save("upgrade");
    EXPECT_EQ(UpgradeForm->StatusText(), "FPGA is Upgrading");
    UpgradeForm->ProgressTimer.SetEnabled(false);
    UpgradeForm->Close();
  });
  DeviceForm->UpgradeAction.Execute();
}

TEST_F(ScreenshotTest, AboutBox) {
  LogForm->Hide();
  plat::ui::PushModalScript([](ModalContext& about) {
    plat::ui::ProcessMessages();
    Save("about");
    // The program's picture, and each line of text.
    EXPECT_GT(Colors(ScreenRect(*AboutForm->ProgramIcon)), 2u);
    for (const plat::ui::Label* line : {AboutForm->ProductName, AboutForm->Version, AboutForm->Copyright}) {
      SCOPED_TRACE(line->caption());
      EXPECT_GT(CountColor(ScreenRect(*line), kInk), 20);
    }
    about.Click("OKButton");
  });
  DeviceForm->AboutAction.Execute();
}

}  // namespace
