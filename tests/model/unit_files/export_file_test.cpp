// The export file: the difference codec, the system report, a show's round trip between
// data folders, and files that are refused whole.
#include "tests/model/playlist_witness.h"
#include "deskora/screens/export_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "deskora/engine/boards.h"
#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/hw_sync.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/lock.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_file.h"
#include "deskora/model/sum_file.h"
#include "deskora/model/system_info.h"
#include "deskora/app/startup.h"
#include "deskora/windows/synchro.h"
#include "tests/support/call_record.h"
#include "unit_files_fixture.h"
#include "tests/support/show_replacement.h"

namespace {

// The three versions of the board in (slot, rack).
void SetVersions(int slot, int rack, std::array<int, 3> v) {
  for (int which = 0; which < 3; ++which) Boards_SetVersion(slot, which, rack, v[static_cast<std::size_t>(which)]);
}


using namespace exportfile;
using Page = std::vector<std::uint8_t>;

// Each call advances the caller's generator, so a test's pages depend on its seed and on the order
// of its calls.
Page RandomPage(std::mt19937& rng) {
  Page p(kPageSize);
  for (auto& b : p) b = static_cast<std::uint8_t>(rng());
  return p;
}

std::vector<std::uint8_t> Encode(const std::uint8_t* previous, const std::uint8_t* page) {
  std::vector<std::uint8_t> record(kMaxDiffSize);
  // The encoder writes through a bare pointer, so the buffer must already have its largest size.
  // Its return value, the length written, is worked out before resize trims the record to it. The
  // four-byte sum that follows a record in the file is not part of it.
  record.resize(DeskFile_EncodeDiff(previous, page, record.data()));
  return record;
}

// ---- The difference codec ----

TEST(DiffCodec, IdenticalPageIsAForcedByteEvery255Positions) {
  std::mt19937 rng(7);
  const Page previous = RandomPage(rng);
  const auto record = Encode(previous.data(), previous.data());
  // A record is a run of pairs, a skip count and then the byte to write. A skip of 254 and its
  // byte cover 255 positions, so 532 pairs cover 532 * 255 = 135,660 of the 135,839 bytes. The 179
  // left over are equal and need no pair. That makes 1,064 bytes of pairs, 2 for the end pair and
  // 4 for the sum: 1,070.
  ASSERT_EQ(record.size() + kSumSize, 1070u);
  for (int i = 0; i < 532; ++i) {
    ASSERT_EQ(record[2 * i], 254) << i;
    ASSERT_EQ(record[2 * i + 1], previous[254 + 255 * i]) << i;
  }
  // No skip may be 255, so that value can mark the end of the record.
  EXPECT_EQ(record[1064], 255);
  EXPECT_EQ(record[1065], 0);

  // Decoded onto a page whose last 179 bytes differ: those are the page before's.
  Page target = previous;
  for (int i = kPageSize - 179; i < kPageSize; ++i) target[i] ^= 0x5A;
  Page decoded = target;
  // Decoding patches the page in place and returns the number of bytes it read, which is how a
  // reader finds what follows the record. The unchanged tail proves that positions after the last
  // pair are left alone.
  EXPECT_EQ(DeskFile_DecodeDiff(record.data(), record.size(), decoded.data()), record.size());
  EXPECT_EQ(decoded, target);
}

TEST(DiffCodec, ByteRightAfterAForcedOneIsWrittenWithSkipZero) {
  std::mt19937 rng(8);
  const Page previous = RandomPage(rng);
  Page page = previous;
  page[255] ^= 1;
  const auto record = Encode(previous.data(), page.data());
  const std::vector<std::uint8_t> head(record.begin(), record.begin() + 6);
  // Position 254 is forced although it is equal, and the changed byte at 255 comes straight after
  // it, hence skip 0. Counting restarts at 256, so the next forced byte is at 256 + 254 = 510.
  EXPECT_EQ(head, (std::vector<std::uint8_t>{254, previous[254], 0, page[255], 254, previous[510]}));
}

TEST(DiffCodec, RandomPagePairsRoundTrip) {
  std::mt19937 rng(9);
  for (double density : {0.0, 1e-4, 0.01, 0.3, 1.0}) {
    for (int round = 0; round < 4; ++round) {
      const Page previous = RandomPage(rng);
      Page page = previous;
      std::bernoulli_distribution change(density);
      // The amount added is 1 to 255, so modulo 256 a chosen byte cannot keep its old value.
      // Density 0 thus leaves the page identical and density 1 changes all of it.
      for (auto& b : page)
        if (change(rng)) b = static_cast<std::uint8_t>(b + 1 + rng() % 255);
      const auto record = Encode(previous.data(), page.data());
      ASSERT_LE(record.size(), kMaxDiffSize);
      // The bound leaves out the final pair, the one place where 255 belongs. Anywhere earlier the
      // decoder would take it for the end and drop the rest.
      for (std::size_t i = 0; i + 2 < record.size(); i += 2) ASSERT_NE(record[i], 255) << i;
      Page decoded = previous;
      ASSERT_EQ(DeskFile_DecodeDiff(record.data(), record.size(), decoded.data()), record.size());
      ASSERT_EQ(decoded, page) << density;
    }
  }
}

TEST(DiffCodec, MalformedRecordsAreRefused) {
  // 532 forced pairs end at position 135,659; a skip of 178 then reaches the last byte, one
  // of 179 would reach position 135,839.
  auto record = [](int last_skip, bool end) {
    std::vector<std::uint8_t> r;
    for (int i = 0; i < 532; ++i) r.insert(r.end(), {254, 1});
    r.insert(r.end(), {static_cast<std::uint8_t>(last_skip), 9});
    if (end) r.insert(r.end(), {255, 0});
    return r;
  };
  Page page(kPageSize, 0);
  auto good = record(178, true);
  EXPECT_EQ(DeskFile_DecodeDiff(good.data(), good.size(), page.data()), good.size());
  // The forced pairs leave off before position 135,660, and 135,660 + 178 = 135,838 is the last
  // index of the page.
  EXPECT_EQ(page[kPageSize - 1], 9);
  auto past = record(179, true);
  EXPECT_EQ(DeskFile_DecodeDiff(past.data(), past.size(), page.data()), std::nullopt);
  // These pairs all fit in the page, but the bytes run out before an end pair, or in the middle of
  // one, and that alone makes the record invalid.
  auto unended = record(10, false);
  EXPECT_EQ(DeskFile_DecodeDiff(unended.data(), unended.size(), page.data()), std::nullopt);
  unended.push_back(255);  // half an end pair
  EXPECT_EQ(DeskFile_DecodeDiff(unended.data(), unended.size(), page.data()), std::nullopt);
}

// ---- The file ----

const char* VersionText() { return "12.0.1.4"; }

// Fixture that fixes what the report would otherwise take from the machine it runs on: disk,
// memory, processor and DLL version. The tests fill a show with BuildShow, write it with
// ExportBytes, and compare Snapshot results from before and after an import. TearDown resets the
// overrides, the synchro controls and the console flag before the base class cleans up, so one
// test's settings do not reach the next.
class ExportTest : public UnitFilesTest {
 protected:
  void SetUp() override {
    UnitFilesTest::SetUp();
    MachineFacts facts;
    facts.drive_kind = 3;
    facts.disk_total = 500107862016ull;
    facts.disk_free = 123456789012ull;
    facts.ram_total = 8589934592ull;
    // This is 2^32 + 1, which would come out as 1 if the report cut it to 32 bits.
    facts.ram_free = 4294967297ull;
    facts.processor = "Test CPU @ 1.00GHz";
    DeskFile_SetMachineFactsForTests(facts);
    // The version is obtained through a function pointer in the Kavi entry table, so the test puts
    // its own function there; the report then shows 12.0.1.4.
    Kavi_SystemRecord().table.entry[KAVI_POS_VERSION_DLL] = reinterpret_cast<Kavi_Entry>(&VersionText);
  }
  void TearDown() override {
    DeskFile_SetMachineFactsForTests(std::nullopt);
    Synchro_Controls() = SynchroControls{};
    Embedded_SetConsolePcForTests(false);
    UnitFilesTest::TearDown();
  }

