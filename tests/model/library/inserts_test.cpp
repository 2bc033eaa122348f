// Inserts and internal processes on a three-page show: creating and deleting inserts with
// their bus resources, assigning them with their questions, and internal processes.
#include "deskora/model/inserts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "deskora/model/selection.h"
#include "tests/support/text_entry_seam.h"
#include "tests/model/library/library_fixture.h"

namespace {

constexpr int kProc = objgroup::kProcObjects;
constexpr int kMixA = objgroup::kMixProcA;
constexpr int kMixB = objgroup::kMixProcB;

class Inserts : public LibraryTest {
 protected:
  // Brings the show to a state without inserts on top of the base fixture: no object uses one on
  // any of the three pages, no mix record holds an internal process, no entry has a return input
  // and no bus resource is taken. 255 stands for none in all of these.
  void SetUp() override {
    LibraryTest::SetUp();
    for (int p = 0; p < 3; ++p) {
      for (int o = 0; o < 104; ++o) Release(p, kProc, o);
      for (int g : {kMixA, kMixB})
        for (int m = 0; m < 50; ++m) Release(p, g, m);
      // The names P0 to P2 are what the questions about other pages are expected to quote.
      Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, "P" + std::to_string(p));
    }
    for (int g : {kMixA, kMixB})
      for (int m = 0; m < 50; ++m) SetProcess(g, m, 255);
    for (int t = 0; t < 3; ++t)
      for (int e = 0; e < 64; ++e) {
        // Items 17 and 18 are the group and the index of the input an insert returns through;
        // Patched writes the same two.
        ShowCfg_Set(static_cast<ShowCfgKey>(t), e, 17, 255);
        ShowCfg_Set(static_cast<ShowCfgKey>(t), e, 18, 255);
      }
    for (int e = 0; e < 64; ++e) State_Block().bytes[cs::kInsertResources + e] = 255;
    for (int m = 0; m < 50; ++m) Page_Set(0, PageSection::Mixes, m, PageField::Resource, 0, 0, 255);
  }
  static void Release(int page, int group, int object) { Use(page, group, object, 255, 255, 0); }
  // Table and entry together name the insert, and on is its switch. Releasing an object is the
  // same write with 255, 255 and 0.
  static void Use(int page, int group, int object, int table, int entry, int on = 1) {
    PageObj_Init(page, group, object, objfield::kInsertTable, table);
    PageObj_Init(page, group, object, objfield::kInsertEntry, entry);
    PageObj_Init(page, group, object, objfield::kInsertOn, on);
  }
  // The order is table, entry, switch, so element 2 is the one to look at when only the switching
  // matters.
  static std::vector<int> InsertOf(int page, int group, int object) {
    return {PageObj_Get(page, group, object, objfield::kInsertTable), PageObj_Get(page, group, object, objfield::kInsertEntry),
            PageObj_Get(page, group, object, objfield::kInsertOn)};
  }
  // Entry (table, entry) returns through input (group, index), named name.
  static void Patched(int table, int entry, int group, int index, const std::string& name) {
    ShowCfg_Set(static_cast<ShowCfgKey>(table), entry, 17, group);
    ShowCfg_Set(static_cast<ShowCfgKey>(table), entry, 18, index);
    ShowCfg_AccessText(AccessMode::Set, static_cast<ShowCfgKey>(table), entry, 12, name);
  }
  static int Item(int table, int entry, int item) { return ShowCfg_Get(static_cast<ShowCfgKey>(table), entry, item); }
  static std::string Name(int table, int entry) {
    return ShowCfg_AccessText(AccessMode::Get, static_cast<ShowCfgKey>(table), entry, 12, "");
  }
  static int Process(int group, int mix) { return PageObj_Get(0, group, mix, objfield::kInternalProcess); }
  // Internal processes are show-wide: a set reaches the live buffer that keeps them.
  static void SetProcess(int group, int mix, int n) { PageObj_Set(0, group, mix, objfield::kInternalProcess, n); }
};

const std::vector<int> kNoInsert{255, 255, 0};

