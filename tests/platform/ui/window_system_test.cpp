#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <unistd.h>
#include <cstdio>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/wake_sources.h"
#include "platform/ui/window.h"
#include "tests/platform/ui/wait_probe.h"

namespace plat::ui {
namespace {

struct Seen {
  WindowId window;
  unsigned message;
  WParam w;
  LParam l;
};

std::vector<Seen> g_seen;
std::map<WindowId, std::function<LResult(unsigned, WParam, LParam)>> g_behaviour;
std::function<LResult(WindowId, unsigned, WParam, LParam)> g_on_create;

bool Recorded(unsigned m) {
  return m == msg::kCreate || m == msg::kDestroy || m == msg::kTimer || m == msg::kChar ||
         m == msg::kKeyDown || m == msg::kSysKeyDown || m == msg::kSetFocus || m == msg::kKillFocus ||
         m == msg::kActivate || m == msg::kCancelMode || m == msg::kClose || m >= msg::kUser ||
         (m >= msg::kLButtonDown && m <= msg::kMButtonDblClk) || m == msg::kMouseMove;
}

LResult Recorder(WindowId w, unsigned m, WParam wp, LParam lp) {
  if (Recorded(m)) g_seen.push_back(Seen{w, m, wp, lp});
  if (m == msg::kCreate && g_on_create) return g_on_create(w, m, wp, lp);
  auto it = g_behaviour.find(w);
  if (it != g_behaviour.end() && it->second) {
    auto copy = it->second;  // the handler may replace itself
    return copy(m, wp, lp);
  }
  return DefaultWindowProc(w, m, wp, lp);
}

std::vector<unsigned> MessagesOf(WindowId w, std::initializer_list<unsigned> only = {}) {
  std::vector<unsigned> out;
  for (const auto& s : g_seen) {
    if (s.window != w) continue;
    if (only.size() && std::find(only.begin(), only.end(), s.message) == only.end()) continue;
    out.push_back(s.message);
  }
  return out;
}

class WindowSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem();
    g_seen.clear();
    g_behaviour.clear();
    g_on_create = nullptr;
    UseVirtualClock(true);
    SetStallHandler([this](const std::string& what) {
      if (expect_stall_) ++stalls_;
      else ADD_FAILURE() << what;
    });
    ASSERT_TRUE(RegisterWindowClass(WindowClass{"Plain", Recorder, 0}));
    ASSERT_TRUE(RegisterWindowClass(WindowClass{"Clicky", Recorder, class_style::kDoubleClicks}));
  }
  void TearDown() override {
    ResetWindowSystem();
    g_behaviour.clear();
  }

  WindowId Top(Rect r, unsigned st = style::kVisible, const char* cls = "Plain", WindowId owner = kNoWindow) {
    return CreateWindow(CreateParams{cls, "top", st, r, owner, 0});
  }
  WindowId Child(WindowId parent, Rect r, const char* cls = "Plain") {
    return CreateWindow(CreateParams{cls, "child", style::kChild | style::kVisible, r, parent, 0});
  }

  bool expect_stall_ = false;
  int stalls_ = 0;
};

TEST_F(WindowSystem, AClickReachesTheTopmostWindowInItsOwnCoordinates) {
  WindowId back = Top(Rect{0, 0, 400, 300});
  WindowId front = Top(Rect{100, 100, 300, 250});
  WindowId child = Child(front, Rect{10, 20, 60, 50});
  InjectClick(Point{115, 125});
  ProcessMessages();
  auto downs = MessagesOf(child, {msg::kLButtonDown, msg::kLButtonUp});
  ASSERT_EQ(downs, (std::vector<unsigned>{msg::kLButtonDown, msg::kLButtonUp}));
  for (const auto& s : g_seen)
    if (s.window == child && s.message == msg::kLButtonDown) {
      EXPECT_EQ(ParamPoint(s.l), (Point{5, 5}));
      EXPECT_TRUE(s.w & mouse_flags::kLeft);
    }
  EXPECT_TRUE(MessagesOf(back, {msg::kLButtonDown}).empty());
  EXPECT_TRUE(MessagesOf(front, {msg::kLButtonDown}).empty());
  // Outside the child but inside the front window.
  g_seen.clear();
  InjectClick(Point{250, 200});
  ProcessMessages();
  EXPECT_EQ(MessagesOf(front, {msg::kLButtonDown}).size(), 1u);
}

TEST_F(WindowSystem, DoubleClicksComeInTheClassicOrder) {
  WindowId w = Top(Rect{0, 0, 100, 100}, style::kVisible, "Clicky");
  WindowId plain = Top(Rect{200, 0, 300, 100}, style::kVisible, "Plain");
  for (int i = 0; i < 2; ++i) InjectClick(Point{50, 50});
  for (int i = 0; i < 2; ++i) InjectClick(Point{250, 50});
  ProcessMessages();
  const std::initializer_list<unsigned> buttons = {msg::kLButtonDown, msg::kLButtonUp, msg::kLButtonDblClk};
  EXPECT_EQ(MessagesOf(w, buttons),
            (std::vector<unsigned>{msg::kLButtonDown, msg::kLButtonUp, msg::kLButtonDblClk, msg::kLButtonUp}));
  // A class without double clicks gets two presses.
  EXPECT_EQ(MessagesOf(plain, buttons),
            (std::vector<unsigned>{msg::kLButtonDown, msg::kLButtonUp, msg::kLButtonDown, msg::kLButtonUp}));
  // Too slow is two presses again; a third press after a double is a press.
  g_seen.clear();
  InjectClick(Point{50, 50});
  ProcessMessages();
  AdvanceTime(600);
  InjectClick(Point{50, 50});
  InjectClick(Point{50, 50});
  InjectClick(Point{50, 50});
  ProcessMessages();
  EXPECT_EQ(MessagesOf(w, {msg::kLButtonDown, msg::kLButtonDblClk}),
            (std::vector<unsigned>{msg::kLButtonDown, msg::kLButtonDown, msg::kLButtonDblClk, msg::kLButtonDown}));
}