  // A show of `count` named pages; page 2 repeats page 1 but for its name.
  static void BuildShow(const std::string& name, int count, unsigned seed) {
    Show_NewDefaults(name, true);
    State_Set(StateKey::PageCount, count);
    State_Set(StateKey::CurrentPage, 0);
    State_Set(StateKey::CrossfadeTime, static_cast<int>(seed % 100));
    std::mt19937 rng(seed);
    // Snapshot takes pages 0 to 2 and the live page whatever the page count is, so all four are
    // cleared first. Otherwise bytes of an earlier, longer show could take part in a comparison.
    for (int p : {0, 1, 2, static_cast<int>(PageBuf_Live())}) PageBuf_Get(p)->bytes.fill(0);
    for (int p = 0; p < count; ++p) {
      auto& bytes = PageBuf_Get(p)->bytes;
      if (p == 2) {
        bytes = PageBuf_Get(1)->bytes;
      } else {
        // Offsets run from 100 to the last byte of the page, which keeps the random data out of
        // the first 100 bytes.
        for (int i = 0; i < 400; ++i) bytes[rng() % (kPageSize - 100) + 100] = static_cast<std::uint8_t>(rng());
      }
      // Page 2 is page 1 again but for its name: two pages of one name would share a file.
      Page_InitText(p, PageSection::Header, 0, PageField::PageName, 0, 0, name.substr(0, 4) + std::to_string(p));
      // Cleared after the name is set, so that the page starts out unmodified whatever the steps
      // above did to the flags.
      bytes[page::kHdrModified] = 0;
      bytes[page::kHdrModifiedShown] = 0;
    }
    auto& live = PageBuf_Get(PageBuf_Live())->bytes;
    for (int i = 0; i < 300; ++i) live[rng() % (kPageSize - 100) + 100] = static_cast<std::uint8_t>(rng());
  }

