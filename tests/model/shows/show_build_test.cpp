#include <gtest/gtest.h>

#include "tests/model/playlist_witness.h"
#include "deskora/screens/screens.h"

#include <algorithm>
#include <functional>

#include "deskora/engine/desk_output.h"
#include "deskora/model/file_io.h"
#include "deskora/model/last_cfg.h"
#include "deskora/model/lock.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/monitor.h"
#include "deskora/model/page_files.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_file.h"
#include "deskora/model/show_quit.h"
#include "deskora/model/topology.h"
#include "tests/support/scripted_operator.h"
#include "deskora/engine/hw_sync.h"
#include "tests/model/mixing/console_fixture.h"
#include "tests/support/call_record.h"
#include "tests/support/show_replacement.h"

namespace {

using ShowBuild = ConsoleTest;

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(ShowBuild, TenMakesNinePages) {
  Show_BuildNew(GoAnsweringNo(), 2, 10);
  EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "9PAGE");
  EXPECT_EQ(State_Get(StateKey::PageCount), 9);
  std::vector<std::string> expected = {"9PAGE.CFG", "9PAGE.CFX"};
  for (int i = 1; i <= 9; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "PAGE%04d", i);
    expected.push_back(std::string(name) + ".PGE");
    expected.push_back(std::string(name) + ".FX");
    EXPECT_EQ(Page_GetText(i - 1, PageSection::Header, 0, PageField::PageName), name);
  }
  EXPECT_EQ(Sorted(Entries(root_ / "FILES12J" / "9PAGE")), Sorted(expected));
  const auto progress = msgbox_seam::CallsNamed("MsgBox_Progress");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), "MsgBox_Progress FILE BUILDING.. 0");
  EXPECT_EQ(progress.back(), "MsgBox_Progress FILE BUILDING.. -1");
  EXPECT_TRUE(ShownTexts().empty());
}

// Under the outputs lock the pages made hold the default outputs, not the lock's that the page
// on stage plays while they are made from it; the board goes on with the lock's.
TEST_F(ShowBuild, PagesMadeUnderTheOutputsLockHoldTheDefaultOutputs) {
  const int gain = page::ProcChannelOffset(64) + page::kPcGain;
  PageBuf_Get(PageBuf_LockCopy())->bytes[gain] = 110;
  Lock_State().bytes[lockstate::kFlags] = 1;
  Show_BuildNew(GoAnsweringNo(), 2, 4);
  EXPECT_EQ(PageBuf_Get(0)->bytes[gain], 110);
  for (const char* name : {"PAGE0001", "PAGE0002", "PAGE0003"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadAll(root_ / "FILES12J" / "3PAGE" / (std::string(name) + ".PGE"))[gain], 127);
  }
  PageBuf_GiveBackOwnOutputs();
  Lock_Clear();
  EXPECT_EQ(PageBuf_Get(0)->bytes[gain], 127);
}

TEST_F(ShowBuild, CountIsKeptWithinTheUserPages) {
  Show_BuildNew(GoAnsweringNo(), 2, 1);
  EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "1PAGE");
  EXPECT_EQ(State_Get(StateKey::PageCount), 1);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Progress").back(), "MsgBox_Progress FILE BUILDING.. -1");
}

TEST_F(ShowBuild, AFullDiskStopsTheBuild) {
  PageFile_SetFreeMegabytesForTests(10);
  Show_BuildNew(GoAnsweringNo(), 2, 10);
  PageFile_SetFreeMegabytesForTests(std::nullopt);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Progress"),
            (std::vector<std::string>{"MsgBox_Progress FILE BUILDING.. 0", "MsgBox_Progress FILE BUILDING.. -1"}));
  EXPECT_FALSE(std::filesystem::exists(root_ / "FILES12J" / "9PAGE" / "PAGE0001.PGE"));
}

TEST_F(ShowBuild, FiveHundredOnAFreshShow) {
  State_Set(StateKey::PageCount, 1);
  Show_BuildNew(GoAnsweringNo(), 2, 500);
  EXPECT_EQ(State_Get(StateKey::PageCount), 499);
  EXPECT_TRUE(std::filesystem::exists(root_ / "FILES12J" / "499PAGE" / "PAGE0499.PGE"));
  EXPECT_EQ(Page_GetText(498, PageSection::Header, 0, PageField::PageName), "PAGE0499");
  EXPECT_TRUE(ShownTexts().empty());
}

