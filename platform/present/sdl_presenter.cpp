#include "platform/present/sdl_presenter.h"

#include <SDL2/SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/present/display_ping.h"
#include "platform/present/display_watch.h"
#include "platform/present/layout.h"
#include "platform/present/sdl_input.h"
#include "platform/present/x11_frame.h"
#include "platform/present/x11_keys.h"
#include "platform/sys/clock.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace plat::ui::present {
namespace {

// Room left around a window of our own for the frame the desktop puts on it.
constexpr int kFrameAllowance = 48;
// Once a quit is pending, a display call that has not returned within this is taken as the
// display's loss. A living display answers a call within milliseconds (a whole window's
// update on a loaded machine within a tenth of a second); and a display wrongly given up
// costs nothing then, as the program is ending: only its window's teardown is left out.
constexpr std::chrono::milliseconds kQuitDisplayTimeout{1000};
// A server that has not answered a ping within this is taken as not answering for now: the
// loop makes no call on the window's connection until it answers again. A living server
// answers within milliseconds, a loaded one within a tenth of a second.
constexpr std::chrono::milliseconds kPingLate{500};
constexpr std::chrono::milliseconds kPingPeriod{100};
// How long a program about to hold its loop waits for the server to take the last picture
// (a loaded machine's server may take a few tenths of a second).
constexpr int kSettleMs = 300;

class SdlPresenter final : public Presenter {
 public:
  ~SdlPresenter() override {
    Close();
    if (wake_fd_ >= 0) ::close(wake_fd_);
  }

  bool Open(const PresenterOptions& o, std::string& error);
  void Close();

  void Pump() override;
  void Present() override;
  void PresentNow() override;
  void Wait(int timeout_ms) override;
  void Wake() override;
  void WarpPointer(Point screen) override;
  void QuitPending() override;

 private:
  void Relayout();
  void MirrorState();
  void CloseMainWindow();
  void Show(const gfx::Image& screen);
  void WaitOnX(int timeout_ms);
  // The server has not answered a ping for a while: no call goes to the window's connection.
  bool Quiet() const { return ping_ && ping_->Late(); }
  // Once the server answers again the window is shown whole.
  void TakeAnsweredAgain();
  Size WindowSize() const;

  SDL_Window* window_ = nullptr;
  // On X the wait polls the display's connection and this, which Wake writes: SDL's own wait
  // is woken through a second connection, whose loss Xlib would end the process on.
  int x_fd_ = -1;
  int wake_fd_ = -1;
  bool full_screen_ = false;
  bool warp_refused_ = false;
  Uint32 wake_event_ = 0;
  std::atomic<bool> open_{false};
  // Gives the display up when it holds a pending quit; only on X, whose connection can be
  // shut under a blocked call.
  DisplayWatch watch_{kQuitDisplayTimeout, [] {
    std::fprintf(stderr, "display: no answer for %lld ms while quitting: taken as gone\n",
                 static_cast<long long>(kQuitDisplayTimeout.count()));
    X11GiveUpDisplay();
  }};
  std::atomic<bool> wake_pending_{false};
  // On X: the picture sent without waiting, and the server's pings.
  std::unique_ptr<X11Frame> frame_;
  std::unique_ptr<DisplayPing> ping_;
  std::atomic<bool> answered_again_{false};
  int shown_generation_ = 0;
  InputTranslator input_;
  PresentPacer pacer_;
  std::uint64_t shown_version_ = 0;
  bool shown_ = false;
  Cursor cursor_ = Cursor::Arrow;
  bool cursor_known_ = false;
  bool captured_ = false;
  std::vector<SDL_Cursor*> cursors_ = std::vector<SDL_Cursor*>(SDL_NUM_SYSTEM_CURSORS, nullptr);
  SDL_Surface* staging_ = nullptr;  // when the window's pixels are not 32-bit RGB
  std::optional<SDL_Event> held_;   // taken by Wait, handled by the next Pump
  Size last_size_;                  // of the screen the window shows
  Layout last_layout_;
  SDL_Surface* last_surface_ = nullptr;
  bool whole_ = true;               // the window needs all of it again
};

bool SdlPresenter::Open(const PresenterOptions& o, std::string& error) {
  // Ctrl+C and kill keep their plain meaning; a click that focuses the window also counts.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The window's own framebuffer (shared memory on X11) takes just the changed band; through
  // a 3D renderer every update uploads and draws the whole window, which on a display without
  // a GPU costs a meter pass more than drawing it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // A display that shows nothing is no display, unless asked for by name.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (!asked || !*asked) &&
      (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
    error = std::string("no display to show the screen on (video driver ") + driver + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  wake_event_ = SDL_RegisterEvents(1);
  warp_refused_ = driver && std::string_view(driver) == "wayland";
  full_screen_ = o.full_screen;

  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0) pacer_.SetRefresh(mode.refresh_rate);
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  Layout l = full_screen_ ? FullScreenLayout(o.screen, Size{mode.w, mode.h})
                          : WindowLayout(o.screen, Size{usable.w, usable.h - kFrameAllowance});
  Uint32 flags = SDL_WINDOW_SHOWN | (full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow(o.title.c_str(), full_screen_ ? 0 : SDL_WINDOWPOS_CENTERED,
                             full_screen_ ? 0 : SDL_WINDOWPOS_CENTERED, l.window.width, l.window.height, flags);
  if (!window_) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  input_.SetLayout(l);
  input_.Warp(GetCursorPos());
  Relayout();
  SDL_StartTextInput();
  x_fd_ = X11SurviveDisplayLoss(window_);
  if (x_fd_ >= 0 && wake_fd_ < 0) wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) x_fd_ = -1;
  open_ = true;
  if (x_fd_ >= 0) {
    frame_ = X11Frame::Open(window_);
    ping_ = DisplayPing::Start(X11DisplayName(window_), kPingPeriod, kPingLate, [this] {
      answered_again_ = true;
      Wake();
    });
  }

  // Keys already held when the program starts (F1 asks for a new show).
  SDL_PumpEvents();
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  const bool numlock = (SDL_GetModState() & KMOD_NUM) != 0;
  for (int sc = 0; sc < count; ++sc)
    if (keys[sc])
      if (int vk = VirtualKey(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc)), numlock)) SetKeyDown(vk, true);
  for (int vk : X11HeldKeys(window_)) SetKeyDown(vk, true);
  pacer_.Changed();
  return true;
}

