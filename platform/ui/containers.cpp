/*
 * Paints and lays out controls that hold other controls, from the captioned frame to the scrolling
 * box. Frames and tabs are drawn in PaintBackground, while children are placed by SetBounds from
 * the Arrange methods and from ScrollTo. Radio buttons and sheets are owned through unique_ptr and
 * have the container as their parent; index_ says which one is active, -1 for none. The scroll box
 * keeps its children at their scrolled positions, so its arithmetic adds pos_ back to find where
 * they lie unscrolled.
 */
#include "platform/ui/containers.h"

#include <algorithm>

#include "platform/ui/component_paint.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/window.h"

namespace plat::ui {

// ---- Group box and panel ----

void GroupBox::PaintBackground(gfx::Canvas& c) {
  // The frame starts half a text line down so that the caption sits across its top edge: a font 13
  // pixels high puts the edge at y = 6.
  const Rect r = ClientRect();
  c.FillRect(r, color_);
  c.SetFont(font_);
  const int th = c.Metrics().height;
  const Rect frame{0, th / 2, r.right, r.bottom};
  c.SetBrush(gfx::Brush::Hollow());
  c.SetPen(gfx::Pen{gfx::PenStyle::Solid, 1, kShadow});
  c.Rectangle(Rect{frame.left, frame.top, frame.right - 1, frame.bottom - 1});
  c.SetPen(gfx::Pen{gfx::PenStyle::Solid, 1, gfx::kWhite});
  // A white rectangle one pixel down and right of the shadow one makes the line look etched.
  c.Rectangle(Rect{frame.left + 1, frame.top + 1, frame.right, frame.bottom});
  if (!caption_.empty()) {
    const int w = c.TextWidth(caption_);
    // Wipes the frame line behind the caption, two pixels wider than the text on either side. It
    // must come after both rectangles and before the text.
    c.FillRect(Rect{6, 0, 10 + w, th}, color_);
    c.SetTextColor(enabled() ? gfx::kBlack : kGrayText);
    c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
    c.TextOut(8, 0, caption_);
  }
}

void Panel::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, color_);
  if (bevel_outer != Bevel::None) Edge(c, r, bevel_outer == Bevel::Raised);
  if (!caption_.empty()) {
    c.SetFont(font_);
    c.SetTextColor(enabled() ? gfx::kBlack : kGrayText);
    c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
    Rect t{r.left + 2, r.top, r.right - 2, r.bottom};
    c.DrawText(t, caption_, AlignFlags(alignment) | gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine);
  }
}

// ---- Radio group ----

RadioGroup::~RadioGroup() { buttons_.clear(); }

// Replaces all buttons and leaves nothing selected, without calling on_change. Each handler
// captures its button's position, which stays right because buttons_ is not reordered after it is
// built.
void RadioGroup::SetItems(std::vector<std::string> items) {
  buttons_.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto b = std::make_unique<RadioButton>(this);
    b->SetCaption(items[i]);
    b->on_click = [this, i] {
      // A click on the item that is already current, or one that leaves the button unchecked,
      // changes nothing and raises no on_change.
      if (buttons_[i]->checked() && index_ != static_cast<int>(i)) {
        index_ = static_cast<int>(i);
        if (on_change) on_change();
      }
    };
    buttons_.push_back(std::move(b));
  }
  index_ = -1;
  Arrange();
}

// For a valid index this checks the button and leaves index_ to the on_click handler set in
// SetItems. An index out of range clears the selection here, without on_change.
void RadioGroup::SetItemIndex(int i) {
  if (i < 0 || i >= static_cast<int>(buttons_.size())) {
    for (auto& b : buttons_) b->SetChecked(false);
    index_ = -1;
    return;
  }
  buttons_[static_cast<std::size_t>(i)]->SetChecked(true);
}

