/*
 * Tracks which control's hint applies to the mouse position and shows that text in one reused
 * tooltip window. HintMouseOver records the owner in g_hint, sends the one-line text to the form's
 * controls, then either moves a visible tip at once or starts the show timer. TipProc receives the
 * timers: it calls ShowTip after the pause, and HideTip when the display time is over or the mouse
 * has left the owner. HintCancel and HintForget end the cycle early, so the timers, the window and
 * g_hint have to stay in step.
 */
#include "platform/ui/hints.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/builtin.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace plat::ui::detail {
namespace {

constexpr gfx::Rgb kTipBack{255, 255, 225};
constexpr unsigned kShowTimer = 1;
constexpr unsigned kHideTimer = 2;
constexpr unsigned kLeaveTimer = 3;
constexpr int kLeaveCheckMs = 100;
constexpr int kCursorHeight = 20;  // the tip goes below the cursor

struct HintState {
  const Control* owner = nullptr;  // whose hint is under the mouse (null: none)
  WindowId window = kNoWindow;     // the tooltip
  bool cancelled = false;          // no tip until the mouse reaches another control
};
HintState g_hint;

// The control whose hint a control shows: itself, or the nearest parent with one.
const Control* HintOwner(const Control* c) {
  while (c && c->hint.empty()) c = c->parent();
  return c;
}

// Starts with one empty line, so even an empty text gives one entry. "a\r\nb" gives "a" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out(1);
  for (char ch : text) {
    if (ch == '\r') continue;
    if (ch == '\n') out.emplace_back();
    else out.back().push_back(ch);
  }
  return out;
}

// The hint on one line, for a status bar.
std::string OneLine(const std::string& text) {
  std::string out;
  for (std::string line : Lines(text)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Blank lines add no separator: "Save \r\n\r\nfile" becomes "Save file".
    if (!out.empty() && !line.empty()) out += ' ';
    out += line;
  }
  return out;
}

// Walks the form and its descendants with an explicit stack; the cast to WinControl relies on
// Windowed() having been checked.
void TellForm(const Control* c, const std::string& text) {
  Form* f = c ? c->GetForm() : nullptr;
  if (!f) return;
  std::vector<Control*> todo{f};
  while (!todo.empty()) {
    Control* k = todo.back();
    todo.pop_back();
    k->FormHint(text);
    if (k->Windowed())
      for (Control* child : static_cast<WinControl*>(k)->controls()) todo.push_back(child);
  }
}

// Created on first use and kept hidden between tips; a window that has since been destroyed is
// replaced.
WindowId TipWindow() {
  if (IsWindow(g_hint.window)) return g_hint.window;
  CreateParams p;
  p.class_name = kHintWindowClass;
  p.style = style::kPopup | style::kTopmost | style::kNoActivate;
  p.rect = Rect{0, 0, 1, 1};
  g_hint.window = CreateWindowFor(sys::ThisModule(), p);
  return g_hint.window;
}

void HideTip() {
  if (!IsWindow(g_hint.window)) return;
  KillTimer(g_hint.window, kShowTimer);
  KillTimer(g_hint.window, kHideTimer);
  KillTimer(g_hint.window, kLeaveTimer);
  ShowWindow(g_hint.window, Show::Hide);
}

bool TipShown() { return IsWindow(g_hint.window) && IsWindowVisible(g_hint.window); }

void ShowTip() {
  const Control* c = g_hint.owner;
  const WindowId w = TipWindow();
  if (!c || !w) return;
  const gfx::Font font = DefaultControlFont();
  const auto lines = Lines(c->hint);
  int width = 0;
  for (const auto& l : lines) width = std::max(width, gfx::TextWidth(font, l));
  const int line_height = gfx::GetFontMetrics(font).height;
  // The margins match the painting in TipProc, which starts at (4, 2): two lines of height 13 make
  // a tip 30 high.
  const Size size{width + 8, static_cast<int>(lines.size()) * line_height + 4};
  const Point cursor = GetCursorPos();
  const Rect work = GetWorkArea();
  // The inner max keeps the upper bound from falling below the lower one when the tip is wider
  // than the work area, since std::clamp requires ordered bounds.
  int x = std::clamp(cursor.x, work.left, std::max(work.left, work.right - size.width));
  int y = cursor.y + kCursorHeight;
  // With no room below, the tip's bottom edge moves to the cursor's height instead.
  if (y + size.height > work.bottom) y = std::max(work.top, cursor.y - size.height);
  SetWindowText(w, c->hint);
  MoveWindow(w, Rect{x, y, x + size.width, y + size.height});
  Invalidate(w);
  ShowWindow(w, Show::ShowNoActivate);
  BringToFront(w);
  KillTimer(w, kShowTimer);
  SetTimer(w, kHideTimer, kHintHideMs);
  SetTimer(w, kLeaveTimer, kLeaveCheckMs);
}

