// The CONFIG tab of the PATCH window: the slot boxes of the racks and cores, the off-line
// board choice and the named core configurations of the system configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "deskora/engine/boards.h"
#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/show_file.h"
#include "deskora/model/system_config_file.h"
#include "deskora/toolkit/draw.h"
#include "deskora/app/main_window.h"
#include "tests/support/scripted_operator.h"
#include "deskora/toolkit/message_boxes.h"
#include "deskora/screens/screens.h"
#include "deskora/toolkit/skin_regions.h"
#include "deskora/windows/core_configs.h"
#include "deskora/windows/device_boxes.h"
#include "tests/windows/patch_window_fixture.h"

namespace {

// The tab number the CONFIG page goes by in the show settings.
constexpr int kConfig = 70;

// Units 0 and 1 are the racks LOCAL and DISTANT, units 2 to 5 are cores 0 to 3, so a core's unit
// is its number plus 2. The board table, the expected MACs, the stored configurations and the link
// state are shared by the whole program, and SetUp clears them so that no test depends on the one
// before it.
class DeviceBoxesTest : public PatchWindowTest {
 protected:
  void SetUp() override {
    PatchWindowTest::SetUp();
    EsLink_ResetForTest();
    msgbox_seam::Reset();
    DeviceBoxes_S() = DeviceBoxesState{};
    // Clears just the 20 core records. The other settings in the same block are left as the base
    // fixture set them.
    std::memset(SysCfg_Block().bytes.data() + syscfg::kCoreConfigs, 0, 20 * syscfg::kCoreConfigSize);
    for (int u = 0; u < kDeviceUnits; ++u)
      for (int s = 0; s < kDeviceSlots; ++s) State_SetAt(StateKey::BoardTable, s, u, 0, 0);
    for (int c = 0; c < 4; ++c)
      for (int w = 0; w < 3; ++w) Core_SetMacWord(c, w, 0);
  }
  void TearDown() override {
    // Link() puts a DSP board into the system record, which SetUp does not touch. It is taken out
    // again here so that later tests start without it.
    Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_EMPTY;
    msgbox_seam::Reset();
    PatchWindowTest::TearDown();
  }
  // The CONFIG tab of PATCH INPUT on the racks (KAVI) or the cores (DIO1).
  static void EnterConfig(bool cores) {
    // Page and tab are stored settings and are written before the screen is entered, which then
    // opens on them.
    ShowCfg_Set(ShowCfgKey::PatchScreen39, cores ? patchwin::kDioIn : patchwin::kKaviIn);
    ShowCfg_Set(ShowCfgKey::PatchScreen40, kConfig);
    Enter(kIn);
  }
  // Core 0..3 at link state `state` (the link needs the DSP board).
  static void Link(int core, int state) {
    Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_DSP;
    EsLink_SetCoreStateForTest(core, state);
  }
  // The helpers take the unit first and the slot second, while the board table is indexed by slot
  // and then unit.
  static int Kind(int unit, int slot) { return State_GetAt(StateKey::BoardTable, slot, unit, 0); }
  static void SetKind(int unit, int slot, int kind) { State_SetAt(StateKey::BoardTable, slot, unit, 0, kind); }
  static void Expect(int core, const CoreMac& mac) {
    // This is no assertion: it writes the MAC that the core is expected to have, as three 16-bit
    // words. Expected() reads the same words back.
    for (int w = 0; w < 3; ++w) Core_SetMacWord(core, w, mac[static_cast<std::size_t>(w)]);
  }
  static CoreMac Expected(int core) { return {Core_GetMacWord(core, 0), Core_GetMacWord(core, 1), Core_GetMacWord(core, 2)}; }
  static plat::ui::Point Centre(const plat::ui::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  static std::string UnitName(int unit) {
    return ShowCfg_AccessText(AccessMode::Get, ShowCfgKey::UnitNames, unit, 0, "");
  }
  // Saves core `core` (0..3) as it stands, answering OK to every question.
  static void SaveCore(int core, const std::string& alias) {
    // Two answers cover a save that asks once and one that also reports something. The reset
    // afterwards drops what was not used, and the questions too, so a later Asked() shows only
    // those of the step under test.
    msgbox_seam::QueueAnswers({1, 1});
    CoreConfig_Save(core + 2, alias);
    msgbox_seam::Reset();
  }
  // Chooses `text` in core n's box as the operator does: the text, then the box is left.
  static void Choose(int n, const std::string& text) {
    auto& combo = *FWindowPATCH().ComboBoxes[static_cast<std::size_t>(n)];
    combo.SetText(text);
    // The exit handler is called directly, so a choice takes effect without giving the box the
    // focus and taking it away.
    FWindowPATCH().ComboBox1Exit(n);
  }
};

TEST_F(DeviceBoxesTest, MacTextAndParse) {
  const CoreMac mac{0x0012, 0xAB34, 0xFF01};
  EXPECT_EQ(CoreMac_Text(mac), "00.12.AB.34.FF.01");
  EXPECT_EQ(CoreMac_Parse(CoreMac_Text(mac)), mac);
  // What follows the address is ignored, so a whole line of the drop-down list can be parsed as it
  // is.
  EXPECT_EQ(CoreMac_Parse("00.12.AB.34.FF.01       : STAGE LEFT"), mac);
  struct Case {
    const char* text;
    CoreMac mac;
  };
  const Case cases[] = {
      {"", {0, 0, 0}},
      {"NO CORE", {0, 0, 0}},
      {"00.12.AB", {0x0012, 0, 0}},          // words past the end read 0
      {"00.12.AB.34.FF.0", {0x0012, 0xAB34, 0}},
      {"zz.12.AB.34.FF.01", {0, 0xAB34, 0xFF01}},
      {"00.12.ab.34.ff.01", {0x0012, 0xAB34, 0xFF01}},
  };
  // The three words are read independently. A bad digit in "zz.12" zeroes the first word and
  // leaves the other two, and the cut "FF.0" zeroes only the last one.
  for (const Case& c : cases) EXPECT_EQ(CoreMac_Parse(c.text), c.mac) << c.text;
}

TEST_F(DeviceBoxesTest, TwentyRecordsThenRefusedAndAKnownMacOverwrites) {
  for (int i = 0; i < 20; ++i) {
    // The second word differs on each round, so each save makes a record of its own, and record i
    // holds 0x2000 + i.
    Expect(0, {0x0010, 0x2000 + i, 0x3000});
    SetKind(2, 0, i % 8);
    SaveCore(0, "CORE" + std::to_string(i));
  }
  // A new MAC with the list full. The save is confirmed first and refused after that, which is why
  // two answers are needed.
  Expect(0, {0x0010, 0x2100, 0x3000});
  msgbox_seam::QueueAnswers({1, 1});
  CoreConfig_Save(2, "ONE TOO MANY");
  EXPECT_EQ(Asked(), (std::vector<std::string>{"Save Core Configuration", "Only 20 configurations can be save"}));
  for (int i = 0; i < 20; ++i) EXPECT_NE(CoreConfig_Alias(i), "ONE TOO MANY");
  // A known MAC goes back into its own record.
  Expect(0, {0x0010, 0x2005, 0x3000});
  SetKind(2, 7, 14);
  // 0x2005 was saved in round 5, so the save lands in record 5 even though the list is full. The
  // alias is cut to 16 characters and slot 7 gets kind 14.
  SaveCore(0, "A NAME LONGER THAN SIXTEEN");
  EXPECT_EQ(CoreConfig_Alias(5), "A NAME LONGER TH");
  EXPECT_EQ(CoreConfig_Kind(5, 7), 14);
  // The bytes: little-endian words, the alias ended within 17 bytes, then the 8 kinds.
  const std::uint8_t* r = SysCfg_Block().bytes.data() + 114 + 31 * 5;
  EXPECT_EQ(r[0], 0x10);
  EXPECT_EQ(r[1], 0x00);
  EXPECT_EQ(r[2], 0x05);
  EXPECT_EQ(r[3], 0x20);
  EXPECT_EQ(r[5], 0x30);
  EXPECT_EQ(r[6 + 16], 0);
  EXPECT_EQ(r[23 + 7], 14);
  EXPECT_EQ(CoreConfig_Find(0x0010, 0x2005, 0x3000, nullptr), 5);
  // Cancel keeps the list; a core without a MAC saves nothing and asks nothing.
  CoreConfig_Clear(3);
  Expect(0, {0x0010, 0x2999, 0x3000});
  msgbox_seam::QueueAnswers({0});
  CoreConfig_Save(2, "NO");
  EXPECT_TRUE(CoreMac_IsZero(CoreConfig_Mac(3)));
  Expect(0, {0, 0, 0});
  // Fetching the questions also empties them. This takes away the one from the cancelled save, so
  // the next check sees only what the save without a MAC asked.
  Asked();
  CoreConfig_Save(2, "NO");
  EXPECT_TRUE(Asked().empty());
}

TEST_F(DeviceBoxesTest, AZeroMacNeverMatchesAFreeRecord) {
  // Free records hold a MAC of zero, so a plain comparison would find the first of them and apply
  // its empty name and kinds.
  EXPECT_EQ(CoreConfig_Find(0, 0, 0, nullptr), -1);
  SetKind(3, 0, 5);
  ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::UnitNames, 3, 0, "KEEP");
  // The last argument is the core, here core 1 and so unit 3. The result 0 says that no record was
  // found, and the unit keeps its kind and name.
  EXPECT_EQ(CoreConfig_Apply(0, 0, 0, 1), 0);
  EXPECT_EQ(Kind(3, 0), 5);
  EXPECT_EQ(UnitName(3), "KEEP");
  // An unparsable choice expects no core and changes nothing else.
  Choose(1, "garbage");
  EXPECT_TRUE(CoreMac_IsZero(Expected(1)));
  EXPECT_EQ(Kind(3, 0), 5);
  EXPECT_EQ(UnitName(3), "KEEP");
}

TEST_F(DeviceBoxesTest, AnUnterminatedAliasFromTheFileShowsSixteenCharacters) {
  // Writes record 2 by hand as a file could hold it: 17 characters with no terminating zero,
  // followed directly by the kinds. A reader that trusted the terminator would run on into the
  // kinds and the next record.
  std::uint8_t* r = SysCfg_Block().bytes.data() + 114 + 31 * 2;
  dk::StoreU16(r, 0x0001);
  std::memset(r + 6, 'X', 17);
  std::memset(r + 23, 3, 8);
  EXPECT_EQ(CoreConfig_Alias(2), std::string(16, 'X'));
  // Only the first MAC word was written, as 0x0001, and SetUp left the other two at zero. Box 3 is
  // core 3, so the name and kinds go to unit 5.
  Choose(3, "00.01.00.00.00.00");
  EXPECT_EQ(UnitName(5), std::string(16, 'X'));
  EXPECT_EQ(Kind(5, 7), 3);
  EnterConfig(true);
  EXPECT_EQ(FWindowPATCH().Aliases[3]->Text(), std::string(16, 'X'));
}

TEST_F(DeviceBoxesTest, ChoosingMovesAskedMacsAndNoCoreClears) {
  EnterConfig(true);
  const CoreMac mac{0x0010, 0x2000, 0x3000};
  Expect(1, mac);
  msgbox_seam::QueueAnswers({0});
  // The text has the form of a drop-down line with an empty alias. Core 1 already expects this
  // MAC, and the question counts cores from 1, so it names it CORE 2.
  Choose(0, CoreMac_Text(mac) + "       : ");
  EXPECT_EQ(Asked(), std::vector<std::string>{"CORE 2 has this MAC adress, Replace it"});
  EXPECT_EQ(Expected(1), mac) << "Cancel leaves both";
  EXPECT_TRUE(CoreMac_IsZero(Expected(0)));
  // After Cancel the box returns to what is in force instead of keeping the chosen text.
  EXPECT_EQ(FWindowPATCH().ComboBoxes[0]->Text(), "NO CORE");
  msgbox_seam::QueueAnswers({1});
  Choose(0, CoreMac_Text(mac));
  // OK moves the MAC instead of copying it, so two cores do not expect the same one, and both
  // boxes are rewritten.
  EXPECT_EQ(Expected(0), mac);
  EXPECT_TRUE(CoreMac_IsZero(Expected(1)));
  EXPECT_EQ(FWindowPATCH().ComboBoxes[0]->Text(), "00.10.20.00.30.00");
  EXPECT_EQ(FWindowPATCH().ComboBoxes[1]->Text(), "NO CORE");
  // Fills ten slots, two more than a stored configuration holds, to show that "NO CORE" clears the
  // control and DSP slots as well.
  for (int s = 0; s < 10; ++s) SetKind(2, s, 4);
  Choose(0, "NO CORE");
  EXPECT_TRUE(CoreMac_IsZero(Expected(0)));
  for (int s = 0; s < 10; ++s) EXPECT_EQ(Kind(2, s), 0);
}

TEST_F(DeviceBoxesTest, ApplyingSetsKindsOnlyWhileTheCoreIsNotLinked) {
  const CoreMac mac{0x0010, 0x2000, 0x3000};
  Expect(0, mac);
  for (int s = 0; s < 8; ++s) SetKind(2, s, 1 + s % 2);
  SaveCore(0, "FOH RACK");
  // The kinds and the name are wiped after the save, so whatever is found later can only have come
  // from the record.
  for (int s = 0; s < 8; ++s) SetKind(2, s, 0);
  ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::UnitNames, 2, 0, "");
  // Linked: the core reports its own boards, only the name comes back.
  Link(0, 3);
  ASSERT_EQ(Core_GetState(0), 3);
  // The result is 1 because the record was found, even though the kinds were held back for the
  // linked core.
  EXPECT_EQ(CoreConfig_Apply(mac[0], mac[1], mac[2], 0), 1);
  EXPECT_EQ(UnitName(2), "FOH RACK");
  EXPECT_EQ(Kind(2, 1), 0);
  // The same call with the link down now brings back the eight kinds, alternating 1 and 2.
  EsLink_SetCoreStateForTest(0, 0);
  EXPECT_EQ(CoreConfig_Apply(mac[0], mac[1], mac[2], 0), 1);
  for (int s = 0; s < 8; ++s) EXPECT_EQ(Kind(2, s), 1 + s % 2);
  EXPECT_EQ(Kind(2, 8), 0) << "the control and DSP slots are not stored";
}

