// The effect files of pages and shows: blocks marked with their slots, files written before
// the mark read by position, damaged files refused, and the box of the files read by
// position.
#include "deskora/model/effect_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <functional>

#include "deskora/model/lock.h"
#include "deskora/model/show_file.h"
#include "platform/sys/files.h"

#include "deskora/model/le_bytes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/show_quit.h"
#include "fx_files.h"
#include "pages_fixture.h"
#include "tests/support/show_replacement.h"

namespace {

// The box of the files read by position, before and after their names.
constexpr const char* kPositional = "Effects stored before plug-ins were added or taken out, read in slot order :\n";
constexpr const char* kCheck = "\nPlease check the effects of these pages and save them";

using fxfiles::FxFile;
using fxfiles::Spec;
constexpr auto Marked = fxfiles::Mark;

// The effect files are written inside a save.
class EffectFileTest : public PagesTest {
 protected:
  const fileio::Operation op_{fileio::Op::Save};
};

// Blocks are written marked with their slot and the code of its plug-in's name, in the
// file only; read back, each goes to its slot and memory holds zeros there again.
TEST_F(EffectFileTest, EffectFileRoundTripWithTwoNamedSlots) {
  EffectsBoard(0);
  PageBuf_Allocate();
  FakePlugin& a = Place(0, 1, "REVERB", 100, 0x10);
  FakePlugin& b = Place(9 % 8, 3, "DELAY", 50, 0x20);
  const std::string path = PagePath("P1", "FX").string();
  ASSERT_EQ(PageFile_WriteFx(path, 0), 1);
  const auto file = ReadAll(path);
  ASSERT_EQ(file.size(), 2u * 1021 + 4);
  const std::vector<uint8_t> block_a(EffectBlock_Get(0, 0, 1), EffectBlock_Get(0, 0, 1) + 1021);
  EXPECT_EQ(std::vector<uint8_t>(block_a.begin(), block_a.begin() + 8), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 8), Marked(0, 1, "REVERB"));
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 8, file.begin() + 1021),
            std::vector<uint8_t>(block_a.begin() + 8, block_a.end()));
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 1021, file.begin() + 1029), Marked(1, 3, "DELAY"));
  EXPECT_EQ(dk::LoadU32(file.data() + 2 * 1021), SumFile_ByteSum(file.data(), 2 * 1021));

  // Other settings in the plug-ins and the blocks; reading brings the file's back.
  a.context.assign(100, 0x99);
  b.context.assign(50, 0x98);
  StoreHalf(0, 0, 1, 100, 0x55);
  ASSERT_EQ(PageFile_ReadFx(path, 0), 1);
  EXPECT_EQ(std::vector<uint8_t>(EffectBlock_Get(0, 0, 1), EffectBlock_Get(0, 0, 1) + 1021), block_a);
  EXPECT_EQ(a.context, std::vector<uint8_t>(100, 0x10));
  EXPECT_EQ(b.context, std::vector<uint8_t>(50, 0x20));
  EXPECT_TRUE(ShownTexts().empty());
}

