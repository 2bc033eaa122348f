#include <gtest/gtest.h>

#include <algorithm>

#include "deskora/engine/desk_output.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/page_files.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_nav.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/show_quit.h"
#include "deskora/model/selection.h"
#include "deskora/model/system_config.h"
#include "tests/support/scripted_operator.h"
#include "tests/model/mixing/console_fixture.h"
#include "tests/support/show_replacement.h"

namespace {


class PageNav : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    State_Set(StateKey::CurrentPage, 0);
    SysCfg_Set(6, 1);  // page changes are confirmed
    Calls();
    Desk_ResetOutputState();
  }
  // The surface LED flashed since the last call; the flash is ended so the next one shows.
  static std::vector<std::string> Leds() {
    const int led = Desk_OutputState().flashing_led;
    Desk_ResetOutputState();
    if (led == 255) return {};
    return {"Desk_FlashLed " + std::to_string(led)};
  }
};

TEST_F(PageNav, StepsThroughThePagesWithTheQuestion) {
  msgbox_seam::QueueAnswers({0, 1, 1});
  Page_GotoNext(1, 1);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Goto page next"});
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 0) << "Cancel changes nothing";
  EXPECT_TRUE(Leds().empty());

  Page_GotoNext(1, 1);
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 1);
  EXPECT_EQ(Leds(), std::vector<std::string>{"Desk_FlashLed 6"});

  Page_GotoPrevious(1);
  EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"Goto page next", "Goto page previous"}));
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 0);
  EXPECT_EQ(Leds(), std::vector<std::string>{"Desk_FlashLed 5"});

  // Without the question: ask off, or confirmation off in the setup.
  Page_GotoNext(0, 1);
  SysCfg_Set(6, 0);
  Page_GotoNext(1, 1);
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 2);
  EXPECT_TRUE(ShownTexts().empty());
}

TEST_F(PageNav, NothingBeyondTheEnds) {
  Page_GotoPrevious(1);
  State_Set(StateKey::CurrentPage, 2);
  Page_GotoNext(1, 1);
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 2);
  State_Set(StateKey::CurrentPage, 0);
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 0);
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_TRUE(Leds().empty());
}

TEST_F(PageNav, CrossfadeInPlaceOfTheQuestion) {
  State_Set(StateKey::CrossfadeOn, 1);
  Page_SetHeaderLong(1, PageSection::Header, 0, PageField::FadeTime, 0, 0, 30);
  Page_GotoNext(1, 0);  // fades not allowed: the question
  EXPECT_EQ(ShownTexts().size(), 1u);
  State_Set(StateKey::CurrentPage, 0);
  Page_GotoNext(1, 1);
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_EQ(Xfade_IsRunning(), 1);
  EXPECT_EQ(Xfade_GetTargetPage(), 1);
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 0) << "the fade changes the page at its end";
  Xfade_Reset();
  // No fade time on the next page: the plain change.
  Page_SetHeaderLong(1, PageSection::Header, 0, PageField::FadeTime, 0, 0, 0);
  Page_GotoNext(0, 1);
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 1);
  EXPECT_EQ(Xfade_IsRunning(), 0);
}

TEST_F(PageNav, PreviewInAndOut) {
  recording_kavi::status = kKaviMaster;
  State_Set(StateKey::CurrentPage, 1);
  Page_TogglePreview();
  EXPECT_EQ(status_kavi(), kKaviOffLine);
  EXPECT_EQ(Sel_GetPreviewPage(), 1);

  // Looking at another page in preview, then back: the console returns to the page shown in
  // preview, and the link is checked and the boards read again.
  State_Set(StateKey::CurrentPage, 2);
  Playlist_SetPreviewForm(&FFormPlaylist());
  Calls();
  // Without hardware the boards are read from the board table.
  State_SetAt(StateKey::BoardTable, 3, 0, 0, 2);
  Kavi_SystemRecord().racks[0].slots[3].board_type = 0;
  Page_TogglePreview();
  const auto calls = Calls();
  // Back to INIT, then the link check, which finds no interface behind the table.
  ASSERT_GE(recording_kavi::status_puts.size(), 3u);
  EXPECT_EQ(recording_kavi::status_puts[1], kKaviInit);
  EXPECT_EQ(recording_kavi::status_puts.back(), kKaviNoSystem);
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 1);
  EXPECT_EQ(Kavi_SystemRecord().racks[0].slots[3].board_type, 2) << "the boards are read again";
  EXPECT_EQ(Playlist_GetPreviewForm(), nullptr) << "the preview marker is cleared";
}