TEST_F(DeviceBoxesTest, DeleteAsksWithTheExitDetachedAndFreesTheRecord) {
  EnterConfig(true);
  const CoreMac mac{0x0010, 0x2000, 0x3000};
  Expect(0, mac);
  SaveCore(0, "MON RACK");
  // The page was entered before the MAC was set, so the boxes have to be filled again for box 0 to
  // show the core to delete.
  Patch_ShowCoreMacs();
  auto& w = FWindowPATCH();
  int exits = 0;
  // The real handler is kept aside while a counting one stands in for it, and is put back once the
  // questions are over.
  auto exit = w.ComboBoxes[0]->on_exit;
  w.ComboBoxes[0]->on_exit = [&] { ++exits; };
  msgbox_seam::QueueAnswers({0});
  int key = plat::ui::key::kDelete;
  w.ComboBox1KeyDown(0, key, 0);
  EXPECT_EQ(Asked(), std::vector<std::string>{"Delete MON RACK config"});
  // Cancel leaves the record where it was, at index 0. Only the OK below makes the search return
  // -1.
  EXPECT_EQ(CoreConfig_Find(mac[0], mac[1], mac[2], nullptr), 0);
  msgbox_seam::QueueAnswers({1});
  w.ComboBox1KeyDown(0, key, 0);
  EXPECT_EQ(CoreConfig_Find(mac[0], mac[1], mac[2], nullptr), -1);
  EXPECT_TRUE(w.ComboBoxes[0]->on_exit != nullptr) << "the handler is back after the question";
  w.ComboBoxes[0]->on_exit = exit;
  // Enter closes the list: the box is disabled until the timer enables all four.
  key = plat::ui::key::kReturn;
  w.ComboBox1KeyDown(0, key, 0);
  EXPECT_FALSE(w.ComboBoxes[0]->enabled());
  // The timer's handler is called by hand, so the test does not wait for the timer to fire.
  w.Timer1Timer();
  EXPECT_TRUE(w.ComboBoxes[0]->enabled());
}

