/*
 * Paints and runs the bars along a form's edge and the menus they drop. A mouse press gives a tool
 * button its held look, and its click runs on_click and then opens its menu, whose component lets
 * the program prepare the items and reports the chosen command. Buttons under the mouse pass their
 * hint to the bar, which reports changes only. The bars paint from their own fields, so a new
 * state reaches the screen through Invalidate, Repaint or a new layout.
 */
#include "platform/ui/bars.h"

#include <algorithm>

#include "platform/ui/component_paint.h"

namespace plat::ui {

// ---- Menu component and toolbar ----

unsigned MenuComponent::Popup(Point screen, WindowId owner) {
  // on_popup runs first so that the items it checks or enables are the ones shown. on_command runs
  // once the menu has closed, and not for 0, which means nothing was chosen.
  if (on_popup) on_popup();
  const unsigned command = TrackPopupMenu(items, screen, owner);
  if (command && on_command) on_command(command);
  return command;
}

void ToolButton::Paint(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, parent() ? parent()->color() : color_);
  const bool in = down || held_;
  if (in) Edge(c, r, false);
  c.SetFont(font_);
  c.SetTextColor(enabled() ? gfx::kBlack : kGrayText);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  Rect t = in ? r.Offset(1, 1) : r;
  if (drop_menu) t.right -= 8;
  c.DrawText(t, caption_, gfx::text_flags::kCenter | gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine);
  if (drop_menu) {
    const int x = r.right - 10, y = r.Height() / 2 - 1;
    // Three rows, 5, 3 and 1 pixels wide, make a triangle pointing down.
    for (int k = 0; k < 3; ++k) c.FillRect(Rect{x + k, y + k, x + 5 - k, y + k + 1}, gfx::kBlack);
  }
}

void ToolButton::MouseDown(Button b, unsigned s, Point p) {
  if (b == Button::Left) {
    held_ = true;
    Repaint();
  }
  GraphicControl::MouseDown(b, s, p);
}

void ToolButton::MouseMove(unsigned s, Point p) {
  if (auto* bar = dynamic_cast<ToolBar*>(parent())) bar->ShowHint(hint);
  GraphicControl::MouseMove(s, p);
}

void ToolButton::MouseUp(Button b, unsigned s, Point p) {
  if (b == Button::Left) {
    held_ = false;
    Invalidate();
  }
  GraphicControl::MouseUp(b, s, p);
}

void ToolButton::Click() {
  if (on_click) on_click();
  if (drop_menu) {
    // Dropped below the button, held down while it is open.
    down = true;
    // Painted before Popup, which returns only once the menu is closed.
    Repaint();
    const Point at = ClientToScreenPoint(Point{0, Height()});
    drop_menu->Popup(at, parent() ? parent()->Handle() : kNoWindow);
    down = false;
    Invalidate();
  }
}

ToolBar::ToolBar(WinControl* parent) : CustomControl(parent) {
  tab_stop = false;
  bounds_ = Rect{0, 0, 400, 26};
  ApplyBounds();
  // The bar uses its own on_resize for the layout, so a handler assigned there later replaces it.
  on_resize = [this] { Layout(); };
}

ToolBar::~ToolBar() {
  for (ToolButton* b : buttons_) delete b;
}

ToolButton& ToolBar::AddButton(std::string caption, std::string hint) {
  auto* b = new ToolButton(this);
  b->SetCaption(std::move(caption));
  b->hint = std::move(hint);
  buttons_.push_back(b);
  Layout();
  return *b;
}

void ToolBar::ShowHint(const std::string& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  if (on_hint) on_hint(hint_);
}

// Moves over a disabled button come here: it takes no input, yet its hint shows.
void ToolBar::MouseMove(unsigned s, Point p) {
  // Where no button is found the last hint stays.
  if (auto* b = dynamic_cast<ToolButton*>(WindowlessAt(p, true))) ShowHint(b->hint);
  CustomControl::MouseMove(s, p);
}

void ToolBar::Layout() {
  int x = 2;
  for (ToolButton* b : buttons_) {
    // 8 pixels on each side of the caption and 10 for a menu arrow: a 40 pixel caption on a plain
    // button spans 2 to 58, and the next button starts at 59.
    const int w = gfx::TextWidth(b->font(), b->caption()) + 16 + (b->drop_menu ? 10 : 0);
    b->SetBounds(Rect{x, 2, x + w, std::max(2, Height() - 2)});
    x += w + 1;
  }
}

// ---- Menu bar ----

MenuBar::MenuBar(WinControl* parent) : ToolBar(parent) {
  bounds_ = Rect{0, 0, 400, 22};
  ApplyBounds();
  SetAlign(Align::Top);
}

MenuComponent& MenuBar::AddMenu(std::string caption) {
  menus_.push_back(std::make_unique<MenuComponent>());
  ToolButton& b = AddButton(std::move(caption));
  // The button keeps a bare pointer; each menu is its own heap object, so it stays put when menus_
  // grows.
  b.drop_menu = menus_.back().get();
  return *menus_.back();
}

// ---- Status bar ----

StatusBar::StatusBar(WinControl* parent) : CustomControl(parent) {
  tab_stop = false;
  bounds_ = Rect{0, 0, 400, 19};
  ApplyBounds();
  SetAlign(Align::Bottom);
}

void StatusBar::SetPanelText(std::size_t i, std::string text) {
  if (i >= panels.size()) return;
  panels[i].first = std::move(text);
  Invalidate();
}

void StatusBar::ShowHint(std::string hint) {
  simple_text = std::move(hint);
  // An empty hint brings the panels back.
  simple_panel = !simple_text.empty();
  Invalidate();
}

void StatusBar::FormHint(const std::string& text) {
  if (auto_hint) ShowHint(text);
}

void StatusBar::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, color_);
  c.SetFont(font_);
  c.SetTextColor(gfx::kBlack);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  auto panel = [&](Rect p, const std::string& text) {
    Edge(c, p, false);
    Rect t{p.left + 3, p.top, p.right - 3, p.bottom};
    c.DrawText(t, text, gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine | gfx::text_flags::kNoPrefix);
  };
  if (simple_panel || panels.empty()) {
    panel(Rect{0, 2, r.right, r.bottom}, simple_text);
    return;
  }
  int x = 0;
  for (std::size_t i = 0; i < panels.size(); ++i) {
    // With widths 100 and 50 before the last in a 400 pixel bar, the panels span 0 to 100, 102 to
    // 152 and 154 to 400.
    const int right = i + 1 == panels.size() ? r.right : std::min(r.right, x + panels[i].second);
    panel(Rect{x, 2, right, r.bottom}, panels[i].first);
    x = right + 2;
  }
}

}  // namespace plat::ui