TEST_F(Inserts, CreatingNeedsAFreeBusResourceAndAName) {
  // Each entry stores the number of the resource it occupies, so the values 0 to 31 in the first
  // 32 entries leave none free for entry 40.
  for (int e = 0; e < 32; ++e) State_Block().bytes[cs::kInsertResources + e] = static_cast<std::uint8_t>(e);
  text_entry_seam::QueueAnswers({"GTR"});
  EXPECT_EQ(Insert_Create(0, 40, 4, 10), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Not enough free buses"});
  EXPECT_EQ(Item(0, 40, 18), 255);
  EXPECT_EQ(text_entry_seam::PendingAnswers(), 1u) << "not asked";
  // Drops the answer that was never asked for; otherwise it would serve the next name question.
  text_entry_seam::Reset();

  for (int e = 0; e < 64; ++e) State_Block().bytes[cs::kInsertResources + e] = 255;
  State_Block().bytes[cs::kInsertResources + 1] = 0;  // resource 0 taken
  // An answer without a value is Cancel. As the result is 1 here too, only the entry and its
  // resource tell whether an insert was made.
  text_entry_seam::QueueAnswers({std::nullopt});
  EXPECT_EQ(Insert_Create(0, 5, 4, 10), 1) << "Cancel answers 1 as well";
  EXPECT_EQ(Item(0, 5, 18), 255);
  EXPECT_EQ(Insert_GetResource(5), 255);

  // The input already returned another insert: that one goes.
  Patched(2, 3, 4, 10, "OLD");
  // A patch left on the entry's channel; creating the insert has to clear it to 255.
  PageObj_Set(-2, 0, 5, objfield::kPatch, 7);
  text_entry_seam::QueueAnswers({"", "GTR"});
  EXPECT_EQ(Insert_Create(0, 5, 4, 10), 1);
  // One question for the cancelled try, then two here: the empty answer and GTR.
  EXPECT_EQ(text_entry_seam::CallsNamed("Popup_EnterText").size(), 3u) << "an empty name is asked again";
  EXPECT_EQ(Item(0, 5, 17), 4);
  EXPECT_EQ(Item(0, 5, 18), 10);
  EXPECT_EQ(Name(0, 5), "GTR");
  // Entry 1 holds resource 0, so the lowest one left is 1.
  EXPECT_EQ(Insert_GetResource(5), 1) << "the first free resource";
  EXPECT_EQ(PageObj_Get(-2, 0, 5, objfield::kPatch), 255);
  // An input returns one insert at a time, so the entry that used input 10 of group 4 before loses
  // both its return and its name.
  EXPECT_EQ(Item(2, 3, 18), 255);
  EXPECT_EQ(Name(2, 3), "");
  // Item 34 gives the entry and item 35 the table of the insert an input returns. Input 11 returns
  // none, which reads as 255.
  EXPECT_EQ(IoConfig_FindChannelByPatch(4, 10, 34), 5);
  EXPECT_EQ(IoConfig_FindChannelByPatch(4, 10, 35), 0);
  EXPECT_EQ(IoConfig_FindChannelByPatch(4, 11, 35), 255);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::InsertOfChannel4, 10, 34), 5) << "through the show configuration";
}

