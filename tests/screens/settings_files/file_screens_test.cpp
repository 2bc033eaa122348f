// Shows and pages on the temporary data folder: new shows both ways, the refusals, page
// insertion and removal, and the EDIT screen's off-line buttons.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "deskora/engine/kavi_link.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_files.h"
#include "deskora/model/show_config.h"
#include "deskora/model/show_file.h"
#include "deskora/model/show_build.h"
#include "deskora/screens/console_builder.h"
#include "deskora/screens/file_screens.h"
#include "deskora/windows/page_groups.h"
#include "tests/support/text_entry_seam.h"
#include "tests/engine/kavi_link/recording_kavi.h"
#include "tests/screens/settings_files/settings_files_fixture.h"
#include "tests/support/call_record.h"

namespace {

// Drives show and page operations against files in a real data folder, then checks both the
// console state and what is left on disk. A test usually saves the console under one or more show
// names, queues the operator's answers, then calls an operation directly or feeds events to a
// screen's run function. The show saved last is the open one, so the order of saves decides which
// show is current and which only lies on disk. Answers must be queued before the call that asks
// for them. Screens and popups advance pass by pass, so some results are checked only after a
// further run.
class Files : public SettingsFilesTest {
 protected:
  void SetUp() override {
    SettingsFilesTest::SetUp();
    FileScreens_ResetForTests();
    msgbox_seam::Reset();
    text_entry_seam::Reset();
    call_record::Reset();
    // Tests that switch the recorded status to off-line change shared state, so the link is
    // installed as local again before each test.
    recording_kavi::Install(kKaviLocal);
  }
  void TearDown() override {
    FileScreens_ResetForTests();
    SettingsFilesTest::TearDown();
  }
  static std::string Show() { return State_GetName(StateKey::ShowName, 0); }
  static std::string Name(int page) { return Page_GetText(page, PageSection::Header, 0, PageField::PageName); }
  // A show's own file is looked up with the show name given twice, as show and as file; a page
  // file takes the show name and then the page name.
  static bool ShowOnDisk(const std::string& s) { return Files_ShowFileExists(kFileTypeShow, 2, s, s); }
  static bool PageOnDisk(const std::string& s, const std::string& p) { return Files_ShowFileExists(kFileTypePage, 2, s, p); }
  // Saves the console as show `name` with every page.
  static void SaveAs(const std::string& name) {
    // Every page is renamed to P and its index before saving, so with ten pages the names run P0
    // to P9 and a shifted page can be recognised by its name. Calling this again leaves the
    // earlier show's files on disk and makes the new name the open show.
    State_SetName(StateKey::ShowName, 0, name);
    for (int p = 0; p < State_Get(StateKey::PageCount); ++p)
      Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, "P" + std::to_string(p));
    // A failed assertion here returns from this helper only; the calling test goes on, though it
    // is marked as failed.
    ASSERT_NE(Show_SaveState(2), 0);
    Show_SaveAllPages(2, 0);
  }
};

TEST_F(Files, NewShowFromTheTemplate) {
  SaveAs("NEWFILE");
  Page_Set(0, PageSection::Header, 0, PageField::MidiBank, 0, 0, 7);
  // Page 0 is written again on its own because the save above ran before the bank was set to 7;
  // without this the template's file would still hold the old bank.
  PageFile_Save(0, 2, "NEWFILE", "P0");
  SaveAs("OTHER");
  msgbox_seam::QueueAnswers({1});  // Default
  // The answers are used in order: the show name first, then the name of its single page.
  text_entry_seam::QueueAnswers({std::string("MYSHOW"), std::string("FIRST")});
  Show_NewInteractive();
  EXPECT_EQ(Show(), "MYSHOW");
  EXPECT_EQ(State_Get(StateKey::PageCount), 1);
  EXPECT_EQ(Name(0), "FIRST");
  EXPECT_EQ(Page_Get(0, PageSection::Header, 0, PageField::MidiBank), 7) << "NEWFILE's page 0";
  EXPECT_TRUE(ShowOnDisk("MYSHOW"));
  EXPECT_TRUE(PageOnDisk("MYSHOW", "FIRST"));
  // The Default/Empty question and ordinary questions share one box, so its buttons must read Ok
  // and Cancel once the new show is made.
  EXPECT_EQ(FMessageOkCancel().BtnOK->caption(), "Ok");
  EXPECT_EQ(FMessageOkCancel().BtnCancel->caption(), "Cancel");
}