  std::filesystem::path ExportPath() const { return root_ / "TOUR.12J"; }

  std::vector<std::uint8_t> ExportBytes() {
    EXPECT_EQ(DeskFile_Export(ExportPath().string()), 1);
    return ReadAll(ExportPath());
  }

  // A model to compare: the console state, the live page and the first three pages.
  struct Model {
    ConsoleState state;
    std::vector<PageRecord> pages;
    // Pages are compared by position, up to the count on this side. Both models must therefore
    // come from Snapshot, which takes the same four pages in the same order.
    bool operator==(const Model& o) const {
      if (state.bytes != o.state.bytes) return false;
      for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].bytes != o.pages[i].bytes) return false;
      return true;
    }
  };
  static Model Snapshot() {
    Model m{State_Block(), {}};
    // The records are copied, so a later import cannot change a snapshot already taken. The live
    // page comes first, which puts page p at index p + 1.
    for (int p : {static_cast<int>(PageBuf_Live()), 0, 1, 2}) m.pages.push_back(*PageBuf_Get(p));
    return m;
  }
};

TEST_F(ExportTest, ThreePageShowArrivesByteForByteInAnotherDataFolder) {
  BuildShow("TOUR", 3, 1);
  const Model sent = Snapshot();
  const auto file = ExportBytes();
  const std::string report = DeskFile_Report();
  // The file opens with the offset of the console state. The report fills the space between these
  // four bytes and that offset, so its length is b - 4.
  const std::uint32_t b = dk::LoadU32(file.data());
  EXPECT_EQ(b, 4 + report.size());
  EXPECT_EQ(std::string(file.begin() + 4, file.begin() + b), report);
  // Page 2 repeats page 1 but for the last character of its name, at position 4: a pair
  // there, then one every 255th position from it, one more than the 1,070 bytes of an
  // identical page.
  const auto diff1 = Encode(PageBuf_Get(0)->bytes.data(), PageBuf_Get(1)->bytes.data());
  const auto diff2 = Encode(PageBuf_Get(1)->bytes.data(), PageBuf_Get(2)->bytes.data());
  // After the pair at position 4, (135,838 - 4) / 255 gives 532 forced pairs. With the first pair
  // and the end pair that is 534 pairs, or 1,068 bytes, and the sum makes 1,072.
  EXPECT_EQ(diff2.size() + 4, 1072u);
  // After the report come the state (103,486 bytes with its sum), then the live page and page 0 in
  // full (135,843 bytes each with their sums). Later pages are stored as differences from the page
  // before, each followed by its own four-byte sum.
  EXPECT_EQ(file.size(), b + 103486u + 2 * 135843u + diff1.size() + 4 + diff2.size() + 4);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Progress").front(), "MsgBox_Progress FILE EXPORTING.. 0");

  // Another console: a fresh folder, another show in memory.
  const auto elsewhere = root_ / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  // The data folder is created under the working directory, so moving there is what makes this a
  // second console. The test goes back to root_ at the end.
  std::filesystem::current_path(elsewhere);
  ASSERT_TRUE(Files_CreateDataFolder());
  // The receiving show has another name, another page count and other random bytes, so a match
  // with the sent model can come only from the import.
  BuildShow("HOME", 2, 2);
  // Earlier calls are dropped and the beep count is noted, so that the checks below see what the
  // import itself did.
  call_record::calls.clear();
  const int beeps = Util_BeepCount();
  PlaylistWitness playlist;

  // The tag in lower case, as a name typed "tour.12j" gives it, is the console's own.
  ImportThroughDoor(ExportPath().string(), ".12j");
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_TRUE(Snapshot() == sent);
  for (int p = 0; p < 2; ++p) {
    const auto pge = ReadAll(elsewhere / "FILES12J" / "TOUR" / ("TOUR" + std::to_string(p) + ".PGE"));
    ASSERT_EQ(pge.size(), 135843u) << p;
    // Index 0 of the snapshot is the live page, hence the 1 + p. The file on disk is the page
    // followed by a four-byte sum, which this comparison leaves out.
    EXPECT_EQ(std::memcmp(pge.data(), sent.pages[1 + p].bytes.data(), kPageSize), 0) << p;
  }
  EXPECT_TRUE(std::filesystem::exists(elsewhere / "FILES12J" / "TOUR" / "TOUR.CFG"));
  // Saved, then page 0, the resource check and the play list.
  EXPECT_TRUE(playlist.Refreshed());
  EXPECT_TRUE(HwSync_IsCheckRequested());
  EXPECT_EQ(Util_BeepCount(), beeps + 1);
  std::filesystem::current_path(root_);
}