void SdlPresenter::Close() {
  if (!open_.exchange(false)) return;
  struct EndWatch {
    DisplayWatch& watch;
    ~EndWatch() { watch.Stop(); }
  } end_watch{watch_};
  DisplayWatch::Call call(watch_);
  // A server that does not answer is not waited for: the window goes with the process.
  const bool quiet = Quiet();
  ping_.reset();
  frame_.reset();
  // A display that has gone has nothing left to free; asked first, as the loss may not have
  // been seen yet (a quit on a signal, the display ending meanwhile).
  if (quiet || (x_fd_ >= 0 ? !X11DisplayAnswers() : X11DisplayLost())) return;
  for (SDL_Cursor*& c : cursors_) {
    if (c) SDL_FreeCursor(c);
    c = nullptr;
  }
  if (staging_) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  SDL_StopTextInput();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlPresenter::Relayout() {
  const Size screen = GetScreenSize();
  Layout l;
  if (full_screen_) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    l = FullScreenLayout(screen, Size{w, h});
  } else {
    l = input_.layout();
    if (l.screen != screen) {
      SDL_Rect usable{0, 0, 1024, 768};
      SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable);
      l = WindowLayout(screen, Size{usable.w, usable.h - kFrameAllowance});
      SDL_SetWindowSize(window_, l.window.width, l.window.height);
    }
  }
  input_.SetLayout(l);
  if (staging_) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  whole_ = true;
  pacer_.Changed();
}

void SdlPresenter::CloseMainWindow() {
  // The window's close box closes the program's first window, which may ask first; while a
  // modal box is up it waits for its answer.
  std::vector<WindowId> tops = GetTopLevelWindows();
  std::sort(tops.begin(), tops.end());
  for (WindowId t : tops)
    if (IsWindowVisible(t)) {
      if (IsWindowEnabled(t)) PostMessage(t, msg::kClose);
      return;
    }
}

void SdlPresenter::Pump() {
  if (!open_ || X11DisplayLost() || Quiet()) return;
  DisplayWatch::Call call(watch_);
  SDL_Event e;
  while (held_ ? (e = *held_, held_.reset(), true) : SDL_PollEvent(&e) == 1) {
    if (e.type == wake_event_) {
      wake_pending_ = false;
      continue;
    }
    if (e.type == SDL_SYSWMEVENT) {
      if (frame_) frame_->Completed(e.syswm.msg);
      continue;
    }
    switch (e.type) {
      case SDL_QUIT:
        CloseMainWindow();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Relayout();
        else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          whole_ = true;
          pacer_.Changed();
        }
        break;
      default:
        input_.Translate(e);
        break;
    }
  }
  MirrorState();
}