// Slots named at reading time: (0, 0) COMP, (0, 2) REVERB, (1, 0) DELAY, each plug-in of 20
// bytes, so that a block read on the wrong slot would be taken. Files written before the
// mark hold their blocks in slot order for the slots named then; marked ones name them.
// Listed: told in the box of the files read by position.
TEST_F(EffectFileTest, EffectFilesAreReadByMarkOrElseByPosition) {
  EffectsBoard(0);
  PageBuf_Allocate();
  FakePlugin* plugins[] = {&Place(0, 0, "COMP", 20, 0), &Place(0, 2, "REVERB", 20, 0), &Place(1, 0, "DELAY", 20, 0)};
  const Spec comp{0, 0, "COMP"}, reverb{0, 2, "REVERB"}, delay{1, 0, "DELAY"};
  constexpr uint8_t kDefault = 0xDE;
  struct Case {
    const char* what;
    std::vector<Spec> blocks;  // fill 1, 2, 3... in file order
    std::array<uint8_t, 3> after;
    bool listed;
  } cases[] = {
      {"unmarked, as many blocks as slots", {{}, {}, {}}, {1, 2, 3}, false},
      {"unmarked, fewer", {{}, {}}, {1, 2, kDefault}, true},
      {"unmarked, more", {{}, {}, {}, {}}, {1, 2, 3}, true},
      {"unmarked, none", {}, {kDefault, kDefault, kDefault}, false},
      {"marked, every slot", {comp, reverb, delay}, {1, 2, 3}, false},
      {"marked, in another order", {delay, comp, reverb}, {2, 3, 1}, false},
      {"marked, a slot missing (placed since)", {comp, delay}, {1, kDefault, 2}, false},
      {"marked, a slot no longer named", {comp, {3, 1, "EQ"}, reverb, delay}, {1, 3, 4}, false},
      {"marked, another plug-in on the slot now", {comp, {0, 2, "CHORUS"}, delay}, {1, kDefault, 3}, false},
      {"marked, a block copied whole onto another insert", {comp, comp, delay}, {1, kDefault, 3}, false},
      // A block moved whole keeps the mark of the insert it came from: read at its place
      // when its effect is the one there.
      {"marked, a block moved whole from a slot no longer named", {comp, reverb, {3, 1, "DELAY"}}, {1, 2, 3}, true},
      {"marked, a block moved whole from a slot that another plug-in holds", {{0, 2, "COMP"}, reverb, delay},
       {1, 2, 3}, true},
      {"marked, a block of a slot no longer named, another effect at its place", {{0, 1, "EQ"}, reverb, delay},
       {kDefault, 2, 3}, false},
  };
  const std::string path = PagePath("P1", "FX").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (FakePlugin* p : plugins) p->context.assign(20, 0x77);
    WriteAll(path, FxFile(c.blocks));
    ASSERT_EQ(PageFile_ReadFx(path, 0), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(plugins[i]->context, std::vector<uint8_t>(20, c.after[i])) << i;
    EXPECT_EQ(HalfSize(0, 1, 0), 20) << "a slot without a block holds its defaults";
    if (c.listed) {
      EXPECT_EQ(ShownTexts(), std::vector<std::string>{kPositional + std::string("P1") + kCheck});
    } else {
      EXPECT_TRUE(ShownTexts().empty());
    }
    EXPECT_EQ(EffectBlock_Get(0, 0, 0)[0], 0) << "no mark in memory";
  }
  // Written again, every block is marked: read, no box.
  ASSERT_EQ(PageFile_WriteFx(path, 0), 1);
  EXPECT_EQ(ReadAll(path)[0], fxfile::kMarkTag);
}

// A file that no writer made is kept aside (P1.FX.BAD, then .BAD2..: never over an earlier
// one) and told; the page's effects come up with their defaults, never with what the buffer
// held, which a save would write as the page's. A missing one is silent; another show's is
// told and left where it is.
TEST_F(EffectFileTest, ADamagedEffectFileIsKeptAsideAndLeavesTheDefaults) {
  EffectsBoard(0);
  PageBuf_Allocate();
  FakePlugin& a = Place(0, 0, "COMP", 20, 0x77);
  Place(0, 2, "REVERB", 20, 0x77);
  const Spec comp{0, 0, "COMP"}, reverb{0, 2, "REVERB"};
  const auto path = PagePath("P1", "FX");
  auto bad_sum = FxFile({comp, reverb});
  bad_sum[30] ^= 1;
  auto cut = FxFile({comp, reverb});
  cut.erase(cut.begin() + 1021, cut.begin() + 1022);
  auto reserved = FxFile({{}, {}});
  reserved[1021 + 5] = 1;
  dk::StoreU32(reserved.data() + 2 * 1021, SumFile_ByteSum(reserved.data(), 2 * 1021));
  std::vector<uint8_t> too_long(257 * 1021 + 4, 0);
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"wrong sum", bad_sum},
      {"not a whole number of blocks", cut},
      {"marked and unmarked blocks", FxFile({comp, {}})},
      {"a mark outside the racks", FxFile({comp, {64, 0, "X"}})},
      {"a mark outside the inserts", FxFile({comp, {0, 4, "X"}})},
      {"reserved bytes of an unmarked block set", reserved},
      {"more blocks than slots exist", too_long},
  };
  int n = 0;
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    a.context.assign(20, 0x77);
    StoreHalf(0, 0, 0, 20, 0x66);
    WriteAll(path, bytes);
    EXPECT_EQ(PageFile_ReadFx(path.string(), 0), 0);
    const std::string kept = "P1.FX.BAD" + (++n == 1 ? std::string() : std::to_string(n));
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Effects of page P1 of show SHOW1 cannot be read: they came up "
                                                     "with their defaults. Their damaged file is kept as " + kept});
    EXPECT_EQ(ReadAll(path.parent_path() / kept), bytes);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(a.context, std::vector<uint8_t>(20, 0xDE));
    EXPECT_EQ(Half(0, 0, 0)[0], 0xDE);
  }
  EXPECT_EQ(PageFile_ReadFx(path.string(), 0), 0);
  EXPECT_TRUE(ShownTexts().empty());

  const auto show = PagePath("SHOW1", "CFX");
  WriteAll(show, bad_sum);
  EXPECT_EQ(PageFile_ReadFx(show.string(), PageBuf_Live()), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Effects of show SHOW1 cannot be read: they came up with their "
                                                   "defaults. Their damaged file is kept as SHOW1.CFX.BAD"});
  EXPECT_EQ(ReadAll(path.parent_path() / "SHOW1.CFX.BAD"), bad_sum);

  const auto other = root_ / "FILES12J/OTHER/P1.FX";
  std::filesystem::create_directories(other.parent_path());
  WriteAll(other, bad_sum);
  EXPECT_EQ(PageFile_ReadFx(other.string(), 0), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File read error :\n" + other.string()});
  EXPECT_EQ(ReadAll(other), bad_sum);
}

