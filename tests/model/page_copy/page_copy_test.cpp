/*
 * Checks the page copy functions byte by byte: pages are filled with noise, a test lists the spans
 * a copy may change, and a difference anywhere else in the destination or the live buffer fails.
 * The fixtures build on each other: PageCopy supplies the noise, and BusCopy and MixCopy then fix
 * the few bytes that decide which objects a copy reaches. Tests whose source and destination
 * indexes differ check chosen fields instead of the whole page. At the end, copies made one object
 * at a time serve as the reference for Page_CopyIsolated.
 */
#include "deskora/model/page_copy.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <vector>

#include "deskora/model/le_bytes.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/show_config.h"
#include "deskora/model/topology.h"
#include "tests/model/model_fixture.h"

namespace {

using namespace page;
using S = PageSection;
using F = PageField;

constexpr int kFrom = 1;
constexpr int kTo = 2;

// Bytes a copy may change: where mask is set, the byte takes the source's bits (or, with
// set_to, that value).
struct Span {
  int page;  // kTo or the live buffer
  int offset, size;
  // A negative value means the source page supplies the bits. 0 is a real value: with mask 0x02 it
  // clears bit 1 and leaves the other seven bits alone.
  uint8_t mask = 0xFF;
  int set_to = -1;
};

// Two pages and the live buffer full of noise, names readable, no channel fed by a mix.
class PageCopy : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // A fixed seed gives the same noise in each run, so a failing byte offset can be reproduced.
    std::mt19937 random(1234);
    for (int p : {kFrom, kTo, static_cast<int>(PageBuf_Live())}) {
      for (auto& b : Rec(p).bytes) b = static_cast<uint8_t>(random());
      const auto name = [&](int offset, int width) {
        for (int i = 0; i < width; ++i) Rec(p).bytes[offset + i] = static_cast<uint8_t>('A' + random() % 26);
      };
      for (int c = 0; c < 400; ++c) {
        name(IoChannelOffset(c) + kIoShortName, 4);
        name(IoChannelOffset(c) + kIoLongName, 16);
        name(ProcChannelOffset(c) + kPcShortName, 4);
        name(ProcChannelOffset(c) + kPcLongName, 16);
        // 255 marks the channel as unpatched. Noise could give 14, the kind of a channel fed by a
        // mix, and a mix copy would then change channels that no span lists.
        Rec(p).bytes[ProcChannelOffset(c) + kPcPatchKind] = 255;
      }
      for (int s = 0; s < 84; ++s) name(StripOffset(s) + kStShortName, 4);
      // Mix channels in range: an accessor read would lower a stored value above 400.
      for (int m = 0; m < 50; ++m) dk::StoreU16(Rec(p).at(MixOffset(m) + kMxChannel), random() % 401);
    }
    // With tracking on, a set also writes kHdrModified, as StripToStripGoesThroughTheAccessors
    // shows, and ExpectCopy would report that byte as an unlisted change.
    Page_TrackChanges(0);  // the insert assignment writes through PageObj_Set
  }
  void TearDown() override {
    Page_TrackChanges(1);
    ModelTest::TearDown();
  }

  // Runs copy and checks that exactly the spans changed, as the reference says.
  void ExpectCopy(const std::function<void()>& copy, const std::vector<Span>& spans) {
    const int live = PageBuf_Live();
    // The snapshots must be taken before copy runs: the expected images are built from them, and
    // this one also proves that the source kept its bytes.
    const PageRecord from = Rec(kFrom);
    std::vector<uint8_t> to(Rec(kTo).bytes.begin(), Rec(kTo).bytes.end());
    std::vector<uint8_t> lv(Rec(live).bytes.begin(), Rec(live).bytes.end());
    for (const Span& s : spans) {
      // A page other than kTo is taken to be the live buffer. Its bytes are still expected to come
      // from kFrom, not from kTo.
      std::vector<uint8_t>& target = s.page == kTo ? to : lv;
      for (int i = s.offset; i < s.offset + s.size; ++i) {
        const uint8_t src = s.set_to >= 0 ? static_cast<uint8_t>(s.set_to) : from.bytes[i];
        // Merges bit by bit. With target 0xA5, source 0x5A and mask 0x0F the result is 0xA0 | 0x0A
        // = 0xAA. Spans are applied in list order, so a later span on the same byte builds on the
        // earlier one.
        target[i] = static_cast<uint8_t>((target[i] & ~s.mask) | (src & s.mask));
      }
    }
    copy();
    EXPECT_TRUE(Rec(kFrom).bytes == from.bytes) << "the source is read only";
    for (int i = 0; i < kSize; ++i) {
      // ASSERT leaves ExpectCopy at the first wrong byte, which avoids thousands of follow-up
      // failures. It does not leave the calling test, so a loop over cases goes on with the next
      // flag.
      ASSERT_EQ(Rec(kTo).bytes[i], to[i]) << "destination byte " << i;
      ASSERT_EQ(Rec(live).bytes[i], lv[i]) << "live byte " << i;
    }
  }
};

// A destination span taking the source's bytes at the same offsets: the byte tests copy
// between objects of the same index.
Span At(int offset, int size = 1, uint8_t mask = 0xFF) { return {kTo, offset, size, mask}; }