TEST_F(DeviceBoxesTest, DropDownListsFoundDevicesThenOtherRecords) {
  Expect(0, {0x0010, 0x2000, 0x3000});
  SaveCore(0, "KNOWN");
  Expect(0, {0x0010, 0x2001, 0x3000});
  SaveCore(0, "STORED");
  // One of the two devices matches the record KNOWN and the other has no record, while STORED has
  // a record but is not on the network.
  EsLink_SetDeviceListForTest({{{0x0010, 0x2000, 0x3000}, 1}, {{0x0010, 0x2002, 0x3000}, 2}});
  // Four lines come out: "NO CORE", the two devices in the order found, and the one record not
  // among them. KNOWN is both found and stored and appears once, with its alias. Image 0 marks a
  // found core and image 1 one that is only stored.
  const auto items = CoreConfig_Items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].text, "NO CORE");
  EXPECT_EQ(items[1].text, "00.10.20.00.30.00       : KNOWN");
  EXPECT_EQ(items[1].image, 0);
  EXPECT_EQ(items[2].text, "00.10.20.02.30.00       : ");
  EXPECT_EQ(items[3].text, "00.10.20.01.30.00       : STORED");
  EXPECT_EQ(items[3].image, 1);
  // The box gets the list with a picture for each line.
  auto& combo = *FWindowPATCH().ComboBoxes[0];
  FWindowPATCH().ComboBox1DropDown(0);
  ASSERT_EQ(combo.items.size(), 4u);
  EXPECT_EQ(combo.items[2], items[2].text);
  ASSERT_NE(combo.images, nullptr);
  EXPECT_EQ(combo.images->Count(), 4);
}

