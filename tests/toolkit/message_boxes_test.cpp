// The console's message boxes and base forms, on the headless window system with the main
// window up and a virtual clock.

#include "deskora/engine/desk_output.h"
#include "deskora/toolkit/message_boxes.h"

#include <gtest/gtest.h>

#include "deskora/engine/hw_sync.h"
#include "deskora/engine/input_poll.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "deskora/engine/input_poll.h"
#include "deskora/model/show_quit.h"
#include "deskora/screens/app_message.h"
#include "deskora/toolkit/draw.h"
#include "deskora/app/main_window.h"
#include "tests/support/scripted_operator.h"
#include "platform/sys/module.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

namespace {

using plat::ui::ModalContext;

// Drives the console's message boxes through their public calls and checks answer, text, size,
// lamps, cursor and focus. A test steers a modal box with a script pushed before the call, which
// runs while the box stands, or with answers queued in msgbox_seam; both must be in place before
// the call, since it returns once the box has been answered. Boxes that do not wait are checked
// between calls of AdvanceTime on the virtual clock. The forms are shared by all the calls of one
// test, so their captions and sizes can still be read after a box has closed.
class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before anything is created, so forms, log entries or queued answers left by an earlier
    // test do not reach this one.
    Clean();
    plat::ui::UseVirtualClock(true);
    // The handler holds this fixture's address and collects into stalls_, which TearDown expects
    // to find empty. It has to be taken off again before the fixture is destroyed.
    plat::ui::SetStallHandler([this](const std::string& what) { stalls_.push_back(what); });
    // A fatal failure here leaves SetUp before the back buffer is filled and the main window made;
    // the test body is then skipped, but TearDown still runs.
    ASSERT_TRUE(Draw_LoadScreenImagesFrom(plat::sys::ThisModule()).ok());
    Draw_Image(kImageBackBuffer).Fill(plat::gfx::Rgb{40, 60, 90}.ToPixel());
    MainWindow_Create();
    MsgBox_CreateForms();
  }
  void TearDown() override {
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty vector.
    EXPECT_TRUE(stalls_.empty()) << stalls_.front();
    Clean();
    plat::ui::SetStallHandler(nullptr);
    plat::ui::UseVirtualClock(false);
  }
  // Undoes SetUp in reverse: the boxes go before the main window, and both before the window
  // system is reset. The arrow is set again because the wait box changes the cursor. It is called
  // at both ends of a test, so it also has to work when no form exists yet.
  static void Clean() {
    MsgBox_DestroyForms();
    MainWindow_Destroy();
    plat::ui::ResetWindowSystem();
    plat::ui::SetCursor(plat::ui::Cursor::Arrow);
    msgbox_seam::Reset();
  }
  // Takes screen coordinates and composes the whole screen on each call, so it sees the windows
  // lying over one another, not the back buffer alone.
  static plat::gfx::Rgb ScreenAt(int x, int y) {
    return plat::gfx::Rgb::FromPixel(plat::ui::ComposeScreen().At(x, y));
  }
  // The lit surface lamps.
  static std::vector<int> Leds() {
    // Lamp numbers come out in ascending order, so a test can compare the result with a plain
    // vector: leds[4] alone being non-zero gives {4}.
    std::vector<int> lit;
    for (int led = 0; led < kDeskLeds; ++led)
      if (Desk_OutputState().leds[static_cast<std::size_t>(led)] != 0) lit.push_back(led);
    return lit;
  }

  std::vector<std::string> stalls_;
};

// ---- Text, picture and width ----

TEST_F(MessageBoxTest, SuffixPictureAndWidthFollowTheIconAndTheLength) {
  // Icons 0 to 3 each have a picture; 255 stands for a box without one and ends the text with a
  // full stop. ShowBox does not wait for an answer, which is why each round hides the box itself.
  struct Case {
    int icon;
    const char* suffix;
    bool picture;
  };
  for (const Case c : {Case{0, " !", true}, Case{1, " ?", true}, Case{2, ".", true}, Case{3, " !", true},
                       Case{255, ".", false}}) {
    TFMessageOk& box = FMessageOk();
    box.ShowBox("Memory Allocation Error", c.icon, 0);
    EXPECT_EQ(box.Label1->caption(), std::string("Memory Allocation Error") + c.suffix) << c.icon;
    EXPECT_EQ(!box.Image1->picture().empty(), c.picture) << c.icon;
    box.Hide();
  }
  // The label text counts with its suffix: longer than 60 widens by 100, longer than 100 by 260.
  struct Width {
    std::size_t label_length;
    int extra;
  };
  for (const Width w : {Width{60, 0}, Width{61, 100}, Width{100, 100}, Width{101, 260}, Width{10, 0}}) {
    TFMessageOk& box = FMessageOk();
    // Icon 255 adds one character, the full stop, so the text is made one shorter than the wanted
    // length: for 61, 60 letters and "." give 61, the first length that widens the box by 100.
    box.ShowBox(std::string(w.label_length - 1, 'x'), 255, 0);
    // (A word wider than the label is shown on several lines: the breaks do not count.)
    const std::string caption = box.Label1->caption();
    EXPECT_EQ(caption.size() - static_cast<std::size_t>(std::count(caption.begin(), caption.end(), '\n')),
              w.label_length);
    EXPECT_EQ(box.Width(), box.design_width() + w.extra) << w.label_length;
    // The label grows with the box, the button keeps its place from the right edge.
    EXPECT_EQ(box.Label1->Width(), 192 + w.extra);
    EXPECT_EQ(box.BtnOK->Left(), 78 + w.extra);
    box.Hide();
  }
}

