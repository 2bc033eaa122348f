// deskora's kavi binding, forwarders and link watch, against kavi.so in a run tree of its
// own (over io32.so's simulated interface), and against kavi.so relinked without an entry.

#include "deskora/engine/kavi_link.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "kavi/binding/kavi_binding.h"
#include "deskora/engine/boards.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/model/console_state.h"
#include "deskora/model/effect_blocks.h"
#include "deskora/model/system_config.h"
#include "tests/support/scripted_operator.h"
#include "deskora/app/startup.h"
#include "platform/io32/io32.h"
#include "platform/sys/dynlib.h"
#include "platform/ui/message_box_script.h"
#include "tests/kavi/run_tree.h"
#include "tests/support/call_record.h"

namespace {

namespace fs = std::filesystem;

// The binding's plain boxes and the console's reset notices since the last call.
std::vector<std::string> Messages() {
  std::vector<std::string> texts;
  for (const auto& box : plat::ui::TakeShownMessageBoxes()) texts.push_back(box.text);
  for (const auto& call : msgbox_seam::CallsNamed("MsgBox_Reset")) texts.push_back(call.substr(sizeof "MsgBox_Reset"));
  msgbox_seam::Reset();
  return texts;
}

class KaviLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() /
           ("kavi_link_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "kavi");
    fs::create_directories(root / "DESKORA");
    old_cwd = fs::current_path();
    fs::current_path(root / "DESKORA");
    Kavi_SystemRecord() = Kavi_System_Record{};
    KaviLink_ResetForTest();
    call_record::Reset();
    SysCfg_Block() = SystemConfig{};
    State_Block() = ConsoleState{};
    Boards_ResetForTest();
    HwSync_ResetForTest();
    Messages();
  }
  void TearDown() override {
    fs::current_path(old_cwd);
    fs::remove_all(root);
    Messages();
  }
  // kavi.so (or `kavi`) over io32.so's simulated interface configured by `sim`.
  void InstallKavi(const std::string& sim, const fs::path& kavi = "") {
    kavi_test::CopyFromRunTree(root / "kavi", {"io32.so", "io32sim.so"});
    if (kavi.empty()) {
      kavi_test::CopyFromRunTree(root / "kavi", {"kavi.so"});
    } else {
      fs::copy_file(kavi, root / "kavi" / "kavi.so");
    }
    std::ofstream(root / "kavi" / "io32.cfg") << "backend sim\nsim rack.sim\n";
    std::ofstream(root / "kavi" / "rack.sim") << sim;
  }
  void Sim(const char* lines) {
    auto io32 = kavi_test::Load(root / "kavi" / "io32.so");
    ASSERT_EQ(kavi_test::Need<Io32_SimControl_Fn>(io32, "Io32_SimControl")(lines), 0);
  }
  // A started link over a rack with an effects board in slot 3, read as such.
  void StartWithAnEffectsBoardIn3() {
    InstallKavi("present yes\nwt64 7 2 0x41\neffects 3 rk8\n");
    ASSERT_EQ(Kavi_Bind(&Kavi_SystemRecord()), 0);
    Startup_SetDoneForTests(true);
    Timer_Set(kTimerLinkCheck, 0);
    Timer_Set(kTimerLinkSettle, -1);
    Passes(4200);
    ASSERT_EQ(Kavi_SystemRecord().racks[0].slots[3].board_type, BOARD_RK8);
  }
  // Main-loop passes over `ms` of tick time.
  void Passes(int ms) {
    for (int t = 0; t < ms / kTickMs; ++t) {
      Timer_Tick();
      KaviLink_Watchdog();
    }
  }

  fs::path root, old_cwd;
};