// Within a report the files read by position are told once, the show's named as such.
TEST_F(EffectFileTest, AReportListsTheFilesReadByPositionInOneBox) {
  EffectsBoard(0);
  PageBuf_Allocate();
  Place(0, 0, "COMP", 20, 0);
  Place(0, 2, "REVERB", 20, 0);
  WriteAll(PagePath("P1", "FX"), FxFile({{}}));
  WriteAll(PagePath("P2", "FX"), FxFile({{}, {}}));
  WriteAll(PagePath("P3", "FX"), FxFile({{}, {}, {}}));
  WriteAll(PagePath("SHOW1", "CFX"), FxFile({{}}));
  {
    EffectFileReport outer;
    {
      EffectFileReport inner;
      ASSERT_EQ(PageFile_ReadFx(PagePath("SHOW1", "CFX").string(), PageBuf_Live()), 1);
    }
    for (const char* page : {"P1", "P2", "P3", "P1"}) ASSERT_EQ(PageFile_ReadFx(PagePath(page, "FX").string(), 1), 1);
    EXPECT_TRUE(ShownTexts().empty());
  }
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{kPositional + std::string("show SHOW1 P1 P3") + kCheck});
}

// A load of the show (the start, FILE Load) tells its files read by position once, after
// its last page; a file read by mark or of as many blocks is not listed.
TEST_F(EffectFileTest, AShowLoadTellsItsFilesReadByPositionOnce) {
  EffectsBoard(0);
  PageBuf_Allocate();
  Place(0, 0, "COMP", 20, 0);
  Place(0, 2, "REVERB", 20, 0);
  State_Set(StateKey::PageCount, 3);
  const std::string names[] = {"P1", "P2", "P3"};
  for (int p = 0; p < 3; ++p) Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, names[p]);
  for (int p = 0; p < 3; ++p) ASSERT_EQ(PageFile_Save(p, 2, "SHOW1", names[p]), 1);
  WriteAll(PagePath("P1", "FX"), FxFile({{}}));
  WriteAll(PagePath("P3", "FX"), FxFile({{}, {}, {}}));
  Show_LoadFile(ReplaceGo(), "SHOW1", 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{kPositional + std::string("P1 P3") + kCheck});
}

