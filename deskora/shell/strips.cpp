/*
 * Computes where the strips of the current page stand and keeps the result in one shared table.
 * Strip_SetLayout must run before positions are read: it fills the table from its arguments, the
 * console type setting and the strips' kinds. Push saves only the arguments, and pop runs the
 * layout again with them, so a restored layout follows the page as it is then.
 */
#include "deskora/shell/strips.h"

#include <algorithm>
#include <cmath>

#include "deskora/model/page_objects.h"
#include "deskora/model/system_config.h"
#include "deskora/shell/draw.h"

namespace {
constexpr int kCurrentPage = -2;
constexpr int kNoKind = 255;
constexpr int kConsoleTypeSetting = 29;

StripTable g_table;

StripLayout Current() {
  return StripLayout{g_table.x0, g_table.bottom, g_table.count, g_table.view, g_table.right};
}

// Strips with an odd index give 0, meaning no number, and the numbers given are odd. Type 2 joins
// two ranges: strips 20 to 46 give 1 to 27, strips 60 to 78 give 29 to 47.
int Number(int strip, int console_type) {
  switch (console_type) {
    case 0:
      return strip % 2 == 0 && strip <= 78 ? strip + 1 : 0;
    case 1:
      return strip % 2 == 0 && strip <= 70 ? strip + 1 : 0;
    case 2:
      if (strip % 2 != 0) return 0;
      if (strip >= 20 && strip <= 46) return strip - 19;
      if (strip >= 60 && strip <= 78) return strip - 31;
      return 0;
    default:
      return 0;
  }
}
}  // namespace

const StripTable& Strip_Table() { return g_table; }

void Strip_SetLayout(int x0, int y, int view, int count, int right) {
  g_table.cap_height = 14;
  g_table.strip_width = 7;
  g_table.x0 = x0;
  g_table.bottom = static_cast<std::int16_t>(y);
  g_table.right = right;
  // Clamped before the loops below so that they stay inside the strips array.
  g_table.count = static_cast<std::uint8_t>(std::clamp(count, 0, kStripSlots));
  g_table.view = static_cast<std::uint8_t>(view);
  const int console_type = SysCfg_Get(kConsoleTypeSetting);
  int existing = 0;
  for (int i = 0; i < g_table.count; ++i) {
    StripRecord& s = g_table.strips[static_cast<std::size_t>(i)];
    s.dirty = 1;
    s.no_select = 0;
    s.routing = -1;
    s.number = static_cast<std::uint8_t>(Number(i, console_type));
    if (PageObj_Get(kCurrentPage, objgroup::kStrips, i, objfield::kStripKind) != kNoKind) ++existing;
  }
  // The existing strips share the width between two margins of x0. With x0 10, right 800 and 12
  // strips the spacing is 780 / 13 = 60; the first strip is centred on 70, so its 7 pixels start
  // at 67.
  const double spacing = existing > 0 ? static_cast<double>(right - 2 * x0) / (existing + 1) : 0.0;
  int k = 0;
  for (int i = 0; i < g_table.count; ++i) {
    // A strip with no kind takes no place and keeps its earlier x.
    if (PageObj_Get(kCurrentPage, objgroup::kStrips, i, objfield::kStripKind) == kNoKind) continue;
    ++k;
    g_table.strips[static_cast<std::size_t>(i)].x = static_cast<std::int16_t>(std::lround(k * spacing + x0 - 3));
  }
  // Only the chosen view's offsets are set; those belonging to the other view keep their old
  // values.
  if (view == 1) {
    g_table.travel = 71;
    g_table.cue_y = static_cast<std::int16_t>(y - 80);
    g_table.assign_y = static_cast<std::int16_t>(y - 88);
    g_table.number_y = static_cast<std::int16_t>(y - 101);
    g_table.on_y = static_cast<std::int16_t>(y - 107);
    g_table.meter_y = static_cast<std::int16_t>(y - 110);
    g_table.send_bottom = static_cast<std::int16_t>(y - 186);
  } else {
    g_table.travel = 14;
    g_table.caption_y = static_cast<std::int16_t>(y - 16);
    g_table.marker_y = static_cast<std::int16_t>(y - 56);
  }
}

void Strip_PushLayout() {
  // At full depth top stays and the last entry is overwritten.
  if (g_table.top < kStripLayoutDepth) ++g_table.top;
  g_table.stack[static_cast<std::size_t>(g_table.top - 1)] = Current();
}

void Strip_PopLayout() {
  // With an empty stack entry 0 is applied and top stays 0.
  const std::size_t entry = g_table.top > 0 ? static_cast<std::size_t>(g_table.top - 1) : 0;
  if (g_table.top > 0) --g_table.top;
  const StripLayout l = g_table.stack[entry];
  Strip_SetLayout(l.x0, l.bottom, l.view, l.count, l.right);
}

int Strip_GetX(int strip) {
  if (strip < 0 || strip >= kStripSlots) return 0;
  return g_table.strips[static_cast<std::size_t>(strip)].x;
}

int Strip_GetNumber(int strip) {
  if (strip < 0 || strip >= 80) return 0;
  return g_table.strips[static_cast<std::size_t>(strip)].number;
}

int Strip_KindColour(int kind) {
  switch (kind) {
    case 0: return 15;
    case 1: return 4;
    case 2: return 187;
    case 3: return 7;
    case 4: return 64;
    case 5: return 151;
    case 6: return 13;
    case 7: return 12;
    case 8: return 180;
    case 9:
    case 10: return 53;
    case 15: return 193;
    default: return 2;
  }
}

void Strip_DrawBadge(int x, int y, int width, int kind, int lit) {
  // At width 3 the lit bar starts and ends at x + 1; anything narrower would put its end before
  // its start.
  const int w = std::max(width, 3);
  Draw_FillRect(x, y, x + w - 1, y + 9, 0, Strip_KindColour(kind));
  Draw_Rect(x, y, x + w, y + 10, 0);
  // A lit badge carries a bar across its middle.
  if (lit != 0) Draw_FillRect(x + 1, y + 4, x + w - 2, y + 5, 0, 25);
}

void Strip_ResetForTests() { g_table = StripTable{}; }
