/*
 * Draws the pan bar in one pass: the well and its letters first, then the coloured range over
 * them. Sub-parameter 12 shows the owner strip's pan with a cursor; other values show the range
 * from Pan_GetRange.
 */
#include "deskora/toolkit/pan_knob.h"

#include <algorithm>

#include "deskora/model/page_access.h"
#include "deskora/model/pan_law.h"
#include "deskora/model/selection.h"
#include "deskora/toolkit/draw.h"

namespace {
constexpr int kX0 = 645;
constexpr int kY0 = 312;
constexpr int kHeight = 12;
constexpr int kBack = 89;    // the bar's well
constexpr int kCursor = 37;  // the position mark
}  // namespace

void Pan_DrawKnob(int position) {
  const int w = kPanBarWidth;
  Draw_FillRect(kX0, kY0, kX0 + w, kY0 + kHeight - 1, 0, kBack);
  Draw_Text(648, 299, kAlignLeft, 0, 4, kTransparent, "L");
  Draw_Text(695, 299, kAlignLeft, 0, 4, kTransparent, "R");
  if (Pan_GetParamSub() == 12) {
    const int page = Sel_GetPage();
    const auto section = static_cast<PageSection>(Pan_GetSourceType());
    const int owner = Page_Get(page, section, Pan_GetSourceIndex(), PageField::Owner);
    // Doubled to the 0..192 scale of the knob, where 96 is the centre.
    int e = 2 * Page_Get(page, PageSection::Strips, owner, PageField::Route, Pan_GetDestination(), route::kPan);
    int colour = 226;
    Pan_ClampPosition(&e, &colour);
    int left = 0, right = w - 1;
    // At 96 the bar is full; lower values trim its right end, higher ones its left. With a width
    // of 55, e = 48 gives right = 54 - 27 = 27.
    if (e < 96) right -= (96 - e) * w / 96;
    if (e > 96) left += (e - 96) * w / 96;
    left = std::clamp(left, 0, w - 1);
    right = std::clamp(right, 0, w - 1);
    Draw_FillRect(kX0 + left, kY0 + 3, kX0 + right, kY0 + kHeight - 4, 0, colour);
    const int cx = kX0 + position * w / 192;
    Draw_FillRect(cx - 1, kY0, cx + 1, kY0 + kHeight - 1, 0, kCursor);
    return;
  }
  const PanRange r = Pan_GetRange(Pan_GetSourceIndex(), Pan_GetDestination(), position);
  int colour = 226;
  // The sum is twice the range's midpoint, the same doubled scale as above.
  int mid = r.lo + r.hi;
  Pan_ClampPosition(&mid, &colour);
  // An empty range still shows one column.
  Draw_FillRect(kX0 + r.start, kY0 + 3, kX0 + r.start + std::max(r.length, 1) - 1, kY0 + kHeight - 4, 0, colour);
}
