#pragma once

// A flat toolbar whose buttons show an icon above their caption.

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/ui/components.h"

namespace locator {

class IconToolButton : public plat::ui::ToolButton {
 public:
  explicit IconToolButton(plat::ui::WinControl* parent) : plat::ui::ToolButton(parent) {}
  void SetIcon(const plat::gfx::Image& icon);
  void Paint(plat::gfx::Canvas& c) override;

 private:
  plat::gfx::Image icon_, grey_;
};

class IconToolBar : public plat::ui::ToolBar {
 public:
  explicit IconToolBar(plat::ui::WinControl* parent);
  ~IconToolBar() override;
  IconToolButton& Add(std::string caption, std::string hint, const plat::gfx::Image& icon);
  // A gap before the next button.
  void AddSpacer(int width = 12);
  const std::vector<IconToolButton*>& items() const { return order_; }
  void Arrange();

 private:
  std::vector<std::unique_ptr<IconToolButton>> buttons_;
  std::vector<IconToolButton*> order_;
  std::vector<int> gaps_;  // before each button
  int pending_gap_ = 0;
};

}  // namespace locator
