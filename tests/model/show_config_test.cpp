/*
 * Checks numeric and text access to show settings, where a key and a few integers name an item
 * and, on a numeric write, also carry its value. Writes are read back through the same interface,
 * and StateByte confirms where the bytes landed. For an item that exists, a write answers the
 * value that then stands, so clamping and ignored writes show in the result. Further tests cover
 * addresses out of range, keys that ignore writes, and texts cut to their field.
 */
#include "deskora/model/show_config.h"

#include <gtest/gtest.h>

#include "deskora/model/le_bytes.h"
#include "model_fixture.h"

namespace {

using ShowConfig = ModelTest;

TEST_F(ShowConfig, KeysLandAtTheirOffsetsAndClamp) {
  // The value follows the address, so its column varies: a for a patch screen, c for an insert
  // table, e for a line's owner in a page group. answer is the value after clamping, as when 300
  // becomes 255. Offsets follow record sizes: entry 63 of an insert table starts 63 * 11 = 693
  // bytes in, and page group records lie 491 bytes apart.
  struct Case {
    const char* name;
    ShowCfgKey key;
    int a, b, c, d, e;
    int answer, offset;
  };
  const Case cases[] = {
      {"insert table 1 entry 15 item 18", ShowCfgKey::InsertTable1, 15, 18, 7, 0, 0, 7, 3593 + 165},
      {"insert table 2 entry 63 item 17", ShowCfgKey::InsertTable2, 63, 17, 300, 0, 0, 255, 3769 + 693 + 1},
      {"delay line 47 show-wide flag", ShowCfgKey::DelayLines, 47, 77, 1, 0, 0, 1, 94085 + 47},
      {"delay line 3 owner group", ShowCfgKey::DelayLines, 3, 9, 22, 0, 0, 22, 4579 + 7},
      {"patch screen 39 at most 86", ShowCfgKey::PatchScreen39, 99, 0, 0, 0, 0, 86, 4675},
      {"patch screen 42", ShowCfgKey::PatchScreen42, 72, 0, 0, 0, 0, 72, 94135},
      {"play-list bounds height", ShowCfgKey::PlaylistBounds, 3, 289, 0, 0, 0, 289, 44043 + 6},
      {"play-list column position at most 24", ShowCfgKey::PlaylistColumnPosition, 24, 40, 0, 0, 0, 24, 43993 + 48},
      {"play-list show option", ShowCfgKey::PlaylistShow, 9, 0, 0, 0, 0, 9, 44053},
      {"neutral source at most 64", ShowCfgKey::NeutralSource, 90, 0, 0, 0, 0, 64, 93895},
      {"crossfade all is a flag", ShowCfgKey::CrossfadeAll, 5, 0, 0, 0, 0, 1, 93894},
      {"graphic EQ on faders 0..3", ShowCfgKey::GeqOnFaders, 399, 9, 0, 0, 0, 3, 94538 + 399},
      {"page group 100 strip 83 kind", ShowCfgKey::PageGroups, 100, 75, 83, 15, 0, 15, 44302 + 100 * 491 + 17 + 83},
      {"page group 7 bus 104 sub-index", ShowCfgKey::PageGroups, 7, 81, 104, 80, 0, 80, 44302 + 7 * 491 + 290 + 104},
      {"page group 0 line 47 owner index", ShowCfgKey::PageGroups, 0, 32, 47, 8, 12, 12, 44302 + 395 + 94},
      {"common entry line 47 owner index", ShowCfgKey::PageGroups, 100, 32, 47, 8, 12, 12, 44302 + 100 * 491 + 395 + 94},
      {"common entry line 0 owner group", ShowCfgKey::PageGroups, 100, 32, 0, 9, 23, 23, 44302 + 100 * 491 + 395 + 1},
      {"page group 99 configured", ShowCfgKey::PageGroups, 99, 79, 1, 0, 0, 1, 44302 + 99 * 491 + 16},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(ShowCfg_Set(k.key, k.a, k.b, k.c, k.d, k.e), k.answer);
    EXPECT_EQ(ShowCfg_Access(AccessMode::Get, k.key, k.a, k.b, k.c, k.d, 0), k.answer);
    // Only the low byte is compared: the bounds height 289 needs more than one byte and leaves 289
    // - 256 = 33 at its offset.
    EXPECT_EQ(StateByte(k.offset), k.answer & 0xFF);
  }
}

TEST_F(ShowConfig, MissingAddressesAnswer255AndStoreNothing) {
  const ConsoleState before = State_Block();
  // Several rows go one past the last valid index, such as entry 16 after 15, or strip 84 after
  // 83.
  struct Case { ShowCfgKey key; int a, b, c, d; } cases[] = {
      {ShowCfgKey::InsertTable1, 16, 18, 1, 0}, {ShowCfgKey::InsertTable0, -1, 18, 1, 0},
      {ShowCfgKey::InsertTable0, 0, 12, 1, 0},  {ShowCfgKey::DelayLines, 48, 77, 1, 0},
      {ShowCfgKey::PageGroups, 101, 75, 0, 1},  {ShowCfgKey::PageGroups, 0, 75, 84, 1},
      {ShowCfgKey::PageGroups, 0, 80, 105, 1},  {ShowCfgKey::PageGroups, 0, 32, 0, 10},
      {ShowCfgKey::GeqWindow, 400, 1, 0, 0},    {ShowCfgKey::PlaylistBounds, 4, 1, 0, 0},
      {ShowCfgKey{3}, 0, 0, 0, 0},              {ShowCfgKey{87}, 0, 0, 0, 0},
      {ShowCfgKey::Capacity, 3, 0, 0, 0},
  };
  for (const Case& k : cases)
    EXPECT_EQ(ShowCfg_Set(k.key, k.a, k.b, k.c, k.d), 255) << static_cast<int>(k.key);
  // 255 can also be a stored value, so the answer alone does not prove that nothing was written.
  EXPECT_EQ(State_Block().bytes, before.bytes);
}

TEST_F(ShowConfig, ReadOnlyKeys) {
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::ResourceSource, 16, 3), 155);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::ResourceSource, 23, 3), 203);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::ResourceSource, 22, 3), 255);
  State_Set(StateKey::PageCount, 12);
  EXPECT_EQ(ShowCfg_Set(ShowCfgKey::PageCount, 99), 12);
  EXPECT_EQ(State_Get(StateKey::PageCount), 12);

  // Pairs of group and capacity; group 7 has none and answers 255.
  const int capacities[][2] = {{0, 64}, {1, 16}, {2, 64}, {4, 64}, {5, 16}, {6, 64}, {21, 50}, {56, 64}, {63, 64}, {7, 255}};
  for (const auto& c : capacities) EXPECT_EQ(ShowCfg_Get(ShowCfgKey::Capacity, c[0]), c[1]) << c[0];
  // Group 38 takes its capacity from a stored word: 0 gives 16, 1 gives 32, 2 and 900 give 64, and
  // negative words give 0.
  const int words[][2] = {{0, 16}, {1, 32}, {2, 64}, {900, 64}, {-1, 0}, {-30000, 0}};
  for (const auto& w : words) {
    dk::StoreI16(State_Block().at(cs::kGroup38Word), static_cast<int16_t>(w[0]));
    EXPECT_EQ(ShowCfg_Get(ShowCfgKey::Capacity, 38), w[1]) << "word " << w[0];
  }
}

