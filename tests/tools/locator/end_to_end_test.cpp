// The locator's forms over the real network library and the simulated boards on loopback:
// real sockets and the real clock, debug on, nothing sent beyond loopback.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "platform/sys/settings.h"
#include "platform/ui/window.h"
#include "tests/platform/netcfg/net_fixture.h"
#include "tests/tools/locator/locator_fixture.h"
#include "tools/locator/form_parts.h"
#include "tools/locator/ip_config_form.h"
#include "tools/locator/upgrade_form.h"

namespace {

using namespace nettest;
using plat::ui::ModalContext;

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::ResetWindowSystem();
    plat::ui::SetStallHandler([this](const std::string& what) { stalls_.push_back(what); });
    // Timers wake the loop as in the program; the watchdog ends a run that hangs.
    plat::ui::SetHeadless(false);
    watchdog_ = std::thread([this] {
      for (int i = 0; i < 600 && !done_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!done_) {
        std::fprintf(stderr, "end-to-end test hangs\n");
        std::abort();
      }
    });
    auto config = ThreeBoards();
    config.boards[0].fpga_upgrading_ms = 800;
    // After its firmware it goes on announcing "FPGA Upgrade Done" for a while, as a real
    // board does: that is not yet the upgrade's success.
    config.boards[0].writing_ms = 1200;
    config.boards[0].silent_ms = 300;
    config.boards[1].announce_meanwhile = true;  // heard while the first one upgrades
    boards_ = StartBoards(config);
    ASSERT_TRUE(boards_);
    PointLibraryAt(*boards_);
    Qlp_Bind(nullptr);
    plat::ui::SetApplicationTitle("locator");
    (void)plat::ui::TakeShownMessageBoxes();
    Locator_Start({"-d"});
  }
  void TearDown() override {
    if (LogForm) {
      for (const auto& line : DestinationsOffLoopback(LogForm->ListBox1->items))
        ADD_FAILURE() << "sent beyond loopback: " << line;
      EXPECT_GT(CountSends(LogForm->ListBox1->items), 0);
    }
    for (const auto& s : stalls_) ADD_FAILURE() << "stall: " << s;
    Locator_DestroyForms();
    plat::ui::ResetWindowSystem();
    plat::ui::ScriptMessageBoxAnswers({});
    plat::ui::SetStallHandler(nullptr);
    done_ = true;
    watchdog_.join();
    boards_.reset();
  }

  static std::string RowIp(const std::string& id) {
    for (int i = 0; i < DeviceForm->DeviceList->Count(); ++i)
      if (DeviceForm->DeviceList->Item(i).Text(3) == id) return DeviceForm->DeviceList->Item(i).Text(2);
    return {};
  }
  static void Select(const std::string& id) {
    for (int i = 0; i < DeviceForm->DeviceList->Count(); ++i)
      if (DeviceForm->DeviceList->Item(i).Text(3) == id) DeviceForm->DeviceList->SetSelected(i);
    DeviceForm->ScanAction.on_update(DeviceForm->ScanAction);
  }
  static bool Listed(int rows) {
    return PumpUntil([rows] { return DeviceForm->DeviceList->Count() == rows; }, 4000);
  }

  systest::ScopedSettings settings_;
  std::unique_ptr<sim::NetBoards> boards_;
  std::vector<std::string> stalls_;
  std::atomic<bool> done_{false};
  std::thread watchdog_;
};

TEST_F(EndToEndTest, AScanListsTheThreeBoardsWithTheUnreachableOneMarked) {
  ASSERT_TRUE(Listed(3));
  // The pings answer off the window's thread, within their time-out.
  auto checking = [] {
    for (int i = 0; i < DeviceForm->DeviceList->Count(); ++i)
      if (DeviceForm->DeviceList->Item(i).image_index == kImageChecking) return true;
    return false;
  };
  ASSERT_TRUE(PumpUntil([&] { return !checking(); }, 4000));
  std::map<std::string, int> images;
  for (int i = 0; i < 3; ++i) {
    const auto& row = DeviceForm->DeviceList->Item(i);
    images[row.Text(2)] = row.image_index;
    EXPECT_EQ(row.Text(4), "lo");
  }
  EXPECT_EQ(images, (std::map<std::string, int>{{"127.0.0.2", -1}, {"127.0.0.3", -1}, {"127.0.0.4", kImageUnreachable}}));
  EXPECT_FALSE(boards_->Discoveries().empty());
}

