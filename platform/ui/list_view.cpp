/*
 * Keeps rows of texts, sorts them by a chosen column and paints them under a header in a scrolling
 * window. Mouse and key messages enter through WndProc, which turns points into rows or columns
 * and passes the result to SortBy or Select. Changes to the rows end in UpdateScroll, which brings
 * top_ back into range and repaints. The selection is a pointer to a row rather than an index, so
 * it follows its row through a sort. After editing the public columns or a row's texts, the
 * program has to call Changed or ItemChanged itself.
 */
#include "platform/ui/list_view.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/scroll_bar.h"
#include "platform/ui/window.h"

namespace plat::ui {
namespace {

constexpr gfx::Rgb kShadow{128, 128, 128};
constexpr gfx::Rgb kFace{212, 208, 200};
constexpr gfx::Rgb kHighlight{10, 36, 106};

// Case-insensitive, as an operator reads names and addresses.
int CompareText(const std::string& a, const std::string& b) {
  // Compares the shared length first; if that is equal, the shorter text comes first, so "Ab"
  // precedes "abc". Digits compare as characters, which puts "10" before "9".
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // The cast matters because std::tolower is undefined for negative char values.
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

constexpr unsigned kTextFlags =
    gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine | gfx::text_flags::kNoPrefix;

}  // namespace

// Column 1 is sub_items[0]. With two sub-items, column 3 gives the static empty string, which
// outlives the call and so can be returned by reference.
const std::string& ListItem::Text(int column) const {
  static const std::string kEmpty;
  if (column == 0) return caption;
  if (column < 1 || column > static_cast<int>(sub_items.size())) return kEmpty;
  return sub_items[static_cast<std::size_t>(column - 1)];
}

ListView::ListView(WinControl* parent) : CustomControl(parent) {
  color_ = gfx::kWhite;
  bounds_ = Rect{0, 0, 250, 150};
  window_style_ |= style::kClientEdge | style::kVScroll;
  // The window already exists here, so the new style bits must be set on it as well as in
  // window_style_.
  SetWindowStyle(window_, GetWindowStyle(window_) | window_style_);
  ApplyBounds();
  const int text_height = gfx::GetFontMetrics(font_).height;
  // A text height of 13 gives the minimum row of 17; a height of 16 gives 19.
  row_height = std::max(17, text_height + 3);
  header_height_ = std::max(19, text_height + 5);
  UpdateScroll();
}

ListView::~ListView() = default;

void ListView::Changed() {
  Sort();
  UpdateScroll();
}

int ListView::VisibleRows() const {
  // Counts whole rows and reports at least one. A client height of 146 with a header of 19 and
  // rows of 17 gives 127 / 17 = 7.
  return std::max(1, (ClientRect().Height() - header_height_) / std::max(1, row_height));
}

void ListView::UpdateScroll() {
  const int count = Count();
  // With 20 rows and 7 visible, top_ can be at most 13, which leaves the last row at the bottom.
  // Callers may therefore set top_ out of range first.
  top_ = std::clamp(top_, 0, std::max(0, count - VisibleRows()));
  SetScrollInfo(window_, ScrollBarKind::Vertical, ScrollInfo{0, std::max(0, count - 1), VisibleRows(), top_, 0});
  Invalidate();
}

ListItem& ListView::AddItem(std::string caption, std::vector<std::string> sub_items, int image_index) {
  auto item = std::make_unique<ListItem>();
  item->caption = std::move(caption);
  item->sub_items = std::move(sub_items);
  item->image_index = image_index;
  // Taken before the pointer is moved. The item lives on the heap, so the reference survives both
  // vector growth and sorting.
  ListItem& ref = *item;
  items_.push_back(std::move(item));
  Changed();
  return ref;
}

void ListView::DeleteItem(int index) {
  if (index < 0 || index >= Count()) return;
  // Must be read before the erase, which frees the item that selected_ points to.
  const bool was_selected = items_[static_cast<std::size_t>(index)].get() == selected_;
  items_.erase(items_.begin() + index);
  if (was_selected) Select(nullptr, true);
  UpdateScroll();
}

void ListView::Clear() {
  const bool had_selection = selected_ != nullptr;
  // Dropped before the items are freed; on_change runs last, when the list is already empty and
  // scrolled to the top.
  selected_ = nullptr;
  items_.clear();
  top_ = 0;
  UpdateScroll();
  if (had_selection && on_change) on_change();
}

// Searches by address, so two rows with equal texts stay distinct. selected_index() comes through
// here and costs a pass over the rows.
int ListView::IndexOf(const ListItem* item) const {
  if (!item) return -1;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return static_cast<int>(i);
  return -1;
}

void ListView::ItemChanged() { Changed(); }

void ListView::Select(ListItem* item, bool notify) {
  // Selecting the current row again does nothing, so on_change reports real changes.
  if (item == selected_) return;
  selected_ = item;
  Invalidate();
  if (notify && on_change) on_change();
}

void ListView::SetSelected(int index) {
  // An index out of range clears the selection, and ScrollIntoView then ignores it.
  Select(index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)].get() : nullptr, true);
  ScrollIntoView(index);
}