// The other flags keep their CopyOptions default, with which NoOptionChangesNoByte expects no
// change at all.
CopyOptions Only(int flag) {
  CopyOptions o;
  o.flags[flag] = 1;
  return o;
}

// The calls share one before-image and an empty span list. Source and destination indexes differ,
// so a stray write would bring in foreign noise and show up. The mix copy runs with both values of
// its last argument.
TEST_F(PageCopy, NoOptionChangesNoByte) {
  const CopyOptions none;
  ExpectCopy(
      [&] {
        Page_CopyIoChannel(kFrom, kTo, 10, 20, none);
        Page_CopyProcChannel(kFrom, kTo, 30, 40, none);
        Page_CopyBusSet(kFrom, kTo, 3, 7, none, 1);
        Page_CopyMixSet(kFrom, kTo, 4, 6, none, 0);
        Page_CopyMixSet(kFrom, kTo, 4, 6, none, 1);
        Page_CopyStripSet(kFrom, kTo, 5, 9, none);
        Page_CopyStripToStrip(kFrom, kTo, 1, 3, 9, none);
        Page_CopyStripFields(kFrom, kTo, 2, 5, 6, none);
      },
      {});
}

// Source and destination channel are the same, so one offset serves both pages. The cases run in
// turn on the same two pages, and ExpectCopy takes fresh snapshots for each of them.
TEST_F(PageCopy, ChannelsCopyExactlyTheirOptionsFields) {
  const int io = IoChannelOffset(10);
  const int pc = ProcChannelOffset(30);
  const struct {
    int flag;
    std::vector<Span> spans;
  } io_cases[] = {
      {copyflag::kPhantom, {At(io + kIoFlags, 1, 0x01)}},
      {copyflag::kGain, {At(io + kIoGain)}},
      {copyflag::kNames, {At(io + kIoShortName, 4), At(io + kIoLongName, 16)}},
      {copyflag::kLink, {At(io + kIoLink)}},
  };
  for (const auto& c : io_cases) {
    SCOPED_TRACE(c.flag);
    ExpectCopy([&] { Page_CopyIoChannel(kFrom, kTo, 10, 10, Only(c.flag)); }, c.spans);
  }
  // Phase and delay share the byte kPcFlags, with bits 0x02 and 0x04, so each case also proves
  // that the other's bit stays. The equaliser spans touch: 36 + 25 = 61, where the graphic
  // equaliser begins, so an overrun by one byte fails. An empty list means that a processing
  // channel copy ignores the flag.
  const struct {
    int flag;
    std::vector<Span> spans;
  } pc_cases[] = {
      {copyflag::kLink, {At(pc + kPcLink)}},
      {copyflag::kGain, {At(pc + kPcGain)}},
      {copyflag::kNames, {At(pc + kPcShortName, 4), At(pc + kPcLongName, 16)}},
      {copyflag::kDelay, {At(pc + kPcFlags, 1, 0x04), At(pc + kPcDelay, 4)}},
      {copyflag::kPhase, {At(pc + kPcFlags, 1, 0x02)}},
      {copyflag::kGate, {At(pc + kPcGate, 6)}},
      {copyflag::kCompressor, {At(pc + kPcCompressor, 6)}},
      {copyflag::kEq, {At(pc + 36, 25)}},
      {copyflag::kGraphicEq, {At(pc + 61, 65)}},
      {copyflag::kMute, {}},
      {18, {}},
  };
  for (const auto& c : pc_cases) {
    SCOPED_TRACE(c.flag);
    ExpectCopy([&] { Page_CopyProcChannel(kFrom, kTo, 30, 30, Only(c.flag)); }, c.spans);
  }
  // Since the fill leaves flag 19 at 0, a caller who wants the graphic equaliser too has to set it
  // separately.
  CopyOptions all;
  CopyOptions_Fill(&all, 1);
  EXPECT_EQ(all.flags[18], 1);
  EXPECT_EQ(all.flags[19], 0) << "the graphic equaliser is never in the fill";
}

TEST_F(PageCopy, ChannelCopyMovesBetweenChannels) {
  CopyOptions o;
  CopyOptions_Fill(&o, 1);
  Page_CopyIoChannel(kFrom, kTo, 10, 20, o);
  EXPECT_EQ(Page_GetText(kTo, S::IoChannels, 20, F::LongName), Page_GetText(kFrom, S::IoChannels, 10, F::LongName));
  EXPECT_EQ(Byte(kTo, IoChannelOffset(20) + kIoGain), Byte(kFrom, IoChannelOffset(10) + kIoGain));
  // Each of the next three calls has one index just outside its range: channel 400 of 0 to 399,
  // buffer 507 of 0 to 506, and channel -1. The valid indexes beside it must not lead to a partial
  // copy.
  const PageRecord before = Rec(kTo);
  Page_CopyProcChannel(kFrom, kTo, 30, 400, o);
  Page_CopyProcChannel(kFrom, 507, 30, 3, o);
  Page_CopyIoChannel(kFrom, kTo, -1, 3, o);
  EXPECT_TRUE(Rec(kTo).bytes == before.bytes) << "out of range: nothing";
}

