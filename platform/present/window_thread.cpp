#include "platform/present/window_thread.h"

#include <SDL2/SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/present/display_ping.h"
#include "platform/present/sdl_input.h"
#include "platform/present/x11_frame.h"
#include "platform/present/x11_keys.h"

namespace plat::ui::present {
namespace {

// Room left around a window of our own for the frame the desktop puts on it.
constexpr int kFrameAllowance = 48;
// A server that has not answered a ping within this is taken as not answering for now: the
// thread makes no call on the window's connection until it answers again. A living server
// answers within milliseconds, a loaded one within a tenth of a second.
constexpr std::chrono::milliseconds kPingLate{500};
constexpr std::chrono::milliseconds kPingPeriod{100};

}  // namespace

std::mutex& SdlSubsystemLock() {
  static std::mutex m;
  return m;
}

struct WindowThread::State {
  SDL_Window* window = nullptr;
  // On X the thread polls the display's connection and its wake-up: SDL's own wait is woken
  // through a second connection, whose loss Xlib would end the process on.
  int x_fd = -1;
  bool full_screen = false;
  Size screen;
  Layout layout;
  // On X: the picture sent without waiting, and the server's pings.
  std::unique_ptr<X11Frame> frame;
  std::unique_ptr<DisplayPing> ping;
  gfx::Image image;  // the screen as last taken from the slot
  bool whole = true;  // the window needs all of it again
  int shown_generation = 0;
  SDL_Surface* staging = nullptr;  // when the window's pixels are not 32-bit RGB
  SDL_Surface* last_surface = nullptr;
  Layout last_layout;
  Cursor cursor = Cursor::Arrow;
  bool cursor_known = false;
  bool relative = false;
  bool captured = false;
  std::vector<SDL_Cursor*> cursors = std::vector<SDL_Cursor*>(SDL_NUM_SYSTEM_CURSORS, nullptr);
};

WindowThread::WindowThread(std::function<void()> forwarded)
    : forwarded_(std::move(forwarded)), wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), s_(new State) {}