TEST_F(Files, NewEmptyShowRequestsTheBuilder) {
  // Cleared first, so that the 1 found afterwards can only come from this call.
  Builder_StateForTests().apply_request = 0;
  SaveAs("NEWFILE");
  msgbox_seam::QueueAnswers({0});  // Empty
  text_entry_seam::QueueAnswers({std::string("BARE"), std::string("PG")});
  Show_NewInteractive();
  EXPECT_EQ(Builder_State().apply_request, 1);
  EXPECT_EQ(Screen_State().wanted, kScreenBuilder);
  EXPECT_EQ(Show(), "BARE");
}

// An empty string is the one answer for every refusal: an existing show whose overwriting is
// cancelled, a reserved name, and a cancelled entry. Only a name that passes them all comes back
// as typed.
TEST_F(Files, ShowNameRefusals) {
  SaveAs("TAKEN");
  msgbox_seam::QueueAnswers({0});
  text_entry_seam::QueueAnswers({std::string("TAKEN")});
  EXPECT_EQ(Files_AskNewShowName(), "");
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"Overwrite file TAKEN"});
  // CON is a Windows device name and cannot serve as a file name in either case, so both spellings
  // are tried.
  for (const char* reserved : {"CON", "con"}) {
    text_entry_seam::QueueAnswers({std::string(reserved)});
    EXPECT_EQ(Files_AskNewShowName(), "") << reserved;
  }
  text_entry_seam::QueueAnswers({std::nullopt});
  EXPECT_EQ(Files_AskNewShowName(), "");
  text_entry_seam::QueueAnswers({std::string("FRESH")});
  EXPECT_EQ(Files_AskNewShowName(), "FRESH");
}

TEST_F(Files, DeletingShows) {
  SaveAs("GONE");
  SaveAs("CURRENT");
  // Taking the texts also empties the record, so the comparison below sees only what the deletion
  // itself says.
  msgbox_seam::TakeAskedTexts();
  Show_AskDelete("CURRENT");
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"You can't delete the current file"});
  EXPECT_TRUE(ShowOnDisk("CURRENT"));
  msgbox_seam::QueueAnswers({0});
  Show_AskDelete("GONE");
  EXPECT_TRUE(ShowOnDisk("GONE")) << "Cancel";
  msgbox_seam::QueueAnswers({1});
  Show_AskDelete("GONE");
  EXPECT_FALSE(ShowOnDisk("GONE"));
}

// The same page is removed twice with only the link status changed between the calls, which shows
// that being previewed off-line is what blocks the first removal. The refusal must leave the page
// count alone.
TEST_F(Files, RemovingTheOfflinePageIsRefused) {
  SaveAs("SHOW");
  const int count = State_Get(StateKey::PageCount);
  Sel_SetPreviewPage(2);
  recording_kavi::status = kKaviOffLine;
  msgbox_seam::TakeAskedTexts();
  Page_Remove(Name(2), 2);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"P2 is the current offline page"});
  EXPECT_EQ(State_Get(StateKey::PageCount), count);
  recording_kavi::status = kKaviLocal;
  // Up to three questions are answered with OK; the test does not check how many are asked.
  msgbox_seam::QueueAnswers({1, 1, 1});
  Page_Remove(Name(2), 2);
  EXPECT_EQ(State_Get(StateKey::PageCount), count - 1);
  // The pages after the removed one move down by one, so index 2 now holds the former page 3.
  EXPECT_EQ(Name(2), "P3");
}