TEST_F(WindowSystem, CaptureKeepsTheMouseOutsideTheWindow) {
  WindowId a = Top(Rect{0, 0, 100, 100});
  WindowId b = Top(Rect{200, 0, 300, 100});
  EXPECT_EQ(SetCapture(a), kNoWindow);
  InjectMouseMove(Point{250, 50});
  InjectClick(Point{250, 50});
  ProcessMessages();
  EXPECT_TRUE(MessagesOf(b, {msg::kLButtonDown, msg::kMouseMove}).empty());
  ASSERT_EQ(MessagesOf(a, {msg::kLButtonDown}).size(), 1u);
  for (const auto& s : g_seen)
    if (s.window == a && s.message == msg::kLButtonDown) { EXPECT_EQ(ParamPoint(s.l), (Point{250, 50})); }
  EXPECT_EQ(SetCapture(b), a);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), kNoWindow);
}

TEST_F(WindowSystem, ActiveWindowRules) {
  WindowId a = Top(Rect{0, 0, 100, 100});
  EXPECT_EQ(GetActiveWindow(), a);  // shown with activation
  WindowId b = Top(Rect{200, 0, 300, 100});
  EXPECT_EQ(GetActiveWindow(), b);
  InjectClick(Point{50, 50});
  ProcessMessages();
  EXPECT_EQ(GetActiveWindow(), a);
  // Shown without activation, or never activating, or disabled: the active window stays.
  WindowId quiet = CreateWindow(CreateParams{"Plain", "quiet", 0, Rect{0, 200, 50, 250}, kNoWindow, 0});
  ShowWindow(quiet, Show::ShowNoActivate);
  EXPECT_EQ(GetActiveWindow(), a);
  WindowId tool = Top(Rect{100, 200, 150, 250}, style::kVisible | style::kNoActivate);
  EXPECT_EQ(GetActiveWindow(), a);
  InjectClick(Point{120, 220});
  ProcessMessages();
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(MessagesOf(tool, {msg::kLButtonDown}).size(), 1u);
  EnableWindow(b, false);
  EXPECT_FALSE(SetActiveWindow(b));
  InjectClick(Point{250, 50});
  ProcessMessages();
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_TRUE(MessagesOf(b, {msg::kLButtonDown}).empty());
  // Closing a modal returns activation to its owner.
  EnableWindow(b, true);
  SetActiveWindow(b);
  WindowId dialog = CreateWindow(CreateParams{"Plain", "dialog", style::kCaption, Rect{20, 20, 120, 120}, a, 0});
  PushModalScript([&](ModalContext& m) {
    EXPECT_EQ(GetActiveWindow(), dialog);
    m.End(7);
  });
  EXPECT_EQ(RunModal(dialog, ModalKind::Plain), 7);
  EXPECT_EQ(GetActiveWindow(), a);
  // Destroying the active window activates its owner.
  WindowId owned = Top(Rect{0, 0, 30, 30}, style::kVisible, "Plain", b);
  EXPECT_EQ(GetActiveWindow(), owned);
  DestroyWindow(owned);
  EXPECT_EQ(GetActiveWindow(), b);
  (void)quiet;
}

TEST_F(WindowSystem, TabRewrittenByTheHookReachesTheFocusedWindow) {
  WindowId form = Top(Rect{0, 0, 200, 200});
  WindowId edit = Child(form, Rect{10, 10, 100, 30});
  WindowId other = Child(form, Rect{10, 50, 100, 70});
  SetFocus(edit);
  // The hook turns Tab into a user key code, as a form's key preview would.
  SetMessageHook([](Message& m) {
    if (m.message == msg::kKeyDown && m.w == key::kTab) m.w = key::kF1;
    return false;
  });
  InjectKey(key::kTab);
  ProcessMessages();
  EXPECT_EQ(GetFocus(), edit);
  auto keys = MessagesOf(edit, {msg::kKeyDown, msg::kChar});
  ASSERT_EQ(keys.size(), 2u);  // the key and its character
  for (const auto& s : g_seen)
    if (s.window == edit && s.message == msg::kKeyDown) { EXPECT_EQ(s.w, static_cast<WParam>(key::kF1)); }
  EXPECT_TRUE(MessagesOf(other, {msg::kKeyDown}).empty());
  // A consumed message never reaches the window.
  SetMessageHook([](Message& m) { return m.message == msg::kChar; });
  g_seen.clear();
  InjectText("ab");
  ProcessMessages();
  EXPECT_TRUE(MessagesOf(edit, {msg::kChar}).empty());
}

