#pragma once

// Inside libplatform only: the thread that makes every call on the window's display
// connection (the window, its events, frames, cursor, capture and pointer warps), so that the
// program's loop never waits on the display's server. SDL's X11 backend itself waits for the
// server inside its event pump (a pointer grab on a press, a round trip on a release, on the
// pointer crossing the window's edge, on a key): a server that stops answering then would
// hold whatever thread pumps. Here that is this thread alone; the loop takes the raw events
// from a queue, hands frames over through one slot and asks for cursor, capture and warps,
// and none of these waits.
//
// The thread touches no window-system or program state: what the loop must know (the input,
// a new layout of the window) comes through the queue, in the display's order.

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_thread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/present/frame_slot.h"
#include "platform/present/layout.h"
#include "platform/present/present.h"
#include "platform/ui/ui_types.h"

namespace plat::ui::present {

// SDL's subsystems are counted in plain variables: their start and end (video on the window's
// thread, sound on the loop's) go through this lock, as do SDL's hints.
std::mutex& SdlSubsystemLock();

// What the thread forwards, in the display's order.
struct WindowEvent {
  enum Kind { Input, NewLayout } kind = Input;
  SDL_Event event{};  // Input: as the display gave it (SDL_QUIT: the window's close box)
  Layout layout;      // NewLayout: where the screen stands in the window from here on
};

// What the loop needs of a window just opened.
struct WindowOpened {
  Layout layout;
  int refresh_hz = 0;
  bool warp_refused = false;     // the display will not warp the pointer (Wayland)
  std::vector<int> held_keys;    // virtual keys held when it opened
};

class WindowThread {
 public:
  // Starts the thread, which opens the window, and waits for the outcome (a server that
  // answers nothing holds this until it answers, as any program's start). `forwarded` runs
  // on the thread when events come into an empty queue: it may only wake the loop. Null,
  // with `error` set, when the display cannot be used.
  static std::unique_ptr<WindowThread> Open(const PresenterOptions& options, std::function<void()> forwarded,
                                            WindowOpened& opened, std::string& error);
  ~WindowThread();
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  // The loop's side; none of these waits on the display.
  void TakeEvents(std::vector<WindowEvent>& into);
  bool HasEvents() const;
  // The screen and the parts of it changed since the last frame (all of it when `whole`).
  void PutFrame(const gfx::Image& screen, const std::vector<Rect>& changed, bool whole);
  void SetScreen(Size screen);
  void SetCursor(Cursor c);
  void SetRelative(bool on);
  void SetCapture(bool on);
  void Warp(Point screen);
  // A quit waits at most this for the thread to take the window down; a thread still held by
  // the display then is taken as held by a display that has gone. A living display answers a
  // call within milliseconds (a whole window's update on a loaded machine within a tenth of a
  // second); and a display wrongly given up costs nothing then, as the program is ending:
  // only its window's teardown is left out.
  static constexpr std::chrono::milliseconds kQuitWait{1000};
  // Asks the thread to take the window down and waits for it at most `wait`; a thread still
  // held by the display then has its display given up (the connection is shut under the
  // call that holds it). The thread is joined, or left where it met the display's loss.
  // Safe to call twice.
  void Close(std::chrono::milliseconds wait);

 private:
  struct Wanted {
    Size screen;
    Cursor cursor = Cursor::Arrow;
    bool relative = false;
    bool capture = false;
    std::optional<Point> warp;
    bool close = false;
  };

  WindowThread(std::function<void()> forwarded);
  void Run();
  // On the thread, everything below.
  bool OpenWindow(const PresenterOptions& options, WindowOpened& opened, std::string& error);
  void Loop();
  void TakeDown();
  void Apply(const Wanted& w);
  bool Relayout(Size screen);
  bool Pump();
  void Show();
  void Sleep();
  void Forward(std::vector<WindowEvent>& batch);
  // The server has not answered a ping for a while: no call goes to the connection.
  bool Quiet() const;
  Size WindowSize() const;
  // Any thread: the thread looks at what was asked again.
  void WakeThread();
  // The loop's side: changes what is asked of the thread, and wakes it.
  void Ask(const std::function<void(Wanted&)>& change);

  const std::function<void()> forwarded_;

  // Shared with the loop.
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // opened_, done_, held_
  std::vector<WindowEvent> events_;
  Wanted wanted_;
  bool opened_ = false;
  bool open_ok_ = false;
  std::string open_error_;
  WindowOpened open_result_;
  bool done_ = false;
  bool held_ = false;  // the thread met the display's loss and stays in the failed call
  FrameSlot slot_;
  int wake_fd_ = -1;                 // the thread's wake-up on X
  std::atomic<std::uint32_t> wake_event_{0};  // elsewhere, an SDL event of ours
  std::atomic<bool> answered_again_{false};
  std::atomic<bool> ping_lost_{false};
  std::atomic<bool> on_x_{false};
  std::atomic<bool> sdl_wait_{false};  // the thread sleeps in SDL's wait (off X)
  PresenterOptions options_;
  SDL_Thread* thread_ = nullptr;

  // The thread's own.
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace plat::ui::present
