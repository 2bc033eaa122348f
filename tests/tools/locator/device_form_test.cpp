// The main window over the fake library: scans, the list, the actions and Auto IP.

#include <array>
#include <cstdio>

#include "platform/ui/window.h"
#include "tests/tools/locator/locator_fixture.h"

namespace {

using namespace loctest;

class DeviceFormTest : public LocatorTest {};

TEST_F(DeviceFormTest, ShowingTheWindowScansFiveTimesOverTwoSeconds) {
  const std::int64_t start = plat::ui::NowMs();
  Start();
  EXPECT_EQ(DeviceForm->caption(), "locator");
  ASSERT_NE(fake::L().callback, nullptr);
  EXPECT_EQ(fake::L().debug, 0);
  EXPECT_TRUE(DeviceForm->ProgressBar1->visible());
  plat::ui::AdvanceTime(1999);
  EXPECT_TRUE(DeviceForm->ProgressBar1->visible());
  EXPECT_EQ(DeviceForm->ProgressBar1->position(), 15);
  plat::ui::AdvanceTime(1);  // the 16th tick of 125 ms
  EXPECT_FALSE(DeviceForm->ProgressBar1->visible());
  plat::ui::AdvanceTime(5000);
  std::vector<std::int64_t> at;
  for (std::int64_t t : fake::L().discoveries) at.push_back(t - start);
  EXPECT_EQ(at, (std::vector<std::int64_t>{0, 500, 1000, 1500, 2000}));
  EXPECT_FALSE(DeviceForm->QLPInterface1->Timer1.enabled());
}

TEST_F(DeviceFormTest, OneRowPerIdWithItsColumnsAndReachability) {
  fake::L().ping_answers["127.0.0.4"] = false;
  Start();
  fake::Announce(kIdA, "127.0.0.2", "STAGE LEFT", "NEX IO 16", "lo");
  fake::Announce(kIdA, "127.0.0.2", "STAGE LEFT", "NEX IO 16", "lo");
  fake::Announce(kIdB, "127.0.0.4", "MONITORS", "NEX OUT 16", "eth1");
  plat::ui::AdvanceTime(600);
  fake::Announce(kIdB, "127.0.0.4", "MONITORS", "NEX OUT 16", "eth1");  // a later discovery's answer
  ASSERT_EQ(DeviceForm->DeviceList->Count(), 2);
  EXPECT_EQ(fake::L().pings, (std::vector<std::string>{"127.0.0.2", "127.0.0.4"}));  // once per row
  const plat::ui::ListItem& a = DeviceForm->DeviceList->Item(1);
  EXPECT_EQ(a.caption, "STAGE LEFT");
  EXPECT_EQ(a.sub_items, (std::vector<std::string>{"NEX IO 16", "127.0.0.2", kIdA, "lo"}));
  EXPECT_EQ(a.image_index, -1);
  const plat::ui::ListItem& b = DeviceForm->DeviceList->Item(0);  // sorted by name
  EXPECT_EQ(b.caption, "MONITORS");
  EXPECT_EQ(b.image_index, kImageUnreachable);
  // The board answers from a new address (it took one since): its row follows, and is
  // checked there.
  fake::L().ping_answers["127.0.0.9"] = true;
  fake::Announce(kIdB, "127.0.0.9", "MONITORS", "NEX OUT 16", "eth1");
  ASSERT_EQ(DeviceForm->DeviceList->Count(), 2);
  EXPECT_EQ(DeviceForm->DeviceList->Item(0).sub_items,
            (std::vector<std::string>{"NEX OUT 16", "127.0.0.9", kIdB, "eth1"}));
  EXPECT_EQ(DeviceForm->DeviceList->Item(0).image_index, -1);
  EXPECT_EQ(fake::L().pings.back(), "127.0.0.9");
  const auto& columns = DeviceForm->DeviceList->columns;
  ASSERT_EQ(columns.size(), 5u);
  const std::pair<const char*, int> expected[] = {{"Name", 120}, {"Type", 170}, {"IP Address", 100}, {"ID", 120}, {"Interface", 100}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(columns[i].caption, expected[i].first);
    EXPECT_EQ(columns[i].width, expected[i].second);
  }
}

TEST_F(DeviceFormTest, RowsShowCheckingUntilTheirPingAnswers) {
  // A chatty network: twenty IDs announced for an address that never answers, and one board
  // that does. Every row is listed at once, the pings answer later.
  fake::L().ping_answers["127.0.0.9"] = false;
  fake::L().hold_pings = true;
  Start();
  for (int i = 0; i < 20; ++i) {
    char id[32];
    std::snprintf(id, sizeof id, "00-50-C2-1A-00-00-02-%02X", i);
    fake::Announce(id, "127.0.0.9", "GHOST " + std::to_string(i));
  }
  fake::Announce(kIdA, "127.0.0.2", "STAGE LEFT");
  ASSERT_EQ(DeviceForm->DeviceList->Count(), 21);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(DeviceForm->DeviceList->Item(i).image_index, kImageChecking) << i;
  SelectId(kIdA);
  Idle();
  EXPECT_FALSE(DeviceForm->AutoIPAction.enabled()) << "not known to be unreachable yet";
  SelectId("00-50-C2-1A-00-00-02-00");
  Idle();
  EXPECT_FALSE(DeviceForm->AutoIPAction.enabled());

  fake::AnswerPings();
  for (int i = 0; i < 21; ++i) {
    const plat::ui::ListItem& row = DeviceForm->DeviceList->Item(i);
    EXPECT_EQ(row.image_index, row.Text(3) == kIdA ? -1 : kImageUnreachable) << row.caption;
  }
  Idle();
  EXPECT_TRUE(DeviceForm->AutoIPAction.enabled());

  // An answer for a list that was cleared by a new scan changes nothing of the new rows.
  DeviceForm->ScanAction.Execute();
  fake::Announce(kIdA, "127.0.0.2", "STAGE LEFT");
  fake::L().held_pings.insert(fake::L().held_pings.begin(), "127.0.0.9");
  fake::AnswerPings();
  EXPECT_EQ(DeviceForm->DeviceList->Item(0).image_index, -1);
}

TEST_F(DeviceFormTest, ARescanSelectsThePreviousBoardElseTheFirstAnnounced) {
  Start();
  fake::Announce(kIdB, "127.0.0.3", "B");
  fake::Announce(kIdA, "127.0.0.2", "A");
  EXPECT_EQ(SelectedId(), kIdB);  // the first announced, though listed second
  SelectId(kIdA);
  DeviceForm->ScanAction.Execute();
  EXPECT_EQ(DeviceForm->preferred_id(), kIdA);
  EXPECT_EQ(DeviceForm->DeviceList->Count(), 0);
  fake::Announce(kIdC, "127.0.0.4", "C");
  EXPECT_EQ(SelectedId(), kIdC);  // until the preferred one comes
  fake::Announce(kIdA, "127.0.0.2", "A");
  EXPECT_EQ(SelectedId(), kIdA);
  fake::Announce(kIdB, "127.0.0.3", "B");
  EXPECT_EQ(SelectedId(), kIdA);
  // Gone from the network: the first announced is selected.
  DeviceForm->ScanAction.Execute();
  fake::Announce(kIdB, "127.0.0.3", "B");
  fake::Announce(kIdC, "127.0.0.4", "C");
  EXPECT_EQ(SelectedId(), kIdB);
}

TEST_F(DeviceFormTest, ActionsFollowTheSelectionAndReachability) {
  fake::L().ping_answers["127.0.0.4"] = false;
  Start();
  using State = std::array<bool, 4>;  // Configure, Upgrade, Web, Auto IP
  auto state = [] {
    Idle();
    EXPECT_TRUE(DeviceForm->ScanAction.enabled());
    EXPECT_TRUE(DeviceForm->ExitAction.enabled());
    return State{DeviceForm->ConfigureAction.enabled(), DeviceForm->UpgradeAction.enabled(),
                 DeviceForm->WebAction.enabled(), DeviceForm->AutoIPAction.enabled()};
  };
  EXPECT_EQ(state(), (State{false, false, false, false}));
  fake::Announce(kIdA, "127.0.0.2", "A");
  EXPECT_EQ(state(), (State{true, true, true, false}));
  fake::Announce(kIdB, "127.0.0.4", "B");
  SelectId(kIdB);
  EXPECT_EQ(state(), (State{true, true, true, true}));
  // The toolbar's buttons follow their actions.
  for (const auto* b : DeviceForm->ToolBar1->items()) {
    if (b->caption() == "Auto IP") {
      EXPECT_TRUE(b->enabled());
    }
  }
  DeviceForm->ScanAction.Execute();
  EXPECT_EQ(state(), (State{false, false, false, false}));
  for (const auto* b : DeviceForm->ToolBar1->items()) {
    if (b->caption() != "Scan" && b->caption() != "Website") {
      EXPECT_FALSE(b->enabled()) << b->caption();
    }
  }
}

TEST_F(DeviceFormTest, ActionStatesAreRefreshedByTheLoopWhenIdle) {
  Start();
  fake::Announce(kIdA, "127.0.0.2", "A");
  EXPECT_FALSE(DeviceForm->ConfigureAction.enabled());  // not yet: nothing ran idle
  plat::ui::SetIdleHandler([] {
    plat::ui::Terminate(0);
    return true;
  });
  plat::ui::Run();
  plat::ui::ClearIdleHandler();
  EXPECT_TRUE(DeviceForm->ConfigureAction.enabled());
}

TEST_F(DeviceFormTest, ToolbarAndMenus) {
  Start();
  std::vector<std::pair<std::string, std::string>> buttons;
  for (const auto* b : DeviceForm->ToolBar1->items()) buttons.emplace_back(b->caption(), b->hint);
  EXPECT_EQ(buttons, (std::vector<std::pair<std::string, std::string>>{
                         {"Scan", "Scan for devices"},
                         {"Configure", "Configure network settings"},
                         {"Upgrade", ""},
                         {"Web", "Load the web configuration interface"},
                         {"Auto IP", "Automatically set the IP address of the device"},
                         {"Website", "About the application"}}));
  EXPECT_FALSE(DeviceForm->ToolBar1->items()[3]->visible());  // Web is hidden
  // The hint of the button under the mouse shows in the status bar.
  const locator::IconToolButton* scan = DeviceForm->ToolBar1->items()[0];
  const plat::ui::Rect r = scan->RectInWindow();
  plat::ui::InjectMouseMove(plat::ui::ClientToScreen(DeviceForm->ToolBar1->Handle(),
                                                     plat::ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  plat::ui::ProcessMessages();
  EXPECT_EQ(DeviceForm->StatusBar1->simple_text, "Scan for devices");
  // Ctrl+S scans.
  const std::size_t before = fake::L().discoveries.size();
  plat::ui::SetKeyDown(plat::ui::key::kControl, true);
  plat::ui::InjectKey('S');
  plat::ui::ProcessMessages();
  plat::ui::SetKeyDown(plat::ui::key::kControl, false);
  EXPECT_EQ(fake::L().discoveries.size(), before + 1);
  EXPECT_EQ(DeviceForm->constraints.min_width, 300);
  EXPECT_EQ(DeviceForm->constraints.min_height, 200);
}

// ---- Auto IP ----

TEST_F(DeviceFormTest, AutoIpSetsTheProposedFixedAddressAndScansAgainOnceTheBoardHasIt) {
  fake::L().ping_answers["0.0.0.0"] = false;
  Start(true);
  fake::Announce(kIdA, "0.0.0.0", "NEW BOARD", "NEX IO", "eth7");
  Idle();
  ASSERT_TRUE(DeviceForm->AutoIPAction.enabled());
  plat::ui::AdvanceTime(2000);  // the first scan's discoveries are over
  const std::size_t scans = fake::L().discoveries.size();
  DeviceForm->AutoIPAction.Execute();
  EXPECT_EQ(fake::L().choose, std::vector<std::string>{"eth7"});
  EXPECT_EQ(fake::L().set_ip, (std::vector<fake::SetIpCall>{{kIdA, "127.0.0.5", "255.0.0.0", "0.0.0.0", 0}}));
  EXPECT_EQ(LogLines().back(), std::string("Auto IP: ") + kIdA + " set to 127.0.0.5 / 255.0.0.0");
  // The board takes the address once it has acknowledged it: the rescan (no wait dialog)
  // comes then, and lists what the board answers with from there on.
  EXPECT_EQ(fake::L().discoveries.size(), scans) << "a scan before the board has its new address";
  fake::AckIp(kIdB, "127.0.0.7");  // another board's: not this one's
  EXPECT_EQ(fake::L().discoveries.size(), scans);
  fake::AckIp(kIdA, "127.0.0.5");
  EXPECT_EQ(fake::L().discoveries.size(), scans + 1);
  EXPECT_EQ(DeviceForm->DeviceList->Count(), 0);
  fake::Announce(kIdA, "127.0.0.5", "NEW BOARD", "NEX IO", "eth7");
  ASSERT_EQ(DeviceForm->DeviceList->Count(), 1);
  EXPECT_EQ(DeviceForm->DeviceList->Item(0).Text(2), "127.0.0.5");
  plat::ui::AdvanceTime(3000);  // no second scan for the same change
  EXPECT_EQ(fake::L().discoveries.size(), scans + 5);

  // Where the system sends no ICMP echo, only boards were asked: the operator is told. A
  // board that never acknowledges is scanned for after the wait the IP dialog gives it.
  DeviceForm->ScanExecute();
  plat::ui::AdvanceTime(2500);
  fake::Announce(kIdA, "0.0.0.0", "NEW BOARD", "NEX IO", "eth7");
  fake::L().choose_result = 2;
  plat::ui::ScriptMessageBoxAnswers({plat::ui::MsgResult::Ok});
  const std::size_t before = fake::L().discoveries.size();
  DeviceForm->AutoIPAction.Execute();
  const auto boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Only boards were checked at 127.0.0.5"), std::string::npos) << boxes[0];
  EXPECT_EQ(fake::L().set_ip.size(), 2u);
  plat::ui::AdvanceTime(2999);
  EXPECT_EQ(fake::L().discoveries.size(), before);
  plat::ui::AdvanceTime(1);
  EXPECT_EQ(fake::L().discoveries.size(), before + 1);
  plat::ui::AdvanceTime(2500);
  const std::size_t after = fake::L().discoveries.size();

  // Nothing proposed: nothing set, no scan.
  fake::Announce(kIdA, "0.0.0.0", "NEW BOARD", "NEX IO", "eth7");
  fake::L().choose_result = 0;
  DeviceForm->AutoIPAction.Execute();
  plat::ui::AdvanceTime(5000);
  EXPECT_EQ(fake::L().set_ip.size(), 2u);
  EXPECT_EQ(fake::L().discoveries.size(), after);
}

}  // namespace
