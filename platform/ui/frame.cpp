/*
 * Maps a screen point to a part of a window's frame and turns presses, drags and system keys there
 * into commands, moves and resizes. FramePartAt takes the box positions from CaptionBoxRect, as
 * the drawing does, so a box is hit where it is painted. FramePress dispatches a system command,
 * records a caption drag in the shared desktop state, or fills g_track. After that FrameTrackMove
 * resizes the window until FrameTrackEnd, a lost window or a released button clears the track.
 */
#include "platform/ui/frame.h"

#include <algorithm>

#include "platform/ui/menu.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace plat::ui {
namespace detail {
namespace {

constexpr gfx::Rgb kFrameDark{64, 64, 64};
constexpr gfx::Rgb kFrameLight{212, 208, 200};

// An edge is this wide at the corners for a diagonal drag.
constexpr int kCornerLength = 16;

// The edge drag in progress, with kNoWindow when there is none. The start values stay as they were
// at the press.
struct SizeTrack {
  WindowId window = kNoWindow;
  FramePart edge = FramePart::None;
  Point start{};
  Rect start_rect{};
};
SizeTrack g_track;

Rect CaptionBar(const WindowRec& w) {
  const FrameParts f = FramePartsOf(w.style);
  const Rect r = ScreenRectOf(w);
  return Rect{r.left + f.border, r.top + f.border, r.right - f.border, r.top + f.border + f.caption};
}

WParam SizingEdge(FramePart p) {
  switch (p) {
    case FramePart::Left: return sizing::kLeft;
    case FramePart::Right: return sizing::kRight;
    case FramePart::Top: return sizing::kTop;
    case FramePart::TopLeft: return sizing::kTopLeft;
    case FramePart::TopRight: return sizing::kTopRight;
    case FramePart::Bottom: return sizing::kBottom;
    case FramePart::BottomLeft: return sizing::kBottomLeft;
    case FramePart::BottomRight: return sizing::kBottomRight;
    default: return 0;
  }
}

bool Moves(FramePart p, FramePart a, FramePart b, FramePart c) { return p == a || p == b || p == c; }

// Leaves a black pen selected, which DrawCaptionBoxes relies on for the marks inside the box.
void Box(gfx::Canvas& c, const Rect& box) {
  c.SetPen(gfx::Pen{gfx::PenStyle::Solid, 1, kFrameDark});
  c.SetBrush(gfx::Brush::Solid(kFrameLight));
  c.Rectangle(box);
  c.SetPen(gfx::Pen{gfx::PenStyle::Solid, 1, gfx::kBlack});
}

}  // namespace

bool HasSystemMenu(unsigned st) { return (st & style::kCaption) && !(st & style::kNoSysMenu); }
bool HasSizeFrame(unsigned st) { return (st & style::kCaption) && (st & style::kSizeFrame); }

Rect CaptionBoxRect(const WindowRec& w, FramePart box) {
  if (!HasSystemMenu(w.style)) return Rect{};
  const Rect bar = CaptionBar(w);
  // Two pixels stay free around a box: a caption of 18 gives a box of 14, and the maximise box
  // lies 16 to the left of the close box, a gap of 2.
  const int size = bar.Height() - 4;
  const Rect close{bar.right - size - 2, bar.top + 2, bar.right - 2, bar.top + 2 + size};
  if (box == FramePart::CloseBox) return close;
  if (box == FramePart::MaximizeBox && HasSizeFrame(w.style)) return close.Offset(-(size + 2), 0);
  return Rect{};
}

FramePart FramePartAt(const WindowRec& w, Point p) {
  const Rect r = ScreenRectOf(w);
  if (!r.Contains(p) || ClientScreenRectOf(w).Contains(p)) return FramePart::None;
  // The boxes lie inside the caption strip, so they are tested before it; otherwise a press on one
  // would start a move.
  if (CaptionBoxRect(w, FramePart::CloseBox).Contains(p)) return FramePart::CloseBox;
  if (CaptionBoxRect(w, FramePart::MaximizeBox).Contains(p)) return FramePart::MaximizeBox;
  if (HasSizeFrame(w.style) && !w.maximized) {
    const int b = FramePartsOf(w.style).border;
    const bool left = p.x < r.left + b, right = p.x >= r.right - b;
    const bool top = p.y < r.top + b, bottom = p.y >= r.bottom - b;
    const bool near_left = p.x < r.left + kCornerLength, near_right = p.x >= r.right - kCornerLength;
    const bool near_top = p.y < r.top + kCornerLength, near_bottom = p.y >= r.bottom - kCornerLength;
    // Corners come before plain edges, since their points are edge points too. With a border of 4
    // and the window at 0,0, the point 10,2 is TopLeft while 20,2 is Top.
    if ((top && near_left) || (left && near_top)) return FramePart::TopLeft;
    if ((top && near_right) || (right && near_top)) return FramePart::TopRight;
    if ((bottom && near_left) || (left && near_bottom)) return FramePart::BottomLeft;
    if ((bottom && near_right) || (right && near_bottom)) return FramePart::BottomRight;
    if (left) return FramePart::Left;
    if (right) return FramePart::Right;
    if (top) return FramePart::Top;
    if (bottom) return FramePart::Bottom;
  }
  if ((w.style & style::kCaption) && p.y < ClientScreenRectOf(w).top) return FramePart::Caption;
  return FramePart::None;
}

Cursor FrameCursor(const WindowRec& w, Point p) {
  if (w.parent != kNoWindow) return w.cursor;
  switch (FramePartAt(w, p)) {
    case FramePart::Left:
    case FramePart::Right: return Cursor::SizeWE;
    case FramePart::Top:
    case FramePart::Bottom: return Cursor::SizeNS;
    case FramePart::TopLeft:
    case FramePart::TopRight:
    case FramePart::BottomLeft:
    case FramePart::BottomRight: return Cursor::SizeAll;
    default: return w.cursor;
  }
}

void DrawCaptionBoxes(gfx::Canvas& c, const WindowRec& w) {
  const Rect close = CaptionBoxRect(w, FramePart::CloseBox);
  if (close.Empty()) return;
  Box(c, close);
  c.MoveTo(close.left + 3, close.top + 3);
  c.LineTo(close.right - 3, close.bottom - 3);
  c.MoveTo(close.right - 4, close.top + 3);
  c.LineTo(close.left + 2, close.bottom - 3);
  const Rect max = CaptionBoxRect(w, FramePart::MaximizeBox);
  if (max.Empty()) return;
  Box(c, max);
  c.SetBrush(gfx::Brush::Hollow());
  const Rect in{max.left + 3, max.top + 3, max.right - 3, max.bottom - 3};
  if (!w.maximized) {
    c.Rectangle(in);
    c.FillRect(Rect{in.left, in.top + 1, in.right, in.top + 2}, gfx::kBlack);
    return;
  }
  // Restore: two windows, one behind the other.
  const int step = std::max(2, in.Width() / 4);
  // With a box of 14, in is 8 wide and step is 2: back covers 2..8 across and 0..6 down, front
  // 0..6 across and 2..8 down.
  const Rect back{in.left + step, in.top, in.right, in.bottom - step};
  const Rect front{in.left, in.top + step, in.right - step, in.bottom};
  c.Rectangle(back);
  // The brush is hollow, so this fill is what hides back's lines behind front.
  c.FillRect(Rect{front.left, front.top, front.right, front.bottom}, kFrameLight);
  c.Rectangle(front);
  c.FillRect(Rect{front.left, front.top + 1, front.right, front.top + 2}, gfx::kBlack);
}

void FramePress(WindowId top, Point p) {
  auto& s = S();
  WindowRec* w = Find(top);
  if (!w || w->parent != kNoWindow) return;
  const FramePart part = FramePartAt(*w, p);
  switch (part) {
    case FramePart::None: return;
    case FramePart::CloseBox:
      Dispatch(Message{top, msg::kSysCommand, sys_command::kClose, PointParam(p.x, p.y)});
      return;
    case FramePart::MaximizeBox:
      Dispatch(Message{top, msg::kSysCommand, w->maximized ? sys_command::kRestore : sys_command::kMaximize,
                       PointParam(p.x, p.y)});
      return;
    case FramePart::Caption:
      s.dragging = top;
      s.drag_offset = Point{p.x - w->rect.left, p.y - w->rect.top};
      return;
    default:
      g_track = SizeTrack{top, part, p, w->rect};
      return;
  }
}

// Adds the whole pointer travel since the press to the rectangle at the press, not the last step
// to the current one. Travel beyond the minimum size is therefore not lost, and the edge meets the
// pointer again on the way back.
bool FrameTrackMove(Point p) {
  if (g_track.window == kNoWindow) return false;
  WindowRec* w = Find(g_track.window);
  if (!w || !(S().buttons & mouse_flags::kLeft)) {
    g_track = SizeTrack{};
    return false;
  }
  const FramePart e = g_track.edge;
  const int dx = p.x - g_track.start.x, dy = p.y - g_track.start.y;
  Rect r = g_track.start_rect;
  if (Moves(e, FramePart::Left, FramePart::TopLeft, FramePart::BottomLeft)) r.left += dx;
  if (Moves(e, FramePart::Right, FramePart::TopRight, FramePart::BottomRight)) r.right += dx;
  if (Moves(e, FramePart::Top, FramePart::TopLeft, FramePart::TopRight)) r.top += dy;
  if (Moves(e, FramePart::Bottom, FramePart::BottomLeft, FramePart::BottomRight)) r.bottom += dy;
  // Never smaller than the frame with its caption and boxes.
  const FrameParts f = FramePartsOf(w->style);
  const int min_w = 2 * f.border + 3 * f.caption, min_h = 2 * f.border + f.caption;
  if (r.Width() < min_w) {
    // The edge opposite the dragged one is the anchor: right when left moved, otherwise left.
    // Without this, dragging past the minimum would push the window along.
    if (r.left != g_track.start_rect.left) r.left = r.right - min_w;
    else r.right = r.left + min_w;
  }
  if (r.Height() < min_h) {
    if (r.top != g_track.start_rect.top) r.top = r.bottom - min_h;
    else r.bottom = r.top + min_h;
  }
  const WindowId id = g_track.window;
  // The handler gets the address of r, and what it leaves there is applied without another size
  // check. It may also destroy the window, hence the second Find.
  SendMessage(id, msg::kSizing, SizingEdge(e), reinterpret_cast<LParam>(&r));
  if (Find(id)) MoveWindow(id, r);
  return true;
}

// Applies the release point as a last move, then clears the track. Returns true even when
// FrameTrackMove dropped the track itself, so the release still counts as part of the drag.
bool FrameTrackEnd(Point p) {
  if (g_track.window == kNoWindow) return false;
  FrameTrackMove(p);
  g_track = SizeTrack{};
  return true;
}

// Accepts a child window's id, since the command goes to its top-level window. False leaves the
// key to the caller.
bool FrameSysKey(WindowId id, int virtual_key) {
  if (virtual_key != key::kF4 && virtual_key != key::kSpace) return false;
  const WindowId top = GetTopLevel(id);
  WindowRec* w = Find(top);
  if (!w || !HasSystemMenu(w->style)) return false;
  // Sent, not queued: the application's message hook does not see them, as with any key's
  // default action.
  if (virtual_key == key::kF4) SendMessage(top, msg::kSysCommand, sys_command::kClose);
  else SendMessage(top, msg::kSysCommand, sys_command::kKeyMenu, key::kSpace);
  return true;
}

void OpenSystemMenu(WindowId top) {
  WindowRec* w = Find(top);
  if (!w || !HasSystemMenu(w->style)) return;
  PopupMenu menu;
  // The item ids are the sys_command values themselves, so the choice can be sent on unchanged.
  if (HasSizeFrame(w->style)) {
    menu.Add("&Restore", static_cast<unsigned>(sys_command::kRestore), false, w->maximized);
    menu.Add("Ma&ximize", static_cast<unsigned>(sys_command::kMaximize), false, !w->maximized);
    menu.AddSeparator();
  }
  menu.Add("&Close\tAlt+F4", static_cast<unsigned>(sys_command::kClose));
  const Rect bar = CaptionBar(*w);
  const unsigned chosen = TrackPopupMenu(menu, Point{bar.left, bar.bottom}, top);
  // The window may have gone while the menu was open, so it is looked up again instead of using w.
  if (chosen && Find(top)) SendMessage(top, msg::kSysCommand, chosen);
}

}  // namespace detail

// Changes only the flag and marks the window's area for repainting; the rectangle stays as it is.
void SetWindowMaximized(WindowId id, bool maximized) {
  detail::WindowRec* w = detail::Find(id);
  if (!w || w->maximized == maximized) return;
  w->maximized = maximized;
  detail::MarkDirty(detail::ScreenRectOf(*w));
}

bool IsWindowMaximized(WindowId id) {
  const detail::WindowRec* w = detail::Find(id);
  return w && w->maximized;
}

}  // namespace plat::ui
