// Meters end to end: kavi.so over io32.so's simulated interface board, in a run tree of the
// test's own; the values set in the board's link meters and DSP tables reach the meters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "deskora/engine/boards.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/engine/meters.h"
#include "deskora/model/console_state.h"
#include "deskora/model/system_config.h"
#include "deskora/screens/screens.h"
#include "platform/io32/io32.h"
#include "platform/ui/message_box_script.h"
#include "tests/kavi/run_tree.h"
#include "tests/support/call_record.h"

namespace {

namespace fs = std::filesystem;

// Runs the meters against the real kavi.so and io32.so with only the interface board simulated.
// SetUp makes a private tree and empties the engine's shared state; Start copies the libraries,
// writes the board script and connects; Sim then alters the running board. Start has to come
// before Sim, which loads the copy of io32.so that Start placed. A test scripts values, calls
// Meter_Acquire and compares Meter_Tables with the same conversions the engine applies.
class MetersEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() / ("meters_e2e_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "kavi");
    fs::create_directories(root_ / "DESKORA");
    old_cwd_ = fs::current_path();
    fs::current_path(root_ / "DESKORA");
    Kavi_SystemRecord() = Kavi_System_Record{};
    KaviLink_ResetForTest();
    call_record::Reset();
    SysCfg_Block() = SystemConfig{};
    State_Block() = ConsoleState{};
    Boards_ResetForTest();
    HwSync_ResetForTest();
    Meter_ResetForTest();
    Meter_ReadAllTablesForTest(true);
    Screen_SetStateForTests({kScreenHelp, 0, kScreenHelp});
  }
  void TearDown() override {
    Kavi_SystemRecord() = Kavi_System_Record{};
    // The process has to leave the tree before it is removed, or the next test would begin in a
    // deleted directory.
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
    plat::ui::TakeShownMessageBoxes();
  }
  void Start(const std::string& sim) {
    kavi_test::CopyFromRunTree(root_ / "kavi", {"kavi.so", "io32.so", "io32sim.so"});
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete on disk before Kavi_Bind runs.
    std::ofstream(root_ / "kavi" / "io32.cfg") << "backend sim\nsim rack.sim\n";
    std::ofstream(root_ / "kavi" / "rack.sim") << sim;
    ASSERT_EQ(Kavi_Bind(&Kavi_SystemRecord()), 0);
    KaviLink_Connect();
    ASSERT_EQ(status_kavi(), kKaviLocal);
    // Without a DSP board in this slot an acquisition reads nothing and every meter stands empty.
    Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_DSP;
  }
  void Sim(const char* lines) {
    auto io32 = kavi_test::Load(root_ / "kavi" / "io32.so");
    ASSERT_EQ(kavi_test::Need<Io32_SimControl_Fn>(io32, "Io32_SimControl")(lines), 0);
  }

  fs::path root_, old_cwd_;
};

TEST_F(MetersEndToEnd, BoardValuesArriveInTheMeterTables) {
  // Link meters from 64 up are outputs, so 70 arrives as output 6. A dsp_table line names the
  // table, the first entry and then consecutive values. Line reductions are taken from entry 120
  // on, so entry 128 of table 3 lands at position 8.
  Start(
      "present yes\nwt64 3 2 0x41\ndsp id 22 version 4.2.25\n"
      "link_meter 0 200\nlink_meter 63 255\nlink_meter 64 255\nlink_meter 70 100\n"
      "dsp_table 6 0 180 150\n"
      "dsp_table 0 0 120\ndsp_table 0 103 160\n"
      "dsp_table 3 128 100\n"
      "dsp_table 4 0 140\ndsp_table 4 49 170\n");
  Meter_Acquire();
  const MeterTables& t = Meter_Tables();
  EXPECT_EQ(t.meters[0].level, Meter_LinkToCode(200)) << "a rising input jumps";
  EXPECT_EQ(t.link_inputs[63], 255);
  EXPECT_EQ(t.link_outputs[0], 255);
  EXPECT_EQ(t.link_outputs[6], Meter_LinkToCode(100));
  EXPECT_EQ(t.selector[0], Meter_DspLevelToCode(180));
  EXPECT_EQ(t.selector[1], Meter_DspLevelToCode(150));
  EXPECT_EQ(t.object_levels[0], Meter_DspLevelToCode(120));
  EXPECT_EQ(t.object_levels[103], Meter_DspLevelToCode(160));
  EXPECT_EQ(t.line_reduction[8], Meter_DspReductionToCode(100));
  EXPECT_EQ(t.mix_levels[0], Meter_DspLevelToCode(140));
  EXPECT_EQ(t.mix_levels[49], Meter_DspLevelToCode(170));

  // The generator's ramp moves the meters from one acquisition to the next.
  Sim("meter_ramp 5 88 180\n");
  Meter_Acquire();
  // The value is copied because t refers to the live tables, which the next acquisition
  // overwrites.
  const int before = t.selector[5];
  Meter_Acquire();
  EXPECT_NE(t.selector[5], before);
}

TEST_F(MetersEndToEnd, AnAbsentDspKeepsTheTables) {
  Start("present yes\nwt64 3 2 0x41\ndsp id 22 version 4.2.25\ndsp_table 4 0 140\n");
  Meter_Acquire();
  // This proves that a real value was stored, so the check after the DSP vanishes can tell a kept
  // table from an empty one.
  ASSERT_EQ(Meter_Tables().mix_levels[0], Meter_DspLevelToCode(140));
  Sim("dsp absent\n");
  Meter_Acquire();
  EXPECT_EQ(Meter_Tables().mix_levels[0], Meter_DspLevelToCode(140)) << "a failed request keeps its table";
}

}  // namespace