TEST_F(Files, InsertNextAsAndInsertNew) {
  SaveAs("SHOW");
  const int count = State_Get(StateKey::PageCount);
  // The source page gets a bank of its own so the copy can be seen not to inherit it: the new page
  // must hold 255 for both bank and program, not 3.
  Page_Set(kPage, PageSection::Header, 0, PageField::MidiBank, 0, 0, 3);
  text_entry_seam::QueueAnswers({std::string("COPY")});
  Page_InsertNextAs(kPage, 1);
  ASSERT_EQ(State_Get(StateKey::PageCount), count + 1);
  EXPECT_EQ(Name(kPage + 1), "COPY");
  EXPECT_EQ(Page_Get(kPage + 1, PageSection::Header, 0, PageField::MidiBank), 255);
  EXPECT_EQ(Page_Get(kPage + 1, PageSection::Header, 0, PageField::MidiProgram), 255);
  EXPECT_TRUE(PageOnDisk("SHOW", "COPY"));
  // The insertion called with 1 moves the current page to the new one; the insertion further down
  // is called with 0 and leaves the current page where it was.
  EXPECT_EQ(State_Get(StateKey::CurrentPage), kPage + 1);

  // FADER FREE strips keep their kind on a page of an unconfigured group.
  State_Set(StateKey::CurrentPage, kPage);
  ShowCfg_Set(ShowCfgKey::FaderFreeGroups, 0);
  State_SetAt(StateKey::FaderFree, 64, 0, 0, 1);
  PageObj_Set(kPage, objgroup::kStrips, 64, objfield::kStripKind, 3);
  // The group is read from the page itself, so the flag cleared next belongs to the group this
  // page is really in.
  const int group = PageBuf_Get(kPage)->bytes[page::kPageGroup];
  ShowCfg_Set(ShowCfgKey::PageGroups, group, pgitem::kConfigured, 0);
  text_entry_seam::QueueAnswers({std::string("NEWP")});
  Page_InsertNew(kPage, 0);
  // Two pages have been added by now. The new one goes directly after the source page and pushes
  // COPY one place further back.
  ASSERT_EQ(State_Get(StateKey::PageCount), count + 2);
  EXPECT_EQ(Name(kPage + 1), "NEWP");
  EXPECT_EQ(PageObj_Get(kPage + 1, objgroup::kStrips, 64, objfield::kStripKind), 3);
  EXPECT_EQ(State_Get(StateKey::CurrentPage), kPage);
}

// With page groups in use the new page goes into the group the operator chooses; FADER FREE
// strips take their kind and side along only into a group not yet configured.
TEST_F(Files, InsertNewIntoAChosenPageGroup) {
  SaveAs("SHOW");
  const int count = State_Get(StateKey::PageCount);
  // With this set to 1 an insertion asks for a group after the name; the previous test sets it to
  // 0 and answers a name only.
  ShowCfg_Set(ShowCfgKey::FaderFreeGroups, 1);
  State_SetAt(StateKey::FaderFree, 64, 0, 0, 1);
  PageObj_Set(kPage, objgroup::kStrips, 64, objfield::kStripKind, 3);
  PageObj_Set(kPage, objgroup::kStrips, 64, objfield::kStripKind + 1, 1);
  // The page name, then the group, each answered in its own box.
  const auto answer = [](const std::string& name, int group, const char* button) {
    // Scripts are used up in the order they are pushed, so the name box must come first. They run
    // after this lambda has returned, which is why they capture name, group and button by value.
    plat::ui::PushModalScript([name](plat::ui::ModalContext& m) {
      m.SetText("MaskEdit1", name);
      m.Click("BtnOK");
    });
    plat::ui::PushModalScript([group, button](plat::ui::ModalContext& m) {
      FPopupGroup().ListGroup->SetItemIndex(group);
      m.Click(button);
    });
  };
  struct Case {
    int group, configured;
    int kind, side;  // strip 64 on the new page
  };
  // Group 7 is not configured, so the new page takes kind 3 and side 1 from the source page. Group
  // 8 is configured, so the page gets the group's own 255 and 255.
  const Case cases[] = {{7, 0, 3, 1}, {8, 1, 255, 255}};
  int row = kPage;
  for (const Case& c : cases) {
    ShowCfg_Set(ShowCfgKey::PageGroups, c.group, pgitem::kConfigured, c.configured);
    // Both groups store 255 for the kind and side of strip 64. A 3 and 1 on the page in group 7
    // must therefore come from the source page, not from the group.
    for (int f : {objfield::kStripKind, objfield::kStripKind + 1})
      ShowCfg_Set(ShowCfgKey::PageGroups, c.group, f, 64, 255);
    answer("G" + std::to_string(c.group), c.group, "BtnOK");
    Page_InsertNew(row, 0);
    // Each round inserts after the page made by the round before. From ten pages the count is 11
    // with row at kPage, then 12 with row one higher. The second source page already carries 3 and
    // 1, so the 255 expected there cannot be inherited from it.
    ASSERT_EQ(State_Get(StateKey::PageCount), count + 1 + (row - kPage)) << c.group;
    EXPECT_EQ(Name(row + 1), "G" + std::to_string(c.group));
    EXPECT_EQ(PageObj_Get(row + 1, objgroup::kPageGroupNumber, 0, 0), c.group);
    EXPECT_EQ(PageObj_Get(row + 1, objgroup::kStrips, 64, objfield::kStripKind), c.kind) << c.group;
    EXPECT_EQ(PageObj_Get(row + 1, objgroup::kStrips, 64, objfield::kStripKind + 1), c.side) << c.group;
    ++row;
  }
  // Cancel in the chooser inserts nothing.
  answer("NONE", 7, "BtnCancel");
  // The name was already accepted with OK, so the cancelled chooser alone has to stop the
  // insertion.
  Page_InsertNew(kPage, 0);
  EXPECT_EQ(State_Get(StateKey::PageCount), count + 2);
}

