#include "platform/ui/application.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>

#include "platform/ui/desktop_state.h"
#include "platform/ui/frame.h"
#include "platform/ui/screen.h"

namespace plat::ui {
namespace detail {

namespace {
std::atomic<Presenter*> g_presenter{nullptr};
}  // namespace

Presenter* CurrentPresenter() { return g_presenter.load(std::memory_order_acquire); }

void WakeLoop() {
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
      const std::int64_t now = Now();
      const bool is_double = wants_double && !s.last_press_double && s.last_press_window == target &&
                             s.last_press_button == in.button && now - s.last_press_time <= kDoubleClickMs &&
                             std::abs(in.p.x - s.last_press_point.x) <= kDoubleClickDistance &&
                             std::abs(in.p.y - s.last_press_point.y) <= kDoubleClickDistance;
      s.last_press_window = target;
      s.last_press_button = in.button;
      s.last_press_time = now;
      s.last_press_point = in.p;
      s.last_press_double = is_double;
      SendMouse(target, ButtonMessage(in.button, is_double ? 2 : 0), in.p);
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
      const bool alt = s.keys_down.count(key::kAlt) > 0 || in.value == key::kAlt;
      if (down) s.keys_down.insert(in.value);
      WindowId target = s.focus ? s.focus : s.active;
      unsigned m = alt ? (down ? msg::kSysKeyDown : msg::kSysKeyUp) : (down ? msg::kKeyDown : msg::kKeyUp);
      if (target) Dispatch(Message{target, m, static_cast<WParam>(in.value), 1});
      if (down && m == msg::kKeyDown && !in.no_char && Find(target))
        if (unsigned char c = KeyChar(in.value)) Dispatch(Message{target, msg::kChar, c, 1});
      if (!down) s.keys_down.erase(in.value);
      return;
    }
    case InputRec::Char: {
      WindowId target = s.focus ? s.focus : s.active;
      if (target) Dispatch(Message{target, msg::kChar, static_cast<WParam>(in.value & 0xFF), 1});
      return;
    }
  }
}

bool Wait() {
  auto& s = S();
  if (!s.input.empty()) return true;
  const std::int64_t now = Now();
  for (const auto& t : s.timers)
    if (t.due <= now) return true;
  for (const auto& [id, w] : s.windows)
    if (!w->invalid.Empty() && IsWindowVisible(id)) return true;
  std::unique_lock lock(s.post_mutex);
  if (!s.posted.empty()) return true;
  if (Presenter* p = CurrentPresenter(); p && !VirtualClockInUse() && !s.headless) {
    // The display's input, posts (which wake it) and timers end the wait.
    lock.unlock();
    int wait = -1;
    if (!s.timers.empty()) {
      std::int64_t due = s.timers.front().due;
      for (const auto& t : s.timers) due = std::min(due, t.due);
      wait = static_cast<int>(std::clamp<std::int64_t>(due - Now(), 0, 1 << 30));
    }
    p->Wait(wait);
    return true;
  }
  if (VirtualClockInUse() || s.headless) {
    // Nothing but another thread can bring work: wait a while for it, then give up.
    bool woke = s.post_cv.wait_for(lock, std::chrono::seconds(2), [&] { return !s.posted.empty(); });
    return woke;
  }
  if (s.timers.empty()) {
    s.post_cv.wait(lock, [&] { return !s.posted.empty(); });
    return true;
  }
  std::int64_t due = s.timers.front().due;
  for (const auto& t : s.timers) due = std::min(due, t.due);
  std::int64_t wait = std::max<std::int64_t>(0, due - Now());
  s.post_cv.wait_for(lock, std::chrono::milliseconds(wait), [&] { return !s.posted.empty(); });
  return true;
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

bool TakeOne() {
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
    return true;
  }
  // Input, with what the display has brought.
  Presenter* presenter = CurrentPresenter();
  if (presenter && s.input.empty()) presenter->Pump();
  if (!s.input.empty()) {
    InputRec in = s.input.front();
    s.input.pop_front();
    HandleInput(in);
    return true;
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
  for (WindowId t : s.top_levels) {
    if (WindowId p = needing(t)) {
      Dispatch(Message{p, msg::kPaint, 0, 0});
      ValidateWindow(p);  // a handler that leaves it invalid is not asked again at once
      return true;
    }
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
    return true;
  }
  // Everything is painted: the display may show it.
  if (presenter) presenter->Present();
  return false;
}

}  // namespace

