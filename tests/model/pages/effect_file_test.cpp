// The effect files of pages and shows: blocks marked with their slots, files written before
// the mark read by position, damaged files refused, and the box of the files read by
// position.
#include "deskora/model/effect_file.h"

#include <gtest/gtest.h>

#include "deskora/model/le_bytes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/show_quit.h"
#include "pages_fixture.h"

namespace {

// The box of the files read by position, before and after their names.
constexpr const char* kPositional = "Effects stored before plug-ins were added or taken out, read in slot order :\n";
constexpr const char* kCheck = "\nPlease check the effects of these pages and save them";

// A block of an effect file: marked for (rack, slot, plug-in name), or unmarked without a name.
struct Spec {
  int rack = 0;
  int slot = 0;
  const char* name = nullptr;
};

std::vector<uint8_t> Marked(int rack, int slot, const char* name) {
  std::vector<uint8_t> mark = {fxfile::kMarkTag, static_cast<uint8_t>(rack), static_cast<uint8_t>(slot), 0, 0, 0, 0, 0};
  dk::StoreU32(mark.data() + fxfile::kMarkCode, EffectFile_NameCode(name));
  return mark;
}

// An effect file of these blocks, the n-th holding context A of 20 bytes of n + 1.
std::vector<uint8_t> FxFile(const std::vector<Spec>& blocks) {
  std::vector<uint8_t> file;
  for (std::size_t n = 0; n < blocks.size(); ++n) {
    std::vector<uint8_t> block(fxblock::kSize, 0);
    if (blocks[n].name != nullptr) {
      const auto mark = Marked(blocks[n].rack, blocks[n].slot, blocks[n].name);
      std::copy(mark.begin(), mark.end(), block.begin());
    }
    dk::StoreI32(block.data() + fxblock::kSizeA, 20);
    std::fill_n(block.begin() + fxblock::kContextA, 20, static_cast<uint8_t>(n + 1));
    file.insert(file.end(), block.begin(), block.end());
  }
  const uint32_t sum = SumFile_ByteSum(file.data(), file.size());
  file.resize(file.size() + 4);
  dk::StoreU32(file.data() + file.size() - 4, sum);
  return file;
}

class EffectFileTest : public PagesTest {};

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

// A file that no writer made applies nothing and says so; a missing one is silent.
TEST_F(EffectFileTest, ADamagedEffectFileAppliesNothing) {
  EffectsBoard(0);
  PageBuf_Allocate();
  FakePlugin& a = Place(0, 0, "COMP", 20, 0x77);
  Place(0, 2, "REVERB", 20, 0x77);
  StoreHalf(0, 0, 0, 20, 0x66);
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
      {"two blocks for one slot", FxFile({comp, comp})},
      {"reserved bytes of an unmarked block set", reserved},
      {"more blocks than slots exist", too_long},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    WriteAll(path, bytes);
    calls_.clear();
    EXPECT_EQ(PageFile_ReadFx(path.string(), 0), 0);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(a.context[0], 0x77);
    EXPECT_EQ(Half(0, 0, 0)[0], 0x66);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File read error :\n" + path.string()});
  }
  std::filesystem::remove(path);
  EXPECT_EQ(PageFile_ReadFx(path.string(), 0), 0);
  EXPECT_TRUE(ShownTexts().empty());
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
  Show_LoadFile("SHOW1", 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{kPositional + std::string("P1 P3") + kCheck});
}

TEST_F(EffectFileTest, ReadingANonCurrentPageChangesOnlyPageIndependentPlugins) {
  EffectsBoard(0);
  PageBuf_Allocate();
  State_Set(StateKey::CurrentPage, 0);
  FakePlugin& page_bound = Place(0, 0, "REVERB", 10, 0x01);
  FakePlugin& independent = Place(1, 0, "DELAY", 10, 0x02);
  FxSlot_SetPageIndependent(1, 0, true);
  const auto path = PagePath("P4", "FX").string();
  ASSERT_EQ(PageFile_WriteFx(path, 4), 1);  // page 4's blocks: zero, size 0
  // Page 4's block of slot (0, 0) gets the file's bytes, the plug-in keeps its settings.
  StoreHalf(4, 0, 0, 10, 0x03);
  std::vector<uint8_t> file = ReadAll(path);
  std::memset(file.data() + fxblock::kContextA, 0x04, 10);
  file[fxblock::kSizeA] = 10;
  std::memset(file.data() + 1021 + fxblock::kContextA, 0x05, 10);
  file[1021 + fxblock::kSizeA] = 10;
  const uint32_t sum = SumFile_ByteSum(file.data(), 2 * 1021);
  std::memcpy(file.data() + 2 * 1021, &sum, 4);
  WriteAll(path, file);
  ASSERT_EQ(PageFile_ReadFx(path, 4), 1);
  EXPECT_EQ(Half(4, 0, 0)[0], 0x04);
  EXPECT_EQ(page_bound.context[0], 0x01);
  EXPECT_EQ(independent.context[0], 0x05);
}

}  // namespace
