/*
 * Checks the keyed access to the console state and the system settings, and the bit helper for
 * assignment flags. A typical test stores through a key, compares the answer, then looks at the
 * raw block, because the byte offsets and widths matter as much as the values. Some keys depend on
 * others: a selector decides which byte an indirect key reaches, and a cue or solo flag spreads to
 * the strip or bus it belongs to. Refused accesses mostly answer 255 and must leave the block
 * unchanged.
 */
#include "deskora/model/console_state.h"

#include <gtest/gtest.h>

#include "deskora/engine/meters.h"
#include "deskora/model/assign.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/system_config.h"
#include "model_fixture.h"

namespace {

using State = ModelTest;

TEST_F(State, IndirectKeysFollowTheirSelectors) {
  State_Set(StateKey::MonitorSelection, 3);
  EXPECT_EQ(State_Set(StateKey::MonitorLevel, 200), 127) << "key 10's byte, max 127";
  EXPECT_EQ(StateByte(cs::kKeys4To10 + 6), 127);
  EXPECT_EQ(State_Get(StateKey::MonitorLevelNone), 127);

  // The same key now lands in a different byte, because the selection is looked up at each access.
  State_Set(StateKey::MonitorSelection, 1);
  EXPECT_EQ(State_Set(StateKey::MonitorLevel, 90), 90);
  EXPECT_EQ(StateByte(cs::kKey7 + 1), 90);

  // State 2 has no cue level behind it, so both reading and writing answer 255. Mode 3 below is
  // the same for the other key.
  State_Set(StateKey::PflAfl, 2);
  EXPECT_EQ(State_Get(StateKey::CueLevelByState), 255);
  EXPECT_EQ(State_Set(StateKey::CueLevelByState, 5), 255);
  State_Set(StateKey::MonitorMode, 3);
  EXPECT_EQ(State_Get(StateKey::CueLevelByMode), 255);
  State_Set(StateKey::MonitorMode, 2);
  EXPECT_EQ(State_Set(StateKey::CueLevelByMode, 102), 102);
  EXPECT_EQ(StateByte(cs::kKey9 + 2), 102);
}

TEST_F(State, TalkbackKeysAddressTheCurrentSet) {
  // 255 means no current set. Each key then has its own answer: 102 for the dim, 0 for the level,
  // and 255 for the others tried here.
  State_Set(StateKey::TalkbackSet, 255);
  EXPECT_EQ(State_Get(StateKey::TalkbackDim), 102);
  EXPECT_EQ(State_Get(StateKey::TalkbackLevel), 0);
  EXPECT_EQ(State_Get(StateKey::TalkbackPreFader), 255);
  EXPECT_EQ(State_SetAt(StateKey::TalkbackFlags, 0, 0, 5, 1), 255);

  State_Set(StateKey::TalkbackSet, 1);
  State_Set(StateKey::TalkbackDim, 80);
  State_Set(StateKey::TalkbackPreMute, 1);
  State_SetAt(StateKey::TalkbackFlags, 0, 0, 5, 1);
  // Each field holds three bytes, one per set, so the dim of set 1 is at 3 * 2 + 1. The flags take
  // 84 bytes per set, which puts flag 5 of set 1 at 84 + 5.
  EXPECT_EQ(StateByte(cs::kTalkbackSets + 3 * 2 + 1), 80);
  EXPECT_EQ(StateByte(cs::kTalkbackSets + 3 * 4 + 1), 1);
  EXPECT_EQ(StateByte(cs::kTalkbackFlags + 84 + 5), 1);
}

// The answer is what both the set and the following get must return. The stored value is the raw
// unsigned content, so -50 appears as 0xFFCE. Width 0 means that the bytes are not looked at.
struct ClampCase {
  const char* name;
  StateKey key;
  int a, b, c, value, answer, offset, width;
  int stored;
};

TEST_F(State, StoresClampAndLandAtTheirOffsets) {
  // The slot row keeps the low 16 bits: 70000 - 65536 = 4464. The offsets show which index runs
  // fastest: in the board table it is the first, with 20 bytes per step of the second, so (3, 2)
  // lies at 40 + 6.
  const ClampCase cases[] = {
      {"slot keeps 16 bits unclamped", StateKey::CurrentPage, 0, 0, 0, 70000, 4464, cs::kSlots + 56, 2, 4464},
      {"threshold is at most 0", StateKey::SignalThreshold, 0, 0, 0, 5, 0, cs::kSignalThreshold, 2, 0},
      {"threshold has no lower bound", StateKey::SignalThreshold, 0, 0, 0, -50, -50, cs::kSignalThreshold, 2, 0xFFCE},
      {"board table word, max 255", StateKey::BoardTable, 3, 2, 0, 300, 255, cs::kBoardTable + 40 + 6, 2, 255},
      {"strip link flag clamps to 1", StateKey::StripLinkOptions, 5, 0, 76, 9, 1, cs::kStripLink + 5 * 77 + 76, 1, 1},
      {"MIDI channel max 16", StateKey::MidiMuteChannel, 0, 0, 0, 40, 16, cs::kMidiKeys + 3, 1, 16},
      {"fader start member of a mix", StateKey::FaderStartMatrix, 79, 2, 49, 1, 1, cs::kFaderStartMixes + 50 * 79 + 49, 1, 1},
      {"MIDI mute member of a strip", StateKey::MidiMuteMatrix, 3, 0, 83, 1, 1, cs::kMidiMuteStrips + 84 * 3 + 83, 1, 1},
      {"bus flag", StateKey::BusFlag, 104, 0, 0, 7, 7, cs::kBusFlag + 104, 1, 7},
      {"monitor source 2, max 480, 16 bits back", StateKey::MonitorSources, 0, 1, 0, 9000, 480, -1, 0, 0},
  };
  for (const ClampCase& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(State_SetAt(k.key, k.a, k.b, k.c, k.value), k.answer);
    EXPECT_EQ(State_GetAt(k.key, k.a, k.b, k.c), k.answer);
    if (k.width == 2) {
      EXPECT_EQ(dk::LoadU16(State_Block().at(k.offset)), k.stored);
    } else if (k.width == 1) {
      EXPECT_EQ(StateByte(k.offset), k.stored);
    }
  }
}

TEST_F(State, OutOfRangeIndexesAnswer255AndStoreNothing) {
  // Comparing the whole block catches a stray write at any offset, not only near the tested key.
  const ConsoleState before = State_Block();
  // Several indexes lie just past the end or at -1, and the last two keys are not keys at all.
  struct Case { StateKey key; int a, b, c; } cases[] = {
      {StateKey::FaderStartMatrix, 80, 0, 0}, {StateKey::FaderStartMatrix, 0, 1, 104},
      {StateKey::FaderStartMatrix, -1, 0, 0}, {StateKey::CueFlags, 0, 3, 0},
      {StateKey::CueFlags, 0, 0, -1},         {StateKey::SoloInPlace, 0, 1, 104},
      {StateKey::ObjectSource, 0, 1, 0},      {StateKey::StripLinkOptions, 6, 0, 0},
      {StateKey::IoLinkOptions, 2, 0, 5},     {StateKey::ProcLinkOptions, 0, 0, 40},
      {StateKey::PageSelected, 500, 0, 0},    {StateKey::BoardTable, 10, 0, 0},
      {StateKey::RelaxBuses, 104, 0, 0},      {StateKey::RelaxStrips, 0, 1, 0},
      {StateKey{83}, 0, 0, 0},                {StateKey{-1}, 0, 0, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(State_SetAt(k.key, k.a, k.b, k.c, 1), 255) << static_cast<int>(k.key);
  }
  EXPECT_EQ(State_Block().bytes, before.bytes);
}

TEST_F(State, CueAndSoloHooksRunOnlyOnASetAfterTheStore) {
  // Buses 10, 11 and 3 belong to the INPUT strips 5, 6 and 7; mix 4 to the AUX strip 64,
  // with the left follower 70 as its side strip.
  for (int b = 0; b < 105; ++b) Page_Set(0, PageSection::Buses, b, PageField::Owner, 0, 0, 255);
  // 255 means no owner. Clearing all of them first leaves only the links set below for a hook to
  // follow.
  for (int m = 0; m < 50; ++m) Page_Set(0, PageSection::Mixes, m, PageField::Owner, 0, 0, 255);
  for (int s : {5, 6, 7}) SetKind(s, 0);
  SetKind(64, 3);
  SetKind(70, 6);
  Page_Set(0, PageSection::Buses, 10, PageField::Owner, 0, 0, 5);
  Page_Set(0, PageSection::Buses, 11, PageField::Owner, 0, 0, 6);
  Page_Set(0, PageSection::Buses, 3, PageField::Owner, 0, 0, 7);
  Page_Set(0, PageSection::Mixes, 4, PageField::Owner, 0, 0, 64);
  Page_Set(0, PageSection::Mixes, 4, PageField::SubIndex, 0, 0, 70);
  // The class argument is 0 for strips, 1 for buses and 2 for mixes.
  const auto cue = [](int cls, int index) { return State_GetAt(StateKey::CueFlags, 0, cls, index); };
  const auto solo = [](int cls, int index) { return State_GetAt(StateKey::SoloInPlace, 0, cls, index); };

  EXPECT_EQ(State_SetAt(StateKey::CueFlags, 0, 1, 10, 1), 1);
  EXPECT_EQ(StateByte(2400 + 10), 1);
  EXPECT_EQ(cue(0, 5), 1) << "the bus's owner strip follows";

  // The store itself happens, so only the missing cue on strip 6 tells this mode from a set. That
  // cue must stay 0 for the solo check further down.
  State_Access(AccessMode::Init, StateKey::CueFlags, 0, 1, 11, 1);
  EXPECT_EQ(StateByte(2400 + 11), 1);
  EXPECT_EQ(cue(0, 6), 0) << "mode 2 calls no hook";

  State_SetAt(StateKey::CueFlags, 0, 2, 4, 1);
  EXPECT_EQ(cue(0, 64), 1) << "the mix's owner strip follows";
  State_SetAt(StateKey::CueFlags, 0, 0, 7, 1);
  EXPECT_EQ(cue(1, 3), 1) << "an INPUT strip's cue reaches its bus";
  State_SetAt(StateKey::SoloInPlace, 0, 0, 7, 1);
  EXPECT_EQ(solo(1, 3), 1);
  State_SetAt(StateKey::SoloInPlace, 0, 1, 11, 1);
  EXPECT_EQ(solo(0, 6), 1) << "a bus's solo reaches its owner strip";
  EXPECT_EQ(cue(0, 6), 0) << "the solo hook leaves the cues alone";
  // The 105 buses and 50 mixes come first, so strip 7 is at 155 + 7.
  EXPECT_EQ(StateByte(cs::kCueFlags + 155 + 7), 1) << "strips lie behind buses and mixes";

  State_Set(StateKey::SignalThreshold, -6);
  // The meters keep the threshold in their own scale, where -6 becomes 168.
  EXPECT_EQ(Meter_Tables().signal_threshold, 168) << "the meters' threshold follows a set";
}

// The second index is an item, not a bit number: item 12 is bit 0x0001 and item 7 is 0x8000. Item
// 1 has no bit and answers 255. Each strip or mix has a 16-bit word, so strip 4 starts at byte 8.
TEST_F(State, RelaxMasksUseTheIsolationBits) {
  EXPECT_EQ(State_SetAt(StateKey::RelaxStrips, 4, 12, 0, 1), 1);
  EXPECT_EQ(dk::LoadU16(State_Block().at(cs::kRelaxStrips + 8)), 0x0001);
  EXPECT_EQ(State_SetAt(StateKey::RelaxMixes, 49, 7, 0, 2), 1);
  EXPECT_EQ(dk::LoadU16(State_Block().at(cs::kRelaxMixes + 98)), 0x8000);
  EXPECT_EQ(State_GetAt(StateKey::RelaxMixes, 49, 1, 0), 255);
  // The work copy is held beside the state block, not in it.
  EXPECT_EQ(State_SetAt(StateKey::RelaxStripsWork, 4, 12, 0, 1), 1);
  EXPECT_EQ(State_Aside().relax_strips[8], 1);
}

TEST_F(State, NamesAreTruncatedToTheirSlotAndTerminated) {
  State_SetName(StateKey::ShortNames, 0, "ABCDEFGH");
  State_SetName(StateKey::ShortNames, 1, "xy");
  EXPECT_EQ(State_GetName(StateKey::ShortNames, 0), "ABCD");
  EXPECT_EQ(State_GetName(StateKey::ShortNames, 1), "xy");
  // A short name has four characters and a terminator, which must survive the store into the next
  // slot.
  EXPECT_EQ(StateByte(cs::kShortNames + 4), 0);

  State_SetName(StateKey::ShowName, 0, "LONGSHOWNAME");
  EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "LONGSHOW");
  EXPECT_EQ(StateByte(8), 0);
  EXPECT_EQ(StateByte(9), 0) << "slot of key 0 untouched";

  const std::string full(40, 'n');
  State_SetName(StateKey::Names16, 15, full);
  State_SetName(StateKey::Name77, 0, full);
  EXPECT_EQ(State_GetName(StateKey::Names16, 15), std::string(15, 'n'));
  EXPECT_EQ(State_GetName(StateKey::Name77, 0), std::string(15, 'n'));
  EXPECT_EQ(StateByte(cs::kName77 + 15), 0);
  // The byte after the 16 of this name belongs to another key, so a terminator written too late or
  // a missing cut would show here.
  EXPECT_EQ(StateByte(cs::kShowCfg46), 0);
  EXPECT_EQ(State_GetName(StateKey::Names16, 16), "");
  EXPECT_EQ(State_GetName(StateKey::CurrentPage, 0), "");

  State_SetLong(StateKey::TimecodeOffset, 0, 0x01020304);
  EXPECT_EQ(State_GetLong(StateKey::TimecodeOffset, 0), 0x01020304);
  // The lowest byte comes first.
  EXPECT_EQ(StateByte(cs::kTimecodeOffset), 0x04);
  EXPECT_EQ(State_GetLong(StateKey::ShowName, 0), 0);
}

// Each item is tried on an empty word and then on a full one, so a wrong mask shows both when
// setting and when clearing. Item 1 has no bit and must leave the word alone.
TEST(AssignFlagBit, EveryItemSetsAndClearsExactlyItsBit) {
  const uint16_t bits[17] = {0x0040, 0, 0x2000, 0x0080, 0x1000, 0x4000, 0x0800, 0x8000, 0x0200,
                             0x0400, 0x0100, 0x0008, 0x0001, 0x0020, 0x0010, 0x0002, 0x0004};
  uint16_t all = 0;
  for (int item = 0; item < 17; ++item) {
    uint8_t word[2] = {0, 0};
    if (item == 1) {
      EXPECT_EQ(Assign_FlagBitAccess(AccessMode::Set, 1, word, item), 255);
      EXPECT_EQ(dk::LoadU16(word), 0);
      continue;
    }
    EXPECT_EQ(Assign_FlagBitAccess(AccessMode::Set, 1, word, item), 1) << item;
    EXPECT_EQ(dk::LoadU16(word), bits[item]) << item;
    all |= bits[item];
    dk::StoreU16(word, 0xFFFF);
    EXPECT_EQ(Assign_FlagBitAccess(AccessMode::Set, 0, word, item), 0) << item;
    EXPECT_EQ(dk::LoadU16(word), 0xFFFF & ~bits[item]) << item;
    // The value 1 passed here is ignored; the answer is the bit just cleared.
    EXPECT_EQ(Assign_FlagBitAccess(AccessMode::Get, 1, word, item), 0) << "a get stores nothing";
  }
  EXPECT_EQ(all, 0xFFFF) << "the 16 items cover the word";

  uint8_t word[2] = {0, 0};
  EXPECT_EQ(Assign_FlagBitAccess(AccessMode::Set, 2, word, 12), 1) << "above 1 sets";
  EXPECT_EQ(Assign_FlagBitAccess(AccessMode::Set, -2, word, 12), 0) << "even and not above 1 clears";
  EXPECT_EQ(Assign_FlagBitAccess(AccessMode::Set, 1, word, 17), 255);
}

TEST_F(State, SystemSettingsAnswerConstantsAndKeepTheirByteOrder) {
  // Key 18 is written to its word at 2 * 18 = 36, but reading it gives the constant 104.
  SysCfg_Set(18, 7);
  EXPECT_EQ(SysCfg_Get(18), 104);
  EXPECT_EQ(dk::LoadU16(SysCfg_Block().bytes.data() + 36), 7) << "stored, not answered";
  const SystemConfig before = SysCfg_Block();
  // Two keys without storage and one below the range: the block must stay byte for byte the same.
  SysCfg_Set(26, 5);
  SysCfg_Set(47, 5);
  SysCfg_Set(-1, 5);
  EXPECT_EQ(SysCfg_Block().bytes, before.bytes);
  EXPECT_EQ(SysCfg_Get(26), 0);
  EXPECT_EQ(SysCfg_Get(47), 0);

  SysCfg_Set(43, 7);
  // The 7 is kept but hidden, and shows once key 41 is set, without being written again.
  EXPECT_EQ(SysCfg_Get(43), 0) << "while 41 is 0";
  SysCfg_Set(41, 1);
  EXPECT_EQ(SysCfg_Get(43), 7);

  // The bytes from 95 on do not follow the key numbers: 28 and 30 change places, so key 30 is at
  // 96 and key 28 at 98. Key 33 follows as a 16-bit word at 101.
  const int order[6] = {27, 30, 29, 28, 31, 32};
  for (int i = 0; i < 6; ++i) SysCfg_Set(order[i], 100 + i);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(SysCfg_Block().bytes[95 + i], 100 + i);
  SysCfg_Set(33, 0x1234);
  EXPECT_EQ(dk::LoadU16(SysCfg_Block().bytes.data() + 101), 0x1234);
  SysCfg_Set(45, 200);
  SysCfg_Set(46, 3);
  EXPECT_EQ(SysCfg_Block().bytes[734], 200);
  EXPECT_EQ(SysCfg_Get(46), 3);
  SysCfg_Set(2, 195);
  EXPECT_EQ(SysCfg_Get(2), 195);
  // These keys answer fixed numbers although the test never sets them.
  const int fixed[][2] = {{16, 32}, {17, 50}, {19, 104}, {22, 100}, {23, 64}, {24, 149}, {25, 148}};
  for (const auto& f : fixed) EXPECT_EQ(SysCfg_Get(f[0]), f[1]);
}

}  // namespace
