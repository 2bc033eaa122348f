#pragma once

// Containers of other controls: group boxes, panels, radio groups, page controls and scroll boxes.

#include <memory>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/ui/buttons.h"
#include "platform/ui/form.h"
#include "platform/ui/text.h"

namespace plat::ui {

class PLAT_API GroupBox : public CustomControl {
 public:
  explicit GroupBox(WinControl* parent) : CustomControl(parent) { tab_stop = false; }

 protected:
  void PaintBackground(gfx::Canvas& c) override;
};

enum class Bevel { None, Raised, Lowered };

class PLAT_API Panel : public CustomControl {
 public:
  explicit Panel(WinControl* parent) : CustomControl(parent) { tab_stop = false; }
  Bevel bevel_outer = Bevel::Raised;
  TextAlign alignment = TextAlign::Center;

 protected:
  void PaintBackground(gfx::Canvas& c) override;
};

// Radio buttons from a list of items in a group box; item_index -1 for none.
class PLAT_API RadioGroup : public GroupBox {
 public:
  explicit RadioGroup(WinControl* parent) : GroupBox(parent) {}
  ~RadioGroup() override;
  void SetItems(std::vector<std::string> items);
  int item_index() const { return index_; }
  void SetItemIndex(int i);
  NotifyEvent on_change;

 private:
  void Arrange();
  std::vector<std::unique_ptr<RadioButton>> buttons_;
  int index_ = -1;
};

// Tab sheets with a row of tabs along the top; only the active sheet shows.
class PLAT_API PageControl : public CustomControl {
 public:
  explicit PageControl(WinControl* parent);
  ~PageControl() override;
  Panel& AddSheet(std::string caption);
  int page_index() const { return index_; }
  void SetPageIndex(int i);
  int PageCount() const { return static_cast<int>(sheets_.size()); }
  Panel& Sheet(int i) { return *sheets_[static_cast<std::size_t>(i)]; }
  NotifyEvent on_change;
  bool CanFocus() const override { return false; }

 protected:
  void PaintBackground(gfx::Canvas& c) override;
  void MouseDown(Button b, unsigned s, Point p) override;

 private:
  static constexpr int kTabHeight = 20;
  Rect TabRect(int i) const;
  void Arrange();
  std::vector<std::unique_ptr<Panel>> sheets_;
  int index_ = -1;
};

// Children larger than the box scroll under its scroll bars.
class PLAT_API ScrollBox : public CustomControl {
 public:
  explicit ScrollBox(WinControl* parent);
  void Refresh();  // after adding or moving children: the bars follow their extent
  Point scroll_pos() const { return pos_; }
  void ScrollTo(Point p);
  bool CanFocus() const override { return false; }

 protected:
  LResult WndProc(unsigned m, WParam wp, LParam lp) override;

 private:
  Size Extent() const;
  Point pos_{};
};

}  // namespace plat::ui