TEST_F(DeviceBoxesTest, PlusMinusOnlyOffLineWithDistantCyclingAndOthersWrapping) {
  EnterConfig(false);
  auto& s = DeviceBoxes_S();
  s.unit = 0;
  s.slot = 2;
  Run(128);
  EXPECT_EQ(Kind(0, 2), 0) << "LOCAL is on line";
  recording_kavi::status = kKaviOffLine;
  // 129 steps back and 128 forward. From 0 the LOCAL slot wraps to 8 and returns to 0.
  Run(129);
  EXPECT_EQ(Kind(0, 2), 8);
  Run(128);
  EXPECT_EQ(Kind(0, 2), 0);
  s.unit = 1;
  // DISTANT has the kinds 0, 1 and 2 only, so three steps forward lead back to 0, and a step back
  // from there gives 2.
  for (int expected : {1, 2, 0}) {
    Run(128);
    EXPECT_EQ(Kind(1, 2), expected);
  }
  Run(129);
  EXPECT_EQ(Kind(1, 2), 2);
  // A core only while it is not linked: a connected one keeps the kinds it reports.
  recording_kavi::status = kKaviLocal;
  EnterConfig(true);
  for (const int unit : {2, 5}) {
    // The first and the last core are both tried, to catch a mix-up between core number and unit
    // number. Linked, kind 1 stays; with the link down the same key makes it 2.
    Expect(unit - 2, {1, 2, 3});
    Link(unit - 2, 3);
    s.unit = unit;
    s.slot = 0;
    SetKind(unit, 0, 1);
    Run(128);
    EXPECT_EQ(Kind(unit, 0), 1) << "unit " << unit << " linked";
    Link(unit - 2, 0);
    Run(128);
    EXPECT_EQ(Kind(unit, 0), 2) << "unit " << unit << " not linked";
  }
  EXPECT_TRUE(HwSync_IsCheckRequested()) << "a change of the board table asks for a check";
}