TEST_F(WindowSystem, KeysTypeCharactersAndAltMakesSystemKeys) {
  WindowId w = Top(Rect{0, 0, 100, 100});
  SetFocus(w);
  InjectKey('A');
  InjectKeyDown(key::kShift);
  InjectKey('B');
  InjectKeyUp(key::kShift);
  InjectKeyDown(key::kAlt);
  InjectKey('X');
  InjectKeyUp(key::kAlt);
  ProcessMessages();
  std::string typed;
  for (const auto& s : g_seen)
    if (s.window == w && s.message == msg::kChar) typed.push_back(static_cast<char>(s.w));
  EXPECT_EQ(typed, "aB");
  EXPECT_EQ(MessagesOf(w, {msg::kSysKeyDown}).size(), 2u);  // Alt and Alt+X
  EXPECT_FALSE(IsKeyDown(key::kShift));
  SetKeyDown(key::kF1, true);  // held at start-up
  EXPECT_TRUE(IsKeyDown(key::kF1));
  // A key posted to a window types like a key.
  g_seen.clear();
  PostMessage(w, msg::kKeyDown, '7');
  ProcessMessages();
  EXPECT_EQ(MessagesOf(w, {msg::kKeyDown, msg::kChar}), (std::vector<unsigned>{msg::kKeyDown, msg::kChar}));
}

TEST_F(WindowSystem, TimersFireOnVirtualTime) {
  WindowId w = Top(Rect{0, 0, 10, 10});
  ASSERT_TRUE(SetTimer(w, 5, 55));
  AdvanceTime(54);
  EXPECT_TRUE(MessagesOf(w, {msg::kTimer}).empty());
  AdvanceTime(1);
  EXPECT_EQ(MessagesOf(w, {msg::kTimer}).size(), 1u);
  AdvanceTime(110);
  EXPECT_EQ(MessagesOf(w, {msg::kTimer}).size(), 3u);
  // A timer killed inside its own callback fires no more.
  g_behaviour[w] = [w](unsigned m, WParam wp, LParam lp) {
    if (m == msg::kTimer) KillTimer(w, static_cast<unsigned>(wp));
    return DefaultWindowProc(w, m, wp, lp);
  };
  AdvanceTime(500);
  EXPECT_EQ(MessagesOf(w, {msg::kTimer}).size(), 4u);
  EXPECT_FALSE(KillTimer(w, 5));
}

TEST_F(WindowSystem, PostedMessagesArriveInOrderAndAPostFromAnotherThreadWakesTheLoop) {
  WindowId w = Top(Rect{0, 0, 10, 10});
  for (unsigned i = 0; i < 5; ++i) PostMessage(w, msg::kUser + i, i);
  EXPECT_FALSE(PostMessage(9999, msg::kUser));
  ProcessMessages();
  EXPECT_EQ(MessagesOf(w, {msg::kUser, msg::kUser + 1, msg::kUser + 2, msg::kUser + 3, msg::kUser + 4}),
            (std::vector<unsigned>{msg::kUser, msg::kUser + 1, msg::kUser + 2, msg::kUser + 3, msg::kUser + 4}));
  // The loop waits (idle handler done); the other thread's post wakes it and ends it.
  g_behaviour[w] = [w](unsigned m, WParam wp, LParam lp) {
    if (m == msg::kUser + 9) Terminate(3);
    return DefaultWindowProc(w, m, wp, lp);
  };
  int idle_calls = 0;
  SetIdleHandler([&] {
    ++idle_calls;
    return true;
  });
  std::thread poster([w] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessage(w, msg::kUser + 9);
  });
  EXPECT_EQ(plat::ui::Run(), 3);
  poster.join();
  EXPECT_GE(idle_calls, 1);
}

// On real time with no display, the loop polls its own wake-up: a post from another thread
// ends a wait that has no deadline.
TEST_F(WindowSystem, APostFromAnotherThreadEndsAWaitOnRealTime) {
  UseVirtualClock(false);
  SetStallReports(false);  // no deadline: only the post can end the wait
  WindowId w = Top(Rect{0, 0, 10, 10});
  g_behaviour[w] = [w](unsigned m, WParam wp, LParam lp) {
    if (m == msg::kUser + 9) Terminate(3);
    return DefaultWindowProc(w, m, wp, lp);
  };
  SetIdleHandler([] { return true; });
  std::thread poster([w] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessage(w, msg::kUser + 9);
  });
  EXPECT_EQ(plat::ui::Run(), 3);
  poster.join();
}

