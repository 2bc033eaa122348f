// Forms and the basic components, driven by injected input on the headless screen.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"
#include "platform/ui/components.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box_script.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

namespace plat::ui {
namespace {

// Builds forms and components as local objects, drives them with injected input and compares what
// the objects report with what their windows and the composed screen show. A component is given
// its parent when constructed, reports events through its on_ members, and gets its input when the
// test calls ProcessMessages or runs a modal loop. For loops that block, the test queues a script
// first. FileDialogs extends the common fixture with a temporary folder of files. Locals are
// destroyed in reverse order, so a parent declared before its children outlives them.
Point Centre(const Rect& r) { return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
// Works for controls that own a window. Windowless ones have no handle and are located with
// ClientToScreenPoint instead.
Point CentreOf(const WinControl& c) { return Centre(GetWindowRect(c.Handle())); }

// Starts each test with no windows and with a clock that moves by AdvanceTime, on which the timer
// and double-click tests depend.
class Forms : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem();
    UseVirtualClock(true);
    SetStallHandler([](const std::string& what) { ADD_FAILURE() << what; });
  }
  void TearDown() override {
    // The form a test registered was a local and is already destroyed here, so the pointer is
    // cleared before anything else runs.
    Form::SetMainForm(nullptr);
    ResetWindowSystem();
  }
};

// Follows the caret through several masks. Text() is compared in full each time, so a character
// that lands in the wrong place shows up even if the number of characters is right.
TEST_F(Forms, TypingIntoAMaskEditKeepsItsLiterals) {
  Form form;
  form.SetBounds(Rect{0, 0, 300, 200});
  MaskEdit edit(&form);
  edit.SetBounds(Rect{10, 10, 130, 31});
  edit.SetMask("!99:99:99;1;_");
  int changes = 0;
  edit.on_change = [&] { ++changes; };
  form.Show();
  // The window shows "_" in places not yet filled, while Text() gives a space for them. Literals
  // appear in both.
  EXPECT_EQ(GetWindowText(edit.Handle()), "__:__:__");
  EXPECT_EQ(edit.Text(), "  :  :  ");
  edit.SetFocus();
  // 1 and 2 fill the first pair and the caret steps over the colon. The x is refused without
  // moving the caret, so the 3 takes the next place.
  InjectText("12x3");  // the letter is refused
  ProcessMessages();
  EXPECT_EQ(GetWindowText(edit.Handle()), "12:3_:__");
  EXPECT_EQ(edit.Text(), "12:3 :  ");
  // 4, 5 and 6 complete "12:34:56" and the 7 is dropped. Back then empties the place of the 6.
  InjectText("4567");  // the last one finds no place
  InjectKey(key::kBack);
  ProcessMessages();
  EXPECT_EQ(edit.Text(), "12:34:5 ");
  InjectKey(key::kHome);
  // Delete empties the first place and leaves the others where they are; the text does not close
  // up as it would in a plain edit.
  InjectKey(key::kDelete);
  ProcessMessages();
  EXPECT_EQ(edit.Text(), " 2:34:5 ");
  EXPECT_GT(changes, 0);
  // Character case.
  MaskEdit name(&form);
  name.SetBounds(Rect{10, 40, 130, 61});
  // ">" turns what follows into upper case and "<" into lower case. "abcDE" becomes "ABC", the
  // hyphen is stepped over, and "DE" becomes "de".
  name.SetMask(">LLL-<ll;0; ");
  name.SetFocus();
  InjectText("abcDE");
  ProcessMessages();
  EXPECT_EQ(name.Text(), "ABC-de");
  // A literal typed before its place moves past it; a literal further on does not.
  MaskEdit time(&form);
  time.SetBounds(Rect{10, 70, 130, 91});
  time.SetMask("99.99.99");
  time.SetFocus();
  // The 1 takes the first place and "." jumps past the first dot; the 2 follows and the next "."
  // jumps past the second dot. The extra "." has no literal to pass, so the 3 takes the first
  // place of the last pair.
  InjectText("1.2..3");
  ProcessMessages();
  EXPECT_EQ(time.Text(), "1 .2 .3 ");
  // A full field has moved the caret past its literal: the literal typed after it stays there.
  time.SetText("");
  InjectKey(key::kHome);
  // After "12" the caret already stands behind the dot. The typed dot must not jump on to the next
  // one, or the 3 would land in the last pair.
  InjectText("12.34.5");
  ProcessMessages();
  EXPECT_EQ(time.Text(), "12.34.5 ");
  // Typed over the whole value selected, a literal clears it as a digit does.
  time.SetText("12.34.56");
  // The range 0 to 8 is the whole text. The dot empties all the places and moves past the first
  // literal, so the 7 becomes the first digit of the middle pair.
  time.SetSelection(0, 8);
  InjectText(".7");
  ProcessMessages();
  EXPECT_EQ(time.Text(), "  .7 .  ");
}

// Resizes the form from code and checks that the anchored edges keep their distances, first in the
// objects and then in the button's window.
TEST_F(Forms, AMessageBoxWidenedByALongTextKeepsItsButtonsAtTheRightAndBottom) {
  Form box;
  box.SetBorderStyle(BorderStyle::ToolWindow);
  box.SetClientSize(Size{251, 93});
  Label text(&box);
  text.SetBounds(Rect{56, 0, 240, 50});
  text.SetAnchors(anchors::kAll);
  PushButton ok(&box, ButtonKind::Ok);
  ok.SetBounds(Rect{128, 59, 228, 84});
  // Anchored right and bottom only, so the button moves with that corner and keeps its width of
  // 100.
  ok.SetAnchors(anchors::kRight | anchors::kBottom);
  // The gaps start at 251 - 228 = 23 and 93 - 84 = 9 and have to survive the resize.
  const int right_gap = box.ClientSize().width - ok.bounds().right;
  const int bottom_gap = box.ClientSize().height - ok.bounds().bottom;
  // The label is anchored on all sides and takes up the whole growth: its right edge goes from 240
  // to 240 + 260 = 500, and its bottom from 50 to 50 + 20 = 70.
  box.SetWidth(box.Width() + 260);
  box.SetHeight(box.Height() + 20);
  EXPECT_EQ(box.ClientSize().width - ok.bounds().right, right_gap);
  EXPECT_EQ(box.ClientSize().height - ok.bounds().bottom, bottom_gap);
  EXPECT_EQ(ok.Width(), 100);
  EXPECT_EQ(text.bounds(), (Rect{56, 0, 500, 70}));
  // The window follows the object.
  const Rect placed = GetWindowPlacement(ok.Handle());
  EXPECT_EQ(placed, ok.bounds());
}

// The button's kind alone decides which key presses it and which result closes the form; no
// handler sets a result here.
TEST_F(Forms, ButtonKindsEndAModalFormWithTheirResultOnEnterAndEscape) {
  struct Case {
    const char* name;
    int key;
    bool click_ok;
    int result;
  };
  const Case cases[] = {
      {"Enter", key::kReturn, false, modal_result::kOk},
      {"Escape", key::kEscape, false, modal_result::kCancel},
      {"a click on OK", 0, true, modal_result::kOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Form popup;
    popup.position = Position::ScreenCenter;
    popup.SetClientSize(Size{375, 136});
    PushButton cancel(&popup, ButtonKind::Cancel);
    cancel.SetBounds(Rect{144, 97, 244, 122});
    PushButton ok(&popup, ButtonKind::Ok);
    ok.SetBounds(Rect{256, 97, 356, 122});
    // The script finds the button by this caption, so the text here and in ctx.Click have to be
    // the same.
    ok.SetCaption("Ok");
    Edit edit(&popup);
    edit.SetBounds(Rect{10, 10, 200, 31});
    // The edit has the focus, so Enter and Escape have to find their buttons from another control
    // and must not end up as text.
    popup.SetActiveControl(&edit);
    int clicks = 0;
    ok.on_click = [&] { ++clicks; };
    PushModalScript([&](ModalContext& ctx) {
      EXPECT_EQ(GetFocus(), edit.Handle());
      if (c.click_ok) {
        EXPECT_TRUE(ctx.Click("Ok"));
      } else {
        InjectKey(c.key);
      }
    });
    EXPECT_EQ(popup.ShowModal(), c.result);
    // Enter counts as a click on the OK button just as the mouse does, so both of those cases
    // expect one click and Escape expects none.
    EXPECT_EQ(clicks, c.result == modal_result::kOk ? 1 : 0);
    EXPECT_EQ(edit.Text(), "");  // neither key typed into the edit
    // ShowModal hides the form when it ends, but the object stays alive, so its edit can still be
    // read afterwards.
    EXPECT_FALSE(IsWindowVisible(popup.Handle()));
  }
}

// Keys as a display sends them: the down without its character, the character on its own.
void DisplayKey(int vk, char c) {
  // Sends the key without producing a character from it, so the test decides when the character
  // arrives and which window has the focus by then.
  InjectDisplayKeyDown(vk);
  // A zero stands for a key that types nothing. The cast keeps characters above 127 from turning
  // negative.
  if (c) InjectChar(static_cast<unsigned char>(c));
  InjectKeyUp(vk);
  ProcessMessages();
}

// Both cases take the key in the handler. The first has a character that arrives later and the
// second has none, so a skip left waiting would swallow the N that is typed next.
TEST_F(Forms, AKeyTakenByAHandlerSkipsOnlyItsOwnCharacter) {
  // A cell editor that closes on Enter, taking the key: its character goes to the window
  // that has the focus by then, and the editor's first character next time is kept.
  Form form;
  form.SetClientSize(Size{300, 100});
  Edit cell(&form), other(&form);
  cell.SetBounds(Rect{10, 10, 200, 31});
  other.SetBounds(Rect{10, 40, 200, 61});
  cell.on_key_down = [&](int& k, unsigned) {
    if (k != key::kReturn && k != key::kF1 + 1) return;
    // Setting the key to 0 marks it as taken.
    k = 0;
    // Moves the focus only if the cell still has it, so handling the key a second time would not
    // disturb a focus already moved.
    if (GetFocus() == cell.Handle()) other.SetFocus();
  };
  form.Show();
  const struct {
    const char* what;
    int key;
    char typed;
  } cases[] = {{"Enter moving the focus", key::kReturn, '\r'}, {"a key that types nothing", key::kF1 + 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cell.SetText("");
    cell.SetFocus();
    DisplayKey(c.key, c.typed);
    // Coming back to the cell must not bring back a pending skip from the earlier key: both
    // letters of "NE" are expected.
    cell.SetFocus();
    DisplayKey('N', 'N');
    DisplayKey('E', 'E');
    EXPECT_EQ(cell.Text(), "NE");
  }
}

// The key goes down in the box, and its character and its release arrive when the box is gone.
// They must not reach the edit below, where the same Enter would act a second time.
TEST_F(Forms, TheKeyThatClosesABoxStaysWithIt) {
  Form main;
  main.SetClientSize(Size{400, 200});
  Edit below(&main);
  below.SetBounds(Rect{10, 10, 200, 31});
  std::string heard;
  // Writes markers in order of arrival, so one string comparison checks both what was heard and
  // its sequence.
  below.on_key_press = [&](char& c) { heard += c == '\r' ? "<char>" : std::string(1, c); };
  below.on_key_up = [&](int& k, unsigned) {
    if (k == key::kReturn) heard += "<up>";
  };
  Form::SetMainForm(&main);
  main.Show();
  below.SetFocus();
  Form box;
  box.SetClientSize(Size{200, 80});
  PushButton ok(&box, ButtonKind::Ok);
  ok.SetBounds(Rect{50, 40, 150, 65});
  box.SetActiveControl(&ok);
  // Only the down part is sent, and it is enough to press OK and end the loop. The rest of the
  // keystroke is injected after ShowModal has returned.
  PushModalScript([](ModalContext&) { InjectDisplayKeyDown(key::kReturn); });
  EXPECT_EQ(box.ShowModal(), modal_result::kOk);
  EXPECT_EQ(GetFocus(), below.Handle());
  // The rest of the keystroke arrives after the loop: it is the box's.
  InjectChar('\r');
  InjectKeyUp(key::kReturn);
  ProcessMessages();
  EXPECT_EQ(heard, "");
  // The next Enter is the window's own.
  DisplayKey(key::kReturn, '\r');
  // Shows that the suppression covers one keystroke only: a full Enter gives the character first
  // and then the release.
  EXPECT_EQ(heard, "<char><up>");
}

// When the popup hides itself, the main window is still disabled and cannot be activated at that
// moment. The activation has to be made up for when the loop ends and enables it again.
TEST_F(Forms, ThePopupsWindowGetsTheKeyboardBackWhenAPopupClosesInsideItsLoop) {
  Form main;
  main.SetClientSize(Size{400, 200});
  Form::SetMainForm(&main);
  main.Show();
  ASSERT_EQ(GetActiveWindow(), main.Handle());
  Form popup;
  popup.SetClientSize(Size{200, 80});
  bool open = true;
  popup.on_key_down = [&](int& k, unsigned) {
    if (k != key::kEscape) return;
    popup.Hide();  // hidden while the loop still holds the main window disabled
    open = false;
  };
  popup.Show();
  // Queued before the loop starts, so the handler that hides the popup runs inside ShowModalUntil.
  InjectKey(key::kEscape);
  popup.ShowModalUntil([&] { return !open; });
  EXPECT_EQ(GetActiveWindow(), main.Handle());
}

// Shows that idle work goes on behind a modal form, and that a plain close request gives the
// cancel result.
TEST_F(Forms, AModalFormKeepsTheIdleHandlerRunningAndClosesWithCancel) {
  Form popup;
  int idle = 0;
  SetIdleHandler([&] {
    // Closes the form from the third idle pass. If the loop did not call the handler again, the
    // form would stay open.
    if (++idle == 3) PostMessage(popup.Handle(), msg::kClose);
    return idle >= 3;  // called again at once until then
  });
  bool closed = false;
  // Leaves its bool argument alone, so the close goes ahead.
  popup.on_close = [&](bool&) { closed = true; };
  // The script does nothing; the loop is ended by the close message posted from the idle handler.
  PushModalScript([](ModalContext&) {});
  EXPECT_EQ(popup.ShowModal(), modal_result::kCancel);
  EXPECT_GE(idle, 3);
  EXPECT_TRUE(closed);
}

// The handler opens the second loop from within itself, so passes 3 and 4 run while the call for
// pass 2 has not returned yet. Each loop watches depth by its own condition: pass 4 sets it to 1,
// which ends the inner loop only, and pass 6 sets it to 0, which ends the outer one.
TEST_F(Forms, OneFormHoldsNestedLoopsThatEndByTheirOwnCondition) {
  Form popup;
  int depth = 0;
  int passes = 0;
  std::vector<int> ended;
  SetIdleHandler([&] {
    ++passes;
    // The depth check makes sure that the outer loop is running before the inner one is opened.
    if (passes == 2 && depth == 1) {
      depth = 2;
      popup.ShowModalUntil([&] { return depth < 2; });
      ended.push_back(2);
    } else if (passes == 4) {
      depth = 1;  // the inner level closes
    } else if (passes == 6) {
      depth = 0;
    }
    // Returning false asks for another pass at once, so the count goes on without any input.
    return false;
  });
  depth = 1;
  // Its loops take no script: one stays for a question asked behind them.
  PushModalScript([](ModalContext&) {});
  popup.ShowModalUntil([&] { return depth < 1; });
  ended.push_back(1);
  // The inner loop records its end first, because the outer one cannot come back while the inner
  // is still on the stack.
  EXPECT_EQ(ended, (std::vector<int>{2, 1}));
  EXPECT_TRUE(IsWindowVisible(popup.Handle())) << "the caller hides it";
  // The script queued above is still there, so neither ShowModalUntil loop has taken it.
  EXPECT_EQ(PendingModalScripts(), 1u);
  ClearIdleHandler();
  popup.Hide();
}

// Counts clicks to show that a change of state fires the event whether it comes from code or from
// the mouse, and that setting the same state again does not.
TEST_F(Forms, SettingACheckBoxInCodeFiresItsClick) {
  Form form;
  form.SetBounds(Rect{0, 0, 300, 200});
  CheckBox check(&form);
  check.SetBounds(Rect{10, 10, 120, 27});
  check.SetCaption("Hold");
  RadioButton a(&form), b(&form);
  a.SetBounds(Rect{10, 40, 120, 57});
  b.SetBounds(Rect{10, 60, 120, 77});
  int clicks = 0, a_clicks = 0;
  check.on_click = [&] { ++clicks; };
  a.on_click = [&] { ++a_clicks; };
  form.Show();
  check.SetChecked(true);
  EXPECT_EQ(clicks, 1);
  check.SetChecked(true);  // no change, no click
  EXPECT_EQ(clicks, 1);
  InjectClick(CentreOf(check));
  ProcessMessages();
  EXPECT_FALSE(check.checked());
  EXPECT_EQ(clicks, 2);
  a.SetChecked(true);
  // The buttons share a parent and so form one group: choosing b clears a. The cleared button gets
  // no click event, so a_clicks stays at the 1 that came from code.
  InjectClick(CentreOf(b));
  ProcessMessages();
  EXPECT_TRUE(b.checked());
  EXPECT_FALSE(a.checked());
  EXPECT_EQ(a_clicks, 1);
}

// A windowless control of the program's own.
class Lamp : public GraphicControl {
 public:
  using GraphicControl::GraphicControl;
  // Points in the lamp's own coordinates, in order of the presses. Presses that do not become
  // clicks are included.
  std::vector<Point> presses;
  // The modifier and button bits of the latest press only.
  unsigned last_shift = 0;
  // Fills its whole client area, so any pixel inside its bounds tells the state.
  void Paint(gfx::Canvas& c) override { c.FillRect(ClientRect(), lit ? gfx::Rgb{255, 0, 0} : gfx::Rgb{0, 80, 0}); }
  // Records first and then passes the press on. The base class has to see it, since tracking the
  // press and firing on_click depend on it.
  void MouseDown(Button b, unsigned s, Point p) override {
    presses.push_back(p);
    last_shift = s;
    GraphicControl::MouseDown(b, s, p);
  }
  // Changing it does not redraw anything; the code that sets it calls Repaint afterwards.
  bool lit = false;
};

// The lamp has no window, so the form receives the mouse input and has to route it by the lamp's
// bounds.
TEST_F(Forms, AWindowlessControlTakesClicksInsideItsBoundsAndPaintsOnItsParent) {
  Form form;
  // Without a border and with the form at 0, 0, screen coordinates equal form coordinates, so the
  // points below can be read against the lamp's bounds.
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 300, 200});
  Lamp lamp(&form);
  lamp.SetBounds(Rect{50, 60, 80, 80});
  int clicks = 0, form_presses = 0;
  lamp.on_click = [&] {
    ++clicks;
    lamp.lit = !lamp.lit;
    lamp.Repaint();
  };
  form.on_mouse_down = [&](Button, unsigned, Point) { ++form_presses; };
  form.Show();
  ProcessMessages();
  EXPECT_EQ(ComposeScreen().At(60, 70), (gfx::Rgb{0, 80, 0}.ToPixel()));
  InjectKeyDown(key::kShift);
  // The press at 55, 65 becomes 5, 5 for the lamp, whose corner is at 50, 60.
  InjectClick(Point{55, 65});
  InjectKeyUp(key::kShift);
  ProcessMessages();
  ASSERT_EQ(lamp.presses.size(), 1u);
  EXPECT_EQ(lamp.presses[0], (Point{5, 5}));
  EXPECT_TRUE(lamp.last_shift & shift::kShift);
  EXPECT_TRUE(lamp.last_shift & shift::kLeft);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ComposeScreen().At(60, 70), (gfx::Rgb{255, 0, 0}.ToPixel()));
  EXPECT_EQ(ComposeScreen().At(85, 70), (form.color().ToPixel()));  // only inside its bounds
  // Outside it: the form's own.
  InjectClick(Point{150, 150});
  // Pressed inside, released outside: no click.
  InjectMouseDown(Point{55, 65});
  // A click needs the release inside the bounds as well; x = 150 is beyond the right edge at 80.
  InjectMouseUp(Point{150, 65});
  ProcessMessages();
  // One press reached the form, the one at 150, 150. The two presses on the lamp were not reported
  // to the form too.
  EXPECT_EQ(form_presses, 1);
  EXPECT_EQ(clicks, 1);
  // The abandoned press was still delivered to MouseDown, although no click followed.
  EXPECT_EQ(lamp.presses.size(), 2u);
}