// Ties bus 3 to processing object 11 and that object to input 10 on both pages. A bus copy then
// reaches three records at known offsets: the bus, the object and the input channel.
class BusCopy : public PageCopy {
 protected:
  static constexpr int kBus = 3;
  static constexpr int kObject = 11;
  void SetUp() override {
    PageCopy::SetUp();
    for (int p : {kFrom, kTo}) {
      // Left to the noise, this byte could exceed 103, and a bus pointing there copies no
      // processing at all.
      Rec(p).bytes[BusOffset(kBus) + kBuProcObject] = kObject;
      Page_Init(p, S::ProcObjects, kObject, F::Patch, 0, 0, 10);  // both on input 10
      Rec(p).bytes[ProcObjectOffset(kObject) + kPoBlock] = 0;      // insert table 0
    }
  }
};

TEST_F(BusCopy, EachOptionCopiesItsBytes) {
  const int b = BusOffset(kBus);
  const int block = ProcObjectOffset(kObject) + kPoBlock;
  const int io = IoChannelOffset(10);
  // Gives one span for each of the bus's 84 cells. Byte 0 goes with the sends and byte 2 with the
  // pan, while byte 1 is shared: bit 0x80 is routing, 0x40 sends and 0x20 pan.
  const auto cells = [&](int at, int size, uint8_t mask) {
    std::vector<Span> s;
    for (int j = 0; j < 84; ++j) s.push_back(At(BusCellOffset(kBus, j) + at, size, mask));
    return s;
  };
  const auto with = [](std::vector<Span> a, std::vector<Span> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Byte 9 of the bus is set to 1 whatever the source holds there. Level, mute, routing and sends
  // set it; the other options must leave it as it was.
  const Span marked{kTo, b + 9, 1, 0xFF, 1};
  // Several options share kPbFlags: 0x01 phase, 0x02 insert, 0x04 test signal, 0x08 delay and 0x10
  // low cut, so a copy of the whole byte would fail. Links change the bus and its input together.
  // Patches also write the object's patch into the live buffer, hence the one span outside kTo.
  const struct {
    int flag;
    std::vector<Span> spans;
  } cases[] = {
      {copyflag::kLevel, {marked, At(b + kBuLevel, 2)}},
      {copyflag::kMute, {marked, At(b + kBuFlags, 1, 0x01)}},
      {copyflag::kLink, {At(b + kBuLink), At(io + kIoLink)}},
      {copyflag::kNames, {At(io + kIoShortName, 4), At(io + kIoLongName, 16)}},
      {copyflag::kRouting, with({marked}, cells(1, 1, 0x80))},
      {copyflag::kSends, with(with({marked}, cells(1, 1, 0x40)), cells(0, 1, 0xFF))},
      {copyflag::kPan, with(cells(2, 1, 0xFF), cells(1, 1, 0x20))},
      {copyflag::kPhantom, {At(io + kIoFlags, 1, 0x01)}},
      {copyflag::kGain, {At(io + kIoGain)}},
      {copyflag::kDelay, {At(block + kPbFlags, 1, 0x08), At(block + kPbDelay, 4)}},
      {copyflag::kPhase, {At(block + kPbFlags, 1, 0x01)}},
      {copyflag::kGate, {At(block + kPbGate, 6)}},
      {copyflag::kCompressor, {At(block + kPbCompressor, 6)}},
      {copyflag::kEq, {At(block + kPbEq4, 13)}},
      {copyflag::kLowCut, {At(block + kPbFlags, 1, 0x10), At(block + kPbLowCut)}},
      {copyflag::kTestSignal, {At(block + kPbFlags, 1, 0x04)}},
      {copyflag::kInsert, {At(block, 2), At(block + kPbFlags, 1, 0x02)}},
      {copyflag::kPatches,
       {At(ProcObjectOffset(kObject), 2), {static_cast<int>(PageBuf_Live()), ProcObjectOffset(kObject), 2},
        At(io + kIoPatch, 2)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    ExpectCopy([&] { Page_CopyBusSet(kFrom, kTo, kBus, kBus, Only(c.flag), 0); }, c.spans);
  }
}

TEST_F(BusCopy, TheInsertLeavesItsPreviousUser) {
  // The source object holds entry 5 of table 0, which object 9 of the destination held.
  Rec(kFrom).bytes[ProcObjectOffset(kObject) + kPoBlock + 1] = 5;
  PageObj_Init(kTo, 22, 9, objfield::kInsertTable, 0);
  PageObj_Init(kTo, 22, 9, objfield::kInsertEntry, 5);
  PageObj_Init(kTo, 22, 9, objfield::kInsertOn, 1);
  Page_CopyBusSet(kFrom, kTo, kBus, kBus, Only(copyflag::kInsert), 0);
  EXPECT_EQ(PageObj_Get(kTo, 22, kObject, objfield::kInsertTable), 0);
  EXPECT_EQ(PageObj_Get(kTo, 22, kObject, objfield::kInsertEntry), 5);
  // 255 in both table and entry is the unassigned state. The on switch has to go off with them, or
  // object 9 would stay on with no insert assigned.
  EXPECT_EQ(PageObj_Get(kTo, 22, 9, objfield::kInsertTable), 255);
  EXPECT_EQ(PageObj_Get(kTo, 22, 9, objfield::kInsertEntry), 255);
  EXPECT_EQ(PageObj_Get(kTo, 22, 9, objfield::kInsertOn), 0);
}

TEST_F(BusCopy, ObjectsBeyond103CopyNoProcessing) {
  // Processing objects run from 0 to 103, so 104 is the first index without one. The source bus
  // still points at object 11. With every option of the fill set, the bus's own level and cells
  // must copy while object 11 and input 10 stay as they were.
  Rec(kTo).bytes[BusOffset(kBus) + kBuProcObject] = 104;
  CopyOptions o;
  CopyOptions_Fill(&o, 1);
  const PageRecord before = Rec(kTo);
  Page_CopyBusSet(kFrom, kTo, kBus, kBus, o, 1);
  EXPECT_EQ(Page_Get(kTo, S::Buses, kBus, F::Level), Page_Get(kFrom, S::Buses, kBus, F::Level));
  EXPECT_EQ(Byte(kTo, BusCellOffset(kBus, 40) + 2), Byte(kFrom, BusCellOffset(kBus, 40) + 2));
  const int object = ProcObjectOffset(kObject);
  for (int i = 0; i < kProcObjectSize; ++i) EXPECT_EQ(Byte(kTo, object + i), before.bytes[object + i]);
  EXPECT_EQ(Byte(kTo, IoChannelOffset(10) + kIoGain), before.bytes[IoChannelOffset(10) + kIoGain]);
}

// The owner of the source bus on the source page is compared with the owner of the destination bus
// on the destination page. Owners 5 and 6 leave the link group alone, 5 and 5 let it through.
TEST_F(BusCopy, LinkGroupsOnlyBetweenBusesOfOneOwner) {
  Page_Set(kFrom, S::Buses, kBus, F::Owner, 0, 0, 5);
  Page_Set(kTo, S::Buses, 8, F::Owner, 0, 0, 6);
  const int before = Byte(kTo, BusOffset(8) + kBuLink);
  Page_CopyBusSet(kFrom, kTo, kBus, 8, Only(copyflag::kLink), 0);
  EXPECT_EQ(Byte(kTo, BusOffset(8) + kBuLink), before);
  Page_Set(kTo, S::Buses, 8, F::Owner, 0, 0, 5);
  Page_CopyBusSet(kFrom, kTo, kBus, 8, Only(copyflag::kLink), 0);
  EXPECT_EQ(Byte(kTo, BusOffset(8) + kBuLink), Byte(kFrom, BusOffset(kBus) + kBuLink));
}

TEST_F(BusCopy, PatchesFollowTheCoreInputsOfADioInput) {
  // The source object is fed by dio input 85, which core input 150 (group 56, index 6)
  // carries; core input 160 carries it in the destination only.
  Page_Init(kFrom, S::ProcObjects, kObject, F::Patch, 0, 0, 85);
  // Core inputs start at 144. Clearing their patch kinds on both pages keeps the noise from making
  // some other input carry dio input 85.
  for (int c = 144; c < 400; ++c)
    for (int p : {kFrom, kTo}) Page_Init(p, S::IoChannels, c, F::PatchKind, 0, 0, 255);
  // Kind 6 stands for a dio input and the patch counts from 80, so 5 means dio input 80 + 5 = 85.
  // Channel 150 is 144 + 6.
  Page_Init(kFrom, S::IoChannels, 150, F::PatchKind, 0, 0, 6);
  Page_Init(kFrom, S::IoChannels, 150, F::Patch, 0, 0, 5);
  Page_Init(kTo, S::IoChannels, 160, F::PatchKind, 0, 0, 6);
  Page_Init(kTo, S::IoChannels, 160, F::Patch, 0, 0, 5);
  Page_Init(kTo, S::IoChannels, 170, F::PatchKind, 0, 0, 6);
  Page_Init(kTo, S::IoChannels, 170, F::Patch, 0, 0, 6);  // another dio input: kept
  State_Set(StateKey::PageCount, 2);
  State_Set(StateKey::CurrentPage, kFrom);
  // Has to follow the patches set above, since the maps are built from them.
  Topology_RebuildPatchMaps();
  Page_CopyBusSet(kFrom, kTo, kBus, kBus, Only(copyflag::kPatches), 0);
  EXPECT_EQ(Page_Get(kTo, S::ProcObjects, kObject, F::Patch), 85);
  EXPECT_EQ(Page_Get(PageBuf_Live(), S::ProcObjects, kObject, F::Patch), 85);
  EXPECT_EQ(Page_Get(kTo, S::IoChannels, 150, F::PatchKind), 6);
  EXPECT_EQ(Page_Get(kTo, S::IoChannels, 150, F::Patch), 5);
  // Input 160 carried dio 85 in the destination but not in the source, so the copy releases it:
  // kind 255 and patch 400, one past the last channel. Input 170 carries dio 80 + 6 = 86, which
  // this bus does not use, and keeps its patch.
  EXPECT_EQ(Page_Get(kTo, S::IoChannels, 160, F::PatchKind), 255);
  EXPECT_EQ(Page_Get(kTo, S::IoChannels, 160, F::Patch), 400);
  EXPECT_EQ(Page_Get(kTo, S::IoChannels, 170, F::PatchKind), 6);
}

// Gives mix 4 known inserts in both of its processing records, on both pages, and a running
// internal process in the live buffer. The two records name the same table and entry, a conflict
// that the insert test relies on.
class MixCopy : public PageCopy {
 protected:
  static constexpr int kMix = 4;
  void SetUp() override {
    PageCopy::SetUp();
    const int live = PageBuf_Live();
    for (S s : {S::MixProcA, S::MixProcB}) {
      Rec(live).bytes[MixProcOffset(s, kMix)] = 3;  // an internal process below 16
      for (int p : {kFrom, kTo}) {
        Rec(p).bytes[MixProcOffset(s, kMix) + kMpBlock] = 0;  // insert table 0, entry 5
        Rec(p).bytes[MixProcOffset(s, kMix) + kMpBlock + 1] = 5;
      }
    }
    for (int c = 0; c < 400; ++c) Page_Init(live, S::ProcChannels, c, F::PatchKind, 0, 0, 255);
  }
};

TEST_F(MixCopy, EachOptionCopiesItsBytes) {
  const int m = MixOffset(kMix);
  const int a = MixProcOffset(S::MixProcA, kMix) + kMpBlock;
  const int b = MixProcOffset(S::MixProcB, kMix) + kMpBlock;
  // A mix has two processing records, and a processing option must change both of them alike.
  const auto both = [&](int at, int size, uint8_t mask) { return std::vector<Span>{At(a + at, size, mask), At(b + at, size, mask)}; };
  const auto with = [](std::vector<Span> x, std::vector<Span> y) {
    x.insert(x.end(), y.begin(), y.end());
    return x;
  };
  // Phase, gate, compressor, equaliser and low cut also carry the insert's on bit across, even
  // though the insert option is off. Delay does not.
  const auto insert_on = both(kPbFlags, 1, 0x02);
  const Span marked{kTo, m + 9, 1, 0xFF, 1};
  std::vector<Span> routing{marked};
  for (int j = 0; j < 84; ++j) routing.push_back(At(MixCellOffset(kMix, j) + 1, 1, 0x80));
  // The patches case expects no change because SetUp leaves every channel unpatched, so mix 4
  // feeds nothing that could move.
  const struct {
    int flag;
    std::vector<Span> spans;
  } cases[] = {
      {copyflag::kLevel, {marked, At(m + kMxLevel, 2)}},
      {copyflag::kMute, {marked, At(m + kMxFlags, 1, 0x01)}},
      {copyflag::kLink, {At(m + kMxLink)}},
      {copyflag::kRouting, routing},
      {copyflag::kPhase, with(both(kPbFlags, 1, 0x01), insert_on)},
      {copyflag::kGate, with(both(kPbGate, 6, 0xFF), insert_on)},
      {copyflag::kCompressor, with(both(kPbCompressor, 6, 0xFF), insert_on)},
      {copyflag::kEq, with(both(kPbEq4, 13, 0xFF), insert_on)},
      {copyflag::kLowCut, with(with(both(kPbFlags, 1, 0x10), both(kPbLowCut, 1, 0xFF)), insert_on)},
      {copyflag::kDelay, with(both(kPbFlags, 1, 0x08), both(kPbDelay, 4, 0xFF))},
      {copyflag::kPatches, {}},
      {copyflag::kNames, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    ExpectCopy([&] { Page_CopyMixSet(kFrom, kTo, kMix, kMix, Only(c.flag), 0); }, c.spans);
  }
}

// An insert has one user: the second record takes entry 5 from the first, and both lose
// their internal process (kept in the live buffer).
TEST_F(MixCopy, TheInsertGoesToOneRecordAndEndsTheInternalProcesses) {
  const int a = MixProcOffset(S::MixProcA, kMix);
  const int b = MixProcOffset(S::MixProcB, kMix);
  const int live = PageBuf_Live();
  // Traced with entry 5: record A is assigned table 0, entry 5, then B asks for the same entry. A
  // falls back to 255 and 255 with its on bit cleared, and B ends with 0 and 5 and the source's on
  // bit. The first byte of each live record goes from 3 to 255.
  ExpectCopy([&] { Page_CopyMixSet(kFrom, kTo, kMix, kMix, Only(copyflag::kInsert), 0); },
             {{kTo, a + kMpBlock, 2, 0xFF, 255},
              {kTo, a + kMpBlock + kPbFlags, 1, 0x02, 0},
              At(b + kMpBlock, 2),
              At(b + kMpBlock + kPbFlags, 1, 0x02),
              {live, a, 1, 0xFF, 255},
              {live, b, 1, 0xFF, 255}});
}

TEST_F(MixCopy, PatchesMoveTheOutputChannels) {
  const int live = PageBuf_Live();
  // Source: mix 4 feeds 10 (flagged) and dio 90; core output 150 carries dio 90.
  // Destination: mix 6 feeds 11 and dio 91, which core output 160 carries.
  const auto feed = [](int p, int ch, int kind, int index) {
    // Kind 14 means fed by a mix, with the mix as index. Kind 6 means a direct out of a dio output
    // counted from 80, so index 10 is dio 90 and 11 is dio 91.
    Page_Init(p, S::ProcChannels, ch, F::PatchKind, 0, 0, kind);
    Page_Init(p, S::ProcChannels, ch, F::Patch, 0, 0, index);
  };
  feed(kFrom, 10, 14, 4);
  PageObj_Init(kFrom, 0, 10, objfield::kPatchFlag, 1);
  feed(kFrom, 90, 14, 4);
  feed(kFrom, 150, 6, 10);
  feed(kTo, 11, 14, 6);
  feed(kTo, 91, 14, 6);
  feed(kTo, 160, 6, 11);
  feed(kTo, 170, 6, 10);  // a direct out of dio 90, which the source's 170 is not
  Page_CopyMixSet(kFrom, kTo, 4, 6, Only(copyflag::kPatches), 0);
  // Each row is channel, kind, index. Channels 10 and 90 arrive with index 6, not 4, because the
  // copy goes to mix 6. Channels 11 and 91 are released, as the source mix does not feed them.
  // Output 160 keeps its patch to dio 91, while 170 loses its patch to dio 90 and gets 400 as
  // index, not 255.
  const int expected[][3] = {{10, 14, 6}, {90, 14, 6}, {150, 6, 10}, {11, 255, 255}, {91, 255, 255},
                              {160, 6, 11}, {170, 255, 400}};
  for (const auto& e : expected) {
    EXPECT_EQ(Page_Get(kTo, S::ProcChannels, e[0], F::PatchKind), e[1]) << e[0];
    EXPECT_EQ(Page_Get(kTo, S::ProcChannels, e[0], F::Patch), e[2]) << e[0];
  }
  EXPECT_EQ(PageObj_Get(kTo, 0, 10, objfield::kPatchFlag), 1) << "the source's patch flag";
  EXPECT_EQ(Page_Get(live, S::ProcChannels, 10, F::PatchKind), 14) << "in the live buffer too";
  EXPECT_EQ(Page_Get(live, S::ProcChannels, 10, F::Patch), 6);
  EXPECT_EQ(Byte(kTo, ProcChannelOffset(11) + kPcEngine), 255);
  EXPECT_EQ(Byte(kTo, ProcChannelOffset(90) + kPcEngine), Byte(kFrom, ProcChannelOffset(90) + kPcEngine));
  // Follows the chain of patches: output 150 takes dio 90, which mix 6 now feeds. Output 160 still
  // takes dio 91, but no mix feeds that any more, so the answer is 255.
  EXPECT_EQ(Page_DirectOutSource(kTo, 150), 6);
  EXPECT_EQ(Page_DirectOutSource(kTo, 160), 255);
}

TEST_F(MixCopy, ProcessingOfTheCarriedChannels) {
  const auto feed = [](int p, int ch, int mix) {
    Page_Init(p, S::ProcChannels, ch, F::PatchKind, 0, 0, 14);
    Page_Init(p, S::ProcChannels, ch, F::Patch, 0, 0, mix);
  };
  feed(kFrom, 12, kMix);
  feed(kTo, 12, kMix);
  feed(kTo, 13, kMix);  // not fed in the source: its processing stays
  const int gate = ProcChannelOffset(12) + kPcGate;
  const uint8_t kept = Byte(kTo, ProcChannelOffset(13) + kPcGate);
  // Processing travels with the channels that the source mix feeds: 12 is copied, and 13 stays
  // although the destination mix feeds it.
  Page_CopyMixSet(kFrom, kTo, kMix, kMix, Only(copyflag::kGate), 0);
  EXPECT_EQ(Byte(kTo, gate), Byte(kFrom, gate));
  EXPECT_EQ(Byte(kTo, ProcChannelOffset(13) + kPcGate), kept);

  // single: the mix channel of each side.
  Page_Init(kFrom, S::Mixes, kMix, F::MixChannel, 0, 0, 20);
  Page_Init(kTo, S::Mixes, 7, F::MixChannel, 0, 0, 21);
  // With the last argument 1, the compressor goes from channel 20 to channel 21. Each page's own
  // MixChannel names its side, so it works although no channel is patched to mix 7.
  Page_CopyMixSet(kFrom, kTo, kMix, 7, Only(copyflag::kCompressor), 1);
  EXPECT_EQ(Byte(kTo, ProcChannelOffset(21) + kPcCompressor), Byte(kFrom, ProcChannelOffset(20) + kPcCompressor));
}

TEST_F(PageCopy, StripSetOfAnInputCopiesOnlyItsRow) {
  CopyOptions o;
  CopyOptions_Fill(&o, 1);
  const PageRecord before = Rec(kTo);
  Page_CopyStripSet(kFrom, kTo, 5, 9, o);  // every strip is INPUT (class 0)
  for (int j = 0; j < 84; ++j) {
    EXPECT_EQ(Byte(kTo, StripCellOffset(9, j)), Byte(kFrom, StripCellOffset(5, j)));
    EXPECT_EQ(Byte(kTo, StripCellOffset(9, j) + 1), Byte(kFrom, StripCellOffset(5, j) + 1));
    // The column of strip 9 must stay, except where it crosses the copied row: cell (9, 9) belongs
    // to row 9 and therefore comes from cell (5, 9).
    EXPECT_EQ(Byte(kTo, StripCellOffset(j, 9) + 1), j == 9 ? Byte(kFrom, StripCellOffset(5, 9) + 1)
                                                            : before.bytes[StripCellOffset(j, 9) + 1]);
  }
  EXPECT_EQ(Page_GetText(kTo, S::Strips, 9, F::ShortName), Page_GetText(kFrom, S::Strips, 5, F::ShortName));
  EXPECT_EQ(Byte(kTo, kHdrModified), before.bytes[kHdrModified]);
}

TEST_F(PageCopy, StripSetOfAnAuxAlsoCopiesColumnsOfLowerClasses) {
  SetKind(60, 3);  // AUX (class 1), copied onto AUX 61
  SetKind(61, 3);
  SetKind(62, 3);  // another AUX: same class, its column cell stays
  SetKind(70, 2);  // a MASTER: higher class, stays
  // The owner decides whether a bus's cell in the strip's column is copied. Freeing all buses
  // first, then giving bus 2 to strip 1, makes bus 2 the one expected to follow and lets bus 3
  // stand for the free ones.
  for (int b = 0; b < 105; ++b) Page_Set(kFrom, S::Buses, b, F::Owner, 0, 0, 255);
  Page_Set(kFrom, S::Buses, 2, F::Owner, 0, 0, 1);  // an INPUT's bus
  const PageRecord before = Rec(kTo);
  Page_CopyStripSet(kFrom, kTo, 60, 61, Only(copyflag::kRouting));
  // Isolates the routing bit in byte 1 of a cell. The other bits of that byte are not part of a
  // routing copy and may differ between the pages.
  const auto on = [](int p, int offset) { return Byte(p, offset + 1) & 0x80; };
  EXPECT_EQ(on(kTo, StripCellOffset(1, 61)), on(kFrom, StripCellOffset(1, 60))) << "INPUT column cell";
  EXPECT_EQ(Byte(kTo, StripCellOffset(62, 61) + 1), before.bytes[StripCellOffset(62, 61) + 1]);
  EXPECT_EQ(Byte(kTo, StripCellOffset(70, 61) + 1), before.bytes[StripCellOffset(70, 61) + 1]);
  EXPECT_EQ(on(kTo, BusCellOffset(2, 61)), on(kFrom, BusCellOffset(2, 60)));
  EXPECT_EQ(Byte(kTo, BusCellOffset(3, 61) + 1), before.bytes[BusCellOffset(3, 61) + 1]) << "a free bus";
  EXPECT_EQ(Byte(kTo, StripCellOffset(1, 61)), before.bytes[StripCellOffset(1, 61)]) << "routing only";
}

TEST_F(PageCopy, StripToStripGoesThroughTheAccessors) {
  Page_TrackChanges(1);
  for (int mute : {0, 1}) {
    Page_Init(kFrom, S::Buses, 7, F::Mute, 0, 0, mute);
    // The destination starts with the opposite value, so the check cannot pass without a write.
    // The modified byte is cleared afterwards, so that a 1 found later comes from the copy alone.
    Page_Init(kTo, S::Strips, 9, F::Mute, 0, 0, 1 - mute);
    Rec(kTo).bytes[kHdrModified] = 0;
    // The number after the pages selects the kinds of object: 1 copies bus 7 to strip 9 here, and
    // 2 copies strip 4 to mix 6 below.
    Page_CopyStripToStrip(kFrom, kTo, 1, 7, 9, Only(copyflag::kMute));
    EXPECT_EQ(Page_Get(kTo, S::Strips, 9, F::Mute), mute);
    EXPECT_EQ(Byte(kTo, kHdrModified), 1) << "a set marks the page";
  }
  // A negative level shows that the sign survives the two-byte field.
  Page_Init(kFrom, S::Strips, 4, F::Level, 0, 0, -420);
  Page_CopyStripFields(kFrom, kTo, 2, 4, 6, Only(copyflag::kLevel));
  EXPECT_EQ(Page_Get(kTo, S::Mixes, 6, F::Level), -420);
  Page_TrackChanges(0);
}

// The recall's copies read what they ask of the source page once and skip the channels no
// mix of the copy feeds; they must leave every page as the copies one object at a time do.
class IsolatedCopy : public ModelTest {
 protected:
  // Pages 1, 2 and the live buffer full of noise, with channels fed by mixes directly and
  // through dio outputs, strips of every kind owning buses and mixes, and masks of the
  // given density (0 none .. 4 everything).
  void MakeShow(unsigned seed, int density) {
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % n); };
    for (int p : {1, 2, static_cast<int>(PageBuf_Live())}) {
      for (auto& b : Rec(p).bytes) b = static_cast<uint8_t>(random());
      // Puts all three pages in group 100, the group whose bus owners are filled in below.
      Rec(p).bytes[kPageGroup] = 100;
      for (int c = 0; c < 400; ++c) {
        uint8_t* pc = Rec(p).at(ProcChannelOffset(c));
        const int k = pick(4);
        // Indexes run to 51 although mixes end at 49, so patches to mixes that do not exist occur
        // as well. The top bit is set in about half of the cases.
        if (k == 0) dk::StoreU16(pc + kPcPatch, static_cast<uint16_t>(pick(52) | pick(2) << 15));
        if (k == 1) dk::StoreU16(pc + kPcPatch, static_cast<uint16_t>(pick(70)));
        pc[kPcPatchKind] = static_cast<uint8_t>(k == 0 ? 14 : k == 1 ? 6 : 255);
        uint8_t* io = Rec(p).at(IoChannelOffset(c));
        if (pick(3) == 0) io[kIoPatchKind] = 6;
        dk::StoreU16(io + kIoPatch, static_cast<uint16_t>(pick(70)));
      }
      // Two thirds of the objects get a patch of 0 to 409, some of it past the last channel. The
      // rest get 80 to 143, the dio inputs, so that patch copies have core inputs to follow.
      for (int o = 0; o < 104; ++o)
        dk::StoreU16(Rec(p).at(ProcObjectOffset(o) + kPoPatch),
                     static_cast<uint16_t>(pick(3) ? pick(410) : 80 + pick(64)));
      // Values of 104 to 109 make some buses point past the last processing object, where no
      // processing is copied.
      for (int b = 0; b < 105; ++b) Rec(p).bytes[BusOffset(b) + kBuProcObject] = static_cast<uint8_t>(pick(110));
      for (int m = 0; m < 50; ++m) {
        Rec(p).bytes[MixOffset(m) + kMxOwner] = static_cast<uint8_t>(pick(3) ? pick(84) : 255);
        Rec(p).bytes[MixOffset(m) + kMxSubIndex] = static_cast<uint8_t>(pick(2) ? 255 : pick(84));
        dk::StoreU16(Rec(p).at(MixOffset(m) + kMxChannel), static_cast<uint16_t>(pick(401)));
      }
    }
    const int kinds[] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 255};
    for (int strip = 0; strip < 84; ++strip) SetKind(strip, kinds[pick(14)]);
    for (int b = 0; b < 104; ++b) {
      ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kBusOwner, b, pick(3) ? pick(84) : 255);
      ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kBusSubIndex, b, pick(2) ? 255 : pick(84));
    }
    for (StateKey key : {StateKey::LastInputStrip, StateKey::LastAuxGroupStrip, StateKey::LastMasterStrip,
                         StateKey::LastMonitorStrip})
      State_Set(key, pick(84));
    State_Set(StateKey::CurrentPage, 1);
    Topology_RebuildPatchMaps();  // dio inputs with core inputs patched to them
    const auto options = [&] {
      CopyOptions o;
      // Density 1 sets a flag for 2 of the 8 outcomes, density 3 for 6 of 8. Density 0 sets none,
      // and density 4 sets them all without drawing a number.
      for (auto& f : o.flags) f = density == 4 || pick(8) < 2 * density;
      return o;
    };
    for (auto& o : masks_.strips) o = options();
    for (auto& o : masks_.buses) o = options();
    for (auto& o : masks_.mixes) o = options();
  }

  // The reference for Page_CopyIsolated: strips first, each followed by the bus or mix it owns,
  // then all buses, then all mixes. The order matters, because a later copy overwrites an earlier
  // one and an insert entry stays with the last object that takes it.
  void CopyObjectByObject(int from, int to) const {
    for (int strip = 0; strip < 84; ++strip) {
      const CopyOptions& o = masks_.strips[strip];
      if (o.flags == CopyOptions{}.flags) continue;
      Page_CopyStripSet(from, to, strip, strip, o);
      // 255 means that the strip owns no object. Otherwise the strip's input type tells whether
      // the index is a bus (not 0) or a mix (0).
      const int object = Topology_FindObject(from, strip, 255);
      if (object == 255) continue;
      if (Topology_Query(from, strip, stripq::kInputType) != 0) {
        Page_CopyBusSet(from, to, object, object, o, 1);
      } else {
        Page_CopyMixSet(from, to, object, object, o, 0);
      }
    }
    for (int bus = 0; bus < 105; ++bus) Page_CopyBusSet(from, to, bus, bus, masks_.buses[bus], 1);
    for (int mix = 0; mix < 50; ++mix) Page_CopyMixSet(from, to, mix, mix, masks_.mixes[mix], 0);
  }

  IsolationMasks masks_;
};