TEST_F(MessageBoxTest, TheFourPicturesShowTheirColours) {
  // Warning yellow, question and information blue, error red, at the symbols' bodies.
  const plat::gfx::Rgb expected[] = {{0xF9, 0xD3, 0x6A}, {0x53, 0x88, 0xD8}, {0x53, 0x88, 0xD8}, {0xFE, 0x0E, 0x08}};
  // Both arrays are indexed by the icon number; the points are in the picture's own pixels, so
  // icon 0 is read at (10, 36).
  const plat::gfx::Point at[] = {{10, 36}, {8, 20}, {8, 20}, {8, 20}};
  for (int icon = 0; icon < 4; ++icon) {
    TFMessageOk& box = FMessageOk();
    box.ShowBox("x", icon, 0);
    const auto& p = box.Image1->picture();
    // The size is asserted, not just expected, so that the test ends before a pixel is read from a
    // picture of another size.
    ASSERT_EQ(p.width(), 50);
    ASSERT_EQ(p.height(), 50);
    EXPECT_EQ(plat::gfx::Rgb::FromPixel(p.At(at[icon].x, at[icon].y)), expected[icon]) << icon;
    box.Hide();
  }
}

// ---- Modal answers ----

TEST_F(MessageBoxTest, OkAnswersOneOnlyForOk) {
  // A queued answer serves the first call without a script. The three calls after it each use up
  // one script: Escape and the close box give 0, Enter gives 1.
  msgbox_seam::QueueAnswers({1});
  EXPECT_EQ(MsgBox_Ok("Done", 2), 1);
  plat::ui::PushModalScript([](ModalContext&) { plat::ui::InjectKey(plat::ui::key::kEscape); });
  EXPECT_EQ(MsgBox_Ok("Done", 2), 0);
  plat::ui::PushModalScript([](ModalContext& c) { c.Close(); });
  EXPECT_EQ(MsgBox_Ok("Done", 2), 0);
  plat::ui::PushModalScript([](ModalContext&) { plat::ui::InjectKey(plat::ui::key::kReturn); });
  EXPECT_EQ(MsgBox_Ok("Done", 2), 1);
  EXPECT_FALSE(FMessageOk().visible());
  // The log holds the function's name and the text as the caller passed it, without the suffix the
  // label gets. front() is the first of the four calls.
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok").front(), "MsgBox_Ok Done");
}

TEST_F(MessageBoxTest, OkCancelAnswersEnterOneEscapeZero) {
  plat::ui::PushModalScript([](ModalContext&) { plat::ui::InjectKey(plat::ui::key::kReturn); });
  EXPECT_EQ(MsgBox_OkCancel("Quit DESKORA", 1), 1);
  EXPECT_EQ(FMessageOkCancel().Label1->caption(), "Quit DESKORA ?");
  plat::ui::PushModalScript([](ModalContext&) { plat::ui::InjectKey(plat::ui::key::kEscape); });
  EXPECT_EQ(MsgBox_OkCancel("Quit DESKORA", 1), 0);
  plat::ui::PushModalScript([](ModalContext& c) { c.Close(); });
  EXPECT_EQ(MsgBox_OkCancel("Quit DESKORA", 1), 0);
  // Queued answers are taken in order, one per call: the first call below gets 0, the second 1.
  msgbox_seam::QueueAnswers({0, 1});
  EXPECT_EQ(MsgBox_OkCancel("Quit DESKORA", 1), 0);
  EXPECT_EQ(MsgBox_OkCancel("Quit DESKORA", 1), 1);
  // Scripted and queued calls are both recorded: three with a script and two from the queue make
  // five.
  EXPECT_EQ(msgbox_seam::TakeAskedTexts().size(), 5u);
}