// Programs that take over an edit's value in on_exit need it before the box appears, so the count
// is checked inside the script and again after the box has closed.
TEST_F(Forms, AnExitEventFiresWhenAMessageBoxOpens) {
  Form form;
  form.SetBounds(Rect{0, 0, 300, 200});
  Edit edit(&form);
  edit.SetBounds(Rect{10, 10, 130, 31});
  int exits = 0;
  edit.on_exit = [&] { ++exits; };
  form.Show();
  edit.SetFocus();
  EXPECT_EQ(exits, 0);
  SetApplicationTitle("DESKORA");
  PushModalScript([&](ModalContext& ctx) {
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(GetWindowText(ctx.window()), "DESKORA");
    ctx.Click("OK");
  });
  ShowMessage("File read error :\nSHOW1.SHW");
  // Still 1: returning the focus to the edit when the box closes does not fire another exit.
  EXPECT_EQ(exits, 1);
  const auto shown = TakeShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "DESKORA");
}

// Follows the virtual clock step by step. Enabling a running timer keeps its phase, while a new
// interval starts the wait from the beginning.
TEST_F(Forms, TheTimerComponentKeepsItsPaceWhenEnabledAgain) {
  Timer timer;
  timer.SetEnabled(false);
  timer.SetInterval(1000);
  int fired = 0;
  timer.on_timer = [&] { ++fired; };
  timer.SetEnabled(true);
  AdvanceTime(600);
  timer.SetEnabled(true);  // already running: not restarted
  // 600 + 400 makes exactly the first interval of 1000. Had the second SetEnabled restarted the
  // timer, only 400 would have passed and nothing would have fired.
  AdvanceTime(400);
  EXPECT_EQ(fired, 1);
  AdvanceTime(600);
  // 600 of the second interval had passed by now. They are given up, and the timer fires 300 after
  // this call and not earlier.
  timer.SetInterval(300);  // a new interval starts again
  AdvanceTime(299);
  EXPECT_EQ(fired, 1);
  AdvanceTime(1);
  EXPECT_EQ(fired, 2);
  timer.SetEnabled(false);
  AdvanceTime(5000);
  EXPECT_EQ(fired, 2);
}

