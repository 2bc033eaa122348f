/*
 * Drives show saving, loading and naming against real files and compares the disk, the console
 * state and the messages shown. A typical test builds a show in the shared model, saves it, wipes
 * the model, sets the show name again and loads, since the name picks the file to read. Messages
 * pile up until ShownTexts takes them, so tests empty that list before the step they judge. Loops
 * that write shows also delete and recreate the data folder, because folders left on disk change
 * the name the next new show gets.
 */
#include "deskora/model/show_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "deskora/engine/hw_sync.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/inserts.h"
#include "deskora/model/last_cfg.h"
#include "deskora/model/page_files.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_config.h"
#include "deskora/model/show_quit.h"
#include "deskora/model/sum_file.h"
#include "tests/support/scripted_operator.h"
#include "show_fixture.h"
#include "tests/support/call_record.h"

namespace {

// The 243821 bytes of the record plus the four bytes of its sum.
constexpr std::size_t kShowFileBytes = 243825;

class ShowFileTest : public ShowModelTest {
 protected:
  // A show of three named pages with a few keys and the live page changed.
  void BuildShow(const std::string& name) {
    // With true the defaults clear the old state as well, so the values below have to be set after
    // this call.
    Show_NewDefaults(name, true);
    State_Set(StateKey::PageCount, 3);
    const char* names[] = {"INTRO", "SONG 1", "ENCORE12"};
    for (int p = 0; p < 3; ++p) Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, names[p]);
    State_Set(StateKey::CurrentPage, 2);
    // 99 differs from the default of 64, so a load that fell back to defaults would be noticed.
    State_Set(StateKey::CrossfadeTime, 99);
    State_SetAt(StateKey::CueFlags, 0, 1, 10, 1);
    State_SetName(StateKey::Names16, 3, "Stage left");
    // What every load makes sure of: strip 83 is a MASTER, and the pan panel shows one.
    ShowCfg_Set(ShowCfgKey::PageGroups, 100, pgitem::kStripKind, 83, 2);
    State_Set(StateKey::PanStripA, 83);
    // Every 97th byte gets the low byte of i * 7, for example 679 & 0xFF = 167 at byte 97, so that
    // lost or shifted page bytes show up in a comparison.
    auto& live = PageBuf_Get(PageBuf_Live())->bytes;
    for (std::size_t i = 0; i < live.size(); i += 97) live[i] = static_cast<std::uint8_t>(i * 7);
  }

  // Zeroes the state and the page buffers, so that values seen after a load were put there by the
  // load. The show name goes too, and callers must set it again before loading.
  void ClearModel() {
    State_Block() = ConsoleState{};
    for (int n = 0; n < PageBuf_Count(); ++n) PageBuf_Get(n)->bytes.fill(0);
  }

  std::filesystem::path ShowPath(const std::string& show) const {
    return root_ / "FILES12J" / show / (show + ".CFG");
  }
};

TEST_F(ShowFileTest, SavedShowReloadsByteForByte) {
  BuildShow("SHOW1");
  EXPECT_EQ(Show_SaveState(2), 2);
  const auto first = ReadAll(ShowPath("SHOW1"));
  ASSERT_EQ(first.size(), kShowFileBytes);
  // Taken after the save, so a change that saving itself makes to the state is part of what the
  // load must bring back.
  const ConsoleState saved_state = State_Block();
  const PageRecord saved_live = *PageBuf_Get(PageBuf_Live());

  ClearModel();
  State_SetName(StateKey::ShowName, 0, "SHOW1");
  EXPECT_EQ(Show_LoadState(2), 1);
  EXPECT_TRUE(State_Block().bytes == saved_state.bytes);
  EXPECT_TRUE(PageBuf_Get(PageBuf_Live())->bytes == saved_live.bytes);
  EXPECT_EQ(Page_GetText(1, PageSection::Header, 0, PageField::PageName), "SONG 1");
  EXPECT_EQ(Page_GetText(2, PageSection::Header, 0, PageField::PageName), "ENCORE12");

  // A second save from the reloaded model must give the same file, so loading and saving a show
  // leaves its bytes as they were.
  Show_SaveState(2);
  EXPECT_EQ(ReadAll(ShowPath("SHOW1")), first);
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_EQ(LastCfg_Read(), "SHOW1");
}

