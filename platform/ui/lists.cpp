/*
 * Implements a list box that scrolls, selects and drags items to other list boxes, and a combo box
 * that picks from a popup menu or takes typed text. List boxes register themselves in AllLists,
 * which AskDropTarget searches to find the one under the pointer while dragging and again on
 * release. In both controls the program's setters change the state silently, while user input goes
 * through paths that also call on_click or on_change. Both store the selection as an index into a
 * list of items, with -1 for none.
 */
#include "platform/ui/lists.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "platform/ui/component_paint.h"
#include "platform/ui/menu.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/window.h"

namespace plat::ui {

// ---- List box ----

namespace {
std::vector<ListBox*>& AllLists() {
  // Allocated once and not destroyed, so a list box that goes during program exit can still take
  // itself out.
  static auto* v = new std::vector<ListBox*>;
  return *v;
}

// Asks the list under a screen point whether it takes what `source` drags; null when no
// list is there.
ListBox* AskDropTarget(ListBox& source, Point screen, Point& at, bool& accept) {
  // The first match in order of creation wins, and the source itself can be the target.
  for (ListBox* target : AllLists()) {
    if (!target->Showing() || !GetWindowRect(target->Handle()).Contains(screen)) continue;
    at = ScreenToClient(target->Handle(), screen);
    // Reset before asking, so a list without on_drag_over refuses the drop.
    accept = false;
    if (target->on_drag_over) target->on_drag_over(source, at, accept);
    return target;
  }
  return nullptr;
}
}  // namespace

ListBox::ListBox(WinControl* parent) : CustomControl(parent) {
  color_ = gfx::kWhite;
  bounds_ = Rect{0, 0, 121, 97};
  window_style_ |= style::kClientEdge | style::kVScroll;
  // The window already exists, so the style has to be applied to it too.
  SetWindowStyle(window_, GetWindowStyle(window_) | window_style_);
  ApplyBounds();
  // A text height of 13 gives items 15 high; a program that draws its own items can set another
  // height.
  item_height = std::max(1, gfx::GetFontMetrics(font_).height + 2);
  AllLists().push_back(this);
  UpdateScroll();
}

// Without this, AskDropTarget would follow a pointer to a destroyed list.
ListBox::~ListBox() { AllLists().erase(std::remove(AllLists().begin(), AllLists().end(), this), AllLists().end()); }

// Counts whole items, at least one; the inner max guards the division against an item_height of 0.
int ListBox::VisibleItems() const { return std::max(1, ClientRect().Height() / std::max(1, item_height)); }

void ListBox::UpdateScroll() {
  const int count = static_cast<int>(items.size());
  // With 10 items and 6 visible, top_ ends between 0 and 4. The setters rely on this and may pass
  // positions out of range.
  top_ = std::clamp(top_, 0, std::max(0, count - VisibleItems()));
  SetScrollInfo(window_, ScrollBarKind::Vertical, ScrollInfo{0, std::max(0, count - 1), VisibleItems(), top_, 0});
  Invalidate();
}

void ListBox::Changed() {
  // The selection is a position, not a text: after an insertion above it, the same index marks a
  // different item.
  if (index_ >= static_cast<int>(items.size())) index_ = -1;
  UpdateScroll();
}

void ListBox::SetItemIndex(int i) {
  index_ = i >= 0 && i < static_cast<int>(items.size()) ? i : -1;
  if (index_ >= 0) {
    // Scrolls by the least amount that shows the item: with 6 visible from 0, index 8 sets top_ to
    // 3.
    if (index_ < top_) top_ = index_;
    if (index_ >= top_ + VisibleItems()) top_ = index_ - VisibleItems() + 1;
  }
  UpdateScroll();
}

void ListBox::SetTopIndex(int i) {
  top_ = i;
  UpdateScroll();
}

int ListBox::ItemAtPos(Point p, bool existing) const {
  if (p.y < 0 || p.x < 0 || p.x >= ClientRect().Width()) return -1;
  const int i = top_ + p.y / std::max(1, item_height);
  if (i < static_cast<int>(items.size())) return i;
  // Below the last item the result is either -1 or the item count, which a drop handler can use as
  // the position for appending.
  return existing ? -1 : static_cast<int>(items.size());
}

Rect ListBox::ItemRect(int i) const {
  const int y = (i - top_) * item_height;
  return Rect{0, y, ClientRect().Width(), y + item_height};
}

void ListBox::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, color_);
  c.SetFont(font_);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  for (int i = top_; i < static_cast<int>(items.size()); ++i) {
    const Rect ir = ItemRect(i);
    if (ir.top >= r.bottom) break;
    // Bit 1 means selected and bit 2 focused, so the selected item of a focused list gets 3.
    const unsigned state = (i == index_ ? 1u : 0u) | (Focused() && i == index_ ? 2u : 0u);
    if (on_draw_item) {
      // A custom painter replaces the standard highlight and text entirely, and is clipped to the
      // visible part of its item.
      c.SetClipRect(ir.Intersect(r));
      on_draw_item(c, i, ir, state);
      c.ResetClip();
      continue;
    }
    if (i == index_) c.FillRect(ir, kHighlight);
    c.SetTextColor(i == index_ ? gfx::kWhite : gfx::kBlack);
    Rect t{ir.left + 2, ir.top, ir.right, ir.bottom};
    c.DrawText(t, items[static_cast<std::size_t>(i)], gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine |
                                                         gfx::text_flags::kNoPrefix);
  }
}