TEST_F(WindowSystem, EveryModalLoopKeepsTheIdleHandlerRunning) {
  WindowId main = Top(Rect{0, 0, 400, 300});
  WindowId form = CreateWindow(CreateParams{"Plain", "Confirm", style::kCaption, Rect{50, 50, 250, 150}, main, 0});
  WindowId ok = CreateWindow(CreateParams{"Plain", "&OK", style::kChild | style::kVisible, Rect{10, 10, 60, 30}, form, 0});
  g_behaviour[ok] = [ok, form](unsigned m, WParam wp, LParam lp) {
    if (m == msg::kLButtonUp) EndModal(form, 1);
    return DefaultWindowProc(ok, m, wp, lp);
  };
  // The main loop goes on behind the form: its fifth pass presses OK.
  int idle_calls = 0;
  SetIdleHandler([&] {
    if (++idle_calls == 5) {
      Rect r = GetWindowRect(ok);
      InjectClick(Point{r.left + 2, r.top + 2});
    }
    return idle_calls >= 5;  // not done: called again at once
  });
  PushModalScript([](ModalContext&) {});
  EXPECT_EQ(RunModal(form, ModalKind::Form), 1);
  EXPECT_EQ(idle_calls, 5);
  EXPECT_FALSE(IsWindowVisible(form));
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(MessagesOf(main, {msg::kCancelMode}).size(), 0u);  // nothing had focus
  // A box that only waits (a message box, a file dialog, a plug-in's own dialog): the idle
  // handler runs behind it too, then the loop waits (closed from there) instead of calling
  // it again.
  idle_calls = 0;
  SetIdleHandler([&] {
    ++idle_calls;
    return true;
  });
  {
    WaitProbe probe([form] { PostMessage(form, msg::kClose); });
    EXPECT_EQ(RunModal(form, ModalKind::Plain), 2);
    EXPECT_EQ(probe.waits(), 1);
  }
  EXPECT_EQ(idle_calls, 1);
}

// Without a display, on the real clock, the loop sleeps until its timer falls due.
TEST_F(WindowSystem, AHeadlessLoopWaitsForItsTimer) {
  UseVirtualClock(false);
  WindowId w = Top(Rect{0, 0, 10, 10});
  g_behaviour[w] = [w](unsigned m, WParam wp, LParam lp) {
    if (m == msg::kTimer) Terminate(4);
    return DefaultWindowProc(w, m, wp, lp);
  };
  ASSERT_TRUE(SetTimer(w, 1, 3000));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(plat::ui::Run(), 4);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2990));
  EXPECT_EQ(MessagesOf(w, {msg::kTimer}).size(), 1u);
}

// Like the console's main loop: every call repaints its window and finds nothing else to
// do. Its own paint does not call it again; its timeout and the timer's message do.
TEST_F(WindowSystem, ADoneIdleHandlerRunsAgainAfterItsTimeoutNotAfterItsOwnPaint) {
  UseVirtualClock(false);
  WindowId w = Top(Rect{0, 0, 100, 100});
  g_behaviour[w] = [w](unsigned m, WParam wp, LParam lp) {
    if (m == msg::kTimer) Terminate(0);
    return DefaultWindowProc(w, m, wp, lp);
  };
  int calls = 0;
  SetIdleHandler([&] {
    ++calls;
    Invalidate(w);
    SetIdleTimeout(20);
    return true;
  });
  ASSERT_TRUE(SetTimer(w, 1, 200));
  plat::ui::Run();
  EXPECT_GE(calls, 2);   // again after its timeout
  EXPECT_LE(calls, 14);  // about one per 20 ms, not one per paint
}

TEST_F(WindowSystem, AWakeSourceEndsTheWaitAndItsDataIsReadInTheNextCall) {
  UseVirtualClock(false);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const int key = AddWakeSource(fds[0]);
  int calls = 0;
  bool got = false;
  SetIdleHandler([&] {
    ++calls;
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 0) == 1) {
      char c = 0;
      got = ::read(fds[0], &c, 1) == 1 && c == 'x';
      Terminate(0);
    }
    return true;
  });
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    [[maybe_unused]] auto n = ::write(fds[1], "x", 1);
  });
  plat::ui::Run();
  writer.join();
  RemoveWakeSource(key);
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_TRUE(got);
  EXPECT_EQ(calls, 2);  // going idle, then the data
}

// A box's loop reads the ports through the idle handler as the main loop does: data on one
// calls the handler once, which reads it, and the loop waits again instead of spinning.
TEST_F(WindowSystem, ABoxTakesAWakeSourceThroughTheIdleHandlerAndWaitsAgain) {
  UseVirtualClock(false);
  SetStallReports(false);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const int key = AddWakeSource(fds[0]);
  WindowId box = Top(Rect{0, 0, 50, 50}, 0);
  int calls = 0;
  int read = 0;
  SetIdleHandler([&] {
    ++calls;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    if (::poll(&p, 1, 0) == 1 && ::read(fds[0], &c, 1) == 1) ++read;
    return true;
  });
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    [[maybe_unused]] auto n = ::write(fds[1], "x", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PostMessage(box, msg::kClose);
  });
  EXPECT_EQ(RunModal(box, ModalKind::Plain), 2);
  writer.join();
  RemoveWakeSource(key);
  ::close(fds[0]);
  ::close(fds[1]);
  ClearIdleHandler();
  EXPECT_EQ(read, 1);
  EXPECT_EQ(calls, 2);  // going idle, then the data
}

