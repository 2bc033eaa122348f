#pragma once

// A read-only memo that writes its lines in a colour of its own, with or without the
// sunken edge: the loader's notices in red or blue.

#include <algorithm>

#include "platform/gfx/canvas.h"
#include "platform/ui/components.h"
#include "platform/ui/window.h"

class TextMemo : public plat::ui::Memo {
 public:
  TextMemo(plat::ui::WinControl* parent, plat::gfx::Rgb text_color, bool border)
      : plat::ui::Memo(parent), text_color_(text_color) {
    read_only = true;
    tab_stop = false;
    if (!border) {
      window_style_ &= ~plat::ui::style::kClientEdge;
      plat::ui::SetWindowStyle(Handle(), plat::ui::GetWindowStyle(Handle()) & ~plat::ui::style::kClientEdge);
    }
  }
  bool CanFocus() const override { return false; }

 protected:
  void PaintBackground(plat::gfx::Canvas& c) override {
    const plat::ui::Rect r = ClientRect();
    c.FillRect(r, color());
    c.SetFont(font());
    c.SetTextColor(text_color_);
    c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
    const int line_height = std::max(1, plat::gfx::GetFontMetrics(font()).height);
    const auto& lines = Lines();
    for (std::size_t i = static_cast<std::size_t>(top_line()), y = 1;
         i < lines.size() && static_cast<int>(y) < r.bottom; ++i, y += static_cast<std::size_t>(line_height)) {
      c.TextOut(2, static_cast<int>(y), lines[i]);
    }
  }

 private:
  plat::gfx::Rgb text_color_;
};