void SdlPresenter::MirrorState() {
  const Cursor c = GetCursor();
  if (!cursor_known_ || c != cursor_) {
    cursor_known_ = true;
    cursor_ = c;
    if (auto sys = SystemCursor(c)) {
      SDL_Cursor*& made = cursors_[*sys];
      if (!made) made = SDL_CreateSystemCursor(*sys);
      if (made) SDL_SetCursor(made);
      SDL_ShowCursor(SDL_ENABLE);
    } else {
      SDL_ShowCursor(SDL_DISABLE);
    }
    // Where the display will not warp the pointer, the hidden pointer moves relatively.
    const bool relative = warp_refused_ && c == Cursor::None;
    if (relative != input_.relative()) {
      input_.SetRelative(relative);
      SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
    }
  }
  const bool capture = GetCapture() != kNoWindow;
  if (capture != captured_) {
    captured_ = capture;
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
  }
  if (GetScreenSize() != input_.layout().screen) Relayout();
}

void SdlPresenter::TakeAnsweredAgain() {
  if (!answered_again_.exchange(false)) return;
  whole_ = true;
  pacer_.Changed();
}

Size SdlPresenter::WindowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return Size{w, h};
}

void SdlPresenter::Present() {
  if (!open_ || X11DisplayLost() || Quiet()) return;
  TakeAnsweredAgain();
  const gfx::Image& screen = ComposeScreen();
  if (!shown_ || ScreenVersion() != shown_version_) pacer_.Changed();
  DisplayWatch::Call call(watch_);
  // The server has not yet taken the last picture: this one waits for it.
  if (frame_ && pacer_.pending() && !frame_->Ready(WindowSize())) return;
  if (!pacer_.Due(sys::SteadyNow())) return;
  shown_ = true;
  shown_version_ = ScreenVersion();
  Show(screen);
}

void SdlPresenter::PresentNow() {
  if (!open_ || X11DisplayLost() || Quiet()) return;
  TakeAnsweredAgain();
  const gfx::Image& screen = ComposeScreen();
  if (shown_ && ScreenVersion() == shown_version_ && !pacer_.pending()) return;
  DisplayWatch::Call call(watch_);
  if (frame_ && !frame_->Settle(WindowSize(), kSettleMs)) return;
  pacer_.ShownNow(sys::SteadyNow());
  shown_ = true;
  shown_version_ = ScreenVersion();
  Show(screen);
}

void SdlPresenter::Show(const gfx::Image& screen) {
  SDL_Surface* surface = nullptr;
  Size window;
  if (frame_) {
    window = WindowSize();
    if (!frame_->Ready(window)) return;
  } else {
    surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    window = Size{surface->w, surface->h};
  }
  Layout l = input_.layout();
  if (l.window != window) {
    if (full_screen_) {
      Relayout();
      l = input_.layout();
    }
    l.window = window;
  }
  // Only the parts composed or drawn since the last showing go to the display.
  const std::vector<Rect> changed = TakeScreenChanges();
  const bool whole = whole_ || surface != last_surface_ || (frame_ && frame_->generation() != shown_generation_) ||
                     !(l == last_layout_) || last_size_ != screen.size();
  if (!whole && changed.empty()) return;
  std::vector<SDL_Rect> parts;
  if (whole) {
    last_size_ = screen.size();
    last_layout_ = l;
    last_surface_ = surface;
    if (frame_) shown_generation_ = frame_->generation();
    whole_ = false;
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

  if (frame_) {
    std::vector<FramePart> sent;
    for (const SDL_Rect& p : parts) {
      ScaleInto(screen, l, frame_->pixels(), frame_->pitch(), p.y, p.y + p.h, p.x, p.x + p.w);
      sent.push_back(FramePart{p.x, p.y, p.w, p.h});
    }
    frame_->Put(sent);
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
    if (!staging_ || staging_->w != surface->w || staging_->h != surface->h) {
      if (staging_) SDL_FreeSurface(staging_);
      staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
      if (!staging_) return;
    }
    for (SDL_Rect p : parts) {
      ScaleInto(screen, l, static_cast<std::uint32_t*>(staging_->pixels), staging_->pitch, p.y, p.y + p.h, p.x,
                p.x + p.w);
      SDL_Rect to = p;
      SDL_BlitSurface(staging_, &p, surface, &to);
    }
  }
  if (whole) SDL_UpdateWindowSurface(window_);
  else SDL_UpdateWindowSurfaceRects(window_, parts.data(), static_cast<int>(parts.size()));
}

void SdlPresenter::Wait(int timeout_ms) {
  if (!open_) return;
  if (x_fd_ >= 0) return WaitOnX(timeout_ms);
  const int present = pacer_.WaitMs(sys::SteadyNow());
  if (present >= 0 && (timeout_ms < 0 || present < timeout_ms)) timeout_ms = present;
  if (timeout_ms == 0 || held_) return;
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, timeout_ms) == 1) held_ = e;  // Pump takes it first
}