// A resting idle handler's ports are not watched: one left readable (nobody reads the ports
// behind a shut-down's last box) does not end the box's waits, and the handler is called on
// its timeout, not again and again at once.
TEST_F(WindowSystem, AnIdleHandlersPortsRestWithIt) {
  UseVirtualClock(false);
  SetStallReports(false);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const int key = AddIdleWakeSource(fds[0]);
  [[maybe_unused]] auto n = ::write(fds[1], "x", 1);
  WindowId box = Top(Rect{0, 0, 50, 50}, 0);
  int calls = 0;
  SetIdleHandler([&] {
    ++calls;
    SetIdleResting(true);
    SetIdleTimeout(50);
    return true;
  });
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PostMessage(box, msg::kClose);
  });
  EXPECT_EQ(RunModal(box, ModalKind::Plain), 2);
  closer.join();
  SetIdleResting(false);
  ClearIdleHandler();
  SetIdleTimeout(-1);
  RemoveWakeSource(key);
  ::close(fds[0]);
  ::close(fds[1]);
  // About one call every 50 ms, and one for the close.
  EXPECT_LT(calls, 20);
}

// A program's own headless run: a modal form that no script drives stays open, its idle
// handler running, until the program ends it.
TEST_F(WindowSystem, WithoutStallReportsAnUnscriptedModalFormRunsUntilEnded) {
  SetStallReports(false);
  WindowId form = Top(Rect{0, 0, 100, 100}, 0);
  int calls = 0;
  SetIdleHandler([&] {
    if (++calls == 3) EndModal(form, 7);
    return false;
  });
  EXPECT_EQ(RunModal(form, ModalKind::Form), 7);
  EXPECT_EQ(calls, 3);
}

// A quit that must not wait: every running modal loop ends as by its close box, and one
// started afterwards ends at once, its test script left alone.
TEST_F(WindowSystem, CancelledModalLoopsEndAtOnceWithResultZero) {
  SetStallReports(false);
  WindowId outer = Top(Rect{0, 0, 100, 100}, 0);
  WindowId inner = Top(Rect{0, 0, 50, 50}, 0);
  int inner_result = -1;
  bool started = false;
  SetIdleHandler([&] {
    if (!started) {
      started = true;
      // A plain loop (a message box) inside a form's, cancelled from another thread.
      std::thread([] { CancelModalLoops(true); }).detach();
      inner_result = RunModal(inner, ModalKind::Plain);
    }
    return true;
  });
  EXPECT_EQ(RunModal(outer, ModalKind::Form), 0);
  EXPECT_EQ(inner_result, 0);
  EXPECT_FALSE(InModalLoop());
  PushModalScript([](ModalContext& c) { c.Close(); });
  EXPECT_EQ(RunModal(outer, ModalKind::Plain), 0);
  EXPECT_EQ(PendingModalScripts(), 1u);
  CancelModalLoops(false);
  ClearIdleHandler();
}

TEST_F(WindowSystem, AnUnscriptedModalLoopFailsInsteadOfHanging) {
  WindowId form = Top(Rect{0, 0, 100, 100}, 0);
  expect_stall_ = true;
  EXPECT_EQ(RunModal(form, ModalKind::Plain), 0);
  EXPECT_EQ(stalls_, 1);
}

TEST_F(WindowSystem, ModalLoopsSendCancelModeToTheFocus) {
  WindowId main = Top(Rect{0, 0, 400, 300});
  WindowId edit = Child(main, Rect{0, 0, 50, 20});
  SetFocus(edit);
  WindowId form = CreateWindow(CreateParams{"Plain", "x", 0, Rect{0, 0, 10, 10}, main, 0});
  PushModalScript([](ModalContext& m) { m.End(0); });
  RunModal(form, ModalKind::Plain);
  EXPECT_EQ(MessagesOf(edit, {msg::kCancelMode}).size(), 1u);
}

TEST_F(WindowSystem, ClassesAreRegisteredPerModule) {
  EXPECT_FALSE(RegisterWindowClass(WindowClass{"Plain", Recorder}));
  sys::ModuleId other = sys::RegisterModule("other_module", &g_seen);
  EXPECT_TRUE(RegisterWindowClassFor(other, WindowClass{"Plain", Recorder, class_style::kDoubleClicks}));
  WindowId mine = Top(Rect{0, 0, 10, 10});
  WindowId theirs = CreateWindowFor(other, CreateParams{"Plain", "", style::kVisible, Rect{20, 0, 30, 10}, 0, 0});
  ASSERT_TRUE(mine && theirs);
  EXPECT_TRUE(UnregisterWindowClassFor(other, "Plain"));
  EXPECT_FALSE(UnregisterWindowClassFor(other, "Plain"));
  EXPECT_EQ(CreateWindowFor(other, CreateParams{"Plain", "", 0, Rect{}, 0, 0}), kNoWindow);
  EXPECT_EQ(CreateWindow(CreateParams{"Nothing", "", 0, Rect{}, 0, 0}), kNoWindow);
}

TEST_F(WindowSystem, CreationParameterAndRefusal) {
  LParam got = 0;
  g_on_create = [&](WindowId, unsigned, WParam, LParam lp) -> LResult {
    got = lp;
    return lp == 13 ? -1 : 0;
  };
  EXPECT_NE(CreateWindow(CreateParams{"Plain", "", 0, Rect{}, 0, 42}), kNoWindow);
  EXPECT_EQ(got, 42);
  g_seen.clear();
  EXPECT_EQ(CreateWindow(CreateParams{"Plain", "", 0, Rect{}, 0, 13}), kNoWindow);
  EXPECT_EQ(GetTopLevelWindows().size(), 1u);
}