TEST_F(PageNav, OpenPreviewIsLeftFirst) {
  recording_kavi::status = kKaviOffLine;
  Sel_SetPreviewPage(2);
  Playlist_SetPreviewForm(&FFormPlaylist());
  State_Set(StateKey::CurrentPage, 0);
  Page_GotoNext(0, 1);  // back to preview page 2, the last: nothing more
  EXPECT_EQ(recording_kavi::status_puts.front(), kKaviInit);
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 2);
  EXPECT_TRUE(Leds().empty());

  recording_kavi::status = kKaviOffLine;
  Playlist_SetPreviewForm(&FFormPlaylist());
  Sel_SetPreviewPage(1);
  Page_GotoPrevious(0);
  EXPECT_EQ(State_Get(StateKey::CurrentPage), 0);
  EXPECT_EQ(Leds(), std::vector<std::string>{"Desk_FlashLed 5"});
}

TEST_F(PageNav, AskSaveModifiedPages) {
  State_SetName(StateKey::ShowName, 0, "GIG");
  const auto folder = root_ / "FILES12J" / "GIG";
  std::filesystem::create_directories(folder);
  const char* names[] = {"ONE", "TWO", "THREE"};
  for (int p = 0; p < 3; ++p) {
    Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, names[p]);
    Page_Set(p, PageSection::Header, 0, PageField::Modified, 0, 0, p != 1 ? 1 : 0);
  }
  msgbox_seam::QueueAnswers({0, 1});
  EXPECT_TRUE(PageFile_AskSaveCurrent("nothing is loaded"));
  EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"save ONE", "save THREE"}));
  EXPECT_FALSE(std::filesystem::exists(folder / "ONE.PGE"));
  EXPECT_TRUE(std::filesystem::exists(folder / "THREE.PGE"));
  EXPECT_EQ(Page_Get(2, PageSection::Header, 0, PageField::Modified), 0);
  EXPECT_EQ(Page_Get(0, PageSection::Header, 0, PageField::Modified), 1);
}

// A quit signal (or the display's end) closes the open "save" question: that is nobody's
// answer. Nothing is saved, no later page is asked, and the act the question stood before is
// refused: the show is not loaded, the page not removed. The quit saves the pages.
TEST_F(PageNav, AQuestionEndedByAQuitSignalIsNoAnswer) {
  static bool signalled = false;
  static int asked = 0;
  ScreenPort& port = Screen_Port();
  const auto came_before = port.quit_signal_came;
  port.quit_signal_came = [] { return signalled; };
  const OperatorBoxes* boxes_before = Operator_Boxes();
  OperatorBoxes boxes = *boxes_before;
  boxes.ok_cancel = [](const std::string&, int) {
    ++asked;
    signalled = true;
    return 0;
  };
  Operator_SetBoxes(&boxes);
  State_SetName(StateKey::ShowName, 0, "GIG");
  const auto folder = root_ / "FILES12J" / "GIG";
  std::filesystem::create_directories(folder);
  struct Act {
    const char* name;
    bool (*refused)();
  } acts[] = {
      {"the save questions", [] { return !PageFile_AskSaveCurrent("nothing is loaded"); }},
      {"a replacement of the show", [] {
         ShowReplacement replacement("nothing is loaded");
         return !replacement.Replace();
       }},
      {"a removal", [] {
         PageBuf_DeletePage(0, 1);
         return State_Get(StateKey::PageCount) == 3;
       }},
  };
  for (const Act& act : acts) {
    SCOPED_TRACE(act.name);
    State_Set(StateKey::PageCount, 3);
    const char* names[] = {"ONE", "TWO", "THREE"};
    for (int p = 0; p < 3; ++p) {
      Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, names[p]);
      Page_Set(p, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
    }
    signalled = false;
    asked = 0;
    EXPECT_TRUE(act.refused());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "GIG");
    EXPECT_EQ(Page_GetText(0, PageSection::Header, 0, PageField::PageName), "ONE");
    for (int p = 0; p < 3; ++p) EXPECT_EQ(Page_Get(p, PageSection::Header, 0, PageField::Modified), 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "ONE.PGE"));
  }
  Operator_SetBoxes(boxes_before);
  port.quit_signal_came = came_before;
}