// Alt+F4 on a box answers as its close box does, and is no quit request to the console.
TEST_F(MessageBoxTest, AltF4ClosesTheBoxWithoutAskingToQuit) {
  // With the console's own message handler in place the keys pass through the code that could
  // raise a quit request, and the quit state is reset first so that the 0 at the end means
  // something.
  plat::ui::SetMessageHook(AppMessage);
  Show_ResetQuitForTests();
  plat::ui::PushModalScript([](ModalContext&) {
    // Alt is held down around F4 and let go again, so the box sees the combination and the key
    // does not stay pressed afterwards.
    plat::ui::InjectKeyDown(plat::ui::key::kAlt);
    plat::ui::InjectKey(plat::ui::key::kF4);
    plat::ui::InjectKeyUp(plat::ui::key::kAlt);
  });
  EXPECT_EQ(MsgBox_OkCancel("Save the show", 1), 0);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"Save the show"});
  EXPECT_EQ(Show_IsQuitting(), 0);
}

TEST_F(MessageBoxTest, OkCancelCaptionsCanBeChangedByTheCaller) {
  TFMessageOkCancel& box = FMessageOkCancel();
  // The captions are set on the shared form before the call, and the call leaves them as they are.
  // The answer belongs to the button, not to its words: "Default" on BtnOK gives 1, "Empty" on
  // BtnCancel gives 0.
  box.BtnCancel->SetCaption("Empty");
  box.BtnOK->SetCaption("Default");
  plat::ui::PushModalScript([](ModalContext& c) { EXPECT_TRUE(c.Click("Default")); });
  EXPECT_EQ(MsgBox_OkCancel("Create file based on", 1), 1);
  plat::ui::PushModalScript([](ModalContext& c) { EXPECT_TRUE(c.Click("Empty")); });
  EXPECT_EQ(MsgBox_OkCancel("Create file based on", 1), 0);
  // The form keeps changed captions for the next question, so a caller has to put the usual ones
  // back; the last call checks that "Ok" is found again.
  box.BtnCancel->SetCaption("Cancel");
  box.BtnOK->SetCaption("Ok");
  plat::ui::PushModalScript([](ModalContext& c) { EXPECT_TRUE(c.Click("Ok")); });
  EXPECT_EQ(MsgBox_OkCancel("Create file based on", 1), 1);
}

TEST_F(MessageBoxTest, SaveAllGivesEachButtonsAnswer) {
  struct Case {
    const char* button;
    int result;
  };
  // The answers do not follow the order of the buttons: "Yes all" is 1 and "Yes" is 2. Callers
  // depend on these numbers, with 0 for Cancel as for the close box.
  for (const Case c : {Case{"Yes", 2}, Case{"Yes all", 1}, Case{"No", 3}, Case{"No all", 4}, Case{"Cancel", 0}}) {
    plat::ui::PushModalScript([c](ModalContext& ctx) { EXPECT_TRUE(ctx.Click(c.button)); });
    EXPECT_EQ(MsgBox_SaveAll("Save page SONG", 1), c.result) << c.button;
  }
  plat::ui::PushModalScript([](ModalContext& c) { c.Close(); });
  EXPECT_EQ(MsgBox_SaveAll("Save page SONG", 0), 0);
  // The call above passed icon 0, which ends an Ok box's text with " !". This box is expected to
  // end with " ?" all the same.
  EXPECT_EQ(FMessageSaveAll().Label1->caption(), "Save page SONG ?");
  // The seam's answers press the same buttons.
  msgbox_seam::QueueAnswers({2, 1, 3, 4, 0});
  for (int expected : {2, 1, 3, 4, 0}) EXPECT_EQ(MsgBox_SaveAll("Save page SONG", 1), expected);
}

// A quit ends every modal box as its close box does (0), whether it comes while the box
// stands or before it is asked; without a display a pending quit presses no button either.
TEST_F(MessageBoxTest, AQuitAnswersZeroFromEveryModalBox) {
  const std::vector<std::string> lines{"These files could not be written :", "SYSTEM.CFG"};
  // Each modal call is wrapped to take no arguments, so one loop can put all four through the same
  // steps. lines is captured by reference and outlives the table.
  const std::pair<const char*, std::function<int()>> boxes[] = {
      {"Ok", [] { return MsgBox_Ok("Done", 2); }},
      {"OkCancel", [] { return MsgBox_OkCancel("Delete SONG", 1); }},
      {"SaveAll", [] { return MsgBox_SaveAll("Save page SONG", 1); }},
      {"ListOkCancel", [&lines] { return MsgBox_ListOkCancel(lines, 1); }}};
  for (const auto& [name, box] : boxes) {
    // The script raises the quit while the first box stands. The second call has no script and
    // would otherwise take its default button, so its 0 shows that the pending quit goes first. It
    // is lifted at the end of the round, or the next box would start with it.
    plat::ui::PushModalScript([](ModalContext&) { plat::ui::CancelModalLoops(true); });
    EXPECT_EQ(box(), 0) << name;
    EXPECT_EQ(box(), 0) << name << " asked once the quit is pending";
    plat::ui::CancelModalLoops(false);
  }
}

