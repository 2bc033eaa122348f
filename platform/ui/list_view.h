#pragma once

// A list view in report style: a header of columns over rows of texts, the first column
// being the row's caption with an optional small picture. A click on a column header sorts
// the rows by that column, a second click on the same header the other way.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/ui/pictures.h"

namespace plat::ui {

struct ListColumn {
  std::string caption;
  int width = 50;
};

struct PLAT_API ListItem {
  std::string caption;                 // column 0
  std::vector<std::string> sub_items;  // columns 1..
  int image_index = -1;                // -1: no picture
  std::intptr_t data = 0;
  const std::string& Text(int column) const;  // empty beyond the sub-items
};

class PLAT_API ListView : public CustomControl {
 public:
  explicit ListView(WinControl* parent);
  ~ListView() override;

  std::vector<ListColumn> columns;  // call Changed() after editing them
  void Changed();
  const ImageList* small_images = nullptr;

  // Adds a row, in its sorted place while the list is sorted; the reference stays valid
  // until the row is deleted.
  ListItem& AddItem(std::string caption, std::vector<std::string> sub_items = {}, int image_index = -1);
  void DeleteItem(int index);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  ListItem& Item(int index) { return *items_[static_cast<std::size_t>(index)]; }
  const ListItem& Item(int index) const { return *items_[static_cast<std::size_t>(index)]; }
  int IndexOf(const ListItem* item) const;  // -1 when not in the list
  // Call after changing a row's texts or picture (re-sorts when sorted).
  void ItemChanged();

  // The selected row (one at most), or -1 / null.
  int selected_index() const { return IndexOf(selected_); }
  ListItem* Selected() const { return selected_; }
  void SetSelected(int index);

  // Sorting: by a column, either way; -1 for none (rows in the order added).
  int sort_column() const { return sort_column_; }
  bool sort_ascending() const { return ascending_; }
  void SortBy(int column, bool ascending);
  bool sort_on_column_click = true;

  int top_index() const { return top_; }
  int HeaderHeight() const { return header_height_; }
  int row_height = 17;
  int ItemAt(Point client) const;  // -1 for none
  Rect ItemRect(int index) const;  // client pixels
  int ColumnAt(Point client) const;  // a header or row column under the point, -1 for none

  std::function<void(int column)> on_column_click;
  NotifyEvent on_change;  // the selection changed
  bool CanFocus() const override { return true; }

 protected:
  LResult WndProc(unsigned m, WParam wp, LParam lp) override;
  void PaintBackground(gfx::Canvas& c) override;

 private:
  int VisibleRows() const;
  void UpdateScroll();
  void Sort();
  void Select(ListItem* item, bool notify);
  void ScrollIntoView(int index);

  std::vector<std::unique_ptr<ListItem>> items_;
  ListItem* selected_ = nullptr;
  int sort_column_ = -1;
  bool ascending_ = true;
  int top_ = 0;
  int header_height_ = 19;
};

}  // namespace plat::ui
