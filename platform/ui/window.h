#pragma once

// Windows of the process-wide window system: classes per module, windows and their
// messages, geometry, input state, timers and retained surfaces. GUI thread only, except
// PostMessage, which any thread may call.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"
#include "platform/gfx/canvas.h"
#include "platform/sys/module.h"
#include "platform/ui/ui_types.h"

namespace plat::ui {

struct WindowClass {
  std::string name;
  WindowProc proc = nullptr;
  unsigned style = 0;  // class_style::
  Cursor cursor = Cursor::Arrow;
  gfx::Rgb background{240, 240, 240};
  int data_slots = 0;  // per-window data words (GetWindowData)
};

// A class name is unique within its module; another module may use the same name.
PLAT_API bool RegisterWindowClassFor(sys::ModuleId module, const WindowClass& c);
PLAT_API bool UnregisterWindowClassFor(sys::ModuleId module, std::string_view name);
inline bool RegisterWindowClass(const WindowClass& c) {
  return RegisterWindowClassFor(sys::ThisModule(), c);
}
inline bool UnregisterWindowClass(std::string_view name) {
  return UnregisterWindowClassFor(sys::ThisModule(), name);
}

struct CreateParams {
  std::string class_name;
  std::string text;
  unsigned style = 0;   // style::
  Rect rect;            // the window's outer rectangle: screen pixels, or the parent's
                        // client pixels for a child
  WindowId parent = kNoWindow;  // children: the parent; others: the owner (or none)
  LParam param = 0;     // delivered with msg::kCreate
  int id = 0;           // a child's control id (the command message names it)
};

// Looks the class up in `module`, then in libplatform. Returns kNoWindow when the class is
// unknown, the parent is gone, or the create handler refuses (returns -1).
PLAT_API WindowId CreateWindowFor(sys::ModuleId module, const CreateParams& p);
inline WindowId CreateWindow(const CreateParams& p) { return CreateWindowFor(sys::ThisModule(), p); }

// Destroys the window and its children (each gets msg::kDestroy, parents first).
PLAT_API bool DestroyWindow(WindowId w);
PLAT_API bool IsWindow(WindowId w);

// Replaces the window's handler; returns the previous one for CallWindowProc.
PLAT_API WindowProc SetWindowProc(WindowId w, WindowProc proc);
PLAT_API LResult CallWindowProc(WindowProc proc, WindowId w, unsigned message, WParam wp, LParam lp);
// What a window does with a message it leaves alone (close destroys, paint validates, ...).
PLAT_API LResult DefaultWindowProc(WindowId w, unsigned message, WParam wp, LParam lp);

PLAT_API LParam GetWindowData(WindowId w, int slot);
PLAT_API LParam SetWindowData(WindowId w, int slot, LParam value);  // returns the old value
PLAT_API std::string GetWindowText(WindowId w);
PLAT_API void SetWindowText(WindowId w, std::string_view text);
// A name for finding the window (test scripts click controls by name or caption).
PLAT_API void SetWindowName(WindowId w, std::string_view name);
PLAT_API std::string GetWindowName(WindowId w);
PLAT_API WindowId FindChild(WindowId parent, std::string_view name_or_text);  // any depth

PLAT_API WindowId GetParent(WindowId w);
PLAT_API WindowId GetOwner(WindowId w);
PLAT_API WindowId GetTopLevel(WindowId w);
PLAT_API std::vector<WindowId> GetChildren(WindowId w);  // front first
PLAT_API std::vector<WindowId> GetTopLevelWindows();     // front first
PLAT_API unsigned GetWindowStyle(WindowId w);
// Changes the style; frames, edges and scroll bars follow (the client area may change size).
// Visibility and the child bit are not changed by it.
PLAT_API void SetWindowStyle(WindowId w, unsigned style);
PLAT_API int GetControlId(WindowId w);
PLAT_API void SetControlId(WindowId w, int id);
// The direct child of `parent` with this control id.
PLAT_API WindowId GetDlgItem(WindowId parent, int id);
PLAT_API std::string GetClassName(WindowId w);

// ---- Geometry ----
PLAT_API Rect GetWindowRect(WindowId w);  // screen pixels
PLAT_API Rect GetClientRect(WindowId w);  // (0, 0, width, height)
PLAT_API Point ClientToScreen(WindowId w, Point p);
PLAT_API Point ScreenToClient(WindowId w, Point p);
// `rect`: as in CreateParams.
PLAT_API void MoveWindow(WindowId w, const Rect& rect);
PLAT_API Rect GetWindowPlacement(WindowId w);  // as MoveWindow takes it

// ---- Visibility, state, order ----
enum class Show { Hide, Show, ShowNoActivate };
PLAT_API void ShowWindow(WindowId w, Show how);
PLAT_API bool IsWindowVisible(WindowId w);  // and all its parents
PLAT_API void EnableWindow(WindowId w, bool enabled);
PLAT_API bool IsWindowEnabled(WindowId w);
PLAT_API void BringToFront(WindowId w);
// Shapes a window: only these rectangles (window pixels, from its outer top-left) show and
// take the mouse. An empty list gives the whole rectangle back.
PLAT_API void SetWindowRegion(WindowId w, std::vector<Rect> rects);
PLAT_API void SetTopmost(WindowId w, bool topmost);
// How the caption shows the window: maximised (a restore box, no sizing edges) or not. The
// owner of the window places it; this only changes its frame.
PLAT_API void SetWindowMaximized(WindowId w, bool maximized);
PLAT_API bool IsWindowMaximized(WindowId w);

// ---- Messages ----
// Handled before it returns (0 for an unknown window).
PLAT_API LResult SendMessage(WindowId w, unsigned message, WParam wp = 0, LParam lp = 0);
// Queued; any thread; wakes a waiting loop. False for an unknown window.
PLAT_API bool PostMessage(WindowId w, unsigned message, WParam wp = 0, LParam lp = 0);

// ---- Input state ----
PLAT_API WindowId SetCapture(WindowId w);  // returns the previous holder
PLAT_API void ReleaseCapture();
PLAT_API WindowId GetCapture();
PLAT_API WindowId SetFocus(WindowId w);  // returns the window that had it
PLAT_API WindowId GetFocus();
PLAT_API WindowId GetActiveWindow();
PLAT_API bool SetActiveWindow(WindowId w);  // false when w cannot be active
PLAT_API bool IsKeyDown(int virtual_key);
// The key down being handled comes again from a key held down, not from a new press.
PLAT_API bool KeyIsRepeat();
PLAT_API void SetKeyDown(int virtual_key, bool down);  // held keys at start-up, tests
PLAT_API WParam MouseButtonsDown();                     // mouse_flags of the held buttons
PLAT_API Point GetCursorPos();
PLAT_API void SetCursorPos(Point screen);
PLAT_API void SetWindowCursor(WindowId w, Cursor c);
PLAT_API void SetCursor(Cursor c);  // the shape shown now
PLAT_API Cursor GetCursor();

// ---- Timers ----
// msg::kTimer with w = id every `ms` milliseconds of the window system's clock.
PLAT_API bool SetTimer(WindowId w, unsigned id, int ms);
PLAT_API bool KillTimer(WindowId w, unsigned id);

// ---- Painting and surfaces ----
// A window's client surface is retained: its canvas may be drawn on at any time and what is
// drawn stays. Fetch the canvas for each pass of drawing; that marks it for the compositor.
PLAT_API gfx::Canvas& WindowCanvas(WindowId w);
PLAT_API const gfx::Image* WindowSurface(WindowId w);
PLAT_API void Invalidate(WindowId w, const Rect* client_rect = nullptr, bool erase = true);
PLAT_API Rect InvalidRect(WindowId w);  // empty when valid
PLAT_API void ValidateWindow(WindowId w);
// Sends msg::kPaint at once when the window has something invalid.
PLAT_API void UpdateWindow(WindowId w);

struct PaintSession {
  gfx::Canvas* canvas = nullptr;  // clipped to the invalid rectangle
  Rect rect;
};
PLAT_API PaintSession BeginPaint(WindowId w);
PLAT_API void EndPaint(WindowId w);

}  // namespace plat::ui
