#pragma once

// Hooks for tests and the headless presenter: input injected at screen coordinates, scripts
// for modal loops, virtual time, the screen as a PNG.

#include <functional>
#include <string>
#include <string_view>

#include "platform/api.h"
#include "platform/gfx/outcome.h"
#include "platform/ui/ui_types.h"

namespace plat::ui {

enum class Button { Left, Right, Middle };

// Queued as input; handled by the loop in its order.
PLAT_API void InjectMouseMove(Point screen);
PLAT_API void InjectMouseDown(Point screen, Button b = Button::Left);
PLAT_API void InjectMouseUp(Point screen, Button b = Button::Left);
PLAT_API void InjectClick(Point screen, Button b = Button::Left);  // down and up
PLAT_API void InjectWheel(Point screen, int delta);
PLAT_API void InjectKeyDown(int virtual_key);
PLAT_API void InjectKeyUp(int virtual_key);
// A key down as a display sends it: its character, if any, comes on its own (InjectChar).
PLAT_API void InjectDisplayKeyDown(int virtual_key);
PLAT_API void InjectKey(int virtual_key);  // down, its character if it has one, up
PLAT_API void InjectChar(unsigned char c);  // 8-bit code page
PLAT_API void InjectText(std::string_view text);

// The window system's clock: virtual (tests) or steady. Virtual time moves only by
// AdvanceTime, which runs every timer that falls due.
PLAT_API void UseVirtualClock(bool on);
PLAT_API void AdvanceTime(int ms);
PLAT_API std::int64_t NowMs();

// What a test does when a modal loop starts.
class PLAT_API ModalContext {
 public:
  explicit ModalContext(WindowId w) : window_(w) {}
  WindowId window() const { return window_; }
  // Clicks the child whose name or text matches; false when there is none.
  bool Click(std::string_view name_or_text);
  void Type(std::string_view text);
  bool SetText(std::string_view name, std::string_view text);
  void Close();
  void End(int result);

 private:
  WindowId window_;
};
// One script per modal loop, taken in order; a loop that starts without one fails through
// the stall handler and ends.
PLAT_API void PushModalScript(std::function<void(ModalContext&)> script);
PLAT_API std::size_t PendingModalScripts();

// Headless mode: a loop that would wait for ever (an unscripted modal loop, virtual time
// with nothing to do) calls this and gives up instead of hanging. Default: a message on
// standard error.
PLAT_API void SetStallHandler(std::function<void(const std::string&)> handler);
PLAT_API void SetHeadless(bool headless);

PLAT_API gfx::Status SaveScreenPng(const std::string& path);

// Destroys every window and clears classes, queues, timers, hooks and input state.
PLAT_API void ResetWindowSystem();

}  // namespace plat::ui