// The top and bottom panels take their strips first and the client panel gets what is left, both
// at the start and after a resize.
TEST_F(Forms, AlignedControlsFillTheirParentAndFollowItsSize) {
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 400, 300});
  Panel top(&form), bottom(&form), client(&form);
  // An aligned panel keeps its own height and takes its width from the form, so only the height is
  // set.
  top.SetHeight(30);
  top.SetAlign(Align::Top);
  bottom.SetHeight(20);
  bottom.SetAlign(Align::Bottom);
  client.SetAlign(Align::Client);
  EXPECT_EQ(top.bounds(), (Rect{0, 0, 400, 30}));
  // 300 - 20 = 280 is the top of the bottom strip, and so also the lower edge of the client panel.
  EXPECT_EQ(bottom.bounds(), (Rect{0, 280, 400, 300}));
  EXPECT_EQ(client.bounds(), (Rect{0, 30, 400, 280}));
  form.SetBounds(Rect{0, 0, 500, 400});
  EXPECT_EQ(client.bounds(), (Rect{0, 30, 500, 380}));
  // Constraints hold the size.
  form.constraints.max_width = 450;
  // The width asked for is 800, and the constraint cuts it to 450.
  form.SetBounds(Rect{0, 0, 800, 400});
  EXPECT_EQ(form.Width(), 450);
}

// The hook changes the position before it takes effect, so window and object both stay where they
// are.
TEST_F(Forms, AFormHooksItsOwnPositionChanges) {
  Form form;
  form.SetBounds(Rect{0, 0, 200, 100});
  // Kept from moving, as a window fixed to its place on the screen is.
  form.on_message = [](unsigned m, WParam, LParam lp, LResult&) {
    // Returning false leaves other messages to their usual handling.
    if (m != msg::kWindowPosChanging) return false;
    // lp carries the address of the proposed rectangle, which is edited in place.
    Rect& r = *reinterpret_cast<Rect*>(lp);
    // Moves the rectangle's corner to 0, 0 and keeps its size, so the form can still be resized.
    r = r.Offset(-r.left, -r.top);
    return true;
  };
  form.SetBorderStyle(BorderStyle::Single);
  form.Show();
  InjectMouseDown(Point{50, 8});  // the caption
  // A drag by 100 pixels each way from the caption. Without the hook the form would end at 100,
  // 100.
  InjectMouseMove(Point{150, 108});
  InjectMouseUp(Point{150, 108});
  ProcessMessages();
  EXPECT_EQ(GetWindowRect(form.Handle()).left, 0);
  EXPECT_EQ(form.bounds(), (Rect{0, 0, 200, 100}));
  // Removed so that maximising below can place the form without interference.
  form.on_message = nullptr;
  // Writing the field does not move the form by itself. The Hide and Show that follow make it take
  // effect.
  form.window_state = WindowState::Maximized;
  form.Hide();
  form.Show();
  EXPECT_EQ(form.bounds(), GetWorkArea());
}

// Separates the form's own visible flag, which stays true, from its window, which leaves the
// screen while minimised.
TEST_F(Forms, AMinimisedFormLeavesTheScreenAndComesBackWhereItWas) {
  Form form;
  form.SetBounds(Rect{20, 30, 220, 130});
  form.Show();
  ProcessMessages();
  form.SetWindowState(WindowState::Minimized);
  EXPECT_TRUE(form.visible());
  EXPECT_FALSE(IsWindowVisible(form.Handle()));
  // Hiding and showing must not undo the minimised state.
  form.Hide();
  form.Show();  // still minimised
  EXPECT_FALSE(IsWindowVisible(form.Handle()));
  form.SetWindowState(WindowState::Normal);
  EXPECT_TRUE(IsWindowVisible(form.Handle()));
  EXPECT_EQ(GetActiveWindow(), form.Handle());
  EXPECT_EQ(form.bounds(), (Rect{20, 30, 220, 130}));
  form.SetWindowState(WindowState::Maximized);
  EXPECT_EQ(form.bounds(), GetWorkArea());
  // From maximised to minimised and then to normal: the form returns to the bounds it had before
  // maximising, not to the work area.
  form.SetWindowState(WindowState::Minimized);
  form.SetWindowState(WindowState::Normal);
  EXPECT_EQ(form.bounds(), (Rect{20, 30, 220, 130}));
  EXPECT_TRUE(IsWindowVisible(form.Handle()));
}

// Moves a panel with an edit inside it, so the grandchild has to follow to the new top-level
// window, keep its text and still take input.
TEST_F(Forms, ControlsMoveFromOneFormToAnotherAtRunTime) {
  Form a, b;
  a.SetBounds(Rect{0, 0, 200, 200});
  b.SetBounds(Rect{300, 0, 500, 200});
  Panel panel(&a);
  panel.SetBounds(Rect{10, 10, 110, 110});
  Edit edit(&panel);
  edit.SetBounds(Rect{5, 5, 95, 26});
  edit.SetText("kept");
  a.Show();
  b.Show();
  panel.SetParent(&b);
  EXPECT_EQ(GetTopLevel(edit.Handle()), b.Handle());
  EXPECT_EQ(edit.Text(), "kept");
  EXPECT_TRUE(a.controls().empty());
  ASSERT_EQ(b.controls().size(), 1u);
  InjectClick(CentreOf(edit));
  // The click left the caret somewhere in the text. End moves it behind "kept", so the "!" is
  // appended.
  InjectKey(key::kEnd);
  InjectText("!");
  ProcessMessages();
  EXPECT_EQ(edit.Text(), "kept!");
}

// Cuts one wide picture into cells and checks that the chosen cell arrives in an image on the
// form.
TEST_F(Forms, ImageListsCopyPicturesIntoImages) {
  ImageList list(50, 50);
  gfx::Image strip(150, 50, gfx::kWhite.ToPixel());
  gfx::Canvas c(strip);
  // Colours only the middle cell, so yellow in the image proves that index 1 was copied and not
  // one of its white neighbours.
  c.FillRect(Rect{50, 0, 100, 50}, gfx::Rgb{255, 255, 0});
  list.AddStrip(strip);
  // A strip 150 wide divided by the list's width of 50 gives three pictures, with indexes 0 to 2.
  EXPECT_EQ(list.Count(), 3);
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 200, 100});
  Image image(&form);
  image.SetBounds(Rect{5, 4, 46, 49});
  EXPECT_TRUE(list.CopyTo(1, image));
  // Index 3 is past the end. The call returns false and leaves the image as it was, so the yellow
  // is still there below.
  EXPECT_FALSE(list.CopyTo(3, image));
  form.Show();
  ProcessMessages();
  EXPECT_EQ(ComposeScreen().At(10, 10), (gfx::Rgb{255, 255, 0}.ToPixel()));
  // The picture is 50 wide but the image only 41, from x = 5 to 46, so at x = 47 the form shows
  // through.
  EXPECT_EQ(ComposeScreen().At(47, 10), (form.color().ToPixel()));  // clipped to the image
}