TEST_F(KaviLinkTest, BindsEveryEntryOfKavi) {
  InstallKavi("present no\n");
  ASSERT_EQ(Kavi_Bind(&Kavi_SystemRecord()), 0);
  EXPECT_TRUE(Messages().empty());
  const auto& table = Kavi_SystemRecord().table;
  int bound = 0;
  for (int p = 0; p < KAVI_TABLE_ENTRIES; ++p) bound += table.entry[p] != nullptr;
  EXPECT_EQ(bound, 89);
  EXPECT_EQ(table.entry[69], nullptr);
  auto kavi = kavi_test::Load(root / "kavi" / "kavi.so");
  for (const KaviBindingEntry& e : kKaviBindingOrder) {
    EXPECT_EQ(reinterpret_cast<void*>(table.entry[e.position]), kavi.Find(e.name)) << e.name;
  }
  // The forwarders reach kavi: the status is kavi's own.
  status_kavi_put(kKaviOffLine);
  EXPECT_EQ(status_kavi(), kKaviOffLine);
  EXPECT_EQ(VersionDLL(), "12.0.0.0");
}

TEST_F(KaviLinkTest, MissingLibraryLeavesASafeTable) {
  EXPECT_EQ(Kavi_Bind(&Kavi_SystemRecord()), -1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"kavi.dll not found"});
  EXPECT_EQ(status_kavi(), kKaviNoSystem);
  const auto& table = Kavi_SystemRecord().table;
  EXPECT_EQ(reinterpret_cast<Kavi_Reco_Fn>(table.entry[KAVI_POS_RECO])(), 0);
  EXPECT_EQ(reinterpret_cast<Kavi_QB8plug_Fn>(table.entry[KAVI_POS_QB8_PLUG])(0, 0, 0, 0, "x", 0), -1);
  reinterpret_cast<Kavi_InitRK8_Fn>(table.entry[KAVI_POS_INIT_RK8])(0, 1);
  EXPECT_EQ(LecRap(99), 0);
  EXPECT_EQ(VersionDLL(), "");
  Kavi_SystemRecord() = Kavi_System_Record{};  // never bound
  EXPECT_EQ(VersionDLL(), "");
}

TEST_F(KaviLinkTest, AnEntryMissingLeavesNoSystem) {
  // kavi itself, relinked without one export, over a board that would answer LOCAL.
  InstallKavi("present yes\nwt64 3 2 0x41\n", KAVI_WITHOUT_QB8TEST);
  EXPECT_EQ(Kavi_Bind(&Kavi_SystemRecord()), -1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"QB8test missing in kavi.dll"});
  auto partial = kavi_test::Load(root / "kavi" / "kavi.so");
  ASSERT_EQ(partial.Find("QB8test"), nullptr);
  const auto& table = Kavi_SystemRecord().table;
  for (const KaviBindingEntry& e : kKaviBindingOrder) {
    EXPECT_NE(reinterpret_cast<void*>(table.entry[e.position]), partial.Find(e.name)) << e.name;
    EXPECT_NE(table.entry[e.position], nullptr) << e.name;
  }
  EXPECT_EQ(reinterpret_cast<Kavi_QB8test_Fn>(table.entry[KAVI_POS_QB8_TEST])(0, 0), 0);
  EXPECT_EQ(status_kavi(), kKaviNoSystem);
  // The link watch leaves it there: no version read, no status put.
  Timer_Set(kTimerLinkCheck, 0);
  Timer_Set(kTimerLinkSettle, -1);
  Passes(5000);
  EXPECT_EQ(status_kavi(), kKaviNoSystem);
  EXPECT_EQ(Boards_GetVersion(KAVI_SLOT_CONTROL, 0, 0), 0) << "no version read";
  EXPECT_TRUE(Messages().empty());
}

TEST_F(KaviLinkTest, ProbeNeedsFiveOfSixEchoesForMaster) {
  InstallKavi("present yes\nwt64 3 2 0x41\npartner master\n");
  ASSERT_EQ(Kavi_Bind(&Kavi_SystemRecord()), 0);
  // The probe's first two reads are discarded; the misses after them hit its six echoes.
  for (const auto& [wrong_echoes, status] : {std::pair{0, kKaviMaster}, {1, kKaviMaster},
                                             {2, kKaviSlave}, {6, kKaviSlave}}) {
    Sim(("fault probe_miss " + std::to_string(2 + wrong_echoes)).c_str());
    KaviLink_Connect();
    EXPECT_EQ(status_kavi(), status) << wrong_echoes << " wrong echoes";
  }
}

