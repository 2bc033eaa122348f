// The scrolling list ("2DList"): rows of one height drawn by the owner, a selection range
// chosen with the mouse and the keys, a vertical window scroll bar and a context menu the
// owner may add to. Only the rows on view are ever drawn.
#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/ui/menu.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_lists.h"
#include "plugins/framework/zr2ctl_lists_common.h"

namespace ui = plat::ui;
using plat::gfx::Point;
using List = ZR2CTL_2DListRecord;

namespace {

// Maps windows to their records. Owner code runs in the middle of many messages and may destroy
// the list, and a lookup here tells whether the record still exists.
zr2ctl::LiveRecords<List>& Lists() {
  static zr2ctl::LiveRecords<List> lists;
  return lists;
}

// Fills the record's single info block and asks the owner. Create has made sure that there is a
// callback. What extra means depends on the code: a key, click flags, a command or the address of
// a menu.
int Call(List& r, unsigned code, int row, std::intptr_t extra, int x = 0, int y = 0) {
  ZR2CTL_ListItemInfo& i = r.info;
  i.id = r.id & 0xFFFF;
  i.window = r.self;
  i.row = row;
  i.selection_first = r.selection_first;
  i.selection_last = r.selection_last;
  i.x = x;
  i.y = y;
  i.width = r.width;
  i.height = r.row_height;
  // Outside painting there is no canvas to offer.
  i.dc = nullptr;
  // No selection is stored as 0 to 0, so without the last test row 0, meaning no row, would count
  // as selected.
  i.selected = row >= r.selection_first && row <= r.selection_last && row > 0 ? 1 : 0;
  i.extra = extra;
  return r.callback(r.user, code, &i);
}

// The client's size; the scroll bar lies outside the client on this window system, so the
// client width is the cell width.
void Size(List& r, int width, int height) {
  r.width = std::max(0, width);
  r.height = std::max(0, height);
  // Whole rows only. The division relies on Create having refused a row height of 0 or less.
  r.visible_rows = r.height / r.row_height;
}

void Paint(List& r, plat::gfx::Canvas& dc) {
  ZR2CTL_ListItemInfo& i = r.info;
  // Runs one row beyond the whole ones to fill the strip at the bottom. A client 205 high with
  // rows of 20 has 10 whole rows, and the eleventh starts at 200 and gets a height of 5. When the
  // rows fit exactly, that extra call has height 0.
  for (int k = 0; k <= r.visible_rows; ++k) {
    const int row = r.first_row + k, top = k * r.row_height;
    i = ZR2CTL_ListItemInfo{};
    i.id = r.id & 0xFFFF;
    i.window = r.self;
    i.row = row;
    i.selection_first = r.selection_first;
    i.selection_last = r.selection_last;
    i.y = top;
    i.width = r.width;
    i.height = std::max(0, std::min(r.row_height, r.height - top));
    i.dc = &dc;
    // Needs no test against row 0 as in Call, because first_row is at least 1.
    i.selected = row >= r.selection_first && row <= r.selection_last ? 1 : 0;
    r.callback(r.user, ZR2CTL_2D_DRAW, &i);
  }
  // Set again because a Call made while the owner was drawing uses the same info block and clears
  // the canvas. It is cleared afterwards, since the canvas is of no use once painting is over.
  i.dc = &dc;
  r.callback(r.user, ZR2CTL_2D_PAINTED, &i);
  i.dc = nullptr;
}

void Repaint(const List& r) {
  ui::Invalidate(r.self, nullptr, false);
  ui::UpdateWindow(r.self);
}

// Spreads rows 1 to the last over the whole scroll range: with 101 rows, first row 51 puts the
// thumb at half of it. The product is taken in 64 bits so that long lists do not overflow.
void UpdateThumb(const List& r) {
  const int pos = r.row_count < 3 ? 0
                                  : static_cast<int>(static_cast<std::int64_t>(r.first_row - 1) *
                                                     ZR2CTL_2D_SCROLL_RANGE / (r.row_count - 1));
  ui::SetScrollPos(r.self, ui::ScrollBarKind::Vertical, pos);
}

// The first row on view, within 1..row count; the content moves with it.
void SetFirst(List& r, std::int64_t first) {
  // An empty list keeps 1 as its first row. The upper limit is the last row itself, so that row
  // may stand at the top with blank rows below.
  const int row = static_cast<int>(std::clamp<std::int64_t>(first, 1, std::max(1, r.row_count)));
  // Positive when the content moves down. Going from row 10 to row 13 with a height of 20 gives
  // -60.
  const std::int64_t moved = static_cast<std::int64_t>(r.first_row - row) * r.row_height;
  r.first_row = row;
  // Done even when the row stays the same, so a thumb dragged between two positions settles on the
  // one that belongs to the row.
  UpdateThumb(r);
  if (moved == 0) return;
  // A move past the window's height redraws it all.
  const std::int64_t limit = static_cast<std::int64_t>(r.height) + r.row_height;
  ui::ScrollWindow(r.self, 0, static_cast<int>(std::clamp(moved, -limit, limit)));
}

// Scrolls only as far as needed. With 10 rows on view from row 1, row 12 makes row 3 the first and
// itself the last. A window lower than one row counts as showing one.
void ScrollIntoView(List& r, int row) {
  const int visible = std::max(1, r.visible_rows);
  if (row < r.first_row) SetFirst(r, row);
  else if (row > r.first_row + visible - 1) SetFirst(r, row - visible + 1);
}

// The row under a client y; 0 past the last row or below the last one on view.
int RowAt(const List& r, int y) {
  if (y < 0) return 0;
  const int k = y / r.row_height;
  // The cut-off row at the bottom has k equal to visible_rows and can still be clicked.
  if (k > r.visible_rows) return 0;
  const std::int64_t row = static_cast<std::int64_t>(r.first_row) + k;
  return row <= r.row_count ? static_cast<int>(row) : 0;
}

void LeftClick(List& r, Point p, ui::WParam flags) {
  const int row = RowAt(r, p.y);
  // A click below the rows leaves the selection as it is and is not reported.
  if (row == 0) return;
  const bool range = (flags & ui::mouse_flags::kShift) && (r.options & ZR2CTL_2D_OPTION_SHIFT_RANGE) &&
                     r.selection_first > 0;
  // A range click moves only one end. With rows 3 to 8 selected, row 2 gives 2 to 8, while row 5
  // gives 3 to 5 and so shortens the range.
  if (!range) {
    r.selection_first = r.selection_last = row;
  } else if (row < r.selection_first) {
    r.selection_first = row;
  } else {
    r.selection_last = row;
  }
  Call(r, ZR2CTL_2D_CLICK, row, (flags & ui::mouse_flags::kControl) ? ZR2CTL_2D_CLICK_CTRL : 0, p.x, p.y);
  if (List* again = Lists().Find(r.self)) Repaint(*again);
}

void Menu(ZR2CTL_Window self, Point at) {
  List* r = Lists().Find(self);
  if (!r || !r->menu) return;
  // A fresh copy each time: the owner's items of the last time do not pile up.
  plat::ui::PopupMenu menu = *r->menu;
  // The row count may have changed since Create built the menu, so both entries are set again on
  // each opening.
  menu.Enable(ZR2CTL_LIST_CMD_FIRST_LINE, r->row_count >= 2);
  menu.Enable(ZR2CTL_LIST_CMD_LAST_LINE, r->row_count >= 2);
  // The owner gets the address of the local copy and may add items to it during this call only.
  // Returning 0 keeps the menu from opening. From here on only self is used, because the callback
  // may have ended the list.
  if (Call(*r, ZR2CTL_2D_MENU, r->selection_first, reinterpret_cast<std::intptr_t>(&menu), at.x, at.y) == 0) return;
  const unsigned command = ui::TrackPopupMenu(menu, ui::ClientToScreen(self, at), self);
  // The choice goes through the window procedure like any other command and ends in Command.
  if (command != 0 && Lists().Find(self)) ui::SendMessage(self, ui::msg::kCommand, command, 0);
}

void RightClick(List& r, Point p, ui::WParam flags) {
  // Copied first, because the callback may destroy the list, and each later step looks it up again
  // by its window.
  const ZR2CTL_Window self = r.self;
  if (const int row = RowAt(r, p.y); row != 0) {
    r.selection_first = r.selection_last = row;
    // Bit 0 of extra tells the owner that this was the right button; LeftClick leaves it clear.
    Call(r, ZR2CTL_2D_CLICK, row, 1 | ((flags & ui::mouse_flags::kControl) ? ZR2CTL_2D_CLICK_CTRL : 0), p.x, p.y);
    if (List* again = Lists().Find(self)) Repaint(*again);
  }
  // Opens below the last row too, with the selection unchanged.
  Menu(self, p);
}

// The selection becomes this one row (within 1..row count) and comes into view.
void MoveSelection(List& r, std::int64_t row, std::intptr_t extra) {
  if (r.row_count < 1) return;
  const int to = static_cast<int>(std::clamp<std::int64_t>(row, 1, r.row_count));
  r.selection_first = r.selection_last = to;
  // Scrolling comes before the notice, so that the y passed to the owner is where the row now
  // stands. The notice is sent even if the row was already selected, as with the up key on row 1.
  ScrollIntoView(r, to);
  Call(r, ZR2CTL_2D_MOVED, to, extra, 0, (to - r.first_row) * r.row_height);
  if (List* again = Lists().Find(r.self)) Repaint(*again);
}

void CtrlChar(List& r, int c) {
  // These are the control characters of Ctrl+C, Ctrl+X and Ctrl+V. The list copies nothing itself;
  // the owner gets the code and, in extra, the character.
  const unsigned code = c == 3 ? ZR2CTL_2D_COPY : c == 24 ? ZR2CTL_2D_CUT : c == 22 ? ZR2CTL_2D_PASTE : ZR2CTL_2D_OTHER_CTRL;
  Call(r, code, r.selection_first, c);
}

void KeyDown(List& r, int key) {
  // A page is one row less than the whole rows on view, so one row stays as a link: 10 on view
  // move by 9. With nothing selected at is 0, and the down key then selects row 1. Targets outside
  // the list are clamped by MoveSelection.
  const std::int64_t at = r.selection_first, page = std::max(1, r.visible_rows) - 1;
  switch (key) {
    case ui::key::kHome: MoveSelection(r, 1, key); return;
    case ui::key::kEnd: MoveSelection(r, r.row_count, key); return;
    case ui::key::kPageUp: MoveSelection(r, at - page, key); return;
    case ui::key::kPageDown: MoveSelection(r, at + page, key); return;
    case ui::key::kUp: MoveSelection(r, at - 1, key); return;
    case ui::key::kDown: MoveSelection(r, at + 1, key); return;
    default: break;
  }
  // Selecting everything is left to the owner; the selection is not changed here.
  if (key == 'A' && ui::IsKeyDown(ui::key::kControl)) {
    Call(r, ZR2CTL_2D_SELECT_ALL, r.selection_first, key);
    return;
  }
  Call(r, ZR2CTL_2D_KEY, r.selection_first, key, 0, (r.selection_first - r.first_row) * r.row_height);
}

void Scrolled(List& r, ui::WParam wp) {
  const int code = static_cast<int>(wp & 0xFFFF), pos = static_cast<int>((wp >> 16) & 0xFFFF);
  // In 64 bits, so the sums below cannot overflow before SetFirst clamps them. Scrolling leaves
  // the selection alone.
  const std::int64_t first = r.first_row;
  switch (code) {
    case ui::scroll::kLineUp: SetFirst(r, first - 1); break;
    case ui::scroll::kLineDown: SetFirst(r, first + 1); break;
    case ui::scroll::kPageUp: SetFirst(r, first - r.visible_rows); break;
    case ui::scroll::kPageDown: SetFirst(r, first + r.visible_rows); break;
    case ui::scroll::kTop: SetFirst(r, 1); break;
    case ui::scroll::kBottom: SetFirst(r, static_cast<std::int64_t>(r.row_count) - r.visible_rows); break;
    case ui::scroll::kThumbTrack:
    case ui::scroll::kThumbPosition:
      // The reverse of UpdateThumb: position 0 gives row 1, the full range gives the last row, and
      // half the range with 101 rows gives row 51.
      SetFirst(r, static_cast<std::int64_t>(pos) * std::max(0, r.row_count - 1) / ZR2CTL_2D_SCROLL_RANGE + 1);
      break;
    default: break;
  }
}

ui::LResult Command(List& r, unsigned id) {
  switch (id) {
    case ZR2CTL_2D_CMD_DOWN: MoveSelection(r, static_cast<std::int64_t>(r.selection_first) + 1, id); break;
    case ZR2CTL_2D_CMD_UP: MoveSelection(r, static_cast<std::int64_t>(r.selection_first) - 1, id); break;
    case ZR2CTL_LIST_CMD_FIRST_LINE: MoveSelection(r, 1, id); break;
    case ZR2CTL_LIST_CMD_LAST_LINE: MoveSelection(r, r.row_count, id); break;
    default:
      // Only commands in the owner's own range are passed on, and their answer becomes the result
      // of the message. Other unknown ids are ignored.
      if (id >= ZR2CTL_2D_FIRST_OWNER_ITEM && id <= ZR2CTL_2D_LAST_OWNER_ITEM)
        return Call(r, ZR2CTL_2D_MENU_COMMAND, r.selection_first, id);
      break;
  }
  return 0;
}

ui::LResult Create(ZR2CTL_Window w, const List* given) {
  // Call uses the callback without testing it and Size divides by the row height, so both must be
  // right before a list exists.
  if (!given || !given->callback || given->row_height <= 0) return -1;
  // The list works on its own copy, so the record passed in need not outlive the creation.
  List* r = new (std::nothrow) List(*given);
  if (!r) return -1;
  r->self = w;
  r->focus = 0;
  r->info = ZR2CTL_ListItemInfo{};
  r->row_count = std::max(0, r->row_count);
  r->first_row = 1;
  // A selection the owner gave stands when it is a range of rows.
  if (r->selection_first < 1 || r->selection_first > r->selection_last || r->selection_last > r->row_count)
    r->selection_first = r->selection_last = 0;
  r->menu = new (std::nothrow) plat::ui::PopupMenu;
  if (!r->menu) {
    delete r;
    return -1;
  }
  r->menu->Add("First line\t[HOME]", ZR2CTL_LIST_CMD_FIRST_LINE, false, r->row_count >= 2);
  r->menu->Add("Last line\t[End]", ZR2CTL_LIST_CMD_LAST_LINE, false, r->row_count >= 2);
  ui::SetScrollRange(w, ui::ScrollBarKind::Vertical, 0, ZR2CTL_2D_SCROLL_RANGE);
  ui::SetScrollPos(w, ui::ScrollBarKind::Vertical, 0);
  const plat::gfx::Rect client = ui::GetClientRect(w);
  Size(*r, client.Width(), client.Height());
  // Entered last, so a creation that failed earlier leaves no entry. The size is measured just
  // above because a size message arriving before this point finds no record.
  Lists().Add(w, r);
  return 0;
}

}  // namespace