// A build stopped part way (a write that fails, or the program killed) leaves no show of
// that name: the next start opens the show before it. Made over an existing show, that
// show stays as it was until the new one is whole.
TEST_F(ShowBuild, AShowIsMadeWholeOrNotAtAll) {
  const auto data = root_ / "FILES12J";
  State_SetName(StateKey::ShowName, 0, "BEFORE");
  for (int p = 0; p < 3; ++p) Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, "P" + std::to_string(p));
  ASSERT_EQ(Show_SaveAllPages(2, 0), 1);
  ASSERT_EQ(LastCfg_Read(), "BEFORE");
  for (int nth : {1, 7, 20}) {
    fileio::InjectWriteFault(nth, fileio::WriteFault::NoSpace);
    Show_BuildNew(GoAnsweringNo(), 2, 10);
    fileio::ClearWriteFault();
    EXPECT_EQ(ShownTexts().size(), 1u) << nth;
    EXPECT_FALSE(std::filesystem::exists(data / "9PAGE")) << nth;
    EXPECT_FALSE(std::filesystem::exists(data / "9PAGE.NEW")) << nth;
    EXPECT_EQ(LastCfg_Read(), "BEFORE") << nth;
  }
  // A work folder left by a killed build is dropped by the next one.
  std::filesystem::create_directories(data / "9PAGE.NEW");
  WriteAll(data / "9PAGE.NEW" / "PAGE0001.PGE", {1});
  Show_BuildNew(GoAnsweringNo(), 2, 10);
  EXPECT_EQ(LastCfg_Read(), "9PAGE");
  EXPECT_EQ(Entries(data / "9PAGE").size(), 20u);
  EXPECT_FALSE(std::filesystem::exists(data / "9PAGE.NEW"));

  // Over an existing show: a failed build keeps it byte for byte.
  WriteAll(data / "9PAGE" / "OTHER.PGE", {7});
  const auto page1 = ReadAll(data / "9PAGE" / "PAGE0001.PGE");
  fileio::InjectWriteFault(9, fileio::WriteFault::Short);
  Show_BuildNew(GoAnsweringNo(), 2, 10);
  fileio::ClearWriteFault();
  EXPECT_EQ(ShownTexts().size(), 1u);
  EXPECT_EQ(Entries(data / "9PAGE").size(), 21u);
  EXPECT_EQ(ReadAll(data / "9PAGE" / "PAGE0001.PGE"), page1);
  for (int p = 0; p < 9; ++p) EXPECT_EQ(Page_Get(p, PageSection::Header, 0, PageField::Modified), 1) << p;
}

