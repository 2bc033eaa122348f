/*
 * Runs push, glyph, check and radio buttons. A push button is a window of the button class: its
 * clicked notification becomes Click, which runs the handler and then gives the form a modal
 * result, while the form holds pointers to its default and cancel buttons. The other kinds paint
 * themselves from their flags, so a change of state is followed by Invalidate. Checking a radio
 * button first clears its siblings and then fires on_click.
 */
#include "platform/ui/buttons.h"

#include "platform/ui/component_paint.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace plat::ui {

// ---- Buttons ----

PushButton::PushButton(WinControl* parent, ButtonKind kind) : WinControl(parent, kButtonClass, style::kTabStop) {
  bounds_ = Rect{0, 0, 75, 25};
  ApplyBounds();
  if (kind == ButtonKind::Ok) {
    SetCaption("OK");
    modal_result = modal_result::kOk;
    SetDefault(true);
  } else if (kind == ButtonKind::Cancel) {
    SetCaption("Cancel");
    modal_result = modal_result::kCancel;
    SetCancel(true);
  }
}

PushButton::~PushButton() {
  // The form keeps bare pointers to these buttons, so they are cleared before this one is gone.
  if (Form* f = GetForm()) {
    if (f->default_button == this) f->default_button = nullptr;
    if (f->cancel_button == this) f->cancel_button = nullptr;
  }
}

void PushButton::SetDefault(bool on) {
  if (Form* f = GetForm()) {
    // Turning it off clears the form's pointer only if it is this button; another default stays.
    if (on) f->default_button = this;
    else if (f->default_button == this) f->default_button = nullptr;
  }
  SendMessage(window_, msg::kButtonSetStyle, on ? control_style::kDefPushButton : 0);
}

void PushButton::SetCancel(bool on) {
  if (Form* f = GetForm()) {
    if (on) f->cancel_button = this;
    else if (f->cancel_button == this) f->cancel_button = nullptr;
  }
}

void PushButton::Click() {
  // The handler runs before modal_result is read, so it can set kNone to keep the form open.
  if (on_click) on_click();
  if (modal_result != modal_result::kNone)
    if (Form* f = GetForm()) f->SetModalResult(modal_result);
}

void PushButton::ChildCommand(int code) {
  if (code == notify::kButtonClicked) Click();
}

void GlyphButton::MouseDown(Button b, unsigned s, Point p) {
  if (b == Button::Left) {
    held_ = true;
    Invalidate();
  }
  CustomControl::MouseDown(b, s, p);
}

void GlyphButton::MouseUp(Button b, unsigned s, Point p) {
  if (b == Button::Left) {
    held_ = false;
    Invalidate();
  }
  CustomControl::MouseUp(b, s, p);
}

void GlyphButton::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, color_);
  const bool in = down || held_;
  // A flat button gets an edge only while it is in.
  if (in || !flat) Edge(c, r, !in);
  const int off = in ? 1 : 0;
  int x = 4 + off;
  if (!glyph.empty()) {
    c.Copy(Point{x, (r.Height() - glyph.height()) / 2 + off}, glyph, glyph.bounds());
    x += glyph.width() + 4;
  }
  if (!caption_.empty()) {
    c.SetFont(font_);
    c.SetTextColor(enabled() ? gfx::kBlack : kGrayText);
    c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
    // Without a glyph the caption is centred over the whole button; after a 16 pixel glyph it
    // starts at 24, or 25 when in.
    Rect t{glyph.empty() ? 0 : x, off, r.right + (glyph.empty() ? off : 0), r.bottom + off};
    c.DrawText(t, caption_, (glyph.empty() ? gfx::text_flags::kCenter : 0) | gfx::text_flags::kVCenter |
                                gfx::text_flags::kSingleLine);
  }
}

// ---- Check box and radio button ----

CheckBox::CheckBox(WinControl* parent) : CustomControl(parent) { bounds_ = Rect{0, 0, 97, 17}; ApplyBounds(); }

void CheckBox::SetChecked(bool on) {
  if (on == checked_) return;
  checked_ = on;
  Invalidate();
  if (on_click) on_click();
}

void CheckBox::Click() { SetChecked(!checked_); }

void CheckBox::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, color_);
  const int top = (r.Height() - 13) / 2;
  const Rect box{0, top, 13, top + 13};
  const gfx::Rgb ink = enabled() ? gfx::kBlack : kGrayText;
  if (radio_) {
    c.SetPen(gfx::Pen{gfx::PenStyle::Solid, 1, kShadow});
    c.SetBrush(gfx::Brush::Solid(gfx::kWhite));
    c.Ellipse(box);
    if (checked_) {
      c.SetPen(gfx::Pen{gfx::PenStyle::Solid, 1, ink});
      c.SetBrush(gfx::Brush::Solid(ink));
      c.Ellipse(Rect{4, top + 4, 9, top + 9});
    }
  } else {
    c.FillRect(box, gfx::kWhite);
    Edge(c, box, false);
    c.FillRect(Rect{1, top + 1, 12, top + 2}, kDark);
    c.FillRect(Rect{1, top + 1, 2, top + 12}, kDark);
    if (checked_)
      for (int k = 0; k < 7; ++k) {
        // The columns 3 to 9 are each 3 pixels tall; their tops go down from 5 to 8 pixels below
        // the box's top and back up to 5.
        const int x = 3 + k, y = top + (k < 3 ? 5 + k : 9 - (k - 2));
        c.FillRect(Rect{x, y, x + 1, y + 3}, ink);
      }
  }
  c.SetFont(font_);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  Rect t{17, 0, r.right, r.bottom};
  // Grey text on a grey face would vanish: a disabled caption is then drawn embossed.
  if (!enabled() && color_ == kGrayText) {
    // The white copy goes first, one pixel down and right, and the dark caption is drawn over it
    // below.
    Rect lit = t.Offset(1, 1);
    c.SetTextColor(gfx::kWhite);
    c.DrawText(lit, caption_, gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine);
    c.SetTextColor(kDark);
  } else {
    c.SetTextColor(enabled() ? text_color : ink);
  }
  c.DrawText(t, caption_, gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine);
  if (Focused()) {
    c.SetPen(gfx::Pen{gfx::PenStyle::Dot, 1, gfx::kBlack});
    c.SetBrush(gfx::Brush::Hollow());
    Rect m = t;
    // Only measures, so that the focus frame fits the caption with 2 pixels clear on the left and
    // right.
    c.DrawText(m, caption_, gfx::text_flags::kSingleLine | gfx::text_flags::kCalcRect);
    const int h = m.Height();
    c.Rectangle(Rect{15, (r.Height() - h) / 2 - 1, m.right + 2, (r.Height() + h) / 2 + 1});
  }
}

void RadioButton::SetChecked(bool on) {
  if (on == checked_) return;
  checked_ = on;
  Invalidate();
  // A button being cleared stops here: no event, and no clearing of its own siblings in turn.
  if (!on) return;
  if (parent())
    for (Control* c : parent()->controls())
      if (auto* r = dynamic_cast<RadioButton*>(c); r && r != this) r->SetChecked(false);
  // Fired last, so the handler finds this one checked and the others clear.
  if (on_click) on_click();
}

void RadioButton::Click() { SetChecked(true); }

}  // namespace plat::ui