void SdlPresenter::WaitOnX(int timeout_ms) {
  // Once the display has gone only a wake-up or the time ends the wait: the quit that the
  // loss raised comes as a wake-up. While the server does not answer, the same: its answer
  // comes as a wake-up.
  const bool lost = X11DisplayLost();
  const bool quiet = !lost && Quiet();
  if (!lost && !quiet) {
    // A picture the server has not yet taken holds the next one back: its completion ends
    // the wait.
    const bool can_show = !frame_ || !pacer_.pending() || frame_->Ready(WindowSize());
    const int present = can_show ? pacer_.WaitMs(sys::SteadyNow()) : -1;
    if (present >= 0 && (timeout_ms < 0 || present < timeout_ms)) timeout_ms = present;
    if (timeout_ms == 0) return;
    // What Xlib has read already is in no descriptor: the events are taken in first.
    {
      DisplayWatch::Call call(watch_);
      SDL_PumpEvents();
    }
    if (X11DisplayLost() || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  }
  pollfd set[2] = {{wake_fd_, POLLIN, 0}, {x_fd_, POLLIN, 0}};
  if (::poll(set, lost || quiet ? 1 : 2, timeout_ms) > 0 && (set[0].revents & POLLIN)) {
    std::uint64_t drained = 0;
    [[maybe_unused]] ssize_t r = ::read(wake_fd_, &drained, sizeof drained);
  }
}

void SdlPresenter::Wake() {
  if (!open_) return;
  if (x_fd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(wake_fd_, &one, sizeof one);
    return;
  }
  if (wake_pending_.exchange(true)) return;
  SDL_Event e{};
  e.type = wake_event_;
  if (SDL_PushEvent(&e) != 1) wake_pending_ = false;
}

void SdlPresenter::WarpPointer(Point screen) {
  if (!open_ || X11DisplayLost()) return;
  input_.Warp(screen);
  if (input_.relative() || warp_refused_ || Quiet()) return;
  const Point w = ScreenToWindow(input_.layout(), screen);
  DisplayWatch::Call call(watch_);
  if (x_fd_ < 0 || !X11WarpPointer(window_, w.x, w.y)) SDL_WarpMouseInWindow(window_, w.x, w.y);
}

void SdlPresenter::QuitPending() {
  if (open_ && x_fd_ >= 0) watch_.Arm();
}

// ---- Sound ----

SDL_AudioDeviceID g_sound = 0;
SDL_AudioSpec g_sound_spec{};
bool g_sound_failed = false;

}  // namespace

std::unique_ptr<Presenter> OpenSdlPresenter(const PresenterOptions& options, std::string& error) {
  auto p = std::make_unique<SdlPresenter>();
  if (!p->Open(options, error)) return nullptr;
  return p;
}

void CloseSdlPresenter(Presenter& p) { static_cast<SdlPresenter&>(p).Close(); }

bool PlayTone(int hz, int ms) {
  if (!g_sound && !g_sound_failed) {
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      g_sound = SDL_OpenAudioDevice(nullptr, 0, &want, &g_sound_spec, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
      if (!g_sound) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    g_sound_failed = g_sound == 0;
  }
  if (!g_sound) return false;
  // A sine with short ramps at both ends, so that it does not click.
  const int rate = g_sound_spec.freq;
  const std::size_t n = static_cast<std::size_t>(rate) * static_cast<std::size_t>(ms) / 1000;
  const std::size_t ramp = std::min<std::size_t>(n / 2, static_cast<std::size_t>(rate) / 500);
  std::vector<Sint16> samples(n);
  const double step = 2.0 * M_PI * std::max(hz, 0) / rate;
  for (std::size_t i = 0; i < n; ++i) {
    double gain = 0.3;
    if (i < ramp) gain *= static_cast<double>(i) / static_cast<double>(ramp);
    if (n - i <= ramp) gain *= static_cast<double>(n - i) / static_cast<double>(ramp);
    samples[i] = static_cast<Sint16>(std::lround(32767.0 * gain * std::sin(step * static_cast<double>(i))));
  }
  SDL_ClearQueuedAudio(g_sound);
  SDL_QueueAudio(g_sound, samples.data(), static_cast<Uint32>(n * sizeof(Sint16)));
  SDL_PauseAudioDevice(g_sound, 0);
  // Blocks for the tone's length (and the device's own buffer), no longer than need be.
  const auto end = sys::SteadyNow() + std::chrono::milliseconds(ms + 250);
  while (SDL_GetQueuedAudioSize(g_sound) > 0 && sys::SteadyNow() < end) sys::Sleep(std::chrono::milliseconds(2));
  sys::Sleep(std::chrono::microseconds(1000000LL * g_sound_spec.samples / rate));
  SDL_PauseAudioDevice(g_sound, 1);
  return true;
}

void CloseSound() {
  if (g_sound) {
    SDL_CloseAudioDevice(g_sound);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  g_sound = 0;
  g_sound_failed = false;
}

}  // namespace plat::ui::present