TEST_F(KaviLinkTest, NoPortAccessWithoutAParallelPort) {
  InstallKavi("present yes\nwt64 3 2 0x41\n");
  ASSERT_EQ(Kavi_Bind(&Kavi_SystemRecord()), 0);
  SysCfg_Set(kSettingParallelPort, 255);
  Timer_Set(kTimerLinkCheck, 0);
  KaviLink_Watchdog();
  EXPECT_EQ(status_kavi(), kKaviInit);
  EXPECT_EQ(Boards_GetVersion(KAVI_SLOT_CONTROL, 0, 0), 0) << "no version read";
}

TEST_F(KaviLinkTest, WatchdogFollowsTheLinkAndResynchronisesOnce) {
  InstallKavi("present no\nwt64 3 2 0x41\n");
  ASSERT_EQ(Kavi_Bind(&Kavi_SystemRecord()), 0);
  Timer_Set(kTimerLinkCheck, 0);
  Timer_Set(kTimerLinkSettle, -1);
  KaviLink_Watchdog();
  EXPECT_EQ(status_kavi(), kKaviNoSystem);
  // Still no system when the settle time is over: no notice.
  Passes(3100);
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(HwSync_ResendPending());

  Sim("present yes\n");
  Passes(1100);
  EXPECT_EQ(status_kavi(), kKaviLocal);
  EXPECT_TRUE(Messages().empty());
  Passes(3100);
  EXPECT_EQ(Messages(), std::vector<std::string>{"KAVI STATUS"});
  // The control board's versions, then the boards read and a resend asked for.
  EXPECT_EQ(Boards_GetVersion(KAVI_SLOT_CONTROL, 0, 0), 3);
  EXPECT_EQ(Boards_GetVersion(KAVI_SLOT_CONTROL, 1, 0), 2);
  EXPECT_EQ(State_GetAt(StateKey::BoardTable, KAVI_SLOT_CONTROL, 0, 0), BOARD_WT64);
  EXPECT_TRUE(HwSync_ResendPending());
  HwSync_ResetForTest();

  Sim("partner master\n");
  Passes(110);
  EXPECT_EQ(status_kavi(), kKaviMaster);
  // Gone again before the settle time is over: nothing follows.
  Sim("present no\n");
  Passes(1100);
  EXPECT_EQ(status_kavi(), kKaviNoSystem);
  Passes(3100);
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(HwSync_ResendPending());
}

TEST_F(KaviLinkTest, ADspReadWithAWrongVersionIsAskedAgainUntilItAnswersRight) {
  InstallKavi("present yes\nwt64 7 2 0x41\ndsp id 22 version 3.1.0\n");
  ASSERT_EQ(Kavi_Bind(&Kavi_SystemRecord()), 0);
  Startup_SetDoneForTests(true);
  Timer_Set(kTimerLinkCheck, 0);
  Timer_Set(kTimerLinkSettle, -1);
  Passes(4200);
  ASSERT_TRUE(Boards_HasDspBoard());
  EXPECT_EQ(Boards_GetVersion(KAVI_SLOT_DSP, 0, 0), 3);
  Messages();
  HwSync_ResetForTest();
  // Asked again each second: still wrong, nothing follows.
  Passes(2200);
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(HwSync_ResendPending());
  // Right: the boards are read again and everything is sent again, as after the link's return.
  Sim("dsp version 4.2.25\n");
  Passes(1100);
  EXPECT_EQ(Boards_GetVersion(KAVI_SLOT_DSP, 0, 0), 4);
  EXPECT_EQ(Messages(), std::vector<std::string>{"KAVI STATUS"});
  EXPECT_TRUE(HwSync_ResendPending());
  HwSync_ResetForTest();
  Passes(2200);
  EXPECT_TRUE(Messages().empty()) << "a right version is not read again";
  EXPECT_FALSE(HwSync_ResendPending());
}