TEST_F(DeviceBoxesTest, TabWrapsAcrossTheUnitsOfThePage) {
  EnterConfig(true);
  auto& s = DeviceBoxes_S();
  s.unit = 5;
  s.slot = 7;
  // 126 moves forward and 115 back. Slot 7 is the last one of a core that can be selected, and
  // after unit 5 the selection starts again at unit 2, slot 0.
  Run(126);
  EXPECT_EQ(s.unit, 2);
  EXPECT_EQ(s.slot, 0);
  Run(115);
  EXPECT_EQ(s.unit, 5);
  EXPECT_EQ(s.slot, 7);
  s.unit = 3;
  s.slot = 7;
  Run(126);
  EXPECT_EQ(s.unit, 4);
  EXPECT_EQ(s.slot, 0);
  // The racks page keeps the selection on its own units.
  EnterConfig(false);
  // Unit 4 was selected on the cores page and is not shown here, so the selection moves to unit 1,
  // the last of the racks.
  EXPECT_EQ(s.unit, 1);
}

TEST_F(DeviceBoxesTest, ConflictsReenterOnlyAPatchScreen) {
  EnterConfig(false);
  SetKind(0, 4, 3);
  SetKind(1, 4, 1);
  // Kind 3 in LOCAL and kind 1 in DISTANT cannot share slot 4. The flag belongs to the slot and
  // not to one of the racks.
  Patch_UpdateLineLinks();
  EXPECT_EQ(DeviceBoxes_S().conflict[4], 1);
  EXPECT_EQ(Screen_State().current, kScreenNone) << "re-entered";
  // The first call left no current screen, so the patch screen is set by hand before the second
  // call can show that unchanged flags leave it alone.
  Screen_SetStateForTests({kScreenPatchInput, 0, kScreenPatchInput});
  Patch_UpdateLineLinks();
  EXPECT_EQ(Screen_State().current, kScreenPatchInput) << "no change, no re-entry";
  // Elsewhere the flags follow without re-entering that screen.
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  SetKind(1, 4, 2);
  // DISTANT's kind 2 agrees with LOCAL's 3 and the flag is cleared; 6 against 2 in the next slot
  // then raises one. Both directions are tried on the mixing screen, which must stay current.
  Patch_UpdateLineLinks();
  EXPECT_EQ(DeviceBoxes_S().conflict[4], 0);
  SetKind(0, 5, 6);
  SetKind(1, 5, 2);
  Patch_UpdateLineLinks();
  EXPECT_EQ(DeviceBoxes_S().conflict[5], 1);
  EXPECT_EQ(Screen_State().current, kScreenMix);
}

// The version lines of a slot: drawn from the boards, left blank while there is no system.
TEST_F(DeviceBoxesTest, NoVersionsWhileThereIsNoSystem) {
  EnterConfig(false);
  const auto lines = [] {  // LOCAL's DSP slot: its version line and its "Dio" lines
    DeviceBoxes_Draw(0);
    // Slots are 32 pixels wide and LOCAL starts at x = 60, so slot 9 begins at 348. The two crops
    // are small so that nothing but the version text falls into them.
    const int x = 60 + 32 * 9, y = 110;
    const auto& back = Draw_Image(kImageBackBuffer);
    return std::pair{back.Crop(plat::gfx::Rect{x + 2, y + 14, x + 30, y + 28}),
                     back.Crop(plat::gfx::Rect{x + 2, y + 64, x + 30, y + 94})};
  };
  // The board is set before the blank picture is taken, so the pictures differ by the version text
  // alone and not by the board.
  SetKind(0, 9, 15);
  const auto blank = lines();
  Boards_SetVersion(9, 0, 0, 3);
  Boards_SetVersion(9, 1, 0, 2);
  Boards_SetVersion(9, 2, 0, 1);
  EsLink_SetUnitVersion(0, 4, 5);
  const auto shown = lines();
  EXPECT_NE(shown.first, blank.first);
  EXPECT_NE(shown.second, blank.second);
  // The versions are still stored at this point. The status alone has to make both places look as
  // they did before any were known.
  recording_kavi::status = kKaviNoSystem;
  const auto none = lines();
  EXPECT_EQ(none.first, blank.first);
  EXPECT_EQ(none.second, blank.second);
}