// What a save stopped part way leaves, and what the next start makes of it: a whole SHOW.NEW
// comes back before a whole SHOW.OLD, never over a whole show, and the operator is told; a
// folder without its show file is kept as SHOW.BAD. The next whole save then leaves no
// leftover.
TEST_F(ShowBuild, TheStartBringsBackTheWholeCopyOfAStoppedSave) {
  namespace fs = std::filesystem;
  const auto data = root_ / "FILES12J";
  // Two whole copies of SHOW, told apart by the first page's fade time.
  for (const auto& [fade, as] : {std::pair{1, "old"}, std::pair{2, "new"}}) {
    State_SetName(StateKey::ShowName, 0, "SHOW");
    for (int p = 0; p < 3; ++p)
      Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, "P" + std::to_string(p));
    Page_InitHeaderLong(0, PageSection::Header, 0, PageField::FadeTime, 0, 0, fade);
    ASSERT_EQ(Show_SaveWhole(2, "FILE SAVING.."), 1);
    fs::rename(data / "SHOW", root_ / as);
  }
  fs::copy(root_ / "new", root_ / "damaged");
  fs::resize_file(root_ / "damaged" / "SHOW.CFG", 1000);
  fs::create_directories(root_ / "pages");
  WriteAll(root_ / "pages" / "P0.PGE", {1});

  const struct {
    const char* what;
    const char* show;
    const char* work;
    const char* aside;
    ShowRecovery from;
    int fade;  // of the show opened after it
  } cases[] = {
      {"a whole show stays", "old", "new", "new", ShowRecovery::None, 1},
      {"the new copy before the old", nullptr, "new", "old", ShowRecovery::FromNew, 2},
      {"pages without a show file", "pages", nullptr, "old", ShowRecovery::FromOld, 1},
      {"an unfinished new copy", nullptr, "pages", "old", ShowRecovery::FromOld, 1},
      {"a damaged new copy", "old", "damaged", nullptr, ShowRecovery::None, 1},
  };
  for (const auto& c : cases) {
    for (const char* folder : {"SHOW", "SHOW.NEW", "SHOW.OLD", "SHOW.BAD"}) fs::remove_all(data / folder);
    for (const auto& [copy, folder] : {std::pair{c.show, "SHOW"}, std::pair{c.work, "SHOW.NEW"},
                                       std::pair{c.aside, "SHOW.OLD"}})
      if (copy != nullptr) fs::copy(root_ / copy, data / folder);
    {
      const fileio::Operation op(fileio::Op::LastShow);
      ASSERT_TRUE(LastCfg_Write("SHOW"));
    }
    ShownTexts();
    Files_ReadLastShow();
    EXPECT_EQ(Show_RecoverFolder(2, "SHOW"), c.from) << c.what;
    const auto told = ShownTexts();
    EXPECT_TRUE(told.empty()) << c.what << ": the recovery itself is silent";
    EXPECT_EQ(fs::exists(data / "SHOW.BAD" / "P0.PGE"), c.show != nullptr && std::string(c.show) == "pages") << c.what;
    Show_LoadFile(ReplaceGo(), "SHOW", 0);
    EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "SHOW") << c.what;
    EXPECT_EQ(Page_GetHeaderLong(0, PageSection::Header, 0, PageField::FadeTime), c.fade) << c.what;
    EXPECT_EQ(Show_SaveWhole(2, "FILE SAVING.."), 1) << c.what;
    EXPECT_FALSE(fs::exists(data / "SHOW.NEW")) << c.what;
    EXPECT_FALSE(fs::exists(data / "SHOW.OLD")) << c.what;
  }

  // At start the operator learns which show came back, and from which copy.
  for (const char* folder : {"SHOW", "SHOW.NEW", "SHOW.OLD", "SHOW.BAD"}) fs::remove_all(data / folder);
  fs::copy(root_ / "old", data / "SHOW.OLD");
  ShownTexts();
  Files_ReadLastShow();
  Show_RecoverAtStart();
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{
                              "Show SHOW was recovered: its last save had not ended, the show is as before it"});
  fs::copy(root_ / "new", data / "SHOW.NEW");
  fs::remove_all(data / "SHOW");
  Show_RecoverAtStart();
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{
                              "Show SHOW was recovered: its last save had not ended, the show is as saved"});
}