TEST_F(Files, EditScreenOfflineButtonsDoNothing) {
  SaveAs("SHOW");
  recording_kavi::status = kKaviOffLine;
  EditScreen_Enter();
  EXPECT_TRUE(EditScreen_PanelVisible());
  EXPECT_EQ(EditScreen_State().chosen, "SHOW");
  // While off-line these events must have no effect at all: no name is asked, no message appears
  // and the open show stays the same. The screen itself still opens and shows its panel.
  for (int code : {23, 12, 4}) Event(code, EditScreen_Run);
  EXPECT_TRUE(text_entry_seam::CallsNamed("Popup_EnterFileName").empty());
  EXPECT_TRUE(msgbox_seam::TakeAskedTexts().empty());
  EXPECT_EQ(Show(), "SHOW");
  EXPECT_NE(EditScreen_PanelLabel(2).find("Memory : "), std::string::npos);
  EditScreen_Leave();
  EXPECT_FALSE(EditScreen_PanelVisible());
}

TEST_F(Files, EditScreenArrowsMoveTheFocus) {
  SaveAs("SHOW");
  EditScreen_Enter();
  EditScreen_Run();
  EXPECT_EQ(EditScreen_State().focus, 0);
  // Event 122 moves the focus forward and 121 moves it back. The repeated last value in each row
  // checks that the focus stops at 2 and at 0 instead of wrapping round.
  for (int expected : {1, 2, 2}) {
    Event(122, EditScreen_Run);
    EXPECT_EQ(EditScreen_State().focus, expected);
  }
  for (int expected : {1, 0, 0}) {
    Event(121, EditScreen_Run);
    EXPECT_EQ(EditScreen_State().focus, expected);
  }
  EditScreen_Leave();
  EXPECT_EQ(Led(26), 0);
}

TEST_F(Files, EditScreenInsertsThePageOnDiskAfterTheSelectedPage) {
  SaveAs("SHOW");
  const int count = State_Get(StateKey::PageCount);
  EditScreen_Enter();
  EditScreen_Run();
  // List 1 holds the page files on disk and list 0 the pages in memory; just after entering, both
  // describe the open show and so have equal counts.
  ASSERT_EQ(List_GetProperty(kListCount, 1), count);
  List_SetProperty(kListSelection, 1, 0);  // page file P0
  List_SetProperty(kListSelection, 0, count - 1);  // after the last page
  const std::string file = List_GetItemText(kListItemText, 1, 0);
  // A page of the show holds that name: INSERT asks a new one, and refuses the held one.
  msgbox_seam::TakeAskedTexts();
  // The file's own name is typed first. It is still held by a page in memory, so the insertion
  // must be refused before anything is added.
  text_entry_seam::QueueAnswers({file});
  Event(9, EditScreen_Run);  // &INSERT
  EXPECT_EQ(State_Get(StateKey::PageCount), count);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"Page " + file + " already exists"});
  text_entry_seam::QueueAnswers({std::string("NEWP")});
  Event(9, EditScreen_Run);
  ASSERT_EQ(State_Get(StateKey::PageCount), count + 1);
  // The insertion goes after the selected last page: with ten pages that was index 9, so the new
  // page is index 10, which equals the old count.
  EXPECT_EQ(Name(count), "NEWP");
  EXPECT_EQ(Name(0), file) << "the page whose file was read keeps its name";
  EXPECT_EQ(List_GetProperty(kListSelection, 0), count) << "the new last page";
  EditScreen_Leave();
}