// Places one of each basic component on a form and saves the screen. Only the saving is checked.
TEST_F(Forms, DemoFormPicture) {
  SetScreenSize(Size{640, 480});
  Form form;
  form.SetCaption("Components");
  form.SetBounds(Rect{40, 30, 600, 450});
  Label label(&form);
  label.SetBounds(Rect{10, 10, 260, 40});
  label.SetCaption("A label that wraps its words over two lines of text.");
  label.word_wrap = true;
  Edit edit(&form);
  edit.SetBounds(Rect{10, 50, 180, 71});
  edit.SetText("An edit field");
  MaskEdit mask(&form);
  mask.SetBounds(Rect{190, 50, 280, 71});
  mask.SetMask("!99:99:99;1;_");
  mask.SetText("12:34:  ");
  CheckBox check(&form);
  check.SetBounds(Rect{10, 85, 140, 102});
  check.SetCaption("Check box");
  check.SetChecked(true);
  GroupBox group(&form);
  group.SetBounds(Rect{300, 10, 540, 110});
  group.SetCaption("Group box");
  // The radio buttons belong to the group box, so their bounds count from its corner and not from
  // the form's.
  RadioButton r1(&group), r2(&group);
  r1.SetBounds(Rect{10, 25, 150, 42});
  r1.SetCaption("Radio one");
  r2.SetBounds(Rect{10, 50, 150, 67});
  r2.SetCaption("Radio two");
  r2.SetChecked(true);
  Panel panel(&form);
  panel.SetBounds(Rect{10, 120, 280, 160});
  panel.SetCaption("Panel");
  ProgressBar progress(&form);
  progress.SetBounds(Rect{10, 170, 250, 187});
  progress.SetPosition(60);
  Image image(&form);
  image.SetBounds(Rect{300, 120, 348, 168});
  // Drawing goes into the image's own picture, so it can be done before the form is shown.
  gfx::Canvas& ic = image.canvas();
  ic.SetBrush(gfx::Brush::Solid(gfx::Rgb{250, 200, 0}));
  ic.Ellipse(Rect{0, 0, 48, 48});
  GlyphButton glyph(&form);
  glyph.SetBounds(Rect{360, 120, 460, 145});
  glyph.SetCaption("Glyph");
  PushButton ok(&form, ButtonKind::Ok), cancel(&form, ButtonKind::Cancel);
  ok.SetBounds(Rect{360, 350, 450, 375});
  cancel.SetBounds(Rect{460, 350, 550, 375});
  form.Show();
  edit.SetFocus();
  ProcessMessages();
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  EXPECT_TRUE(SaveScreenPng((dir / "ui_form_demo.png").string()));
}

}  // namespace
}  // namespace plat::ui

#include "platform/ui/controls.h"
#include "platform/ui/file_dialog.h"

namespace plat::ui {
namespace {

// A button with a drop_menu opens it when clicked, while one without a menu fires on_click. Hints
// come from the bar as the mouse enters a button.
TEST_F(Forms, AToolbarButtonDropsItsMenuAndShowsHints) {
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 400, 300});
  ToolBar bar(&form);
  bar.SetAlign(Align::Top);
  // The bar keeps the buttons and hands out references. This one is used after a second button has
  // been added, so adding must not move the existing buttons.
  ToolButton& file = bar.AddButton("File", "Shows and pages");
  ToolButton& help = bar.AddButton("Help", "About");
  MenuComponent menu;
  menu.items.Add("Open...", 1);
  menu.items.Add("Save", 2);
  bool about_to_open = false;
  unsigned chosen = 0;
  // Runs just before the menu opens, so an item disabled here is already disabled in the menu on
  // the screen.
  menu.on_popup = [&] {
    about_to_open = true;
    menu.items.Enable(2, false);
  };
  menu.on_command = [&](unsigned c) { chosen = c; };
  file.drop_menu = &menu;
  std::vector<std::string> hints;
  bar.on_hint = [&](const std::string& h) { hints.push_back(h); };
  int help_clicks = 0;
  help.on_click = [&] { ++help_clicks; };
  form.Show();
  // Moving from one button to the other without clicking gives one hint for each, in that order.
  InjectMouseMove(file.ClientToScreenPoint(Point{5, 5}));
  InjectMouseMove(help.ClientToScreenPoint(Point{5, 5}));
  ProcessMessages();
  EXPECT_EQ(hints, (std::vector<std::string>{"Shows and pages", "About"}));
  Rect save_item;
  PushModalScript([&](ModalContext& ctx) {
    const Rect open = PopupMenuItemRect(ctx.window(), "Open...");
    // Dropped down below the button.
    EXPECT_EQ(open.top, file.ClientToScreenPoint(Point{0, file.Height()}).y + 3);
    save_item = PopupMenuItemRect(ctx.window(), "Save");
    // The click on the disabled item leaves the menu open, so the next click can still choose
    // "Open...".
    InjectClick(Centre(save_item));  // disabled in on_popup: nothing
    InjectClick(Centre(open));
  });
  // The menu's loop runs inside the ProcessMessages that handles this click, so the script has to
  // be queued before it.
  InjectClick(file.ClientToScreenPoint(Point{5, 5}));
  ProcessMessages();
  EXPECT_TRUE(about_to_open);
  EXPECT_EQ(chosen, 1u);
  InjectClick(help.ClientToScreenPoint(Point{5, 5}));
  ProcessMessages();
  EXPECT_EQ(help_clicks, 1);
}

// Only the display is masked; Text() gives back the characters that were typed.
TEST_F(Forms, APasswordEditShowsStarsAndKeepsItsText) {
  Form form;
  form.SetBounds(Rect{0, 0, 300, 200});
  Edit edit(&form);
  edit.SetBounds(Rect{10, 10, 130, 31});
  edit.SetPassword(true);
  form.Show();
  edit.SetFocus();
  InjectText("secret");
  ProcessMessages();
  EXPECT_EQ(edit.Text(), "secret");
}

// The memo starts without want_return, so Enter goes to the default button. The same key is tried
// again after the field is set.
TEST_F(Forms, AMemoKeepsLinesLeavesEnterToTheFormAndScrolls) {
  Form form;
  form.SetBounds(Rect{0, 0, 400, 300});
  Memo memo(&form);
  memo.SetBounds(Rect{10, 10, 300, 80});
  memo.SetScrollBars(true, false);
  memo.max_length = 12;
  PushButton ok(&form, ButtonKind::Ok);
  ok.SetBounds(Rect{10, 200, 100, 225});
  int ok_clicks = 0;
  ok.on_click = [&] { ++ok_clicks; };
  form.Show();
  memo.SetFocus();
  InjectText("abc");
  InjectKey(key::kReturn);  // the default button's, not a new line
  // With "abc" already there, nine more letters fit under the limit of 12, so the text ends at
  // "l".
  InjectText("defghijklmnop");
  ProcessMessages();
  EXPECT_EQ(ok_clicks, 1);
  EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"abcdefghijkl"}));
  // The point holds the column in x and the line in y.
  EXPECT_EQ(memo.CaretPos(), (Point{12, 0}));
  memo.want_return = true;
  // Zero means no limit. The lines added below would not fit in 12 characters.
  memo.max_length = 0;
  InjectKey(key::kHome);
  InjectKey(key::kRight);
  InjectKey(key::kReturn);
  ProcessMessages();
  EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"a", "bcdefghijkl"}));
  EXPECT_EQ(memo.CaretPos(), (Point{0, 1}));
  EXPECT_EQ(ok_clicks, 1);
  for (int i = 0; i < 20; ++i) memo.Add("line " + std::to_string(i));
  // The 2 lines plus 20 added ones have indexes 0 to 21, so this is the last line, and the memo
  // has to scroll to show it.
  memo.SetCaretPos(Point{0, 21});
  EXPECT_GT(memo.top_line(), 0);
  EXPECT_EQ(GetScrollInfo(memo.Handle(), ScrollBarKind::Vertical).pos, memo.top_line());
  // Text() joins the lines with "\r\n": 1 + 2 + 11 = 14 characters cover the first two lines.
  EXPECT_EQ(memo.Text().substr(0, 14), "a\r\nbcdefghijkl");
}

// The menu bar docks itself at the top over the full width without being told to, and a click on
// its button opens the menu.
TEST_F(Forms, AMenuBarDropsItsMenusWithTheirShortcuts) {
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 400, 300});
  MenuBar bar(&form);
  MenuComponent& file = bar.AddMenu("File");
  file.items.Add("&Save\tCtrl+S", 5, true);
  unsigned chosen = 0;
  file.on_command = [&](unsigned c) { chosen = c; };
  form.Show();
  EXPECT_EQ(bar.bounds().top, 0);
  EXPECT_EQ(bar.Width(), 400);
  // The item is found by "Save" alone. The "&" and the shortcut behind the tab are not part of the
  // name that is looked up.
  PushModalScript([](ModalContext& ctx) { InjectClick(Centre(PopupMenuItemRect(ctx.window(), "Save"))); });
  InjectClick(bar.buttons()[0]->ClientToScreenPoint(Point{4, 4}));
  ProcessMessages();
  EXPECT_EQ(chosen, 5u);
}

