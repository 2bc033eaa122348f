/*
 * Saves and loads the system configuration as a real file and checks both the block in memory and
 * what lands on disk. Values set in the block reach the file through SysCfg_Save and return
 * through SysCfg_Load, which answers 1 for a file it could read and 0 when the defaults took its
 * place. The calls share one block and one fader calibration, so the tests overwrite these before
 * a load to show that the load itself brought the values in.
 */
#include "deskora/app/startup.h"
#include "deskora/model/system_config_file.h"

#include <gtest/gtest.h>

#include "deskora/engine/fader_link.h"
#include "show_fixture.h"
#include "tests/support/call_record.h"

namespace {

class SystemConfigFileTest : public ShowModelTest {
 protected:
  std::filesystem::path CfgPath() const { return root_ / "FILES12J/SYSTEM.CFG"; }
};

// No SYSTEM.CFG: the first start. The defaults are in force, written at once, and some of
// them depend on whether this is the console's own PC.
TEST_F(SystemConfigFileTest, MissingFileIsTheFirstStart) {
  struct Case {
    bool console_pc;
    int surface_port, parallel_port;
  };
  for (const Case c : {Case{false, 255, 255}, Case{true, 1, 0}}) {
    // The load of the previous case wrote the file, so without this removal the second case would
    // read it back instead of being a first start.
    std::filesystem::remove(CfgPath());
    call_record::Reset();
    Embedded_SetConsolePcForTests(c.console_pc);
    // 0xEE is 238, which none of the expected defaults equals, so a setting that the load leaves
    // untouched shows up.
    SysCfg_Block().bytes.fill(0xEE);
    FaderCal_SetPoints(5, 10, 20);
    EXPECT_EQ(SysCfg_Load(2), 0);
    EXPECT_TRUE(ShownTexts().empty());
    EXPECT_EQ(ReadAll(CfgPath()).size(), 740u);
    EXPECT_EQ(SysCfg_Get(10), c.surface_port);
    EXPECT_EQ(SysCfg_Get(40), c.parallel_port);
    EXPECT_EQ(FaderCal_GetMinus15(5), kCalDefaultMinus15) << "the calibration loaded (no file: defaults)";
  }
  struct Default {
    int index, value;
  };
  // Read after the loop, so these are the values of the last case, the console's own PC. Items 10
  // and 40 differ between the cases and are checked inside the loop.
  const Default defaults[] = {{0, 0},  {1, 1},  {2, 195}, {3, 111}, {4, 0},  {12, 1}, {14, 5},  {15, 15},
                              {20, 1}, {21, 0}, {28, 1},  {29, 0},  {33, 14}, {38, 1}, {39, 1}, {41, 1},
                              {42, 0}, {44, 1}, {45, 0},  {46, 1}};
  for (const auto& d : defaults) EXPECT_EQ(SysCfg_Get(d.index), d.value) << d.index;
  // Core configurations cleared.
  for (int i = syscfg::kCoreConfigs; i < syscfg::kBytes45To46; ++i) ASSERT_EQ(SysCfg_Block().bytes[i], 0) << i;
}

TEST_F(SystemConfigFileTest, SavedConfigurationLoadsBack) {
  SysCfg_Defaults();
  SysCfg_Set(45, 120);
  SysCfg_Set(33, 20);
  SysCfg_Set(29, 2);
  CopyOptions_Fill(SysCfg_GetRecord(1), 1);
  ASSERT_EQ(SysCfg_Save(2), 1);
  // A copy by value: the live block is emptied next and the comparison needs the old bytes.
  const SystemConfig saved = SysCfg_Block();

  SysCfg_Block() = SystemConfig{};
  FaderCal_SetPoints(5, 10, 20);
  EXPECT_EQ(SysCfg_Load(2), 1);
  EXPECT_TRUE(SysCfg_Block().bytes == saved.bytes);
  EXPECT_EQ(FaderCal_GetZeroDb(5), kCalDefaultZeroDb) << "the calibration loaded";
}

// A damaged file is reported by the read, kept aside under a name no earlier one has
// (SYSTEM.BAD, then SYSTEM.BAD2) and replaced by the defaults; the operator learns that the
// settings are reset and where the old file is.
TEST_F(SystemConfigFileTest, DamagedFileIsKeptAsideAndReplacedByDefaults) {
  SysCfg_Defaults();
  SysCfg_Set(45, 50);
  ASSERT_EQ(SysCfg_Save(2), 1);
  auto first = ReadAll(CfgPath());
  // One flipped bit must be enough for the load to refuse the file. The second version differs
  // from the first in byte 11, so the two kept files can be told apart.
  first[10] ^= 4;
  auto second = first;
  second[11] ^= 1;
  const std::string reset = "SYSTEM.CFG cannot be read: the system settings are reset to their defaults. ";
  for (const auto& [damaged, kept] : {std::pair{first, "SYSTEM.BAD"}, std::pair{second, "SYSTEM.BAD2"}}) {
    WriteAll(CfgPath(), damaged);
    EXPECT_EQ(SysCfg_Load(2), 0);
    // The console's boxes first.
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{reset + "The old file is kept as " + kept,
                                                      "File read error :\n" + CfgPath().string()}));
    EXPECT_EQ(SysCfg_Get(45), 0);
    // The failed load has already written the defaults to SYSTEM.CFG, so loading again succeeds.
    EXPECT_EQ(SysCfg_Load(2), 1);
  }
  EXPECT_EQ(ReadAll(root_ / "FILES12J/SYSTEM.BAD"), first);
  EXPECT_EQ(ReadAll(root_ / "FILES12J/SYSTEM.BAD2"), second);
}