// A file's path longer than the box's label (a write error on a data folder deep in the
// disk) stands whole, on lines of its own broken after its separators: the box keeps the
// width its text's length gives and grows down to hold every line, and is back to its own
// height for a short text.
TEST_F(MessageBoxTest, ALongPathStandsWholeInTheBox) {
  const std::string path = "/home/operator/consoles/front-of-house/spare-machine/DESKORA/FILES12J/LAST.CFG";
  TFMessageOk& box = FMessageOk();
  // Read before the long text is shown; the growth and the return to the old height are both
  // measured against it.
  const int design_height = box.Height();
  // The checks run inside the script because the box stands at its enlarged size there, with the
  // broken lines in its label.
  plat::ui::PushModalScript([&](ModalContext& c) {
    plat::ui::Label& label = *box.Label1;
    // The text has 18 characters before the path, 78 in it and 2 in the suffix: 98, line breaks
    // not counted. That lies between 61 and 100, so the box widens by 100.
    EXPECT_EQ(box.Width(), box.design_width() + 100);
    EXPECT_GT(box.Height(), design_height);
    // The one-pixel image serves only to get a canvas that measures in the label's font.
    plat::gfx::Image scratch(1, 1);
    plat::gfx::Canvas measure(scratch);
    measure.SetFont(label.font());
    // No word is wider than the label: the label's own wrapping cuts nothing.
    std::string joined;
    std::istringstream in(label.caption());
    // Each word has to fit the label's width, and the lines joined again must give the whole text.
    // getline also drops the break the caller put before the path, so the expected text has the
    // path straight after the colon.
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      for (std::string word; words >> word;) EXPECT_LE(measure.TextWidth(word), label.Width()) << word;
      joined += line;
    }
    EXPECT_EQ(joined, "File write error :" + path + " !");
    // With kCalcRect, DrawText works out the height the wrapped text needs at the label's width
    // and stores it in the rectangle; that height has to fit in the label.
    plat::ui::Rect text{0, 0, label.Width(), 0};
    measure.DrawText(text, label.caption(), plat::gfx::text_flags::kWordBreak | plat::gfx::text_flags::kCalcRect);
    EXPECT_LE(text.Height(), label.Height());
    // The box stays centred on the main window.
    EXPECT_LE(std::abs(box.Top() + box.Height() / 2 - 300), 1);
    c.Close();
  });
  MsgBox_Ok("File write error :\n" + path, 3);
  plat::ui::PushModalScript([](ModalContext& c) { c.Close(); });
  MsgBox_Ok("Done", 2);
  EXPECT_EQ(box.Height(), design_height);
  EXPECT_EQ(box.Label1->caption(), "Done.");
}

TEST_F(MessageBoxTest, TheMainLoopRunsBehindAModalBox) {
  int passes = 0;
  // The third idle pass types Enter, so the box gets its answer only if the idle handler is run
  // while it waits. A count of exactly 3 also shows that no pass follows the answer.
  plat::ui::SetIdleHandler([&passes] {
    if (++passes == 3) plat::ui::InjectKey(plat::ui::key::kReturn);
    return false;
  });
  // An empty script keeps the box waiting. Without one it would take its default button and the
  // idle passes would not be needed.
  plat::ui::PushModalScript([](ModalContext&) {});
  EXPECT_EQ(MsgBox_OkCancel("Remove delay", 1), 1);
  EXPECT_EQ(passes, 3);
  // The handler refers to the local passes, so it has to go before the test returns.
  plat::ui::ClearIdleHandler();
  // The main window has the focus back.
  EXPECT_EQ(plat::ui::GetFocus(), MainWindow_Form()->Handle());
}