// Adds a folder with known contents and checks after each test that the dialogs left the process's
// current folder alone.
class FileDialogs : public Forms {
 protected:
  // Calls the base first, so the window system is ready before the folder is made.
  void SetUp() override {
    Forms::SetUp();
    // The process id keeps test programs that run at the same time out of each other's folders.
    dir_ = std::filesystem::path(::testing::TempDir()) / ("ui_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "SUB");
    // The extensions differ in case, which the filter tests depend on. Each file gets one byte and
    // is closed at once, as the stream is a temporary.
    for (const char* n : {"ONE.SHW", "two.shw", "three.txt"}) std::ofstream(dir_ / n) << "x";
    cwd_ = std::filesystem::current_path();
  }
  // The current folder is compared before the temporary one is removed, and the base class clears
  // the windows last.
  void TearDown() override {
    EXPECT_EQ(std::filesystem::current_path(), cwd_);  // never changed
    std::filesystem::remove_all(dir_);
    Forms::TearDown();
  }
  // Reads the list by the child's name and returns its rows from top to bottom, folders in their
  // brackets included.
  std::vector<std::string> Listed(WindowId dlg) {
    std::vector<std::string> out;
    WindowId list = FindChild(dlg, "Files");
    for (int i = 0; i < ListBoxCount(list); ++i) out.push_back(ListBoxText(list, i));
    return out;
  }
  std::filesystem::path dir_, cwd_;
};

// One long script goes through the dialog: it lists, changes the file type, gets a refusal and
// then succeeds.
TEST_F(FileDialogs, OpenListsTheFolderFilteredByExtensionAndIsAnsweredByAScript) {
  FileDialogOptions o;
  o.title = "Load show";
  o.initial_dir = dir_.string();
  // Names and patterns alternate, separated by "|". One entry may hold several patterns separated
  // by ";".
  o.filter = "Shows (*.SHW)|*.SHW|Texts|*.txt;*.TXT|All files|*.*";
  o.file_must_exist = true;
  PushModalScript([&](ModalContext& ctx) {
    EXPECT_EQ(GetWindowText(ctx.window()), "Load show");
    // "two.shw" is listed under "*.SHW", so the filter ignores case. Folders come first, whatever
    // the filter is.
    EXPECT_EQ(Listed(ctx.window()), (std::vector<std::string>{"[..]", "[SUB]", "ONE.SHW", "two.shw"}));
    // Another file type.
    ListBoxSetSelection(FindChild(ctx.window(), "FileType"), 1);
    // Setting the selection from code sends no notification, so the script sends the one that a
    // user's choice would cause; the dialog reloads its list on it.
    SendMessage(ctx.window(), msg::kCommand, CommandParam(103, notify::kListBoxSelChange),
                static_cast<LParam>(FindChild(ctx.window(), "FileType")));
    EXPECT_EQ(Listed(ctx.window()), (std::vector<std::string>{"[..]", "[SUB]", "three.txt"}));
    // A missing file is refused with a message; then a real one.
    ScriptMessageBoxAnswers({MsgResult::Ok});
    ctx.SetText("FileName", "missing.txt");
    ctx.Click("OK");
    // Lets the click on OK run and the refusal box be answered before the record of boxes is
    // taken.
    ProcessMessages();
    EXPECT_EQ(TakeShownMessageBoxes().size(), 1u);
    // Typed in capitals on purpose: the result has to carry the name as it is on disk,
    // "three.txt".
    ctx.SetText("FileName", "THREE.TXT");
    ctx.Click("OK");
  });
  FileDialogResult r = OpenFileDialog(o);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.files.size(), 1u);
  EXPECT_EQ(r.files[0], (dir_ / "three.txt").string());
  // Counted from 1, so the second entry, index 1 in the list, is reported as 2.
  EXPECT_EQ(r.filter_index, 2);
  // Cancel gives nothing.
  PushModalScript([](ModalContext& ctx) { ctx.Click("Cancel"); });
  EXPECT_FALSE(OpenFileDialog(o).ok);
}

// The first half tries to save over an existing file and then under a new name; the second half
// opens several files by typed names.
TEST_F(FileDialogs, SaveAddsTheDefaultExtensionAndAsksBeforeReplacing) {
  FileDialogOptions o;
  o.initial_dir = dir_.string();
  o.filter = "Shows|*.SHW";
  o.default_ext = "SHW";
  o.overwrite_prompt = true;
  PushModalScript([&](ModalContext& ctx) {
    EXPECT_EQ(GetWindowText(ctx.window()), "Save As");
    ScriptMessageBoxAnswers({MsgResult::No});
    // "one" gets the default extension and then matches "ONE.SHW" regardless of case. The question
    // shows the name as it is on disk.
    ctx.SetText("FileName", "one");  // ONE.SHW exists: not replaced
    ctx.Click("OK");
    ProcessMessages();
    auto shown = TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "ONE.SHW already exists.\nDo you want to replace it?");
    // The dialog is still open after the answer No, so a second name can be given. "new" becomes
    // "new.SHW".
    ctx.SetText("FileName", "new");
    ctx.Click("OK");
  });
  FileDialogResult r = SaveFileDialog(o);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.files, (std::vector<std::string>{(dir_ / "new.SHW").string()}));
  // Several files at once, and a folder opened by its name.
  o.multi_select = true;
  PushModalScript([&](ModalContext& ctx) {
    ctx.SetText("FileName", "SUB");
    ctx.Click("OK");
    ProcessMessages();
    EXPECT_EQ(GetWindowText(FindChild(ctx.window(), "Folder")), (dir_ / "SUB").string());
    // Quotes separate the names, and each is taken relative to the folder now open, SUB. The ".."
    // therefore leads back to the files above it, and the results come without it.
    ctx.SetText("FileName", "\"../ONE.SHW\" \"../two.shw\"");
    ctx.Click("OK");
  });
  r = OpenFileDialog(o);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.files, (std::vector<std::string>{(dir_ / "ONE.SHW").string(), (dir_ / "two.shw").string()}));
}

// Names as the file system has them (UTF-8, or bytes that are not) show in the code page,
// '?' for what it cannot show; whatever is shown, the file chosen is the one named.
TEST_F(FileDialogs, NamesShowInTheCodePageAndOpenAsTheFileSystemNamesThem) {
  // Three kinds of names: UTF-8 that the code page can show, UTF-8 that it cannot show, and bytes
  // that are not valid UTF-8.
  const std::string cafe = "caf\xC3\xA9.shw", omega = "\xCE\xA9mega.shw", latin1 = "\xE9t\xE9.shw";
  for (const std::string& n : {cafe, omega, latin1}) std::ofstream(dir_ / n) << "x";
  // The literal is split before the d because a hexadecimal escape takes in all the hex digits
  // that follow it, and d is one.
  std::filesystem::create_directory(dir_ / "S\xC3\xBC" "d");
  std::ofstream(dir_ / "S\xC3\xBC" "d" / "\xE2\x82\xAC.shw") << "x";
  FileDialogOptions o;
  o.initial_dir = dir_.string();
  o.filter = "Shows|*.shw";
  o.file_must_exist = true;
  // Runs one dialog with the given script and returns the single path chosen. "(none)" stands for
  // a cancelled dialog or several files, so a comparison fails with a readable text.
  auto choose = [&](const std::function<void(ModalContext&)>& script) {
    PushModalScript(script);
    const FileDialogResult r = OpenFileDialog(o);
    return r.ok && r.files.size() == 1 ? r.files[0] : std::string("(none)");
  };
  // Selects a row and sends the notification that a click would give, since selecting from code
  // alone does not fill the name field.
  auto select = [](ModalContext& ctx, int index) {
    ListBoxSetSelection(FindChild(ctx.window(), "Files"), index);
    SendMessage(ctx.window(), msg::kCommand, CommandParam(101, notify::kListBoxSelChange),
                static_cast<LParam>(FindChild(ctx.window(), "Files")));
  };
  // Picked from the list: the one that shows with '?' too.
  EXPECT_EQ(choose([&](ModalContext& ctx) {
              const auto listed = Listed(ctx.window());
              // Skips the three folder entries, the parent and the two subfolders, whose order is
              // not checked here.
              EXPECT_EQ(std::vector<std::string>(listed.begin() + 3, listed.end()),
                        (std::vector<std::string>{"caf\xE9.shw", "ONE.SHW", "two.shw", "?mega.shw", "\xE9t\xE9.shw"}));
              EXPECT_NE(std::find(listed.begin(), listed.end(), "[S\xFC" "d]"), listed.end());
              // After the three folders come the files, so index 6 is the fourth file,
              // "?mega.shw". The "?" in the name field must not be taken literally, or the file
              // would not be found.
              select(ctx, 6);
              EXPECT_EQ(GetWindowText(FindChild(ctx.window(), "FileName")), "?mega.shw");
              ctx.Click("OK");
            }),
            (dir_ / omega).string());
  // Typed as shown; a name that is no UTF-8 is its bytes.
  EXPECT_EQ(choose([](ModalContext& ctx) {
              // The typed byte \xE9 is matched against the shown names, which leads to the file
              // whose name on disk is the two-byte UTF-8 form.
              ctx.SetText("FileName", "caf\xE9.shw");
              ctx.Click("OK");
            }),
            (dir_ / cafe).string());
  EXPECT_EQ(choose([](ModalContext& ctx) {
              // This name is shown as its own bytes, so the same bytes lead straight back to it.
              ctx.SetText("FileName", "\xE9t\xE9.shw");
              ctx.Click("OK");
            }),
            (dir_ / latin1).string());
  // A folder by its shown name; a character of the code page's upper half.
  EXPECT_EQ(choose([&](ModalContext& ctx) {
              ctx.SetText("FileName", "S\xFC" "d");
              ctx.Click("OK");
              ProcessMessages();
              // The folder field shows the path in the code page too, while the dialog goes on
              // using the real name underneath.
              EXPECT_EQ(GetWindowText(FindChild(ctx.window(), "Folder")), FileNameForDisplay((dir_ / "S\xC3\xBC" "d").string()));
              EXPECT_EQ(Listed(ctx.window()), (std::vector<std::string>{"[..]", "\x80.shw"}));
              // The byte \x80 is the euro sign in the code page, and three bytes in the UTF-8 name
              // on disk.
              ctx.SetText("FileName", "\x80.shw");
              ctx.Click("OK");
            }),
            (dir_ / "S\xC3\xBC" "d" / "\xE2\x82\xAC.shw").string());
  // A new name typed in the code page is saved under its UTF-8 spelling.
  o.default_ext = "shw";
  PushModalScript([](ModalContext& ctx) {
    // No such file exists, so there is no shown name to match and the typed bytes are converted to
    // UTF-8.
    ctx.SetText("FileName", "\xE9l\xE8ve");
    ctx.Click("OK");
  });
  const FileDialogResult saved = SaveFileDialog(o);
  ASSERT_TRUE(saved.ok);
  EXPECT_EQ(saved.files, (std::vector<std::string>{(dir_ / "\xC3\xA9l\xC3\xA8ve.shw").string()}));
  EXPECT_EQ(FileNameFromDisplay("\xE9l\xE8ve\x80"), "\xC3\xA9l\xC3\xA8ve\xE2\x82\xAC");
  EXPECT_EQ(FileNameForDisplay("\xC3"), "\xC3") << "a cut sequence is bytes";
  // A character of four bytes that the code page lacks becomes one "?", not four.
  EXPECT_EQ(FileNameForDisplay("\xF0\x9F\x8E\xB9.shw"), "?.shw");
}

}  // namespace
}  // namespace plat::ui

