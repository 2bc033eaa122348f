#pragma once

// The application loop: one queue of messages for the process, the idle handler, the
// message hook and modal loops.

#include <functional>
#include <string>

#include "platform/api.h"
#include "platform/ui/ui_types.h"

namespace plat::ui {

struct Message {
  WindowId window = kNoWindow;
  unsigned message = 0;
  WParam w = 0;
  LParam l = 0;
};

// Called when nothing is pending; returns true when it is done, false to be called again at
// once. Once done, the loop waits, and calls it again when input, a posted message, a timer
// or a wake source arrives, or when the idle timeout has passed (what it painted itself does
// not count).
PLAT_API void SetIdleHandler(std::function<bool()> idle);
PLAT_API void ClearIdleHandler();
// Milliseconds after a done idle handler before it is called again though nothing arrived;
// negative (the default): only when something arrives. The handler may change it each call.
// On a virtual clock the loop moves the time on to that call, as a sleep on it would.
PLAT_API void SetIdleTimeout(int ms);
// Wake sources: the wait of every loop also ends when `fd` has data to read (or is hung
// up). A module that polls a port registers the port's descriptor here, reads the port in
// the pass that follows (a descriptor left readable ends every wait at once) and removes
// it before closing the descriptor. Any thread; returns a key for RemoveWakeSource, which
// returns once the descriptor is no longer watched.
PLAT_API int AddWakeSource(int fd);
PLAT_API void RemoveWakeSource(int key);
// Called whenever the loop goes idle, before the idle handler (where the idle handler would
// run: not in plain modal loops). Returns a key for RemoveIdleUpdate.
PLAT_API int AddIdleUpdate(std::function<void()> update);
PLAT_API void RemoveIdleUpdate(int key);
// Sees every queued message before its window; may change it; returns true to consume it.
PLAT_API void SetMessageHook(std::function<bool(Message&)> hook);
// Sees key-down messages first; true consumes (menu shortcuts).
PLAT_API void SetShortcutHook(std::function<bool(const Message&)> hook);
// Where an exception escaping a handler goes; the loop goes on. Default: standard error.
PLAT_API void SetExceptionReporter(std::function<void(const std::string&)> reporter);

// Takes one pending item, in the order: posted messages, input, paint, due timers (sent
// messages never wait). False when nothing was pending.
PLAT_API bool ProcessOneMessage();
PLAT_API void ProcessMessages();  // until nothing is pending
// Runs until Terminate; returns its code.
PLAT_API int Run();
// Without a display, a loop with nothing at all that could end its wait, or a modal loop
// that no test script drives, reports a stall and gives up: tests fail instead of hanging
// (the default). A program's own run turns this off: its loops wait as long as they must
// and its modal forms stay open until the program ends them.
PLAT_API void SetStallReports(bool on);
PLAT_API void Terminate(int code = 0);
PLAT_API bool Terminated();

enum class ModalKind {
  Form,   // a form shown modally, a tracked menu: the idle updates and handler run behind it
  Plain,  // a message box, a file dialog, a plug-in's own box: they run behind it as well
};
// Shows `w` modally (others disabled) until EndModal; returns the result, whatever the kind.
PLAT_API int RunModal(WindowId w, ModalKind kind);
PLAT_API void EndModal(WindowId w, int result);
PLAT_API bool InModalLoop();
// Ends modal loops from outside (a quit that must not wait for an operator): while on,
// every running modal loop of any kind ends at its next step as by its close box (result
// 0), and one started ends at once without taking a test script. Any thread.
PLAT_API void CancelModalLoops(bool on);
// Whether modal loops are being ended so (a quit is pending). Any thread.
PLAT_API bool ModalLoopsCancelled();
// A form's modal loop (the idle handler keeps running) that ends when `done` answers true,
// checked before every step. `w` may already run such a loop further out: one form can
// hold nested levels. No test script is taken at its start and it is not given up at once
// without one; only a stall ends it early. `w` stays shown after it.
PLAT_API void RunModalUntil(WindowId w, const std::function<bool()>& done);

// Shows the screen on a display and brings its input. Without one the loop is headless.
class PLAT_API Presenter {
 public:
  virtual ~Presenter() = default;
  // GUI thread, never blocks: moves the display's pending input into the input queue.
  virtual void Pump() = 0;
  // GUI thread, when nothing else is pending: shows the screen if it changed since the last
  // time, at most once per display refresh.
  virtual void Present() = 0;
  // GUI thread: shows the screen now if it changed, even within a refresh of the last
  // showing: for a program about to hold the loop in a long call, so that the display does
  // not keep an older picture meanwhile.
  virtual void PresentNow() { Present(); }
  // GUI thread: returns when the display has input, Wake was called, a held-back Present is
  // due, or `timeout_ms` passed (negative: no limit).
  virtual void Wait(int timeout_ms) = 0;
  // Any thread: ends a Wait.
  virtual void Wake() = 0;
  // The program moved the pointer (SetCursorPos), in screen pixels.
  virtual void WarpPointer(Point screen) = 0;
};
// The loop calls the presenter from then on; null: none. The caller keeps it alive.
PLAT_API void SetPresenter(Presenter* p);
PLAT_API Presenter* GetPresenter();

}  // namespace plat::ui
