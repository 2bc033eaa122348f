/*
 * Feeds made-up input to the window system and controls its clock, modal scripts and headless
 * settings, all through the shared state behind S(). The Inject functions only append to the input
 * queue, so nothing reacts until messages are processed. AdvanceTime does that processing itself,
 * in step with the virtual clock, while ResetWindowSystem puts the shared state back to its
 * starting values.
 */
#include "platform/ui/test_hooks.h"

#include "platform/gfx/image_file.h"
#include "platform/ui/desktop_state.h"
#include "platform/ui/screen.h"

namespace plat::ui {

using namespace detail;

void InjectMouseMove(Point p) { S().input.push_back(InputRec{InputRec::Move, p}); }
void InjectMouseDown(Point p, Button b) { S().input.push_back(InputRec{InputRec::Down, p, b}); }
void InjectMouseUp(Point p, Button b) { S().input.push_back(InputRec{InputRec::Up, p, b}); }

void InjectClick(Point p, Button b) {
  InjectMouseMove(p);
  InjectMouseDown(p, b);
  InjectMouseUp(p, b);
}

void InjectWheel(Point p, int delta) { S().input.push_back(InputRec{InputRec::Wheel, p, Button::Left, delta}); }
void InjectKeyDown(int vk) { S().input.push_back(InputRec{InputRec::KeyDown, {}, Button::Left, vk}); }
void InjectDisplayKeyDown(int vk) {
  InputRec in{InputRec::KeyDown, {}, Button::Left, vk};
  in.no_char = true;
  S().input.push_back(in);
}
void InjectKeyUp(int vk) { S().input.push_back(InputRec{InputRec::KeyUp, {}, Button::Left, vk}); }

void InjectKey(int vk) {
  InjectKeyDown(vk);
  InjectKeyUp(vk);
}

void InjectChar(unsigned char c) { S().input.push_back(InputRec{InputRec::Char, {}, Button::Left, c}); }

void InjectText(std::string_view text) {
  for (char c : text) InjectChar(static_cast<unsigned char>(c));
}

void UseVirtualClock(bool on) {
  auto& s = S();
  sys::VirtualClock* current = VirtualClockInUse();
  // Already in the wanted mode: a second clock would restart time for no reason.
  if (on == (current != nullptr)) return;
  // Timers keep their remaining time across the switch.
  const std::int64_t before = Now();
  if (on) {
    // The clock stays in own_clocks after it is switched off; ResetWindowSystem compares against
    // this list to tell our clocks from a test's own.
    s.own_clocks.push_back(std::make_unique<sys::VirtualClock>());
    sys::SetTime(s.own_clocks.back().get());
  } else {
    sys::SetTime(nullptr);
  }
  const std::int64_t after = Now();
  // If the old clock read 4900 and the new one reads 0, a timer due at 5000 moves to 100 and is
  // still 100 ms away.
  for (auto& t : s.timers) t.due += after - before;
}

void AdvanceTime(int ms) {
  auto& s = S();
  sys::VirtualClock* clock = VirtualClockInUse();
  if (!clock) return;
  const std::int64_t target = Now() + std::max(ms, 0);
  // Runs what is already queued first, so that timers started by it are counted below.
  ProcessMessages();
  for (;;) {
    // One past the target means that no timer is due in time. From 0 with a timer due at 30,
    // AdvanceTime(50) stops at 30, processes messages, then goes on to 50. The loop relies on
    // ProcessMessages removing or rescheduling each due timer; one left as it was would keep it
    // running.
    std::int64_t next = target + 1;
    for (const auto& t : s.timers) next = std::min(next, t.due);
    if (next > target) break;
    if (next > Now()) clock->Advance(std::chrono::milliseconds(next - Now()));
    ProcessMessages();
  }
  if (target > Now()) clock->Advance(std::chrono::milliseconds(target - Now()));
  ProcessMessages();
}

std::int64_t NowMs() { return Now(); }

bool ModalContext::Click(std::string_view key) {
  WindowId c = FindChild(window_, key);
  if (!c) return false;
  Rect r = GetWindowRect(c);
  InjectClick(Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  // True means that the child was found and the click queued, not that it has been handled.
  return true;
}

void ModalContext::Type(std::string_view text) { InjectText(text); }

bool ModalContext::SetText(std::string_view name, std::string_view text) {
  WindowId c = FindChild(window_, name);
  if (!c) return false;
  SetWindowText(c, text);
  return true;
}

void ModalContext::Close() { PostMessage(window_, msg::kClose); }
void ModalContext::End(int result) { EndModal(window_, result); }

void PushModalScript(std::function<void(ModalContext&)> script) { S().scripts.push_back(std::move(script)); }
std::size_t PendingModalScripts() { return S().scripts.size(); }
void SetStallHandler(std::function<void(const std::string&)> handler) { S().stall = std::move(handler); }
void SetHeadless(bool headless) { S().headless = headless; }

gfx::Status SaveScreenPng(const std::string& path) { return gfx::SavePng(path, ComposeScreen()); }

void ResetWindowSystem() {
  auto& s = S();
  // Works on copies of the ids, because destroying windows may change the containers. The second
  // pass takes windows that survived the first.
  std::vector<WindowId> tops = s.top_levels;
  for (WindowId t : tops) DestroyWindow(t);
  std::vector<WindowId> rest;
  for (const auto& [id, w] : s.windows) rest.push_back(id);
  for (WindowId id : rest) DestroyWindow(id);
  s.classes.clear();
  {
    std::lock_guard lock(s.post_mutex);
    s.posted.clear();
    s.live.clear();
    s.woken = false;
  }
  s.input.clear();
  s.timers.clear();
  s.capture = s.focus = s.active = s.dragging = kNoWindow;
  s.keys_down.clear();
  s.buttons = 0;
  s.cursor = Point{400, 300};
  s.cursor_shape = Cursor::Arrow;
  s.last_press_window = kNoWindow;
  // Far in the past, so that the first press after a reset is not paired with an earlier one as a
  // double click.
  s.last_press_time = -1000000;
  s.last_press_double = false;
  // A clock of ours goes; one a test installed itself stays.
  for (const auto& c : s.own_clocks)
    if (&sys::Time() == c.get()) sys::SetTime(nullptr);
  s.scroll_track = {};
  s.idle = nullptr;
  s.idle_timeout = -1;
  s.stall_reports = true;
  s.cancel_modals = false;
  s.idle_updates.clear();
  s.hook = nullptr;
  s.shortcut = nullptr;
  s.reporter = nullptr;
  s.terminated = false;
  s.exit_code = 0;
  s.modals.clear();
  s.scripts.clear();
  s.stall = nullptr;
  s.headless = true;
  s.screen_size = Size{800, 600};
  s.dirty_all = true;
}

}  // namespace plat::ui