TEST_F(Inserts, DeletingClearsEveryUserOnEveryPage) {
  Patched(0, 5, 4, 10, "GTR");
  State_Block().bytes[cs::kInsertResources + 5] = 3;
  // One user of each kind, each on a different page, so a delete that looked only at the current
  // page or at one group would fail. Object 8 uses the neighbouring entry 6 and must keep it.
  Use(0, kProc, 7, 0, 5);
  Use(1, kMixA, 3, 0, 5);
  Use(2, kMixB, 4, 0, 5);
  Use(0, kProc, 8, 0, 6);
  for (int p = 0; p < 3; ++p) PageObj_Init(p, 0, 5, objfield::kPatch, 9);
  EXPECT_EQ(Insert_Delete(0, 5), 1);
  EXPECT_EQ(InsertOf(0, kProc, 7), kNoInsert);
  EXPECT_EQ(InsertOf(1, kMixA, 3), kNoInsert);
  EXPECT_EQ(InsertOf(2, kMixB, 4), kNoInsert);
  EXPECT_EQ(InsertOf(0, kProc, 8), (std::vector<int>{0, 6, 1})) << "another entry";
  for (int p = 0; p < 3; ++p) EXPECT_EQ(PageObj_Get(p, 0, 5, objfield::kPatch), 255) << p;
  EXPECT_EQ(Item(0, 5, 17), 255);
  EXPECT_EQ(Item(0, 5, 18), 255);
  EXPECT_EQ(Name(0, 5), "");
  EXPECT_EQ(Insert_GetResource(5), 255);

  // The patch window's release of an output's insert.
  Patched(1, 2, 5, 1, "FX");
  Use(1, kProc, 9, 1, 2);
  Insert_AllocProcessSlot(1, 16);  // past table 1
  Insert_AllocProcessSlot(3, 2);   // not an output device
  // Neither refused call may have touched the entry, which still returns through index 1.
  EXPECT_EQ(Item(1, 2, 18), 1);
  // With a valid table and entry, the return is cleared and the user on page 1 is freed along with
  // it.
  Insert_AllocProcessSlot(1, 2);
  EXPECT_EQ(Item(1, 2, 18), 255);
  EXPECT_EQ(InsertOf(1, kProc, 9), kNoInsert);
}

TEST_F(Inserts, AssigningAsksBeforeTakingTheInsertFromAnotherUser) {
  Patched(0, 5, 4, 10, "GTR");
  Use(0, kProc, 7, 0, 5);
  // Links processing object 7 to a name: bus 7 belongs to strip 0, and the strip's short name KICK
  // is what the question shows.
  Page_Set(0, PageSection::Buses, 7, PageField::Owner, 0, 0, 0);
  Page_SetText(0, PageSection::Strips, 0, PageField::ShortName, 0, 0, "KICK");
  int group = 0;
  // The search returns the object's index and writes its group through the pointer, since an index
  // alone could belong to any of the three groups.
  EXPECT_EQ(Insert_FindUser(0, 0, 5, &group), 7);
  EXPECT_EQ(group, kProc);
  const InsertUse use = Insert_DescribeUse(0, kProc, 7, 0, 5);
  EXPECT_EQ(use.insert, "GTR");
  EXPECT_EQ(use.page, "P0");
  EXPECT_EQ(use.strip, "KICK");

  // Answers are used in order: 0 refuses the first call, which must change nothing, and 1 agrees
  // to the second.
  msgbox_seam::QueueAnswers({0, 1});
  EXPECT_EQ(Insert_Assign(0, kProc, 9, 0, 5, 1), 0);
  EXPECT_EQ(InsertOf(0, kProc, 7), (std::vector<int>{0, 5, 1}));
  EXPECT_EQ(Insert_Assign(0, kProc, 9, 0, 5, 1), 1);
  EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"Remove GTR from channel KICK", "Remove GTR from channel KICK"}));
  EXPECT_EQ(InsertOf(0, kProc, 7), kNoInsert);
  // The insert arrives switched off, although the previous user had it on.
  EXPECT_EQ(InsertOf(0, kProc, 9), (std::vector<int>{0, 5, 0}));

  // A mix-process record gives up its internal process, after a question when asked.
  SetProcess(kMixA, 2, 4);
  msgbox_seam::QueueAnswers({0});
  // The last argument 1 asks for questions. A refusal stops the call before the internal process
  // is given up; with 0 the next call takes both without asking.
  EXPECT_EQ(Insert_Assign(0, kMixA, 2, 0, 5, 1), 0);
  EXPECT_EQ(Process(kMixA, 2), 4);
  EXPECT_EQ(Insert_Assign(0, kMixA, 2, 0, 5, 0), 1);
  EXPECT_EQ(Process(kMixA, 2), 255);
  EXPECT_EQ(InsertOf(0, kProc, 9), kNoInsert);
  // Entry 255 means no insert, so it must find no user, even though every free object stores that
  // same number.
  EXPECT_EQ(Insert_FindUser(0, 0, 255, &group), 255);
}