TEST_F(ShowConfig, TextsAreCutToTheirWidth) {
  EXPECT_EQ(ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::UnitNames, 5, 0, "CORE4 WITH A LONG NAME"), "CORE4 WITH A LON");
  EXPECT_EQ(ShowCfg_AccessText(AccessMode::Get, ShowCfgKey::UnitNames, 5, 0, ""), "CORE4 WITH A LON");
  // Each name occupies 17 bytes: 16 characters and the closing zero.
  EXPECT_EQ(StateByte(cs::kUnitNames + 5 * 17 + 16), 0);
  EXPECT_EQ(ShowCfg_AccessText(AccessMode::Get, ShowCfgKey::UnitNames, 6, 0, ""), "");
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::UnitNames, 6), 255);

  ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::InsertTable0, 0, 12, "INSERT12345");
  // Writing to the next entry must leave entry 0's text, cut to 8 characters, intact.
  ShowCfg_Set(ShowCfgKey::InsertTable0, 1, 18, 4);
  EXPECT_EQ(ShowCfg_AccessText(AccessMode::Get, ShowCfgKey::InsertTable0, 0, 12, ""), "INSERT12");
  EXPECT_EQ(ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::PageGroups, 100, 54, "PageGroup101"), "PageGroup101");
  State_SetName(StateKey::ShowName, 0, "CALVOR");
  EXPECT_EQ(ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::ShowName, 0, 0, "OTHER"), "CALVOR");
}

}  // namespace