TEST_F(IsolatedCopy, LeavesThePagesAsObjectByObjectCopies) {
  const int live = PageBuf_Live();
  // Covers the live buffer as source and as destination, and a page copied onto itself, where
  // reading the source once could differ from reading it again after each step.
  const int pairs[][2] = {{1, 2}, {live, 1}, {2, live}, {1, 1}};
  for (unsigned seed = 0; seed < 10; ++seed) {
    // Ten seeds run through the five densities twice. The show is made once per seed, so each pair
    // after the first starts from the pages the previous pair left behind.
    MakeShow(seed, seed % 5);
    for (const auto& pair : pairs) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << pair[0] << " onto " << pair[1]);
      const PageRecord one = Rec(1), two = Rec(2), lv = Rec(live);
      // Inserts are assigned in the pages themselves, so the bytes cover them too.
      CopyObjectByObject(pair[0], pair[1]);
      const PageRecord want[] = {Rec(1), Rec(2), Rec(live)};
      // Both ways of copying must start from the same bytes, so all three records go back to their
      // state before the reference ran.
      Rec(1) = one;
      Rec(2) = two;
      Rec(live) = lv;
      Page_CopyIsolated(pair[0], pair[1], masks_);
      EXPECT_TRUE(Rec(1).bytes == want[0].bytes);
      EXPECT_TRUE(Rec(2).bytes == want[1].bytes);
      EXPECT_TRUE(Rec(live).bytes == want[2].bytes);
    }
  }
}

}  // namespace
