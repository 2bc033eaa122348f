// The popup stack, the about box, the operator lock and the request page, driven as an
// operator would through injected input, one action per pass of the loop behind them.

#include <fstream>

#include "deskora/model/files.h"
#include "deskora/model/lock.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_quit.h"
#include "deskora/engine/tick_timers.h"
#include "tests/support/text_entry_seam.h"
#include "platform/gfx/image_file.h"
#include "tests/screens/popups/console_screens_fixture.h"

namespace {

class PopupTest : public ConsoleScreensTest {
 protected:
  static std::vector<int> Types() {
    std::vector<int> t;
    for (int level = 1; level <= Popup_Stack().depth; ++level) t.push_back(Popup_Stack().types[level]);
    return t;
  }
  static std::vector<int> StripXs() {
    std::vector<int> xs;
    for (int s = 0; s < kStripSlots; ++s) xs.push_back(Strip_GetX(s));
    return xs;
  }
  // The letters typed one a pass, then Escape when the box is still up.
  void TypeWord(const std::string& word) {
    for (char c : word) ThenType(c);
    Then([] {
      if (Popup_IsOnTop(kPopupAbout)) plat::ui::InjectKey(27);
    });
  }
  static void Shot(const std::string& name) {
    std::filesystem::create_directories("/tmp/shell3");
    ASSERT_TRUE(plat::ui::SaveScreenPng("/tmp/shell3/" + name).ok());
  }
};

// ---- Stack ----

TEST_F(PopupTest, TheSameTypeTogglesAndAFifthLevelIsIgnored) {
  Then([] { Popup_Open(kPopupAbout); });
  Popup_Open(kPopupAbout);
  EXPECT_EQ(Popup_Trace(), (std::vector<std::string>{"Popup_Open 4", "Popup_Open 4", "Popup_Close"}));
  EXPECT_EQ(Popup_Stack().depth, 0);
  EXPECT_TRUE(Popup_IsOnTop(0));
  EXPECT_FALSE(FPopupDraw().visible());

  Strip_SetLayout(20, 580, 0, 84, 800);
  const std::vector<int> before = StripXs();
  std::vector<int> seen;
  for (int t : {kPopupRequest, kPopupAbout, kPopupMonitoring, kPopupTalkback}) Then([t] { Popup_Open(t); });
  Then([&] {
    seen = Types();
    Shot("stack_four_deep.png");
  });
  for (int i = 0; i < 4; ++i) ThenEscape();
  Popup_Open(kPopupLock);
  EXPECT_EQ(seen, (std::vector<int>{kPopupLock, kPopupRequest, kPopupAbout, kPopupMonitoring}))
      << "the fifth open is ignored";
  EXPECT_EQ(Popup_Stack().depth, 0);
  EXPECT_EQ(StripXs(), before) << "every open pushed the layout and every close popped it";
}

TEST_F(PopupTest, ALevelClosingOntoALowerOneLaysItOutAgain) {
  Then([] { Popup_Open(kPopupAbout); });
  Then([] {
    EXPECT_EQ(FPopupDraw().ClientSize(), (plat::ui::Size{430, 200}));
    Shot("stack_two_deep.png");
  });
  ThenEscape();
  plat::gfx::Image lock_picture;
  Then([&] {
    EXPECT_EQ(FPopupDraw().ClientSize(), (plat::ui::Size{300, 160}));
    EXPECT_EQ(FPopupDraw().caption(), " LOCK");
    lock_picture = FPopupDraw().Image1->picture();
  });
  ThenEscape();
  Popup_Open(kPopupLock);
  EXPECT_EQ(lock_picture.width(), 300);
  EXPECT_EQ(Popup_Stack().depth, 0);
}

TEST_F(PopupTest, LayoutCentresEveryTypeAndKeepsTwoLines) {
  for (int type = 1; type <= 15; ++type) {
    const PopupGeometry g = Popup_GetTitleAndSize(type);
    Popup_DrawMessage(type, "");
    EXPECT_EQ(FPopupDraw().Left(), (800 - g.width) / 2) << type;
    EXPECT_EQ(FPopupDraw().Top(), (600 - g.height) / 2) << type;
    EXPECT_EQ(FPopupDraw().ClientSize(), (plat::ui::Size{g.width, g.height})) << type;
    EXPECT_EQ(FPopupDraw().caption(), " " + g.title) << type;
  }
  EXPECT_EQ(Popup_GetTitleAndSize(0).width, 0);
  EXPECT_EQ(Popup_GetTitleAndSize(16).title, "");
  Embedded_SetConsolePcForTests(true);
  EXPECT_EQ(Popup_GetTitleAndSize(kPopupAbout).height, 210);

  // Capitals of a-z only; a third line's words are dropped, a short word still fits.
  std::string text = "caf\xe9";
  for (int i = 1; i <= 30; ++i) text += " w" + std::to_string(i);
  text += " ok";
  const auto lines = Popup_SplitMessage(kPopupRequest, text);
  EXPECT_EQ(lines[0].substr(0, 8), "CAF\xe9 W1 ");
  const std::string all = lines[0] + lines[1];
  EXPECT_EQ(all.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
  EXPECT_LT(Draw_TextWidth(131, lines[1]), 220);
  EXPECT_EQ(all.find("W30"), std::string::npos) << all;
  EXPECT_NE(all.find("OK"), std::string::npos) << "a short word still fits: " << all;
}

// ---- About box ----

TEST_F(PopupTest, AccessWordsTypedLetterByLetter) {
  struct Case {
    const char* typed;
    int screen;    // wanted afterwards
    bool updates;  // the update dialog was asked for (and cancelled)
  };
  const Case cases[] = {
      {"GALTER", kScreenSystemSetup, false},
      {"GZALTER", kScreenSystemSetup, false},  // Z is in neither word
      {"GABROMEX", kScreenMix, true},           // B starts the word anew
      {"GALTEX", kScreenMix, false},
      {"XGALTER", kScreenSystemSetup, false},   // X is in BROMEX: kept, then G restarts
  };
  for (const Case& c : cases) {
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
    if (c.updates) plat::ui::PushModalScript([](plat::ui::ModalContext& m) { m.Click("Cancel"); });
    TypeWord(c.typed);
    Popup_Open(kPopupAbout);
    steps_.clear();
    EXPECT_EQ(Screen_State().wanted, c.screen) << c.typed;
    EXPECT_EQ(plat::ui::PendingModalScripts(), 0u) << c.typed;
    EXPECT_EQ(Popup_Stack().depth, 0) << c.typed;
    EXPECT_TRUE(plat::sys::TakeRecordedStarts().empty()) << "a cancelled update starts nothing";
  }
}

// Words of the settings that the box could not take are not in force, their defaults are;
// a word in small letters counts in capitals.
TEST_F(PopupTest, ConfiguredAccessWordsTheBoxCannotTakeLeaveTheirDefaults) {
  struct Case {
    const char *setup, *update;
    const char* typed;
    int screen;    // wanted afterwards
    bool updates;  // the update dialog was asked for (and cancelled)
  };
  const Case cases[] = {
      {"MIXBOX", "SOUND", "GALTER", kScreenSystemSetup, false},
      {"MIXBOX", "SOUND", "MIXBOX", kScreenMix, false},
      {"MIXBOX", "SOUND", "BROMEX", kScreenMix, true},
      {"kontor", "pulsar", "KONTOR", kScreenSystemSetup, false},
      {"kontor", "pulsar", "PULSAR", kScreenMix, true},
      {"GALTER", "GALTER", "BROMEX", kScreenMix, true},  // the same word twice: the update keeps its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " " + c.update + ": " + c.typed);
    ASSERT_TRUE(plat::sys::WriteStringSetting("Deskora", "Setup access word", c.setup).ok());
    ASSERT_TRUE(plat::sys::WriteStringSetting("Deskora", "Update access word", c.update).ok());
    Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
    if (c.updates) plat::ui::PushModalScript([](plat::ui::ModalContext& m) { m.Click("Cancel"); });
    TypeWord(c.typed);
    Popup_Open(kPopupAbout);
    steps_.clear();
    EXPECT_EQ(Screen_State().wanted, c.screen);
    EXPECT_EQ(plat::ui::PendingModalScripts(), 0u) << "the update dialog, as expected";
    EXPECT_EQ(Popup_Stack().depth, 0);
  }
}

TEST_F(PopupTest, TheTypedWordHoldsFifteenLettersAndClosesOnlyAtSix) {
  AboutPopup_Open();
  for (int i = 0; i < 30; ++i) {
    InputEvent_Set(1 + ('A' - 'A'));  // A: in the first word, never its first letter
    AboutPopup_Run();
  }
  EXPECT_EQ(AboutPopup_TypedWord().size(), 15u);
  // A configured word keeps the rule: its first letter restarts the typed word.
  ASSERT_TRUE(plat::sys::WriteStringSetting("Deskora", "Setup access word", "KILOWN").ok());
  for (char c : std::string("QKIKILOW")) {
    InputEvent_Set(1 + (c - 'A'));
    AboutPopup_Run();
  }
  EXPECT_EQ(AboutPopup_TypedWord(), "KILOW") << "five letters: it does not close";
  Popup_ResetForTests();
}

TEST_F(PopupTest, TheUpdateHandsOverOnlyAfterTheShutDown) {
  Files_SetRemovableRoot(root().string());
  { std::ofstream(root() / "DESKORA.ZIP") << "x"; }
  const auto choose = [] {
    plat::ui::PushModalScript([](plat::ui::ModalContext& m) {
      m.SetText("FileName", "DESKORA.ZIP");
      m.Click("Open");
    });
  };
  plat::sys::SetProcessRecording(true);

  // No script beside the program: the missing-program message and nothing else.
  choose();
  TypeWord("BROMEX");
  Popup_Open(kPopupAbout);
  const auto asked = msgbox_seam::TakeAskedTexts();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("VOZez"), std::string::npos) << asked[0];
  EXPECT_TRUE(plat::sys::TakeRecordedStarts().empty());
  EXPECT_EQ(Startup_EndCode(), -1);

  // With it and a modified page: the page question, the shut-down, then the script.
  { std::ofstream(root() / "VOZez.sh") << "exit 0\n"; }
  Page_Set(Sel_GetPage(), PageSection::Header, 0, PageField::Modified, 0, 0, 1);
  Startup_RecordTrace(true);
  choose();
  msgbox_seam::QueueAnswers({4});  // "No all" to the save question
  TypeWord("BROMEX");
  Popup_Open(kPopupAbout);
  const auto questions = msgbox_seam::TakeAskedTexts();
  ASSERT_FALSE(questions.empty());
  EXPECT_NE(questions[0].find("Save page"), std::string::npos) << questions[0];
  EXPECT_EQ(Show_IsQuitting(), 1);
  const auto trace = Startup_Trace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "Startup_Shutdown") +
                std::count(trace.begin(), trace.end(), "Show_SaveState"),
            1);
  const auto starts = plat::sys::TakeRecordedStarts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(std::filesystem::path(starts[0].program).filename(), "VOZez.sh");
  ASSERT_EQ(starts[0].args.size(), 1u);
  EXPECT_EQ(std::filesystem::path(starts[0].args[0]).filename(), "DESKORA.ZIP");
  EXPECT_EQ(Startup_EndCode(), 0);
  EXPECT_TRUE(plat::sys::TakeRecordedPowerOffs().empty());
  EXPECT_TRUE(plat::ui::Terminated());
  Startup_RecordTrace(false);
  Show_ResetQuitForTests();
}

