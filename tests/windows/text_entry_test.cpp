// The text-entry popups, driven through injected input: typing, Tab, buttons.

#include "deskora/windows/text_entry.h"

#include <string>
#include <vector>

#include "deskora/engine/input_poll.h"
#include "tests/windows/text_entry_script.h"
#include "tests/windows/windows_fixture.h"

namespace {

using plat::gfx::Rgb;
using plat::ui::ModalContext;

// Drives the real popups with a script queued beforehand. A Popup_ call runs its modal loop and
// returns only once the popup has closed, so scripts, idle steps and message-box answers must all
// be in place before the call, and results are checked after it.
class TextEntryTest : public WindowsTest {
 protected:
  // The next popup: type `typed` over the selected text, then press `button`.
  static void Answer(std::string typed, const char* button) {
    // The script runs after Answer has returned, so the text is moved into it. The button name is
    // kept as a bare pointer and must outlive the script, as string literals do.
    plat::ui::PushModalScript([typed = std::move(typed), button](ModalContext& m) {
      // Typing nothing would leave the old text standing, so an empty answer has to clear the edit
      // explicitly.
      if (typed.empty()) {
        m.SetText("MaskEdit1", "");
      } else {
        m.Type(typed);
      }
      m.Click(button);
    });
  }
  // The edit's pixels once the loop has painted `typed` into it; then OK.
  void CaptureTyped(const std::string& typed, plat::gfx::Image& out) {
    plat::ui::PushModalScript([typed](ModalContext& m) { m.Type(typed); });
    // Returning false keeps the step waiting until the edit holds all of the typed text. The
    // pixels are copied before the popup closes, and `out` is held by reference, so it must live
    // until the Popup_ call returns.
    WhenIdle([&out, typed] {
      TFPopupString& f = FPopupString();
      if (f.MaskEdit1->Text() != typed) return false;
      out = *plat::ui::WindowSurface(f.MaskEdit1->Handle());
      f.SetModalResult(plat::ui::modal_result::kOk);
      return true;
    });
  }
};

constexpr char kWarning[] = "file name must not contain\n ; = + < > | \" [ ]   * / ? . \\";

TEST_F(TextEntryTest, FileNamesWithAForbiddenCharacterAreRefusedWithTheWarning) {
  // Each character sits inside an otherwise good name, as in "AB;D". The blank is one of the
  // refused characters.
  for (char c : std::string(";=+<>|\"[] */?.\\")) {
    std::string name = "OLD";
    Answer(std::string("AB") + c + "D", "BtnOK");
    // The warning opens inside the popup call, so its answer has to be waiting before that call.
    msgbox_seam::QueueAnswers({1});
    EXPECT_EQ(Popup_EnterFileName("Enter file name", name, 8, 1), 0) << c;
    EXPECT_EQ(name, "OLD") << c;
    EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{kWarning}) << c;
  }
}

TEST_F(TextEntryTest, ButtonsDecideTheAnswerAndOnlyOkWritesTheBuffer) {
  struct Case {
    const char* typed;
    const char* button;
    int answer;
    // The buffer starts as "OLD", so "OLD" here means it was left untouched. An empty name with OK
    // is accepted and does overwrite it.
    const char* buffer;
    bool warned;
  };
  const Case cases[] = {
      {"SHOW12", "BtnOK", 1, "SHOW12", false},
      {"NEW", "BtnCancel", 0, "OLD", false},
      // The check answers Cancel too: a refused name warns whichever button closed.
      {"A B", "BtnCancel", 0, "OLD", true},
      {"", "BtnOK", 1, "", false},
  };
  for (const Case& c : cases) {
    std::string name = "OLD";
    Answer(c.typed, c.button);
    if (c.warned) msgbox_seam::QueueAnswers({1});
    EXPECT_EQ(Popup_EnterFileName("Enter page name", name, 8, 1), c.answer) << c.typed;
    EXPECT_EQ(name, c.buffer) << c.typed;
    EXPECT_EQ(msgbox_seam::TakeAskedTexts().size(), c.warned ? 1u : 0u) << c.typed;
  }
  EXPECT_EQ(FPopupString().Label1->caption(), "Enter page name :");
  EXPECT_EQ(FPopupString().caption(), " DESKORA");
  // Plain text takes any character.
  std::string text = "X";
  // One script for each of the two calls below: OK, then Cancel. The text holds a dot and a blank,
  // both refused in a file name.
  ScriptTextEntries({"a.b c", std::nullopt});
  EXPECT_EQ(Popup_EnterText("Enter insert name", text, 8, 1), 1);
  EXPECT_EQ(text, "a.b c");
  EXPECT_EQ(Popup_EnterText("Enter insert name", text, 8, 1), 0);
  EXPECT_EQ(text, "a.b c");
}