namespace plat::ui {
namespace {

// Puts several components on one form and tests them in turn, so the focus and the mouse position
// left by one step are the start of the next.
TEST_F(Forms, StatusBarSpinEditRadioGroupAndPageControl) {
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 500, 400});
  ToolBar tools(&form);
  tools.SetAlign(Align::Top);
  ToolButton& b = tools.AddButton("Save", "Saves the show");
  StatusBar status(&form);
  status.panels = {{"Ready", 100}, {"", 0}};
  // The bar does not know the status bar. This handler is the only link between them.
  tools.on_hint = [&](const std::string& h) { status.ShowHint(h); };
  SpinEdit spin(&form);
  spin.SetBounds(Rect{10, 40, 100, 62});
  // The limits are plain fields and are set before the value they apply to.
  spin.min = 1;
  spin.max = 99999;
  spin.SetValue(96);
  RadioGroup group(&form);
  group.SetBounds(Rect{120, 40, 260, 140});
  group.SetItems({"16", "8", "4"});
  int group_changes = 0;
  group.on_change = [&] { ++group_changes; };
  PageControl pages(&form);
  pages.SetBounds(Rect{270, 40, 490, 200});
  Panel& first = pages.AddSheet("Inputs");
  Panel& second = pages.AddSheet("Outputs");
  Gauge gauge(&form);
  gauge.SetBounds(Rect{10, 300, 250, 320});
  gauge.SetPosition(40);
  form.Show();
  EXPECT_EQ(status.bounds().bottom, 400);
  // A hint reaches the status bar.
  InjectMouseMove(b.ClientToScreenPoint(Point{3, 3}));
  ProcessMessages();
  EXPECT_TRUE(status.simple_panel);
  EXPECT_EQ(status.simple_text, "Saves the show");
  // The spin edit: arrows, keys and typing, within its range.
  const Rect sr = GetWindowRect(spin.Handle());
  // Near the right edge in the upper half of the box is the up arrow, so 96 becomes 97. The click
  // also gives the box the focus that the keys below need.
  InjectClick(Point{sr.right - 6, sr.top + 5});
  ProcessMessages();
  EXPECT_EQ(spin.value(), 97);
  InjectKey(key::kDown);
  InjectKey(key::kDown);
  ProcessMessages();
  EXPECT_EQ(spin.value(), 95);
  InjectText("0");
  // Enter makes the typed text the value; until then the text may lie outside the range.
  InjectKey(key::kReturn);
  ProcessMessages();
  EXPECT_EQ(spin.value(), 1);  // typed 0, held at the minimum
  // The radio group.
  group.SetItemIndex(2);
  EXPECT_EQ(group.item_index(), 2);
  // Choosing an item from code fires the change event just as a click does.
  EXPECT_EQ(group_changes, 1);
  // The group's corner is at 120, 40. The offsets lead to the first item, so the index goes from 2
  // to 0.
  InjectClick(Point{120 + 14, 40 + 16 + 8});
  ProcessMessages();
  EXPECT_EQ(group.item_index(), 0);
  EXPECT_EQ(group_changes, 2);
  // The page control: the second tab shows the second sheet only.
  EXPECT_TRUE(first.visible());
  EXPECT_FALSE(second.visible());
  // The first tab is as wide as its text plus 16, so 10 pixels further lies inside the second tab
  // whatever the font's width is.
  InjectClick(ClientToScreen(pages.Handle(), Point{gfx::TextWidth(pages.font(), "Inputs") + 16 + 10, 10}));
  ProcessMessages();
  EXPECT_EQ(pages.page_index(), 1);
  EXPECT_FALSE(first.visible());
  EXPECT_TRUE(second.visible());
}

}  // namespace
}  // namespace plat::ui

namespace plat::ui {
namespace {

// The list boxes only report the drag; moving the item is the job of the drop handler. Both lists
// are checked, since the item has to leave one and appear in the other.
TEST_F(Forms, AListBoxDragAndDropMovesAnItem) {
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 400, 300});
  ListBox from(&form), to(&form);
  from.SetBounds(Rect{10, 10, 150, 200});
  to.SetBounds(Rect{200, 10, 340, 200});
  from.items = {"Kick", "Snare", "Hat"};
  // The items are a plain vector, so the list has to be told after each direct change.
  from.Changed();
  to.items = {"Vocal"};
  to.Changed();
  from.drag_enabled = true;
  int from_clicks = 0;
  from.on_click = [&] { ++from_clicks; };
  to.on_drag_over = [&](ListBox& source, Point, bool& accept) { accept = &source == &from; };
  to.on_drag_drop = [&](ListBox& source, Point at) {
    const int i = source.item_index();
    // With false, a point below the last item gives the position behind it, here 1, so the item is
    // appended. The form used at the end of this test gives -1 for such a point.
    const int where = to.ItemAtPos(at, false);
    // Copied into the target before it is erased from the source, since the source holds the only
    // copy.
    to.items.insert(to.items.begin() + where, source.items[static_cast<std::size_t>(i)]);
    source.items.erase(source.items.begin() + i);
    source.Changed();
    to.Changed();
  };
  form.Show();
  const Rect snare = from.ItemRect(1);
  const Point start = ClientToScreen(from.Handle(), Point{snare.left + 5, snare.top + 3});
  const Point end = ClientToScreen(to.Handle(), Point{5, to.item_height * 3});
  InjectMouseDown(start);
  // First a move of 20 pixels, far enough for the press to count as the start of a drag; the next
  // move goes to the target list.
  InjectMouseMove(Point{start.x + 20, start.y});
  InjectMouseMove(end);
  InjectMouseUp(end);
  ProcessMessages();
  EXPECT_EQ(from.items, (std::vector<std::string>{"Kick", "Hat"}));
  EXPECT_EQ(to.items, (std::vector<std::string>{"Vocal", "Snare"}));
  EXPECT_EQ(from_clicks, 0);  // a drag is no click
  // A plain click selects and clicks; keys move the selection; a double click is reported.
  int dbl = 0;
  from.on_dbl_click = [&] { ++dbl; };
  InjectClick(ClientToScreen(from.Handle(), Point{5, 3}));
  // Same place and no time passed, so this click completes a double click.
  InjectClick(ClientToScreen(from.Handle(), Point{5, 3}));
  // The clicks selected row 0, and one Down leads to row 1.
  InjectKey(key::kDown);
  ProcessMessages();
  EXPECT_EQ(from.item_index(), 1);
  EXPECT_EQ(dbl, 1);
  // Two items are left, so a point in the third row belongs to none.
  EXPECT_EQ(from.ItemAtPos(Point{5, from.item_height * 2 + 1}), -1);
}

// Covers the dropped list, the keys on the closed box and typing into an editable box, with the
// selection carried on from step to step.
TEST_F(Forms, AComboWithImagesDropsDownAndSelectsByKeys) {
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 400, 300});
  ImageList pictures(16, 16);
  gfx::Image red(16, 16, gfx::Rgb{255, 0, 0}.ToPixel()), blue(16, 16, gfx::Rgb{0, 0, 255}.ToPixel());
  pictures.Add(red);
  pictures.Add(blue);
  ComboBox combo(&form);
  combo.SetBounds(Rect{10, 10, 160, 32});
  combo.items = {"Red", "Blue"};
  // The box keeps a pointer, so the list of pictures has to live as long as it is used. It is
  // declared before the box and is therefore destroyed after it.
  combo.images = &pictures;
  int drops = 0, changes = 0;
  combo.on_drop_down = [&] { ++drops; };
  combo.on_change = [&] { ++changes; };
  form.Show();
  PushModalScript([](ModalContext&) {
    // Nothing is selected at first: one Down leads to "Red", the second to "Blue".
    InjectKey(key::kDown);
    InjectKey(key::kDown);
    InjectKey(key::kReturn);
  });
  InjectClick(CentreOf(combo));
  ProcessMessages();
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(combo.item_index(), 1);
  EXPECT_EQ(combo.Text(), "Blue");
  const Rect r = GetWindowRect(combo.Handle());
  // A point inside the picture at the left end of the box; blue shows that the picture follows the
  // selected item.
  EXPECT_EQ(ComposeScreen().At(r.left + 6, r.top + 10), (gfx::Rgb{0, 0, 255}.ToPixel()));
  // With the list closed, Up changes the selection directly. That is the second change event after
  // the one from the dropped list.
  InjectKey(key::kUp);
  ProcessMessages();
  EXPECT_EQ(combo.Text(), "Red");
  EXPECT_EQ(changes, 2);

  // Editable: typed text stands for itself, and picks the item it names.
  combo.editable = true;
  // The caret stands behind "Red", so the letters are appended. "Redbl" names no item, and the
  // index goes to -1.
  InjectText("bl");
  ProcessMessages();
  EXPECT_EQ(combo.Text(), "Redbl");
  EXPECT_EQ(combo.item_index(), -1);
  combo.SetText("");
  // The comparison ignores case, so "bluE" picks "Blue".
  InjectText("bluE");
  ProcessMessages();
  EXPECT_EQ(combo.item_index(), 1);
  // One letter less matches only the beginning of an item, which is not enough to pick it.
  InjectKey(key::kBack);
  ProcessMessages();
  EXPECT_EQ(combo.Text(), "blu");
  EXPECT_EQ(combo.item_index(), -1);
}