LResult ListBox::WndProc(unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case msg::kSize:
      UpdateScroll();
      return CustomControl::WndProc(m, wp, lp);
    case msg::kLButtonDown: {
      const Point p = ParamPoint(lp);
      const int i = ItemAtPos(p);
      if (i >= 0) SetItemIndex(i);
      // Remembers that the press hit an item; without it a later move cannot start a drag.
      pressed_item_ = i >= 0;
      dragging_ = false;
      press_ = p;
      return CustomControl::WndProc(m, wp, lp);
    }
    case msg::kMouseMove: {
      const Point p = ParamPoint(lp);
      // The pointer must move more than 4 pixels along one axis: from x = 10, 14 is still a click
      // and 15 starts the drag.
      if (pressed_item_ && drag_enabled && !dragging_ &&
          (std::abs(p.x - press_.x) > 4 || std::abs(p.y - press_.y) > 4))
        dragging_ = true;
      if (dragging_) {
        // The list under the pointer marks where a drop would land.
        Point at;
        bool accept = false;
        // The answer is dropped here; the call is made for what on_drag_over does in the target,
        // and it repeats on each move of the drag.
        AskDropTarget(*this, ClientToScreen(window_, p), at, accept);
      }
      return CustomControl::WndProc(m, wp, lp);
    }
    case msg::kLButtonUp: {
      // The drag state is cleared before any handler runs, so a handler cannot find the drag still
      // active.
      const bool dropped = std::exchange(dragging_, false);
      pressed_item_ = false;
      if (!dropped) return CustomControl::WndProc(m, wp, lp);
      pressed_ = false;  // a drag is no click
      CustomControl::WndProc(m, wp, lp);
      Point at;
      bool accept = false;
      // Asks again at the release point, so the drop depends on the answer given there and not on
      // the one from the last move.
      ListBox* target = AskDropTarget(*this, ClientToScreen(window_, ParamPoint(lp)), at, accept);
      if (target && accept && target->on_drag_drop) target->on_drag_drop(*this, at);
      return 0;
    }
    case msg::kCancelMode:
      // A cancelled drag ends without asking a target or dropping.
      dragging_ = pressed_item_ = false;
      return CustomControl::WndProc(m, wp, lp);
    case msg::kVScroll: {
      top_ = scroll::Moved(wp, top_, 1, VisibleItems());
      UpdateScroll();
      return 0;
    }
    case msg::kKeyDown: {
      int k = static_cast<int>(wp);
      if (on_key_down) on_key_down(k, ShiftState());
      const int count = static_cast<int>(items.size());
      // Comes after on_key_down but before the arithmetic below, which needs at least one item.
      if (count == 0) return 0;
      if (k == key::kUp) SetItemIndex(std::max(0, index_ - 1));
      else if (k == key::kDown) SetItemIndex(std::min(count - 1, index_ + 1));
      else if (k == key::kHome) SetItemIndex(0);
      else if (k == key::kEnd) SetItemIndex(count - 1);
      else return k == 0 ? 0 : CustomControl::WndProc(m, static_cast<WParam>(k), lp);
      if (on_click) on_click();  // a key that moves the selection clicks, as in the classic list
      return 0;
    }
    default:
      return CustomControl::WndProc(m, wp, lp);
  }
}

// ---- Combo box ----

ComboBox::ComboBox(WinControl* parent) : CustomControl(parent) {
  color_ = gfx::kWhite;
  bounds_ = Rect{0, 0, 145, 21};
  window_style_ |= style::kClientEdge;
  SetWindowStyle(window_, GetWindowStyle(window_) | style::kClientEdge);
  ApplyBounds();
}

void ComboBox::SetItemIndex(int i) {
  index_ = i >= 0 && i < static_cast<int>(items.size()) ? i : -1;
  // An index out of range leaves text_ as it was; Text() then returns empty for a combo that is
  // not editable.
  if (index_ >= 0) text_ = items[static_cast<std::size_t>(index_)];
  Invalidate();
}

void ComboBox::SetText(std::string text) {
  text_ = std::move(text);
  index_ = -1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string& it = items[i];
    // The sizes must match first, because std::equal reads as many characters from text_ as the
    // item has. Typing "RED" finds the item "Red" but keeps the text as typed.
    if (it.size() == text_.size() &&
        std::equal(it.begin(), it.end(), text_.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      index_ = static_cast<int>(i);
      break;
    }
  }
  Invalidate();
}