TEST_F(Inserts, AnInternalProcessTakesTheLowestFreeNumberAfterTheQuestions) {
  Patched(0, 5, 4, 10, "GTR");
  SetProcess(kMixA, 1, 0);
  SetProcess(kMixB, 2, 1);
  SetProcess(kMixA, 6, 3);
  SetProcess(kMixB, 7, 3);  // a duplicate: the later holder loses it
  // Four records hold a process, and 16 - 4 = 12. The duplicate 3 counts twice here, although only
  // the numbers 0, 1 and 3 are in use.
  EXPECT_EQ(Insert_FreeProcessCount(0), 12);

  // The process is wanted on page 0, but the insert sits in the same record on page 1. As
  // processes are show-wide, inserts on other pages are in the way too.
  Use(1, kMixA, 5, 0, 5);
  msgbox_seam::QueueAnswers({0});
  EXPECT_EQ(Insert_AssignInternalProcess(0, kMixA, 5), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Remove insert GTR used on page P1"});
  EXPECT_EQ(InsertOf(1, kMixA, 5), (std::vector<int>{0, 5, 1}));

  Use(2, kMixA, 5, 0, 5);
  msgbox_seam::QueueAnswers({1});
  EXPECT_EQ(Insert_AssignInternalProcess(0, kMixA, 5), 1);
  // With users on two pages, one box lists both, a line for each, instead of asking twice.
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"GTR used on page P1\nGTR used on page P2"});
  EXPECT_EQ(InsertOf(1, kMixA, 5), kNoInsert);
  EXPECT_EQ(InsertOf(2, kMixA, 5), kNoInsert);
  // 0, 1 and 3 are held, so 2 is the lowest free number. The same call settles the duplicate:
  // record 6 of the first group keeps 3 and record 7 of the second drops to 255.
  EXPECT_EQ(Process(kMixA, 5), 2);
  EXPECT_EQ(Process(kMixA, 6), 3);
  EXPECT_EQ(Process(kMixB, 7), 255);

  EXPECT_EQ(Insert_AssignInternalProcess(0, kMixA, 5), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Internal process already used"});

  // Hands out 0 to 15, the whole range, to records 10 to 25, so record 40 finds nothing left.
  for (int m = 10; m < 26; ++m) SetProcess(kMixB, m, m - 10);
  EXPECT_EQ(Insert_AssignInternalProcess(0, kMixB, 40), 0);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Not enough internal processout"});
  EXPECT_EQ(Insert_AssignInternalProcess(0, kProc, 3), 0) << "processing objects hold no internal process";
}

TEST_F(Inserts, TheSelectedRecordsInsertSwitchesAndIsRemovedAfterAQuestion) {
  // No selection is made here: the base fixture ends its setup with the input strip selected.
  Use(0, kProc, 0, 0, 5, 0);  // the input strip's processing object
  Insert_ToggleSelected();
  EXPECT_EQ(InsertOf(0, kProc, 0)[2], 1);
  Insert_ToggleSelected();
  EXPECT_EQ(InsertOf(0, kProc, 0)[2], 0);
  Release(0, kProc, 0);
  Insert_ToggleSelected();
  EXPECT_EQ(InsertOf(0, kProc, 0)[2], 0) << "nothing to switch";

  // Panel mode 1 moves the selection from the output channel to the mix-process record.
  SelectOutput(kQb8Output, 1);  // the mix's first process record
  // This record has no insert, only an internal process. That is enough for the toggle, which uses
  // the same switch field.
  SetProcess(kMixA, 0, 2);
  Insert_ToggleSelected();
  EXPECT_EQ(InsertOf(0, kMixA, 0)[2], 1);

  Use(0, kMixA, 0, 0, 5, 1);
  // The insert is asked about first and the process second, so 1 and 0 remove the insert and keep
  // process 2.
  msgbox_seam::QueueAnswers({1, 0});
  Insert_AskRemove(0, kMixA, 0);
  EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"Remove insert", "Remove process"}));
  EXPECT_EQ(InsertOf(0, kMixA, 0), kNoInsert);
  EXPECT_EQ(Process(kMixA, 0), 2);
  // One answer is enough now, because the insert is gone and only the process is left to remove.
  msgbox_seam::QueueAnswers({1});
  Insert_AskRemove(0, kMixA, 0);
  EXPECT_EQ(Process(kMixA, 0), 255);
}

}  // namespace