// A click lands on the row under the mouse in whichever list it hits, focused or not, and
// that list takes the focus; DELETE then asks about, and removes, the page file clicked.
TEST_F(Files, EditScreenClickSelectsTheRowUnderTheMouseInAnyList) {
  SaveAs("OTHER");
  SaveAs("SHOW");
  EditScreen_Enter();
  EditScreen_Run();
  ASSERT_EQ(EditScreen_State().focus, 0);
  // Rows are 15 apart and the added 7 lands inside the row, so row 3 gives y 174 and row 4 gives
  // 189.
  auto row_y = [](int row) { return 120 + 2 + 15 * row + 7; };
  struct Case {
    const char* what;
    int x, row, list, focus;
  };
  // The order of the cases matters, because each starts with the focus the previous one left. The
  // first begins with the show list focused; the last comes back from the pages in memory. Focus
  // runs opposite to the list numbers: list 2 is focus 0, list 1 is focus 1 and list 0 is focus 2.
  for (const Case& c : {Case{"pages on disk, unfocused", 250, 3, 1, 1}, Case{"pages on disk, focused", 250, 1, 1, 1},
                        Case{"pages in memory, unfocused", 490, 4, 0, 2},
                        Case{"pages on disk, back from pages in memory", 250, 2, 1, 1}}) {
    ClickAt(c.x, row_y(c.row), EditScreen_Run);
    EditScreen_Run();
    EXPECT_EQ(List_GetProperty(kListSelection, c.list), c.row) << c.what;
    EXPECT_EQ(EditScreen_State().focus, c.focus) << c.what;
  }

  // The show list, unfocused: the show clicked is the one whose pages are listed.
  int other = -1;
  // The row is searched by name, so the test does not depend on how the shows are sorted or on
  // what else the folder holds.
  for (int i = 0; i < List_GetProperty(kListCount, 2); ++i)
    if (List_GetItemText(kListItemText, 2, i) == "OTHER") other = i;
  ASSERT_GE(other, 0);
  ClickAt(100, row_y(other), EditScreen_Run);
  EditScreen_Run();
  EXPECT_EQ(EditScreen_State().focus, 0);
  EXPECT_EQ(EditScreen_State().chosen, "OTHER");
  EXPECT_EQ(List_GetSelectedText(2), "OTHER");

  ClickAt(250, row_y(2), EditScreen_Run);
  EditScreen_Run();
  // Both shows have a page file of this name, so the checks after DELETE can tell whether the
  // chosen show's file was removed or the open show's.
  const std::string page = List_GetSelectedText(1);
  ASSERT_EQ(page, List_GetItemText(kListItemText, 1, 2));
  msgbox_seam::TakeAskedTexts();
  msgbox_seam::QueueAnswers({1});
  Event(20, EditScreen_Run);  // DELE&TE
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"Delete page " + page + " of show OTHER"});
  EXPECT_FALSE(PageOnDisk("OTHER", page));
  EXPECT_TRUE(PageOnDisk("OTHER", "P0"));
  EXPECT_TRUE(PageOnDisk("SHOW", page)) << "the open show's file of that name stays";
  EditScreen_Leave();
}

