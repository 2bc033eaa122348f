#pragma once

// A scroll bar standing as a control of its own (not in a window's frame). It moves its
// position itself and reports each move through on_scroll, which may change the position.

#include <functional>

#include "platform/api.h"
#include "platform/ui/form.h"
#include "platform/ui/scroll_bar.h"

namespace plat::ui {

class PLAT_API ScrollBarControl : public CustomControl {
 public:
  explicit ScrollBarControl(WinControl* parent, ScrollBarKind kind = ScrollBarKind::Horizontal);
  ScrollBarKind kind() const { return kind_; }
  int min() const { return min_; }
  int max() const { return max_; }
  void SetRange(int min, int max);
  int position() const { return position_; }
  void SetPosition(int pos);  // kept in the range; fires on_change when it moves
  int small_change = 1, large_change = 1;
  // code: a scroll:: code; pos: the new position, which the handler may change.
  std::function<void(int code, int& pos)> on_scroll;
  NotifyEvent on_change;
  bool CanFocus() const override { return true; }

 protected:
  LResult WndProc(unsigned m, WParam wp, LParam lp) override;

 private:
  void Sync();
  ScrollBarKind kind_;
  int min_ = 0, max_ = 100, position_ = 0;
};

}  // namespace plat::ui