// The lamps of the control slots show the link: LOCAL and DISTANT by the kavi status, the
// cores by their link state.
TEST_F(DeviceBoxesTest, TheLampRowsFollowTheLink) {
  const auto lamp = [](int unit, int dy) {
    // Even units stand at x = 60 and odd ones at 440, and units 4 and 5 in the lower row. The lamp
    // is 12 pixels into slot 8, so for unit 3 at +30 it is at (440 + 256 + 12, 140) = (708, 140).
    const int x = (unit % 2 == 0 ? 60 : 440) + 32 * 8 + 12, y = (unit >= 4 ? 260 : 110) + dy;
    return Draw_Image(kImageBackBuffer).Crop(plat::gfx::Rect{x, y, x + 8, y + 8});
  };
  const auto skin = [](int row, bool lit) {
    const int column = lit ? skin::kUnitLampLit : skin::kUnitLampUnlit;
    return Draw_Image(kImageSkin).Crop(plat::gfx::Rect{column, row, column + 8, row + 8});
  };
  // If the lit and the unlit lamp looked alike in the skin, the comparisons below would pass
  // whatever was drawn.
  ASSERT_NE(skin(skin::kUnitLampOk, true), skin(skin::kUnitLampOk, false));
  const struct {
    int status, unit, dy, row;
    bool lit;
  } racks[] = {
      {kKaviLocal, 0, 30, skin::kUnitLampNone, false},   {kKaviLocal, 0, 40, skin::kUnitLampOk, true},
      {kKaviNoSystem, 0, 30, skin::kUnitLampNone, true}, {kKaviNoSystem, 0, 40, skin::kUnitLampOk, false},
      {kKaviLocal, 1, 30, skin::kUnitLampNone, true},    {kKaviLocal, 1, 40, skin::kUnitLampOk, false},
      {2, 1, 30, skin::kUnitLampNone, false},            {2, 1, 40, skin::kUnitLampOk, true},
      {3, 1, 40, skin::kUnitLampInvalid, true},          {kKaviNoSystem, 1, 30, skin::kUnitLampNone, true},
  };
  EnterConfig(false);
  // A rack has two lamps: at +30 the one for no link, at +40 the one for a good link, which shows
  // the invalid picture instead at status 3. LOCAL is lit as good at kKaviLocal while DISTANT
  // shows no link at the same status.
  for (const auto& c : racks) {
    recording_kavi::status = c.status;
    DeviceBoxes_Draw(0);
    EXPECT_EQ(lamp(c.unit, c.dy), skin(c.row, c.lit)) << "status " << c.status << " unit " << c.unit << " +" << c.dy;
  }
  recording_kavi::status = kKaviLocal;
  EnterConfig(true);
  Expect(1, {0x0010, 0x2000, 0x3001});
  // A core has one lamp place that is lit in every state, and the state picks the picture: 0 and 1
  // no link, 2 invalid, 3 good.
  const int rows[4] = {skin::kUnitLampNone, skin::kUnitLampNone, skin::kUnitLampInvalid, skin::kUnitLampOk};
  for (int state = 0; state < 4; ++state) {
    Link(1, state);
    DeviceBoxes_Draw(1);
    EXPECT_EQ(lamp(3, 30), skin(rows[state], true)) << "link state " << state;
  }
  // And through the page's pass, as the link changes under it.
  Link(1, 3);
  // No direct draw this time: the page's own pass has to notice the new link state and redraw the
  // lamp, first to good and then to invalid.
  Run();
  EXPECT_EQ(lamp(3, 30), skin(skin::kUnitLampOk, true));
  Link(1, 2);
  Run();
  EXPECT_EQ(lamp(3, 30), skin(skin::kUnitLampInvalid, true));
}

// Each alias box writes in its unit's swatch colour, on either page.
TEST_F(DeviceBoxesTest, AliasBoxesWriteInTheirUnitsColour) {
  const auto swatch = [](int unit) {
    const std::uint32_t v = Draw_KindSwatchColour(unit);
    // A unit without a swatch has no colour to convert and writes in black.
    return v == kNoSwatch ? plat::gfx::kBlack : plat::gfx::Rgb::FromColorRef(v);
  };
  // The first alias box serves unit 0 on one page and unit 2 on the other. Only if their colours
  // differ can the checks show that the box is recoloured when the page changes.
  ASSERT_NE(swatch(0), swatch(2));
  EnterConfig(false);
  EXPECT_EQ(FWindowPATCH().Aliases[0]->text_color, swatch(0));
  EXPECT_EQ(FWindowPATCH().Aliases[1]->text_color, swatch(1));
  EnterConfig(true);
  for (int n = 0; n < 4; ++n) EXPECT_EQ(FWindowPATCH().Aliases[static_cast<std::size_t>(n)]->text_color, swatch(n + 2)) << n;
}

TEST_F(DeviceBoxesTest, KindLabels) {
  // Kinds 1 and 2 read differently by unit: kind 1 is "IN" on unit 1 and "PW" on unit 0. An empty
  // slot and the unlisted kind 9 give an empty string, not a null pointer, which this comparison
  // would reject.
  const struct {
    int kind, unit;
    const char* label;
  } cases[] = {{1, 1, "IN"}, {1, 0, "PW"}, {2, 1, "OUT"}, {2, 3, "GN"}, {3, 0, "QY"},  {4, 0, "JQ"},
               {5, 0, "KX"}, {6, 0, "QB"}, {7, 0, "RK"},  {14, 0, "WT"}, {15, 0, "DSP"}, {0, 0, ""}, {9, 0, ""}};
  for (const auto& c : cases) EXPECT_STREQ(DeviceBoxes_KindLabel(c.kind, c.unit), c.label) << c.kind;
}