TEST_F(ExportTest, OnePageShowHasNoDifferenceRecord) {
  BuildShow("SOLO", 1, 3);
  const auto file = ExportBytes();
  const std::uint32_t b = dk::LoadU32(file.data());
  // With one page there is nothing to take a difference from, so the file ends with the sum of
  // page 0.
  ASSERT_EQ(file.size(), b + 103486u + 2 * 135843u);
  EXPECT_EQ(std::memcmp(file.data() + b + 103486 + 135843, PageBuf_Get(0)->bytes.data(), kPageSize), 0);
}

// ---- The system report ----

std::string NoBoards(const char* rack, int from, int to) {
  std::string s;
  // The upper bound is not included: (0, 8) and (9, 10) together leave a gap at slot 8, which the
  // caller fills with its own text.
  for (int i = from; i < to; ++i) s += std::string("RACK ") + rack + " : NO BOARD \r\n";
  return s;
}

TEST_F(ExportTest, ReportReadsTheConsoleAndTheMachine) {
  SysCfg_Set(29, 1);
  // The cores answer by their link state while the link is up with a DSP board.
  recording_kavi::status = kKaviLocal;
  Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_DSP;
  EsLink_ResetForTest();
  // A core counts as absent when all three words are zero, as for the first. The third has just
  // its last word set and the fourth just its first, so a test of a single word would miss one of
  // them.
  const int macs[4][3] = {{0, 0, 0}, {1, 2, 3}, {0, 0, 5}, {9, 0, 0}};
  // The words are stored by word and then by core: four 16-bit values for word 0, and word 1
  // starts 8 bytes on. The words of core index 2 are thus at offsets 4, 12 and 20.
  for (int core = 0; core < 4; ++core)
    for (int w = 0; w < 3; ++w)
      dk::StoreU16(State_Block().bytes.data() + cs::kCoreMacs + 8 * w + 2 * core, static_cast<uint16_t>(macs[core][w]));
  EsLink_SetCoreStateForTest(1, 3);
  EsLink_SetCoreStateForTest(2, 1);
  EsLink_SetCoreStateForTest(3, 7);  // no line
  for (int slot = 0; slot < 10; ++slot) State_SetAt(StateKey::BoardTable, slot, 0, 0, 0);
  struct Board {
    int slot, kind, b1, b2, b3;
  };
  // The values try the different ways a version is shown. For the QY boards, 69 gives 2.2 and 200
  // gives 6.4, which fits the top three bits followed by the next four: 200 / 32 = 6 and 200 / 2 %
  // 16 = 4. A second number with its high bit set becomes a letter, so 130 = 128 + 2 gives c and
  // 129 gives b, while 7 stays a digit. The DSP bytes appear in hexadecimal. Kind 6 in slot 6
  // yields no line, so the single NO BOARD belongs to slot 7.
  const Board boards[] = {{0, 1, 0, 0, 0},   {1, 3, 69, 0, 0}, {2, 5, 3, 130, 0},    {3, 5, 1, 7, 0},
                          {4, 2, 0, 0, 0},   {5, 4, 200, 0, 0}, {6, 6, 1, 1, 1},     {8, 14, 2, 129, 4},
                          {9, 15, 0x1A, 0x2B, 0x3C}};
  for (const Board& b : boards) {
    State_SetAt(StateKey::BoardTable, b.slot, 0, 0, b.kind);
    SetVersions(b.slot, 0, {b.b1, b.b2, b.b3});
  }
  EsLink_SetUnitVersion(0, 4, 2);
  SetVersions(8, 2, {1, 0, 0});
  EsLink_SetUnitVersion(2, 2, 1);
  SetVersions(8, 3, {1, 0, 0});  // no DIO version: no line
  SynchroControls& sync = Synchro_Controls();
  sync.label7 = "48.0 KHz";
  // Two signals give two SYNCHRO SIGNAL lines, but two locks give one SYNCHRO LOCKED line, the one
  // for WORK CLOCK.
  sync.signal_dio = sync.signal_wc = true;
  sync.locked_dio = sync.locked_wc = true;

  // The report is compared whole, so order and trailing spaces count. The DSP and Dio entries have
  // no line end: the next text follows directly, as in "Dio Local: 4.2RACK Distant". In Core1 the
  // Dio entry appears after slot 8 although that slot has no board.
  const std::string expected =
      "\r\nDESK : HS \r\n"
      "VERSION SOFT : DESKORA 12.0.28 \r\n"
      "VERSION DLL : 12.0.1.4 \r\n"
      "NOT EMBEDDED \r\n"
      "KAVI STATUS : LOCAL \r\n"
      "CORE 1 STATUS : NO CORE \r\n"
      "CORE 2 STATUS : CONNECTED \r\n"
      "CORE 3 STATUS : NOT AN CALVORINE MODULE \r\n"
      "RACK Local : BOARD PW \r\n"
      "RACK Local : BOARD QY 2.2 \r\n"
      "RACK Local : BOARD KX 3.c \r\n"
      "RACK Local : BOARD KX 1.7 \r\n"
      "RACK Local : BOARD GN \r\n"
      "RACK Local : BOARD QY 6.4 \r\n"
      "RACK Local : NO BOARD \r\n"
      "Local WT : 2.b.4 \r\n"
      "DSP 1A.2B.3CDio Local: 4.2" +
      NoBoards("Distant", 0, 10) + NoBoards("Core1", 0, 8) + "RACK Core1 : NO BOARD \r\nDio Core1: 2.1" +
      NoBoards("Core1", 9, 10) + NoBoards("Core2", 0, 10) + NoBoards("Core3", 0, 10) + NoBoards("Core4", 0, 10) +
      "DISK : HARD DISK \r\n"
      "DISK MEM GLOBAL 500107862016 \r\n"
      "DISK MEM FREE 123456789012 \r\n"
      "RAM MEM GLOBAL 8589934592 \r\n"
      "RAM MEM FREE 4294967297 \r\n"
      "PROCESSOR : Test CPU @ 1.00GHz \r\n"
      "SYNCHRO FREQ : 48.0 KHz \r\n"
      "SYNCHRO SIGNAL : DIO \r\n"
      "SYNCHRO SIGNAL : WORK CLOCK \r\n"
      "SYNCHRO LOCKED : WORK CLOCK \r\n"
      "FIN INFO \r\n";
  EXPECT_EQ(DeskFile_Report(), expected);
  // ExportTest's own TearDown does not touch the link state or this board type, so the test puts
  // them back itself.
  EsLink_ResetForTest();
  Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type = BOARD_EMPTY;
}