WindowThread::~WindowThread() {
  Close(kQuitWait);
  // A thread left where it met the display's loss has not stopped the ping, which wakes it.
  s_->ping.reset();
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

std::unique_ptr<WindowThread> WindowThread::Open(const PresenterOptions& options, std::function<void()> forwarded,
                                                 WindowOpened& opened, std::string& error) {
  std::unique_ptr<WindowThread> t(new WindowThread(std::move(forwarded)));
  if (t->wake_fd_ < 0) {
    error = "no wake-up for the display's thread";
    return nullptr;
  }
  t->wanted_.screen = options.screen;
  t->options_ = options;
  // SDL's own thread: what SDL keeps for a thread (its error text) goes when it ends.
  t->thread_ = SDL_CreateThread(
      [](void* self) {
        static_cast<WindowThread*>(self)->Run();
        return 0;
      },
      "window", t.get());
  if (!t->thread_) {
    error = SDL_GetError();
    return nullptr;
  }
  std::unique_lock lock(t->mutex_);
  t->changed_.wait(lock, [&] { return t->opened_ || t->held_; });
  if (!t->opened_) {
    error = "the display has gone";
    lock.unlock();
    SDL_DetachThread(std::exchange(t->thread_, nullptr));
    return nullptr;
  }
  if (!t->open_ok_) {
    error = t->open_error_;
    lock.unlock();
    SDL_WaitThread(std::exchange(t->thread_, nullptr), nullptr);
    return nullptr;
  }
  opened = t->open_result_;
  return t;
}

void WindowThread::Run() {
  WindowOpened opened;
  std::string error;
  const bool ok = OpenWindow(options_, opened, error);
  {
    std::lock_guard lock(mutex_);
    opened_ = true;
    open_ok_ = ok;
    open_error_ = error;
    open_result_ = opened;
  }
  changed_.notify_all();
  if (!ok) return;
  Loop();
  TakeDown();
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  changed_.notify_all();
}

bool WindowThread::OpenWindow(const PresenterOptions& o, WindowOpened& opened, std::string& error) {
  State& s = *s_;
  {
    std::lock_guard sdl(SdlSubsystemLock());
    // Ctrl+C and kill keep their plain meaning; a click that focuses the window also counts.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The window's own framebuffer (shared memory on X11) takes just the changed band;
    // through a 3D renderer every update uploads and draws the whole window, which on a
    // display without a GPU costs a meter pass more than drawing it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return false;
    }
  }
  auto quit_video = [] {
    std::lock_guard sdl(SdlSubsystemLock());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  };
  const char* driver = SDL_GetCurrentVideoDriver();
  // A display that shows nothing is no display, unless asked for by name.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (!asked || !*asked) &&
      (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
    error = std::string("no display to show the screen on (video driver ") + driver + ")";
    quit_video();
    return false;
  }
  wake_event_ = SDL_RegisterEvents(1);
  opened.warp_refused = driver && std::string_view(driver) == "wayland";
  s.full_screen = o.full_screen;

  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0) opened.refresh_hz = mode.refresh_rate;
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  const Layout l = s.full_screen ? FullScreenLayout(o.screen, Size{mode.w, mode.h})
                                 : WindowLayout(o.screen, Size{usable.w, usable.h - kFrameAllowance});
  const Uint32 flags = SDL_WINDOW_SHOWN | (s.full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  s.window = SDL_CreateWindow(o.title.c_str(), s.full_screen ? 0 : SDL_WINDOWPOS_CENTERED,
                              s.full_screen ? 0 : SDL_WINDOWPOS_CENTERED, l.window.width, l.window.height, flags);
  if (!s.window) {
    error = SDL_GetError();
    quit_video();
    return false;
  }
  s.layout = l;
  s.screen = o.screen;
  Relayout(o.screen);
  opened.layout = s.layout;
  SDL_StartTextInput();
  // The thread that meets the display's loss stays in the failed call: the close takes it as
  // ended (told under the lock: the close may free this at once).
  s.x_fd = X11SurviveDisplayLoss(s.window, [this] {
    std::lock_guard lock(mutex_);
    held_ = true;
    changed_.notify_all();
  });
  on_x_ = s.x_fd >= 0;
  sdl_wait_ = !on_x_ && wake_event_ != static_cast<Uint32>(-1);
  if (s.x_fd >= 0) {
    s.frame = X11Frame::Open(s.window);
    s.ping = DisplayPing::Start(
        X11DisplayName(s.window), kPingPeriod, kPingLate,
        [this] {
          answered_again_ = true;
          WakeThread();
        },
        [this] {
          ping_lost_ = true;
          WakeThread();
        });
  }

  // Keys already held when the program starts (F1 asks for a new show).
  SDL_PumpEvents();
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  const bool numlock = (SDL_GetModState() & KMOD_NUM) != 0;
  for (int sc = 0; sc < count; ++sc)
    if (keys[sc])
      if (int vk = VirtualKey(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc)), numlock))
        opened.held_keys.push_back(vk);
  for (int vk : X11HeldKeys(s.window)) opened.held_keys.push_back(vk);
  return true;
}

void WindowThread::Loop() {
  State& s = *s_;
  for (;;) {
    Wanted w;
    {
      std::lock_guard lock(mutex_);
      w = wanted_;
      wanted_.warp.reset();
    }
    if (w.close) return;
    // A display gone or not answering is not called; what ends the wait is a wake-up: the
    // close, or the server's answer to a late ping.
    if (X11DisplayLost() || Quiet()) {
      Sleep();
      continue;
    }
    // The ping's connection has failed: a server gone is found by a round trip on the
    // window's own (whose loss this thread does not come back from).
    if (ping_lost_.exchange(false)) X11DisplayAnswers();
    if (answered_again_.exchange(false)) s.whole = true;
    Apply(w);
    Show();
    // A completion that frees the picture for a frame waiting: shown without a wait.
    if (Pump()) continue;
    Sleep();
  }
}