// ---- Lock ----

TEST_F(PopupTest, LockSetWithAConfirmedPasswordAndLiftedWithIt) {
  struct Case {
    const char* first;   // null: the entry is cancelled
    const char* second;
    int flag;
    const char* message;
  };
  const Case cases[] = {
      {"abc", "abd", 0, "PASSWORD NOT IDENTICAL"},
      {nullptr, nullptr, 0, nullptr},
      {"abc", "abc", 1, nullptr},
  };
  for (const Case& c : cases) {
    // "Cannot modify file or page" (slot 2), then OK.
    ThenClickPopup(25, 95);
    Then([] { Shot("lock_popup.png"); });
    ThenClickPopup(215, 134);
    for (const char* answer : {c.first, c.second}) {
      if (answer == nullptr && c.first != nullptr) continue;
      plat::ui::PushModalScript([answer](plat::ui::ModalContext& m) {
        if (answer == nullptr) {
          m.Click("BtnCancel");
          return;
        }
        m.Type(answer);
        m.Click("BtnOK");
      });
      if (answer == nullptr) break;
    }
    Popup_Open(kPopupLock);
    steps_.clear();
    EXPECT_EQ(plat::ui::PendingModalScripts(), 0u);
    EXPECT_EQ(Lock_GetFlag(2), c.flag) << (c.first ? c.first : "cancelled");
    EXPECT_EQ(Lock_GetFlag(0), 0);
    const auto asked = msgbox_seam::TakeAskedTexts();
    EXPECT_EQ(asked, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(Popup_Stack().depth, 0) << "OK closes the popup whatever the outcome";
  }
  EXPECT_EQ(Lock_CheckPassword("abc"), 1);

  // The menu item: a wrong password, then the right one, which clears every lock.
  for (const char* answer : {"xyz", "abc"}) {
    plat::ui::PushModalScript([answer](plat::ui::ModalContext& m) {
      m.Type(answer);
      m.Click("BtnOK");
    });
    LockPopup_Toggle();
  }
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"WRONG PASSWORD"});
  EXPECT_EQ(Lock_AnyActive(), 0);
  EXPECT_EQ(Lock_CheckPassword(""), 1);
}
}  // namespace