TEST_F(ExportTest, ReportStatusLineAndTheLinesThatDependOnIt) {
  State_SetAt(StateKey::BoardTable, 9, 0, 0, 15);
  SetVersions(9, 0, {1, 2, 3});
  EsLink_SetUnitVersion(0, 4, 2);
  struct Case {
    int status;
    const char* line;  // after "NOT EMBEDDED"
    bool dsp;
  };
  const Case cases[] = {{0, "", true},
                        {1, "KAVI STATUS : LOCAL \r\n", true},
                        {2, "KAVI STATUS : MASTER \r\n", true},
                        {3, "KAVI STATUS : SLAVE \r\n", true},
                        {4, "KAVI STATUS : OFFLINE \r\n", true},
                        {5, "KAVI STATUS : NO RACK \r\n", false}};
  for (const Case& c : cases) {
    recording_kavi::status = c.status;
    const std::string r = DeskFile_Report();
    // The status line is searched for together with its two neighbours. For status 0 the empty
    // text makes them adjacent, which proves that no status line was written.
    const std::string head = "NOT EMBEDDED \r\n" + std::string(c.line) + "CORE 1 STATUS : NO CORE \r\n";
    EXPECT_NE(r.find(head), std::string::npos) << c.status;
    // The board table and versions stay the same for all cases, so the missing DSP and Dio text at
    // status 5 comes from the status alone.
    EXPECT_EQ(r.find("DSP 1.2.3Dio Local: 4.2") != std::string::npos, c.dsp) << c.status;
  }

  Embedded_SetConsolePcForTests(true);
  Sys_SetKernelVersion("XP 5.1");
  // Starts from the fixture's facts and changes two of them. Without a processor name its line is
  // left out, while drive kind 0 still gives a disk line, with the text for an unknown disk.
  MachineFacts facts = DeskFile_MachineFacts();
  facts.processor.reset();
  facts.drive_kind = 0;
  DeskFile_SetMachineFactsForTests(facts);
  const std::string r = DeskFile_Report();
  EXPECT_NE(r.find("\r\nVERSION CORE : XP 5.1 \r\n"), std::string::npos);
  EXPECT_NE(r.find("\r\nDISK UNKNOW \r\n"), std::string::npos);
  EXPECT_EQ(r.find("PROCESSOR"), std::string::npos);
  EXPECT_EQ(r.find("SYNCHRO LOCKED"), std::string::npos);
}