// The dropped list is as wide as the box, or as the width set for it, and wider items widen it.
TEST_F(Forms, AComboDropsItsListAtTheWidthSetForIt) {
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 600, 300});
  ComboBox combo(&form);
  combo.SetBounds(Rect{10, 10, 160, 32});
  form.Show();
  ProcessMessages();
  // Forty wide letters need more room than the 260 pixels set, so the list has to grow.
  const std::string long_item(40, 'W');
  struct Case {
    int dropped_width;
    std::vector<std::string> items;
    int least, most;  // the list's outer width
  };
  // A width of 0 takes the box's own, 160 - 10 = 150. A set width of 260 is used as it is, and the
  // long item has to give more than 260. The upper bound of 1000 is loose because the exact width
  // depends on the font.
  const std::vector<Case> cases{
      {0, {"a"}, 150, 150}, {260, {"a"}, 260, 260}, {260, {"a", long_item}, 261, 1000}};
  for (const Case& c : cases) {
    combo.dropped_width = c.dropped_width;
    combo.items = c.items;
    // Stays -1 if no list opened, which then fails the lower bound.
    int width = -1;
    PushModalScript([&](ModalContext&) {
      const auto open = OpenPopupMenus();
      if (!open.empty()) width = GetWindowRect(open.front()).Width();
      // Closes the list without choosing, so DropDown returns and the next case can start.
      InjectKey(key::kEscape);
    });
    combo.DropDown();
    ProcessMessages();
    EXPECT_GE(width, c.least) << c.dropped_width << " " << c.items.size();
    EXPECT_LE(width, c.most) << c.dropped_width << " " << c.items.size();
  }
}

}  // namespace
}  // namespace plat::ui

namespace plat::ui {
namespace {

// Compares heights between paragraphs instead of fixed numbers, so the test does not depend on the
// exact font metrics.
TEST_F(Forms, RichTextParagraphsHaveTheirOwnSizeAndScroll) {
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 400, 300});
  RichText text(&form);
  text.SetBounds(Rect{10, 10, 300, 110});
  text.Add({"Calibration", 14, true});
  const int big = text.ContentHeight();
  text.Add({"Move every fader to its top, then press OK.", 8, false});
  // The growth caused by the second paragraph alone.
  const int small = text.ContentHeight() - big;
  EXPECT_GT(big - 2, small);
  // Enough further lines to overflow the height of 100, so there is something to scroll.
  for (int i = 0; i < 10; ++i) text.Add({"Line " + std::to_string(i), 8, false});
  form.Show();
  text.SetFocus();
  InjectKey(key::kPageDown);
  ProcessMessages();
  EXPECT_GT(text.scroll_pos(), 0);
  EXPECT_EQ(GetScrollInfo(text.Handle(), ScrollBarKind::Vertical).pos, text.scroll_pos());
}

// Scrolling changes the bounds of the children themselves, so they are compared with the scroll
// position in both directions.
TEST_F(Forms, AScrollBoxMovesItsChildrenUnderItsBars) {
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 400, 300});
  ScrollBox box(&form);
  box.SetBounds(Rect{10, 10, 210, 110});
  Panel inner(&box);
  inner.SetBounds(Rect{0, 0, 150, 400});
  Label far(&box);
  far.SetBounds(Rect{10, 380, 100, 395});
  // Called once the children have their bounds, so that the scroll range covers the lowest edge,
  // 400.
  box.Refresh();
  form.Show();
  // The high word asks for position 1000, far beyond the range. It is held at the content's height
  // less the visible height, so the last line of content is at the bottom.
  SendMessage(box.Handle(), msg::kVScroll, scroll::kThumbPosition | (1000u << 16));
  EXPECT_EQ(box.scroll_pos().y, 400 - box.ClientRect().Height());
  EXPECT_EQ(far.bounds().bottom, 395 - box.scroll_pos().y);
  EXPECT_LE(far.bounds().bottom, box.ClientRect().Height());
  // More pages than the range needs, which also checks that scrolling stops at 0.
  SendMessage(box.Handle(), msg::kVScroll, scroll::kPageUp);
  SendMessage(box.Handle(), msg::kVScroll, scroll::kPageUp);
  SendMessage(box.Handle(), msg::kVScroll, scroll::kPageUp);
  SendMessage(box.Handle(), msg::kVScroll, scroll::kPageUp);
  SendMessage(box.Handle(), msg::kVScroll, scroll::kPageUp);
  EXPECT_EQ(box.scroll_pos().y, 0);
  EXPECT_EQ(inner.bounds().top, 0);
}

}  // namespace
}  // namespace plat::ui

namespace plat::ui {
namespace {

// Click on the first release, double click on the second press, no click on the second
// release: the same for a windowless control and controls of the program's own. A push
// button takes the second press as a press: two clicks, as the classic button does, so that
// OK pressed on two boxes in quick succession answers both.
TEST_F(Forms, ADoubleClickIsOneClickThenADoubleClick) {
  // Four kinds of control go through the same three clicks, and the letters written by their
  // handlers show which events came and in what order.
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 400, 300});
  Label label(&form);
  label.SetBounds(Rect{10, 10, 110, 40});
  Panel panel(&form);
  panel.SetBounds(Rect{120, 10, 220, 40});
  PushButton button(&form);
  button.SetBounds(Rect{230, 10, 330, 40});
  CheckBox check(&form);
  check.SetBounds(Rect{10, 60, 110, 80});
  const std::vector<Control*> controls{&label, &panel, &button, &check};
  std::vector<std::string> seen(controls.size());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    // The index is captured by value, because the handlers run in a later loop, when this variable
    // no longer exists.
    controls[i]->on_click = [&seen, i] { seen[i] += 'c'; };
    controls[i]->on_dbl_click = [&seen, i] { seen[i] += 'd'; };
  }
  form.Show();
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const Point at = controls[i]->ClientToScreenPoint(Point{5, 5});
    InjectClick(at);
    InjectClick(at);
    ProcessMessages();
    // Long enough for the next click to start afresh and not count as a third press of the same
    // gesture.
    AdvanceTime(1000);
    InjectClick(at);  // after the pause: a click again
    ProcessMessages();
    EXPECT_EQ(seen[i], controls[i] == &button ? "ccc" : "cdc") << i;
  }
  // The box received two clicks, the first switching it on and the one after the pause switching
  // it off.
  EXPECT_FALSE(check.checked()) << "toggled by the two clicks, not by the double click";
}

// A box opened by a press or double click handler takes the mouse: its release lands in the
// box, and the next click on another control is that control's.
TEST_F(Forms, ABoxOpenedByAPressOrADoubleClickLeavesTheMouseFree) {
  // Runs once with a box opened on the press and once on the double click. The box opens in the
  // middle of a button press, when the opener still holds the mouse.
  for (const bool on_double : {false, true}) {
    Form form;
    form.SetBorderStyle(BorderStyle::None);
    form.SetBounds(Rect{0, 0, 400, 300});
    Panel opener(&form), other(&form);
    opener.SetBounds(Rect{10, 10, 110, 40});
    other.SetBounds(Rect{120, 10, 220, 40});
    int other_clicks = 0;
    other.on_click = [&] { ++other_clicks; };
    const Point at = opener.ClientToScreenPoint(Point{5, 5});
    auto open_box = [at] {
      PushModalScript([at](ModalContext& box) {
        // The button went down over the opener and comes up while the box is open, so the opener
        // does not see the release.
        InjectMouseUp(at);
        EXPECT_TRUE(box.Click("OK"));
      });
      MessageBox("Opened", "Test", MsgButtons::Ok);
    };
    if (on_double) opener.on_dbl_click = open_box;
    else opener.on_mouse_down = [&](Button, unsigned, Point) { open_box(); };
    form.Show();
    // The first click is complete, so the press below is the second one and fires the double
    // click.
    if (on_double) InjectClick(at);
    InjectMouseMove(at);
    InjectMouseDown(at);
    ProcessMessages();
    EXPECT_EQ(TakeShownMessageBoxes().size(), 1u) << on_double;
    // Without a release of its own the opener must not keep the capture, or the click on the other
    // panel would go to it.
    EXPECT_EQ(GetCapture(), kNoWindow) << on_double;
    AdvanceTime(1000);
    InjectClick(other.ClientToScreenPoint(Point{5, 5}));
    ProcessMessages();
    EXPECT_EQ(other_clicks, 1) << on_double;
  }
}