// A page's file changes no plug-in but its page's blocks: a page-independent block is the
// show's. Only while the show's own file held none for the slot (a show saved before it was
// made page free) does a page's copy stand in, the first page read's.
TEST_F(EffectFileTest, ReadingAPageLeavesThePageIndependentBlocksToTheShow) {
  EffectsBoard(0);
  PageBuf_Allocate();
  State_Set(StateKey::CurrentPage, 0);
  FakePlugin& page_bound = Place(0, 0, "REVERB", 10, 0x01);
  FakePlugin& independent = Place(1, 0, "DELAY", 10, 0x02);
  FxSlot_SetPageIndependent(1, 0, true);
  // Page 4's file: (0, 0) holds 0x04, the page-independent (1, 0) page + 0x05 for page.
  auto write_page = [&](int page, const std::string& name) {
    const auto path = PagePath(name, "FX").string();
    EXPECT_EQ(PageFile_WriteFx(path, page), 1);
    std::vector<uint8_t> file = ReadAll(path);
    std::memset(file.data() + fxblock::kContextA, 0x04, 10);
    file[fxblock::kSizeA] = 10;
    std::memset(file.data() + 1021 + fxblock::kContextA, static_cast<int>(0x05 + page), 10);
    file[1021 + fxblock::kSizeA] = 10;
    const uint32_t sum = SumFile_ByteSum(file.data(), 2 * 1021);
    std::memcpy(file.data() + 2 * 1021, &sum, 4);
    WriteAll(path, file);
    return path;
  };
  const std::string p4 = write_page(4, "P4"), p5 = write_page(5, "P5");
  const auto show = PagePath("SHOW1", "CFX");
  struct Case {
    const char* what;
    std::vector<uint8_t> show_file;  // empty: none
    int independent_after;
  } cases[] = {
      {"the show's file holds the block", FxFile({{0, 0, "REVERB"}, {1, 0, "DELAY"}}), 0x77},
      {"the show's file holds none for the slot", FxFile({{0, 0, "REVERB"}}), 0x09},
      {"no show file", {}, 0x09},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(show);
    if (!c.show_file.empty()) WriteAll(show, c.show_file);
    independent.context.assign(10, 0x77);
    StoreHalf(PageBuf_Live(), 1, 0, 10, 0x77);
    PageFile_ReadFx(show.string(), PageBuf_Live());
    independent.context.assign(10, 0x77);
    StoreHalf(PageBuf_Live(), 1, 0, 10, 0x77);
    StoreHalf(4, 0, 0, 10, 0x03);
    page_bound.context.assign(10, 0x01);
    ASSERT_EQ(PageFile_ReadFx(p4, 4), 1);
    ASSERT_EQ(PageFile_ReadFx(p5, 5), 1);
    EXPECT_EQ(Half(4, 0, 0)[0], 0x04);
    EXPECT_EQ(page_bound.context[0], 0x01);
    EXPECT_EQ(independent.context[0], c.independent_after);
    EXPECT_EQ(Half(PageBuf_Live(), 1, 0)[0], c.independent_after);
  }
  // Once the show's file is written it holds the block: no page's read changes it again.
  ASSERT_EQ(PageFile_WriteFx(show.string(), PageBuf_Live()), 1);
  StoreHalf(PageBuf_Live(), 1, 0, 10, 0x66);
  independent.context.assign(10, 0x66);
  ASSERT_EQ(PageFile_ReadFx(p5, 5), 1);
  EXPECT_EQ(independent.context[0], 0x66);
}

// The show left for another keeps a page-free turn: at the moment of replacing, what the
// plug-in plays is stored and the show's effect file written, with no question; nothing while
// the show is locked, and nothing without a turn to keep.
TEST_F(EffectFileTest, LeavingTheShowWritesAPageFreeTurnIntoItsEffectFile) {
  EffectsBoard(0);
  PageBuf_Allocate();
  FakePlugin& free = Place(1, 0, "DELAY", 10, 0x02);
  FxSlot_SetPageIndependent(1, 0, true);
  PageFx_Store(1, 0);
  auto record = std::make_unique<ShowFileRecord>();
  State_BlockToShowFile(*record);
  State_BlockFromShowFile(*record);  // a show is open
  const auto show = PagePath("SHOW1", "CFX");
  const auto holds = [&](uint8_t fill) {
    const std::vector<uint8_t> file = ReadAll(show);
    const std::vector<uint8_t> run(10, fill);
    return std::search(file.begin(), file.end(), run.begin(), run.end()) != file.end();
  };
  const struct {
    const char* what;
    bool locked, turned, written;
  } cases[] = {{"a turn", false, true, true}, {"no turn", false, false, false}, {"locked", true, true, false}};
  uint8_t fill = 0x30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(show);
    Lock_State().bytes[lockstate::kFlags + 2] = c.locked ? 1 : 0;
    ++fill;
    if (c.turned) free.context.assign(10, fill);
    ShowReplacement replacement("nothing is loaded");
    AnswerTheRoundNo(replacement);
    ASSERT_TRUE(replacement.Replace().has_value());
    EXPECT_EQ(std::filesystem::exists(show), c.written);
    if (c.written) EXPECT_TRUE(holds(fill));
  }
  Lock_Clear();
}

