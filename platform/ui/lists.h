#pragma once

// Lists of texts: the list box with drag and drop, and the combo box.

#include <functional>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/ui/form.h"
#include "platform/ui/pictures.h"

namespace plat::ui {

// A list of texts drawn by the component or by the program (on_draw_item), with drag and
// drop between lists: a press on an item and a move of a few pixels starts a drag; the list
// under the pointer is asked (on_drag_over) on every move and at the release, and when it
// accepts the release, told (on_drag_drop).
class PLAT_API ListBox : public CustomControl {
 public:
  explicit ListBox(WinControl* parent);
  ~ListBox() override;
  std::vector<std::string> items;  // call Changed() after editing it
  void Changed();
  int item_index() const { return index_; }
  void SetItemIndex(int i);
  int item_height = 16;
  int top_index() const { return top_; }
  void SetTopIndex(int i);
  int ItemAtPos(Point client, bool existing = true) const;  // -1 for none
  Rect ItemRect(int index) const;                            // client pixels
  bool drag_enabled = false;
  std::function<void(gfx::Canvas& c, int index, const Rect& r, unsigned state)> on_draw_item;
  std::function<void(ListBox& source, Point client, bool& accept)> on_drag_over;
  std::function<void(ListBox& source, Point client)> on_drag_drop;
  bool CanFocus() const override { return true; }
  bool Dragging() const { return dragging_; }

 protected:
  LResult WndProc(unsigned m, WParam wp, LParam lp) override;
  void PaintBackground(gfx::Canvas& c) override;

 private:
  int VisibleItems() const;
  void UpdateScroll();
  int index_ = -1, top_ = 0;
  bool pressed_item_ = false, dragging_ = false;
  Point press_{};
};

// A drop-down list: the chosen item shows in the box; the list drops down from it. With an
// image list, each item shows its picture.
class PLAT_API ComboBox : public CustomControl {
 public:
  explicit ComboBox(WinControl* parent);
  std::vector<std::string> items;
  int item_index() const { return index_; }
  void SetItemIndex(int i);
  std::string Text() const;
  // Editable: the operator may type a text of their own; the item equal to it (ignoring
  // case) becomes the index, -1 when none is.
  bool editable = false;
  void SetText(std::string text);
  int dropped_width = 0;  // 0: the box's width
  const ImageList* images = nullptr;
  NotifyEvent on_change, on_drop_down;
  void DropDown();
  bool CanFocus() const override { return true; }

 protected:
  LResult WndProc(unsigned m, WParam wp, LParam lp) override;
  void PaintBackground(gfx::Canvas& c) override;

 private:
  void Choose(int i);
  void Typed(std::string text);
  int index_ = -1;
  std::string text_;  // editable: what the box shows
};

}  // namespace plat::ui