// Compares hint owners, not controls, so moving between children that share a parent's hint does
// not count as leaving.
bool StillOver() { return HintOwner(ControlAt(GetCursorPos())) == g_hint.owner; }

LResult TipProc(WindowId w, unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case msg::kPaint: {
      PaintSession ps = BeginPaint(w);
      if (ps.canvas) {
        gfx::Canvas& c = *ps.canvas;
        const Rect r = GetClientRect(w);
        c.FillRect(r, kTipBack);
        c.SetBrush(gfx::Brush::Hollow());
        c.SetPen(gfx::Pen{gfx::PenStyle::Solid, 1, gfx::kBlack});
        c.Rectangle(r);
        const gfx::Font font = DefaultControlFont();
        c.SetFont(font);
        c.SetTextColor(gfx::kBlack);
        c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
        const int lh = gfx::GetFontMetrics(font).height;
        int y = 2;
        // Reads the text ShowTip stored in the window, so painting does not depend on the owner
        // still being there.
        for (const auto& l : Lines(GetWindowText(w))) {
          c.TextOut(4, y, l);
          y += lh;
        }
      }
      EndPaint(w);
      return 0;
    }
    case msg::kTimer:
      if (wp == kShowTimer) {
        // Killed first so that one pause leads to one attempt, whatever the test below decides.
        KillTimer(w, kShowTimer);
        if (g_hint.owner && !g_hint.cancelled && StillOver()) ShowTip();
      } else if (wp == kHideTimer) {
        HideTip();
      } else if (wp == kLeaveTimer && !StillOver()) {
        HideTip();
      }
      return 0;
    case msg::kMouseMove:
    case msg::kLButtonDown:
    case msg::kRButtonDown:
    case msg::kMButtonDown:
      // Never under the mouse: the mouse went on past the control.
      HideTip();
      return 0;
    default:
      return DefaultWindowProc(w, m, wp, lp);
  }
}

}  // namespace

void AddHintClasses(std::vector<WindowClass>& out) {
  out.push_back(WindowClass{kHintWindowClass, TipProc, 0, Cursor::Arrow, kTipBack, 0});
}

void HintMouseOver(Control* c) {
  const Control* owner = HintOwner(c);
  if (owner == g_hint.owner) return;
  const Control* before = g_hint.owner;
  g_hint.owner = owner;
  g_hint.cancelled = false;
  const std::string text = owner ? OneLine(owner->hint) : std::string();
  // The old form's hint text is cleared separately, because the call below reaches just the form
  // of the new control.
  if (before && (!c || before->GetForm() != c->GetForm())) TellForm(before, std::string());
  TellForm(c, text);
  const bool tip = owner && owner->show_hint;
  if (tip && TipShown()) {
    ShowTip();  // from one tip to the next without the pause
    return;
  }
  HideTip();
  if (tip)
    if (const WindowId w = TipWindow()) SetTimer(w, kShowTimer, kHintPauseMs);
}

void HintCancel() {
  // The owner stays set, so HintMouseOver returns early over the same control and the tip is not
  // started again there.
  g_hint.cancelled = true;
  HideTip();
}

// Must run before a control is destroyed: g_hint holds a bare pointer that ShowTip and
// HintMouseOver dereference.
void HintForget(const Control* c) {
  if (c != g_hint.owner) return;
  g_hint.owner = nullptr;
  HideTip();
}

}  // namespace plat::ui::detail