TEST_F(ShowFileTest, SaveFillsTheRecordAsLaidOut) {
  BuildShow("SHOW1");
  Show_SaveState(2);
  const auto file = ReadAll(ShowPath("SHOW1"));
  // Slot reads a 16-bit value, low byte first, at 9 + 2 * key; the nine bytes before the slots
  // hold the show name.
  EXPECT_EQ(Slot(file, StateKey::PageCount), 3);
  EXPECT_EQ(Slot(file, StateKey::CurrentPage), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[0])), "SHOW1");
  EXPECT_EQ(file[showfile::kLivePage + 97], PageBuf_Get(PageBuf_Live())->bytes[97]);
  // Page names take nine bytes each, room for eight characters and a zero, so page 1 starts at
  // offset 9 and the first unused name at 27.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[showfile::kPageNames + 9])), "SONG 1");
  // Names past the page count are zeros.
  EXPECT_EQ(file[showfile::kPageNames + 3 * 9], 0);
  // The show's effect file: no slot is named, so it holds only the sum.
  EXPECT_EQ(ReadAll(root_ / "FILES12J/SHOW1/SHOW1.CFX"), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST_F(ShowFileTest, SavingOffLineStoresThePreviewPage) {
  BuildShow("SHOW1");
  recording_kavi::status = kKaviOffLine;
  // Off line, preview page 1 goes into the file as the current page, while the model's own current
  // page stays 2.
  Sel_SetPreviewPage(1);
  EXPECT_EQ(Show_SaveState(2), 2);
  EXPECT_EQ(Slot(ReadAll(ShowPath("SHOW1")), StateKey::CurrentPage), 1);
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 2);
}

TEST_F(ShowFileTest, LockedShowWritesNothing) {
  BuildShow("SHOW1");
  Lock_State().bytes[lockstate::kFlags + 2] = 1;
  // The answer is 2 here just as after a real save, so whether anything was written has to be read
  // from the disk.
  EXPECT_EQ(Show_SaveState(2), 2);
  EXPECT_FALSE(std::filesystem::exists(root_ / "FILES12J/SHOW1"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "FILES12J/LAST.CFG"));
}

// With the start-file lock on another show, saving writes the show but leaves LAST.CFG,
// so the next start opens the locked show.
TEST_F(ShowFileTest, StartFileLockLeavesLastCfgUnchanged) {
  {
    // LAST.CFG is seeded under its own operation, and the block ends that operation before the
    // show is saved.
    const fileio::Operation op(fileio::Op::LastShow);
    ASSERT_TRUE(LastCfg_Write("LOCKED"));
  }
  Lock_State().bytes[lockstate::kFlags + 1] = 1;
  // Seven bytes are the six letters and the closing zero.
  std::memcpy(Lock_State().bytes.data() + lockstate::kStartFile, "LOCKED", 7);
  BuildShow("SHOW1");
  Show_SaveState(2);
  EXPECT_EQ(ReadAll(ShowPath("SHOW1")).size(), kShowFileBytes);
  EXPECT_EQ(LastCfg_Read(), "LOCKED");
}

TEST_F(ShowFileTest, FailedSaveIsReportedAndKeepsTheOldFile) {
  BuildShow("SHOW1");
  Show_SaveState(2);
  const auto before = ReadAll(ShowPath("SHOW1"));
  // Makes the new record differ from the old file, so the comparison at the end can tell the two
  // apart.
  State_Set(StateKey::CrossfadeTime, 12);
  fileio::InjectWriteFault(1, fileio::WriteFault::Short);
  Show_SaveState(2);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File write error :\n" + ShowPath("SHOW1").string() + "\nNo space left on device"});
  EXPECT_EQ(ReadAll(ShowPath("SHOW1")), before);
}