TEST_F(KaviLinkTest, AnEffectsBoardBackIsReadAgainAndGetsEverythingOnce) {
  ASSERT_NO_FATAL_FAILURE(StartWithAnEffectsBoardIn3());
  Messages();
  HwSync_ResetForTest();
  Passes(2200);
  EXPECT_FALSE(HwSync_ResendPending()) << "a board that answers";
  Sim("effects 3 absent\n");
  Passes(2200);
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(HwSync_ResendPending()) << "a board away gets nothing";
  Sim("effects 3 rk8\n");
  Passes(1100);
  EXPECT_EQ(Messages(), std::vector<std::string>{"KAVI STATUS"});
  EXPECT_TRUE(HwSync_ResendPending());
  EXPECT_NE(HwSync_GetEffectsResync(), 0) << "the plug-ins placed and sent again";
  EXPECT_EQ(Kavi_SystemRecord().racks[0].slots[3].board_type, BOARD_RK8);
  HwSync_ResetForTest();
  Passes(2200);
  EXPECT_TRUE(Messages().empty()) << "once";
  EXPECT_FALSE(HwSync_ResendPending());
}

// An effects board away when the boards are read is read as an empty slot: the slots that
// held one, or that the show names plug-ins on, are asked in turn, and a board that answers
// there is read and gets everything; a slot neither held nor named is left to the readings.
TEST_F(KaviLinkTest, AnEffectsBoardAwayAtAReadingIsDrivenWhenItComes) {
  ASSERT_NO_FATAL_FAILURE(StartWithAnEffectsBoardIn3());
  FxSlot_SetName(5 * 8 + 2, 1, "Stereon");
  // Away at a reading: slot 3 reads empty.
  Sim("effects 3 absent\n");
  Boards_ReadConfiguration();
  ASSERT_EQ(Kavi_SystemRecord().racks[0].slots[3].board_type, BOARD_EMPTY);
  Messages();
  HwSync_ResetForTest();
  Passes(3300);
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(HwSync_ResendPending()) << "empty slots asked, nothing there";
  struct Case {
    int slot;
    const char* back;
  };
  for (const Case c : {Case{3, "effects 3 rk8\n"}, Case{5, "effects 5 qb8zr\n"}}) {
    SCOPED_TRACE(c.slot);
    Sim(c.back);
    // Asked in turn with the other watched slot: within two passes.
    Passes(2200);
    EXPECT_EQ(Messages(), std::vector<std::string>{"KAVI STATUS"});
    EXPECT_TRUE(HwSync_ResendPending());
    EXPECT_NE(HwSync_GetEffectsResync(), 0) << "the plug-ins placed and sent";
    EXPECT_NE(Kavi_SystemRecord().racks[0].slots[c.slot].board_type, BOARD_EMPTY);
    HwSync_ResetForTest();
  }
  Sim("effects 6 rk8\n");
  Passes(3300);
  EXPECT_TRUE(Messages().empty()) << "a slot never held nor named is not asked";
  EXPECT_FALSE(HwSync_ResendPending());
  EXPECT_EQ(Kavi_SystemRecord().racks[0].slots[6].board_type, BOARD_EMPTY);
}

TEST_F(KaviLinkTest, DuringStartUpTheWatchdogLeavesTheResynchronisationToIt) {
  InstallKavi("present yes\nwt64 3 2 0x41\n");
  ASSERT_EQ(Kavi_Bind(&Kavi_SystemRecord()), 0);
  Startup_SetDoneForTests(false);
  Timer_Set(kTimerLinkCheck, 0);
  Timer_Set(kTimerLinkSettle, -1);
  Passes(4200);
  EXPECT_EQ(status_kavi(), kKaviLocal);
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(HwSync_ResendPending());
}

}  // namespace
