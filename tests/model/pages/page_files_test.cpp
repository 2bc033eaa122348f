#include "tests/model/playlist_witness.h"
#include "deskora/screens/screens.h"
#include "deskora/model/page_files.h"

#include <gtest/gtest.h>

#include "deskora/engine/hw_sync.h"
#include "deskora/model/lock.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_defaults.h"
#include "tests/support/scripted_operator.h"
#include "pages_fixture.h"

namespace {

constexpr std::size_t kPageFileBytes = 135843;

class PageFilesTest : public PagesTest {
 protected:
  // Page p at its defaults with a few fields of its own, marked modified.
  void MakePage(int p, const std::string& name) {
    PageInit_ResetPage(p, name);
    Page_Set(p, PageSection::Strips, 4, PageField::Level, 0, 0, -120);
    Page_Set(p, PageSection::ProcChannels, 70, PageField::Gain, 0, 0, 99);
    Page_SetText(p, PageSection::Header, 0, PageField::Note, 0, 0, "first song");
  }
  static bool Modified(int p) { return Page_Get(p, PageSection::Header, 0, PageField::Modified) != 0; }
};

TEST_F(PageFilesTest, SaveThenLoadIsByteEqual) {
  MakePage(3, "SONG");
  ASSERT_TRUE(Modified(3));
  EXPECT_EQ(PageFile_Save(3, 2, "SHOW1", "SONG"), 1);
  EXPECT_FALSE(Modified(3));
  const auto file = ReadAll(PagePath("SONG"));
  ASSERT_EQ(file.size(), kPageFileBytes);
  EXPECT_EQ(ReadAll(PagePath("SONG", "FX")), (std::vector<std::uint8_t>{0, 0, 0, 0}));

  const auto xfade = Rec(PageBuf_XfadeSource()).bytes;
  PlaylistWitness playlist;
  EXPECT_EQ(PageFile_Load(4, 2, "SHOW1", "SONG"), 1);
  auto expected = Rec(3).bytes;
  EXPECT_EQ(Rec(4).bytes, expected);
  // Staged privately: the crossfade source is untouched.
  EXPECT_EQ(Rec(PageBuf_XfadeSource()).bytes, xfade);
  // The load and the screens' refresh after it ask for a resource check.
  EXPECT_TRUE(HwSync_IsCheckRequested());
  EXPECT_TRUE(playlist.LayoutApplied());
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(PageFilesTest, AFailedWriteIsReportedAndKeepsThePageModified) {
  MakePage(3, "SONG");
  fileio::InjectWriteFault(1, fileio::WriteFault::Short);
  EXPECT_EQ(PageFile_Save(3, 2, "SHOW1", "SONG"), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File write error :\n" + PagePath("SONG").string() + "\nNo space left on device"});
  EXPECT_TRUE(Modified(3));
  EXPECT_FALSE(std::filesystem::exists(PagePath("SONG")));
}

TEST_F(PageFilesTest, ALockedShowRenamesOnlyAndKeepsTheFlag) {
  MakePage(3, "SONG");
  Lock_State().bytes[lockstate::kFlags + 2] = 1;
  EXPECT_EQ(PageFile_Save(3, 2, "SHOW1", "OTHER"), 1);
  EXPECT_EQ(Page_GetText(3, PageSection::Header, 0, PageField::PageName), "OTHER");
  EXPECT_TRUE(Modified(3));
  EXPECT_TRUE(Entries(root_ / "FILES12J/SHOW1").empty());
}

TEST_F(PageFilesTest, AFullDiskRefusesTheSave) {
  MakePage(3, "SONG");
  PageFile_SetFreeMegabytesForTests(49);
  EXPECT_EQ(PageFile_Save(3, 2, "SHOW1", "NEW"), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{
                              "File not saved because the disk is full. Please remove some files on disk to continue"});
  EXPECT_EQ(Page_GetText(3, PageSection::Header, 0, PageField::PageName), "SONG");
  EXPECT_TRUE(Entries(root_ / "FILES12J/SHOW1").empty());
  PageFile_SetFreeMegabytesForTests(50);
  EXPECT_EQ(PageFile_Save(3, 2, "SHOW1", "NEW"), 1);
}

// A rename in the play list leaves no file under the old name once the show file names the
// new one; the old files stay while another page bears that name, when the names differ only
// in case (the same files), and when the save fails.
TEST_F(PageFilesTest, ARenameLeavesNoFileUnderTheOldName) {
  State_Set(StateKey::PageCount, 5);
  const auto cfg_name = [this](int page) {
    const auto file = ReadAll(root_ / "FILES12J/SHOW1/SHOW1.CFG");
    const std::size_t at = 239321 + 9 * page;
    return file.size() < at + 9 ? std::string() : std::string(reinterpret_cast<const char*>(&file[at]));
  };
  MakePage(3, "SONG");
  ASSERT_EQ(PageFile_Save(3, 2, "SHOW1", "SONG"), 1);
  EXPECT_EQ(PageFile_SaveRenamed(3, "INTRO"), 1);
  EXPECT_EQ(cfg_name(3), "INTRO");
  EXPECT_FALSE(std::filesystem::exists(PagePath("SONG")));
  EXPECT_FALSE(std::filesystem::exists(PagePath("SONG", "FX")));
  EXPECT_EQ(ReadAll(PagePath("INTRO")).size(), kPageFileBytes);
  EXPECT_TRUE(std::filesystem::exists(PagePath("INTRO", "FX")));

  MakePage(1, "INTRO");
  EXPECT_EQ(PageFile_SaveRenamed(3, "OUTRO"), 1);
  EXPECT_TRUE(std::filesystem::exists(PagePath("INTRO")));

  EXPECT_EQ(PageFile_SaveRenamed(3, "outro"), 1);
  EXPECT_EQ(Page_GetText(3, PageSection::Header, 0, PageField::PageName), "outro");
  EXPECT_TRUE(std::filesystem::exists(PagePath("OUTRO")));

  fileio::InjectWriteFault(1, fileio::WriteFault::NoSpace);
  EXPECT_EQ(PageFile_SaveRenamed(3, "CODA"), 0);
  fileio::ClearWriteFault();
  EXPECT_EQ(Page_GetText(3, PageSection::Header, 0, PageField::PageName), "outro");
  EXPECT_TRUE(std::filesystem::exists(PagePath("OUTRO")));
  EXPECT_TRUE(std::filesystem::exists(PagePath("OUTRO", "FX")));
  EXPECT_EQ(ShownTexts().size(), 1u);

  // A locked show is renamed in memory only: nothing written, nothing removed.
  const auto cfg = ReadAll(root_ / "FILES12J/SHOW1/SHOW1.CFG");
  Lock_State().bytes[lockstate::kFlags + 2] = 1;
  EXPECT_EQ(PageFile_SaveRenamed(3, "CODA"), 1);
  EXPECT_TRUE(std::filesystem::exists(PagePath("OUTRO")));
  EXPECT_EQ(ReadAll(root_ / "FILES12J/SHOW1/SHOW1.CFG"), cfg);
}

// Saving the current page first keeps its isolated parts and the show file current.
TEST_F(PageFilesTest, SavingTheCurrentPageSavesTheShow) {
  MakePage(0, "SONG");
  EXPECT_EQ(PageFile_Save(0, 2, "SHOW1", "SONG"), 1);
  EXPECT_TRUE(std::filesystem::exists(root_ / "FILES12J/SHOW1/SHOW1.CFG"));
}

TEST_F(PageFilesTest, AMissingFileGivesADefaultPageUnderItsName) {
  MakePage(4, "OLD");
  PlaylistWitness playlist;
  EXPECT_EQ(PageFile_Load(4, 2, "SHOW1", "NONE"), 1);
  EXPECT_EQ(Page_GetText(4, PageSection::Header, 0, PageField::PageName), "NONE");
  EXPECT_EQ(Page_Get(4, PageSection::Strips, 4, PageField::Level), -960);
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_FALSE(playlist.LayoutApplied());
  // An empty name: defaults, nothing read.
  EXPECT_EQ(PageFile_Load(4, 2, "SHOW1", ""), 1);
}

// A damaged page file of the open show is kept aside (NAME.BAD, then NAME.BAD2: never over an
// earlier one) before a save of the page could replace it, and the operator told where; the
// page comes up with its defaults.
TEST_F(PageFilesTest, ADamagedFileIsKeptAsideAndLeavesTheDefaults) {
  MakePage(3, "SONG");
  ASSERT_EQ(PageFile_Save(3, 2, "SHOW1", "SONG"), 1);
  const auto whole = ReadAll(PagePath("SONG"));
  for (const std::string kept : {"BAD", "BAD2"}) {
    auto file = whole;
    file[500] ^= kept == "BAD" ? 0xFF : 0x0F;
    WriteAll(PagePath("SONG"), file);
    EXPECT_EQ(PageFile_Load(4, 2, "SHOW1", "SONG"), 0);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Page SONG of show SHOW1 cannot be read: it came up with its "
                                                     "defaults. Its damaged file is kept as SONG." + kept});
    EXPECT_EQ(ReadAll(PagePath("SONG", kept)), file);
    EXPECT_FALSE(std::filesystem::exists(PagePath("SONG")));
    EXPECT_EQ(Page_Get(4, PageSection::Strips, 4, PageField::Level), -960);
    EXPECT_EQ(Page_GetText(4, PageSection::Header, 0, PageField::PageName), "SONG");
  }
}

// A locked show writes nothing: a damaged page file read under the start-file lock is told
// as a read error and stays, saves leave it; at unlock it goes aside, told as at any read,
// before a save could write over it.
TEST_F(PageFilesTest, ADamagedFileReadUnderTheLockIsKeptAtUnlock) {
  MakePage(3, "SONG");
  ASSERT_EQ(PageFile_Save(3, 2, "SHOW1", "SONG"), 1);
  auto file = ReadAll(PagePath("SONG"));
  file[500] ^= 0xFF;
  WriteAll(PagePath("SONG"), file);
  Lock_Set(0, 1, 0, "pw");
  ASSERT_EQ(Lock_IsCurrentShowLocked(), 1);
  EXPECT_EQ(PageFile_Load(4, 2, "SHOW1", "SONG"), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File read error :\n" + PagePath("SONG").string()});
  Page_Set(4, PageSection::Strips, 4, PageField::Level, 0, 0, 10);
  EXPECT_EQ(PageFile_Save(4, 2, "SHOW1", "SONG"), 1);
  EXPECT_EQ(ReadAll(PagePath("SONG")), file);
  EXPECT_FALSE(std::filesystem::exists(PagePath("SONG", "BAD")));
  Lock_Set(0, 0, 0, "");
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Page SONG of show SHOW1 cannot be read: it came up with its "
                                                   "defaults. Its damaged file is kept as SONG.BAD"});
  EXPECT_EQ(ReadAll(PagePath("SONG", "BAD")), file);
  EXPECT_FALSE(std::filesystem::exists(PagePath("SONG")));
}