void WindowThread::TakeDown() {
  State& s = *s_;
  // A server that does not answer is not waited for: the window goes with the process.
  const bool quiet = Quiet();
  s.ping.reset();
  s.frame.reset();
  // A display that has gone has nothing left to free; asked first, as the loss may not have
  // been seen yet (a quit on a signal, the display ending meanwhile).
  if (quiet || (s.x_fd >= 0 ? !X11DisplayAnswers() : X11DisplayLost())) return;
  for (SDL_Cursor*& c : s.cursors) {
    if (c) SDL_FreeCursor(c);
    c = nullptr;
  }
  if (s.staging) SDL_FreeSurface(s.staging);
  s.staging = nullptr;
  SDL_StopTextInput();
  SDL_DestroyWindow(s.window);
  s.window = nullptr;
  std::lock_guard sdl(SdlSubsystemLock());
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowThread::Quiet() const { return s_->ping && s_->ping->Late(); }

Size WindowThread::WindowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(s_->window, &w, &h);
  return Size{w, h};
}

void WindowThread::Apply(const Wanted& w) {
  State& s = *s_;
  if (w.screen != s.screen) {
    s.screen = w.screen;
    if (Relayout(w.screen)) {
      std::vector<WindowEvent> batch{WindowEvent{WindowEvent::NewLayout, {}, s.layout}};
      Forward(batch);
    }
  }
  if (!s.cursor_known || w.cursor != s.cursor) {
    s.cursor_known = true;
    s.cursor = w.cursor;
    if (auto sys = SystemCursor(w.cursor)) {
      SDL_Cursor*& made = s.cursors[*sys];
      if (!made) made = SDL_CreateSystemCursor(*sys);
      if (made) SDL_SetCursor(made);
      SDL_ShowCursor(SDL_ENABLE);
    } else {
      SDL_ShowCursor(SDL_DISABLE);
    }
  }
  if (w.relative != s.relative) {
    s.relative = w.relative;
    SDL_SetRelativeMouseMode(w.relative ? SDL_TRUE : SDL_FALSE);
  }
  if (w.capture != s.captured) {
    s.captured = w.capture;
    SDL_CaptureMouse(w.capture ? SDL_TRUE : SDL_FALSE);
  }
  if (w.warp && !s.relative) {
    const Point p = ScreenToWindow(s.layout, *w.warp);
    if (s.x_fd < 0 || !X11WarpPointer(s.window, p.x, p.y)) SDL_WarpMouseInWindow(s.window, p.x, p.y);
  }
}

bool WindowThread::Relayout(Size screen) {
  State& s = *s_;
  Layout l;
  if (s.full_screen) {
    const Size w = WindowSize();
    l = FullScreenLayout(screen, w);
  } else {
    l = s.layout;
    if (l.screen != screen) {
      SDL_Rect usable{0, 0, 1024, 768};
      SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(s.window), &usable);
      l = WindowLayout(screen, Size{usable.w, usable.h - kFrameAllowance});
      SDL_SetWindowSize(s.window, l.window.width, l.window.height);
    }
  }
  const bool changed = !(l == s.layout);
  s.layout = l;
  if (s.staging) SDL_FreeSurface(s.staging);
  s.staging = nullptr;
  s.whole = true;
  return changed;
}

bool WindowThread::Pump() {
  State& s = *s_;
  SDL_PumpEvents();
  std::vector<WindowEvent> batch;
  bool completed = false;
  bool again = false;  // the window must be shown again (exposed, laid out anew)
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    if (e.type == wake_event_) continue;
    if (e.type == SDL_SYSWMEVENT) {
      if (s.frame && s.frame->Completed(e.syswm.msg)) completed = true;
      continue;
    }
    if (e.type == SDL_WINDOWEVENT) {
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        if (Relayout(s.screen)) batch.push_back(WindowEvent{WindowEvent::NewLayout, {}, s.layout});
        again = true;
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        s.whole = true;
        again = true;
      }
      continue;
    }
    batch.push_back(WindowEvent{WindowEvent::Input, e, {}});
  }
  Forward(batch);
  return again || (completed && (s.whole || slot_.pending()));
}