// ---- Refused files ----

// The parts of a valid three-page export file.
struct Layout {
  std::size_t b, state_sum, live, live_sum, page0, page0_sum, diff1, diff2, page2_sum;
};

// Needs a valid file with at least three pages, because the results of the decoder are used
// without a check. The length of a difference record is not stored, so the only way to find where
// one ends is to decode it.
Layout LayoutOf(const std::vector<std::uint8_t>& f) {
  Layout l{};
  l.b = dk::LoadU32(f.data());
  l.state_sum = l.b + kStateSize;
  l.live = l.state_sum + 4;
  l.live_sum = l.live + kPageSize;
  l.page0 = l.live_sum + 4;
  l.page0_sum = l.page0 + kPageSize;
  l.diff1 = l.page0_sum + 4;
  // Starts as page 0 and becomes page 1 after the first decode, which is the page the second
  // record builds on.
  Page scratch(f.begin() + static_cast<long>(l.page0), f.begin() + static_cast<long>(l.page0 + kPageSize));
  // The added 4 steps over the sum of page 1. The line for page2_sum adds nothing, since it wants
  // the position of the sum itself.
  l.diff2 = l.diff1 + *DeskFile_DecodeDiff(f.data() + l.diff1, f.size() - l.diff1, scratch.data()) + 4;
  l.page2_sum = l.diff2 + *DeskFile_DecodeDiff(f.data() + l.diff2, f.size() - l.diff2, scratch.data());
  return l;
}

// Makes the state sum right again after an edit. Without this the file would be refused for its
// sum, and the edited value would never be tested.
void Resum(std::vector<std::uint8_t>& f, const Layout& l) {
  dk::StoreU32(f.data() + l.state_sum, SumFile_ByteSum(f.data() + l.b, kStateSize));
}

// The show name is a nine-byte field at the start of the state. It is cleared first so that a
// shorter name leaves no old characters behind; a name may have at most 8 characters to keep its
// closing zero.
void Name(std::vector<std::uint8_t>& f, const Layout& l, const char* name) {
  std::memset(f.data() + l.b, 0, 9);
  std::memcpy(f.data() + l.b, name, std::strlen(name));
  Resum(f, l);
}