TEST_F(WindowSystem, ReplacedHandlersCanCallThePreviousOne) {
  WindowId w = Top(Rect{0, 0, 10, 10});
  static WindowProc previous;
  static int seen_by_new;
  seen_by_new = 0;
  previous = SetWindowProc(w, [](WindowId id, unsigned m, WParam wp, LParam lp) -> LResult {
    if (m == msg::kUser) ++seen_by_new;
    return CallWindowProc(previous, id, m, wp, lp);
  });
  EXPECT_EQ(previous, &Recorder);
  SendMessage(w, msg::kUser);
  EXPECT_EQ(seen_by_new, 1);
  EXPECT_EQ(MessagesOf(w, {msg::kUser}).size(), 1u);
}

TEST_F(WindowSystem, DestroyingAParentDestroysItsChildrenWithTheirMessages) {
  WindowId top = Top(Rect{0, 0, 100, 100});
  WindowId c1 = Child(top, Rect{0, 0, 10, 10});
  WindowId c2 = Child(c1, Rect{0, 0, 5, 5});
  WindowId c3 = Child(top, Rect{20, 0, 30, 10});
  SetFocus(c2);
  SetCapture(c2);
  SetTimer(c3, 1, 10);
  g_seen.clear();
  EXPECT_TRUE(DestroyWindow(top));
  std::vector<WindowId> destroyed;
  for (const auto& s : g_seen)
    if (s.message == msg::kDestroy) destroyed.push_back(s.window);
  EXPECT_EQ(destroyed.size(), 4u);
  EXPECT_EQ(destroyed.front(), top);
  for (WindowId w : {top, c1, c2, c3}) EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(GetFocus(), kNoWindow);
  EXPECT_EQ(GetCapture(), kNoWindow);
  AdvanceTime(100);
  EXPECT_TRUE(MessagesOf(c3, {msg::kTimer}).empty());
}

TEST_F(WindowSystem, BadUseIsHarmless) {
  WindowId w = Top(Rect{0, 0, 10, 10});
  PostMessage(w, msg::kUser);
  DestroyWindow(w);
  ProcessMessages();  // the posted message finds no window
  EXPECT_EQ(SendMessage(w, msg::kUser), 0);
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_FALSE(SetTimer(w, 1, 10));
  EXPECT_EQ(GetWindowText(w), "");
  Invalidate(w);
  MoveWindow(w, Rect{0, 0, 5, 5});
  // A window that destroys itself inside its own handler.
  WindowId self = Top(Rect{0, 0, 10, 10});
  g_behaviour[self] = [self](unsigned m, WParam wp, LParam lp) {
    if (m == msg::kUser) {
      DestroyWindow(self);
      return LResult{1};
    }
    return DefaultWindowProc(self, m, wp, lp);
  };
  EXPECT_EQ(SendMessage(self, msg::kUser), 1);
  EXPECT_FALSE(IsWindow(self));
  // An exception escaping a handler is reported and the loop goes on.
  WindowId thrower = Top(Rect{0, 0, 10, 10});
  g_behaviour[thrower] = [thrower](unsigned m, WParam wp, LParam lp) -> LResult {
    if (m == msg::kUser) throw std::runtime_error("boom");
    return DefaultWindowProc(thrower, m, wp, lp);
  };
  std::string reported;
  SetExceptionReporter([&](const std::string& what) { reported = what; });
  PostMessage(thrower, msg::kUser);
  PostMessage(thrower, msg::kUser + 1);
  ProcessMessages();
  EXPECT_EQ(reported, "boom");
  EXPECT_EQ(MessagesOf(thrower, {msg::kUser + 1}).size(), 1u);
}

TEST_F(WindowSystem, SurfacesAreRetainedAndComposited) {
  WindowId w = Top(Rect{10, 10, 110, 60});
  WindowId c = Child(w, Rect{5, 5, 25, 25});
  ProcessMessages();  // first paints
  WindowCanvas(w).FillRect(Rect{0, 0, 100, 50}, gfx::Rgb{255, 0, 0});
  WindowCanvas(c).FillRect(Rect{0, 0, 20, 20}, gfx::Rgb{0, 0, 255});
  const gfx::Image& screen = ComposeScreen();
  EXPECT_EQ(screen.At(50, 40), 0xFFFF0000u);
  EXPECT_EQ(screen.At(20, 20), 0xFF0000FFu);  // the child over its parent
  EXPECT_EQ(screen.At(5, 5), 0xFF3A6EA5u);     // the desktop
  // What was drawn stays when the window moves.
  MoveWindow(w, Rect{200, 100, 300, 150});
  ComposeScreen();
  EXPECT_EQ(screen.At(240, 140), 0xFFFF0000u);
  EXPECT_EQ(screen.At(50, 40), 0xFF3A6EA5u);
}

TEST_F(WindowSystem, AHugeWindowGetsNoHugeSurface) {
  // 32767 x 32767 would be 4.3 GB of pixels: the surface stops at four screens a side.
  WindowId w = Top(Rect{0, 0, 32767, 32767});
  ProcessMessages();
  const gfx::Image* surface = WindowSurface(w);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->width(), 4 * 800);
  EXPECT_EQ(surface->height(), 4 * 600);
  WindowCanvas(w).FillRect(Rect{0, 0, 32767, 32767}, gfx::Rgb{255, 0, 0});
  EXPECT_EQ(ComposeScreen().At(799, 599), 0xFFFF0000u);
  MoveWindow(w, Rect{-30000, -30000, 32767, 32767});
  EXPECT_EQ(WindowSurface(w)->width(), 4 * 800);
}