// LAST.CFG names only a show whose file was written: after a failed first save the next
// start still opens the show named before.
TEST_F(ShowFileTest, LastCfgFollowsOnlyASuccessfulSave) {
  struct Case {
    const char* what;
    std::function<void()> act;
    // The name of the show left open in the model although its file was never written.
    const char* unsaved;
  };
  const Case cases[] = {
      {"a new show's save", [this] { BuildShow("SHOW2"); Show_SaveState(2); }, "SHOW2"},
      {"a new show", [] { Show_New(); }, "CALVOR"},
      {"a missing show replaced by a new one", [] {
         // GONE has no file, so the load makes a new show under the default name and tries to save
         // that one.
         State_SetName(StateKey::ShowName, 0, "GONE");
         Show_LoadState(2);
       }, "CALVOR"},
  };
  for (const auto& c : cases) {
    BuildShow("SHOW1");
    Show_SaveState(2);
    // Fixes the starting point: the last check of the case means something only if SHOW1 was named
    // before the failure.
    ASSERT_EQ(LastCfg_Read(), "SHOW1");
    // A full disk: the show file's write fails and the page saves are refused.
    fileio::InjectWriteFault(1, fileio::WriteFault::NoSpace);
    PageFile_SetFreeMegabytesForTests(10);
    c.act();
    // The limit would otherwise stay in force for the next case.
    PageFile_SetFreeMegabytesForTests(std::nullopt);
    EXPECT_EQ(State_GetName(StateKey::ShowName, 0), c.unsaved) << c.what;
    EXPECT_FALSE(std::filesystem::exists(ShowPath(c.unsaved))) << c.what;
    EXPECT_EQ(LastCfg_Read(), "SHOW1") << c.what;
    // Takes and drops the failure messages, so the next case starts with an empty list.
    ShownTexts();
    std::filesystem::remove_all(root_ / "FILES12J");
    ASSERT_TRUE(Files_CreateDataFolder());
  }
}

// First start: nothing in the data folder. A new show "CALVOR" is made and saved silently.
TEST_F(ShowFileTest, MissingShowMakesANewShowSilently) {
  State_SetName(StateKey::ShowName, 0, "CALVOR");
  // 0 says that no stored show was read, not that the start failed: the model now holds the new
  // show.
  EXPECT_EQ(Show_LoadState(2), 0);
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "CALVOR");
  EXPECT_EQ(State_Get(StateKey::PageCount), 1);
  EXPECT_EQ(Insert_FreeProcessCount(0), 16) << "no mix holds an internal process";
  EXPECT_EQ(ReadAll(ShowPath("CALVOR")).size(), kShowFileBytes);
  EXPECT_EQ(ReadAll(root_ / "FILES12J/CALVOR/CALVOR.PGE").size(), 135843u);
  EXPECT_EQ(LastCfg_Read(), "CALVOR");
  // Then the rest of the load runs as for a loaded show.
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Wait"),
            (std::vector<std::string>{"MsgBox_Wait SYSTEM CHECKING.. 0", "MsgBox_Wait  -1"}));
  // The load and the screens' refresh after it ask for a resource check.
  EXPECT_TRUE(HwSync_IsCheckRequested());
  EXPECT_EQ(State_Get(StateKey::PanStripA), 83);
}

// A damaged show: the read error is shown once, the damaged file stays as it was, and the
// new show takes a name whose folder holds nothing.
TEST_F(ShowFileTest, DamagedShowIsKeptAndNoShowIsOverwritten) {
  struct Case {
    const char* what;
    const char* show;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    bool other_calvor;  // another show named CALVOR is on disk
    const char* new_show;
  };
  const Case cases[] = {
      {"a flipped byte", "SHOW1", [](auto& f) { f[5000] ^= 1; }, false, "CALVOR"},
      {"cut short", "SHOW1", [](auto& f) { f.resize(200000); }, false, "CALVOR"},
      {"no sum", "SHOW1", [](auto& f) { f.resize(243821); }, false, "CALVOR"},
      {"with a show CALVOR on disk", "SHOW1", [](auto& f) { f[5000] ^= 1; }, true, "CALVOR1"},
      {"the default show itself", "CALVOR", [](auto& f) { f[5000] ^= 1; }, false, "CALVOR1"},
  };
  for (const auto& c : cases) {
    BuildShow(c.show);
    Show_SaveState(2);
    auto file = ReadAll(ShowPath(c.show));
    // Flipping the lowest bit of byte 5000 moves the byte sum by one, and a cut to 243821 bytes
    // leaves the record whole but without its four sum bytes. Either way the file counts as
    // damaged.
    c.damage(file);
    WriteAll(ShowPath(c.show), file);
    if (c.other_calvor) {
      std::filesystem::create_directories(root_ / "FILES12J/CALVOR");
      // Three bytes make no readable show, yet a folder that holds any file keeps its name from
      // being taken.
      WriteAll(root_ / "FILES12J/CALVOR/CALVOR.CFG", {1, 2, 3});
    }
    // Drops the messages and calls of the setup, so what is checked below comes from the load
    // alone.
    ShownTexts();
    call_record::Reset();

    ClearModel();
    State_SetName(StateKey::ShowName, 0, c.show);
    EXPECT_EQ(Show_LoadState(2), 0) << c.what;
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File read error :\n" + ShowPath(c.show).string()}) << c.what;
    EXPECT_EQ(ReadAll(ShowPath(c.show)), file) << c.what;
    if (c.other_calvor) {
      EXPECT_EQ(ReadAll(root_ / "FILES12J/CALVOR/CALVOR.CFG"), (std::vector<std::uint8_t>{1, 2, 3}));
    }
    // The default name is used when it is free and gets a number otherwise. A damaged CALVOR still
    // occupies its own folder, so its replacement becomes CALVOR1.
    EXPECT_EQ(State_GetName(StateKey::ShowName, 0), c.new_show) << c.what;
    EXPECT_EQ(State_Get(StateKey::PageCount), 1) << c.what;
    EXPECT_EQ(ReadAll(ShowPath(c.new_show)).size(), kShowFileBytes) << c.what;
    EXPECT_EQ(LastCfg_Read(), c.new_show) << c.what;
    std::filesystem::remove_all(root_ / "FILES12J");
    ASSERT_TRUE(Files_CreateDataFolder());
  }
}