TEST_F(SystemConfigFileTest, LoadedSettingsAreBroughtIntoRange) {
  SysCfg_Defaults();
  struct Case {
    int index, stored, loaded;
  };
  // Not each correction goes to the nearest limit: 255 in item 45 is cut to 200, but 17 in item 2
  // becomes its default 195, while 193 is accepted as it is.
  const Case cases[] = {{45, 255, 200}, {46, 50, 10}, {14, 99, 15},  {3, 250, 191}, {33, 60, 28},
                        {4, 9, 2},      {29, 7, 2},   {34, 3, 2},    {40, 7, 255},  {40, 1, 1},
                        {2, 17, 195},   {2, 193, 193}, {45, 190, 190}};
  for (const auto& c : cases) {
    SysCfg_Set(c.index, c.stored);
    ASSERT_EQ(SysCfg_Save(2), 1);
    EXPECT_EQ(SysCfg_Load(2), 1);
    EXPECT_EQ(SysCfg_Get(c.index), c.loaded) << c.index << " " << c.stored;
  }
  // A core configuration name without its terminator ends inside its slot.
  auto& bytes = SysCfg_Block().bytes;
  // Fills the 17 bytes of the slot, offsets 0 to 16, leaving no zero. The load puts one at offset
  // 16, so 16 letters remain.
  std::fill_n(bytes.begin() + syscfg::kCoreConfigs + 6, 17, 'A');
  ASSERT_EQ(SysCfg_Save(2), 1);
  EXPECT_EQ(SysCfg_Load(2), 1);
  EXPECT_EQ(bytes[syscfg::kCoreConfigs + 6 + 16], 0);
  EXPECT_EQ(bytes[syscfg::kCoreConfigs + 6 + 15], 'A');
}

TEST_F(SystemConfigFileTest, CopyOptionRecordsAndClear) {
  EXPECT_EQ(SysCfg_GetRecord(0), SysCfg_Block().bytes.data() + 55);
  EXPECT_EQ(SysCfg_GetRecord(1), SysCfg_Block().bytes.data() + 75);
  EXPECT_EQ(SysCfg_GetRecord(2), nullptr);
  EXPECT_EQ(SysCfg_GetRecord(-1), nullptr);

  CopyOptions_Fill(SysCfg_GetRecord(0), 1);
  // A record is 20 bytes, from 55 to 74, and the fill covers 19 of them; byte 74 and the next
  // record must stay 0.
  for (int i = 0; i < 19; ++i) EXPECT_EQ(SysCfg_GetRecord(0)[i], 1);
  EXPECT_EQ(SysCfg_GetRecord(0)[19], 0);
  EXPECT_EQ(SysCfg_GetRecord(1)[0], 0);
  CopyOptions_Fill(static_cast<std::uint8_t*>(nullptr), 1);

  // With 7 everywhere, the bytes on both sides of each edge show that the clear starts at
  // kCoreConfigs and stops just before kBytes45To46.
  SysCfg_Block().bytes.fill(7);
  SysCfg_Clear();
  EXPECT_EQ(SysCfg_Block().bytes[syscfg::kCoreConfigs - 1], 7);
  EXPECT_EQ(SysCfg_Block().bytes[syscfg::kCoreConfigs], 0);
  EXPECT_EQ(SysCfg_Block().bytes[syscfg::kBytes45To46 - 1], 0);
  EXPECT_EQ(SysCfg_Block().bytes[syscfg::kBytes45To46], 7);
}

}  // namespace