TEST_F(WindowSystem, WhatIsDrawnOnAHiddenWindowOutlivesItsResizes) {
  WindowId w = Top(Rect{0, 0, 40, 30}, 0);
  WindowCanvas(w).FillRect(Rect{0, 0, 40, 30}, gfx::Rgb{255, 0, 0});
  MoveWindow(w, Rect{0, 0, 60, 50});
  MoveWindow(w, Rect{0, 0, 50, 20});
  const gfx::Image* surface = WindowSurface(w);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->size(), (gfx::Size{50, 20}));
  EXPECT_EQ(surface->At(39, 19), 0xFFFF0000u);
  EXPECT_EQ(surface->At(40, 0), 0xFFF0F0F0u);  // grown: the background
  EXPECT_EQ(surface->At(49, 19), 0xFFF0F0F0u);
}

TEST_F(WindowSystem, RememberedPlacesFitTheWorkArea) {
  struct Case {
    const char* what;
    Rect stored, fitted;
  } cases[] = {
      {"inside stays", {108, 45, 692, 334}, {108, 45, 692, 334}},
      {"huge is cut to the screen", {0, 0, 32767, 32767}, {0, 0, 800, 600}},
      {"off the right moves back", {700, 500, 900, 650}, {600, 450, 800, 600}},
      {"off the left moves back", {-5000, -20, -4800, 80}, {0, 0, 200, 100}},
      {"negative size is put in order", {300, 300, 100, 200}, {100, 200, 300, 300}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitToWorkArea(c.stored), c.fitted) << c.what;
}

TEST_F(WindowSystem, AnXorOutlineDrawnTwiceOnTheScreenLeavesItUnchanged) {
  WindowId w = Top(Rect{0, 0, 300, 200}, style::kVisible | style::kCaption);
  ProcessMessages();
  WindowCanvas(w).FillRect(Rect{0, 0, 300, 200}, gfx::Rgb{10, 200, 30});
  const gfx::Image before = ComposeScreen();
  gfx::Canvas& screen = ScreenCanvas();
  screen.SetRasterOp(gfx::RasterOp::Xor);
  screen.SetPen(gfx::Pen{gfx::PenStyle::DashDot, 1, gfx::kWhite});
  screen.SetBrush(gfx::Brush::Hollow());
  screen.Rectangle(Rect{20, 20, 200, 150});
  EXPECT_NE(ComposeScreen(), before);
  EXPECT_EQ(screen.GetPixel(20, 20), gfx::Rgb::FromPixel(~before.At(20, 20)));
  screen.Rectangle(Rect{20, 20, 200, 150});
  EXPECT_EQ(ComposeScreen(), before);
}

TEST_F(WindowSystem, CaptionsCloseAndDrag) {
  WindowId w = Top(Rect{100, 100, 300, 200}, style::kVisible | style::kCaption);
  FrameMetrics m = GetFrameMetrics();
  EXPECT_EQ(GetClientRect(w), (Rect{0, 0, 200 - 2 * m.border, 100 - 2 * m.border - m.caption}));
  EXPECT_EQ(ClientToScreen(w, Point{0, 0}), (Point{100 + m.border, 100 + m.border + m.caption}));
  // Drag by the caption.
  InjectMouseDown(Point{150, 105});
  InjectMouseMove(Point{170, 125});
  InjectMouseUp(Point{170, 125});
  ProcessMessages();
  EXPECT_EQ(GetWindowRect(w), (Rect{120, 120, 320, 220}));
  // The close box sends the close system command; the default handler destroys.
  InjectClick(Point{320 - m.border - 6, 120 + m.border + 6});
  ProcessMessages();
  EXPECT_EQ(MessagesOf(w, {msg::kClose}).size(), 1u);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(WindowSystem, PaintingCoversTheInvalidRectangle) {
  WindowId w = Top(Rect{0, 0, 100, 100});
  static Rect painted;
  painted = Rect{};
  g_behaviour[w] = [w](unsigned m, WParam wp, LParam lp) -> LResult {
    if (m == msg::kPaint) {
      PaintSession p = BeginPaint(w);
      painted = p.rect;
      p.canvas->FillRect(Rect{0, 0, 100, 100}, gfx::Rgb{1, 2, 3});
      EndPaint(w);
      return 0;
    }
    return DefaultWindowProc(w, m, wp, lp);
  };
  ProcessMessages();
  EXPECT_EQ(painted, (Rect{0, 0, 100, 100}));
  Rect part{10, 10, 20, 20};
  WindowCanvas(w).FillRect(Rect{0, 0, 100, 100}, gfx::Rgb{9, 9, 9});
  Invalidate(w, &part, false);
  ProcessMessages();
  EXPECT_EQ(painted, part);
  EXPECT_TRUE(InvalidRect(w).Empty());
  EXPECT_EQ(WindowSurface(w)->At(15, 15), 0xFF010203u);
  EXPECT_EQ(WindowSurface(w)->At(25, 25), 0xFF090909u);  // outside the clip: kept
}

TEST_F(WindowSystem, StayOnTopWindowsStayInFront) {
  WindowId top = Top(Rect{0, 0, 100, 100}, style::kVisible | style::kTopmost);
  WindowId normal = Top(Rect{0, 0, 100, 100});
  EXPECT_EQ(GetTopLevelWindows().front(), top);
  InjectClick(Point{50, 50});
  ProcessMessages();
  EXPECT_EQ(MessagesOf(top, {msg::kLButtonDown}).size(), 1u);
  EXPECT_TRUE(MessagesOf(normal, {msg::kLButtonDown}).empty());
  SetTopmost(top, false);
  BringToFront(normal);
  EXPECT_EQ(GetTopLevelWindows().front(), normal);
}

TEST_F(WindowSystem, AWindowOwnedByAStayOnTopWindowShowsAboveIt) {
  // A dialog that a stay-on-top window opens must not open behind it.
  WindowId top = Top(Rect{0, 0, 100, 100}, style::kVisible | style::kTopmost);
  WindowId dialog = Top(Rect{20, 20, 80, 80}, style::kVisible, "Plain", top);
  WindowId normal = Top(Rect{0, 0, 100, 100});
  EXPECT_EQ(GetTopLevelWindows()[0], dialog);
  EXPECT_EQ(GetTopLevelWindows()[1], top);
  EXPECT_EQ(GetTopLevelWindows()[2], normal);
  InjectClick(Point{50, 50});
  ProcessMessages();
  EXPECT_EQ(MessagesOf(dialog, {msg::kLButtonDown}).size(), 1u);
  EXPECT_TRUE(MessagesOf(top, {msg::kLButtonDown}).empty());
}

TEST_F(WindowSystem, AWindowShownWhileABoxWaitsGoesBehindIt) {
  // A stay-on-top window (the play list) shown from the passes a box runs: the box the
  // operator must answer stays in front, and active; one shown after it is in front again.
  WindowId box = Top(Rect{20, 20, 80, 80}, style::kTopmost);
  WindowId list = Top(Rect{0, 0, 100, 100}, style::kTopmost);
  PushModalScript([&](ModalContext& m) {
    ShowWindow(list, Show::Show);
    EXPECT_EQ(GetTopLevelWindows()[0], box);
    EXPECT_EQ(GetTopLevelWindows()[1], list);
    EXPECT_EQ(GetActiveWindow(), box);
    m.End(1);
  });
  EXPECT_EQ(RunModal(box, ModalKind::Plain), 1);
  ShowWindow(list, Show::Hide);
  ShowWindow(list, Show::Show);
  EXPECT_EQ(GetTopLevelWindows().front(), list);
}

TEST_F(WindowSystem, ScreenSavesAsPng) {
  Top(Rect{0, 0, 100, 100}, style::kVisible | style::kCaption);
  std::string path = ::testing::TempDir() + "screen_" + std::to_string(::getpid()) + ".png";
  EXPECT_TRUE(SaveScreenPng(path));
  std::remove(path.c_str());
  SetScreenSize(Size{640, 480});
  EXPECT_EQ(ComposeScreen().size(), (Size{640, 480}));
}

}  // namespace
}  // namespace plat::ui

