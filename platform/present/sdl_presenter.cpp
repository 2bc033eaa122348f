#include "platform/present/sdl_presenter.h"

#include <SDL2/SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/present/layout.h"
#include "platform/present/sdl_input.h"
#include "platform/present/window_thread.h"
#include "platform/sys/clock.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace plat::ui::present {
namespace {

// The loop's side of the window: translates what the window's thread forwards, hands it the
// screen and asks it for the cursor, capture and warps. It makes no display call itself, so
// that a server that stops answering holds nothing of the loop.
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

 private:
  void MirrorState();
  void CloseMainWindow();
  void Send(const gfx::Image& screen);

  std::unique_ptr<WindowThread> window_;
  int wake_fd_ = -1;  // the loop's wait ends on it
  std::atomic<bool> open_{false};
  bool warp_refused_ = false;
  InputTranslator input_;
  PresentPacer pacer_;
  std::uint64_t shown_version_ = 0;
  bool shown_ = false;
  Size screen_;  // the screen size the window is laid out for
  Cursor cursor_ = Cursor::Arrow;
  bool cursor_known_ = false;
  bool captured_ = false;
  std::vector<WindowEvent> taken_;
};

bool SdlPresenter::Open(const PresenterOptions& o, std::string& error) {
  if (wake_fd_ < 0) wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) {
    error = "no wake-up for the loop";
    return false;
  }
  WindowOpened opened;
  window_ = WindowThread::Open(o, [this] { Wake(); }, opened, error);
  if (!window_) return false;
  warp_refused_ = opened.warp_refused;
  pacer_.SetRefresh(opened.refresh_hz);
  screen_ = o.screen;
  input_.SetLayout(opened.layout);
  input_.Warp(GetCursorPos());
  for (int vk : opened.held_keys) SetKeyDown(vk, true);
  pacer_.Changed();
  open_ = true;
  return true;
}

void SdlPresenter::Close() {
  if (!open_.exchange(false)) return;
  // The thread's window stays allocated: a display that was not answering, or gone, keeps
  // what SDL made for it until the process ends.
  window_->Close(WindowThread::kQuitWait);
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
  if (!open_) return;
  window_->TakeEvents(taken_);
  for (const WindowEvent& w : taken_) {
    if (w.kind == WindowEvent::NewLayout) input_.SetLayout(w.layout);
    else if (w.event.type == SDL_QUIT) CloseMainWindow();
    else input_.Translate(w.event);
  }
  MirrorState();
}

void SdlPresenter::MirrorState() {
  const Cursor c = GetCursor();
  if (!cursor_known_ || c != cursor_) {
    cursor_known_ = true;
    cursor_ = c;
    window_->SetCursor(c);
    // Where the display will not warp the pointer, the hidden pointer moves relatively.
    const bool relative = warp_refused_ && c == Cursor::None;
    if (relative != input_.relative()) {
      input_.SetRelative(relative);
      window_->SetRelative(relative);
    }
  }
  const bool capture = GetCapture() != kNoWindow;
  if (capture != captured_) {
    captured_ = capture;
    window_->SetCapture(capture);
  }
  // The window is laid out for a new size before the first frame of it.
  if (const Size screen = GetScreenSize(); screen != screen_) {
    screen_ = screen;
    window_->SetScreen(screen);
    pacer_.Changed();
  }
}

void SdlPresenter::Present() {
  if (!open_) return;
  const gfx::Image& screen = ComposeScreen();
  if (!shown_ || ScreenVersion() != shown_version_) pacer_.Changed();
  if (!pacer_.Due(sys::SteadyNow())) return;
  Send(screen);
}

void SdlPresenter::PresentNow() {
  if (!open_) return;
  const gfx::Image& screen = ComposeScreen();
  if (shown_ && ScreenVersion() == shown_version_ && !pacer_.pending()) return;
  pacer_.ShownNow(sys::SteadyNow());
  Send(screen);
}

void SdlPresenter::Send(const gfx::Image& screen) {
  shown_ = true;
  shown_version_ = ScreenVersion();
  // Only the parts composed or drawn since the last frame; a frame the window's thread has
  // not taken yet adds its own.
  const std::vector<Rect> changed = TakeScreenChanges();
  if (changed.empty()) return;
  window_->PutFrame(screen, changed, false);
}

void SdlPresenter::Wait(int timeout_ms) {
  if (!open_) return;
  const int present = pacer_.WaitMs(sys::SteadyNow());
  if (present >= 0 && (timeout_ms < 0 || present < timeout_ms)) timeout_ms = present;
  if (timeout_ms == 0 || window_->HasEvents()) return;
  pollfd wake{wake_fd_, POLLIN, 0};
  if (::poll(&wake, 1, timeout_ms) > 0) {
    std::uint64_t drained = 0;
    [[maybe_unused]] ssize_t r = ::read(wake_fd_, &drained, sizeof drained);
  }
}

void SdlPresenter::Wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t r = ::write(wake_fd_, &one, sizeof one);
}

void SdlPresenter::WarpPointer(Point screen) {
  if (!open_) return;
  input_.Warp(screen);
  if (input_.relative() || warp_refused_) return;
  window_->Warp(screen);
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
    std::lock_guard sdl(SdlSubsystemLock());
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
    std::lock_guard sdl(SdlSubsystemLock());
    SDL_CloseAudioDevice(g_sound);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  g_sound = 0;
  g_sound_failed = false;
}

}  // namespace plat::ui::present
