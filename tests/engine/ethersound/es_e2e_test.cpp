// The EtherSound link through kavi.so and io32.so's simulated network in a run tree of the
// test's own: the cores connect turn by turn, and one taken off the network at run time
// drops and comes back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "deskora/engine/boards.h"
#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/screens/screens.h"
#include "platform/io32/io32.h"
#include "tests/engine/ethersound/es_link_fixture.h"
#include "tests/kavi/run_tree.h"
#include "tests/support/call_record.h"

namespace es_test {
namespace {

namespace fs = std::filesystem;

// Builds a temporary tree with copies of the libraries, their configuration and a DESKORA
// directory, which becomes the current one, so that relative paths resolve inside the tree. The
// test binds the system record first and then moves the link only by exchanges, while Sim changes
// the network by handing text lines to the control function of the tree's own io32.so. The link's
// state, the system record, the settings root and the current directory outlive a test, so
// TearDown puts each back and leaves the tree before deleting it.
class EsRunTreeTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    root = fs::temp_directory_path() / ("es_e2e_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "DESKORA");
    kavi_test::CopyFromRunTree(root / "kavi", {"kavi.so", "io32.so", "io32sim.so"});
    std::ofstream(root / "kavi" / "io32.cfg") << "backend sim\nsim network.sim\n";
    std::ofstream(root / "kavi" / "network.sim") << "wt64 7 2 0x41\n" << kNetwork;
    old_cwd = fs::current_path();
    fs::current_path(root / "DESKORA");
    plat::sys::SetSettingsRoot(root / "config");
    ASSERT_TRUE(WriteUnlockSettings());
    call_record::Reset();
    EsLink_ResetForTest();
    State_Set(StateKey::PageCount, 1);
    State_Set(StateKey::CurrentPage, 0);
    Screen_SetStateForTests({2, 0, 2});
  }
  void TearDown() override {
    EsLink_ResetForTest();
    // Drops what Kavi_Bind filled in for this tree, so that the next test does not start with a
    // record bound to it.
    Kavi_SystemRecord() = Kavi_System_Record{};
    plat::sys::SetSettingsRoot("");
    fs::current_path(old_cwd);
    fs::remove_all(root);
    ModelTest::TearDown();
  }
  void Sim(const char* lines) {
    auto io32 = kavi_test::Load(root / "kavi" / "io32.so");
    ASSERT_EQ(kavi_test::Need<Io32_SimControl_Fn>(io32, "Io32_SimControl")(lines), 0);
  }

  fs::path root, old_cwd;
};

TEST_F(EsRunTreeTest, CoresConnectThroughTheLibrariesAndFollowTheNetwork) {
  ASSERT_EQ(Kavi_Bind(&Kavi_SystemRecord()), 0);
  status_kavi_put(kKaviLocal);
  Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_DSP;
  EsLink_SetUnitVersion(0, 4, 2);
  SysCfg_Set(41, 1);
  for (int c = 0; c < 4; ++c) SetMac(c, CoreMac(c));
  for (int turn = 0; turn < 4; ++turn) {
    EsRemote_Exchange();
    for (int c = 0; c < 4; ++c) EXPECT_EQ(Core_GetState(c), c <= turn ? 3 : 0) << "turn " << turn << " core " << c;
  }
  EXPECT_EQ(EsRemote_DeviceList().count, 4);
  EXPECT_EQ(EsLink_UnitVersion(2, 0), 4);
  // Unit 3 is core2, whose firmware 0x0031 is read by its low two nibbles as 3 and 1.
  EXPECT_EQ(EsLink_UnitVersion(3, 1), 1);
  // The same configuration line that a rehearsal sends through its control tool.
  Sim("es_device core3 absent");
  // Four exchanges give each core one turn, so the third core's turn is among them wherever the
  // round robin stands.
  for (int c = 0; c < 4; ++c) EsRemote_Exchange();
  EXPECT_EQ(Core_GetState(2), 0);
  EXPECT_EQ(Core_GetState(1), 3);
  Sim("es_device core3 present");
  for (int c = 0; c < 4; ++c) EsRemote_Exchange();
  EXPECT_EQ(Core_GetState(2), 3);
}

}  // namespace
}  // namespace es_test