TEST_F(ShowFileTest, NewShowNeverTakesAFolderThatHoldsFiles) {
  std::filesystem::create_directories(root_ / "FILES12J/CALVOR");
  WriteAll(root_ / "FILES12J/CALVOR/CALVOR.PGE", {1});
  std::filesystem::create_directories(root_ / "FILES12J/calvor1");  // empty: free
  EXPECT_EQ(Show_FreeDefaultName(), "CALVOR1");
  // With a file in it, the lower-case folder now takes the name CALVOR1, so names are matched
  // without regard to case. The plain file below takes CALVOR2 in the same way, which leaves
  // CALVOR3.
  WriteAll(root_ / "FILES12J/calvor1/X", {1});
  WriteAll(root_ / "FILES12J/CALVOR2", {1});  // a file of that name
  EXPECT_EQ(Show_FreeDefaultName(), "CALVOR3");

  Show_New();
  EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "CALVOR3");
  EXPECT_EQ(ReadAll(root_ / "FILES12J/CALVOR/CALVOR.PGE"), std::vector<std::uint8_t>{1});
  EXPECT_EQ(ReadAll(root_ / "FILES12J/CALVOR3/CALVOR3.PGE").size(), 135843u);
}

// With CALVOR and CALVOR1 to CALVOR99 all taken, a new show has no name of its own: it is open
// under CALVOR, told so, and nothing of it is written - a page, the show file, LAST.CFG, the
// quit's saves, a play-list rename or delete - and FILE Save says why. Saved as another name
// it is an ordinary show from then on.
TEST_F(ShowFileTest, ANewShowWithNoFreeNameIsNeverWritten) {
  BuildShow("CALVOR");
  Show_SaveState(2);
  // Gives the show a page file, so that the delete further down has something it could remove.
  ASSERT_EQ(PageFile_Save(0, 2, "CALVOR", "INTRO"), 1);
  for (int n = 1; n < 100; ++n) {
    std::filesystem::create_directories(root_ / "FILES12J" / ("CALVOR" + std::to_string(n)));
    // Each folder needs a file in it, since an empty folder still counts as free.
    WriteAll(root_ / "FILES12J" / ("CALVOR" + std::to_string(n)) / "X", {1});
  }
  // Maps the path of each regular file to its bytes, so an added, removed or changed file makes
  // two snapshots differ.
  const auto files = [this] {
    std::map<std::string, std::vector<std::uint8_t>> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root_ / "FILES12J"))
      if (e.is_regular_file()) out[e.path().string()] = ReadAll(e.path());
    return out;
  };
  const auto before = files();
  ShownTexts();
  Show_New();
  EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "CALVOR");
  EXPECT_TRUE(Show_IsNameless());
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{Show_NamelessWords("CALVOR")});
  EXPECT_NE(Show_NamelessWords("CALVOR").find("FILE Save As a new name"), std::string::npos);

  // Marks the page as modified, so the saves below have a change they could write.
  Page_Set(0, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
  // The answer is 1 although nothing is written; the comparison of the snapshots is what shows
  // that.
  EXPECT_EQ(PageFile_Save(0, 2, "CALVOR", "CALVOR"), 1);
  Show_SaveState(2);
  Show_QuitUnattended();
  Show_ResetQuitForTests();
  Files_SaveLastShowAtExit();
  EXPECT_EQ(PageFile_SaveRenamed(0, "RENAMED"), 1);
  PageFile_Delete("CALVOR", "INTRO");
  EXPECT_EQ(Show_SaveAllPages(2, 0), 0);
  // The list was emptied when the first notice was checked, so all the attempts above together add
  // exactly one more.
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{Show_NamelessWords("CALVOR")});
  EXPECT_TRUE(files() == before);

  EXPECT_EQ(Show_SaveWholeAs(2, "MINE"), 1);
  EXPECT_FALSE(Show_IsNameless());
  EXPECT_EQ(ReadAll(ShowPath("MINE")).size(), kShowFileBytes);
  EXPECT_EQ(LastCfg_Read(), "MINE");
  for (const auto& [path, bytes] : before) {
    // Selects CALVOR and its numbered folders and leaves out LAST.CFG, which has changed because
    // it now names MINE.
    if (path.find("/CALVOR") != std::string::npos) {
      EXPECT_EQ(ReadAll(path), bytes) << path;
    }
  }
}