namespace {

// The about box opened by a screen inside a main-loop pass of the program's own loop.
int g_screen_runs = 0;
void OpenAboutOnce() {
  if (g_screen_runs++ == 0) Popup_Open(kPopupAbout);
}

TEST_F(PopupTest, TheHandOverFromInsideAPassEndsEveryLoopWithoutASecondShutDown) {
  Files_SetRemovableRoot(root().string());
  { std::ofstream(root() / "DESKORA.ZIP") << "x"; }
  { std::ofstream(root() / "VOZez.sh") << "exit 0\n"; }
  plat::sys::SetProcessRecording(true);
  plat::ui::PushModalScript([](plat::ui::ModalContext& m) {
    m.SetText("FileName", "DESKORA.ZIP");
    m.Click("Open");
  });
  Embedded_SetConsolePcForTests(true);
  Startup_SetDoneForTests(true);
  Startup_SetSystemUpdating(0);
  g_screen_runs = 0;
  const ScreenRoutines saved = Screen_Routines(kScreenMix);
  Screen_Register(kScreenMix, ScreenRoutines{nullptr, OpenAboutOnce, nullptr});
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  // One letter each time the loop goes idle, once the box is up.
  std::deque<char> letters = {'B', 'R', 'O', 'M', 'E', 'X'};
  plat::ui::AddIdleUpdate([&letters] {
    if (!Popup_IsOnTop(kPopupAbout) || letters.empty()) return;
    plat::ui::InjectChar(static_cast<unsigned char>(letters.front()));
    letters.pop_front();
  });
  plat::ui::ClearIdleHandler();
  MainWindow_InstallHandlers();
  Startup_RecordTrace(true);
  EXPECT_EQ(plat::ui::Run(), 0);
  Screen_Register(kScreenMix, saved);
  EXPECT_EQ(Startup_EndCode(), 0);
  const auto trace = Startup_Trace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "Show_SaveState"), 1) << "one shut-down";
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "PowerOff"), 0);
  EXPECT_EQ(plat::sys::TakeRecordedStarts().size(), 1u);
  EXPECT_EQ(g_screen_runs, 1) << "no pass ran the screen after the hand-over";
  Startup_RecordTrace(false);
  Show_ResetQuitForTests();
  Timer_Stop();
}
}  // namespace

namespace {
TEST_F(PopupTest, TheAboutBoxOnTheConsolePcShowsTheKernelLine) {
  Embedded_SetConsolePcForTests(true);
  plat::gfx::Image shown;
  Then([&] { shown = FPopupDraw().Image1->picture(); });
  Then([] { Shot("about_console_pc.png"); });
  ThenEscape();
  Popup_Open(kPopupAbout);
  EXPECT_EQ(shown.height(), 210);
  // The kernel line sits below "KaviDLL:", 15 pixels further down: something is written there.
  const plat::gfx::Rgb back = plat::gfx::Rgb::FromPixel(shown.At(300, 160 - 8));
  bool written = false;
  for (int x = 190; x < 300 && !written; ++x)
    for (int y = 140; y < 152 && !written; ++y) written = plat::gfx::Rgb::FromPixel(shown.At(x, y)) != back;
  EXPECT_TRUE(written);
}
}  // namespace