// The start looks at every show a stopped save left copies of, not only the one it opens:
// a show whose folder is gone comes back from its whole copy (the new one first), and the
// operator learns which show and from which copy. Once a show is whole, the copies beside it
// go: an old one silently, a new one that never took the show's place with a word, and so
// does a new copy alone, the first save under a new name. A folder found in the way of a
// recovery is kept under a name that overwrites nothing, and the operator is told which,
// and of the copies kept before it (a start stopped between its renames tells of none).
// Copies that cannot be read are kept when they may be all that is left of a show, and the
// notice names every kept copy of it on the disk. A copy that is not whole beside a show
// that is not whole either is left as it was found. A deletion stopped part way is finished.
TEST_F(ShowBuild, TheStartBringsBackEveryShowAStoppedSaveLeft) {
  namespace fs = std::filesystem;
  const auto data = root_ / "FILES12J";
  // The open show SHOW, and two whole copies of OTHER told apart by the first page's fade.
  for (const auto& [fade, as] : {std::pair{1, "old"}, std::pair{2, "new"}}) {
    State_SetName(StateKey::ShowName, 0, "OTHER");
    for (int p = 0; p < 3; ++p)
      Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, "P" + std::to_string(p));
    Page_InitHeaderLong(0, PageSection::Header, 0, PageField::FadeTime, 0, 0, fade);
    ASSERT_EQ(Show_SaveWhole(2, "FILE SAVING.."), 1);
    fs::rename(data / "OTHER", root_ / as);
  }
  fs::copy(root_ / "new", root_ / "damaged");
  fs::resize_file(root_ / "damaged" / "OTHER.CFG", 1000);
  fs::create_directories(root_ / "pages");
  WriteAll(root_ / "pages" / "P0.PGE", {1});
  fs::copy(root_ / "old", root_ / "with-folder");
  fs::create_directories(root_ / "with-folder" / "SUB");
  State_SetName(StateKey::ShowName, 0, "SHOW");
  ASSERT_EQ(Show_SaveWhole(2, "FILE SAVING.."), 1);

  const std::string as_saved = "Show OTHER was recovered: its last save had not ended, the show is as saved";
  const std::string as_before = "Show OTHER was recovered: its last save had not ended, the show is as before it";
  const std::string lost = "The last save of show OTHER had not ended: it did not take effect";
  const std::string unreadable = "The last save of show OTHER had not ended and no copy of the show can be read: ";
  const std::string deleted = "The deletion of show OTHER had not ended: it is finished";
  const std::string earlier = "; an earlier copy no load can read is kept as OTHER.BAD";
  const struct {
    const char* what;
    const char* show;
    const char* work;
    const char* aside;
    const char* deleted;
    bool kept_before;  // OTHER.BAD, kept by an earlier start
    int fade;          // of OTHER after the start; 0 when it is not whole
    std::vector<std::string> told;
    std::vector<const char*> kept;  // where the folders in the way or unreadable are kept
  } cases[] = {
      {"stopped between the renames", nullptr, "new", "old", nullptr, true, 2, {as_saved + earlier}, {}},
      {"stopped writing, old copy aside", nullptr, "pages", "old", nullptr, true, 1, {as_before + earlier}, {}},
      {"a start stopped between its recovery renames", nullptr, nullptr, "old", nullptr, true, 1,
       {as_before + earlier}, {}},
      {"stopped removing the old copy", "new", nullptr, "old", nullptr, true, 2, {}, {}},
      {"a new copy that never took its place", "old", "new", nullptr, nullptr, true, 1, {lost}, {}},
      {"a damaged show and a whole new copy", "damaged", "new", nullptr, nullptr, true, 2,
       {as_saved + "; the damaged folder OTHER is kept as OTHER.BAD2" + earlier}, {"OTHER.BAD2"}},
      {"the first save under a new name stopped", nullptr, "pages", nullptr, nullptr, false, 0, {lost}, {}},
      {"a new copy alone beside a kept one", nullptr, "pages", nullptr, nullptr, true, 0,
       {unreadable + "they are kept as OTHER.BAD and OTHER.BAD2"}, {"OTHER.BAD2"}},
      {"both copies damaged, no show", nullptr, "damaged", "damaged", nullptr, false, 0,
       {unreadable + "they are kept as OTHER.BAD and OTHER.BAD2"}, {"OTHER.BAD", "OTHER.BAD2"}},
      {"a start stopped between its keeping renames", nullptr, nullptr, "damaged", nullptr, true, 0,
       {unreadable + "they are kept as OTHER.BAD and OTHER.BAD2"}, {"OTHER.BAD2"}},
      {"an old copy alone", nullptr, nullptr, "damaged", nullptr, false, 0, {unreadable + "it is kept as OTHER.BAD"},
       {"OTHER.BAD"}},
      {"nothing whole", "damaged", "pages", nullptr, nullptr, true, 0, {}, {}},
      {"a deletion stopped before the show file went", nullptr, nullptr, nullptr, "old", false, 0, {deleted}, {}},
      {"a deletion stopped part way", nullptr, nullptr, nullptr, "pages", true, 0, {deleted}, {}},
      {"a deletion a sub-folder stops", nullptr, nullptr, nullptr, "with-folder", false, 0,
       {"The deletion of show OTHER had not ended and could not be finished: what is left of it is in OTHER.DEL"}, {}},
  };
  for (const auto& c : cases) {
    for (const char* folder : {"OTHER", "OTHER.NEW", "OTHER.OLD", "OTHER.DEL", "OTHER.BAD", "OTHER.BAD2", "OTHER.BAD3"})
      fs::remove_all(data / folder);
    // A folder kept aside earlier is never overwritten.
    if (c.kept_before) {
      fs::create_directories(data / "OTHER.BAD");
      WriteAll(data / "OTHER.BAD" / "KEEP.PGE", {9});
    }
    for (const auto& [copy, folder] : {std::pair{c.show, "OTHER"}, std::pair{c.work, "OTHER.NEW"},
                                       std::pair{c.aside, "OTHER.OLD"}, std::pair{c.deleted, "OTHER.DEL"}})
      if (copy != nullptr) fs::copy(root_ / copy, data / folder, fs::copy_options::recursive);
    {
      const fileio::Operation op(fileio::Op::LastShow);
      ASSERT_TRUE(LastCfg_Write("SHOW"));
    }
    ShownTexts();
    Files_ReadLastShow();
    Show_RecoverAtStart();
    EXPECT_EQ(ShownTexts(), c.told) << c.what;
    EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "SHOW") << c.what;
    if (c.kept_before) EXPECT_EQ(ReadAll(data / "OTHER.BAD" / "KEEP.PGE"), std::vector<std::uint8_t>{9}) << c.what;
    for (const char* kept : c.kept) EXPECT_TRUE(fs::exists(data / kept / "P0.PGE")) << c.what << " " << kept;
    EXPECT_EQ(fs::exists(data / "OTHER.BAD"), c.kept_before || !c.kept.empty()) << c.what;
    EXPECT_EQ(fs::exists(data / "OTHER.DEL"), c.deleted != nullptr && std::string(c.deleted) == "with-folder")
        << c.what;
    if (c.fade != 0) {
      EXPECT_FALSE(fs::exists(data / "OTHER.NEW")) << c.what;
      EXPECT_FALSE(fs::exists(data / "OTHER.OLD")) << c.what;
      Show_LoadFile(ReplaceGo(), "OTHER", 0);
      EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "OTHER") << c.what;
      EXPECT_EQ(Page_GetHeaderLong(0, PageSection::Header, 0, PageField::FadeTime), c.fade) << c.what;
      EXPECT_TRUE(ShownTexts().empty()) << c.what;
    } else if (c.show == nullptr) {
      EXPECT_FALSE(fs::exists(data / "OTHER")) << c.what;
      EXPECT_FALSE(fs::exists(data / "OTHER.NEW")) << c.what;
      EXPECT_FALSE(fs::exists(data / "OTHER.OLD")) << c.what;
    } else {
      EXPECT_TRUE(fs::exists(data / "OTHER.NEW" / "P0.PGE")) << c.what << ": left as found";
      EXPECT_TRUE(fs::exists(data / "OTHER" / "OTHER.CFG")) << c.what;
    }
  }
}

