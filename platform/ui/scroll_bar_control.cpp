/*
 * Lets a stand-alone window act as a scroll bar by giving it a frame bar as large as itself. Bar
 * messages and keys meet in WndProc, which works out the wanted position, offers it to on_scroll
 * and hands the result to SetPosition. The range and position kept here are the master copy; Sync
 * pushes them to the frame bar after a change.
 */
#include "platform/ui/scroll_bar_control.h"

#include <algorithm>

#include "platform/ui/window.h"

namespace plat::ui {

// The bar is the window's own frame bar filling the whole window.
ScrollBarControl::ScrollBarControl(WinControl* parent, ScrollBarKind kind) : CustomControl(parent), kind_(kind) {
  const int w = ScrollBarWidth();
  bounds_ = kind == ScrollBarKind::Vertical ? Rect{0, 0, w, 121} : Rect{0, 0, 121, w};
  window_style_ |= kind == ScrollBarKind::Vertical ? style::kVScroll : style::kHScroll;
  SetWindowStyle(window_, GetWindowStyle(window_) | window_style_);
  ApplyBounds();
  Sync();
}

void ScrollBarControl::Sync() {
  // The thumb may reach max: the range given to the frame bar has no page.
  SetScrollInfo(window_, kind_, ScrollInfo{min_, max_, 0, position_, 0});
}

// A reversed range shrinks to min: (5, 2) becomes 5 .. 5. The Sync after SetPosition is needed
// because SetPosition returns early when the position did not have to move.
void ScrollBarControl::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  SetPosition(position_);
  Sync();
}

void ScrollBarControl::SetPosition(int pos) {
  pos = std::clamp(pos, min_, max_);
  if (pos == position_) return;
  position_ = pos;
  Sync();
  if (on_change) on_change();
}

LResult ScrollBarControl::WndProc(unsigned m, WParam wp, LParam lp) {
  const bool ours = (m == msg::kVScroll && kind_ == ScrollBarKind::Vertical) ||
                    (m == msg::kHScroll && kind_ == ScrollBarKind::Horizontal);
  if (ours) {
    const int code = static_cast<int>(wp & 0xFFFF), track = static_cast<int>((wp >> 16) & 0xFFFF);
    int pos = position_;
    switch (code) {
      case scroll::kLineUp: pos -= small_change; break;
      case scroll::kLineDown: pos += small_change; break;
      case scroll::kPageUp: pos -= large_change; break;
      case scroll::kPageDown: pos += large_change; break;
      case scroll::kThumbTrack:
      // Sync gives the frame bar the same min, so the two cancel out: with min 10 and track 25 the
      // position is 25.
      case scroll::kThumbPosition: pos = min_ + track - GetScrollInfo(window_, kind_).min; break;
      case scroll::kTop: pos = min_; break;
      case scroll::kBottom: pos = max_; break;
      default: break;
    }
    pos = std::clamp(pos, min_, max_);
    if (on_scroll) on_scroll(code, pos);
    // Limits the position again, since on_scroll may have set it outside the range.
    SetPosition(pos);
    return 0;
  }
  if (m == msg::kKeyDown) {
    const int k = static_cast<int>(wp);
    const bool vertical = kind_ == ScrollBarKind::Vertical;
    int code = -1;
    if (k == (vertical ? key::kUp : key::kLeft)) code = scroll::kLineUp;
    else if (k == (vertical ? key::kDown : key::kRight)) code = scroll::kLineDown;
    else if (k == key::kPageUp) code = scroll::kPageUp;
    else if (k == key::kPageDown) code = scroll::kPageDown;
    else if (k == key::kHome) code = scroll::kTop;
    else if (k == key::kEnd) code = scroll::kBottom;
    // Keys take the same path as the bar's own messages, so on_scroll sees them too.
    if (code >= 0) return WndProc(vertical ? msg::kVScroll : msg::kHScroll, static_cast<WParam>(code), 0);
  }
  return CustomControl::WndProc(m, wp, lp);
}

}  // namespace plat::ui