namespace plat::ui {
namespace {

TEST_F(WindowSystem, ShapedWindowsShowAndTakeTheMouseOnlyInTheirRegion) {
  WindowId back = Top(Rect{0, 0, 200, 200});
  WindowId shaped = Top(Rect{0, 0, 100, 100});
  ProcessMessages();
  WindowCanvas(back).FillRect(Rect{0, 0, 200, 200}, gfx::Rgb{0, 255, 0});
  WindowCanvas(shaped).FillRect(Rect{0, 0, 100, 100}, gfx::Rgb{255, 0, 0});
  SetWindowRegion(shaped, {Rect{0, 0, 50, 50}});
  const gfx::Image& screen = ComposeScreen();
  EXPECT_EQ(screen.At(10, 10), 0xFFFF0000u);
  EXPECT_EQ(screen.At(70, 70), 0xFF00FF00u);
  InjectClick(Point{10, 10});
  InjectClick(Point{70, 70});  // through the hole: the window behind
  ProcessMessages();
  EXPECT_EQ(MessagesOf(back, {msg::kLButtonDown}).size(), 1u);
  EXPECT_EQ(MessagesOf(shaped, {msg::kLButtonDown}).size(), 1u);
}

TEST_F(WindowSystem, TheMoveSystemCommandDragsWithTheMouse) {
  WindowId w = Top(Rect{0, 0, 100, 100});
  g_behaviour[w] = [w](unsigned m, WParam wp, LParam lp) {
    if (m == msg::kLButtonDown) SendMessage(w, msg::kSysCommand, sys_command::kMove);
    return DefaultWindowProc(w, m, wp, lp);
  };
  InjectMouseDown(Point{50, 50});
  InjectMouseMove(Point{60, 70});
  InjectMouseUp(Point{60, 70});
  ProcessMessages();
  EXPECT_EQ(GetWindowRect(w), (Rect{10, 20, 110, 120}));
}

}  // namespace
}  // namespace plat::ui