void RadioGroup::Arrange() {
  const int n = static_cast<int>(buttons_.size());
  if (n == 0) return;
  const int top = 16, room = std::max(1, Height() - top - 4);
  // Rows share the height below the caption but never get closer than 17 pixels. A height of 100
  // with 4 items gives room 80 and step 20, so rows start at 16, 36, 56 and 76; at height 60 the
  // step stays 17 and the last row ends at 84, below the box.
  const int step = std::max(17, room / n);
  for (int i = 0; i < n; ++i)
    buttons_[static_cast<std::size_t>(i)]->SetBounds(Rect{8, top + i * step, Width() - 8, top + i * step + 17});
}

// ---- Page control ----

PageControl::PageControl(WinControl* parent) : CustomControl(parent) {
  tab_stop = false;
  bounds_ = Rect{0, 0, 289, 193};
  ApplyBounds();
  // The layout depends on this handler: assigning another on_resize to the control replaces it,
  // and the sheets no longer follow its size.
  on_resize = [this] { Arrange(); };
}

PageControl::~PageControl() { sheets_.clear(); }

// The caption goes into the panel's name, which TabRect and PaintBackground read; as caption_ it
// would be drawn in the middle of the sheet. The first sheet becomes active without on_change. The
// returned reference survives later additions, since the vector holds pointers.
Panel& PageControl::AddSheet(std::string caption) {
  auto p = std::make_unique<Panel>(this);
  p->bevel_outer = Bevel::None;
  p->name = std::move(caption);
  sheets_.push_back(std::move(p));
  if (index_ < 0) index_ = 0;
  Arrange();
  return *sheets_.back();
}

void PageControl::SetPageIndex(int i) {
  if (i < 0 || i >= PageCount() || i == index_) return;
  index_ = i;
  Arrange();
  if (on_change) on_change();
}

// Tabs stand side by side, so a tab's place depends on the widths before it: texts of 30 and 40
// pixels give tabs from 2 to 48 and from 48 to 104. An index without a sheet gives an empty
// rectangle.
Rect PageControl::TabRect(int i) const {
  int x = 2;
  for (int k = 0; k < PageCount(); ++k) {
    const int w = gfx::TextWidth(font_, sheets_[static_cast<std::size_t>(k)]->name) + 16;
    if (k == i) return Rect{x, 2, x + w, kTabHeight};
    x += w;
  }
  return Rect{};
}

void PageControl::Arrange() {
  const Rect r = ClientRect();
  for (int k = 0; k < PageCount(); ++k) {
    Panel& p = *sheets_[static_cast<std::size_t>(k)];
    // The lower bounds on right and bottom keep the rectangle from turning inside out when the
    // control is tiny. Hidden sheets are sized too, so switching pages finds them ready.
    p.SetBounds(Rect{3, kTabHeight + 2, std::max(3, r.right - 3), std::max(kTabHeight + 2, r.bottom - 3)});
    p.SetVisible(k == index_);
  }
  Invalidate();
}

void PageControl::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, color_);
  Edge(c, Rect{0, kTabHeight, r.right, r.bottom}, true);
  c.SetFont(font_);
  c.SetTextColor(gfx::kBlack);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  for (int k = 0; k < PageCount(); ++k) {
    Rect t = TabRect(k);
    // The active tab grows by two pixels at the sides and top, and by one at the bottom to cover
    // the page's edge line, so that tab and page look joined.
    if (k == index_) t = Rect{t.left - 2, t.top - 2, t.right + 2, t.bottom + 1};
    c.FillRect(t, color_);
    c.FillRect(Rect{t.left, t.top, t.right, t.top + 1}, gfx::kWhite);
    c.FillRect(Rect{t.left, t.top, t.left + 1, t.bottom}, gfx::kWhite);
    c.FillRect(Rect{t.right - 1, t.top, t.right, t.bottom}, kShadow);
    Rect text = t;
    c.DrawText(text, sheets_[static_cast<std::size_t>(k)]->name,
               gfx::text_flags::kCenter | gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine);
  }
}

void PageControl::MouseDown(Button b, unsigned s, Point p) {
  if (b == Button::Left)
    for (int k = 0; k < PageCount(); ++k)
      if (TabRect(k).Contains(p)) SetPageIndex(k);
  CustomControl::MouseDown(b, s, p);
}