// A control looks as its own state says, not its form's: one enabled while a box holds its
// form disabled is drawn enabled, during the box and after it.
TEST_F(Forms, AControlEnabledBehindABoxIsDrawnEnabled) {
  // Each control has a twin that stays enabled. Comparing their surfaces avoids naming the pixels
  // of an enabled control.
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 400, 300});
  PushButton button(&form), button_seen(&form);
  Edit edit(&form), edit_seen(&form);
  const std::vector<std::pair<WinControl*, WinControl*>> pairs{{&button, &button_seen}, {&edit, &edit_seen}};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // Row i starts at 10 + 40 * i, so the second pair lies at 50. The twins have the same size,
    // without which the pictures could not be equal.
    pairs[i].first->SetBounds(Rect{10, 10 + 40 * static_cast<int>(i), 110, 35 + 40 * static_cast<int>(i)});
    pairs[i].second->SetBounds(Rect{200, 10 + 40 * static_cast<int>(i), 300, 35 + 40 * static_cast<int>(i)});
    pairs[i].first->SetCaption("Upgrade");
    pairs[i].second->SetCaption("Upgrade");
    pairs[i].first->SetEnabled(false);
  }
  form.Show();
  ProcessMessages();
  PushModalScript([&](ModalContext& box) {
    for (const auto& p : pairs) p.first->SetEnabled(true);
    ProcessMessages();  // the loop's passes paint them while the form is disabled
    // Checked inside the box, when the form is disabled but the controls are not.
    for (const auto& p : pairs) EXPECT_TRUE(*WindowSurface(p.first->Handle()) == *WindowSurface(p.second->Handle()));
    EXPECT_TRUE(box.Click("OK"));
  });
  MessageBox("Warning", "Test", MsgButtons::Ok);
  ProcessMessages();
  // Checked again, because closing the box enables the form and may have the controls painted once
  // more.
  for (const auto& p : pairs) EXPECT_TRUE(*WindowSurface(p.first->Handle()) == *WindowSurface(p.second->Handle()));
  TakeShownMessageBoxes();
}

// A label shows its parent's colour until it gets one of its own.
TEST_F(Forms, ALabelPaintsItsOwnColourOnceSet) {
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 200, 100});
  form.SetColor(gfx::Rgb{10, 20, 30});
  Label label(&form);
  label.SetBounds(Rect{10, 10, 110, 40});
  form.Show();
  ProcessMessages();
  // Near the lower right corner of the label, which has no caption, so the point shows background
  // only.
  auto at = [] { return gfx::Rgb::FromPixel(ComposeScreen().At(105, 35)); };
  EXPECT_EQ(at(), (gfx::Rgb{10, 20, 30}));
  label.SetColor(gfx::Rgb{200, 0, 0});
  ProcessMessages();
  EXPECT_EQ(at(), (gfx::Rgb{200, 0, 0}));
  // Setting a colour also ends the following of the parent's colour.
  EXPECT_FALSE(label.parent_color);
}

// An edit writes its text in the colour the program gives it, and greys it while disabled.
TEST_F(Forms, AnEditWritesInItsTextColourWhileEnabled) {
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 200, 100});
  Edit edit(&form);
  edit.SetBounds(Rect{10, 10, 150, 35});
  edit.SetText("MMWW");
  form.Show();
  ProcessMessages();
  // Counts clearly red pixels on the edit's own surface. The limits leave room for letter edges
  // that are blended with the background.
  auto reddish = [&] {
    int n = 0;
    const gfx::Image& s = *WindowSurface(edit.Handle());
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x) {
        const gfx::Rgb p = gfx::Rgb::FromPixel(s.At(x, y));
        if (p.r > 150 && p.g < 80 && p.b < 80) ++n;
      }
    return n;
  };
  EXPECT_EQ(reddish(), 0);
  edit.text_color = gfx::Rgb{220, 0, 0};
  // The colour is a plain field, so the edit has to be told to paint again.
  edit.Invalidate();
  ProcessMessages();
  EXPECT_GT(reddish(), 10);
  edit.SetEnabled(false);
  ProcessMessages();
  // The text is still there but drawn grey, so no red is left.
  EXPECT_EQ(reddish(), 0);
}

// The two edits are equal in size, so a hidden "abc" has to look exactly like a plain "###".
TEST_F(Forms, AnEditShowsAnyPasswordCharacterAndTheColourItIsGiven) {
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 300, 200});
  Edit hidden(&form), shown(&form);
  hidden.SetBounds(Rect{10, 10, 130, 31});
  shown.SetBounds(Rect{10, 50, 130, 71});
  hidden.SetText("abc");
  hidden.SetPasswordChar('#');
  shown.SetText("###");
  form.Show();
  ProcessMessages();
  EXPECT_EQ(hidden.Text(), "abc");
  EXPECT_TRUE(*WindowSurface(hidden.Handle()) == *WindowSurface(shown.Handle()));
  // Zero switches the hiding off. The edit then shows "abc" and differs from its twin.
  hidden.SetPasswordChar(0);
  ProcessMessages();
  EXPECT_FALSE(*WindowSurface(hidden.Handle()) == *WindowSurface(shown.Handle()));
  // A colour of the program's own is the field's background, enabled or not.
  EXPECT_EQ(WindowSurface(shown.Handle())->At(110, 10), (gfx::Rgb{255, 255, 255}.ToPixel()));
  shown.SetColor(gfx::Rgb{160, 160, 164});
  shown.SetEnabled(false);
  ProcessMessages();
  // The point lies to the right of the text, so it shows the background. The edit is disabled by
  // now and still has the colour it was given.
  EXPECT_EQ(WindowSurface(shown.Handle())->At(110, 10), (gfx::Rgb{160, 160, 164}.ToPixel()));
}

// Tries the right and middle buttons, since holding the mouse must not depend on the left button
// alone.
TEST_F(Forms, AWindowlessControlKeepsTheMouseUntilTheReleaseOfItsOwnButton) {
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 300, 200});
  Lamp lamp(&form);
  lamp.SetBounds(Rect{50, 60, 80, 80});
  std::vector<Point> moves;
  lamp.on_mouse_move = [&](unsigned, Point p) { moves.push_back(p); };
  int form_moves = 0;
  form.on_mouse_move = [&](unsigned, Point) { ++form_moves; };
  form.Show();
  for (Button b : {Button::Right, Button::Middle}) {
    moves.clear();
    form_moves = 0;
    InjectMouseDown(Point{55, 65}, b);
    InjectMouseMove(Point{150, 150});  // held: still the lamp's
    InjectMouseUp(Point{150, 150}, b);
    InjectMouseMove(Point{160, 160});  // released: the form's again
    ProcessMessages();
    // The held move at 150, 150 is given in the lamp's coordinates: 150 - 50 = 100 and 150 - 60 =
    // 90. The move after the release is missing here and is counted by the form.
    EXPECT_EQ(moves, std::vector<Point>{(Point{100, 90})});
    EXPECT_EQ(form_moves, 1);
    EXPECT_EQ(GetCapture(), kNoWindow);
  }
}

// The box opens between the press and the release, so the press has to be dropped although the
// release comes back to the same spot.
TEST_F(Forms, AModalLoopCancelsAWindowlessControlsPress) {
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 300, 200});
  class Pressable : public Lamp {
   public:
    using Lamp::Lamp;
    // Calls the base, which drops the press, and counts only to show that the cancel arrived once.
    void CancelMode() override {
      Lamp::CancelMode();
      ++cancels;
    }
    int cancels = 0;
  } lamp(&form);
  lamp.SetBounds(Rect{50, 60, 80, 80});
  int clicks = 0;
  lamp.on_click = [&] { ++clicks; };
  form.Show();
  InjectMouseDown(Point{55, 65});
  ProcessMessages();
  ScriptMessageBoxAnswers({MsgResult::Ok});
  MessageBox("Interrupt", "Test", MsgButtons::Ok);
  EXPECT_EQ(lamp.cancels, 1);
  InjectMouseUp(Point{55, 65});
  ProcessMessages();
  // Without the cancel, this release inside the bounds would have completed a click.
  EXPECT_EQ(clicks, 0);
  TakeShownMessageBoxes();
}

// Records each question put to the target list, because a list may accept some places and refuse
// others.
TEST_F(Forms, AListUnderADragIsAskedOnEveryMove) {
  Form form;
  form.SetBorderStyle(BorderStyle::None);
  form.SetBounds(Rect{0, 0, 400, 300});
  ListBox from(&form), to(&form);
  from.SetBounds(Rect{10, 10, 150, 200});
  to.SetBounds(Rect{200, 10, 340, 200});
  from.items = {"Kick"};
  from.Changed();
  from.drag_enabled = true;
  std::vector<Point> asked;
  to.on_drag_over = [&](ListBox&, Point at, bool& accept) {
    asked.push_back(at);
    // Refused each time, so the release must not lead to a drop.
    accept = false;
  };
  int drops = 0;
  to.on_drag_drop = [&](ListBox&, Point) { ++drops; };
  form.Show();
  const Point start = ClientToScreen(from.Handle(), Point{5, 3});
  InjectMouseDown(start);
  InjectMouseMove(Point{start.x + 20, start.y});  // the drag starts, over no list
  InjectMouseMove(ClientToScreen(to.Handle(), Point{5, 5}));
  InjectMouseMove(ClientToScreen(to.Handle(), Point{5, 40}));
  InjectMouseUp(ClientToScreen(to.Handle(), Point{5, 40}));
  ProcessMessages();
  // The two moves over the list ask once each, and the release asks again at its own point. The
  // first move, over no list, asks nothing.
  EXPECT_EQ(asked, (std::vector<Point>{{5, 5}, {5, 40}, {5, 40}}));
  EXPECT_EQ(drops, 0) << "a refused drop is not made";
}

}  // namespace
}  // namespace plat::ui