TEST_F(MessageBoxTest, AModalCallOnAnOpenBoxAnswersZeroAtOnceWithTheNewText) {
  // Starts at -1, which no box answers, so the 0 checked later must come from the inner call.
  int inner = -1;
  std::string caption;
  // The script asks a second question on the form that is already open. That call returns 0
  // without waiting but leaves its text in the label; the click on BtnOK then ends the outer call
  // with 1.
  plat::ui::PushModalScript([&](ModalContext& c) {
    inner = MsgBox_OkCancel("Second question", 1);
    caption = FMessageOkCancel().Label1->caption();
    c.Click("BtnOK");
  });
  // Neither call takes this 0: the outer one is answered by its script and the inner one returns
  // at once, so one answer is still pending at the end.
  msgbox_seam::QueueAnswers({0});
  EXPECT_EQ(MsgBox_OkCancel("First question", 1), 1);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(caption, "Second question ?");
  EXPECT_EQ(msgbox_seam::PendingAnswers(), 1u) << "the inner call took no answer";
}

TEST_F(MessageBoxTest, WithoutAScriptAModalBoxTakesItsDefaultButton) {
  EXPECT_EQ(MsgBox_Ok("File CONCERT is locked", 1), 1);
  EXPECT_EQ(MsgBox_OkCancel("Overwrite SHOW1", 1), 1);
  // For this box the default answer 1 is "Yes all", not "Yes".
  EXPECT_EQ(MsgBox_SaveAll("Save page ONE", 1), 1);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(),
            (std::vector<std::string>{"File CONCERT is locked", "Overwrite SHOW1", "Save page ONE"}));
}

TEST_F(MessageBoxTest, ATextIsNeverAFormat) {
  // Percent signs must reach the label character for character, with only the suffix added; a text
  // handed on as a format string would change or read arguments that do not exist.
  msgbox_seam::QueueAnswers({1});
  EXPECT_EQ(MsgBox_Ok("File %s%n%d 100%", 0), 1);
  EXPECT_EQ(FMessageOk().Label1->caption(), "File %s%n%d 100% !");
}

// ---- Boxes that do not wait ----

TEST_F(MessageBoxTest, ProgressStaysAtLeast300Ms) {
  TFMessageProgress& box = FMessageProgress();
  // The last argument is the bar's position, and -1 ends the display. The end call comes at 100
  // ms, so it fills the bar to 100 but leaves the box up: 100 + 199 is 299 ms, still visible, and
  // one more millisecond closes it.
  MsgBox_Progress("FILE SAVING..", 0, 0);
  EXPECT_TRUE(box.visible());
  EXPECT_EQ(box.Top(), 150);
  MsgBox_Progress("FILE SAVING..", 0, 50);
  EXPECT_EQ(box.ProgressBar1->position(), 50);
  plat::ui::AdvanceTime(100);
  MsgBox_Progress("FILE SAVING..", 0, -1);
  EXPECT_EQ(box.ProgressBar1->position(), 100);
  plat::ui::AdvanceTime(199);
  EXPECT_TRUE(box.visible());
  plat::ui::AdvanceTime(1);
  EXPECT_FALSE(box.visible()) << "closed at the 300 ms tick";

  MsgBox_Progress("FILE LOADING..", 0, 0);
  // By now the box has stood longer than 300 ms, so the end call has nothing to wait for and
  // closes it directly.
  plat::ui::AdvanceTime(500);
  EXPECT_TRUE(box.visible());
  MsgBox_Progress("FILE LOADING..", 0, -1);
  EXPECT_FALSE(box.visible()) << "closed on the end call";
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Progress").back(), "MsgBox_Progress FILE LOADING.. -1");
}

TEST_F(MessageBoxTest, FlashLightsItsLampForOneSecond) {
  TFMessageFlash& box = FMessageFlash();
  MsgBox_Flash("PAGE SAVING..", 2, 4);
  EXPECT_TRUE(box.visible());
  EXPECT_EQ(Leds(), std::vector<int>{4});
  plat::ui::AdvanceTime(999);
  EXPECT_TRUE(box.visible());
  plat::ui::AdvanceTime(1);
  EXPECT_FALSE(box.visible());
  EXPECT_TRUE(Leds().empty());

  // Lamp 43 and above: no lamp is touched.
  Desk_ResetOutputState();
  MsgBox_Flash("THIS PAN IS NOT AVAILABLE", 255, 43);
  // Still zero after the box has opened, and checked again once it has closed: neither step may
  // write to the lamps when the number is out of range.
  EXPECT_EQ(Desk_OutputState().leds_dirty, 0);
  plat::ui::AdvanceTime(1000);
  EXPECT_FALSE(box.visible());
  EXPECT_TRUE(Leds().empty());
  EXPECT_EQ(Desk_OutputState().leds_dirty, 0);
}