// The path for user typing: unlike SetText, it reports the change.
void ComboBox::Typed(std::string text) {
  SetText(std::move(text));
  if (on_change) on_change();
}

std::string ComboBox::Text() const {
  if (editable) return text_;
  // Checked again because items may have shrunk since index_ was set.
  return index_ >= 0 && index_ < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index_)] : std::string();
}

void ComboBox::Choose(int i) {
  // Picking the current item again is no change and raises no event.
  if (i < 0 || i >= static_cast<int>(items.size()) || i == index_) return;
  index_ = i;
  text_ = items[static_cast<std::size_t>(i)];
  Invalidate();
  if (on_change) on_change();
}

void ComboBox::DropDown() {
  // Runs before the menu is built, so the handler can fill items on demand.
  if (on_drop_down) on_drop_down();
  PopupMenu list;
  for (std::size_t i = 0; i < items.size(); ++i)
    list.Add(items[i], static_cast<unsigned>(i + 1), static_cast<int>(i) == index_);
  if (list.empty()) return;
  const Rect r = GetWindowRect(window_);
  list.min_width = dropped_width > 0 ? dropped_width : r.Width();
  // Menu ids start at 1 because 0 means nothing was chosen; item 0 therefore has id 1 and is
  // mapped back below.
  const unsigned chosen = TrackPopupMenu(list, Point{r.left, r.bottom}, window_);
  if (chosen) Choose(static_cast<int>(chosen) - 1);
}

void ComboBox::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, color_);
  int x = 2;
  // Pictures are matched to items by index; an item beyond the last picture has its text start at
  // the left edge.
  if (images && index_ >= 0 && index_ < images->Count()) {
    images->Draw(c, x, (r.Height() - images->height()) / 2, index_);
    x += images->width() + 3;
  }
  if (Focused()) c.FillRect(Rect{x - 1, 1, r.right - 17, r.bottom - 1}, kHighlight);
  c.SetFont(font_);
  c.SetTextColor(Focused() ? gfx::kWhite : gfx::kBlack);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  Rect t{x, 0, r.right - 17, r.bottom};
  c.DrawText(t, Text(), gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine | gfx::text_flags::kNoPrefix);
  const Rect b{r.right - 16, 0, r.right, r.bottom};
  c.FillRect(b, gfx::Rgb{212, 208, 200});
  Edge(c, b, true);
  const int cx = (b.left + b.right) / 2, cy = r.Height() / 2 - 1;
  // Draws the arrow as four rows, 7, 5, 3 and 1 pixels wide, centred on cx.
  for (int k = 0; k < 4; ++k) c.FillRect(Rect{cx - 3 + k, cy + k, cx + 4 - k, cy + k + 1}, gfx::kBlack);
}

LResult ComboBox::WndProc(unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case msg::kSetFocus:
    case msg::kKillFocus:
      // The focus decides the highlight and the text colour, so both messages need a repaint.
      Invalidate();
      return CustomControl::WndProc(m, wp, lp);
    case msg::kLButtonDown:
      CustomControl::WndProc(m, wp, lp);
      // The press ends here: the capture and pressed_ are given up before DropDown hands the mouse
      // to the menu.
      if (GetCapture() == window_) ReleaseCapture();
      pressed_ = false;
      DropDown();
      return 0;
    case msg::kKeyDown: {
      int k = static_cast<int>(wp);
      if (on_key_down) on_key_down(k, ShiftState());
      // Tested before plain Down, which would otherwise step to the next item. In an empty combo
      // that step yields -1, which Choose refuses.
      if (k == key::kDown && IsKeyDown(key::kAlt)) DropDown();
      else if (k == key::kUp) Choose(std::max(0, index_ - 1));
      else if (k == key::kDown) Choose(std::min(static_cast<int>(items.size()) - 1, index_ + 1));
      else if (k == key::kF4) DropDown();
      else return k == 0 ? 0 : CustomControl::WndProc(m, static_cast<WParam>(k), lp);
      return 0;
    }
    case msg::kSysKeyDown:
      if (wp == static_cast<WParam>(key::kDown)) {
        DropDown();
        return 0;
      }
      return CustomControl::WndProc(m, wp, lp);
    case msg::kChar: {
      if (!editable) return CustomControl::WndProc(m, wp, lp);
      char ch = static_cast<char>(wp);
      if (on_key_press) on_key_press(ch);
      // Unsigned, so bytes from 128 up count as text rather than as negative values. Control
      // characters other than backspace (8) are dropped, as is a character the handler sets to 0.
      const auto u = static_cast<unsigned char>(ch);
      if (u == 8) {
        if (!text_.empty()) Typed(text_.substr(0, text_.size() - 1));
      } else if (u >= 32 && u != 127) {
        Typed(text_ + ch);
      }
      return 0;
    }
    default:
      return CustomControl::WndProc(m, wp, lp);
  }
}

}  // namespace plat::ui