void ListView::ScrollIntoView(int index) {
  if (index < 0 || index >= Count()) return;
  if (index < top_) top_ = index;
  // With 7 rows visible from row 0, index 9 sets top_ to 3, so rows 3 to 9 show.
  if (index >= top_ + VisibleRows()) top_ = index - VisibleRows() + 1;
  UpdateScroll();
}

void ListView::SortBy(int column, bool ascending) {
  // Remembered, so rows added or changed later are sorted by the same column and direction.
  sort_column_ = column;
  ascending_ = ascending;
  Changed();
}

void ListView::Sort() {
  if (sort_column_ < 0) return;
  const int col = sort_column_;
  const bool up = ascending_;
  // Stable: rows that compare equal keep the order they were added in.
  std::stable_sort(items_.begin(), items_.end(), [col, up](const auto& a, const auto& b) {
    const int r = CompareText(a->Text(col), b->Text(col));
    // Descending order tests r > 0 rather than negating the ascending test: std::stable_sort needs
    // equal rows to compare false both ways.
    return up ? r < 0 : r > 0;
  });
}

int ListView::ItemAt(Point p) const {
  if (p.x < 0 || p.x >= ClientRect().Width() || p.y < header_height_) return -1;
  // With a header of 19, rows of 17 and top_ at 3, y = 60 gives 3 + 41 / 17 = row 5.
  const int i = top_ + (p.y - header_height_) / std::max(1, row_height);
  return i < Count() ? i : -1;
}

// The index is not checked; a row scrolled off the top gets a rectangle that starts above the
// header's lower edge.
Rect ListView::ItemRect(int index) const {
  const int y = header_height_ + (index - top_) * row_height;
  return Rect{0, y, ClientRect().Width(), y + row_height};
}

// Looks at x alone, so it serves header and rows alike. With widths 50 and 80, x = 50 is column 1
// and x = 130 is past the last column.
int ListView::ColumnAt(Point p) const {
  int x = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (p.x >= x && p.x < x + columns[i].width) return static_cast<int>(i);
    x += columns[i].width;
  }
  return -1;
}