// FILE Load of a show whose file is cut or missing is refused in the start's words for it: the
// open show and LAST.CFG stay, and no blank show takes their place.
TEST_F(ShowFileTest, FileLoadOfAShowThatCannotBeReadIsRefused) {
  BuildShow("OTHER");
  Show_SaveState(2);
  // A thousand bytes cannot hold the record, so this show has a file that cannot be read, while
  // GONE below has none; the two get different messages.
  std::filesystem::resize_file(ShowPath("OTHER"), 1000);
  BuildShow("SHOW1");
  Show_SaveState(2);
  ASSERT_EQ(LastCfg_Read(), "SHOW1");
  ShownTexts();
  EXPECT_EQ(Show_LoadChosen("OTHER"), 0);
  const auto told = ShownTexts();
  ASSERT_EQ(told.size(), 1u);
  // rfind with position 0 tests that the message starts with these words and leaves its ending
  // open.
  EXPECT_EQ(told[0].rfind("Show OTHER cannot be opened: its show file OTHER.CFG cannot be read. Show SHOW1 stays "
                          "open. The folder OTHER is left as it is, with its pages",
                          0),
            0u)
      << told[0];
  EXPECT_EQ(Show_LoadChosen("GONE"), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Show GONE cannot be opened: it has no show file in the data "
                                                   "folder. Show SHOW1 stays open"});
  EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "SHOW1");
  // A blank show would have 64 here, so 99 shows that the state in memory was not replaced by one.
  EXPECT_EQ(State_Get(StateKey::CrossfadeTime), 99);
  EXPECT_EQ(LastCfg_Read(), "SHOW1");
  EXPECT_EQ(std::filesystem::file_size(ShowPath("OTHER")), 1000u);
  EXPECT_FALSE(std::filesystem::exists(root_ / "FILES12J/CALVOR"));
}

// Page counts and current pages that would index past the tables make the file damaged.
TEST_F(ShowFileTest, OutOfRangePageCountOrCurrentPageIsADamagedFile) {
  struct Case {
    int count, current;
  };
  // Pages count from 0, so with three pages a current page of 3 is already one past the last. The
  // count of 501 comes with a current page inside it, so there the count alone is at fault.
  const Case cases[] = {{9999, 0}, {0, 0}, {501, 3}, {3, 3}, {3, 65535}};
  for (const auto& c : cases) {
    BuildShow("SHOW1");
    auto record = std::make_unique<ShowFileRecord>();
    State_BlockToShowFile(*record);
    // The same 9 + 2 * key places that Slot reads: byte 67 for the count and byte 65 for the
    // current page. A count of 9999 is 0x270F and is stored as 0x0F, then 0x27.
    const int count_at = 9 + 2 * 29, current_at = 9 + 2 * 28;
    record->bytes[count_at] = c.count & 0xFF;
    record->bytes[count_at + 1] = c.count >> 8;
    record->bytes[current_at] = c.current & 0xFF;
    record->bytes[current_at + 1] = c.current >> 8;
    std::filesystem::create_directories(root_ / "FILES12J/SHOW1");
    const fileio::Operation op(fileio::Op::Save);
    // SumFile_Write adds a matching sum, so the load has to refuse the file for its values and not
    // for a broken sum.
    ASSERT_EQ(SumFile_Write(ShowPath("SHOW1").string(), record->bytes.data(), record->bytes.size()), 1);
    ShownTexts();

    ClearModel();
    State_SetName(StateKey::ShowName, 0, "SHOW1");
    EXPECT_EQ(Show_LoadState(2), 0) << c.count << " " << c.current;
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File read error :\n" + ShowPath("SHOW1").string()});
    EXPECT_EQ(State_Get(StateKey::PageCount), 1);
    EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "CALVOR");
    std::filesystem::remove_all(root_ / "FILES12J");
    ASSERT_TRUE(Files_CreateDataFolder());
  }
}