// The question names the page and the show, and warns when the open show loads a page from
// that file (names resolve regardless of case); Cancel deletes nothing.
TEST_F(Files, PageDeletionQuestionNamesWhatItDeletes) {
  SaveAs("OTHER");
  SaveAs("SHOW");
  struct Case {
    const char* show;
    const char* page;
    std::string asked;
  };
  const std::string warning = " is a page of the open show: it will come up blank at its next load. ";
  // The question repeats the names as they were passed in, so the lower-case request is worded in
  // lower case even though it is matched to the open show's page P3.
  for (const Case& c : {Case{"OTHER", "P1", "Delete page P1 of show OTHER"},
                        Case{"SHOW", "P2", std::string("P2") + warning + "Delete page P2 of show SHOW"},
                        Case{"show", "p3", std::string("p3") + warning + "Delete page p3 of show show"}}) {
    msgbox_seam::TakeAskedTexts();
    msgbox_seam::QueueAnswers({0});
    PageFile_AskDelete(c.show, c.page);
    EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{c.asked});
    EXPECT_TRUE(PageOnDisk(c.show, c.page)) << "Cancel: " << c.asked;
  }
  // A file the open show does not load from, with no warning.
  Page_SetText(4, PageSection::Header, 0, PageField::PageName, 0, 0, "RENAMED");
  msgbox_seam::QueueAnswers({1});
  PageFile_AskDelete("SHOW", "P4");
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"Delete page P4 of show SHOW"});
  EXPECT_FALSE(PageOnDisk("SHOW", "P4"));
}

}  // namespace