void ListView::PaintBackground(gfx::Canvas& c) {
  const Rect client = ClientRect();
  c.FillRect(client, color_);
  c.SetFont(font_);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);

  // Header: raised buttons, the last one stretching to the right edge.
  int x = 0;
  // Runs one step past the last column to fill the rest of the header with a button that has no
  // caption.
  for (std::size_t i = 0; i <= columns.size(); ++i) {
    const int w = i < columns.size() ? columns[i].width : std::max(0, client.right - x);
    const Rect h{x, 0, x + w, header_height_};
    if (w > 0) {
      c.FillRect(h, kFace);
      c.FillRect(Rect{h.left, h.top, h.right, h.top + 1}, gfx::kWhite);
      c.FillRect(Rect{h.left, h.top, h.left + 1, h.bottom}, gfx::kWhite);
      c.FillRect(Rect{h.left, h.bottom - 1, h.right, h.bottom}, kShadow);
      c.FillRect(Rect{h.right - 1, h.top, h.right, h.bottom}, kShadow);
      if (i < columns.size()) {
        Rect t{h.left + 6, h.top, h.right - 4, h.bottom};
        c.SetTextColor(gfx::kBlack);
        c.SetClipRect(h);
        c.DrawText(t, columns[i].caption, kTextFlags);
        c.ResetClip();
      }
    }
    x += w;
  }

  const int image_width = small_images ? small_images->width() + 2 : 0;
  for (int i = top_; i < Count(); ++i) {
    const Rect row = ItemRect(i);
    if (row.top >= client.bottom) break;
    const ListItem& item = Item(i);
    const bool selected = &item == selected_;
    int left = 0;
    for (std::size_t col = 0; col < columns.size(); ++col) {
      const Rect cell = Rect{left, row.top, left + columns[col].width, row.bottom}.Intersect(client);
      left += columns[col].width;
      if (cell.Empty()) continue;
      c.SetClipRect(cell);
      Rect text{cell.left + 6, cell.top, cell.right - 2, cell.bottom};
      if (col == 0 && small_images) {
        if (item.image_index >= 0)
          small_images->Draw(c, cell.left + 2, row.top + (row.Height() - small_images->height()) / 2, item.image_index);
        // Space for the picture is kept even for a row without one, so captions line up: a 16
        // pixel picture puts the text at cell.left + 22.
        text.left = cell.left + 2 + image_width + 2;
      }
      // In column 0 the highlight starts just before the text and leaves the picture uncovered.
      if (selected) c.FillRect(Rect{col == 0 ? text.left - 2 : cell.left, cell.top, cell.right, cell.bottom}, kHighlight);
      c.SetTextColor(selected ? gfx::kWhite : gfx::kBlack);
      c.DrawText(text, item.Text(static_cast<int>(col)), kTextFlags);
      c.ResetClip();
    }
  }
}

LResult ListView::WndProc(unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case msg::kSize:
      // A new height changes VisibleRows(), so top_ and the scroll bar have to be worked out
      // again.
      UpdateScroll();
      return CustomControl::WndProc(m, wp, lp);
    case msg::kLButtonDown:
    case msg::kLButtonDblClk: {
      const Point p = ParamPoint(lp);
      // Quick clicks on a header each sort; a double click there is no row's double click.
      if (p.y < header_height_) {
        const int col = ColumnAt(p);
        if (col >= 0) {
          // The same column flips direction, another one starts ascending. The sort comes before
          // on_column_click, so the handler sees the new order.
          if (sort_on_column_click) SortBy(col, col == sort_column_ ? !ascending_ : true);
          if (on_column_click) on_column_click(col);
        }
        const LResult r = CustomControl::WndProc(msg::kLButtonDown, wp, lp);
        pressed_ = false;  // a header press is no click on the list
        return r;
      }
      // A press on empty space leaves the selection, as the classic report view does.
      const int i = ItemAt(p);
      if (i >= 0) Select(items_[static_cast<std::size_t>(i)].get(), true);
      return CustomControl::WndProc(m, wp, lp);
    }
    case msg::kVScroll: {
      top_ = scroll::Moved(wp, top_, 1, VisibleRows());
      UpdateScroll();
      return 0;
    }
    case msg::kKeyDown: {
      int k = static_cast<int>(wp);
      if (on_key_down) on_key_down(k, ShiftState());
      // Read after on_key_down, since the handler may have changed the rows or the selection.
      const int count = Count(), at = selected_index();
      if (count == 0) return 0;
      // -2 marks a key that does not move the selection. With nothing selected, at is -1, so Up
      // and Down both go to row 0.
      int to = -2;
      if (k == key::kUp) to = std::max(0, at - 1);
      else if (k == key::kDown) to = std::min(count - 1, at + 1);
      else if (k == key::kHome) to = 0;
      else if (k == key::kEnd) to = count - 1;
      else if (k == key::kPageUp) to = std::max(0, at - VisibleRows());
      else if (k == key::kPageDown) to = std::min(count - 1, std::max(0, at) + VisibleRows());
      if (to == -2) return k == 0 ? 0 : CustomControl::WndProc(m, static_cast<WParam>(k), lp);
      SetSelected(to);
      return 0;
    }
    default:
      return CustomControl::WndProc(m, wp, lp);
  }
}

}  // namespace plat::ui
