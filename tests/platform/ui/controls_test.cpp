// Standard controls, dialogs, window scroll bars, popup menus and the plain message box,
// driven by injected input on the headless screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box_script.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "tests/platform/ui/wait_probe.h"

namespace plat::ui {
namespace {

// Exercises dialogs, edits, list boxes, menus, scroll bars and message boxes by injecting mouse
// and key input and then checking window state, notifications and pixels of the composed screen. A
// call such as DialogBox or TrackPopupMenu blocks until its loop ends, so a test queues the input
// for it with PushModalScript beforehand; modeless windows are pumped with ProcessMessages before
// a result is read. The dialog tests share three globals: TestDialogProc passes the init message
// to g_init, logs commands in g_seen and hands other messages to g_handle, and Count tallies the
// log. The fixture empties these globals and resets the window system around each test.
Point Centre(const Rect& r) { return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
Point CentreOf(WindowId w) { return Centre(GetWindowRect(w)); }

// A dialog whose procedure is a test's lambda.
struct Seen {
  // Holds kCommand in each entry, because TestDialogProc records no other message.
  unsigned message;
  int id;
  // The notification code that Count compares, for example notify::kEditChange.
  int code;
};
// Grows in order of arrival until cleared. A test that counts in several phases clears it between
// them, or expects running totals.
std::vector<Seen> g_seen;
// Runs while DialogBox or CreateDialog is still creating the dialog, so the controls it makes
// exist before the loop starts. It may be empty.
std::function<void(WindowId)> g_init;
// Its result becomes the dialog procedure's result. When it is empty the procedure answers 0,
// which leaves the message to the dialog's own handling.
std::function<LResult(WindowId, unsigned, WParam, LParam)> g_handle;

// Takes the init message first and returns early, so g_handle is not asked about it. A command is
// logged and then still offered to g_handle, which lets one test both count notifications and act
// on them.
LResult TestDialogProc(WindowId dlg, unsigned m, WParam wp, LParam lp) {
  if (m == msg::kInitDialog) {
    if (g_init) g_init(dlg);
    return 1;
  }
  // Logged before g_handle runs, so a handler that ends the dialog or claims the command does not
  // change the counts.
  if (m == msg::kCommand) g_seen.push_back(Seen{m, CommandId(wp), CommandCode(wp)});
  if (g_handle) return g_handle(dlg, m, wp, lp);
  return 0;
}

// Gives each test an empty window system, an empty command log and a clock that moves on request.
class Controls : public ::testing::Test {
 protected:
  // With the virtual clock, double-click times depend on AdvanceTime and not on how fast the
  // machine runs the test. The handlers start empty, so a test that sets none gets a dialog with
  // default behaviour.
  void SetUp() override {
    ResetWindowSystem();
    g_seen.clear();
    g_init = nullptr;
    g_handle = nullptr;
    UseVirtualClock(true);
    // A stall reported by the window system becomes a failure with its description. ADD_FAILURE is
    // not fatal, so the test body carries on after it.
    SetStallHandler([](const std::string& what) { ADD_FAILURE() << what; });
  }
  // The lambdas captured locals of the finished test by reference, so they are dropped here and
  // cannot be called by a dialog of the next test.
  void TearDown() override {
    ResetWindowSystem();
    g_init = nullptr;
    g_handle = nullptr;
  }

  // Adds the child and visible styles to whatever the caller passes in extra. The id is what
  // arrives in command messages, so it has to match the id given to Count.
  static WindowId Make(WindowId parent, const char* cls, std::string text, Rect r, int id, unsigned extra = 0) {
    return CreateWindow(CreateParams{cls, std::move(text), style::kChild | style::kVisible | extra, r, parent, 0, id});
  }

  // Each comparison adds 0 or 1. With entries {10, change}, {10, focus} and {11, change} in the
  // log, asking for id 10 and the change code gives 1.
  static int Count(int id, int code) {
    int n = 0;
    for (const auto& s : g_seen) n += s.id == id && s.code == code;
    return n;
  }

  // Leaves the placement at the template's defaults. A test that needs a known place sets centered
  // to false and gives a position itself.
  DialogTemplate Template(std::string caption = "Test", Size size = Size{300, 200}) {
    DialogTemplate t;
    t.caption = std::move(caption);
    t.size = size;
    return t;
  }
};

// The script runs inside DialogBox's loop and stores the texts in locals, which are compared after
// the dialog has ended and its edit is gone.
TEST_F(Controls, AnEditInADialogTakesTypedTextSelectsARangeAndNotifiesEachChange) {
  WindowId edit = kNoWindow;
  g_init = [&](WindowId dlg) {
    edit = Make(dlg, kEditClass, "ab", Rect{10, 10, 150, 27}, 10, style::kClientEdge);
    EditSetMargins(edit, 2, 2);
  };
  std::string typed, selected_then_replaced;
  PushModalScript([&](ModalContext& ctx) {
    // Lets the focus change reach the edit before its selection is read.
    ProcessMessages();
    // The focus went to the edit with its text selected: typing replaces it.
    int a = -1, b = -1;
    // Both values start at -1, so a call that fills in nothing fails the checks for 0 and 2.
    EditGetSelection(edit, &a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 2);
    ctx.Type("1.5");
    ProcessMessages();
    typed = GetWindowText(edit);
    // The range 1 to 2 covers the "." of "1.5". Back removes it and leaves "15", End puts the
    // caret behind the 5, Shift+Left selects the 5, and typing 9 replaces it, giving "19".
    EditSetSelection(edit, 1, 2);
    InjectKey(key::kBack);
    InjectKey(key::kEnd);
    // Shift goes down and up separately so that it is held during the Left key. Without it Left
    // would only move the caret, and the 9 would be inserted instead of replacing the 5.
    InjectKeyDown(key::kShift);
    InjectKey(key::kLeft);
    InjectKeyUp(key::kShift);
    InjectText("9");
    ProcessMessages();
    selected_then_replaced = GetWindowText(edit);
    ctx.End(kIdOk);
  });
  EXPECT_EQ(DialogBox(Template(), kNoWindow, TestDialogProc, 0), kIdOk);
  EXPECT_EQ(typed, "1.5");
  EXPECT_EQ(selected_then_replaced, "19");
  // "1", ".", "5" typed over "ab", Back over ".", then "5" replaced by "9".
  EXPECT_EQ(Count(10, notify::kEditChange), 5);
  // The dialog gave the edit the focus by itself and no later step took it away, so there is one
  // focus notification.
  EXPECT_EQ(Count(10, notify::kEditSetFocus), 1);
}

// Checks the colours by a pixel of the composed screen, because the parent supplies them while the
// edit is painting and no getter is involved.
TEST_F(Controls, AnEditAsksItsParentForColoursAndKeepsItsLimit) {
  WindowId edit = kNoWindow;
  g_init = [&](WindowId dlg) {
    edit = Make(dlg, kEditClass, "", Rect{10, 10, 150, 27}, 10, style::kStaticEdge);
    // Typing "abcdef" against a limit of 3 keeps the first three letters and drops the rest.
    EditSetLimit(edit, 3);
  };
  g_handle = [&](WindowId, unsigned m, WParam wp, LParam lp) -> LResult {
    // The message carries the asking control in lp and the address of a ControlColors in wp, to be
    // filled in place. Returning 1 tells the edit to use it; 0 leaves other controls with their
    // own colours.
    if (m != msg::kCtlColorEdit || static_cast<WindowId>(lp) != edit) return 0;
    *reinterpret_cast<ControlColors*>(wp) = ControlColors{gfx::Rgb{255, 255, 0}, gfx::Rgb{0, 0, 128}};
    return 1;
  };
  PushModalScript([&](ModalContext& ctx) {
    ctx.Type("abcdef");
    ProcessMessages();
    EXPECT_EQ(GetWindowText(edit), "abc");
    const Rect r = GetWindowRect(edit);
    // Four pixels in from the bottom right corner lies inside the border and well clear of the
    // short text "abc", so it shows the background, the second colour of the pair.
    EXPECT_EQ(ComposeScreen().At(r.right - 4, r.bottom - 4), (gfx::Rgb{0, 0, 128}.ToPixel()));
    ctx.End(kIdOk);
  });
  DialogBox(Template(), kNoWindow, TestDialogProc, 0);
}

// Uses a modeless dialog, so the test pumps the messages itself and can check the counts after
// each group of inputs.
TEST_F(Controls, ANotifyingListBoxReportsSelectionChangesFromClicksAndArrowKeys) {
  WindowId list = kNoWindow;
  g_init = [&](WindowId dlg) {
    list = Make(dlg, kListBoxClass, "", Rect{10, 10, 110, 70}, 61,
                style::kStaticEdge | style::kVScroll | control_style::kListBoxNotify);
    // Adds "64" first and "1" last, so index i holds the number 64 - i; index 60, for example,
    // holds "4".
    for (int n = 64; n >= 1; --n) ListBoxAddString(list, std::to_string(n));
    ListBoxSetSelection(list, 60);  // set in code: no notification
  };
  WindowId dlg = CreateDialog(Template(), kNoWindow, TestDialogProc, 0);
  ASSERT_NE(dlg, kNoWindow);
  ProcessMessages();
  EXPECT_EQ(ListBoxSelection(list), 60);
  EXPECT_EQ(Count(61, notify::kListBoxSelChange), 0);
  // The selection was scrolled into view; click the first visible row.
  const int top = static_cast<int>(SendMessage(list, msg::kListBoxGetTopIndex));
  // The list is too short for its 64 rows, so it must have scrolled for row 60 to show. The first
  // visible row can then be no later than 60.
  EXPECT_LE(top, 60);
  // Half an item height down is the middle of the first visible row, so the click selects index
  // top.
  const Point corner = ClientToScreen(list, Point{5, ListBoxItemHeight(list) / 2});
  InjectClick(corner);
  ProcessMessages();
  EXPECT_EQ(ListBoxSelection(list), top);
  EXPECT_EQ(Count(61, notify::kListBoxSelChange), 1);
  // The selection goes top, top + 1, top + 2, top + 1. That is three more changes after the
  // click's one, hence 4 below.
  InjectKey(key::kDown);
  InjectKey(key::kDown);
  InjectKey(key::kUp);
  ProcessMessages();
  EXPECT_EQ(ListBoxSelection(list), top + 1);
  EXPECT_EQ(Count(61, notify::kListBoxSelChange), 4);
  EXPECT_EQ(ListBoxText(list, top + 1), std::to_string(64 - top - 1));
  // Clicking the same row again changes nothing; a double click is reported.
  g_seen.clear();
  // One and a half item heights down is the middle of the second visible row, index top + 1, which
  // the keys left selected.
  const Point second = ClientToScreen(list, Point{5, ListBoxItemHeight(list) * 3 / 2});
  InjectClick(second);
  // The clock has not moved since the first click, so this one completes a double click.
  InjectClick(second);
  ProcessMessages();
  EXPECT_EQ(Count(61, notify::kListBoxSelChange), 0);
  EXPECT_EQ(Count(61, notify::kListBoxDblClk), 1);
  // The scroll bar follows the list.
  const ScrollInfo si = GetScrollInfo(list, ScrollBarKind::Vertical);
  // The range runs over item indexes, so 64 strings give a maximum of 63.
  EXPECT_EQ(si.max, 63);
  // Rows top to top + 2 were in view already, so the keys moved the selection without scrolling
  // the list.
  EXPECT_EQ(si.pos, top);
  DestroyWindow(dlg);
}

// Runs five ways of leaving the same dialog and compares the value that DialogBox returns for
// each.
TEST_F(Controls, EnterPressesTheDefaultButtonAndEscapeCancels) {
  struct Case {
    const char* name;
    std::function<void(ModalContext&)> act;
    int result;
  };
  std::vector<Case> cases = {
      {"Enter in the edit presses the default button",
       [](ModalContext&) { InjectKey(key::kReturn); }, 7},
      {"Escape cancels", [](ModalContext&) { InjectKey(key::kEscape); }, kIdCancel},
      {"Enter on a focused other button presses that one",
       [](ModalContext& ctx) {
         InjectKey(key::kTab);  // edit -> Apply
         InjectKey(key::kReturn);
         (void)ctx;
       },
       3},
      {"the close box cancels", [](ModalContext& ctx) { ctx.Close(); }, kIdCancel},
      {"a click on the default button", [](ModalContext& ctx) { EXPECT_TRUE(ctx.Click("OK")); }, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is shared by the passes, and the check at the end of each pass expects no edit
    // changes since this point.
    g_seen.clear();
    WindowId edit = kNoWindow;
    g_init = [&](WindowId dlg) {
      edit = Make(dlg, kEditClass, "", Rect{10, 10, 150, 27}, 10, style::kClientEdge);
      Make(dlg, kButtonClass, "Apply", Rect{10, 40, 80, 63}, 3);
      // The default button has id 7 and not kIdOk, so a result of 7 shows that Enter went to the
      // button marked by its style and not to a fixed OK id.
      Make(dlg, kButtonClass, "OK", Rect{90, 40, 160, 63}, 7, control_style::kDefPushButton);
      Make(dlg, kButtonClass, "Cancel", Rect{170, 40, 240, 63}, kIdCancel);
    };
    // Ends the dialog for ids 7 and 3 only. Cancel is left unhandled on purpose: Escape and the
    // close box have to end the dialog with kIdCancel without help from the procedure.
    g_handle = [](WindowId dlg, unsigned m, WParam wp, LParam) -> LResult {
      if (m == msg::kCommand && (CommandId(wp) == 7 || CommandId(wp) == 3)) {
        EndDialog(dlg, CommandId(wp));
        return 1;
      }
      return 0;
    };
    PushModalScript([&](ModalContext& ctx) {
      ProcessMessages();
      // The Tab case counts on starting at the edit, since one Tab from there has to reach Apply.
      EXPECT_EQ(GetFocus(), edit);
      c.act(ctx);
    });
    EXPECT_EQ(DialogBox(Template(), kNoWindow, TestDialogProc, 0), c.result);
    // Enter and Escape never reach the edit as text.
    EXPECT_EQ(Count(10, notify::kEditChange), 0);
  }
}

// The made vector keeps the three tab stops in creation order: 0 and 1 are the edits, 2 is the
// button. The label is left out, so the expected index can be read straight from the number of
// Tabs.
TEST_F(Controls, TabMovesBetweenControlsInCreationOrderAndSelectsEditText) {
  std::vector<WindowId> made;
  g_init = [&](WindowId dlg) {
    made.push_back(Make(dlg, kEditClass, "one", Rect{10, 10, 150, 27}, 10));
    Make(dlg, kStaticClass, "label", Rect{10, 30, 150, 45}, 99);  // never a stop
    made.push_back(Make(dlg, kEditClass, "two", Rect{10, 50, 150, 67}, 11));
    made.push_back(Make(dlg, kButtonClass, "OK", Rect{10, 80, 80, 103}, kIdOk));
  };
  WindowId dlg = CreateDialog(Template(), kNoWindow, TestDialogProc, 0);
  ASSERT_NE(dlg, kNoWindow);
  ProcessMessages();
  EXPECT_EQ(GetFocus(), made[0]);
  InjectKey(key::kTab);
  ProcessMessages();
  EXPECT_EQ(GetFocus(), made[1]);
  int a, b;
  EditGetSelection(made[1], &a, &b);
  // Tab selected the whole of "two", which is three characters.
  EXPECT_EQ(b - a, 3);
  // From the second edit, the first Tab reaches the button and the next one wraps round to the
  // first edit.
  InjectKey(key::kTab);
  InjectKey(key::kTab);
  ProcessMessages();
  EXPECT_EQ(GetFocus(), made[0]);
  // Going backwards from the first stop wraps to the last one, the button.
  InjectKeyDown(key::kShift);
  InjectKey(key::kTab);
  InjectKeyUp(key::kShift);
  ProcessMessages();
  EXPECT_EQ(GetFocus(), made[2]);
  EXPECT_EQ(GetWindowText(made[0]), "one");  // no tab typed
  DestroyWindow(dlg);
}

// A cell editor opened by a double click, as the play list's: the press that ends the
// operator's gesture lands on the open editor. Within the double-click time and on the same
// spot it is the third press of a triple click and keeps the text selected, so that what is
// typed replaces it; later or elsewhere it places the caret.
TEST_F(Controls, APressRightAfterTheDoubleClickThatOpenedAnEditKeepsItsTextSelected) {
  // Static so that the window procedure, a lambda without captures, can reach it. It outlives a
  // pass of the loop, so each pass resets it.
  static WindowId opened = kNoWindow;
  const auto opener = [](WindowId w, unsigned m, WParam wp, LParam lp) -> LResult {
    // The check of opened keeps a later double click from creating a second editor over the first.
    if (m == msg::kLButtonDblClk && opened == kNoWindow) {
      opened = CreateWindow(CreateParams{kEditClass, "PAGE2", style::kChild | style::kVisible,
                                         Rect{0, 0, 200, 20}, w, 0, 10});
      SetFocus(opened);
      // The range 0 to -1 selects the whole text, the state that the third press has to keep or
      // give up.
      EditSetSelection(opened, 0, -1);
      return 0;
    }
    return DefaultWindowProc(w, m, wp, lp);
  };
  // The procedure acts on kLButtonDblClk, so the class asks for double clicks.
  ASSERT_TRUE(RegisterWindowClass(WindowClass{"Opener", opener, class_style::kDoubleClicks}));
  const struct {
    const char* name;
    int wait_ms;   // from the double click to the third press
    int moved_x;   // how far the third press lies from it
    bool replaces;  // what is typed replaces the text (else it goes in at the caret)
  } cases[] = {
      {"the gesture's third press", 0, 0, true},
      {"a press a little aside", 0, 3, true},
      {"a press after the double-click time", 600, 0, false},
      {"a press elsewhere", 0, 12, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    opened = kNoWindow;
    // The window is 200 by 20 pixels without a border and the editor gets the same size, so the
    // third press lands on the editor wherever the cases move it.
    const WindowId top = CreateWindow(CreateParams{"Opener", "top", style::kVisible, Rect{100, 100, 300, 120}, kNoWindow, 0});
    const Point at{112, 110};
    // A click, and the double click 150 ms later: its first press opens the editor.
    InjectClick(at);
    ProcessMessages();
    // Short enough for the next click to count as the second half of a double click.
    AdvanceTime(150);
    InjectClick(at);
    ProcessMessages();
    ASSERT_NE(opened, kNoWindow);
    AdvanceTime(c.wait_ms);
    // The limits are tested in time and in distance: 3 pixels aside still belongs to the gesture,
    // while 12 pixels aside or 600 ms later does not.
    InjectClick(Point{at.x + c.moved_x, at.y});
    InjectText("CHO");
    ProcessMessages();
    const std::string text = GetWindowText(opened);
    // A replaced text is exactly "CHO". Otherwise the five letters of "PAGE2" stay and three are
    // added, which makes 8, and "CHO" must not stand at the front, since the press put the caret
    // further in.
    if (c.replaces) EXPECT_EQ(text, "CHO");
    else EXPECT_TRUE(text.size() == 8 && text.find("CHO") != std::string::npos && text.find("CHO") > 0) << text;
    DestroyWindow(top);
  }
}

// Two edits, one in the owner and one in the dialog, show by their texts which window the typing
// reached.
TEST_F(Controls, AModelessDialogStaysOpenWhileItsOwnerWorks) {
  WindowClass owner_class{"OwnerForm", DefaultWindowProc, 0};
  ASSERT_TRUE(RegisterWindowClass(owner_class));
  WindowId owner = CreateWindow(CreateParams{"OwnerForm", "Owner", style::kCaption | style::kVisible,
                                             Rect{0, 0, 400, 300}, kNoWindow, 0});
  WindowId owner_edit = Make(owner, kEditClass, "", Rect{10, 10, 150, 27}, 5);
  int idle_passes = 0;
  SetIdleHandler([&] {
    ++idle_passes;
    return true;
  });
  WindowId edit = kNoWindow;
  g_init = [&](WindowId dlg) { edit = Make(dlg, kEditClass, "", Rect{10, 10, 150, 27}, 10); };
  DialogTemplate t = Template("Precision");
  t.style = style::kPopup | style::kCaption | style::kToolWindow;
  t.centered = false;
  // The owner ends at x = 400 and the dialog starts at 450, so neither covers the other and a
  // click at the centre of either edit hits it.
  t.position = Point{450, 50};
  WindowId dlg = CreateDialog(t, owner, TestDialogProc, 0);
  ASSERT_NE(dlg, kNoWindow);
  EXPECT_FALSE(InModalLoop());
  EXPECT_TRUE(IsWindowEnabled(owner));
  // Opening the dialog activates it even though the owner stays enabled. Clicking the owner's edit
  // then has to bring the activation back for the typing to land there.
  EXPECT_EQ(GetActiveWindow(), dlg);
  // The owner takes clicks and typing while the dialog stays.
  InjectClick(CentreOf(owner_edit));
  InjectText("owner");
  ProcessMessages();
  EXPECT_EQ(GetWindowText(owner_edit), "owner");
  EXPECT_TRUE(IsWindowVisible(dlg));
  InjectClick(CentreOf(edit));
  InjectText("popup");
  ProcessMessages();
  EXPECT_EQ(GetWindowText(edit), "popup");
  // Escape in a modeless dialog ends it.
  InjectKey(key::kEscape);
  ProcessMessages();
  EXPECT_FALSE(IsWindow(dlg));
  EXPECT_TRUE(IsWindow(owner));
  // The main loop runs its idle handler throughout.
  PostMessage(owner, msg::kUser);
  // Replaces the counting handler by one that also calls Terminate, so that Run below comes back
  // after its first idle pass.
  SetIdleHandler([&] {
    ++idle_passes;
    Terminate();
    return true;
  });
  // Written with its namespace because the test class inherits a member called Run from Google
  // Test, which a plain call in this body would find first.
  plat::ui::Run();
  EXPECT_GT(idle_passes, 0);
}

// The click on OK comes from the probe and not from a script, so it arrives only after the loop
// has gone through its idle pass and started to wait.
TEST_F(Controls, AModalDialogRunsTheIdleHandlerThenWaits) {
  int idle_passes = 0;
  SetIdleHandler([&] {
    ++idle_passes;
    return true;
  });
  WindowId ok = kNoWindow;
  // No g_handle is set, so the dialog's own handling of kIdOk ends it and supplies the result.
  g_init = [&](WindowId dlg) { ok = Make(dlg, kButtonClass, "OK", Rect{10, 10, 80, 33}, kIdOk); };
  // Pressed once the dialog's loop has run out of work and waits.
  WaitProbe probe([&] { InjectClick(CentreOf(ok)); });
  EXPECT_EQ(DialogBox(Template(), kNoWindow, TestDialogProc, 0), kIdOk);
  EXPECT_EQ(probe.waits(), 1);
  EXPECT_EQ(idle_passes, 1);  // the main loop goes on behind it, once before the wait
}

// Covers both ways of opening. DialogBox still hands back the value given to EndDialog, here 42,
// without needing a script, while CreateDialog has no window left to return and gives kNoWindow.
TEST_F(Controls, ADialogEndedInItsInitMessageNeverShows) {
  g_init = [](WindowId dlg) { EndDialog(dlg, 42); };
  EXPECT_EQ(DialogBox(Template(), kNoWindow, TestDialogProc, 0), 42);
  EXPECT_EQ(PendingModalScripts(), 0u);
  g_init = [](WindowId dlg) { EndDialog(dlg, 1); };
  EXPECT_EQ(CreateDialog(Template(), kNoWindow, TestDialogProc, 0), kNoWindow);
  EXPECT_TRUE(GetTopLevelWindows().empty());
}

// ---- Popup menus ----

PopupMenu SampleMenu() {
  PopupMenu sub;
  sub.Add("Linear", 31);
  // The third argument sets the check mark, and a fourth one, as used for "Paste", says whether
  // the item is enabled.
  sub.Add("Exponential", 32, true);
  PopupMenu m;
  m.Add("&Copy\tCtrl+C", 10);
  m.Add("Paste", 11, false, false);
  // The separator takes an index of its own, so "Mode" stands at index 4 of the items.
  m.AddSeparator();
  m.Add("Adjust", 12, true);
  m.AddSubmenu("Mode", sub);
  return m;
}

// Each case queues the input for one run of TrackPopupMenu and compares the command it returns, 0
// meaning that nothing was chosen. The menu is built once and reused by the runs.
TEST_F(Controls, ATrackedMenuReturnsTheCommandClickedAndNothingForAClickOutside) {
  WindowClass owner_class{"OwnerForm", DefaultWindowProc, 0};
  ASSERT_TRUE(RegisterWindowClass(owner_class));
  WindowId owner = CreateWindow(CreateParams{"OwnerForm", "Owner", style::kVisible, Rect{0, 0, 400, 300}, kNoWindow, 0});
  const PopupMenu menu = SampleMenu();
  struct Case {
    const char* name;
    std::function<void(ModalContext&)> act;
    unsigned result;
  };
  std::vector<Case> cases = {
      {"an item", [](ModalContext& ctx) { InjectClick(Centre(PopupMenuItemRect(ctx.window(), "Adjust"))); }, 12},
      {"outside", [](ModalContext&) { InjectClick(Point{700, 500}); }, 0},
      {"a disabled item, then outside",
       [](ModalContext& ctx) {
         // A click on a disabled item neither chooses it nor closes the menu, so a second click
         // outside is needed to end the loop.
         InjectClick(Centre(PopupMenuItemRect(ctx.window(), "Paste")));
         InjectClick(Point{700, 500});
       },
       0},
      {"a submenu item",
       [](ModalContext& ctx) {
         // Resting the mouse on "Mode" opens its submenu, but only once the move is processed.
         // Without the ProcessMessages that follows, the list of open menus would still have one
         // entry.
         InjectMouseMove(Centre(PopupMenuItemRect(ctx.window(), "Mode")));
         ProcessMessages();
         auto open = OpenPopupMenus();
         // In a lambda ASSERT_EQ returns from the lambda only. It protects the use of open[1]
         // below; the test itself goes on.
         ASSERT_EQ(open.size(), 2u);
         InjectClick(Centre(PopupMenuItemRect(open[1], "Linear")));
       },
       31},
      {"keys", [](ModalContext&) { InjectKey(key::kDown); InjectKey(key::kReturn); }, 10},
      {"escape", [](ModalContext&) { InjectKey(key::kEscape); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PushModalScript(c.act);
    EXPECT_EQ(TrackPopupMenu(menu, Point{100, 100}, owner), c.result);
    EXPECT_TRUE(OpenPopupMenus().empty());
    // The owner is disabled while the menu is tracked and has to be usable again after each way of
    // closing it.
    EXPECT_TRUE(IsWindowEnabled(owner));
  }
  // A command can also come to the owner as a posted command message.
  unsigned posted = 0;
  // The hook only watches: it notes the command id and returns false for each message.
  SetMessageHook([&](Message& m) {
    if (m.message == msg::kCommand) posted = static_cast<unsigned>(CommandId(m.w));
    return false;
  });
  PushModalScript([](ModalContext& ctx) { InjectClick(Centre(PopupMenuItemRect(ctx.window(), "Copy"))); });
  // With kPostCommand the call still returns the command, and the same id is posted to the owner
  // as well. The posted copy is seen only after the ProcessMessages below.
  EXPECT_EQ(TrackPopupMenu(menu, Point{100, 100}, owner, track_flags::kPostCommand), 10u);
  ProcessMessages();
  EXPECT_EQ(posted, 10u);
  // An empty menu returns 0 at once, so no script is queued for it.
  EXPECT_EQ(TrackPopupMenu(PopupMenu{}, Point{0, 0}, owner), 0u);
}

// Opening a menu in the middle of a drag must end the drag, or the owner would go on holding the
// mouse that the menu needs.
TEST_F(Controls, ATrackedMenuSendsCancelModeToTheWindowHoldingTheCapture) {
  // Static so that the captureless procedure can count in it. The separate assignment resets it
  // when the test is run again in the same process, because the initialiser runs once.
  static int cancels = 0;
  cancels = 0;
  WindowClass c{"Dragger", [](WindowId w, unsigned m, WParam wp, LParam lp) -> LResult {
                  if (m == msg::kCancelMode) ++cancels;
                  return DefaultWindowProc(w, m, wp, lp);
                }, 0};
  ASSERT_TRUE(RegisterWindowClass(c));
  WindowId owner = CreateWindow(CreateParams{"Dragger", "Owner", style::kVisible, Rect{0, 0, 400, 300}, kNoWindow, 0});
  SetCapture(owner);  // a drag in progress
  PushModalScript([](ModalContext&) { InjectKey(key::kEscape); });
  EXPECT_EQ(TrackPopupMenu(SampleMenu(), Point{100, 100}, owner), 0u);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(GetCapture(), kNoWindow);
}

// Check and Enable search by command id and go down into submenus: 31 is found inside "Mode". An
// unknown id, such as 99, changes nothing and returns false.
TEST_F(Controls, MenuItemsAreCheckedAndEnabledByCommandThroughSubmenus) {
  PopupMenu m = SampleMenu();
  EXPECT_TRUE(m.Check(31, true));
  EXPECT_TRUE(m.Enable(11, true));
  EXPECT_FALSE(m.Check(99, true));
  // Index 4 is "Mode", counting Copy, Paste, the separator and Adjust before it.
  EXPECT_TRUE(m.items()[4].submenu->items()[0].checked);
  EXPECT_TRUE(m.items()[1].enabled);
}

// ---- Window scroll bars ----

struct Scroller {
  // The row at the top of the client area. It is shared by all windows of this class, so a test
  // sets it to 0 before it creates one.
  static inline int pos = 0;
  // Turns scroll messages into a new position and moves the pixels already drawn; painting then
  // fills just the part that was uncovered. Bar position and pos have to agree after each message,
  // or old and new rows would not join up.
  static LResult Proc(WindowId w, unsigned m, WParam wp, LParam lp) {
    if (m == msg::kVScroll) {
      const ScrollInfo i = GetScrollInfo(w, ScrollBarKind::Vertical);
      int next = i.pos;
      // The low word holds the scroll code. For thumb tracking the high word holds the position.
      switch (static_cast<int>(wp & 0xFFFF)) {
        case scroll::kLineUp: next -= 1; break;
        case scroll::kLineDown: next += 1; break;
        case scroll::kPageUp: next -= i.page; break;
        case scroll::kPageDown: next += i.page; break;
        case scroll::kThumbTrack: next = static_cast<int>(wp >> 16); break;
        default: return 0;
      }
      SetScrollPos(w, ScrollBarKind::Vertical, next);
      // Read back instead of using next, so that the content moves by what the bar accepted after
      // applying its range.
      const int now = GetScrollPos(w, ScrollBarKind::Vertical);
      // Going from 0 to 1 gives (0 - 1) * 10 = -10, which moves the picture up by one row and
      // uncovers a strip of 10 pixels at the bottom.
      ScrollWindow(w, 0, (pos - now) * 10);
      pos = now;
      return 0;
    }
    if (m == msg::kPaint) {
      // Row n of the content (10 pixels each) is grey level n.
      PaintSession ps = BeginPaint(w);
      // Only the lines that need painting are drawn. If scrolling failed to move the old pixels,
      // wrong greys would therefore stay visible and the tests would notice.
      for (int y = ps.rect.top; y < ps.rect.bottom; ++y) {
        const int row = (y / 10) + pos;
        const auto g = static_cast<std::uint8_t>(row);
        ps.canvas->FillRect(Rect{0, y, GetClientRect(w).Width(), y + 1}, gfx::Rgb{g, g, g});
      }
      EndPaint(w);
      return 0;
    }
    return DefaultWindowProc(w, m, wp, lp);
  }
};

// Because each row is drawn in a grey equal to its number, one screen pixel tells which row is
// showing at a given height.
TEST_F(Controls, AScrollBarDrivesAScrolledWindowsContent) {
  Scroller::pos = 0;
  ASSERT_TRUE(RegisterWindowClass(WindowClass{"Scroller", Scroller::Proc, 0}));
  // The outer size is 204 by 104. A border of 2 pixels on each side leaves 200 by 100, from which
  // the bar takes its width; ten rows are visible.
  WindowId w = CreateWindow(CreateParams{"Scroller", "s", style::kVisible | style::kBorder | style::kVScroll,
                                         Rect{100, 100, 304, 204}, kNoWindow, 0});
  const Rect client = GetClientRect(w);
  EXPECT_EQ(client.Width(), 200 - ScrollBarWidth());
  // Range 0 to 99 with a page of 10, so the last position is 99 - 10 + 1 = 90.
  SetScrollInfo(w, ScrollBarKind::Vertical, ScrollInfo{0, 99, 10, 0, 0});
  ProcessMessages();
  auto row_at = [&](int client_y) {
    const Point p = ClientToScreen(w, Point{5, client_y});
    // Red, green and blue are equal, so the red channel alone is the row number.
    return static_cast<int>(gfx::Rgb::FromPixel(ComposeScreen().At(p.x, p.y)).r);
  };
  EXPECT_EQ(row_at(5), 0);
  // The bar's rectangle in screen coordinates, just inside the 2-pixel border on the right.
  const Rect bar{GetWindowRect(w).right - 2 - ScrollBarWidth(), GetWindowRect(w).top + 2, GetWindowRect(w).right - 2,
                 GetWindowRect(w).bottom - 2};
  // The lower arrow: one line; the track below the thumb: one page.
  InjectClick(Point{bar.left + 8, bar.bottom - 4});
  ProcessMessages();
  EXPECT_EQ(GetScrollPos(w, ScrollBarKind::Vertical), 1);
  EXPECT_EQ(row_at(5), 1);
  EXPECT_EQ(row_at(95), 10);  // painted into the uncovered strip
  // 24 pixels above the end is past the arrow and still below the thumb, which is near the top.
  // One page is 10 rows, so the position goes from 1 to 11.
  InjectClick(Point{bar.left + 8, bar.bottom - 24});
  ProcessMessages();
  EXPECT_EQ(GetScrollPos(w, ScrollBarKind::Vertical), 11);
  EXPECT_EQ(row_at(5), 11);
  // Dragging the thumb to the bottom.
  const ScrollInfo before = GetScrollInfo(w, ScrollBarKind::Vertical);
  EXPECT_EQ(before.pos, 11);
  const int track_top = bar.top + ScrollBarWidth();
  const int track_len = bar.Height() - 2 * ScrollBarWidth();
  const int thumb = std::max(8, track_len * 10 / 100);
  // The thumb's travel, track_len - thumb, is spread over 90 positions. If the bar were 16 pixels
  // wide, the track would be 68, the thumb 8, and position 11 would lie 11 * 60 / 90 = 7 pixels
  // down.
  const int thumb_top = track_top + 11 * (track_len - thumb) / 90;
  InjectMouseDown(Point{bar.left + 8, thumb_top + 2});
  // Fifty pixels beyond the end of the bar, so the position is held at its last value, 90. The ten
  // visible rows are then 90 to 99.
  InjectMouseMove(Point{bar.left + 8, bar.bottom + 50});
  InjectMouseUp(Point{bar.left + 8, bar.bottom + 50});
  ProcessMessages();
  EXPECT_EQ(GetScrollPos(w, ScrollBarKind::Vertical), 90);
  EXPECT_EQ(row_at(5), 90);
  EXPECT_EQ(row_at(95), 99);
  // The wheel scrolls three lines a notch.
  InjectWheel(CentreOf(w), 120);
  ProcessMessages();
  // A positive wheel amount scrolls towards the top: 90 - 3 = 87.
  EXPECT_EQ(GetScrollPos(w, ScrollBarKind::Vertical), 87);
  EXPECT_EQ(row_at(5), 87);
  // Hiding the bar gives its width back to the client.
  ShowScrollBar(w, ScrollBarKind::Vertical, false);
  EXPECT_EQ(GetClientRect(w).Width(), 200);
}

// ---- The plain message box ----

TEST_F(Controls, ThePlainMessageBoxReturnsTheScriptedButton) {
  // The answers are used up in the order in which the boxes open, so "one" gets No and "two" gets
  // Cancel without any script.
  ScriptMessageBoxAnswers({MsgResult::No, MsgResult::Cancel});
  EXPECT_EQ(MessageBox("one", "Q", MsgButtons::YesNo), MsgResult::No);
  EXPECT_EQ(MessageBox("two", "Q", MsgButtons::OkCancel), MsgResult::Cancel);
  // Driven like any modal loop: by clicking, or by keys (Enter: the first button).
  PushModalScript([](ModalContext& ctx) {
    EXPECT_EQ(GetWindowText(ctx.window()), "Caption");
    EXPECT_TRUE(ctx.Click("Retry"));
  });
  EXPECT_EQ(MessageBox("three", "Caption", MsgButtons::AbortRetryIgnore, MsgIcon::Warning), MsgResult::Retry);
  PushModalScript([](ModalContext&) { InjectKey(key::kReturn); });
  EXPECT_EQ(MessageBox("four", "Q", MsgButtons::YesNoCancel, MsgIcon::Question), MsgResult::Yes);
  PushModalScript([](ModalContext&) { InjectKey(key::kEscape); });
  EXPECT_EQ(MessageBox("five", "Q", MsgButtons::OkCancel), MsgResult::Cancel);
  // Escape on a Yes/No box does nothing; the box stays until a button is pressed.
  PushModalScript([](ModalContext& ctx) {
    InjectKey(key::kEscape);
    // Lets the box act on Escape before its visibility is checked. Without this the check would
    // pass simply because the key had not been handled yet.
    ProcessMessages();
    EXPECT_TRUE(IsWindowVisible(ctx.window()));
    EXPECT_TRUE(ctx.Click("No"));
  });
  EXPECT_EQ(MessageBox("six", "Q", MsgButtons::YesNo), MsgResult::No);
  // Nobody to ask: the first button.
  EXPECT_EQ(MessageBox("seven", "Q", MsgButtons::RetryCancel), MsgResult::Retry);

  // Boxes are recorded however they were answered, in the order shown, so the seven calls above
  // have indexes 0 to 6. Taking the list also empties it, as the second call below shows.
  const auto shown = TakeShownMessageBoxes();
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown[0].text, "one");
  EXPECT_EQ(shown[2].answer, MsgResult::Retry);
  EXPECT_EQ(shown[6].buttons, MsgButtons::RetryCancel);
  EXPECT_TRUE(TakeShownMessageBoxes().empty());
  EXPECT_TRUE(GetTopLevelWindows().empty());
}

// The script checks the layout but does not answer. It leaves the handle in box for the probe,
// which presses OK once the loop is waiting.
TEST_F(Controls, ThePlainMessageBoxRunsTheIdleHandlerAndReturnsFocus) {
  WindowClass owner_class{"OwnerForm", DefaultWindowProc, 0};
  ASSERT_TRUE(RegisterWindowClass(owner_class));
  WindowId owner = CreateWindow(CreateParams{"OwnerForm", "Owner", style::kCaption | style::kVisible,
                                             Rect{0, 0, 400, 300}, kNoWindow, 0});
  int idle_passes = 0;
  SetIdleHandler([&] {
    ++idle_passes;
    return true;
  });
  WindowId box = kNoWindow;
  PushModalScript([&](ModalContext& ctx) {
    // The owner is disabled while the box is open and enabled again by the time MessageBox
    // returns.
    EXPECT_FALSE(IsWindowEnabled(owner));
    // A long text widens the box; its buttons stay inside it.
    box = ctx.window();
    const Rect outer = GetWindowRect(box);
    const Rect ok = GetWindowRect(FindChild(box, "OK"));
    EXPECT_GT(outer.Width(), 300);
    EXPECT_LT(ok.bottom, outer.bottom);
  });
  // Answered once the box's loop has run out of work and waits.
  WaitProbe probe([&] { InjectClick(CentreOf(FindChild(box, "OK"))); });
  EXPECT_EQ(MessageBox("File read error :\nA rather long name of a file that cannot be read.SHW", "Error",
                       MsgButtons::Ok, MsgIcon::Error),
            MsgResult::Ok);
  EXPECT_EQ(probe.waits(), 1);
  EXPECT_EQ(idle_passes, 1);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  TakeShownMessageBoxes();
}

// ---- Pictures to look at ----

// Beside the test program, whatever the working folder.
std::string DemoPath(const char* name) {
  // The link names the running program, so the pictures land in its folder. It exists on Linux;
  // where it is missing, read_symlink throws and the test fails.
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// Checks only that the pictures are written and that the menu closes without a command; how they
// look is left to the eye.
TEST_F(Controls, DemoPicturesOfADialogAndAnOpenMenu) {
  WindowId dlg = kNoWindow;
  g_init = [&](WindowId d) {
    Make(d, kStaticClass, "A static text that wraps over two lines in its box.", Rect{10, 10, 170, 40}, 1);
    WindowId e = Make(d, kEditClass, "0.500000", Rect{10, 48, 135, 65}, 10, style::kStaticEdge);
    EditSetMargins(e, 2, 2);
    Make(d, kEditClass, "read-only", Rect{10, 72, 135, 93}, 11, style::kClientEdge | control_style::kEditReadOnly);
    WindowId l = Make(d, kListBoxClass, "", Rect{180, 10, 260, 90}, 61,
                      style::kStaticEdge | style::kVScroll | control_style::kListBoxNotify);
    for (const char* s : {"16", "8", "4", "2", "1", "1/2", "1/4"}) ListBoxAddString(l, s);
    ListBoxSetSelection(l, 2);
    Make(d, kButtonClass, "OK", Rect{10, 120, 80, 145}, kIdOk, control_style::kDefPushButton);
    Make(d, kButtonClass, "Cancel", Rect{90, 120, 160, 145}, kIdCancel);
    Make(d, kButtonClass, "Apply", Rect{190, 130, 257, 145}, 3);
  };
  // Set before the dialog is created, so that it is placed and drawn on the smaller screen.
  SetScreenSize(Size{640, 480});
  dlg = CreateDialog(Template("Enter Time", Size{280, 180}), kNoWindow, TestDialogProc, 0);
  ASSERT_NE(dlg, kNoWindow);
  ProcessMessages();
  EXPECT_TRUE(SaveScreenPng(DemoPath("ui_controls_demo.png")));
  PushModalScript([](ModalContext& ctx) {
    InjectMouseMove(Centre(PopupMenuItemRect(ctx.window(), "Mode")));
    ProcessMessages();
    EXPECT_TRUE(SaveScreenPng(DemoPath("ui_menu_demo.png")));
    // The first Escape closes the submenu and the second closes the menu itself, which ends the
    // loop with 0.
    InjectKey(key::kEscape);
    InjectKey(key::kEscape);
  });
  EXPECT_EQ(TrackPopupMenu(SampleMenu(), Point{200, 200}, dlg), 0u);
  DestroyWindow(dlg);
}

}  // namespace
}  // namespace plat::ui
