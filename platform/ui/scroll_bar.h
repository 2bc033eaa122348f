#pragma once

// Window scroll bars: drawn by the layer in the window's frame (style::kHScroll and
// kVScroll), reporting presses as msg::kHScroll / kVScroll with scroll:: codes. The window
// moves the position itself (SetScrollPos) in answer, as it chooses.

#include "platform/api.h"
#include "platform/ui/ui_types.h"

namespace plat::ui {

struct ScrollInfo {
  int min = 0;
  int max = 100;
  int page = 0;   // 0: no page; the thumb is then of a fixed size
  int pos = 0;    // kept within min .. max - max(page - 1, 0)
  int track = 0;  // where the thumb is while it is dragged
};

enum class ScrollBarKind { Horizontal, Vertical };

PLAT_API int ScrollBarWidth();  // width of a vertical bar, height of a horizontal one

// Sets range, page and position (position limited to the range); returns the position.
PLAT_API int SetScrollInfo(WindowId w, ScrollBarKind bar, const ScrollInfo& info);
PLAT_API ScrollInfo GetScrollInfo(WindowId w, ScrollBarKind bar);
PLAT_API int SetScrollPos(WindowId w, ScrollBarKind bar, int pos);  // returns the previous
PLAT_API int GetScrollPos(WindowId w, ScrollBarKind bar);
PLAT_API void SetScrollRange(WindowId w, ScrollBarKind bar, int min, int max);
// Shows or hides the bar (the client area changes size).
PLAT_API void ShowScrollBar(WindowId w, ScrollBarKind bar, bool show);

// Moves the client content by (dx, dy): the surface pixels and the child windows move, the
// uncovered strip is invalidated and erased.
PLAT_API void ScrollWindow(WindowId w, int dx, int dy);

}  // namespace plat::ui