void WindowThread::Show() {
  State& s = *s_;
  if (!s.whole && !slot_.pending()) return;
  SDL_Surface* surface = nullptr;
  Size window;
  if (s.frame) {
    window = WindowSize();
    if (!s.frame->Ready(window)) return;
  } else {
    surface = SDL_GetWindowSurface(s.window);
    if (!surface) return;
    window = Size{surface->w, surface->h};
  }
  std::vector<Rect> changed;
  bool whole_frame = false;
  slot_.Take(s.image, changed, whole_frame);
  if (s.image.empty()) return;
  Layout l = s.layout;
  if (l.window != window) {
    if (s.full_screen) {
      if (Relayout(s.screen)) {
        std::vector<WindowEvent> batch{WindowEvent{WindowEvent::NewLayout, {}, s.layout}};
        Forward(batch);
      }
      l = s.layout;
    }
    l.window = window;
  }
  // A frame of a screen size the window is not laid out for yet waits for the layout (the
  // loop asks for it before it puts such a frame).
  if (l.screen != s.image.size()) {
    s.whole = true;
    return;
  }
  const bool whole = s.whole || whole_frame || surface != s.last_surface ||
                     (s.frame && s.frame->generation() != s.shown_generation) || !(l == s.last_layout);
  if (!whole && changed.empty()) return;
  std::vector<SDL_Rect> parts;
  if (whole) {
    s.last_layout = l;
    s.last_surface = surface;
    if (s.frame) s.shown_generation = s.frame->generation();
    s.whole = false;
    parts.push_back(SDL_Rect{0, 0, l.window.width, l.window.height});
  } else {
    for (const Rect& c : changed) {
      const int left = std::max(0, l.offset.x + c.left * l.scale);
      const int right = std::min(l.window.width, l.offset.x + c.right * l.scale);
      const int top = std::max(0, l.offset.y + c.top * l.scale);
      const int bottom = std::min(l.window.height, l.offset.y + c.bottom * l.scale);
      if (left < right && top < bottom) parts.push_back(SDL_Rect{left, top, right - left, bottom - top});
    }
    if (parts.empty()) return;
  }

  const gfx::Image& screen = s.image;
  if (s.frame) {
    std::vector<FramePart> sent;
    for (const SDL_Rect& p : parts) {
      ScaleInto(screen, l, s.frame->pixels(), s.frame->pitch(), p.y, p.y + p.h, p.x, p.x + p.w);
      sent.push_back(FramePart{p.x, p.y, p.w, p.h});
    }
    s.frame->Put(sent);
    return;
  }
  const Uint32 f = surface->format->format;
  const bool direct = f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888;
  if (direct) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    for (const SDL_Rect& p : parts)
      ScaleInto(screen, l, static_cast<std::uint32_t*>(surface->pixels), surface->pitch, p.y, p.y + p.h, p.x,
                p.x + p.w);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  } else {
    if (!s.staging || s.staging->w != surface->w || s.staging->h != surface->h) {
      if (s.staging) SDL_FreeSurface(s.staging);
      s.staging = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
      if (!s.staging) return;
    }
    for (SDL_Rect p : parts) {
      ScaleInto(screen, l, static_cast<std::uint32_t*>(s.staging->pixels), s.staging->pitch, p.y, p.y + p.h, p.x,
                p.x + p.w);
      SDL_Rect to = p;
      SDL_BlitSurface(s.staging, &p, surface, &to);
    }
  }
  if (whole) SDL_UpdateWindowSurface(s.window);
  else SDL_UpdateWindowSurfaceRects(s.window, parts.data(), static_cast<int>(parts.size()));
}

