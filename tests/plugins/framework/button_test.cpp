/*
 * Drives the library's image buttons, its small ready-made button, the free area and the edit key
 * filter through injected mouse and key input, then compares what their owner heard. Notifications
 * that reach the Record callback are read from g_notes, while messages that go to the parent
 * window are read from g_commands. Input is queued, so the helpers pump messages before a test
 * looks at either list. Time moves by AdvanceTime, which makes the repeat times exact. The click
 * mode of multi-state buttons is a library option, so setting it through one button also governs
 * the others.
 */
#include <cmath>

#include "fixture.h"

namespace fwtest {
namespace {

constexpr unsigned kId = 21;
// A notification code is the control's id with a flag or-ed in. The bare id therefore marks a
// value, and the two flagged codes bracket it when the button has the touch style.
constexpr unsigned kTouch = kId | ZR2CTL_NOTIFY_TOUCH;
constexpr unsigned kRelease = kId | ZR2CTL_NOTIFY_RELEASE;

class Buttons : public ControlLibrary {
 protected:
  void SetUp() override {
    ControlLibrary::SetUp();
    Start();
    Host();
  }
  // Both creators take the same arguments. The choice decides whether the button is a tab stop,
  // and with it whether a click gives it the focus.
  ui::WindowId Make(std::uint32_t style, bool tab = true) {
    auto create = tab ? ZR2CTL_CreateI2p : ZR2CTL_CreateI2pState;
    ui::WindowId b = create(host_, kId, 10, 10, style, TestBitmap(900), TestBitmap(901), nullptr, Record, nullptr);
    EXPECT_NE(b, ui::kNoWindow);
    return b;
  }
  // There are five images, so states must not exceed 5. The control measures 30 x 30 whatever the
  // number of states, so a cell is 30 / states pixels: 10 for three states, 6 for five.
  ui::WindowId MakeMulti(std::uint32_t style, int states = 3, int initial = 0) {
    static const ZR2CTL_Bitmap images[5] = {TestBitmap(910), TestBitmap(911), TestBitmap(912), TestBitmap(910),
                                            TestBitmap(911)};
    ui::WindowId b = ZR2CTL_CreateI2pSized(host_, kId, 10, 10, style, images, states, initial, Record, nullptr);
    EXPECT_NE(b, ui::kNoWindow);
    return b;
  }
  static float Value(ui::WindowId b) { return ZR2CTL_SendCommand(b, ZR2CTL_CMD_GETVALUE, 0); }
  // Leaves the button held down, so a test can look at the state between press and release. Pair
  // it with Up, or use Click for both.
  static void Press(ui::WindowId b, int x = 2, int y = 2) {
    ui::InjectMouseMove(At(b, x, y));
    ui::InjectMouseDown(At(b, x, y));
    ui::ProcessMessages();
  }
  static void MoveTo(ui::WindowId b, int x, int y) {
    ui::InjectMouseMove(At(b, x, y));
    ui::ProcessMessages();
  }
  static void Up(ui::WindowId b, int x = 2, int y = 2) {
    ui::InjectMouseUp(At(b, x, y));
    ui::ProcessMessages();
  }
};

TEST_F(Buttons, SizedFromImageZero) {
  ui::WindowId b = Make(ZR2CTL_I2P_TOGGLE);
  EXPECT_EQ(ui::GetWindowRect(b).Width(), 20);
  EXPECT_EQ(ui::GetWindowRect(b).Height(), 16);
}

TEST_F(Buttons, ToggleGivesOneThenZero) {
  ui::WindowId b = Make(ZR2CTL_I2P_TOGGLE);
  Click(b);
  Click(b);
  EXPECT_EQ(g_notes, (std::vector<Note>{{kId, 1.0f, 0}, {kId, 0.0f, 0}}));
  EXPECT_EQ(Value(b), 0.0f);
}

// With the touch style the toggle changes on the press, not on the release, and the release note
// repeats the new value.
TEST_F(Buttons, ToggleWithTouchSendsTouchValueThenReleaseOnMouseUp) {
  ui::WindowId b = Make(ZR2CTL_I2P_TOGGLE | ZR2CTL_I2P_TOUCH);
  Press(b);
  EXPECT_EQ(g_notes, (std::vector<Note>{{kTouch, 1.0f, 0}, {kId, 1.0f, 0}}));
  EXPECT_EQ(ui::GetCapture(), b);
  Up(b, 100, 100);  // anywhere: the button holds the mouse
  EXPECT_EQ(g_notes.back(), (Note{kRelease, 1.0f, 0}));
  EXPECT_EQ(ui::GetCapture(), ui::kNoWindow);
  Click(b);
  // Three notes for each full click: touch, value, release. Index 4 is thus the value note of the
  // second click, which toggles back to 0.
  EXPECT_EQ(g_notes.size(), 6u);
  EXPECT_EQ(g_notes[4], (Note{kId, 0.0f, 0}));
}

// A push button reads 1 only while it is held. Its value note still says 1 although it is sent on
// the release, and the release note that follows already carries 0.
TEST_F(Buttons, PushSendsItsValueOnReleaseInside) {
  ui::WindowId b = Make(ZR2CTL_I2P_PUSH | ZR2CTL_I2P_TOUCH);
  Press(b);
  EXPECT_EQ(g_notes, (std::vector<Note>{{kTouch, 1.0f, 0}}));
  EXPECT_EQ(Value(b), 1.0f);
  Up(b);
  EXPECT_EQ(g_notes, (std::vector<Note>{{kTouch, 1.0f, 0}, {kId, 1.0f, 0}, {kRelease, 0.0f, 0}}));
  EXPECT_EQ(Value(b), 0.0f);
  // Released outside: only the release.
  g_notes.clear();
  Press(b);
  MoveTo(b, 60, 60);
  Up(b, 60, 60);
  EXPECT_EQ(g_notes, (std::vector<Note>{{kTouch, 1.0f, 0}, {kRelease, 0.0f, 0}}));
}

// A click on a radio button that is already set sends nothing. It has to be cleared from outside,
// here by SETVALUE, before a click counts again, hence two notes after three clicks.
TEST_F(Buttons, RadioSetOnlyOnce) {
  ui::WindowId b = Make(ZR2CTL_I2P_RADIO);
  Click(b);
  Click(b);
  EXPECT_EQ(g_notes, (std::vector<Note>{{kId, 1.0f, 0}}));
  ZR2CTL_SendCommand(b, ZR2CTL_CMD_SETVALUE, ZR2CTL_FloatBits(0.0f));
  Click(b);
  EXPECT_EQ(g_notes.size(), 2u);
}

// With auto-repeat the value goes out on the press itself and then again while the button is held,
// in contrast to the plain push button, which waits for the release.
TEST_F(Buttons, AutoRepeatSpeedsUpAndPausesOutside) {
  ui::WindowId b = Make(ZR2CTL_I2P_PUSH | ZR2CTL_I2P_AUTO_REPEAT);
  const std::int64_t t0 = ui::NowMs();
  Press(b);
  ui::AdvanceTime(1350);
  std::vector<std::int64_t> at;
  for (const auto& n : g_notes) {
    EXPECT_EQ(n.code, kId);
    at.push_back(n.at - t0);
  }
  // The first note comes with the press and the next after 270 ms. Three gaps of 120 ms lead to
  // 630, ten of 60 ms to 1230, and from there the gap is 30 ms, which gives four more notes up to
  // 1350.
  std::vector<std::int64_t> expected = {0, 270, 390, 510, 630};
  for (int t = 690; t <= 1230; t += 60) expected.push_back(t);
  for (int t = 1260; t <= 1350; t += 30) expected.push_back(t);
  EXPECT_EQ(at, expected);
  // Outside the button the repeat holds; back inside it goes on at the same rate.
  MoveTo(b, 60, 60);
  g_notes.clear();
  ui::AdvanceTime(300);
  EXPECT_TRUE(g_notes.empty());
  MoveTo(b, 3, 3);
  ui::AdvanceTime(90);
  // Three notes in 90 ms show that the 30 ms rate was kept while the pointer was outside. A
  // restart would have waited 270 ms for its first repeat.
  EXPECT_EQ(g_notes.size(), 3u);
  Up(b);
  g_notes.clear();
  ui::AdvanceTime(300);
  EXPECT_TRUE(g_notes.empty());
  EXPECT_EQ(Value(b), 0.0f);
}

TEST_F(Buttons, ConstantAutoRepeatSendsEveryTick) {
  ui::WindowId b = Make(ZR2CTL_I2P_PUSH | ZR2CTL_I2P_AUTO_REPEAT | ZR2CTL_I2P_CONSTANT_REPEAT);
  Press(b);
  ui::AdvanceTime(150);
  // One note from the press and five from ticks 30 ms apart, without the slow start of the
  // ordinary repeat.
  EXPECT_EQ(g_notes.size(), 6u);
  // Destroying the button stops the timer.
  ui::DestroyWindow(b);
  ui::AdvanceTime(150);
  EXPECT_EQ(g_notes.size(), 6u);
}

TEST_F(Buttons, SetValueRoundsClampsAndNeverNotifies) {
  ui::WindowId b = Make(ZR2CTL_I2P_TOGGLE);
  // Two states: the value is rounded, then limited to 0 or 1, so 7 gives 1. NaN counts as 0.
  struct Case {
    float given, expected;
  } two[] = {{0.6f, 1.0f}, {0.4f, 0.0f}, {-3.0f, 0.0f}, {7.0f, 1.0f}, {NAN, 0.0f}};
  for (const auto& c : two) {
    ZR2CTL_SendCommand(b, ZR2CTL_CMD_SETVALUE, ZR2CTL_FloatBits(c.given));
    EXPECT_EQ(Value(b), c.expected) << c.given;
  }
  ui::WindowId m = MakeMulti(0, 5, 2);
  EXPECT_EQ(Value(m), 2.0f);
  // With five states a value outside 0 to 4 goes to state 0 and not to the nearest end: 7 and 5
  // both give 0. The tie 2.5 goes down to 2. The last case leaves the button at 0, and the repaint
  // check below relies on that.
  struct Case multi[] = {{7.0f, 0.0f}, {3.6f, 4.0f}, {2.5f, 2.0f}, {5.0f, 0.0f}, {-1.0f, 0.0f}};
  for (const auto& c : multi) {
    ZR2CTL_SendCommand(m, ZR2CTL_CMD_SETVALUE, ZR2CTL_FloatBits(c.given));
    EXPECT_EQ(Value(m), c.expected) << c.given;
  }
  ui::ProcessMessages();
  EXPECT_TRUE(g_notes.empty());
  EXPECT_TRUE(g_commands.empty());
  // Only a change repaints.
  ui::ValidateWindow(m);
  ZR2CTL_SendCommand(m, ZR2CTL_CMD_SETVALUE, ZR2CTL_FloatBits(0.0f));
  EXPECT_TRUE(ui::InvalidRect(m).Empty());
  ZR2CTL_SendCommand(m, ZR2CTL_CMD_SETVALUE, ZR2CTL_FloatBits(1.0f));
  EXPECT_FALSE(ui::InvalidRect(m).Empty());
}

TEST_F(Buttons, MultiStateSequentialAndByPosition) {
  ui::WindowId b = MakeMulti(ZR2CTL_I2P_TOUCH);  // 30 x 30, three cells of 10 down
  Click(b);
  Click(b);
  Click(b);
  std::vector<Note> expected;
  // Sequential mode moves on one state per click and wraps after the last, so three clicks from 0
  // give 1, 2, 0.
  for (float s : {1.0f, 2.0f, 0.0f}) {
    expected.push_back({kTouch, s, 0});
    expected.push_back({kId, s, 0});
    expected.push_back({kRelease, s, 0});
  }
  EXPECT_EQ(g_notes, expected);
  // Sent to one button, but it changes the shared option. The horizontal button created further
  // down follows it too.
  ZR2CTL_SendCommand(b, ZR2CTL_CMD_I2P_BY_POSITION, 0);
  EXPECT_EQ(ZR2CTL_GetOptions().inp_mode, 1u);
  g_notes.clear();
  // Row 25 / 10 is cell 2, and so is row 29. Choosing the state already shown sends no touch or
  // release either.
  Click(b, 5, 25);  // third cell
  Click(b, 5, 29);  // the same: nothing
  Click(b, 5, 3);
  EXPECT_EQ(g_notes, (std::vector<Note>{{kTouch, 2.0f, 0}, {kId, 2.0f, 0}, {kRelease, 2.0f, 0},
                                        {kTouch, 0.0f, 0}, {kId, 0.0f, 0}, {kRelease, 0.0f, 0}}));
  // Horizontal layout: by x.
  ui::WindowId h = MakeMulti(ZR2CTL_I2P_HORIZONTAL);
  g_notes.clear();
  // Column 15 / 10 is cell 1, whereas row 2 would be cell 0, so the result shows which axis
  // counts. Without the touch style the value comes alone.
  Click(h, 15, 2);
  EXPECT_EQ(g_notes, (std::vector<Note>{{kId, 1.0f, 0}}));
}

TEST_F(Buttons, MultiStateGrabAndMove) {
  ZR2CTL_SetOption(ZR2CTL_Option::InpMode, 2);
  ui::WindowId b = MakeMulti(ZR2CTL_I2P_TOUCH, 5, 1);  // cells of 6 pixels
  // In this mode the press just takes hold: the touch note carries the current state, 1, and
  // nothing advances.
  Press(b, 5, 5);
  EXPECT_EQ(g_notes, (std::vector<Note>{{kTouch, 1.0f, 0}}));
  MoveTo(b, 5, 10);  // 5 pixels: less than a cell
  EXPECT_EQ(g_notes.size(), 1u);
  MoveTo(b, 5, 17);  // 12 pixels: two cells
  EXPECT_EQ(g_notes.back(), (Note{kId, 3.0f, 0}));
  MoveTo(b, 5, 200);  // clamped to the last state
  EXPECT_EQ(g_notes.back(), (Note{kId, 4.0f, 0}));
  // The start point moves along with each change. From row 200 the way is -60 pixels, or -10
  // cells; measured from the first press at row 5 it would be +135 and the state would stay at 4.
  MoveTo(b, 5, 140);  // from the new start: -10 cells, clamped
  EXPECT_EQ(g_notes.back(), (Note{kId, 0.0f, 0}));
  Up(b, 5, 140);
  EXPECT_EQ(g_notes.back(), (Note{kRelease, 0.0f, 0}));
  EXPECT_EQ(Value(b), 0.0f);
}

TEST_F(Buttons, ModeMenuChoosesTheModeAndExitChangesNothing) {
  ui::WindowId b = MakeMulti(0);
  // The menu runs modally inside the right click, so the script that answers it must be queued
  // beforehand. Item positions are relative to the menu window and are turned into screen points
  // for the click.
  ui::PushModalScript([&](ui::ModalContext& m) {
    ZR2CTL_Menu* menu = ZR2CTL_SharedMenu();
    const ZR2CTL_MenuItem* item = ZR2CTL_MenuFind(menu, ZR2CTL_CMD_I2P_GRAB_MOVE);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(ZR2CTL_MenuFind(menu, ZR2CTL_CMD_I2P_SEQUENTIAL)->state & ZR2CTL_MENU_CHECKED);
    const ui::Rect r = ui::GetWindowRect(m.window());
    ui::InjectClick(ui::Point{r.left + item->x + 60, r.top + item->y + 20});
  });
  ui::InjectClick(At(b, 5, 5), ui::Button::Right);
  ui::ProcessMessages();
  EXPECT_EQ(ZR2CTL_GetOptions().inp_mode, 2u);
  EXPECT_TRUE(g_notes.empty());
  // "Exit Menu" leaves the mode as it is.
  ui::PushModalScript([&](ui::ModalContext& m) {
    ZR2CTL_Menu* menu = ZR2CTL_SharedMenu();
    const ZR2CTL_MenuItem* exit = nullptr;
    // The library's arrays count from 1. The exit item is recognised by its kind bit, not looked
    // up by a command.
    for (int i = 1; i <= ZR2CTL_ArrayCount(&menu->items); ++i) {
      auto* it = static_cast<ZR2CTL_MenuItem*>(ZR2CTL_ArrayGet(&menu->items, i));
      if (it->kind & ZR2CTL_MENU_EXIT) exit = it;
    }
    ASSERT_NE(exit, nullptr);
    EXPECT_STREQ(exit->text, "Exit Menu");
    const ui::Rect r = ui::GetWindowRect(m.window());
    ui::InjectClick(ui::Point{r.left + exit->x + 60, r.top + exit->y + 20});
  });
  ui::InjectClick(At(b, 5, 5), ui::Button::Right);
  ui::ProcessMessages();
  EXPECT_EQ(ZR2CTL_GetOptions().inp_mode, 2u);
  // In console mode, or with a single state, there is no menu (an unscripted one would fail).
  ZR2CTL_SetConsoleMode(1);
  ui::InjectClick(At(b, 5, 5), ui::Button::Right);
  ui::ProcessMessages();
  ZR2CTL_SetConsoleMode(0);
  ui::WindowId one = MakeMulti(0, 1);
  ui::InjectClick(At(one, 5, 5), ui::Button::Right);
  ui::ProcessMessages();
  EXPECT_EQ(ui::PendingModalScripts(), 0u);
}

TEST_F(Buttons, InactiveButtonsIgnoreClicksAndKeys) {
  ui::WindowId b = Make(ZR2CTL_I2P_TOGGLE);
  ZR2CTL_SetHighlight(b, 0);
  Click(b);
  ui::SetFocus(b);
  ui::InjectKey(ui::key::kReturn);
  ui::InjectKey(ui::key::kSpace);
  ui::ProcessMessages();
  EXPECT_TRUE(g_notes.empty());
  ZR2CTL_SetHighlight(b, 1);
  ui::InjectKey(ui::key::kSpace);
  ui::ProcessMessages();
  // A single note: the keys pressed while the button was inactive were dropped, not kept for
  // later.
  EXPECT_EQ(g_notes, (std::vector<Note>{{kId, 1.0f, 0}}));
}

// Return works like the mouse on a push button: key down holds it, and key up sends the value.
TEST_F(Buttons, KeysPressAndReleaseOrGoToTheParent) {
  ui::WindowId push = Make(ZR2CTL_I2P_PUSH);
  ui::SetFocus(push);
  ui::InjectKeyDown(ui::key::kReturn);
  ui::ProcessMessages();
  EXPECT_TRUE(g_notes.empty());
  ui::InjectKeyUp(ui::key::kReturn);
  ui::ProcessMessages();
  EXPECT_EQ(g_notes, (std::vector<Note>{{kId, 1.0f, 0}}));
  // Tab is posted to the parent; other keys are ignored.
  std::vector<unsigned> seen;
  // A window procedure cannot capture locals, so the keys that reach the parent are recorded in
  // the global g_commands.
  ui::SetWindowProc(host_, [](ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp) -> ui::LResult {
    if (m == ui::msg::kKeyDown) g_commands.push_back(Note{static_cast<unsigned>(wp), 0, 0});
    return HostProc(w, m, wp, lp);
  });
  ui::InjectKey(ui::key::kTab);
  ui::InjectKey('A');
  ui::ProcessMessages();
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_commands[0].code, static_cast<unsigned>(ui::key::kTab));
  // With 0x200 every key goes to the parent.
  ui::WindowId passing = Make(ZR2CTL_I2P_TOGGLE | ZR2CTL_I2P_KEYS_TO_PARENT);
  ui::SetFocus(passing);
  g_notes.clear();
  ui::InjectKey(ui::key::kSpace);
  ui::ProcessMessages();
  EXPECT_TRUE(g_notes.empty());
  EXPECT_EQ(g_commands.back().code, static_cast<unsigned>(ui::key::kSpace));
}

TEST_F(Buttons, FocusOnClickOnlyWithATabStop) {
  ui::WindowId tab = Make(ZR2CTL_I2P_TOGGLE);
  ui::WindowId notab = Make(ZR2CTL_I2P_TOGGLE, false);
  // Both buttons are created at the same place. This one is moved aside, at its own 20 x 16 size,
  // so that each click meets the intended button.
  ui::MoveWindow(notab, ui::Rect{50, 10, 70, 26});
  ui::SetFocus(host_);
  Click(notab);
  EXPECT_EQ(ui::GetFocus(), host_);
  Click(tab);
  EXPECT_EQ(ui::GetFocus(), tab);
}

// This button is given no callback, so its three notes arrive at the parent as commands, with the
// same id and flag codes.
TEST_F(Buttons, LibraryButtonPostsToItsParent) {
  ui::WindowId b = ZR2CTL_CreateButton(host_, 33, 10, 10, 0x40000000);
  ASSERT_NE(b, ui::kNoWindow);
  EXPECT_EQ(ui::GetWindowRect(b).Width(), 13);
  Click(b);
  EXPECT_EQ(g_commands, (std::vector<Note>{{33 | ZR2CTL_NOTIFY_TOUCH, 1.0f, 0}, {33, 1.0f, 0},
                                           {33 | ZR2CTL_NOTIFY_RELEASE, 1.0f, 0}}));
}

TEST_F(Buttons, FreeAreaPassesMessagesToItsCallback) {
  static std::vector<unsigned> seen;
  seen.clear();
  // The user value is merely compared, so it need not point at anything. The creation message
  // already comes through here, before CreateFree returns.
  auto callback = [](ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) -> ui::LResult {
    EXPECT_EQ(user, reinterpret_cast<void*>(0x55));
    if (m == ui::msg::kCreate || m == ui::msg::kDestroy || m == ui::msg::kLButtonDown) seen.push_back(m);
    return ui::DefaultWindowProc(w, m, wp, lp);
  };
  ui::WindowId f = ZR2CTL_CreateFree(host_, 4, 20, 20, 50, 40, callback, reinterpret_cast<void*>(0x55));
  ASSERT_NE(f, ui::kNoWindow);
  EXPECT_TRUE(ui::IsWindowVisible(f));
  Click(f, 10, 10);
  // A close request destroys the area (no close-to-parent flag), callback first.
  ui::SendMessage(f, ui::msg::kClose);
  EXPECT_FALSE(ui::IsWindow(f));
  EXPECT_EQ(seen, (std::vector<unsigned>{ui::msg::kCreate, ui::msg::kLButtonDown, ui::msg::kDestroy}));
}

// The filter sits in front of the field's own procedure. Return becomes commands to the parent,
// Escape becomes a close request, and other keys such as B go through to the field.
TEST_F(Buttons, EditKeyFilterPassesReturnAndEscapeToTheParent) {
  static std::vector<unsigned> own;
  own.clear();
  ASSERT_TRUE(ui::RegisterWindowClass(ui::WindowClass{"Field", [](ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp) -> ui::LResult {
    if (m == ui::msg::kKeyDown) own.push_back(static_cast<unsigned>(wp));
    return ui::DefaultWindowProc(w, m, wp, lp);
  }, 0}));
  ui::WindowId field = ui::CreateWindow(ui::CreateParams{"Field", "", ui::style::kChild | ui::style::kVisible, ui::Rect{0, 0, 50, 20}, host_, 0});
  ZR2CTL_InstallEditKeyFilter(field);
  ui::SetFocus(field);
  std::vector<unsigned> to_host;
  static std::vector<unsigned>* sink = nullptr;
  sink = &to_host;
  ui::SetWindowProc(host_, [](ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp) -> ui::LResult {
    // The close request is recorded and ends here, so HostProc does not act on it.
    if (m == ui::msg::kClose) {
      sink->push_back(m);
      return 0;
    }
    return HostProc(w, m, wp, lp);
  });
  ui::InjectKey(ui::key::kReturn);
  ui::InjectKey('B');
  ui::InjectKey(ui::key::kEscape);
  ui::ProcessMessages();
  EXPECT_EQ(g_commands, (std::vector<Note>{{1, 0.0f, 0}, {1, 0.0f, 0}}));  // pressed and released
  EXPECT_EQ(to_host, (std::vector<unsigned>{ui::msg::kClose}));
  EXPECT_EQ(own, (std::vector<unsigned>{'B'}));
}

}  // namespace
}  // namespace fwtest