// A whole save that cannot be written says so, naming the show, and leaves the show on disk
// as it was: nothing else writes over it meanwhile, and the next save of the show, by FILE
// Save, a page's save or the quit, is whole again, leaving no file of the old show beside
// the new one. A quit that saves nothing leaves the show on disk as it was.
TEST_F(ShowBuild, AFailedWholeSaveSaysSoAndTheNextSaveIsWholeAgain) {
  namespace fs = std::filesystem;
  const auto data = root_ / "FILES12J";
  State_SetName(StateKey::ShowName, 0, "SHOW");
  for (int p = 0; p < 3; ++p)
    Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, "P" + std::to_string(p));
  ASSERT_EQ(Show_SaveWhole(2, "FILE SAVING.."), 1);
  const std::vector<std::string> before = Sorted(Entries(data / "SHOW"));
  const auto show_file = ReadAll(data / "SHOW" / "SHOW.CFG");
  fs::copy(data / "SHOW", root_ / "saved");
  std::vector<std::string> after = {"SHOW.CFG", "SHOW.CFX"};
  for (int p = 0; p < 4; ++p) {
    after.push_back("N" + std::to_string(p) + ".FX");
    after.push_back("N" + std::to_string(p) + ".PGE");
  }
  after = Sorted(after);

  const struct {
    const char* what;
    std::function<void()> save;
    bool whole;  // the show on disk is the new one after it
    std::vector<std::string> asked;
  } cases[] = {
      {"FILE Save", [] { Show_SaveAllPages(2, 1); }, true, {}},
      {"PAGE Save", [] { PageFile_SaveCurrent("N0"); }, true, {}},
      {"the quit, Yes", [] {
         msgbox_seam::QueueAnswers({2});
         Show_Quit(1);
       }, true, {"Save page N0"}},
      {"the quit, No all", [] {
         msgbox_seam::QueueAnswers({4});
         Show_Quit(1);
       }, false, {"Save page N0"}},
      {"the quit of a signal", [] { Show_QuitUnattended(); }, true, {}},
  };
  for (const auto& c : cases) {
    fs::remove_all(data / "SHOW");
    fs::copy(root_ / "saved", data / "SHOW");
    // An import of SHOW of four other pages whose save meets a refused write.
    State_Set(StateKey::PageCount, 4);
    for (int p = 0; p < 4; ++p)
      Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, "N" + std::to_string(p));
    ShownTexts();
    fileio::InjectStepFault(1, fileio::StepFault::Fail);
    EXPECT_EQ(Show_SaveWhole(2, "FILE SAVING.."), 0) << c.what;
    fileio::ClearStepFault();
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{
                                "Show SHOW was not saved (Input/output error): the show on disk is unchanged"})
        << c.what;
    for (int p = 0; p < 4; ++p) EXPECT_EQ(Page_Get(p, PageSection::Header, 0, PageField::Modified), 1) << c.what;
    // What the console writes by itself in the meantime (a page change, the quit's show
    // state) leaves the show on disk as it was.
    Show_SaveState(2);
    EXPECT_EQ(ReadAll(data / "SHOW" / "SHOW.CFG"), show_file) << c.what;
    EXPECT_EQ(Sorted(Entries(data / "SHOW")), before) << c.what;

    c.save();
    Show_ResetQuitForTests();
    // The end of the program writes the show state.
    Show_SaveState(2);
    EXPECT_EQ(ShownTexts(), c.asked) << c.what;
    EXPECT_EQ(Sorted(Entries(data / "SHOW")), c.whole ? after : before) << c.what;
    EXPECT_FALSE(fs::exists(data / "SHOW.NEW")) << c.what;
    EXPECT_FALSE(fs::exists(data / "SHOW.OLD")) << c.what;
    if (c.whole) {
      EXPECT_EQ(Page_Get(3, PageSection::Header, 0, PageField::Modified), 0) << c.what;
    }
    // Saved whole or left alone by the operator (its pages not saved on the way), the show
    // is as any other from here on.
    msgbox_seam::QueueAnswers({0, 0, 0, 0});
    Show_LoadFile(ReplaceGo(), "SHOW", 0);
    msgbox_seam::Reset();
  }

  // A show that was not on disk: none is written meanwhile; one that met a full disk says so.
  State_SetName(StateKey::ShowName, 0, "FRESH");
  fileio::InjectStepFault(1, fileio::StepFault::Fail);
  EXPECT_EQ(Show_SaveWhole(2, "FILE SAVING.."), 0);
  fileio::ClearStepFault();
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{
                              "Show FRESH was not saved (Input/output error): there is no show FRESH on disk"});
  Show_SaveState(2);
  EXPECT_FALSE(fs::exists(data / "FRESH"));
  PageFile_SetFreeMegabytesForTests(10);
  Show_SaveAllPages(2, 1);
  PageFile_SetFreeMegabytesForTests(std::nullopt);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{
                              "Show FRESH was not saved because the disk is full: there is no show FRESH on disk. "
                              "Please remove some files on disk to continue"});
  EXPECT_FALSE(fs::exists(data / "FRESH"));
  EXPECT_FALSE(fs::exists(data / "FRESH.NEW"));
  Show_SaveAllPages(2, 1);
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_TRUE(Show_FolderIsWhole((data / "FRESH").string(), "FRESH"));
}