TEST_F(EndToEndTest, ABoardConfiguredTo127009IsListedThereAfterTheRescan) {
  ASSERT_TRUE(Listed(3));
  Select(kId2);
  plat::ui::PushModalScript([](ModalContext&) {});  // the wait: the board's answer ends it
  plat::ui::PushModalScript([](ModalContext& dialog) {
    EXPECT_EQ(locator::WithoutBlanks(IPConfigForm->IPAddress->Text()), "127.0.0.3");
    locator::SetIpText(IPConfigForm->IPAddress, "127.0.0.9");
    plat::ui::PushModalScript([](ModalContext&) {});
    dialog.Click("ApplyButton");
  });
  DeviceForm->ConfigureAction.Execute();
  EXPECT_EQ(IPConfigForm->modal_result(), plat::ui::modal_result::kOk);
  const auto writes = boards_->IpWrites(1);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].ip, "127.0.0.9");
  EXPECT_EQ(writes[0].dhcp, 0);
  ASSERT_TRUE(PumpUntil([] { return RowIp(kId2) == "127.0.0.9"; }, 4000));
  ASSERT_NE(DeviceForm->DeviceList->Selected(), nullptr);
  EXPECT_EQ(DeviceForm->DeviceList->Selected()->Text(3), kId2);  // selected again
}

TEST_F(EndToEndTest, ATwoStageUpgradeFollowsTheBoardToSuccess) {
  ASSERT_TRUE(Listed(3));
  systest::TempFolder folder;
  std::mt19937 random(5);
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const char* name : {"pump.rev.fpga", "pump.rev.bin"}) {
    std::vector<std::uint8_t> bytes(30000 + files.size() * 7777);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    files[name] = bytes;
  }
  Select(kId1);
  const std::string zbin = (folder / "pump.rev.zbin").string();  // names the two parts, never opened
  plat::ui::PushModalScript([&](ModalContext&) {
    UpgradeForm->FileName->SetText(zbin);
    plat::ui::PushModalScript([](ModalContext& warning) { warning.Click("ContinueButton"); });
    plat::ui::ScriptMessageBoxAnswers({plat::ui::MsgResult::Ok});
    UpgradeForm->UpgradeClick();
    EXPECT_EQ(UpgradeForm->state, TUpgradeForm::kFpgaSent);
  });
  DeviceForm->UpgradeAction.Execute();  // returns when the watcher closes the form

  EXPECT_EQ(UpgradeForm->StatusText(), "Upgrade succeeded (NEX IO 16)");
  EXPECT_EQ(UpgradeForm->state, TUpgradeForm::kBoardSent);
  EXPECT_EQ(boards_->AnnouncedType(0), "NEX IO 16");
  const auto boxes = plat::ui::TakeShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Upgrade succeeded");
  const auto images = boards_->Images(0);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].name, "pump.rev.fpga");
  EXPECT_EQ(images[0].bytes, files["pump.rev.fpga"]);
  EXPECT_EQ(images[1].name, "pump.rev.bin");
  EXPECT_EQ(images[1].bytes, files["pump.rev.bin"]);
  const auto& log = LogForm->ListBox1->items;
  EXPECT_NE(std::find(log.begin(), log.end(), "FPGA Upgrade downloading succeeded"), log.end());
}