TEST_F(PageFilesTest, LoadOnTheBuilderScreenOrSuppressedDoesNotRefresh) {
  MakePage(3, "SONG");
  ASSERT_EQ(PageFile_Save(3, 2, "SHOW1", "SONG"), 1);
  Screen_SetStateForTests({kScreenBuilder, 0, kScreenBuilder});
  PlaylistWitness playlist;
  EXPECT_EQ(PageFile_Load(4, 2, "SHOW1", "SONG"), 1);
  Screen_SetStateForTests({kScreenNone, 0, kScreenNone});
  PageFile_SuppressNextRefresh();
  EXPECT_EQ(PageFile_Load(4, 2, "SHOW1", "SONG"), 1);
  EXPECT_FALSE(playlist.LayoutApplied());
  EXPECT_EQ(PageFile_Load(4, 2, "SHOW1", "SONG"), 1);  // the flag lasts one load
  EXPECT_TRUE(playlist.LayoutApplied());
}

TEST_F(PageFilesTest, NamesThatLeaveTheShowFolderAreRefused) {
  MakePage(3, "SONG");
  EXPECT_EQ(PageFile_Save(3, 2, "SHOW1", "../X"), 0);
  EXPECT_FALSE(std::filesystem::exists(root_ / "FILES12J/X.PGE"));
  EXPECT_FALSE(PageFile_Exists("SHOW1", "../SHOW1/SONG"));
  EXPECT_EQ(PageFile_Load(4, 2, "SHOW1", "../X"), 0);
}

TEST_F(PageFilesTest, ExistsDeleteAndSaveCurrent) {
  MakePage(0, "SONG");
  EXPECT_FALSE(PageFile_Exists("SHOW1", "SONG"));
  PlaylistWitness playlist;
  PageFile_SaveCurrent("SONG");
  EXPECT_TRUE(PageFile_Exists("SHOW1", "SONG"));
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Flash"), std::vector<std::string>{"MsgBox_Flash PAGE SAVING.. 2 4"});
  EXPECT_TRUE(playlist.Refreshed());
  const int beeps = Util_BeepCount();
  PageFile_Delete("SHOW1", "SONG");
  EXPECT_FALSE(PageFile_Exists("SHOW1", "SONG"));
  EXPECT_TRUE(std::filesystem::exists(PagePath("SONG", "FX")));
  EXPECT_EQ(Util_BeepCount() - beeps, 1);
}

}  // namespace