// A page without a name has no file: no hidden ".PGE" is written.
TEST_F(ShowBuild, AnUnnamedPageIsNeverSavedAsAFile) {
  State_SetName(StateKey::ShowName, 0, "SHOW");
  Page_SetText(0, PageSection::Header, 0, PageField::PageName, 0, 0, "P0");
  Page_SetText(1, PageSection::Header, 0, PageField::PageName, 0, 0, "");
  std::filesystem::create_directories(root_ / "FILES12J" / "SHOW");
  Page_Set(1, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
  EXPECT_EQ(PageFile_Save(1, 2, "SHOW", ""), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File write error :\n"});
  EXPECT_EQ(Page_Get(1, PageSection::Header, 0, PageField::Modified), 1);
  for (const std::string& name : Entries(root_ / "FILES12J" / "SHOW")) EXPECT_NE(name[0], '.') << name;
}

TEST_F(ShowBuild, SaveAllPagesStopsAtAPageThatCannotBeSaved) {
  State_SetName(StateKey::ShowName, 0, "SHOW");
  State_Set(StateKey::PageCount, 4);
  const char* names[] = {"P1", "P2", "P/3", "P4"};
  for (int p = 0; p < 4; ++p) Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, names[p]);
  EXPECT_EQ(Show_SaveAllPages(2, 1), 0);
  EXPECT_EQ(Sorted(Entries(root_ / "FILES12J" / "SHOW")),
            (std::vector<std::string>{"P1.FX", "P1.PGE", "P2.FX", "P2.PGE", "SHOW.CFG", "SHOW.CFX"}));
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Progress"),
            (std::vector<std::string>{"MsgBox_Progress FILE SAVING.. 0", "MsgBox_Progress FILE SAVING.. 25",
                                      "MsgBox_Progress FILE SAVING.. 50", "MsgBox_Progress FILE SAVING.. -1"}));

  Page_SetText(2, PageSection::Header, 0, PageField::PageName, 0, 0, "P3");
  call_record::calls.clear();
  msgbox_seam::Reset();
  EXPECT_EQ(Show_SaveAllPages(2, 0), 1);
  EXPECT_TRUE(msgbox_seam::CallsNamed("MsgBox_Progress").empty());
  EXPECT_TRUE(std::filesystem::exists(root_ / "FILES12J" / "SHOW" / "P4.PGE"));
}