TEST_F(MessageBoxTest, ASecondFlashReplacesTheTextAndTheLampButNotTheTimer) {
  TFMessageFlash& box = FMessageFlash();
  MsgBox_Flash("FIRST", 255, 7);
  plat::ui::AdvanceTime(600);
  // Comes 600 ms into the first flash and does not start the second again: 600 + 400 reaches 1000
  // ms, when the box closes and lamp 8 goes out with it.
  MsgBox_Flash("SECOND", 255, 8);
  EXPECT_EQ(box.Label1->caption(), "SECOND.");
  // The first lamp does not stay lit.
  EXPECT_EQ(Leds(), std::vector<int>{8});
  plat::ui::AdvanceTime(400);
  EXPECT_FALSE(box.visible()) << "closed one second after the first flash";
  EXPECT_TRUE(Leds().empty());
  // The same lamp again stays lit.
  MsgBox_Flash("A", 255, 9);
  MsgBox_Flash("B", 255, 9);
  EXPECT_EQ(Leds(), std::vector<int>{9});
}

TEST_F(MessageBoxTest, WaitSetsAndRestoresTheCursor) {
  TFMessage1& box = FMessage1();
  MsgBox_Wait("SYSTEM CHECKING..", 0, 0);
  EXPECT_TRUE(box.visible());
  EXPECT_EQ(plat::ui::GetCursor(), plat::ui::Cursor::Hourglass);
  // A second call while the box is up must not take the hourglass for the cursor to go back to;
  // the closing call below expects the arrow. The two dots of the text and the suffix make three.
  MsgBox_Wait("SYSTEM UPDATING..", 2, 7);
  EXPECT_EQ(box.Label1->caption(), "SYSTEM UPDATING...");
  EXPECT_EQ(plat::ui::GetCursor(), plat::ui::Cursor::Hourglass);
  MsgBox_Wait("", 0, -1);
  EXPECT_FALSE(box.visible());
  EXPECT_EQ(plat::ui::GetCursor(), plat::ui::Cursor::Arrow);
  // The closing call passes an empty text, so its entry has two spaces before -1.
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Wait"),
            (std::vector<std::string>{"MsgBox_Wait SYSTEM CHECKING.. 0", "MsgBox_Wait SYSTEM UPDATING.. 7",
                                      "MsgBox_Wait  -1"}));
}

TEST_F(MessageBoxTest, ResetShowsBelowTheTopInItsColourForOneSecond) {
  TFMessageReset& box = FMessageReset();
  // The position is already right before the box is first shown: centred in a screen width of 800.
  EXPECT_EQ(box.Left(), (800 - box.Width()) / 2);
  EXPECT_EQ(box.Top(), 100);
  // The colour has red in its low byte: 0x0000FF is expected on the screen as red 255, green 0,
  // blue 0.
  MsgBox_Reset("RESET DSP", 0x0000FF);
  EXPECT_TRUE(box.visible());
  EXPECT_EQ(box.Label1->caption(), "RESET DSP.");
  EXPECT_TRUE(box.Image1->picture().empty());
  const plat::ui::Rect r = plat::ui::GetWindowRect(box.Handle());
  EXPECT_EQ(ScreenAt(r.left + 6, r.bottom - 6), (plat::gfx::Rgb{255, 0, 0}));
  plat::ui::AdvanceTime(1000);
  EXPECT_FALSE(box.visible());
}

TEST_F(MessageBoxTest, ListShowsTheLinesAndAnEmptyListClosesIt) {
  TFMessageList& box = FMessageList();
  MsgBox_List({"Board A missing", "Board C missing"}, 0);
  EXPECT_TRUE(box.visible());
  EXPECT_EQ(box.Memo1->Lines(), (std::vector<std::string>{"Board A missing", "Board C missing"}));
  // There is no text of its own to show, so the label holds just the suffix of icon 0.
  EXPECT_EQ(box.Label1->caption(), " !");
  MsgBox_List({}, 0);
  EXPECT_FALSE(box.visible());
  // An empty list for a box that is already closed has to leave it closed.
  MsgBox_List({}, 0);
  EXPECT_FALSE(box.visible());
}