TEST_F(ExportTest, DamagedForeignOrCraftedFilesAreRefusedWhole) {
  BuildShow("TOUR", 3, 4);
  const auto valid = ExportBytes();
  const Layout l = LayoutOf(valid);
  const std::string path = ExportPath().string();
  const std::string read_error = "File read error :\n" + path;
  // The current show, saved, with other pages.
  BuildShow("HOME", 3, 5);
  // Saved to disk so that the folder comparison has a real show to protect, not just the one in
  // memory.
  Show_SaveAllPages(2, 0);
  using F = std::vector<std::uint8_t>;
  struct Case {
    const char* what;
    std::function<void(F&)> damage;
    std::string message;  // the start of the one message shown
    std::string extension = ".12J";
  };
  // The cuts fall in each kind of section; diff1 + 101 stops halfway through a pair. The sum cases
  // flip one bit of the stored sum and leave the data alone. The count and name cases correct the
  // state sum, so that the value itself is what gets refused. With three pages the current page
  // may be 0 to 2, so 3 is the first bad one.
  const Case cases[] = {
      {"version 11", [](F&) {}, "You can only import version 12 files", ".11J"},
      {"cut in the report", [&](F& f) { f.resize(l.b - 10); }, read_error},
      {"cut in the state", [&](F& f) { f.resize(l.b + 1000); }, read_error},
      {"cut in page 0", [&](F& f) { f.resize(l.page0 + 500); }, read_error},
      {"cut in a difference record", [&](F& f) { f.resize(l.diff1 + 101); }, read_error},
      {"state sum", [&](F& f) { f[l.state_sum] ^= 1; }, read_error},
      {"live sum", [&](F& f) { f[l.live_sum] ^= 1; }, read_error},
      {"page 0 sum", [&](F& f) { f[l.page0_sum] ^= 1; }, read_error},
      {"page 2 sum", [&](F& f) { f[l.page2_sum] ^= 1; }, read_error},
      {"0 pages", [&](F& f) { dk::StoreU16(f.data() + l.b + kPageCountAt, 0), Resum(f, l); }, read_error},
      {"501 pages", [&](F& f) { dk::StoreU16(f.data() + l.b + kPageCountAt, 501), Resum(f, l); }, read_error},
      {"current page past the count",
       [&](F& f) { dk::StoreU16(f.data() + l.b + kCurrentPageAt, 3), Resum(f, l); }, read_error},
      {"pair past the end",
       [&](F& f) {
         F record;
         // The forced pairs cover positions 0 to 135,659, and a skip of 179 then points at
         // 135,839, one past the last byte. The end pair and four bytes in the place of the sum
         // follow, so the record is complete in form and the rest of the file keeps its order.
         for (int i = 0; i < 532; ++i) record.insert(record.end(), {254, 0});
         record.insert(record.end(), {179, 0, 255, 0, 0, 0, 0, 0});
         F out(f.begin(), f.begin() + static_cast<long>(l.diff1));
         out.insert(out.end(), record.begin(), record.end());
         out.insert(out.end(), f.begin() + static_cast<long>(l.diff2), f.end());
         f = out;
       },
       read_error},
      {"B past the end", [&](F& f) { dk::StoreU32(f.data(), static_cast<std::uint32_t>(f.size() + 10)); }, read_error},
      {"name ..", [&](F& f) { Name(f, l, ".."); }, "file name must not contain"},
      {"name A/B", [&](F& f) { Name(f, l, "A/B"); }, "file name must not contain"},
      {"reserved name", [&](F& f) { Name(f, l, "COM1"); }, "COM1 is a reserved device name"},
      {"empty name", [&](F& f) { Name(f, l, ""); }, read_error},
      {"control character", [&](F& f) { Name(f, l, "A\tB"); }, read_error},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy, because the offsets in the layout hold just for the
    // undamaged file.
    F f = valid;
    c.damage(f);
    WriteAll(ExportPath(), f);
    const Model before = Snapshot();
    const auto folder = DataFolder();
    ImportThroughDoor(path, c.extension);
    const auto shown = ShownTexts();
    // Stops the test unless there is exactly one message, since the next line reads the first.
    // That line asks whether the message begins with the expected text.
    ASSERT_EQ(shown.size(), 1u) << c.what;
    EXPECT_EQ(shown[0].rfind(c.message, 0), 0u) << c.what << ": " << shown[0];
    EXPECT_TRUE(Snapshot() == before) << c.what;
    EXPECT_TRUE(DataFolder() == folder) << c.what;
  }

  // The show is locked, or the operator keeps the show of that name.
  WriteAll(ExportPath(), valid);
  Lock_State().bytes[lockstate::kFlags + 1] = 1;
  // Five bytes, so that the closing zero of the name is copied too.
  std::memcpy(Lock_State().bytes.data() + lockstate::kStartFile, "TOUR", 5);
  const Model before = Snapshot();
  auto folder = DataFolder();
  ImportThroughDoor(path, ".12J");
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File TOUR is locked"});
  // The lock has to go first, or it would refuse the import before the overwrite question is
  // asked.
  Lock_State() = LockState{};
  std::filesystem::create_directories(root_ / "FILES12J" / "TOUR");
  WriteAll(root_ / "FILES12J" / "TOUR" / "TOUR.CFG", {1, 2, 3});
  // Taken again because the TOUR folder was just added. Its three-byte TOUR.CFG is no real show,
  // but it is enough to bring up the question.
  folder = DataFolder();
  // The answer must be waiting before the import starts; 0 declines the overwrite.
  msgbox_seam::QueueAnswers({0});
  ImportThroughDoor(path, ".12J");
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Overwrite TOUR"});
  EXPECT_TRUE(Snapshot() == before);
  EXPECT_TRUE(DataFolder() == folder);
}

// Every sum is right, but a page's name could not name its file, or names the file of
// another page (names are resolved without regard to case): the import would stop saving
// part way, or lose a page, so the file is refused before anything is applied, naming the
// page and what is wrong with its name. The pages are TOUR0, TOUR1 and TOUR2.
TEST_F(ExportTest, PageNamesThatCannotNameTheirOwnFileAreRefusedWhole) {
  struct Case {
    int page;
    const char* name;
    const char* fault;
  };
  // Messages count pages from 1 while the table counts from 0, and a control character is shown as
  // a question mark. The last two cases clash with a name already in the show, once exactly and
  // once in another letter case.
  const Case cases[] = {
      {1, "A/B", "page 2 is named A/B: a file name must not contain /"},
      {2, "..", "page 3 is named ..: a file name must not contain ."},
      {0, "A.B", "page 1 is named A.B: a file name must not contain ."},
      {0, "C:X", "page 1 is named C:X: a file name must not contain :"},
      {0, "A\tB", "page 1 is named A?B: a file name must not contain control characters"},
      {1, "LPT1", "page 2 is named LPT1, a reserved device name"},
      {2, "", "page 3 has no name"},
      {1, "TOUR0", "pages 1 and 2 are both named TOUR0"},
      {2, "tour0", "pages 1 and 3 are named TOUR0 and tour0, one file name"},
  };
  const std::string path = ExportPath().string();
  for (const Case& c : cases) {
    BuildShow("TOUR", 3, 4);
    // The name is written straight into the page buffer. The export accepts it, as ExportBytes
    // expects success, so the refusal has to come from the import.
    std::uint8_t* name = PageBuf_Get(c.page)->bytes.data() + page::kHdrName;
    std::memset(name, 0, 9);
    std::memcpy(name, c.name, std::strlen(c.name));
    ExportBytes();
    BuildShow("HOME", 3, 5);
    Show_SaveAllPages(2, 0);
    const Model home = Snapshot();
    const auto folder = DataFolder();
    ImportThroughDoor(path, ".12J");
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Import refused :\n" + path + "\n" + c.fault}) << c.name;
    EXPECT_TRUE(Snapshot() == home) << c.name;
    EXPECT_TRUE(DataFolder() == folder) << c.name;
  }
}