TEST_F(ShowBuild, DeleteFolder) {
  const auto data = root_ / "FILES12J";
  const int beeps = Util_BeepCount();
  WriteAll(data / "SYSTEM.CFG", {1, 2, 3});
  std::filesystem::create_directories(data / "GIG");
  WriteAll(data / "GIG" / "GIG.CFG", {1});
  WriteAll(data / "GIG" / "PAGE0001.PGE", {1});

  // Names that would reach the data folder itself or leave it are refused.
  for (const char* bad : {"", ".", "..", "../FILES12J", "GIG/..", "/tmp"}) {
    EXPECT_EQ(Show_DeleteFolder(bad), 0) << bad;
  }
  EXPECT_TRUE(std::filesystem::exists(data / "SYSTEM.CFG"));
  EXPECT_TRUE(std::filesystem::exists(data / "GIG" / "GIG.CFG"));
  EXPECT_EQ(Util_BeepCount(), beeps) << "refused names do not beep";

  // A sub-folder (a copy put there by hand) is never removed: found before anything is, it
  // leaves the show whole, and the operator is told why.
  std::filesystem::create_directories(data / "GIG" / "KEEP");
  EXPECT_EQ(Show_DeleteFolder("gig"), 0) << "the name is found without regard to case";
  EXPECT_TRUE(std::filesystem::exists(data / "GIG" / "GIG.CFG"));
  EXPECT_TRUE(std::filesystem::exists(data / "GIG" / "PAGE0001.PGE"));
  EXPECT_TRUE(std::filesystem::exists(data / "GIG" / "KEEP"));
  EXPECT_FALSE(std::filesystem::exists(data / "GIG.DEL"));
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Show gig is not deleted: it holds the folder KEEP, which FILE "
                                                   "Delete does not remove. Move that folder out of the show's "
                                                   "folder, then delete the show again"});
  EXPECT_EQ(Util_BeepCount(), beeps) << "no beep while something is left";

  // What an earlier deletion of a show of that name left goes with it.
  std::filesystem::remove(data / "GIG" / "KEEP");
  std::filesystem::create_directories(data / "GIG.DEL");
  WriteAll(data / "GIG.DEL" / "PAGE0002.PGE", {1});
  EXPECT_EQ(Show_DeleteFolder("GIG"), 1);
  EXPECT_FALSE(std::filesystem::exists(data / "GIG"));
  EXPECT_FALSE(std::filesystem::exists(data / "GIG.DEL"));
  EXPECT_EQ(Util_BeepCount(), beeps + 1) << "a beep only on success";
  EXPECT_TRUE(std::filesystem::exists(data / "SYSTEM.CFG"));
}