// A board that falls silent in its FPGA stage (its simulator stopped) ends the upgrade in
// "Upgrade KO" once the wait, shortened here, is over; a board closed midway by the close
// box, then scanned for, is left with its FPGA alone when it comes back, and that is told.
TEST_F(EndToEndTest, ATotalUpgradeEndsWhenTheBoardFallsSilentOrTheOperatorLeavesIt) {
  ASSERT_TRUE(Listed(3));
  systest::TempFolder folder;
  for (const char* name : {"pump.fpga", "pump.bin"}) std::ofstream(folder / name) << std::string(3000, 'u');
  const std::string zbin = (folder / "pump.zbin").string();
  // Long enough for a discovery to hear "FPGA is Upgrading" on a loaded machine.
  boards_->Update(0, [](sim::NetBoardConfig& c) { c.fpga_upgrading_ms = 1500; });
  Select(kId1);
  for (const bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent" : "closed");
    plat::ui::PushModalScript([&](ModalContext& form) {
      UpgradeForm->FileName->SetText(zbin);
      plat::ui::PushModalScript([](ModalContext& warning) { warning.Click("ContinueButton"); });
      UpgradeForm->UpgradeClick();
      ASSERT_TRUE(PumpUntil([] { return UpgradeForm->state == TUpgradeForm::kFpgaUpgrading; }, 4000));
      plat::ui::ScriptMessageBoxAnswers({plat::ui::MsgResult::Ok});
      if (silent) {
        UpgradeForm->announce_wait_ms = 1000;
        boards_.reset();
      } else {
        form.Close();
      }
    });
    DeviceForm->UpgradeAction.Execute();  // returns when the form closes
    const auto boxes = plat::ui::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    if (silent) {
      EXPECT_EQ(boxes[0].text, "Upgrade KO: the board has not announced itself within 1 s of its FPGA stage (last seen "
                               "as \"FPGA is Upgrading\"); its firmware was not sent. Try Again WITHOUT SHUTTING DOWN!");
      break;
    }
    EXPECT_EQ(boxes[0].text, "Upgrade given up: its firmware was not sent to the board (last seen as \"FPGA is "
                             "Upgrading\"). Upgrade it again WITHOUT SHUTTING DOWN!");
    // Scanned for again, the board ends its FPGA stage and gets nothing more.
    DeviceForm->ScanAction.Execute();
    ASSERT_TRUE(PumpUntil([this] { return boards_->AnnouncedType(0) == "FPGA Upgrade Done"; }, 4000));
    PumpUntil([] { return false; }, 600);
    const auto images = boards_->Images(0);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].name, "pump.fpga");
    EXPECT_TRUE(plat::ui::TakeShownMessageBoxes().empty());
    Select(kId1);
  }
}

// A board switched off and on in its FPGA stage comes back on its old firmware: with the wait
// set to 1 s, its normal type announced through it ends the upgrade in KO naming that type;
// a quit then tells nothing more, nor after a success.
TEST_F(EndToEndTest, ABoardBackOnItsOldFirmwareEndsTheUpgradeAndAQuitAfterwardsTellsNothing) {
  ASSERT_TRUE(Listed(3));
  systest::TempFolder folder;
  for (const char* name : {"pump.fpga", "pump.bin"}) std::ofstream(folder / name) << std::string(3000, 'u');
  const std::string zbin = (folder / "pump.zbin").string();
  for (const bool switched_off : {true, false}) {
    SCOPED_TRACE(switched_off ? "switched off and on" : "upgraded");
    boards_->Update(0, [&](sim::NetBoardConfig& c) { c.fpga_upgrading_ms = switched_off ? 60000 : 800; });
    // The board stage of the success takes longer than 1 s.
    ASSERT_TRUE(plat::sys::WriteDwordSetting("Locator", TUpgradeForm::kAnnounceWaitSetting,
                                             switched_off ? 1000 : 60000).ok());
    Select(kId1);
    plat::ui::PushModalScript([&](ModalContext&) {
      UpgradeForm->FileName->SetText(zbin);
      plat::ui::PushModalScript([](ModalContext& warning) { warning.Click("ContinueButton"); });
      UpgradeForm->UpgradeClick();
      plat::ui::ScriptMessageBoxAnswers({plat::ui::MsgResult::Ok});
      if (!switched_off) return;
      ASSERT_TRUE(PumpUntil([] { return UpgradeForm->state == TUpgradeForm::kFpgaUpgrading; }, 4000));
      boards_->SwitchOffAndOn(0, 200);
    });
    DeviceForm->UpgradeAction.Execute();  // returns when the form closes
    const auto boxes = plat::ui::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    if (switched_off) {
      EXPECT_EQ(boxes[0].text, "Upgrade KO: through 1 s of its FPGA stage the board has announced only its normal "
                               "type (\"NEX IO 16\"): it is back on its old firmware and its FPGA upgrade has "
                               "stopped; its new firmware was not sent. Try Again WITHOUT SHUTTING DOWN!");
      EXPECT_EQ(boxes[0].icon, plat::ui::MsgIcon::Warning);
      EXPECT_EQ(boards_->Images(0).size(), 1u);
    } else {
      EXPECT_EQ(boxes[0].text, "Upgrade succeeded");
      EXPECT_EQ(boards_->Images(0).size(), 3u);
    }
    // The TERM of a shut-down.
    testing::internal::CaptureStderr();
    Locator_PostQuit();
    plat::ui::ProcessMessages();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("was left"), std::string::npos) << err;
    EXPECT_TRUE(plat::ui::Terminated());
    if (!switched_off) break;
    // A fresh start for the next upgrade.
    Locator_DestroyForms();
    plat::ui::ResetWindowSystem();
    plat::ui::SetHeadless(false);
    Locator_Start({"-d"});
    ASSERT_TRUE(Listed(3));
  }
}