TEST_F(TextEntryTest, PasswordShowsHashesAndGivesTheClearText) {
  plat::gfx::Image plain, hidden;
  std::string shown = "";
  // A plain entry of "###" gives the reference picture: a password edit holding "abc" must paint
  // the same pixels while its text stays "abc".
  CaptureTyped("###", plain);
  ASSERT_EQ(Popup_EnterText("Enter password", shown, 8, 1), 1);
  std::string password;
  CaptureTyped("abc", hidden);
  ASSERT_EQ(Popup_EnterPassword("Enter password", password, 8, 1), 1);
  EXPECT_EQ(password, "abc");
  // Two pictures that were never filled could compare equal, so an empty one must stop the test
  // first.
  ASSERT_FALSE(hidden.empty());
  EXPECT_TRUE(hidden == plain) << "the field does not show ###";
  // The next plain entry shows its text again.
  std::string again;
  plat::gfx::Image clear;
  // The plain and password popups share one form, so the masking must not carry over from the
  // password entry.
  CaptureTyped("abc", clear);
  ASSERT_EQ(Popup_EnterText("Enter insert name", again, 8, 1), 1);
  EXPECT_FALSE(clear == hidden);
}

TEST_F(TextEntryTest, TextsLongerThanTheMaximumAreCutBothWays) {
  // Twenty characters against a maximum of four: the edit opens with "ABCD", and OK leaves the
  // buffer with just the four characters "EFGH".
  std::string text(20, 'x');
  text.replace(0, 4, "ABCD");
  plat::ui::PushModalScript([](ModalContext& m) {
    EXPECT_EQ(FPopupString().MaskEdit1->Text(), "ABCD");
    m.Type("EFGHIJ");  // the edit takes four
    m.Click("BtnOK");
  });
  EXPECT_EQ(Popup_EnterText("Enter library name", text, 4, 1), 1);
  EXPECT_EQ(text, "EFGH");
}

TEST_F(TextEntryTest, APopupAlreadyShowingAnswersNoSecondQuestion) {
  std::string first = "ONE", second = "TWO";
  // The second question is asked from within the first popup's script, while that popup is still
  // open. It gets no script of its own because it must return at once.
  plat::ui::PushModalScript([&second](ModalContext& m) {
    m.Type("AB");
    // The main loop asks again behind the popup: no answer, nothing touched.
    EXPECT_EQ(Popup_EnterPassword("Confirm password", second, 8, 1), 0);
    m.Click("BtnOK");
  });
  EXPECT_EQ(Popup_EnterText("Enter insert name", first, 8, 1), 1);
  EXPECT_EQ(first, "AB");
  EXPECT_EQ(second, "TWO");
  // The refused call must not have relabelled the form it shares with the open popup.
  EXPECT_EQ(FPopupString().Label1->caption(), "Enter insert name :");
}

// ---- Names ----

TEST_F(TextEntryTest, NamesPopupGreysEmptyNamesAndFitsItsHeightToTheSecondName) {
  struct Case {
    int second;
    // Chooses the second label when `second` is 1: "MIX :" for 1, "PROCESSING :" for 0. With
    // `second` 0 the label and third edit are hidden and the height drops from 209 to 159.
    int mix;
    const char* long_name;
    const char* label;
    int height;
  };
  for (const Case c : {Case{1, 1, "", "MIX :", 209}, Case{1, 0, "LONG", "PROCESSING :", 209},
                       Case{0, 1, "LONG", nullptr, 159}}) {
    std::string short_name = "IN1", long_name = c.long_name, second = "SECOND";
    TFPopupString1& f = FPopupString1();
    Rgb back{};
    // The script does nothing; the idle step below reads the painted edit and then closes the
    // popup.
    plat::ui::PushModalScript([](ModalContext&) {});
    WhenIdle([&f, &back] {
      back = Rgb::FromPixel(plat::ui::WindowSurface(f.MaskEdit2->Handle())->At(150, 10));
      f.SetModalResult(plat::ui::modal_result::kOk);
      return true;
    });
    EXPECT_EQ(Popup_EnterNames("INPUT", short_name, long_name, c.second, second, c.mix), 1);
    // The idle step refers to this round's locals, so none may be left over for the next round.
    ForgetIdleSteps();
    EXPECT_EQ(f.Height(), c.height);
    EXPECT_EQ(f.Label2->visible(), c.label != nullptr);
    EXPECT_EQ(f.MaskEdit3->visible(), c.label != nullptr);
    if (c.label != nullptr) { EXPECT_EQ(f.Label2->caption(), c.label); }
    const bool has_long = *c.long_name != 0;
    EXPECT_EQ(f.MaskEdit2->enabled(), has_long);
    EXPECT_EQ(back, (has_long ? plat::gfx::Rgb{255, 255, 255} : plat::gfx::Rgb{160, 160, 164}));
    EXPECT_EQ(long_name, c.long_name) << "an empty long name stays empty";
    EXPECT_EQ(f.Label1->caption(), "INPUT :");
  }
}