TEST_F(DeviceBoxesTest, MacParserFuzz) {
  // The fixed seed gives the same 20000 texts on each run, so a failure can be repeated. The
  // lengths run from 0 to 23, on both sides of the 17 characters of a full address.
  std::mt19937 rng(7);
  const std::string alphabet = "0123456789ABCDEFabcdefxyz.: ";
  for (int i = 0; i < 20000; ++i) {
    std::string text(rng() % 24, ' ');
    for (char& c : text) c = alphabet[rng() % alphabet.size()];
    const CoreMac mac = CoreMac_Parse(text);
    for (int w : mac) EXPECT_TRUE(w >= 0 && w <= 0xFFFF);
    // The first word needs five characters, as in "00.12", so no shorter text can hold one.
    if (text.size() < 5) {
      EXPECT_TRUE(CoreMac_IsZero(mac)) << text;
    }
  }
}

TEST_F(DeviceBoxesTest, AnOperatorChoosesNamesAndSavesACore) {
  const CoreMac mac{0x0010, 0x2000, 0x3000};
  // The device is on the network but has no stored record, so its line in the list ends after the
  // colon.
  EsLink_SetDeviceListForTest({{{0x0010, 0x2000, 0x3000}, 1}});
  EnterConfig(true);
  plat::ui::ProcessMessages();
  TFWindowPATCH& w = FWindowPATCH();
  plat::ui::ComboBox& combo = *w.ComboBoxes[0];
  const auto click = [](const plat::ui::Control& c) {
    plat::ui::InjectClick(c.ClientToScreenPoint(plat::ui::Point{c.Width() / 2, c.Height() / 2}));
    plat::ui::ProcessMessages();
  };
  // Drop the list and pick the core found on the network.
  combo.SetFocus();
  // Taking the focus sets the width of the dropped list, which is why the box is focused before it
  // is opened.
  plat::ui::ProcessMessages();
  EXPECT_EQ(combo.dropped_width, 260);
  // The script is queued before the list opens, because it has to act while the list is up and
  // waiting for a choice.
  plat::ui::PushModalScript([](plat::ui::ModalContext& ctx) {
    plat::ui::InjectClick(Centre(plat::ui::PopupMenuItemRect(ctx.window(), "00.10.20.00.30.00       : ")));
  });
  combo.DropDown();
  plat::ui::ProcessMessages();
  EXPECT_EQ(Expected(0), mac);
  EXPECT_EQ(combo.Text(), "00.10.20.00.30.00");
  // Name it, then save it.
  plat::ui::Edit& alias = *w.Aliases[0];
  click(alias);
  alias.SelectAll();
  plat::ui::InjectText("STAGE LEFT");
  // Enter is what takes the typed text over as the unit's name; the last step shows the same box
  // left without it.
  plat::ui::InjectKey(plat::ui::key::kReturn);
  plat::ui::ProcessMessages();
  EXPECT_EQ(UnitName(2), "STAGE LEFT");
  // The kinds are set once the core has been chosen and named, so the save stores them together
  // with that MAC and alias.
  for (int s = 0; s < 8; ++s) SetKind(2, s, 2);
  msgbox_seam::QueueAnswers({1});
  click(*w.BtSaves[0]);
  EXPECT_EQ(Asked(), std::vector<std::string>{"Save Core Configuration"});
  std::string name;
  const int index = CoreConfig_Find(mac[0], mac[1], mac[2], &name);
  ASSERT_GE(index, 0);
  EXPECT_EQ(name, "STAGE LEFT");
  EXPECT_EQ(CoreConfig_Kind(index, 7), 2);
  // Typing without Enter is discarded when the box is left.
  click(alias);
  plat::ui::InjectText("X");
  combo.SetFocus();
  plat::ui::ProcessMessages();
  EXPECT_EQ(alias.Text(), "STAGE LEFT");
}

TEST_F(DeviceBoxesTest, TheListTravelsInTheSystemFileAndADamagedFileGivesAnEmptyList) {
  for (int i = 0; i < 3; ++i) {
    // Three records that differ in the last MAC word, in the slot that is filled and in the alias,
    // so records stored in the wrong order would show.
    Expect(0, {0x0102, 0x0304, 0x0500 + i});
    SetKind(2, i, 6);
    SaveCore(0, "RACK " + std::to_string(i));
  }
  std::filesystem::create_directories("FILES12J");
  ASSERT_EQ(SysCfg_Save(2), 1);
  const SystemConfig saved = SysCfg_Block();
  const auto path = std::filesystem::path("FILES12J") / "SYSTEM.CFG";
  // The block's 736 bytes come first, as the comparison below shows, and 4 more follow them in the
  // file.
  ASSERT_EQ(std::filesystem::file_size(path), 740u);
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(bytes.compare(0, 736, std::string(saved.bytes.begin(), saved.bytes.end())), 0);
  // The last word of record 2 is 0x0502, and its low byte comes first in the file as well.
  EXPECT_EQ(static_cast<unsigned char>(bytes[114 + 31 * 2 + 4]), 0x02);
  EXPECT_EQ(static_cast<unsigned char>(bytes[114 + 31 * 2 + 5]), 0x05);
  // Empties the block in memory, so what is compared after the load can only come from the file.
  SysCfg_Clear();
  ASSERT_EQ(SysCfg_Load(2), 1);
  // Settings come back into their ranges; the list comes back byte for byte.
  EXPECT_TRUE(std::equal(saved.bytes.begin() + 114, saved.bytes.begin() + 734, SysCfg_Block().bytes.begin() + 114));
  // The list runs from byte 114 to 114 + 20 * 31 = 734, and only that stretch is compared with the
  // saved block.
  EXPECT_EQ(CoreConfig_Alias(2), "RACK 2");
  // A short file is kept aside and the list starts empty.
  std::filesystem::resize_file(path, 700);
  EXPECT_EQ(SysCfg_Load(2), 0);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path("FILES12J") / "SYSTEM.BAD"));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(CoreConfig_Find(0x0102, 0x0304, 0x0500 + i, nullptr), -1);
}