bool ProcessOneMessage() {
  try {
    return TakeOne();
  } catch (const std::exception& e) {
    Report(e.what());
  } catch (...) {
    Report("unknown exception");
  }
  return true;
}

void ProcessMessages() {
  while (ProcessOneMessage()) {
  }
}

int Run() {
  auto& s = S();
  s.terminated = false;
  while (!s.terminated) {
    if (ProcessOneMessage()) continue;
    RunIdleUpdates();
    if (s.idle) {
      bool done = true;
      try {
        done = s.idle();
      } catch (const std::exception& e) {
        Report(e.what());
      }
      if (!done || s.terminated) continue;
    }
    if (!Wait()) {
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

int RunModal(WindowId id, ModalKind kind) {
  auto& s = S();
  if (!Find(id)) return 0;
  // Cancel any press, drag or menu in progress.
  if (s.capture) SendMessage(s.capture, msg::kCancelMode);
  else if (s.focus) SendMessage(s.focus, msg::kCancelMode);
  s.capture = kNoWindow;
  s.dragging = kNoWindow;
  // Every other top-level window is disabled while the loop runs.
  std::vector<WindowId> disabled;
  for (WindowId t : s.top_levels) {
    WindowRec* w = Find(t);
    if (t != id && w && w->enabled && w->visible) {
      disabled.push_back(t);
      EnableWindow(t, false);
    }
  }
  const WindowId owner_before = s.active;
  s.modals.push_back(ModalRec{id, false, 0});
  const std::size_t level = s.modals.size() - 1;
  ShowWindow(id, Show::Show);

  if (!s.scripts.empty()) {
    auto script = std::move(s.scripts.front());
    s.scripts.pop_front();
    ModalContext ctx(id);
    script(ctx);
  } else if (s.headless) {
    ReportStall("unscripted modal loop: \"" + GetWindowText(id) + "\"");
    s.modals[level].ended = true;
  }
  while (!s.modals[level].ended && !s.terminated) {
    if (ProcessOneMessage()) continue;
    if (kind == ModalKind::Form) RunIdleUpdates();
    if (kind == ModalKind::Form && s.idle) {
      bool done = true;
      try {
        done = s.idle();
      } catch (const std::exception& e) {
        Report(e.what());
      }
      if (!done) continue;
    }
    if (s.modals[level].ended) break;
    if (!Wait()) {
      ReportStall("modal loop waits with nothing to do: \"" + GetWindowText(id) + "\"");
      s.modals[level].ended = true;
    }
  }
  const int result = s.modals[level].result;
  s.modals.resize(level);
  for (WindowId t : disabled) EnableWindow(t, true);
  WindowId owner = GetOwner(id);
  if (IsWindow(id)) ShowWindow(id, Show::Hide);
  WindowId back = IsWindow(owner) ? owner : owner_before;
  if (IsWindow(back) && back != id) SetActiveWindow(back);
  return result;
}

void SetPresenter(Presenter* p) { g_presenter.store(p, std::memory_order_release); }
Presenter* GetPresenter() { return CurrentPresenter(); }

void EndModal(WindowId id, int result) {
  for (auto& m : S().modals)
    if (m.window == id && !m.ended) {
      m.ended = true;
      m.result = result;
    }
}

bool InModalLoop() {
  for (const auto& m : S().modals)
    if (!m.ended) return true;
  return false;
}

}  // namespace plat::ui