// The surface, MIDI and time code run behind every save question: a page changed after
// the questions passed it, or after its answer, is offered again, in order, until every
// modified page was answered for after its last change. FILE Load's questions (OK each) and
// the quit's (Yes, "Yes all" and No) alike.
TEST_F(PageNav, APageChangedWhileTheQuestionsStandIsAskedAgain) {
  static std::vector<std::string> asked;
  static int changes = 0;
  // The question about TWO changes ONE's input gain (ONE passed over unmodified, or answered).
  static auto change_behind = [](const std::string& text) {
    asked.push_back(text);
    if (text.find("TWO") != std::string::npos && changes-- > 0)
      Page_Set(0, PageSection::IoChannels, 0, PageField::Gain, 0, 0, 40 + changes);
  };
  const OperatorBoxes* boxes_before = Operator_Boxes();
  OperatorBoxes boxes = *boxes_before;
  boxes.ok_cancel = [](const std::string& text, int) {
    change_behind(text);
    return 1;
  };
  static int quit_answer = 0;
  boxes.save_all = [](const std::string& text, int) {
    change_behind(text);
    return quit_answer;
  };
  Operator_SetBoxes(&boxes);
  State_SetName(StateKey::ShowName, 0, "GIG");
  std::filesystem::create_directories(root_ / "FILES12J" / "GIG");
  auto set_up = [](int one_modified) {
    State_Set(StateKey::PageCount, 2);
    Page_SetText(0, PageSection::Header, 0, PageField::PageName, 0, 0, "ONE");
    Page_SetText(1, PageSection::Header, 0, PageField::PageName, 0, 0, "TWO");
    Page_Set(0, PageSection::Header, 0, PageField::Modified, 0, 0, one_modified);
    Page_Set(1, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
    asked.clear();
  };
  struct Case {
    const char* what;
    int one_modified, changes, quit_answer;
    std::vector<std::string> asked;
    int one_left_modified;
  } cases[] = {
      {"FILE Load, ONE unmodified at first", 0, 1, -1, {"save TWO", "save ONE"}, 0},
      {"FILE Load, ONE saved before", 1, 1, -1, {"save ONE", "save TWO", "save ONE"}, 0},
      {"the quit, Yes", 0, 1, 2, {"Save page TWO", "Save page ONE"}, 0},
      {"the quit, Yes all", 0, 1, 1, {"Save page TWO"}, 0},
      {"the quit, No: ONE changed after its No is asked again", 1, 1, 3,
       {"Save page ONE", "Save page TWO", "Save page ONE"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_up(c.one_modified);
    changes = c.changes;
    quit_answer = c.quit_answer;
    if (c.quit_answer < 0) {
      EXPECT_TRUE(PageFile_AskSaveCurrent("nothing is loaded"));
    } else {
      Show_Quit(1);
      EXPECT_EQ(Show_IsQuitting(), 1);
      Show_ResetQuitForTests();
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(Page_Get(0, PageSection::Header, 0, PageField::Modified), c.one_left_modified);
  }
  Operator_SetBoxes(boxes_before);
}

// A save asked for that fails stops the act it was asked for, and a box says what is not
// done: the page's file stands in the way as a folder.
TEST_F(PageNav, ASaveThatFailsStopsItsAct) {
  State_SetName(StateKey::ShowName, 0, "GIG");
  const auto folder = root_ / "FILES12J" / "GIG";
  std::filesystem::create_directories(folder / "ONE.PGE");
  struct Act {
    const char* name;
    bool (*done)();
    const char* told;
  } acts[] = {
      {"the save questions", [] { return PageFile_AskSaveCurrent("nothing is loaded"); },
       "ONE was not saved: nothing is loaded"},
      {"one page's question", [] { return PageFile_AskSave(0, "the page is not read"); },
       "ONE was not saved: the page is not read"},
      {"a replacement of the show", [] {
         ShowReplacement replacement("nothing is imported");
         return replacement.Replace().has_value();
       },
       "ONE was not saved: nothing is imported"},
      {"a removal", [] {
         PageBuf_DeletePage(0, 1);
         return State_Get(StateKey::PageCount) != 2;
       },
       "ONE was not saved: nothing is removed"},
  };
  for (const Act& act : acts) {
    SCOPED_TRACE(act.name);
    State_Set(StateKey::PageCount, 2);
    Page_SetText(0, PageSection::Header, 0, PageField::PageName, 0, 0, "ONE");
    Page_SetText(1, PageSection::Header, 0, PageField::PageName, 0, 0, "TWO");
    Page_Set(0, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
    Page_Set(1, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
    ShownTexts();
    EXPECT_FALSE(act.done());
    const std::vector<std::string> shown = ShownTexts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "save ONE");
    EXPECT_EQ(shown.back(), act.told);
    // TWO is not asked about: the act stopped at ONE.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "save TWO"), 0);
    EXPECT_EQ(Page_Get(0, PageSection::Header, 0, PageField::Modified), 1);
    EXPECT_EQ(Page_GetText(0, PageSection::Header, 0, PageField::PageName), "ONE");
  }
}

// The door of the show's replacement asks at the replacement about every page changed since
// the round, whatever boxes came between; a page answered No and unchanged is not asked
// again. For Make N pages, Cancel stops the act.
TEST_F(PageNav, TheShowsReplacementAsksAboutPagesChangedSinceItsRound) {
  State_SetName(StateKey::ShowName, 0, "GIG");
  std::filesystem::create_directories(root_ / "FILES12J" / "GIG");
  State_Set(StateKey::PageCount, 3);
  const char* names[] = {"ONE", "TWO", "THREE"};
  for (int p = 0; p < 3; ++p) {
    Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, names[p]);
    Page_Set(p, PageSection::Header, 0, PageField::Modified, 0, 0, p == 0 ? 1 : 0);
  }
  ShowReplacement replacement("no show is made");
  msgbox_seam::QueueAnswers({0});
  ASSERT_TRUE(replacement.AskRound());
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"save ONE"});
  // The act's own boxes stand: TWO changes behind them.
  Page_Set(1, PageSection::IoChannels, 0, PageField::Gain, 0, 0, 40);
  ASSERT_EQ(Page_Get(1, PageSection::Header, 0, PageField::Modified), 1);
  msgbox_seam::QueueAnswers({1});
  EXPECT_TRUE(replacement.Replace().has_value());
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"save TWO"});
  EXPECT_TRUE(std::filesystem::exists(root_ / "FILES12J" / "GIG" / "TWO.PGE"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "FILES12J" / "GIG" / "ONE.PGE"));

  ShowReplacement make("no show is made", true);
  msgbox_seam::QueueAnswers({1});
  Page_Set(2, PageSection::IoChannels, 0, PageField::Gain, 0, 0, 41);
  ASSERT_TRUE(make.AskRound());
  ShownTexts();
  Page_Set(2, PageSection::IoChannels, 0, PageField::Gain, 0, 0, 42);
  msgbox_seam::QueueAnswers({0});
  EXPECT_FALSE(make.Replace().has_value());
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"save THREE"});
}