namespace {

// Adds helpers for reading and overwriting show files byte by byte and for running a popup from
// opening to closing, on top of the saving and the seams of the base fixture.
class FilePopups : public Files {
 protected:
  // The FILE popups' own list box: not EDIT's show list, which they may stand over.
  static constexpr int kPopupShows = 5;
  // Returns the first file with the extension in upper or lower case, or an empty path if there is
  // none. The folder has to exist, since the iterator throws otherwise.
  static std::filesystem::path ShowFile(const std::string& show) {
    for (const auto& e : std::filesystem::directory_iterator(Files_ShowFolderPath(2, show)))
      if (e.path().extension() == ".CFG" || e.path().extension() == ".cfg") return e.path();
    return {};
  }
  // Binary mode keeps line ends and zero bytes as they are, so two results can be compared byte
  // for byte. A file that cannot be opened gives an empty string.
  static std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Write(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static int IndexOf(int list, const std::string& text) {
    for (int i = 0; i < List_GetProperty(kListCount, list); ++i)
      if (List_GetItemText(kListItemText, list, i) == text) return i;
    return -1;
  }
  // FILE LOAD with `show` chosen and OK; the popup closes on the next pass.
  void LoadThroughThePopup(const std::string& show) {
    // The popup is put on the stack before it is opened, and the list is searched only after
    // opening. OK is handled in one pass and the popup leaves the stack in the next, hence the
    // second run.
    Popup_PushForTests(kPopupFileLoad);
    FileLoadPopup_Open();
    const int i = IndexOf(kPopupShows, show);
    ASSERT_GE(i, 0) << show;
    List_SetProperty(kListSelection, kPopupShows, i);
    Event(kOk, FileLoadPopup_Run);
    FileLoadPopup_Run();
    EXPECT_FALSE(Popup_IsOnTop(kPopupFileLoad));
  }
};

TEST_F(FilePopups, FileLoadLoadsTheChosenShow) {
  // The count is set before saving because the save names and writes that many pages. Loading
  // SMALL must bring it back from 6 to 4.
  State_Set(StateKey::PageCount, 4);
  SaveAs("SMALL");
  State_Set(StateKey::PageCount, 6);
  SaveAs("OTHER");
  LoadThroughThePopup("SMALL");
  EXPECT_EQ(Show(), "SMALL");
  EXPECT_EQ(State_Get(StateKey::PageCount), 4);
  EXPECT_EQ(Name(3), "P3");
}

// A show whose page files are missing opens with one notice naming the pages that came up
// with their defaults; a long list names its first pages and counts the rest.
TEST_F(FilePopups, ShowWithMissingPageFilesNamesThePagesAtTheirDefaults) {
  State_Set(StateKey::PageCount, 12);
  SaveAs("SHOW");
  SaveAs("HOME");
  LoadThroughThePopup("SHOW");
  EXPECT_TRUE(msgbox_seam::CallsNamed("MsgBox_Ok").empty()) << "a whole show opens without a word";
  struct Case {
    std::vector<std::string> removed;
    std::string told;
  };
  // SHOW is never saved again between the cases, so missing files add up: one, then three, then
  // all twelve. The last notice names seven pages, P0 to P6, and counts the other 5.
  const std::vector<Case> cases = {
      {{"P2"}, "Show SHOW has no page file for P2: it came up with its defaults"},
      {{"P1", "P3"}, "Show SHOW has no page file for P1, P2 and P3: they came up with their defaults"},
      {{"P0", "P4", "P5", "P6", "P7", "P8", "P9", "P10", "P11"},
       "Show SHOW has no page file for P0, P1, P2, P3, P4, P5, P6 and 5 more: they came up with their defaults"},
  };
  for (const Case& c : cases) {
    for (const std::string& page : c.removed) PageFile_Delete("SHOW", page);
    // This makes another show the open one before SHOW is loaded again. It writes only HOME's
    // files, so the pages removed from SHOW stay missing.
    SaveAs("HOME");
    msgbox_seam::Reset();
    LoadThroughThePopup("SHOW");
    EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"), std::vector<std::string>{"MsgBox_Ok " + c.told});
    // P2's file is missing in all the cases, so the name cannot have been read from it.
    EXPECT_EQ(Name(2), "P2") << "the page keeps its name";
  }
}

TEST_F(FilePopups, DamagedShowFilesFallBackToANewShowAndStayOnDisk) {
  SaveAs("GOOD");
  const std::string good = Bytes(ShowFile("GOOD"));
  ASSERT_GT(good.size(), 8u);
  std::string wrong_sum = good;
  // An XOR with a nonzero value always changes the byte, so this copy has the right length and
  // wrong content, while the other is one byte short.
  wrong_sum[good.size() / 2] = static_cast<char>(wrong_sum[good.size() / 2] ^ 0x5A);
  const std::vector<std::pair<std::string, std::string>> damaged = {
      {"SHORT", good.substr(0, good.size() - 1)}, {"SUM", wrong_sum}};
  for (const auto& [name, bytes] : damaged) {
    // Saving first creates the show's folder and file; the damaged bytes then replace that file.
    SaveAs(name);
    Write(ShowFile(name), bytes);
  }
  SaveAs("HOME");
  for (const auto& [name, bytes] : damaged) {
    LoadThroughThePopup(name);
    EXPECT_NE(Show(), name) << "a new default show";
    // A failed load must not write to the file it could not read, so its bytes have to be the same
    // afterwards.
    EXPECT_EQ(Bytes(ShowFile(name)), bytes) << name;
  }
  EXPECT_EQ(Bytes(ShowFile("GOOD")), good);
}

TEST_F(FilePopups, OddShowNamesAreListedAndDeletedThroughThePathBuilder) {
  // The name holds a space, a percent sign and a byte outside ASCII. It must be listed exactly as
  // given, and the same text must lead back to its files for the deletion.
  SaveAs("A B%\xE9");
  SaveAs("HOME");
  Popup_PushForTests(kPopupFileDelete);
  FileDeletePopup_Open();
  const int i = IndexOf(kPopupShows, "A B%\xE9");
  ASSERT_GE(i, 0);
  List_SetProperty(kListSelection, kPopupShows, i);
  msgbox_seam::QueueAnswers({1});
  Event(kOk, FileDeletePopup_Run);
  EXPECT_FALSE(Popup_IsOnTop(kPopupFileDelete));
  EXPECT_FALSE(ShowOnDisk("A B%\xE9"));
  EXPECT_TRUE(ShowOnDisk("HOME"));
}

TEST_F(FilePopups, PageGotoAndPageLoad) {
  SaveAs("SHOW");
  Popup_PushForTests(kPopupPageGoto);
  PageGotoPopup_Open();
  EXPECT_EQ(Led(33), 1);
  List_SetProperty(kListSelection, 4, 6);
  Event(kOk, PageGotoPopup_Run);
  EXPECT_FALSE(Popup_IsOnTop(kPopupPageGoto));
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 6);
  EXPECT_EQ(Led(33), 0);

  // PAGE LOAD reads the page again from its file.
  Page_Set(2, PageSection::Header, 0, PageField::MidiBank, 0, 0, 9);
  Popup_PushForTests(kPopupPageLoad);
  PageLoadPopup_Open();
  List_SetProperty(kListSelection, 4, 2);
  msgbox_seam::QueueAnswers({0, 0});
  Event(kOk, PageLoadPopup_Run);
  EXPECT_FALSE(Popup_IsOnTop(kPopupPageLoad));
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 2);
  EXPECT_NE(Page_Get(2, PageSection::Header, 0, PageField::MidiBank), 9);
  Popup_PushForTests(kPopupPageLoad);
  PageLoadPopup_Open();
  // Event 177 closes the popup without a page being chosen.
  Event(177, PageLoadPopup_Run);
  EXPECT_FALSE(Popup_IsOnTop(kPopupPageLoad));
}