TEST_F(ShowFileTest, AStoredShowNameThatCannotNameAFolderIsNotTaken) {
  BuildShow("SHOW1");
  auto record = std::make_unique<ShowFileRecord>();
  State_BlockToShowFile(*record);
  // Eight bytes are the seven characters and the closing zero, which fit the nine-byte name field.
  std::memcpy(record->bytes.data(), "../../X", 8);
  std::filesystem::create_directories(root_ / "FILES12J/SHOW1");
  const fileio::Operation op(fileio::Op::Save);
  ASSERT_EQ(SumFile_Write(ShowPath("SHOW1").string(), record->bytes.data(), record->bytes.size()), 1);
  ClearModel();
  State_SetName(StateKey::ShowName, 0, "SHOW1");
  // The file itself is accepted; the name stored in it is passed over for the one it was opened
  // under.
  EXPECT_EQ(Show_LoadState(2), 1);
  EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "SHOW1");
}

// SHOWB's file naming itself SHOWA (copied by hand, say): the show stays SHOWB, so that its
// next save never replaces SHOWA's file without a question.
TEST_F(ShowFileTest, AShowKeepsTheNameItWasOpenedUnder) {
  BuildShow("SHOWA");
  Show_SaveState(2);
  const auto showa = ReadAll(ShowPath("SHOWA"));
  std::filesystem::create_directories(root_ / "FILES12J/SHOWB");
  // A byte copy keeps a matching sum, so it loads, but its name field still says SHOWA.
  std::filesystem::copy_file(ShowPath("SHOWA"), ShowPath("SHOWB"));

  ClearModel();
  State_SetName(StateKey::ShowName, 0, "SHOWB");
  EXPECT_EQ(Show_LoadState(2), 1);
  EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "SHOWB");
  EXPECT_EQ(LastCfg_Read(), "SHOWB");
  // Makes the next save differ from SHOWA's bytes, so a write to the wrong file would be noticed.
  State_Set(StateKey::CrossfadeTime, 12);
  Show_SaveState(2);
  EXPECT_EQ(ReadAll(ShowPath("SHOWA")), showa);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ReadAll(ShowPath("SHOWB")).data())), "SHOWB");
}

TEST_F(ShowFileTest, AShowWithoutANameIsNotWrittenIntoTheDataFolder) {
  BuildShow("");
  Show_SaveState(2);
  // There is no path to name, so the message ends right after its line break.
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"File write error :\n"});
  // Not even LAST.CFG: no file was written.
  EXPECT_TRUE(Entries(root_ / "FILES12J").empty());
}

TEST_F(ShowFileTest, ConfirmOverwriteAsksOnlyWhenTheShowExists) {
  EXPECT_EQ(Show_ConfirmOverwrite("SHOW1"), 1);
  EXPECT_TRUE(ShownTexts().empty());
  BuildShow("SHOW1");
  Show_SaveState(2);
  // The two questions below take these answers in turn, first a refusal and then a consent; the
  // call before this asked nothing and needed none.
  msgbox_seam::QueueAnswers({0, 1});
  EXPECT_EQ(Show_ConfirmOverwrite("SHOW1"), 0);
  // Lower-case show1 finds the saved SHOW1, and the question repeats the name as it was given.
  EXPECT_EQ(Show_ConfirmOverwrite("show1"), 1);
  EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"Overwrite SHOW1", "Overwrite show1"}));
}