TEST_F(TextEntryTest, NamesGoBackOnlyOnOkAndAnEmptiedEditKeepsItsName) {
  std::string short_name = "IN1", long_name = "KICK", second = "SUB";
  plat::ui::PushModalScript([](ModalContext& m) {
    m.Type("SN");
    m.SetText("MaskEdit2", "");
    m.SetText("MaskEdit3", "BASS DRUM SUB MIX");  // 17 characters: cut to 14
    m.Click("BtnOK");
  });
  EXPECT_EQ(Popup_EnterNames("OUTPUT", short_name, long_name, 1, second, 0), 1);
  EXPECT_EQ(short_name, "SN");
  EXPECT_EQ(long_name, "KICK");
  // The cut is by count alone: the fourteenth character is the blank after "SUB", and it is kept.
  EXPECT_EQ(second, "BASS DRUM SUB ");

  plat::ui::PushModalScript([](ModalContext& m) {
    m.Type("XX");
    m.Click("BtnCancel");
  });
  EXPECT_EQ(Popup_EnterNames("OUTPUT", short_name, long_name, 1, second, 0), 0);
  EXPECT_EQ(short_name, "SN");
}

TEST_F(TextEntryTest, TabMovesToTheNextEnabledEditOfTheCircle) {
  struct Case {
    const char* long_name;    // empty: the edit is disabled
    const char* second_name;  // empty: disabled
    int second;               // 0: the third edit is hidden
    // `from` and `to` count the edits from 1, hence the "- 1" where they index the array. In the
    // row {"", "S", 1, 1, 3}, Tab leaves edit 1, skips the disabled edit 2 and lands on 3.
    int from;
    int to;
  };
  const Case cases[] = {
      {"L", "S", 1, 1, 2}, {"L", "S", 1, 2, 3}, {"L", "S", 1, 3, 1},  // the whole circle
      {"", "S", 1, 1, 3},  {"", "S", 1, 3, 1},                        // 2 disabled
      {"L", "", 1, 1, 2},  {"L", "", 1, 2, 1},                        // 3 disabled
      {"L", "S", 0, 2, 1},                                            // 3 hidden
      {"", "", 1, 1, 1},                                              // none: it stays
  };
  for (const Case& c : cases) {
    std::string short_name = "IN", long_name = c.long_name, second = c.second_name;
    TFPopupString1& f = FPopupString1();
    plat::ui::MaskEdit* edits[] = {f.MaskEdit1, f.MaskEdit2, f.MaskEdit3};
    plat::ui::WindowId focus = plat::ui::kNoWindow;
    plat::ui::PushModalScript([&](ModalContext&) {
      edits[c.from - 1]->SetFocus();
      plat::ui::InjectKey(plat::ui::key::kTab);
    });
    // Focus is read once the loop has handled the injected Tab, and before closing the popup can
    // move it.
    WhenIdle([&] {
      focus = plat::ui::GetFocus();
      f.SetModalResult(plat::ui::modal_result::kCancel);
      return true;
    });
    Popup_EnterNames("INPUT", short_name, long_name, c.second, second, 0);
    EXPECT_EQ(focus, edits[c.to - 1]->Handle()) << c.long_name << "/" << c.second_name << " from " << c.from;
    ForgetIdleSteps();
  }
}

}  // namespace

namespace {

// ---- Screenshots (build/windows_shots) ----

TEST_F(TextEntryTest, Screenshots) {
  // The trailing underscore matters: a local type called Shot would hide the Shot() function
  // called in the idle step below.
  struct Shot_ {
    const char* name;
    std::function<int()> ask;
    const char* typed;
  };
  std::string file = "SHOW12", password, short_name = "IN12", long_name = "KICK DRUM", second = "DRUM BUS";
  const Shot_ shots[] = {
      {"popup_string_filename", [&] { return Popup_EnterFileName("Enter file name", file, 8, 1); }, ""},
      {"popup_string_password", [&] { return Popup_EnterPassword("Enter password", password, 8, 1); }, "abc"},
      {"popup_string1_209",
       [&] { return Popup_EnterNames("INPUT", short_name, long_name, 1, second, 1); }, ""},
      {"popup_string1_159",
       [&] { return Popup_EnterNames("OUTPUT", short_name, long_name, 0, second, 0); }, ""},
  };
  for (const Shot_& s : shots) {
    const std::string typed = s.typed;
    plat::ui::PushModalScript([typed](ModalContext& m) {
      if (!typed.empty()) m.Type(typed);
    });
    // Ending whichever window is active lets one step serve both popup forms. Cancel makes each
    // call return 0 and leaves the shared names as they were for the next picture.
    WhenIdle([name = s.name] {
      Shot(name);
      plat::ui::EndModal(plat::ui::GetActiveWindow(), plat::ui::modal_result::kCancel);
      return true;
    });
    EXPECT_EQ(s.ask(), 0) << s.name;
    ForgetIdleSteps();
  }
}

}  // namespace