TEST_F(FilePopups, EditInsertFromAnotherShowAsksBeforeOverwriting) {
  SaveAs("OTHER");
  SaveAs("SHOW");
  PageBuf_DeletePage(1, 0);  // P1's file stays, and no page of SHOW loads it
  const int count = State_Get(StateKey::PageCount);
  EditScreen_Enter();
  EditScreen_Run();
  List_SetProperty(kListSelection, 2, IndexOf(2, "OTHER"));
  // The list of page files follows the chosen show only after a pass, so P1 must not be looked up
  // before this run.
  EditScreen_Run();  // the chosen show's pages
  ASSERT_EQ(EditScreen_State().chosen, "OTHER");
  List_SetProperty(kListSelection, 1, IndexOf(1, "P1"));
  msgbox_seam::TakeAskedTexts();
  msgbox_seam::QueueAnswers({0});
  Event(9, EditScreen_Run);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"Overwrite P1"});
  EXPECT_EQ(State_Get(StateKey::PageCount), count) << "Cancel inserts nothing";
  // P2 is a page of SHOW: a new name is asked, and no file is offered to be overwritten.
  List_SetProperty(kListSelection, 1, IndexOf(1, "P2"));
  // The record of name entries is not cleared here, so the test compares its growth by one rather
  // than a fixed total.
  const std::size_t asked = text_entry_seam::CallsNamed("Popup_EnterFileName").size();
  text_entry_seam::QueueAnswers({std::nullopt});
  Event(9, EditScreen_Run);
  EXPECT_EQ(text_entry_seam::CallsNamed("Popup_EnterFileName").size(), asked + 1);
  EXPECT_TRUE(msgbox_seam::TakeAskedTexts().empty());
  EXPECT_EQ(State_Get(StateKey::PageCount), count) << "Cancel inserts nothing";
  EditScreen_Leave();
}

}  // namespace

namespace {

using Damaged = FilePopups;

// The suite has its own name but the same fixture through the alias. Ten bytes are left of the
// template, and a creation based on it must leave neither a show on disk nor the new name on the
// console.
TEST_F(Damaged, ATemplateThatCannotBeReadCreatesNothing) {
  SaveAs("NEWFILE");
  const auto file = ShowFile("NEWFILE");
  const std::string bytes = Bytes(file).substr(0, 10);
  Write(file, bytes);
  SaveAs("HOME");
  msgbox_seam::QueueAnswers({1});  // Default
  text_entry_seam::QueueAnswers({std::string("MYSHOW"), std::string("FIRST")});
  Show_NewInteractive();
  EXPECT_NE(Show(), "MYSHOW");
  EXPECT_NE(Show(), "NEWFILE") << "never the template's name";
  EXPECT_FALSE(ShowOnDisk("MYSHOW"));
  EXPECT_EQ(Bytes(file), bytes);
}

TEST_F(Damaged, ADamagedPageFileIsNotInserted) {
  SaveAs("OTHER");
  std::filesystem::path page_file;
  // The page file is found by its stem and the extension registered for page files, then cut to
  // 100 bytes. SHOW is saved only afterwards, so the damaged file belongs to a show that is not
  // open.
  for (const auto& e : std::filesystem::directory_iterator(Files_ShowFolderPath(2, "OTHER")))
    if (e.path().stem() == "P1" && e.path().extension() == "." + Files_ExtensionOfType(kFileTypePage))
      page_file = e.path();
  ASSERT_FALSE(page_file.empty());
  Write(page_file, Bytes(page_file).substr(0, 100));
  SaveAs("SHOW");
  const int count = State_Get(StateKey::PageCount);
  Page_InsertFromDisk("OTHER", "P1", "P1", 2);
  EXPECT_EQ(State_Get(StateKey::PageCount), count);
  // The page at the requested position is still the old one, so nothing was shifted to make room
  // before the file was rejected.
  EXPECT_EQ(Name(2), "P2");
}

}  // namespace