// ---- Scroll box ----

ScrollBox::ScrollBox(WinControl* parent) : CustomControl(parent) {
  tab_stop = false;
  window_style_ |= style::kVScroll | style::kHScroll;
  SetWindowStyle(window_, GetWindowStyle(window_) | window_style_);
  bounds_ = Rect{0, 0, 185, 41};
  ApplyBounds();
}

Size ScrollBox::Extent() const {
  Size s{0, 0};
  // Child bounds are as scrolled, so pos_ is added back: a child whose bottom belongs at 300 lies
  // at 200 when the box is scrolled by 100. Hidden children do not count, though ScrollTo still
  // moves them.
  for (Control* c : controls_) {
    if (!c->visible()) continue;
    s.width = std::max(s.width, c->bounds().right + pos_.x);
    s.height = std::max(s.height, c->bounds().bottom + pos_.y);
  }
  return s;
}

void ScrollBox::Refresh() {
  const Size e = Extent();
  const Rect r = ClientRect();
  SetScrollInfo(window_, ScrollBarKind::Horizontal, ScrollInfo{0, std::max(0, e.width - 1), std::max(1, r.Width()), pos_.x, 0});
  SetScrollInfo(window_, ScrollBarKind::Vertical, ScrollInfo{0, std::max(0, e.height - 1), std::max(1, r.Height()), pos_.y, 0});
  // Goes through ScrollTo so that a position past the new limit is pulled back. With an extent of
  // 300, a box at 200 that grows from 100 to 150 pixels high goes to 150, and its children move
  // down by 50.
  ScrollTo(Point{GetScrollPos(window_, ScrollBarKind::Horizontal), GetScrollPos(window_, ScrollBarKind::Vertical)});
}

void ScrollBox::ScrollTo(Point p) {
  // Must be measured before pos_ changes, because Extent adds pos_ to bounds that have not moved
  // yet.
  const Size e = Extent();
  const Rect r = ClientRect();
  p.x = std::clamp(p.x, 0, std::max(0, e.width - r.Width()));
  p.y = std::clamp(p.y, 0, std::max(0, e.height - r.Height()));
  const int dx = pos_.x - p.x, dy = pos_.y - p.y;
  if (dx == 0 && dy == 0) return;
  pos_ = p;
  // Children move by the difference; the box is painted again.
  for (Control* c : controls_) c->SetBounds(c->bounds().Offset(dx, dy));
  SetScrollPos(window_, ScrollBarKind::Horizontal, p.x);
  SetScrollPos(window_, ScrollBarKind::Vertical, p.y);
  Invalidate();
}

LResult ScrollBox::WndProc(unsigned m, WParam wp, LParam lp) {
  if (m == msg::kVScroll || m == msg::kHScroll) {
    const bool v = m == msg::kVScroll;
    // The low word says what was done to the bar and the high word holds the thumb position. Steps
    // may overshoot at either end, as ScrollTo clamps them.
    const int code = static_cast<int>(wp & 0xFFFF), pos = static_cast<int>((wp >> 16) & 0xFFFF);
    const int page = v ? ClientRect().Height() : ClientRect().Width();
    int at = v ? pos_.y : pos_.x;
    if (code == scroll::kLineUp) at -= 8;
    else if (code == scroll::kLineDown) at += 8;
    else if (code == scroll::kPageUp) at -= page;
    else if (code == scroll::kPageDown) at += page;
    else if (code == scroll::kThumbTrack || code == scroll::kThumbPosition) at = pos;
    else return 0;
    ScrollTo(v ? Point{pos_.x, at} : Point{at, pos_.y});
    return 0;
  }
  if (m == msg::kSize) {
    // The base class handles the new size first; Refresh then measures the client area and resets
    // the bars.
    const LResult r = CustomControl::WndProc(m, wp, lp);
    Refresh();
    return r;
  }
  return CustomControl::WndProc(m, wp, lp);
}

}  // namespace plat::ui