// ---- Old files marked before the first change of slots ----

// The show's slots COMP (0, 0), REVERB (0, 2) and DELAY (1, 0), for which its old files were
// written, each plug-in holding 20 bytes.
class EffectMarkTest : public EffectFileTest {
 protected:
  void SetUp() override {
    EffectFileTest::SetUp();
    EffectsBoard(0);
    PageBuf_Allocate();
    plugins_ = {&Place(0, 0, "COMP", 20, 0x77), &Place(0, 2, "REVERB", 20, 0x77), &Place(1, 0, "DELAY", 20, 0x77)};
  }
  void TearDown() override {
    std::filesystem::permissions(root_ / "FILES12J/SHOW1", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    EffectFileTest::TearDown();
  }

  static inline const std::vector<Spec> kWrittenFor = {{0, 0, "COMP"}, {0, 2, "REVERB"}, {1, 0, "DELAY"}};

  // Reads the page file P1 into the current page: what REVERB and DELAY then hold.
  std::array<uint8_t, 2> ReadP1() {
    EXPECT_EQ(PageFile_ReadFx(PagePath("P1", "FX").string(), 0), 1);
    return {plugins_[1]->context[0], plugins_[2]->context[0]};
  }

  std::array<FakePlugin*, 3> plugins_{};
};

// The first change marks every old file of the show for the slots in force before it,
// block i for slot i, each written whole: after COMP is taken out, REVERB and DELAY read
// their own blocks (by position they would take COMP's and REVERB's). A file of another
// count of blocks is marked all the same - blocks past the slots dropped, slots past its
// blocks left to their defaults - and named in one box, so that the operator checks it.
TEST_F(EffectMarkTest, TheFirstChangeOfSlotsMarksTheShowsOldFilesForTheSlotsInForceBeforeIt) {
  const auto old3 = FxFile({{}, {}, {}});
  const auto old2 = FxFile({{}, {}});
  const auto old4 = FxFile({{}, {}, {}, {}});
  auto damaged = old3;
  damaged[40] ^= 1;
  struct File {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> after;  // the first change
  } files[] = {
      {"P1.FX", old3, fxfiles::Marked(old3, kWrittenFor)},
      {"p5.fx", old3, fxfiles::Marked(old3, kWrittenFor)},
      {"SHOW1.CFX", old3, fxfiles::Marked(old3, kWrittenFor)},
      {"P2.FX", old2, fxfiles::Marked(old2, {kWrittenFor[0], kWrittenFor[1]})},
      {"P6.FX", old4, fxfiles::Marked(old4, kWrittenFor)},  // its fourth block dropped
      {"P3.FX", FxFile(kWrittenFor), FxFile(kWrittenFor)},  // marked already
      {"P4.FX", damaged, damaged},                          // read error, left for the operator
      {"OTHER.CFX", old3, old3},                            // another show's
      {"NOTES.TXT", std::vector<uint8_t>(9, 0), std::vector<uint8_t>(9, 0)},
  };
  const auto folder = root_ / "FILES12J/SHOW1";
  for (const File& f : files) WriteAll(folder / f.name, f.bytes);

  FxSlot_Change(0, 0, "");
  EXPECT_EQ(FxSlot_GetName(0, 0), "");
  for (const File& f : files) EXPECT_EQ(ReadAll(folder / f.name), f.after) << f.name;
  EXPECT_EQ(Entries(folder).size(), std::size(files)) << "no temporary left";
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{kPositional + std::string("P2 P6") + kCheck});

  EXPECT_EQ(ReadP1(), (std::array<uint8_t, 2>{2, 3}));
  // P2's second block is REVERB's; DELAY had none and takes its defaults.
  ASSERT_EQ(PageFile_ReadFx((folder / "P2.FX").string(), 0), 1);
  EXPECT_EQ(plugins_[1]->context, std::vector<uint8_t>(20, 2));
  EXPECT_EQ(plugins_[2]->context, std::vector<uint8_t>(20, 0xDE));
  EXPECT_TRUE(ShownTexts().empty());

  // Once marked, the show's next changes write nothing.
  fileio::RecordSteps(true);
  FxSlot_Change(0, 1, "COMP");
  FxSlot_Change(0, 1, "");
  EXPECT_TRUE(fileio::TakeRecordedSteps().empty());
  fileio::RecordSteps(false);
}