// A No given in the quit's questions stands when a quit signal ends them; the operator's
// Cancel ends the questions and their answers, and a page changed after its No is saved.
TEST_F(PageNav, ASignalsQuitKeepsTheNoGivenInTheQuitsQuestions) {
  static bool signalled = false;
  static bool change_one = false;
  ScreenPort& port = Screen_Port();
  const auto came_before = port.quit_signal_came;
  port.quit_signal_came = [] { return signalled; };
  const OperatorBoxes* boxes_before = Operator_Boxes();
  OperatorBoxes boxes = *boxes_before;
  // No to ONE; the question about TWO ends by Cancel, by a signal or not.
  boxes.save_all = [](const std::string& text, int) {
    if (text == "Save page ONE") return 3;
    if (change_one) Page_Set(0, PageSection::IoChannels, 0, PageField::Gain, 0, 0, 44);
    return 0;
  };
  Operator_SetBoxes(&boxes);
  State_SetName(StateKey::ShowName, 0, "GIG");
  const auto folder = root_ / "FILES12J" / "GIG";
  struct Case {
    const char* what;
    bool signal, change_one, one_saved;
  } cases[] = {
      {"a signal under the next question", true, false, false},
      {"the operator's Cancel, then a signal", false, false, true},
      {"ONE changed after its No", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    State_Set(StateKey::PageCount, 2);
    Page_SetText(0, PageSection::Header, 0, PageField::PageName, 0, 0, "ONE");
    Page_SetText(1, PageSection::Header, 0, PageField::PageName, 0, 0, "TWO");
    Page_Set(0, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
    Page_Set(1, PageSection::Header, 0, PageField::Modified, 0, 0, 1);
    signalled = c.signal;
    change_one = c.change_one;
    Show_Quit(1);
    EXPECT_EQ(Show_IsQuitting(), 0);
    signalled = true;
    Show_QuitUnattended();
    EXPECT_EQ(std::filesystem::exists(folder / "ONE.PGE"), c.one_saved);
    EXPECT_TRUE(std::filesystem::exists(folder / "TWO.PGE"));
    Show_ResetQuitForTests();
  }
  Operator_SetBoxes(boxes_before);
  port.quit_signal_came = came_before;
}

}  // namespace