void WindowThread::Sleep() {
  // Off X, SDL's own wait, which WakeThread ends with an event of ours (left queued for the
  // pump).
  if (sdl_wait_) {
    SDL_WaitEventTimeout(nullptr, -1);
    return;
  }
  // What Xlib has read already is in no descriptor: the pump that came last took it in.
  // Once the display has gone, or while it does not answer, only a wake-up ends the wait.
  const State& s = *s_;
  const bool listen = s.x_fd >= 0 && !X11DisplayLost() && !Quiet();
  pollfd set[2] = {{wake_fd_, POLLIN, 0}, {s.x_fd, POLLIN, 0}};
  // Neither on X nor with an event of ours: SDL's queue is looked at now and then.
  const int timeout = s.x_fd >= 0 ? -1 : 10;
  if (::poll(set, listen ? 2 : 1, timeout) > 0 && (set[0].revents & POLLIN)) {
    std::uint64_t drained = 0;
    [[maybe_unused]] ssize_t r = ::read(wake_fd_, &drained, sizeof drained);
  }
}

void WindowThread::Forward(std::vector<WindowEvent>& batch) {
  if (batch.empty()) return;
  bool was_empty = false;
  {
    std::lock_guard lock(mutex_);
    was_empty = events_.empty();
    events_.insert(events_.end(), batch.begin(), batch.end());
  }
  batch.clear();
  if (was_empty && forwarded_) forwarded_();
}

void WindowThread::WakeThread() {
  if (!sdl_wait_) {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(wake_fd_, &one, sizeof one);
    return;
  }
  SDL_Event e{};
  e.type = wake_event_;
  SDL_PushEvent(&e);
}

// ---- The loop's side ----

void WindowThread::TakeEvents(std::vector<WindowEvent>& into) {
  into.clear();
  // The two vectors trade places: no event is copied, and each keeps its room.
  std::lock_guard lock(mutex_);
  into.swap(events_);
}

bool WindowThread::HasEvents() const {
  std::lock_guard lock(mutex_);
  return !events_.empty();
}

void WindowThread::PutFrame(const gfx::Image& screen, const std::vector<Rect>& changed, bool whole) {
  if (slot_.Put(screen, changed, whole)) WakeThread();
}

void WindowThread::SetScreen(Size screen) {
  Ask([&](Wanted& w) { w.screen = screen; });
}
void WindowThread::SetCursor(Cursor c) {
  Ask([&](Wanted& w) { w.cursor = c; });
}
void WindowThread::SetRelative(bool on) {
  Ask([&](Wanted& w) { w.relative = on; });
}
void WindowThread::SetCapture(bool on) {
  Ask([&](Wanted& w) { w.capture = on; });
}
void WindowThread::Warp(Point screen) {
  Ask([&](Wanted& w) { w.warp = screen; });
}

void WindowThread::Ask(const std::function<void(Wanted&)>& change) {
  {
    std::lock_guard lock(mutex_);
    change(wanted_);
  }
  WakeThread();
}

void WindowThread::Close(std::chrono::milliseconds wait) {
  if (!thread_) return;
  Ask([](Wanted& w) { w.close = true; });
  std::unique_lock lock(mutex_);
  const auto over = [&] { return done_ || held_; };
  // Only an X connection can be shut under a call; elsewhere the thread is waited for.
  if (!changed_.wait_for(lock, wait, over) && on_x_) {
    std::fprintf(stderr, "display: no answer for %lld ms while closing the window: taken as gone\n",
                 static_cast<long long>(wait.count()));
    X11GiveUpDisplay();
  }
  changed_.wait(lock, over);
  // A thread held in the call that met the display's loss stays there.
  if (held_) SDL_DetachThread(std::exchange(thread_, nullptr));
  else SDL_WaitThread(std::exchange(thread_, nullptr), nullptr);
}

}  // namespace plat::ui::present