// The fault as the operator met it: two like effects, the first taken out, then a third
// placed, so that the old file's count of blocks matches again. Each keeps its own settings.
TEST_F(EffectMarkTest, TakingOutOneOfTwoLikeEffectsLeavesTheOtherItsOwnSettings) {
  FxSlot_SetName(0, 2, "");
  FxSlot_SetName(1, 0, "");
  FakePlugin& second = Place(0, 1, "COMP", 20, 0x77);
  WriteAll(PagePath("P1", "FX"), FxFile({{}, {}}));
  FxSlot_Change(0, 0, "");
  FakePlugin& third = Place(0, 3, "COMP", 20, 0x77);
  ASSERT_EQ(PageFile_ReadFx(PagePath("P1", "FX").string(), 0), 1);
  EXPECT_EQ(second.context, std::vector<uint8_t>(20, 2));
  EXPECT_EQ(third.context, std::vector<uint8_t>(20, 0xDE));
  EXPECT_TRUE(ShownTexts().empty());
}

// A locked show and a read-only show folder are not written, and the show file keeps the
// slots its old files were written for; their files are still read for those slots, never
// by position onto the slots placed since. Unlocked or writable again, the show's next
// save marks them first.
TEST_F(EffectMarkTest, ALockedShowOrAReadOnlyFolderIsNotWrittenAndItsFilesAreReadForTheirOwnSlots) {
  const auto folder = root_ / "FILES12J/SHOW1";
  const std::pair<const char*, std::function<void(bool)>> cases[] = {
      {"locked", [](bool on) { Lock_State().bytes[lockstate::kFlags + 2] = on ? 1 : 0; }},
      {"read-only folder", [folder](bool on) { ASSERT_TRUE(plat::sys::SetReadOnly(folder, on).ok()); }},
  };
  for (const auto& [what, restrict] : cases) {
    SCOPED_TRACE(what);
    EffectFile_ResetForTests();
    FxSlot_SetName(0, 0, "COMP");
    const auto old3 = FxFile({{}, {}, {}});
    WriteAll(PagePath("P1", "FX"), old3);
    std::filesystem::remove(PagePath("SHOW1", "CFX"));
    std::filesystem::remove(PagePath("SHOW1", "CFG"));
    ShownTexts();
    restrict(true);
    FxSlot_Change(0, 0, "");
    EXPECT_EQ(FxSlot_GetName(0, 0), "");
    EXPECT_EQ(ReadAll(PagePath("P1", "FX")), old3);
    for (const std::string& name : Entries(folder)) EXPECT_NE(name[0], '.') << "a temporary left";
    EXPECT_EQ(ReadP1(), (std::array<uint8_t, 2>{2, 3}));
    EXPECT_TRUE(ShownTexts().empty());
    Show_SaveState(kRootProgram);
    EXPECT_FALSE(std::filesystem::exists(PagePath("SHOW1", "CFG"))) << "the show file names the old slots";

    restrict(false);
    ShownTexts();
    Show_SaveState(kRootProgram);
    EXPECT_EQ(ReadAll(PagePath("P1", "FX")), fxfiles::Marked(old3, kWrittenFor));
    EXPECT_TRUE(std::filesystem::exists(PagePath("SHOW1", "CFG")));
    EXPECT_EQ(ReadP1(), (std::array<uint8_t, 2>{2, 3}));
    EXPECT_TRUE(ShownTexts().empty());
  }
}

// A file that cannot be written is reported and left whole; the next change tries again,
// still for the slots the files were written for.
TEST_F(EffectMarkTest, AFileThatCannotBeMarkedIsReportedAndTheNextChangeTriesAgain) {
  const auto old3 = FxFile({{}, {}, {}});
  WriteAll(PagePath("P1", "FX"), old3);
  fileio::InjectWriteFault(1, fileio::WriteFault::NoSpace);
  FxSlot_Change(0, 0, "");
  fileio::ClearWriteFault();
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File write error :\n" + PagePath("P1", "FX").string() + "\nNo space left on device"});
  EXPECT_EQ(ReadAll(PagePath("P1", "FX")), old3);

  FxSlot_Change(3, 1, "EQ");
  EXPECT_EQ(ReadAll(PagePath("P1", "FX")), fxfiles::Marked(old3, kWrittenFor));
  EXPECT_EQ(ReadP1(), (std::array<uint8_t, 2>{2, 3}));
}

}  // namespace
