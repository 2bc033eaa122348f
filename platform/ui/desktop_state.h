#pragma once

#include <atomic>

// Inside libplatform only: the state of the window system.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/sys/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

struct pollfd;

namespace plat::ui::detail {

struct ClassRec {
  sys::ModuleId module;
  WindowClass cls;
};

struct WindowRec {
  WindowId id = kNoWindow;
  std::shared_ptr<const ClassRec> cls;
  WindowProc proc = nullptr;
  WindowId parent = kNoWindow;
  WindowId owner = kNoWindow;
  unsigned style = 0;
  Rect rect;  // outer rectangle: screen, or the parent's client pixels
  std::string text;
  std::string name;
  bool visible = false;
  bool enabled = true;
  bool destroying = false;
  std::vector<WindowId> children;  // front first
  std::vector<LParam> data;
  // The client pixels, made at their first use (see Surface): a window never shown or drawn
  // holds none. surface_size is the size they have once made.
  gfx::Image surface;
  Size surface_size;
  std::unique_ptr<gfx::Canvas> canvas;  // on surface
  std::unique_ptr<gfx::Canvas> paint_canvas;
  Rect invalid;
  bool erase = false;
  Cursor cursor = Cursor::Arrow;
  std::vector<Rect> region;  // window pixels; empty: the whole window
  int control_id = 0;
  ScrollInfo hscroll, vscroll;  // window scroll bars (shown by style::kHScroll / kVScroll)
  bool maximized = false;       // the caption shows the restore box; the edges do not size
};

// Whether a screen point lies in the window's region (or anywhere in it without one).
bool InRegion(const WindowRec& w, Point screen);

struct TimerRec {
  WindowId window;
  unsigned id;
  int period;
  std::int64_t due;
};

struct InputRec {
  enum Kind { Move, Down, Up, Wheel, KeyDown, KeyUp, Char } kind;
  Point p;
  Button button = Button::Left;
  int value = 0;
  bool no_char = false;  // a key from a display, whose characters come on their own
  // When the display took it (Now()'s clock), -1 for now: a double click is timed by its
  // presses, not by when a pass came to them.
  std::int64_t at = -1;
};

struct ModalRec {
  WindowId window;
  bool ended = false;
  int result = 0;
};

struct State {
  // Windows and classes.
  std::map<WindowId, std::unique_ptr<WindowRec>> windows;
  // The same records by id (ids are handed out in order and never reused): Find is asked
  // for every window of a tree on every loop step, faster than the map answers.
  std::vector<WindowRec*> by_id;
  // The live records alone, for the loop's wait to walk: by_id keeps a slot for every window
  // ever made.
  std::vector<WindowRec*> live_records;
  WindowId next_id = 1;
  std::vector<std::shared_ptr<const ClassRec>> classes;
  std::vector<WindowId> top_levels;  // front first
  // Some window may want a paint: raised whenever one is invalidated or shown, so that a loop
  // step with nothing to paint need not walk every window to learn it.
  bool paint_wanted = true;

  // Posted messages: the only part other threads touch.
  std::mutex post_mutex;
  std::condition_variable post_cv;
  std::deque<Message> posted;
  std::unordered_set<WindowId> live;  // under post_mutex
  bool woken = false;                 // under post_mutex: WakeLoop was called

  std::deque<InputRec> input;
  std::vector<TimerRec> timers;

  // Input state.
  WindowId capture = kNoWindow, focus = kNoWindow, active = kNoWindow;
  std::set<int> keys_down;
  WParam buttons = 0;
  Point cursor{400, 300};
  Cursor cursor_shape = Cursor::Arrow;
  WindowId last_press_window = kNoWindow;
  Button last_press_button = Button::Left;
  std::int64_t last_press_time = -1000000;
  Point last_press_point{};
  bool last_press_double = false;
  // The press being handled follows a double click on the same spot within the double-click
  // time: the third press of a triple click.
  bool press_after_double = false;
  WindowId dragging = kNoWindow;
  Point drag_offset{};
  // The key last pressed while no other input came since (0: none), and the key whose press
  // ended a modal loop: the rest of its keystroke (characters, release) stays with the box.
  int last_key_down = 0;
  int closing_key = 0;
  bool key_repeat = false;  // the key down being handled is a held key's repeat