TEST_F(ShowBuild, MonitorMixes) {
  const int live = PageBuf_Live();
  OwnMix(10, 7, 80);
  OwnMix(11, 7, 81);
  OwnMix(12, 7, 20);

  // No MONITOR strip: strip 82 owns the pair.
  for (int s = 0; s < 84; ++s) Kind(s, stripkind::kInput);
  Show_CreateMonitorMixes();
  EXPECT_EQ(Page_Get(live, PageSection::Mixes, 48, PageField::Owner), 82);
  EXPECT_EQ(Page_Get(live, PageSection::Mixes, 49, PageField::Owner), 82);

  Kind(45, stripkind::kMonitor);
  Show_CreateMonitorMixes();
  for (int side = 0; side < 2; ++side) {
    const int mix = 48 + side;
    EXPECT_EQ(Page_Get(live, PageSection::Mixes, mix, PageField::Owner), 45);
    EXPECT_EQ(Page_Get(live, PageSection::Mixes, mix, PageField::SubIndex), 80 + side);
    EXPECT_EQ(PageObj_Get(live, objgroup::kStrips, 80 + side, objfield::kStripKind), stripkind::kMonitorFollower);
    EXPECT_EQ(PageObj_Get(live, objgroup::kStrips, 80 + side, objfield::kStereoMember), side);
    EXPECT_EQ(dk::LoadU16(State_Block().at(cs::kRelaxMixes + 2 * mix)), 0xFFFE) << "all but the fader level";
  }
  EXPECT_EQ(Page_GetText(0, PageSection::Strips, 80, PageField::ShortName), "MonL");
  EXPECT_EQ(Page_GetText(0, PageSection::Strips, 81, PageField::ShortName), "MonR");
  // Other mixes on the followers' sides are re-owned and fully isolated; others are left.
  for (int mix : {10, 11}) {
    EXPECT_EQ(Page_Get(live, PageSection::Mixes, mix, PageField::Owner), 45);
    EXPECT_EQ(dk::LoadU16(State_Block().at(cs::kRelaxMixes + 2 * mix)), 0xFFFF);
  }
  EXPECT_EQ(Page_Get(live, PageSection::Mixes, 12, PageField::Owner), 7);
  EXPECT_EQ(dk::LoadU16(State_Block().at(cs::kRelaxMixes + 2 * 12)), 0);
}

TEST_F(ShowBuild, NewFromNameKeepsTheLayout) {
  OwnMix(5, 42, 43);
  State_Set(StateKey::CurrentPage, 0);
  Monitor_SetSoloInPlaceForTests(true);
  Desk_ResetOutputState();  // the followers' faders are marked for a resend
  PlaylistWitness playlist;
  Show_NewFromName(GoAnsweringNo(), "FRESH", "FIRST");
  EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "FRESH");
  EXPECT_EQ(Page_Get(PageBuf_Live(), PageSection::Mixes, 5, PageField::Owner), 42);
  EXPECT_EQ(Page_GetText(0, PageSection::Header, 0, PageField::PageName), "FIRST");
  EXPECT_TRUE(std::filesystem::exists(root_ / "FILES12J" / "FRESH" / "FIRST.PGE"));
  EXPECT_TRUE(std::filesystem::exists(root_ / "FILES12J" / "FRESH" / "FRESH.CFG"));
  const auto calls = call_record::calls;
  EXPECT_EQ(State_Get(StateKey::CurrentStrip), 0) << "every strip selected, 83 down to 0";
  for (int f = 0; f < 80; ++f) {
    const int kind = PageObj_Get(Sel_GetPage(), objgroup::kStrips, f, objfield::kStripKind);
    const bool follower = kind == stripkind::kInputFollower || kind == stripkind::kAuxGroupFollower ||
                          kind == stripkind::kMasterFollower;
    if (follower) { EXPECT_EQ(Desk_OutputState().faders[static_cast<std::size_t>(f)].resend, 1) << f; }
  }
  EXPECT_FALSE(Monitor_IsSoloInPlace());
  EXPECT_TRUE(playlist.LayoutApplied()) << "the page-change refresh lays the play list out";
  EXPECT_TRUE(HwSync_IsCheckRequested()) << "and asks for a resource check";
}

}  // namespace
