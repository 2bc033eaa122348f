#include "platform/ui/application.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <mutex>

#include "platform/ui/desktop_state.h"
#include "platform/ui/frame.h"
#include "platform/ui/screen.h"

namespace plat::ui {
namespace detail {

namespace {
std::atomic<Presenter*> g_presenter{nullptr};
}  // namespace

Presenter* CurrentPresenter() { return g_presenter.load(std::memory_order_acquire); }

namespace {
// Held while another thread (the quit signal's) wakes the presenter, and while the presenter
// changes: one taken down is never woken halfway through its destruction.
std::mutex g_presenter_wake_mutex;
}  // namespace

namespace {
// Ends a wait that polls (PollWait): the loop's own wake-up, for every thread.
int LoopWakeFd() {
  static const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd;
}
}  // namespace

void WakeLoop() {
  auto& s = S();
  {
    std::lock_guard lock(s.post_mutex);
    s.woken = true;
  }
  s.post_cv.notify_all();
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t r = ::write(LoopWakeFd(), &one, sizeof one);
  std::lock_guard lock(g_presenter_wake_mutex);
  if (Presenter* p = CurrentPresenter()) p->Wake();
}

namespace {

// Double clicks: the second press within this time and distance of the first.
constexpr std::int64_t kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;

WParam ButtonFlag(Button b) {
  switch (b) {
    case Button::Left: return mouse_flags::kLeft;
    case Button::Right: return mouse_flags::kRight;
    case Button::Middle: return mouse_flags::kMiddle;
  }
  return 0;
}

unsigned ButtonMessage(Button b, int kind) {  // 0 down, 1 up, 2 double
  unsigned base = b == Button::Left ? msg::kLButtonDown : b == Button::Right ? msg::kRButtonDown : msg::kMButtonDown;
  return base + static_cast<unsigned>(kind);
}

WParam MouseFlags() {
  auto& s = S();
  WParam f = s.buttons;
  if (s.keys_down.count(key::kShift)) f |= mouse_flags::kShift;
  if (s.keys_down.count(key::kControl)) f |= mouse_flags::kControl;
  return f;
}

// The character a key types, 0 for none.
unsigned char KeyChar(int vk) {
  auto& s = S();
  const bool shift = s.keys_down.count(key::kShift) > 0;
  if (s.keys_down.count(key::kControl) || s.keys_down.count(key::kAlt)) return 0;
  if (vk >= 'A' && vk <= 'Z') return static_cast<unsigned char>(shift ? vk : vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9' && !shift) return static_cast<unsigned char>(vk);
  switch (vk) {
    case key::kSpace: return ' ';
    case key::kReturn: return '\r';
    case key::kBack: return '\b';
    case key::kTab: return '\t';
    case key::kEscape: return 27;
    case key::kAdd: return '+';
    case key::kSubtract: return '-';
    default: return 0;
  }
}

void SendMouse(WindowId target, unsigned message, Point screen, WParam extra = 0) {
  WindowRec* w = Find(target);
  if (!w) return;
  Point c = ScreenToClient(target, screen);
  Dispatch(Message{target, message, MouseFlags() | extra, PointParam(c.x, c.y)});
}

}  // namespace

void Dispatch(Message m) {
  auto& s = S();
  if (s.hook && s.hook(m)) return;
  if ((m.message == msg::kKeyDown || m.message == msg::kSysKeyDown) && s.shortcut && s.shortcut(m)) return;
  if (!Find(m.window)) return;
  if ((m.message == msg::kKeyDown || m.message == msg::kChar) && DialogKey(m)) return;
  SendMessage(m.window, m.message, m.w, m.l);
}

void HandleInput(const InputRec& in) {
  auto& s = S();
  switch (in.kind) {
    case InputRec::Move: {
      s.cursor = in.p;
      if (ScrollBarTrackMove(in.p)) return;
      if (FrameTrackMove(in.p)) return;
      if (s.dragging) {
        WindowRec* w = Find(s.dragging);
        if (w && (s.buttons & mouse_flags::kLeft)) {
          Rect r = w->rect;
          MoveWindow(s.dragging, r.Offset(in.p.x - s.drag_offset.x - r.left, in.p.y - s.drag_offset.y - r.top));
        }
        return;
      }
      bool nc = false;
      WindowId target = s.capture ? s.capture : HitTest(in.p, &nc);
      if (WindowRec* w = Find(target)) s.cursor_shape = nc ? FrameCursor(*w, in.p) : w->cursor;
      if (!target || nc) return;
      if (!s.capture && !IsWindowEnabled(target)) return;
      SendMouse(target, msg::kMouseMove, in.p);
      return;
    }
    case InputRec::Down: {
      s.last_key_down = 0;
      s.cursor = in.p;
      s.buttons |= ButtonFlag(in.button);
      bool nc = false;
      WindowId target = s.capture ? s.capture : HitTest(in.p, &nc);
      if (!target) return;
      if (!s.capture) {
        WindowId top = GetTopLevel(target);
        WindowRec* t = Find(top);
        if (!t || !IsWindowEnabled(target)) return;  // disabled: behind a modal window
        if (t && !(t->style & style::kNoActivate) && s.active != top) {
          if (SendMessage(target, msg::kMouseActivate, static_cast<WParam>(top)) != 3) SetActiveWindow(top);
        }
        if (nc) {
          if (in.button == Button::Left && ScrollBarPress(target, in.p)) return;
          if (target == top && in.button == Button::Left) FramePress(top, in.p);
          return;
        }
      }
      WindowRec* w = Find(target);
      if (!w) return;
      const bool wants_double = (w->cls->cls.style & class_style::kDoubleClicks) != 0;
      const std::int64_t now = in.at >= 0 ? in.at : Now();
      const bool near_last = s.last_press_button == in.button && now - s.last_press_time <= kDoubleClickMs &&
                             std::abs(in.p.x - s.last_press_point.x) <= kDoubleClickDistance &&
                             std::abs(in.p.y - s.last_press_point.y) <= kDoubleClickDistance;
      const bool is_double = wants_double && !s.last_press_double && s.last_press_window == target && near_last;
      // The third press of a triple click, wherever the double click put the window below it.
      s.press_after_double = s.last_press_double && near_last;
      s.last_press_window = target;
      s.last_press_button = in.button;
      s.last_press_time = now;
      s.last_press_point = in.p;
      s.last_press_double = is_double;
      SendMouse(target, ButtonMessage(in.button, is_double ? 2 : 0), in.p);
      s.press_after_double = false;
      return;
    }
    case InputRec::Up: {
      s.cursor = in.p;
      s.buttons &= ~ButtonFlag(in.button);
      if (in.button == Button::Left && ScrollBarTrackEnd(in.p)) return;
      if (in.button == Button::Left && FrameTrackEnd(in.p)) return;
      if (s.dragging && in.button == Button::Left) {
        s.dragging = kNoWindow;
        return;
      }
      bool nc = false;
      WindowId target = s.capture ? s.capture : HitTest(in.p, &nc);
      if (!target || (nc && !s.capture)) return;
      if (!s.capture && !IsWindowEnabled(target)) return;
      SendMouse(target, ButtonMessage(in.button, 1), in.p);
      return;
    }
    case InputRec::Wheel: {
      s.last_key_down = 0;
      WindowId target = s.focus ? s.focus : HitTest(in.p, nullptr);
      if (!target || !IsWindowEnabled(target)) return;
      Dispatch(Message{target, msg::kMouseWheel,
                       MouseFlags() | (static_cast<WParam>(static_cast<std::uint16_t>(in.value)) << 16),
                       PointParam(in.p.x, in.p.y)});
      return;
    }
    case InputRec::KeyDown:
    case InputRec::KeyUp: {
      const bool down = in.kind == InputRec::KeyDown;
      if (down) {
        s.closing_key = 0;
        s.last_key_down = in.value;
      } else if (in.value == s.closing_key) {
        // The release of the key that closed a box is not a key for the window below.
        s.closing_key = 0;
        s.keys_down.erase(in.value);
        return;
      }
      const bool alt = s.keys_down.count(key::kAlt) > 0 || in.value == key::kAlt;
      s.key_repeat = down && s.keys_down.count(in.value) > 0;
      if (down) s.keys_down.insert(in.value);
      WindowId target = s.focus ? s.focus : s.active;
      unsigned m = alt ? (down ? msg::kSysKeyDown : msg::kSysKeyUp) : (down ? msg::kKeyDown : msg::kKeyUp);
      if (target) Dispatch(Message{target, m, static_cast<WParam>(in.value), 1});
      if (down && m == msg::kKeyDown && !in.no_char && Find(target))
        if (unsigned char c = KeyChar(in.value)) Dispatch(Message{target, msg::kChar, c, 1});
      if (!down) s.keys_down.erase(in.value);
      s.key_repeat = false;
      return;
    }
    case InputRec::Char: {
      if (s.closing_key && KeyChar(s.closing_key) == static_cast<unsigned char>(in.value & 0xFF)) return;
      WindowId target = s.focus ? s.focus : s.active;
      if (target) Dispatch(Message{target, msg::kChar, static_cast<WParam>(in.value & 0xFF), 1});
      return;
    }
  }
}

namespace {
// Waits up to `timeout` ms (-1: no limit) for the loop's wake-up or a wake source; true when
// one of them ended it.
// Whether the waiting loop runs the idle updates (see RunIdle).
bool g_updates_run = true;

bool PollWait(int timeout, bool sources) {
  thread_local std::vector<pollfd> set;
  set.assign(1, pollfd{LoopWakeFd(), POLLIN, 0});
  if (sources) AppendWakeSources(set);
  const int n = ::poll(set.data(), static_cast<nfds_t>(set.size()), timeout);
  if (n <= 0) return n < 0;  // a signal ends it as a wake-up would
  if (set[0].revents & POLLIN) {
    std::uint64_t drained = 0;
    [[maybe_unused]] ssize_t r = ::read(set[0].fd, &drained, sizeof drained);
  }
  for (std::size_t i = 1; i < set.size(); ++i)
    if (set[i].revents != 0) MarkWakeSourceReady();
  return true;
}
}  // namespace

bool Wait(std::int64_t idle_due) {
  auto& s = S();
  if (!s.input.empty()) return true;
  const std::int64_t now = Now();
  if (idle_due >= 0 && idle_due <= now) return true;
  std::int64_t deadline = idle_due;
  for (const auto& t : s.timers) {
    if (t.due <= now) return true;
    if (deadline < 0 || t.due < deadline) deadline = t.due;
  }
  // Most windows are hidden: their own flag is looked at before the chain of parents.
  for (const WindowRec* w : s.live_records)
    if (w->visible && !w->invalid.Empty() && IsWindowVisible(w->id)) return true;
  sys::VirtualClock* virtual_clock = VirtualClockInUse();
  if (virtual_clock && idle_due >= 0) {
    // Virtual time moves when a test moves it, and when a loop sleeps until its idle
    // handler's next call, as a sleep on it does.
    virtual_clock->Advance(std::chrono::milliseconds(deadline - now));
    return true;
  }
  const bool virtual_time = virtual_clock != nullptr;
  Presenter* p = CurrentPresenter();
  const bool presented = p && !virtual_time && !s.headless;
  // Without a display to wait on, the loop polls its wake-up and the wake sources itself:
  // no watcher thread is woken on every wait.
  const bool polled = !virtual_time && !presented;
  // The wake sources are read by the idle handler and updates, which every loop runs: with
  // neither, a readable one would end every wait at once and the loop would spin.
  const bool sources = s.idle || (g_updates_run && !s.idle_updates.empty());
  if (!polled && sources) ArmWakeSources();
  std::unique_lock lock(s.post_mutex);
  auto woken = [&] { return !s.posted.empty() || s.woken; };
  if (woken()) {
    s.woken = false;
    return true;
  }
  // The wait's limit in ms; -1 for none.
  const auto timeout = [&] {
    return deadline < 0 ? -1 : static_cast<int>(std::clamp<std::int64_t>(deadline - Now(), 0, 1 << 30));
  };
  if (presented) {
    // The display's input, posts and wake sources (which wake it) and the deadline end it.
    lock.unlock();
    p->Wait(timeout());
    lock.lock();
    s.woken = false;
    return true;
  }
  bool ended = true;
  if (polled) {
    // Nothing but another thread or a wake source can end a wait without a deadline: unless
    // one is watched, give up after a while.
    const bool forever = !s.stall_reports || (sources && HaveWakeSources());
    const int limit = deadline >= 0 || forever ? timeout() : 2000;
    lock.unlock();
    const bool fired = PollWait(limit, sources);
    lock.lock();
    ended = fired || deadline >= 0 || forever || woken();
  } else if (virtual_time) {
    // Virtual deadlines come only through AdvanceTime: only another thread can end this.
    ended = s.post_cv.wait_for(lock, std::chrono::seconds(2), woken);
  }
  s.woken = false;
  return ended || !s.stall_reports;
}

void ReportStall(const std::string& what) {
  auto& s = S();
  if (s.stall) s.stall(what);
  else std::fprintf(stderr, "window system: %s\n", what.c_str());
}

}  // namespace detail

using namespace detail;

void SetIdleHandler(std::function<bool()> idle) { S().idle = std::move(idle); }
void ClearIdleHandler() { S().idle = nullptr; }
void SetIdleTimeout(int ms) { S().idle_timeout = ms; }
void SetStallReports(bool on) { S().stall_reports = on; }

int AddIdleUpdate(std::function<void()> update) {
  auto& s = S();
  const int key = s.next_idle_update++;
  s.idle_updates[key] = std::move(update);
  return key;
}

void RemoveIdleUpdate(int key) { S().idle_updates.erase(key); }

namespace {

void Report(const std::string& what);

// An update may add or remove updates: walk by key.
void RunIdleUpdates() {
  auto& s = S();
  for (int key = 0;;) {
    auto it = s.idle_updates.upper_bound(key);
    if (it == s.idle_updates.end()) break;
    key = it->first;
    auto update = it->second;
    try {
      update();
    } catch (const std::exception& e) {
      Report(e.what());
    }
  }
}

}  // namespace
void SetMessageHook(std::function<bool(Message&)> hook) { S().hook = std::move(hook); }
void SetShortcutHook(std::function<bool(const Message&)> hook) { S().shortcut = std::move(hook); }
void SetExceptionReporter(std::function<void(const std::string&)> r) { S().reporter = std::move(r); }

namespace {

void Report(const std::string& what) {
  auto& s = S();
  if (s.reporter) s.reporter(what);
  else std::fprintf(stderr, "unhandled exception: %s\n", what.c_str());
}

enum class Took { Nothing, Paint, Event };

Took TakeOne() {
  auto& s = S();
  // Posted messages, in order.
  Message m;
  bool have = false;
  {
    std::lock_guard lock(s.post_mutex);
    if (!s.posted.empty()) {
      m = s.posted.front();
      s.posted.pop_front();
      have = true;
    }
  }
  if (have) {
    Dispatch(m);
    // A key posted to a window types like a key.
    if (m.message == msg::kKeyDown && Find(m.window))
      if (unsigned char c = KeyChar(static_cast<int>(m.w))) Dispatch(Message{m.window, msg::kChar, c, 1});
    return Took::Event;
  }
  // Input, with what the display has brought.
  Presenter* presenter = CurrentPresenter();
  if (presenter && s.input.empty()) presenter->Pump();
  if (!s.input.empty()) {
    InputRec in = s.input.front();
    s.input.pop_front();
    HandleInput(in);
    return Took::Event;
  }
  // Paint: the frontmost window that needs it.
  std::function<WindowId(WindowId)> needing = [&](WindowId id) -> WindowId {
    WindowRec* w = Find(id);
    if (!w || !w->visible || w->destroying) return kNoWindow;
    if (!w->invalid.Empty()) return id;
    for (WindowId c : w->children)
      if (WindowId f = needing(c)) return f;
    return kNoWindow;
  };
  if (s.paint_wanted) {
    for (WindowId t : s.top_levels) {
      if (WindowId p = needing(t)) {
        Dispatch(Message{p, msg::kPaint, 0, 0});
        ValidateWindow(p);  // a handler that leaves it invalid is not asked again at once
        return Took::Paint;
      }
    }
    s.paint_wanted = false;
  }
  // Due timers, the most overdue first.
  const std::int64_t now = Now();
  TimerRec* due = nullptr;
  for (auto& t : s.timers)
    if (t.due <= now && (!due || t.due < due->due)) due = &t;
  if (due) {
    WindowId w = due->window;
    unsigned id = due->id;
    due->due = std::max(due->due + due->period, now + 1);
    Dispatch(Message{w, msg::kTimer, id, 0});
    return Took::Event;
  }
  // Everything is painted: the display may show it.
  if (presenter) presenter->Present();
  return Took::Nothing;
}

Took TakeOneSafely() {
  try {
    return TakeOne();
  } catch (const std::exception& e) {
    Report(e.what());
  } catch (...) {
    Report("unknown exception");
  }
  return Took::Event;
}

// When a loop calls its idle handler again: after something arrived, or its timeout.
struct IdleTurn {
  bool plain = false;  // a plain box's loop
  bool done = false;
  bool woken = true;
  std::int64_t due = -1;
};

// One step of a loop with nothing pending: the idle updates and the idle handler when they
// are due (true: they ran, the loop takes what they produced first), else nothing.
bool RunIdle(IdleTurn& turn) {
  auto& s = S();
  if (turn.done && !turn.woken && (turn.due < 0 || Now() < turn.due)) return false;
  turn.woken = false;
  turn.done = true;
  turn.due = -1;
  // A plain box shown before the program installed its idle handler (a question at its
  // start) runs nothing behind it: the program is not running yet.
  if (turn.plain && !s.idle) return false;
  RunIdleUpdates();
  // What the updates did (a modal result, a post) is looked at before any wait.
  if (!s.idle) return true;
  auto idle = s.idle;  // the handler may replace or clear itself
  bool done = true;
  try {
    done = idle();
  } catch (const std::exception& e) {
    Report(e.what());
  }
  turn.done = done;
  if (done && s.idle_timeout >= 0) turn.due = Now() + s.idle_timeout;
  return true;
}

// Takes one pending item; false when nothing was pending.
bool Step(IdleTurn& turn) {
  switch (TakeOneSafely()) {
    case Took::Nothing: return false;
    case Took::Paint: return true;
    case Took::Event: turn.woken = true; return true;
  }
  return false;
}

bool WaitTurn(IdleTurn& turn) {
  g_updates_run = !turn.plain || S().idle;
  const bool ended = Wait(turn.done ? turn.due : -1);
  g_updates_run = true;
  if (TakeWakeSourceReady()) turn.woken = true;
  return ended;
}

}  // namespace

bool ProcessOneMessage() { return TakeOneSafely() != Took::Nothing; }

void ProcessMessages() {
  while (ProcessOneMessage()) {
  }
}

int Run() {
  auto& s = S();
  s.terminated = false;
  IdleTurn turn;
  while (!s.terminated) {
    if (Step(turn)) continue;
    if (RunIdle(turn)) continue;
    if (!WaitTurn(turn)) {
      ReportStall("the application loop waits with nothing to do");
      break;
    }
  }
  return s.exit_code;
}

void Terminate(int code) {
  auto& s = S();
  s.terminated = true;
  s.exit_code = code;
  s.post_cv.notify_all();
  WakeLoop();
  for (auto& m : s.modals)
    if (!m.ended) {
      m.ended = true;
      m.result = 2;
    }
}

bool Terminated() { return S().terminated; }

namespace {
// A cancel ends the loop at `level` as by its close box.
bool CancelTaken(std::size_t level) {
  auto& s = S();
  if (!s.cancel_modals.load()) return false;
  s.modals[level].ended = true;
  return true;
}

// The start of every modal loop: any press, drag or menu in progress is cancelled, and
// every other shown top-level window is disabled while the loop runs; answers those.
std::vector<WindowId> BeginModal(WindowId id) {
  auto& s = S();
  if (s.capture) SendMessage(s.capture, msg::kCancelMode);
  else if (s.focus) SendMessage(s.focus, msg::kCancelMode);
  s.capture = kNoWindow;
  s.dragging = kNoWindow;
  std::vector<WindowId> disabled;
  for (WindowId t : s.top_levels) {
    WindowRec* w = Find(t);
    if (t != id && w && w->enabled && w->visible) {
      disabled.push_back(t);
      EnableWindow(t, false);
    }
  }
  return disabled;
}
}  // namespace

namespace {
// A loop that ended on a key press still held: that key's character and release belong to
// the box it closed, not to the window that gets the keyboard back.
void KeepClosingKey() {
  auto& s = S();
  if (s.last_key_down && s.keys_down.count(s.last_key_down)) s.closing_key = s.last_key_down;
}
}  // namespace

int RunModal(WindowId id, ModalKind kind) {
  auto& s = S();
  if (!Find(id)) return 0;
  const std::vector<WindowId> disabled = BeginModal(id);
  const WindowId owner_before = s.active;
  s.modals.push_back(ModalRec{id, false, 0});
  const std::size_t level = s.modals.size() - 1;
  ShowWindow(id, Show::Show);

  if (s.cancel_modals) {
    s.modals[level].ended = true;
  } else if (!s.scripts.empty()) {
    auto script = std::move(s.scripts.front());
    s.scripts.pop_front();
    ModalContext ctx(id);
    script(ctx);
  } else if (s.headless && s.stall_reports) {
    ReportStall("unscripted modal loop: \"" + GetWindowText(id) + "\"");
    s.modals[level].ended = true;
  }
  IdleTurn turn;
  turn.plain = kind == ModalKind::Plain;
  while (!s.modals[level].ended && !s.terminated && !CancelTaken(level)) {
    if (Step(turn)) continue;
    if (RunIdle(turn)) continue;
    if (!WaitTurn(turn)) {
      ReportStall("modal loop waits with nothing to do: \"" + GetWindowText(id) + "\"");
      s.modals[level].ended = true;
    }
  }
  const int result = s.modals[level].result;
  s.modals.resize(level);
  KeepClosingKey();
  for (WindowId t : disabled) EnableWindow(t, true);
  WindowId owner = GetOwner(id);
  if (IsWindow(id)) ShowWindow(id, Show::Hide);
  WindowId back = IsWindow(owner) ? owner : owner_before;
  if (IsWindow(back) && back != id) SetActiveWindow(back);
  return result;
}

void RunModalUntil(WindowId id, const std::function<bool()>& done) {
  auto& s = S();
  if (!Find(id)) return;
  const std::vector<WindowId> disabled = BeginModal(id);
  const WindowId active_before = s.active;
  s.modals.push_back(ModalRec{id, false, 0});
  const std::size_t level = s.modals.size() - 1;
  if (!IsWindowVisible(id)) ShowWindow(id, Show::Show);
  else if (s.active != id) SetActiveWindow(id);
  IdleTurn turn;
  while (!s.modals[level].ended && !s.terminated && !CancelTaken(level) && !done()) {
    if (Step(turn)) continue;
    if (RunIdle(turn)) continue;
    if (!WaitTurn(turn)) {
      ReportStall("modal loop waits with nothing to do: \"" + GetWindowText(id) + "\"");
      s.modals[level].ended = true;
    }
  }
  s.modals.resize(level);
  KeepClosingKey();
  for (WindowId t : disabled) EnableWindow(t, true);
  // A window closed inside the loop found the others disabled and left nothing active: the
  // keyboard goes back to the window that had it, else to the frontmost one that can take it.
  if (!IsWindowVisible(id) && (s.active == kNoWindow || s.active == id)) {
    const bool back = active_before != kNoWindow && active_before != id && SetActiveWindow(active_before);
    if (!back) {
      const std::vector<WindowId> order = s.top_levels;
      for (WindowId t : order)
        if (t != id && SetActiveWindow(t)) break;
    }
  }
}

void SetPresenter(Presenter* p) {
  std::lock_guard lock(g_presenter_wake_mutex);
  g_presenter.store(p, std::memory_order_release);
}
Presenter* GetPresenter() { return CurrentPresenter(); }

void EndModal(WindowId id, int result) {
  for (auto& m : S().modals)
    if (m.window == id && !m.ended) {
      m.ended = true;
      m.result = result;
    }
}

void CancelModalLoops(bool on) {
  S().cancel_modals = on;
  if (!on) return;
  WakeLoop();
}

bool ModalLoopsCancelled() { return S().cancel_modals.load(); }

bool InModalLoop() {
  for (const auto& m : S().modals)
    if (!m.ended) return true;
  return false;
}

}  // namespace plat::ui