  // Clock: the platform's time source; UseVirtualClock installs one of ours. Clocks we
  // installed stay alive, since other threads may still hold the source.
  std::vector<std::unique_ptr<sys::VirtualClock>> own_clocks;

  // A scroll-bar thumb being dragged.
  struct ScrollTrack {
    WindowId window = kNoWindow;
    bool vertical = true;
    int grab = 0;  // pixels from the thumb's start to the press
  } scroll_track;

  // Application.
  std::function<bool()> idle;
  int idle_timeout = -1;
  bool stall_reports = true;
  std::map<int, std::function<void()>> idle_updates;  // before the idle handler
  int next_idle_update = 1;
  std::function<bool(Message&)> hook;
  std::function<bool(const Message&)> shortcut;
  std::function<void(const std::string&)> reporter;
  bool terminated = false;
  int exit_code = 0;
  std::atomic<bool> cancel_modals{false};  // CancelModalLoops
  std::vector<ModalRec> modals;
  std::deque<std::function<void(ModalContext&)>> scripts;
  std::function<void(const std::string&)> stall;
  bool headless = true;

  // Screen.
  Size screen_size{800, 600};
  gfx::Image screen;
  gfx::AreaParts dirty;
  bool dirty_all = true;
  std::unique_ptr<gfx::Canvas> screen_canvas;
  std::unique_ptr<gfx::Canvas> compose_canvas;
};

State& S();
WindowRec* Find(WindowId w);
Rect ScreenRectOf(const WindowRec& w);  // outer rectangle on the screen
Rect ClientScreenRectOf(const WindowRec& w);
Rect FrameInsets(unsigned style);  // left, top, right, bottom widths
void MarkDirty(const Rect& screen_rect);
void MarkWindowDirty(WindowId w);
std::int64_t Now();  // milliseconds of the platform's steady clock
sys::VirtualClock* VirtualClockInUse();  // the installed time source when it is virtual
// Blocks until something may be pending, or until `idle_due` (-1: none) on the loop's
// clock; false when nothing could ever end the wait (a stall).
bool Wait(std::int64_t idle_due);
void Dispatch(Message m);  // hook, shortcut hook, then the window's handler
void HandleInput(const InputRec& in);
void ReportStall(const std::string& what);
void DrawFrame(gfx::Canvas& screen, const WindowRec& w, const Rect& clip);
WindowId HitTest(Point screen, bool* non_client);
void ResizeSurface(WindowRec& w);
gfx::Image& Surface(WindowRec& w);  // the window's pixels, made or resized now if need be

// Frame parts of a style, in pixels.
struct FrameParts {
  int border = 0;   // the window border
  int caption = 0;  // caption bar below the border
  int edge = 0;     // client or static edge inside the border
  int vscroll = 0;  // vertical bar width (right)
  int hscroll = 0;  // horizontal bar height (bottom)
};
FrameParts FramePartsOf(unsigned style);
// Scroll bars (scroll_bar.cpp): where a bar lies on the screen, drawing, and a press on it.
Rect ScrollBarScreenRect(const WindowRec& w, bool vertical);
void DrawScrollBars(gfx::Canvas& screen, const WindowRec& w);
bool ScrollBarPress(WindowId w, Point screen);  // true when the press was on a bar
bool ScrollBarTrackMove(Point screen);          // true while a thumb is dragged
bool ScrollBarTrackEnd(Point screen);
// Dialog keys (dialog.cpp): Enter, Escape and Tab in a dialog; true when taken.
bool DialogKey(const Message& m);
// Built-in classes of the platform (controls, dialogs, menus), found after the module's own.
std::shared_ptr<const ClassRec> FindBuiltinClass(std::string_view name);
Presenter* CurrentPresenter();
void WakeLoop();  // any thread: ends the loop's wait
// Wake sources (wake_sources.cpp): watched while the loop waits.
void ArmWakeSources();
bool TakeWakeSourceReady();  // one fired since the last call
bool HaveWakeSources();
// For a loop that polls them itself: their descriptors, and one of them fired.
void AppendWakeSources(std::vector<pollfd>& set);
void MarkWakeSourceReady();

}  // namespace plat::ui::detail