// The notices the program raises by itself never take the activation or the keyboard: an
// edit of another window keeps both while each shows and after it goes, and a key typed
// meanwhile reaches it.
TEST_F(MessageBoxTest, NoticesLeaveTheActivationAndTheKeyboardWhereTheyAre) {
  plat::ui::Form other;
  other.SetBounds(plat::ui::Rect{500, 300, 700, 400});
  // Made with new and deleted by hand at the end of the test, while its form still exists.
  auto* edit = new plat::ui::Edit(&other);
  edit->SetBounds(plat::ui::Rect{10, 10, 150, 30});
  other.Show();
  edit->SetFocus();
  // Asserted before the loop: if the edit did not have the focus to begin with, the later checks
  // would say nothing about the notices.
  ASSERT_EQ(plat::ui::GetActiveWindow(), other.Handle());
  ASSERT_EQ(plat::ui::GetFocus(), edit->Handle());
  // Each notice comes with its own way of going: wait and list are closed by a call, reset and
  // flash by the clock after 1000 ms.
  const struct {
    const char* name;
    std::function<void()> show, hide;
  } notices[] = {
      {"wait", [] { MsgBox_Wait("SYSTEM UPDATING..", 2, 0); }, [] { MsgBox_Wait("", 2, -1); }},
      {"reset", [] { MsgBox_Reset("KAVI STATUS", 0x616161); }, [] { plat::ui::AdvanceTime(1000); }},
      {"list", [] { MsgBox_List({"Board A missing"}, 0); }, [] { MsgBox_List({}, 0); }},
      {"flash", [] { MsgBox_Flash("COPYING..", 2, 43); }, [] { plat::ui::AdvanceTime(1000); }},
  };
  std::string typed;
  for (const auto& n : notices) {
    n.show();
    plat::ui::ProcessMessages();
    EXPECT_EQ(plat::ui::GetActiveWindow(), other.Handle()) << n.name;
    EXPECT_EQ(plat::ui::GetFocus(), edit->Handle()) << n.name;
    // One letter is typed while each of the four notices stands, so the edit has to end up with
    // "aaaa".
    plat::ui::InjectText("a");
    typed += "a";
    n.hide();
    plat::ui::ProcessMessages();
    EXPECT_EQ(plat::ui::GetActiveWindow(), other.Handle()) << n.name << " gone";
    EXPECT_EQ(plat::ui::GetFocus(), edit->Handle()) << n.name << " gone";
  }
  EXPECT_EQ(edit->Text(), typed);
  delete edit;
}

TEST_F(MessageBoxTest, ListOkCancelShowsTheCallersLines) {
  // This is a reference to a list that outlives the test. It is filled and passed to the call as a
  // caller would do, and emptied at the end so the lines do not stay in it.
  auto& lines = MsgBox_ListOkCancelLines();
  lines = {"IN 1 -> OUT 3", "IN 2 -> OUT 4"};
  msgbox_seam::QueueAnswers({1, 0});
  EXPECT_EQ(MsgBox_ListOkCancel(lines, 1), 1);
  EXPECT_EQ(FMessageListOkCancel().Memo1->Lines(), lines);
  EXPECT_EQ(FMessageListOkCancel().Label1->caption(), " ?");
  EXPECT_EQ(MsgBox_ListOkCancel(lines, 1), 0);
  lines.clear();
}

// ---- Child windows ----

class TestWindow : public TFModeleWINDOW {};

TEST_F(MessageBoxTest, AChildWindowSitsBelowTheTopBarAndForwardsItsMouse) {
  TestWindow w;
  EXPECT_EQ(w.Top(), 45);
  EXPECT_EQ(w.Left(), 0);
  EXPECT_EQ(w.OpenWindow(), 1);
  EXPECT_EQ(MainWindow_ChildWindow(), &w);

  // The main window's handlers see every event in their own coordinates: a press at the
  // child's (10, 5) is no press in the main window's drag strip.
  int drags = 0;
  // The hook counts into a local variable, so it is taken off again before the test ends.
  MainWindow_SetDragHookForTests([&] { ++drags; });
  plat::ui::InjectMouseMove(plat::ui::Point{120, 45 + 10});
  plat::ui::ProcessMessages();
  Mouse_Poll();
  EXPECT_EQ(Mouse_GetX(), 120);
  // The child's row 10 plus its top of 45 gives 55 in the main window.
  EXPECT_EQ(Mouse_GetY(), 55);
  plat::ui::InjectClick(plat::ui::Point{10, 45 + 5});
  plat::ui::ProcessMessages();
  Mouse_Poll();
  EXPECT_EQ(Mouse_GetY(), 50);
  EXPECT_EQ(drags, 0);
  MainWindow_SetDragHookForTests(nullptr);

  // The blit shows the back buffer's rows under it.
  Draw_Image(kImageBackBuffer).Fill(plat::gfx::Rgb{10, 200, 30}.ToPixel());
  MainWindow_Blit();
  EXPECT_EQ(ScreenAt(400, 300), (plat::gfx::Rgb{10, 200, 30}));
  w.Invalidate();
  plat::ui::ProcessMessages();
  EXPECT_EQ(ScreenAt(400, 300), (plat::gfx::Rgb{10, 200, 30})) << "a repaint keeps it";
  // A pass that changed a few pixels repaints only around them; one that changed none, nothing.
  // Pixels far apart are painted and composed each on its own, at once.
  const plat::ui::WindowId main = plat::ui::Form::MainForm()->Handle();
  // Composing and then taking the changes empties the list, so that what is read below comes from
  // the two pixels alone.
  plat::ui::ComposeScreen();
  plat::ui::TakeScreenChanges();
  Draw_Image(kImageBackBuffer).Set(700, 500, plat::gfx::Rgb{1, 2, 3}.ToPixel());
  Draw_Image(kImageBackBuffer).Set(650, 520, plat::gfx::Rgb{1, 2, 3}.ToPixel());
  MainWindow_Blit();
  // Nothing is left to repaint, although no messages were processed since the blit: it painted the
  // changed parts itself.
  EXPECT_TRUE(plat::ui::InvalidRect(main).Empty());
  EXPECT_EQ(ScreenAt(700, 500), (plat::gfx::Rgb{1, 2, 3}));
  std::vector<plat::ui::Rect> parts = plat::ui::TakeScreenChanges();
  // Sorted by left edge, so the comparison does not depend on the order in which the parts are
  // reported.
  std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
  // Right and bottom lie one past the last pixel, so the single pixel (650, 520) is {650, 520,
  // 651, 521}.
  EXPECT_EQ(parts, (std::vector<plat::ui::Rect>{{650, 520, 651, 521}, {700, 500, 701, 501}}));
  MainWindow_Blit();
  plat::ui::ComposeScreen();
  EXPECT_TRUE(plat::ui::TakeScreenChanges().empty());

  // A key while it has the focus closes it.
  w.SetFocus();
  plat::ui::InjectKey('A');
  plat::ui::ProcessMessages();
  EXPECT_FALSE(w.visible());
  // Closing also takes the child off the main window, which would otherwise keep a pointer to an
  // object on this test's stack.
  EXPECT_EQ(MainWindow_ChildWindow(), nullptr);
}