// A save that fails part way leaves the show of that name as it was, and no work folder.
TEST_F(ExportTest, AnImportThatCannotBeSavedWholeLeavesTheShowOnDisk) {
  BuildShow("TOUR", 3, 4);
  ExportBytes();
  // The show on disk has the same name but two pages, one of them called KEEP, so its files can be
  // told apart from those of the imported show.
  BuildShow("TOUR", 2, 7);
  Page_InitText(1, PageSection::Header, 0, PageField::PageName, 0, 0, "KEEP");
  Show_SaveAllPages(2, 0);
  const auto folder = DataFolder();
  // The first, third or fifth write fails, so the save breaks off at different depths. The fault
  // is cleared right after the import, before the results are looked at.
  for (int nth : {1, 3, 5}) {
    fileio::InjectWriteFault(nth, fileio::WriteFault::NoSpace);
    msgbox_seam::QueueAnswers({1});  // overwrite TOUR
    ImportThroughDoor(ExportPath().string(), ".12J");
    fileio::ClearWriteFault();
    const auto shown = ShownTexts();
    ASSERT_EQ(shown.size(), 2u) << nth;
    EXPECT_EQ(shown[0], "Overwrite TOUR");
    EXPECT_EQ(shown[1], "Show TOUR was not saved because the disk is full: the show on disk is unchanged. "
                        "Please remove some files on disk to continue");
    EXPECT_TRUE(DataFolder() == folder) << nth;
    EXPECT_FALSE(std::filesystem::exists(root_ / "FILES12J" / "TOUR.NEW")) << nth;
    // Memory holds the imported show although the disk does not, so its three pages stay marked as
    // modified and can still be saved.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(Page_Get(p, PageSection::Header, 0, PageField::Modified), 1) << p;
  }
  // Saved whole, the folder holds the imported show alone: the old show's KEEP went with it.
  msgbox_seam::QueueAnswers({1});
  ImportThroughDoor(ExportPath().string(), ".12J");
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Overwrite TOUR"});
  std::vector<std::string> files = Entries(root_ / "FILES12J" / "TOUR");
  // Directory entries come in no fixed order, so they are sorted before the comparison.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"TOUR.CFG", "TOUR.CFX", "TOUR0.FX", "TOUR0.PGE", "TOUR1.FX",
                                             "TOUR1.PGE", "TOUR2.FX", "TOUR2.PGE"}));
  EXPECT_TRUE(std::filesystem::exists(root_ / "FILES12J" / "SYSTEM.CFG"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "FILES12J" / "TOUR.OLD"));
}

TEST_F(ExportTest, ExportThatCannotBeWrittenIsReportedAndKeepsThePreviousFile) {
  BuildShow("TOUR", 3, 6);
  const std::string missing = (root_ / "no folder" / "TOUR.12J").string();
  EXPECT_EQ(DeskFile_Export(missing), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File write error :\n" + missing + "\nNo such file or directory"});

  WriteAll(ExportPath(), {'O', 'L', 'D'});
  // Lists root_ in a fixed order. The list taken before the failures is the measure for temporary
  // files left behind afterwards.
  auto sorted = [this] {
    auto e = Entries(root_);
    std::sort(e.begin(), e.end());
    return e;
  };
  const auto entries = sorted();
  // A short write at three different depths must be reported as a full disk, and the old
  // three-byte file must survive it. The new content therefore cannot be written over the old file
  // directly.
  for (int nth : {1, 3, 6}) {
    fileio::InjectWriteFault(nth, fileio::WriteFault::Short);
    EXPECT_EQ(DeskFile_Export(ExportPath().string()), 0) << nth;
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File write error :\n" + ExportPath().string() + "\nNo space left on device"}) << nth;
    EXPECT_EQ(ReadAll(ExportPath()), (std::vector<std::uint8_t>{'O', 'L', 'D'})) << nth;
    EXPECT_EQ(sorted(), entries) << "no temporary file left";
  }
}

}  // namespace
