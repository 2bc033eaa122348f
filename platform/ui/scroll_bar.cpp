/*
 * Lays out, draws and drives the scroll bars in a window's frame, and scrolls a window's contents.
 * A press on an arrow or the track sends a scroll message at once; a press on the thumb starts a
 * drag, held in the shared scroll_track state, which ScrollBarTrackMove follows and
 * ScrollBarTrackEnd finishes. None of these changes the bar's `pos`: the window's handler does
 * that, through SetScrollPos or SetScrollInfo. A handler may destroy the window, so records are
 * looked up again by id after a message.
 */
#include "platform/ui/scroll_bar.h"

#include <algorithm>

#include "platform/ui/desktop_state.h"
#include "platform/ui/window.h"

namespace plat::ui {
namespace detail {
namespace {

constexpr int kBarWidth = 16;
constexpr int kMinThumb = 8;
constexpr gfx::Rgb kTrack{224, 224, 224};
constexpr gfx::Rgb kFace{212, 208, 200};
constexpr gfx::Rgb kShadow{128, 128, 128};
constexpr gfx::Rgb kDark{64, 64, 64};

ScrollInfo& InfoOf(WindowRec& w, bool vertical) { return vertical ? w.vscroll : w.hscroll; }

// The last position still shows a full page ending at `max`: for 0 to 99 with a page of 10 it is
// 90. With no page it is `max` itself.
int MaxPos(const ScrollInfo& i) { return std::max(i.min, i.max - std::max(i.page - 1, 0)); }

// The parts of a bar along its length, in screen pixels.
struct BarLayout {
  Rect bar, back_arrow, forward_arrow, thumb;
  int track_start = 0, track_length = 0, thumb_length = 0;
  bool vertical = true;
};

// Places the parts for a given `pos`, which during a drag is not the bar's own. Example: a bar 132
// long has arrows of 16 and a track of 100; with range 0 to 99 and page 10 the thumb is 10 long,
// leaving room for 90, so position 45 puts it 45 pixels into the track.
BarLayout Layout(const WindowRec& w, bool vertical, int pos) {
  BarLayout l;
  l.vertical = vertical;
  l.bar = ScrollBarScreenRect(w, vertical);
  const ScrollInfo& i = vertical ? w.vscroll : w.hscroll;
  const int along = vertical ? l.bar.Height() : l.bar.Width();
  // On a bar shorter than two arrows, the arrows share the length and no track is left.
  const int arrow = std::min(kBarWidth, along / 2);
  if (vertical) {
    l.back_arrow = Rect{l.bar.left, l.bar.top, l.bar.right, l.bar.top + arrow};
    l.forward_arrow = Rect{l.bar.left, l.bar.bottom - arrow, l.bar.right, l.bar.bottom};
    l.track_start = l.bar.top + arrow;
  } else {
    l.back_arrow = Rect{l.bar.left, l.bar.top, l.bar.left + arrow, l.bar.bottom};
    l.forward_arrow = Rect{l.bar.right - arrow, l.bar.top, l.bar.right, l.bar.bottom};
    l.track_start = l.bar.left + arrow;
  }
  l.track_length = std::max(0, along - 2 * arrow);
  const int span = i.max - i.min + 1;
  if (span <= 0 || l.track_length < kMinThumb) return l;  // no thumb
  l.thumb_length = i.page > 0 ? std::max(kMinThumb, l.track_length * std::min(i.page, span) / span)
                              : std::min(kBarWidth, l.track_length);
  const int range = MaxPos(i) - i.min;
  const int room = l.track_length - l.thumb_length;
  // The product is taken in 64 bits because a large range times the room can overflow an int. When
  // everything fits on one page the range is 0 and the thumb stays at the start.
  const int offset = range > 0 ? static_cast<int>(static_cast<long long>(pos - i.min) * room / range) : 0;
  const int start = l.track_start + std::clamp(offset, 0, room);
  l.thumb = vertical ? Rect{l.bar.left, start, l.bar.right, start + l.thumb_length}
                     : Rect{start, l.bar.top, start + l.thumb_length, l.bar.bottom};
  return l;
}

void RaisedBox(gfx::Canvas& c, const Rect& r) {
  c.FillRect(r, kFace);
  c.FillRect(Rect{r.left, r.top, r.right, r.top + 1}, gfx::kWhite);
  c.FillRect(Rect{r.left, r.top, r.left + 1, r.bottom}, gfx::kWhite);
  // The dark edges are drawn after the white ones and so own the two corners they share.
  c.FillRect(Rect{r.left, r.bottom - 1, r.right, r.bottom}, kDark);
  c.FillRect(Rect{r.right - 1, r.top, r.right, r.bottom}, kDark);
  c.FillRect(Rect{r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, kShadow);
  c.FillRect(Rect{r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, kShadow);
}

// A small filled triangle pointing along `dir` (0 up, 1 down, 2 left, 3 right).
void Arrow(gfx::Canvas& c, const Rect& r, int dir, bool enabled) {
  RaisedBox(c, r);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  const gfx::Rgb col = enabled ? gfx::kBlack : kShadow;
  // Four one-pixel lines make the triangle, 1, 3, 5 and 7 pixels long, or the reverse when it
  // points down or right.
  for (int k = 0; k < 4; ++k) {
    switch (dir) {
      case 0: c.FillRect(Rect{cx - k, cy - 2 + k, cx + k + 1, cy - 1 + k}, col); break;
      case 1: c.FillRect(Rect{cx - 3 + k, cy - 1 + k, cx + 4 - k, cy + k}, col); break;
      case 2: c.FillRect(Rect{cx - 2 + k, cy - k, cx - 1 + k, cy + k + 1}, col); break;
      case 3: c.FillRect(Rect{cx - 1 + k, cy - 3 + k, cx + k, cy + 4 - k}, col); break;
    }
  }
}

// The code goes in the low word and the position in the high one, which keeps just 16 bits: 70000
// arrives as 4464. During a drag the full value is in the bar's `track`.
void Send(WindowId w, bool vertical, int code, int pos = 0) {
  SendMessage(w, vertical ? msg::kVScroll : msg::kHScroll,
              static_cast<WParam>(code) | (static_cast<WParam>(static_cast<std::uint16_t>(pos)) << 16));
}

// The inverse of Layout: turns the pixel where the thumb would start into a position. Adding half
// the room rounds to the nearest: with room 84 and range 10, an offset of 38 gives 422 / 84 = 5,
// where plain division would give 4.
int PosAt(const WindowRec& w, bool vertical, int pixel_start) {
  const ScrollInfo& i = vertical ? w.vscroll : w.hscroll;
  BarLayout l = Layout(w, vertical, i.pos);
  const int room = l.track_length - l.thumb_length;
  if (room <= 0) return i.min;
  const int offset = std::clamp(pixel_start - l.track_start, 0, room);
  const int range = MaxPos(i) - i.min;
  return i.min + static_cast<int>((static_cast<long long>(offset) * range + room / 2) / room);
}

}  // namespace

Rect ScrollBarScreenRect(const WindowRec& w, bool vertical) {
  FrameParts f = FramePartsOf(w.style);
  Rect r = ScreenRectOf(w);
  const int side = f.border + f.edge;
  Rect inner{r.left + side, r.top + side + f.caption, r.right - side, r.bottom - side};
  if (vertical) {
    if (!f.vscroll) return Rect{};
    // Each bar stops short of the other's thickness, which leaves the corner square free.
    return Rect{inner.right - f.vscroll, inner.top, inner.right, inner.bottom - f.hscroll};
  }
  if (!f.hscroll) return Rect{};
  return Rect{inner.left, inner.bottom - f.hscroll, inner.right - f.vscroll, inner.bottom};
}

void DrawScrollBars(gfx::Canvas& c, const WindowRec& w) {
  FrameParts f = FramePartsOf(w.style);
  const auto& track = S().scroll_track;
  for (bool vertical : {true, false}) {
    if (!(vertical ? f.vscroll : f.hscroll)) continue;
    const ScrollInfo& i = vertical ? w.vscroll : w.hscroll;
    const bool tracking = track.window == w.id && track.vertical == vertical;
    // While dragged, the thumb is drawn at `track`, so it follows the mouse even if the window has
    // not taken up the new position.
    BarLayout l = Layout(w, vertical, tracking ? i.track : i.pos);
    if (l.bar.Empty()) continue;
    c.FillRect(l.bar, kTrack);
    const bool enabled = i.max > i.min;
    Arrow(c, l.back_arrow, vertical ? 0 : 2, enabled);
    Arrow(c, l.forward_arrow, vertical ? 1 : 3, enabled);
    if (enabled && !l.thumb.Empty()) RaisedBox(c, l.thumb);
  }
  if (f.vscroll && f.hscroll) {
    // The corner between the two bars.
    Rect v = ScrollBarScreenRect(w, true), h = ScrollBarScreenRect(w, false);
    c.FillRect(Rect{v.left, h.top, v.right, h.bottom}, kFace);
  }
}

// True means that the point lies on a bar and the press is used up, even on a disabled bar, which
// sends nothing.
bool ScrollBarPress(WindowId id, Point p) {
  WindowRec* w = Find(id);
  if (!w) return false;
  for (bool vertical : {true, false}) {
    Rect bar = ScrollBarScreenRect(*w, vertical);
    if (!bar.Contains(p)) continue;
    ScrollInfo& i = InfoOf(*w, vertical);
    if (i.max <= i.min) return true;
    BarLayout l = Layout(*w, vertical, i.pos);
    const int along = vertical ? p.y : p.x;
    if (l.back_arrow.Contains(p)) Send(id, vertical, scroll::kLineUp);
    else if (l.forward_arrow.Contains(p)) Send(id, vertical, scroll::kLineDown);
    else if (l.thumb.Contains(p)) {
      auto& t = S().scroll_track;
      t.window = id;
      t.vertical = vertical;
      // The distance from the thumb's start to the mouse is kept so that the thumb does not jump:
      // grabbed 4 pixels in, it starts 4 pixels before the mouse throughout the drag.
      t.grab = along - (vertical ? l.thumb.top : l.thumb.left);
      i.track = i.pos;
      return true;
    } else if (!l.thumb.Empty() && along < (vertical ? l.thumb.top : l.thumb.left)) {
      Send(id, vertical, scroll::kPageUp);
    } else {
      Send(id, vertical, scroll::kPageDown);
    }
    if (Find(id)) Send(id, vertical, scroll::kEndScroll);
    return true;
  }
  return false;
}

bool ScrollBarTrackMove(Point p) {
  auto& t = S().scroll_track;
  WindowRec* w = Find(t.window);
  if (!w) {
    t.window = kNoWindow;
    return false;
  }
  ScrollInfo& i = InfoOf(*w, t.vertical);
  const int pos = PosAt(*w, t.vertical, (t.vertical ? p.y : p.x) - t.grab);
  // Mouse moves that stay within one position send nothing. The new value is stored before the
  // message, so the handler can read it, and the record is not touched afterwards.
  if (pos != i.track) {
    i.track = pos;
    MarkWindowDirty(t.window);
    Send(t.window, t.vertical, scroll::kThumbTrack, pos);
  }
  return true;
}

bool ScrollBarTrackEnd(Point p) {
  auto& t = S().scroll_track;
  if (!Find(t.window)) {
    t.window = kNoWindow;
    return false;
  }
  // Takes in the release point first, which may send one more kThumbTrack.
  ScrollBarTrackMove(p);
  // The drag is over before the last messages go out. From here the thumb is drawn at `pos` again,
  // so it springs back unless the handler sets the new position.
  const WindowId id = std::exchange(t.window, kNoWindow);
  const bool vertical = t.vertical;
  WindowRec* w = Find(id);
  if (!w) return true;
  const int pos = InfoOf(*w, vertical).track;
  MarkWindowDirty(id);
  Send(id, vertical, scroll::kThumbPosition, pos);
  if (Find(id)) Send(id, vertical, scroll::kEndScroll);
  return true;
}

}  // namespace detail

using namespace detail;

int ScrollBarWidth() { return kBarWidth; }

// Returns the position actually set, 0 for a missing window. The limits are mended in order, each
// relying on the one before: for 0 to 99, a page of 500 becomes 100, which leaves 0 as the only
// position.
int SetScrollInfo(WindowId id, ScrollBarKind bar, const ScrollInfo& info) {
  WindowRec* w = Find(id);
  if (!w) return 0;
  ScrollInfo& i = InfoOf(*w, bar == ScrollBarKind::Vertical);
  const int track = i.track;
  i = info;
  if (i.max < i.min) i.max = i.min;
  i.page = std::clamp(i.page, 0, i.max - i.min + 1);
  i.pos = std::clamp(i.pos, i.min, MaxPos(i));
  // The caller's `track` is ignored, so a handler that updates the bar in mid-drag does not
  // disturb the drag.
  i.track = track;
  MarkWindowDirty(id);
  return i.pos;
}

ScrollInfo GetScrollInfo(WindowId id, ScrollBarKind bar) {
  WindowRec* w = Find(id);
  if (!w) return ScrollInfo{};
  return InfoOf(*w, bar == ScrollBarKind::Vertical);
}

// Returns the position before the change, unlike SetScrollInfo, which does the clamping here.
int SetScrollPos(WindowId id, ScrollBarKind bar, int pos) {
  ScrollInfo i = GetScrollInfo(id, bar);
  const int before = i.pos;
  i.pos = pos;
  SetScrollInfo(id, bar, i);
  return before;
}

int GetScrollPos(WindowId id, ScrollBarKind bar) { return GetScrollInfo(id, bar).pos; }

void SetScrollRange(WindowId id, ScrollBarKind bar, int min, int max) {
  ScrollInfo i = GetScrollInfo(id, bar);
  i.min = min;
  i.max = max;
  SetScrollInfo(id, bar, i);
}

void ShowScrollBar(WindowId id, ScrollBarKind bar, bool show) {
  const unsigned flag = bar == ScrollBarKind::Vertical ? style::kVScroll : style::kHScroll;
  const unsigned st = GetWindowStyle(id);
  SetWindowStyle(id, show ? (st | flag) : (st & ~flag));
}

// Moves the pixels already drawn and invalidates just what they uncover, then moves the child
// windows along.
void ScrollWindow(WindowId id, int dx, int dy) {
  WindowRec* w = Find(id);
  if (!w || (dx == 0 && dy == 0)) return;
  const gfx::Image& surface = Surface(*w);
  const int width = surface.width(), height = surface.height();
  // A shift of the full width or height or more leaves no old pixel in view, so nothing is copied.
  if (std::abs(dx) < width && std::abs(dy) < height) {
    // Source and target overlap, so the pixels are read from a copy.
    gfx::Image copy = surface;
    w->canvas->ResetClip();
    w->canvas->Copy(Point{dx, dy}, copy, copy.bounds());
  }
  // An area still waiting to be painted moves with the contents, or the stale pixels would be
  // shifted out of it and stay.
  Rect invalid = w->invalid.Empty() ? Rect{} : w->invalid.Offset(dx, dy);
  auto add = [&](Rect r) {
    r = r.Intersect(surface.bounds());
    if (r.Empty()) return;
    invalid = invalid.Empty() ? r
                              : Rect{std::min(invalid.left, r.left), std::min(invalid.top, r.top),
                                     std::max(invalid.right, r.right), std::max(invalid.bottom, r.bottom)};
  };
  // Scrolling by -10 in a width of 200 uncovers 190 to 200. `add` keeps one bounding box, so a
  // diagonal scroll invalidates the whole surface.
  if (dx > 0) add(Rect{0, 0, dx, height});
  if (dx < 0) add(Rect{width + dx, 0, width, height});
  if (dy > 0) add(Rect{0, 0, width, dy});
  if (dy < 0) add(Rect{0, height + dy, width, height});
  w->invalid = Rect{};
  if (!invalid.Empty()) Invalidate(id, &invalid, true);
  MarkWindowDirty(id);
  for (WindowId c : GetChildren(id)) MoveWindow(c, GetWindowPlacement(c).Offset(dx, dy));
}

}  // namespace plat::ui