const ZR2CTL_2DListRecord* ZR2CTL_2DListGet(ZR2CTL_Window list) { return Lists().Find(list); }

ui::LResult ZR2CTL_2DListProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp) {
  if (m == ui::msg::kCreate) return Create(w, reinterpret_cast<const List*>(lp));
  List* r = Lists().Find(w);
  // Without a record, as before kCreate has finished or after kDestroy, the default handling
  // applies. A message held back for an inactive window is answered with 0.
  if (!r || zr2ctl::InactiveMessage(w, m)) return r ? 0 : ui::DefaultWindowProc(w, m, wp, lp);
  if (zr2ctl::PostedToParent(r->parent, m, wp, lp)) return 0;
  switch (m) {
    case ui::msg::kDestroy:
      // Taken out of the map before anything is freed, so no lookup can return a record that is
      // being deleted. The menu belongs to the record and goes with it.
      Lists().Remove(w);
      delete r->menu;
      delete r;
      return 0;
    case ui::msg::kClose: ui::DestroyWindow(w); return 0;
    case ui::msg::kSize: {
      const Point size = ui::ParamPoint(lp);
      Size(*r, size.x, size.y);
      return 0;
    }
    case ui::msg::kEraseBackground: return 1;  // the owner draws every row, past the last one too
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas) Paint(*r, *ps.canvas);
      ui::EndPaint(w);
      return 0;
    }
    case ui::msg::kSetFocus:
    case ui::msg::kKillFocus: r->focus = m == ui::msg::kSetFocus ? 1 : 0; return 0;
    case ui::msg::kLButtonDown:
    case ui::msg::kRButtonDown:
      ui::SetFocus(w);
      // Changing the focus can run other code that destroys the list, so the record is looked up
      // afresh before the click is handled.
      if ((r = Lists().Find(w)) == nullptr) return 0;
      if (m == ui::msg::kLButtonDown) LeftClick(*r, ui::ParamPoint(lp), wp);
      else RightClick(*r, ui::ParamPoint(lp), wp);
      return 0;
    case ui::msg::kKeyDown: {
      const int key = static_cast<int>(wp);
      KeyDown(*r, key);
      // KeyDown has called the owner by now, so the record is looked up again before the control
      // character is sent.
      if (const int c = zr2ctl::CtrlCharacter(key); c != 0 && (r = Lists().Find(w)) != nullptr) CtrlChar(*r, c);
      return 0;
    }
    case ui::msg::kChar:
      if (ui::IsKeyDown(ui::key::kControl)) CtrlChar(*r, static_cast<int>(wp & 0xFF));
      return 0;
    case ui::msg::kVScroll: Scrolled(*r, wp); return 0;
    case ui::msg::kCommand: return Command(*r, static_cast<unsigned>(wp & 0xFFFF));
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}