TEST_F(MessageBoxTest, ThePopupBaseHasItsTwoButtons) {
  // One form is shown twice, so the second result also shows that the first answer does not stay
  // behind.
  TFModelePOPUP popup;
  EXPECT_EQ(popup.ClientSize().width, 375);
  EXPECT_EQ(popup.ClientSize().height, 136);
  plat::ui::PushModalScript([](ModalContext& c) { EXPECT_TRUE(c.Click("Ok")); });
  EXPECT_EQ(popup.ShowModal(), plat::ui::modal_result::kOk);
  plat::ui::PushModalScript([](ModalContext&) { plat::ui::InjectKey(plat::ui::key::kEscape); });
  EXPECT_EQ(popup.ShowModal(), plat::ui::modal_result::kCancel);
}

// ---- The look ----

TEST_F(MessageBoxTest, BoxesOverTheMainWindowAsPng) {
  // The boxes are moved to different heights so that they can be seen together. The test does not
  // advance the clock, so the timed ones are not closed before the picture is taken.
  MsgBox_Reset("RESET DSP", 0x616161);
  MsgBox_Progress("FILE SAVING..", 0, 0);
  MsgBox_Progress("FILE SAVING..", 0, 60);
  FMessageProgress().SetTop(190);
  MsgBox_Flash("PAGE SAVING..", 2, 4);
  FMessageFlash().SetTop(300);
  FMessageOk().ShowBox("Memory Allocation Error", 3, 0);
  FMessageOk().SetTop(10);
  // The picture is saved inside the script, while the modal box stands with the others; BtnNo then
  // ends the call with 3.
  plat::ui::PushModalScript([](ModalContext& c) {
    FMessageSaveAll().SetTop(410);
    plat::ui::ProcessMessages();  // the paints
    EXPECT_TRUE(plat::ui::SaveScreenPng(std::string(DK_DIST) + "/../message_boxes.png").ok());
    c.Click("BtnNo");
  });
  EXPECT_EQ(MsgBox_SaveAll("Save page A LONGER PAGE NAME THAT MAKES THE BOX WIDER THAN IT WAS", 1), 3);
}

// The limit list of the synchronisation pass: shown with its lines, closed when they go.
TEST_F(MessageBoxTest, HardwareLimitListAsPng) {
  HwSync_ResetForTest();
  // Non-zero arguments open the list; the call with all zeros further down closes it. The messages
  // are processed in between so that the box is painted before it is saved.
  HwSync_ReportLimits(1, 1, 0, 0, 1, 0);
  plat::ui::ProcessMessages();
  EXPECT_TRUE(FMessageList().visible());
  EXPECT_TRUE(plat::ui::SaveScreenPng(std::string(DK_DIST) + "/../hwsync_limits.png").ok());
  HwSync_ReportLimits(0, 0, 0, 0, 0, 0);
  EXPECT_FALSE(FMessageList().visible());
}

}  // namespace