TEST_F(DeviceBoxesTest, ExpectedMacsUnitNamesAndMonitoringLinksTravelWithTheShow) {
  State_SetName(StateKey::ShowName, 0, "CORES");
  Expect(2, {0x0A0B, 0x0C0D, 0x0E0F});
  ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::UnitNames, 4, 0, "SIDE FILL");
  State_SetAt(StateKey::ObjectSource, 0, 0, 7, 12);
  State_SetAt(StateKey::ObjectSource, 0, 2, 3, 40);
  Show_SaveState(2);
  // The saved values are overwritten with others before the load, so a load that left any of them
  // out would be noticed.
  Expect(2, {0, 0, 0});
  ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::UnitNames, 4, 0, "");
  State_SetAt(StateKey::ObjectSource, 0, 0, 7, 255);
  State_SetAt(StateKey::ObjectSource, 0, 2, 3, 255);
  State_SetName(StateKey::ShowName, 0, "CORES");
  ASSERT_EQ(Show_LoadState(2), 1);
  EXPECT_EQ(Expected(2), (CoreMac{0x0A0B, 0x0C0D, 0x0E0F}));
  EXPECT_EQ(UnitName(4), "SIDE FILL");
  EXPECT_EQ(State_GetAt(StateKey::ObjectSource, 0, 0, 7), 12);
  EXPECT_EQ(State_GetAt(StateKey::ObjectSource, 0, 2, 3), 40);
}

TEST_F(DeviceBoxesTest, Pictures) {
  // Runs the page three times, copies it to the window and saves the picture. Nothing is compared;
  // the pictures are for looking at.
  const auto shot = [](const std::string& name) {
    for (int i = 0; i < 3; ++i) Run();
    MsgBox_List({}, 0);
    plat::ui::ProcessMessages();
    MainWindow_Blit();
    windows_pictures::Save(name);
  };
  // Ten slots for LOCAL and eight for DISTANT, with kinds chosen to show many different boards,
  // some empty slots and some pairs that do not match.
  const int local[10] = {1, 1, 3, 2, 4, 5, 6, 0, 14, 15}, distant[8] = {1, 1, 0, 2, 2, 0, 0, 1};
  for (int s = 0; s < 10; ++s) {
    SetKind(0, s, local[s]);
    Boards_SetVersion(s, 0, 0, s % 4 + 1);
    Boards_SetVersion(s, 1, 0, 2);
    Boards_SetVersion(s, 2, 0, 10 + s);
  }
  for (int s = 0; s < 8; ++s) SetKind(1, s, distant[s]);
  EsLink_SetUnitVersion(0, 3, 4);
  ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::UnitNames, 0, 0, "FOH");
  ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::UnitNames, 2, 0, "STAGE L");
  // Works out the conflict flags from both racks' boards before the page is entered and drawn.
  Patch_UpdateLineLinks();
  recording_kavi::status = kKaviOffLine;
  EnterConfig(false);
  shot("config_racks_offline");
  // The racks page is left before the status and the core's link are changed, and the cores page
  // is then entered afresh.
  Patch_Leave();
  recording_kavi::status = kKaviLocal;
  Expect(0, {0x0010, 0x2000, 0x3000});
  Link(0, 3);
  for (int s = 0; s < 8; ++s) SetKind(2, s, s % 3 + 1);
  EsLink_SetDeviceListForTest({{{0x0010, 0x2000, 0x3000}, 1}, {{0x0010, 0x2002, 0x3000}, 2}});
  EnterConfig(true);
  shot("config_cores");
  // The picture has to be taken from inside the script, while the list is open. Escape then closes
  // it without a choice, so that DropDown can return.
  plat::ui::PushModalScript([](plat::ui::ModalContext&) {
    plat::ui::ProcessMessages();
    MainWindow_Blit();
    windows_pictures::Save("config_cores_dropped");
    plat::ui::InjectKey(plat::ui::key::kEscape);
  });
  // Entered as the operator does, so the list drops at its own width.
  FWindowPATCH().ComboBoxes[0]->SetFocus();
  plat::ui::ProcessMessages();
  FWindowPATCH().ComboBoxes[0]->DropDown();
  Patch_Leave();
}

}  // namespace