TEST_F(ShowFileTest, NewShowDefaults) {
  Show_NewDefaults("MYSHOW", true);
  struct Case {
    StateKey key;
    int a, b, c, expected;
  };
  // Several rows look at a high index, such as page 499 or mix 49, where a fill that stopped early
  // would leave the fixture's 0.
  const Case cases[] = {
      {StateKey::MonitorSelection, 0, 0, 0, 3}, {StateKey::MonitorLevelNone, 0, 0, 0, 102},
      {StateKey::PageCount, 0, 0, 0, 1},        {StateKey::CrossfadeTime, 0, 0, 0, 64},
      {StateKey::TalkbackSet, 0, 0, 0, 2},      {StateKey::SignalThreshold, 0, 0, 0, -6},
      {StateKey::MidiMuteChannel, 0, 0, 0, 1},  {StateKey::MidiIn, 0, 0, 0, 1},
      {StateKey::PanStripA, 0, 0, 0, 83},       {StateKey::CurrentStrip, 0, 0, 0, 255},
      {StateKey::MeterTimes, 0, 0, 0, 14},      {StateKey::MeterTimes, 2, 0, 0, 6},
      {StateKey::MonitorMode, 0, 0, 0, 2},      {StateKey::MonitorPriority, 0, 0, 0, 2},
      {StateKey::StripLinkOptions, 3, 0, 76, 1}, {StateKey::StripLinkOptions, 4, 0, 76, 0},
      {StateKey::ProcLinkOptions, 5, 0, 39, 1}, {StateKey::MonitorCircuit, 0, 2, 49, 255},
      {StateKey::PageSelected, 499, 0, 0, 1},   {StateKey::MixAltResource, 49, 0, 0, 255},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(State_GetAt(c.key, c.a, c.b, c.c), c.expected) << static_cast<int>(c.key) << " " << c.a;
  }
  for (int set = 0; set < 3; ++set) {
    // TalkbackSet chooses the set that TalkbackDim reads, so each one has to be selected before
    // its value can be checked.
    State_Set(StateKey::TalkbackSet, set);
    EXPECT_EQ(State_Get(StateKey::TalkbackDim), 102);
  }
  EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "MYSHOW");
  EXPECT_EQ(State_GetName(StateKey::ShortNames, 0), "ch01");
  // The names count from 1 and are padded to two digits, so index 15 gives ch16.
  EXPECT_EQ(State_GetName(StateKey::ShortNames, 15), "ch16");
  EXPECT_EQ(ShowCfg_AccessText(AccessMode::Get, ShowCfgKey::UnitNames, 5, 0, ""), "CORE4");
  EXPECT_EQ(ShowCfg_AccessText(AccessMode::Get, ShowCfgKey::PageGroups, 9, pgitem::kName, ""), "PageGroup10");
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PatchScreen40), 72);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::NeutralSource), 64);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PageGroups, 100, pgitem::kDelayOwners, 47, 9), 255);
  EXPECT_EQ(State_Block().bytes[cs::kInsertResources + 63], 255);
  EXPECT_EQ(Page_GetText(PageBuf_Live(), PageSection::Header, 0, PageField::PageName), "RELAX");
  EXPECT_EQ(Page_GetText(PageBuf_Live(), PageSection::Strips, 83, PageField::ShortName), "Ch84");
}

TEST_F(ShowFileTest, PartialDefaultsKeepTheMixOwners) {
  auto& live = PageBuf_Get(PageBuf_Live())->bytes;
  // Values other than 0 are needed, because in a zeroed buffer a cleared field would look the same
  // as a kept one.
  live[page::MixOffset(7) + page::kMxSubIndex] = 3;
  live[page::MixOffset(7) + page::kMxOwner] = 42;
  State_Set(StateKey::CrossfadeTime, 99);
  // With false the defaults go over the existing state: MonitorSelection is set to 3, while the
  // mix fields and the crossfade time keep what they had.
  Show_NewDefaults("X", false);
  EXPECT_EQ(live[page::MixOffset(7) + page::kMxSubIndex], 3);
  EXPECT_EQ(live[page::MixOffset(7) + page::kMxOwner], 42);
  EXPECT_EQ(State_Get(StateKey::CrossfadeTime), 99);  // not cleared
  EXPECT_EQ(State_Get(StateKey::MonitorSelection), 3);
}

TEST(ShowVersion, Texts) {
  EXPECT_EQ(Show_FileExtension(), "12J");
  EXPECT_EQ(Show_VersionText(), "DESKORA 12.0.28");
}

}  // namespace