// A plain upgrade of a large file: the window answers while it is sent (its timers run, the
// bar shows and follows the blocks to the last), its close box is refused meanwhile, and
// the board gets it whole.
TEST_F(EndToEndTest, APlainUpgradeKeepsTheWindowLiveWhileItIsSent) {
  ASSERT_TRUE(Listed(3));
  systest::TempFolder folder;
  std::vector<std::uint8_t> bytes(4 << 20);
  std::mt19937 random(9);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  const std::string file = (folder / "pump.bin").string();
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  Select(kId1);
  int ticks_while_sending = 0, close_tries = 0;
  bool bar_shown = false;
  plat::ui::Timer watch;
  watch.SetInterval(10);
  watch.on_timer = [&] {
    if (!UpgradeForm->sending()) return;
    ++ticks_while_sending;
    bar_shown |= UpgradeForm->ProgressBar1->visible() && UpgradeForm->Frame->visible();
    if (close_tries++ == 0) {
      UpgradeForm->Close();
      EXPECT_TRUE(UpgradeForm->Showing()) << "closed during the sending";
    }
  };
  plat::ui::PushModalScript([&](ModalContext&) {
    UpgradeForm->FileName->SetText(file);
    plat::ui::PushModalScript([](ModalContext& warning) { warning.Click("ContinueButton"); });
    plat::ui::ScriptMessageBoxAnswers({plat::ui::MsgResult::Ok});
    watch.SetEnabled(true);
    UpgradeForm->UpgradeClick();
  });
  DeviceForm->UpgradeAction.Execute();
  watch.SetEnabled(false);
  EXPECT_GT(ticks_while_sending, 0) << "the window was held while the file was sent";
  EXPECT_TRUE(bar_shown);
  EXPECT_EQ(UpgradeForm->ProgressBar1->max, 4096);  // the blocks
  EXPECT_EQ(UpgradeForm->ProgressBar1->position(), 4096) << "the bar did not follow to the last block";
  const auto boxes = plat::ui::TakeShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Upgrade succeeded");
  const auto images = boards_->Images(0);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].bytes, bytes);
}

// Auto IP on the unreachable board: the rescan lists the address the board answers with
// once it has taken it, not the one it left.
TEST_F(EndToEndTest, TheRescanAfterAutoIpListsTheBoardsNewAddress) {
  ASSERT_TRUE(Listed(3));
  // Every other loopback address answers an ICMP echo where this process may send one: the
  // proposal is fixed here, the rest is the library's.
  static QlpEntries entries = Qlp();
  entries.ChooseIPAddress = [](const char*, char ip[16], char subnet[16], char gateway[16]) {
    std::snprintf(ip, 16, "127.0.0.9");
    std::snprintf(subnet, 16, "255.0.0.0");
    std::snprintf(gateway, 16, "0.0.0.0");
    return 1;
  };
  Qlp_Bind(&entries);
  ASSERT_TRUE(PumpUntil([] {
    for (int i = 0; i < DeviceForm->DeviceList->Count(); ++i)
      if (DeviceForm->DeviceList->Item(i).image_index == kImageChecking) return false;
    return true;
  }, 4000));
  Select(kId3);
  ASSERT_TRUE(DeviceForm->AutoIPAction.enabled());
  // As a real board, it takes the address a moment after it has acknowledged it.
  boards_->Update(2, [](sim::NetBoardConfig& c) { c.address_delay_ms = 300; });
  DeviceForm->AutoIPAction.Execute();
  ASSERT_TRUE(PumpUntil([] { return RowIp(kId3) == "127.0.0.9"; }, 4000)) << RowIp(kId3);
  EXPECT_EQ(boards_->AnnouncedIp(2), "127.0.0.9");
  // The scan's later discoveries change nothing.
  PumpUntil([] { return false; }, 600);
  EXPECT_EQ(RowIp(kId3), "127.0.0.9");
  Qlp_Bind(nullptr);
}

}  // namespace
