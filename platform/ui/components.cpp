/*
 * Implements the form's components over the window system. Most paint themselves from their own
 * fields and take input in WndProc or the mouse methods; push buttons and edits wrap a window
 * class and react to its messages. The common path is input, a setter that checks and stores the
 * value, Invalidate, then the program's handler. Lists and text views pass scroll changes through
 * UpdateScroll, which keeps the position within the content. Two process-wide tables, of timers
 * and of list boxes, find the object for a timer message and the list under a drop.
 */
#include "platform/ui/components.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unordered_map>

#include "platform/ui/controls.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/window.h"

namespace plat::ui {
namespace {

constexpr gfx::Rgb kShadow{128, 128, 128};
constexpr gfx::Rgb kDark{64, 64, 64};
constexpr gfx::Rgb kGrayText{128, 128, 128};
constexpr gfx::Rgb kHighlight{10, 36, 106};

// Four one pixel lines. The bottom and right ones come last and own the top right and bottom left
// corners; white above and left with shadow below and right looks raised, the reverse sunken.
void Edge(gfx::Canvas& c, const Rect& r, bool raised) {
  const gfx::Rgb tl = raised ? gfx::kWhite : kShadow, br = raised ? kShadow : gfx::kWhite;
  c.FillRect(Rect{r.left, r.top, r.right, r.top + 1}, tl);
  c.FillRect(Rect{r.left, r.top, r.left + 1, r.bottom}, tl);
  c.FillRect(Rect{r.left, r.bottom - 1, r.right, r.bottom}, br);
  c.FillRect(Rect{r.right - 1, r.top, r.right, r.bottom}, br);
}

unsigned AlignFlags(TextAlign a) {
  switch (a) {
    case TextAlign::Center: return gfx::text_flags::kCenter;
    case TextAlign::Right: return gfx::text_flags::kRight;
    default: return gfx::text_flags::kLeft;
  }
}

}  // namespace

// ---- Label ----

void Label::Paint(gfx::Canvas& c) {
  const Rect r = ClientRect();
  if (!transparent) c.FillRect(r, parent() ? parent()->color() : color_);
  c.SetFont(font_);
  c.SetTextColor(enabled() ? text_color : kGrayText);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  unsigned flags = AlignFlags(alignment) | (word_wrap ? gfx::text_flags::kWordBreak : gfx::text_flags::kSingleLine);
  Rect at = r;
  if (layout != TextLayout::Top) {
    Rect measure = r;
    // Only measures: kCalcRect sets the rectangle to the size of the text. A 16 pixel text in a
    // label 40 high leaves 24 free, so Center starts 12 down and Bottom 24.
    c.DrawText(measure, caption_, flags | gfx::text_flags::kCalcRect);
    const int room = r.Height() - measure.Height();
    at.top += layout == TextLayout::Center ? room / 2 : room;
  }
  c.DrawText(at, caption_, flags);
}

// ---- Buttons ----

PushButton::PushButton(WinControl* parent, ButtonKind kind) : WinControl(parent, kButtonClass, style::kTabStop) {
  bounds_ = Rect{0, 0, 75, 25};
  ApplyBounds();
  // An Ok or Cancel button registers itself with the form here, so the one created last becomes
  // the default or cancel button.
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
  // The form holds bare pointers to its default and cancel buttons. Clearing them here keeps the
  // form from reaching a destroyed button.
  if (Form* f = GetForm()) {
    if (f->default_button == this) f->default_button = nullptr;
    if (f->cancel_button == this) f->cancel_button = nullptr;
  }
}

void PushButton::SetDefault(bool on) {
  if (Form* f = GetForm()) {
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
  // The handler runs first and may change modal_result: with kNone the form gets no result and
  // stays open.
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
  // Pressed by the mouse or by the program looks the same: sunken, with the content shifted. A
  // flat button at rest has no edge.
  const bool in = down || held_;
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
    // A 16 pixel glyph at rest is drawn at 4 and moves the caption to 24. Without a glyph the
    // caption is centred over the whole button instead.
    Rect t{glyph.empty() ? 0 : x, off, r.right + (glyph.empty() ? off : 0), r.bottom + off};
    c.DrawText(t, caption_, (glyph.empty() ? gfx::text_flags::kCenter : 0) | gfx::text_flags::kVCenter |
                                gfx::text_flags::kSingleLine);
  }
}

// ---- Edit ----

Edit::Edit(WinControl* parent) : WinControl(parent, kEditClass, style::kTabStop | style::kClientEdge) {
  bounds_ = Rect{0, 0, 121, 21};
  color_ = gfx::kWhite;
  ApplyBounds();
}

// The text lives in the window, not in a field, so what the user typed and what the program set
// are read the same way.
std::string Edit::Text() const { return GetWindowText(window_); }

void Edit::SetText(std::string_view text) { SetWindowText(window_, text); }

void Edit::SetMaxLength(int n) { EditSetLimit(window_, n); }
void Edit::SelectAll() { EditSetSelection(window_, 0, -1); }
void Edit::SetSelection(int start, int length) { EditSetSelection(window_, start, start + length); }

void Edit::SetPassword(bool on) {
  const unsigned st = GetWindowStyle(window_);
  SetWindowStyle(window_, on ? (st | control_style::kEditPassword) : (st & ~control_style::kEditPassword));
  // The control's own copy of the style changes with the window's, so that the two agree.
  window_style_ = on ? (window_style_ | control_style::kEditPassword) : (window_style_ & ~control_style::kEditPassword);
  Invalidate();
}

int Edit::SelStart() const {
  int a = 0, b = 0;
  EditGetSelection(window_, &a, &b);
  return a;
}

int Edit::SelLength() const {
  int a = 0, b = 0;
  EditGetSelection(window_, &a, &b);
  return b - a;
}

// Nothing to do for the window's notifications: a change is reported from kSetText in WndProc.
void Edit::ChildCommand(int) {}

LResult Edit::WndProc(unsigned m, WParam wp, LParam lp) {
  // The base class handles the message first, so on_change already reads the new text. Text set by
  // the program is reported too.
  if (m == msg::kSetText) {
    const LResult r = WinControl::WndProc(m, wp, lp);
    if (on_change) on_change();
    return r;
  }
  if (m == msg::kChar || m == msg::kKeyDown) {
    // Typing changes the text through the class's own set-text, which reports it above.
    return WinControl::WndProc(m, wp, lp);
  }
  return WinControl::WndProc(m, wp, lp);
}

// ---- MaskEdit ----

void MaskEdit::SetMask(std::string_view mask) {
  // Turns the mask into one slot per character shown. A slot with a mask character takes input;
  // one with mask 0 is a fixed literal. slots_ and value_ keep the same length, and position i in
  // the edit's text is slot i, which the caret code relies on.
  slots_.clear();
  blank_ = '_';
  std::string_view body = mask;
  // Semicolons part the mask into fields, of which the second is not used: 00/00;1;* gives the
  // slots 00/00 and the blank character *. Without a third field the blank is an underscore.
  const auto first = mask.find(';');
  if (first != std::string_view::npos) {
    body = mask.substr(0, first);
    const auto second = mask.find(';', first + 1);
    if (second != std::string_view::npos && second + 1 < mask.size()) blank_ = mask[second + 1];
  }
  int casing = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    switch (c) {
      case '!': continue;
      // Casing holds for the input slots after it until changed: 1 for upper case, -1 for lower, 0
      // to keep letters as typed.
      case '>': casing = 1; continue;
      case '<':
        if (i + 1 < body.size() && body[i + 1] == '>') {
          casing = 0;
          ++i;
        } else {
          casing = -1;
        }
        continue;
      case '\\':
        // The character after a backslash is a literal even if it is a mask character; a backslash
        // at the end is dropped.
        if (i + 1 < body.size()) slots_.push_back(Slot{0, body[++i], 0});
        continue;
      case '0': case '9': case '#': case 'L': case 'l': case 'A': case 'a': case 'C': case 'c':
        slots_.push_back(Slot{c, 0, casing});
        continue;
      default:
        slots_.push_back(Slot{0, c, 0});
    }
  }
  // A zero byte marks a slot still blank. Literal slots hold it too; their character comes from
  // the slot.
  value_.assign(slots_.size(), '\0');
  Show(0);
}

bool MaskEdit::Accepts(const Slot& s, char ch) const {
  const auto c = static_cast<unsigned char>(ch);
  // Bytes from 0xC0 up count as letters whatever the C locale says. The cast to unsigned char is
  // needed because isalpha is undefined for negative values.
  const bool letter = std::isalpha(c) || c >= 0xC0;
  switch (s.mask) {
    case '0': case '9': return std::isdigit(c) != 0;
    case '#': return std::isdigit(c) || c == '+' || c == '-';
    case 'L': case 'l': return letter;
    case 'A': case 'a': return letter || std::isdigit(c);
    case 'C': case 'c': return c >= 0x20;
    default: return false;
  }
}

// The start itself is the first candidate. Returns -1 when the scan leaves the mask at either end,
// also for a start outside it: in 00/00, NextSlot(2, 1) is 3 and NextSlot(-1, -1) is -1.
int MaskEdit::NextSlot(int from, int step) const {
  for (int i = from; i >= 0 && i < static_cast<int>(slots_.size()); i += step)
    if (slots_[static_cast<std::size_t>(i)].mask) return i;
  return -1;
}

void MaskEdit::Show(int caret) {
  std::string shown;
  for (std::size_t i = 0; i < slots_.size(); ++i)
    shown.push_back(slots_[i].mask ? (value_[i] ? value_[i] : blank_) : slots_[i].literal);
  // Setting the text raises on_change, so it is not set again when only the caret moves.
  if (shown != GetWindowText(window_)) SetWindowText(window_, shown);
  EditSetSelection(window_, caret, caret);
}

std::string MaskEdit::Text() const {
  if (slots_.empty()) return Edit::Text();
  std::string out;
  // Blanks read as spaces, not as the blank character, and literals are included: 00/00 with only
  // 12 typed reads as 12/ and two spaces. SetText takes the same form back.
  for (std::size_t i = 0; i < slots_.size(); ++i)
    out.push_back(slots_[i].mask ? (value_[i] ? value_[i] : ' ') : slots_[i].literal);
  return out;
}

void MaskEdit::SetText(std::string_view text) {
  if (slots_.empty()) {
    Edit::SetText(text);
    return;
  }
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    value_[i] = '\0';
    // Characters are matched by position, so the text must carry the literals. A missing, blank or
    // unfit character leaves the slot blank.
    if (!slots_[i].mask || i >= text.size()) continue;
    if (text[i] != ' ' && Accepts(slots_[i], text[i])) value_[i] = text[i];
  }
  Show(0);
}

LResult MaskEdit::WndProc(unsigned m, WParam wp, LParam lp) {
  if (slots_.empty()) return Edit::WndProc(m, wp, lp);
  if (m == msg::kKeyDown && wp == static_cast<WParam>(key::kDelete)) {
    int k = key::kDelete;
    // The handler may change the key, and sets it to 0 to consume it.
    if (on_key_down) on_key_down(k, ShiftState());
    if (k == 0) return 0;
    int a = 0, b = 0;
    EditGetSelection(window_, &a, &b);
    // Without a selection the character after the caret is cleared. Nothing moves up, as each
    // value belongs to its slot.
    if (a == b) b = a + 1;
    for (int i = a; i < b && i < static_cast<int>(slots_.size()); ++i) value_[static_cast<std::size_t>(i)] = '\0';
    Show(a);
    return 0;
  }
  if (m == msg::kChar && !skip_char_) {
    char c = static_cast<char>(wp);
    if (on_key_press) on_key_press(c);
    if (c == 0) return 0;
    int a = 0, b = 0;
    EditGetSelection(window_, &a, &b);
    if (c == '\b') {
      if (a != b) {
        for (int i = a; i < b; ++i) value_[static_cast<std::size_t>(i)] = '\0';
        Show(a);
        return 0;
      }
      // Steps back over literals: in 00/00 with the caret at 3, the slash at 2 is passed and slot
      // 1 is cleared.
      const int i = NextSlot(a - 1, -1);
      if (i < 0) return 0;
      value_[static_cast<std::size_t>(i)] = '\0';
      Show(i);
      return 0;
    }
    if (static_cast<unsigned char>(c) < 0x20) return 0;
    // Typing skips literals the same way forward: with the caret at 2 in 00/00 the digit goes into
    // slot 3 and the caret to 4.
    const int i = NextSlot(a, 1);
    if (i < 0) return 0;
    const Slot& s = slots_[static_cast<std::size_t>(i)];
    if (!Accepts(s, c)) return 0;
    // Done only after Accepts, so a refused character leaves the selection as it was, and before
    // the store at i, which may lie in the selection.
    for (int k = a; k < b; ++k) value_[static_cast<std::size_t>(k)] = '\0';
    const auto u = static_cast<unsigned char>(c);
    if (s.casing > 0) c = static_cast<char>(std::toupper(u));
    if (s.casing < 0) c = static_cast<char>(std::tolower(u));
    value_[static_cast<std::size_t>(i)] = c;
    const int next = NextSlot(i + 1, 1);
    Show(next < 0 ? static_cast<int>(slots_.size()) : next);
    return 0;
  }
  return Edit::WndProc(m, wp, lp);
}

// ---- Check box and radio button ----

CheckBox::CheckBox(WinControl* parent) : CustomControl(parent) { bounds_ = Rect{0, 0, 97, 17}; ApplyBounds(); }

void CheckBox::SetChecked(bool on) {
  // Setting the same state fires nothing, so a handler that sets it again does not recurse.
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
        // Seven columns, each 3 pixels tall, from x 3 to 9: their tops lie 5, 6, 7, 8, 7, 6 and 5
        // pixels below the box's top, which makes the tick.
        const int x = 3 + k, y = top + (k < 3 ? 5 + k : 9 - (k - 2));
        c.FillRect(Rect{x, y, x + 1, y + 3}, ink);
      }
  }
  c.SetFont(font_);
  c.SetTextColor(ink);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  Rect t{17, 0, r.right, r.bottom};
  c.DrawText(t, caption_, gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine);
  if (Focused()) {
    c.SetPen(gfx::Pen{gfx::PenStyle::Dot, 1, gfx::kBlack});
    c.SetBrush(gfx::Brush::Hollow());
    Rect m = t;
    c.DrawText(m, caption_, gfx::text_flags::kSingleLine | gfx::text_flags::kCalcRect);
    const int h = m.Height();
    c.Rectangle(Rect{15, (r.Height() - h) / 2 - 1, m.right + 2, (r.Height() + h) / 2 + 1});
  }
}

void RadioButton::SetChecked(bool on) {
  if (on == checked_) return;
  checked_ = on;
  Invalidate();
  // A cleared button stops here, so the siblings cleared below fire no on_click and do not clear
  // others in turn.
  if (!on) return;
  if (parent())
    for (Control* c : parent()->controls())
      if (auto* r = dynamic_cast<RadioButton*>(c); r && r != this) r->SetChecked(false);
  if (on_click) on_click();
}

void RadioButton::Click() { SetChecked(true); }

// ---- Group box and panel ----

void GroupBox::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, color_);
  c.SetFont(font_);
  const int th = c.Metrics().height;
  // The frame starts at half the text height so that its top line runs through the middle of the
  // caption.
  const Rect frame{0, th / 2, r.right, r.bottom};
  c.SetBrush(gfx::Brush::Hollow());
  c.SetPen(gfx::Pen{gfx::PenStyle::Solid, 1, kShadow});
  c.Rectangle(Rect{frame.left, frame.top, frame.right - 1, frame.bottom - 1});
  c.SetPen(gfx::Pen{gfx::PenStyle::Solid, 1, gfx::kWhite});
  // A white rectangle one pixel down and right of the shadow one makes the line look engraved.
  c.Rectangle(Rect{frame.left + 1, frame.top + 1, frame.right, frame.bottom});
  if (!caption_.empty()) {
    const int w = c.TextWidth(caption_);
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

// ---- Image and image list ----

void Image::SetPicture(gfx::Image picture) {
  // The canvas was made on picture_, so it goes before the picture is replaced. A reference
  // obtained from canvas() ends with it.
  canvas_.reset();
  picture_ = std::move(picture);
  Invalidate();
}

gfx::Canvas& Image::canvas() {
  // An image with no picture gets a white one of the control's size, at least 1 by 1. The canvas
  // is made on first use and the same one is returned until SetPicture.
  if (picture_.empty()) picture_ = gfx::Image(std::max(1, Width()), std::max(1, Height()), gfx::kWhite.ToPixel());
  if (!canvas_) canvas_ = std::make_unique<gfx::Canvas>(picture_);
  return *canvas_;
}

void Image::Paint(gfx::Canvas& c) {
  if (picture_.empty()) return;
  const Rect src = picture_.bounds();
  const Rect dest = stretch ? ClientRect() : Rect{0, 0, picture_.width(), picture_.height()};
  if (transparent) {
    // The bottom left pixel names the transparent colour; where the picture has that colour the
    // background stays.
    const gfx::Rgb key = gfx::Rgb::FromPixel(picture_.At(0, picture_.height() - 1));
    c.CopyKeyed(dest, picture_, src, key);
  } else if (stretch) {
    c.StretchCopy(dest, picture_, src);
  } else {
    c.Copy(Point{0, 0}, picture_, src);
  }
}

int ImageList::Add(const gfx::Image& picture) {
  gfx::Image cell(width_, height_, gfx::kWhite.ToPixel());
  gfx::Canvas c(cell);
  c.Copy(Point{0, 0}, picture, picture.bounds());
  images_.push_back(std::move(cell));
  return Count() - 1;
}

void ImageList::AddStrip(const gfx::Image& strip) {
  // Only whole cells are taken: a strip 50 wide with 16 pixel cells gives three, and the last 2
  // pixels are dropped.
  for (int x = 0; x + width_ <= strip.width(); x += width_) {
    gfx::Image cell(width_, height_);
    gfx::Canvas c(cell);
    c.Copy(Point{0, 0}, strip, Rect{x, 0, x + width_, std::min(height_, strip.height())});
    images_.push_back(std::move(cell));
  }
}

bool ImageList::Draw(gfx::Canvas& c, int x, int y, int index) const {
  if (index < 0 || index >= Count()) return false;
  const gfx::Image& i = images_[static_cast<std::size_t>(index)];
  c.Copy(Point{x, y}, i, i.bounds());
  return true;
}

bool ImageList::GetImage(int index, gfx::Image& out) const {
  if (index < 0 || index >= Count()) return false;
  out = images_[static_cast<std::size_t>(index)];
  return true;
}

bool ImageList::CopyTo(int index, Image& image) const {
  gfx::Image picture;
  if (!GetImage(index, picture)) return false;
  image.SetPicture(std::move(picture));
  return true;
}

// ---- Timer ----

namespace {
std::unordered_map<WindowId, Timer*>& Timers() {
  // Allocated once and not deleted, so that a Timer destroyed while the program exits can still
  // take itself out.
  static auto* m = new std::unordered_map<WindowId, Timer*>;
  return *m;
}
}  // namespace

Timer::Timer() {
  // Timer messages go to a window, so each Timer makes one for itself. If that fails, window_
  // stays empty and Update and the destructor do nothing.
  CreateParams p;
  p.class_name = "FormControl";
  p.style = style::kPopup | style::kNoActivate;
  window_ = CreateWindowFor(sys::ThisModule(), p);
  if (window_) {
    Timers()[window_] = this;
    SetWindowProc(window_, &Timer::Proc);
  }
  Update();
}

Timer::~Timer() {
  if (window_) {
    // Taken out of the table first, so a message during DestroyWindow finds no Timer.
    Timers().erase(window_);
    DestroyWindow(window_);
  }
}

LResult Timer::Proc(WindowId w, unsigned m, WParam wp, LParam lp) {
  if (m == msg::kTimer) {
    // A window procedure has only the window to go by; the table gives the Timer that belongs to
    // it.
    auto it = Timers().find(w);
    if (it != Timers().end() && it->second->on_timer) it->second->on_timer();
    return 0;
  }
  return DefaultWindowProc(w, m, wp, lp);
}

void Timer::Update() {
  if (!window_) return;
  // Runs only when enabled with an interval above 0. SetTimer with the same id replaces the
  // running timer, so a new interval starts counting afresh.
  if (enabled_ && interval_ > 0) SetTimer(window_, 1, interval_);
  else KillTimer(window_, 1);
}

void Timer::SetEnabled(bool on) {
  if (on == enabled_) return;  // enabling a running timer does not restart it
  enabled_ = on;
  Update();
}

void Timer::SetInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms;
  Update();
}

// ---- Progress bar ----

void ProgressBar::SetPosition(int p) {
  // clamp needs an upper bound not below the lower one, so with max under min the position becomes
  // min.
  p = std::clamp(p, min, std::max(min, max));
  if (p == position_) return;
  position_ = p;
  Invalidate();
}

void ProgressBar::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, color_);
  Edge(c, r, false);
  const int span = std::max(1, max - min);
  const int inner = r.Width() - 4;
  // In a bar 104 wide with range 0 to 100, position 50 fills 50 of the 100 inner pixels. At height
  // 16 the blocks are 8 wide with gaps of 2, which gives five.
  const int filled = inner * (position_ - min) / span;
  // Blocks, as the classic bar shows them.
  const int block = std::max(4, (r.Height() - 4) * 2 / 3);
  for (int x = 0; x < filled; x += block + 2)
    c.FillRect(Rect{2 + x, 2, 2 + std::min(filled, x + block), r.bottom - 2}, kHighlight);
}

// ---- Menu component and toolbar ----

unsigned MenuComponent::Popup(Point screen, WindowId owner) {
  // The handler runs first because it may check or enable the items that TrackPopupMenu shows
  // next.
  if (on_popup) on_popup();
  const unsigned command = TrackPopupMenu(items, screen, owner);
  // 0 means that the menu was closed without a choice; otherwise the menu is already gone when
  // on_command runs.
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
    // Painted now, because Popup returns only when the menu is closed.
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
  // on_resize belongs to the bar: assigning another handler would stop the buttons from following
  // its height.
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

void ToolBar::Layout() {
  int x = 2;
  for (ToolButton* b : buttons_) {
    // 8 pixels on both sides of the caption, 10 more for the arrow. A caption 40 wide on a plain
    // button gives 56: the first spans 2 to 58 and the next starts at 59.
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
  // The button holds a bare pointer. Each menu has its own allocation, so the pointer survives
  // growth of menus_; but menus_ is destroyed before ToolBar deletes the buttons, so a button's
  // destructor must not use it.
  b.drop_menu = menus_.back().get();
  return *menus_.back();
}

// ---- Memo ----

Memo::Memo(WinControl* parent) : CustomControl(parent) {
  color_ = gfx::kWhite;
  bounds_ = Rect{0, 0, 185, 89};
  window_style_ |= style::kClientEdge;
  SetWindowStyle(window_, GetWindowStyle(window_) | style::kClientEdge);
  ApplyBounds();
  UpdateScroll();
}

int Memo::LineHeight() const { return std::max(1, gfx::GetFontMetrics(font_).height); }
int Memo::VisibleLines() const { return std::max(1, ClientRect().Height() / LineHeight()); }

int Memo::Length() const {
  // Line breaks are not counted, though Text() adds two characters for each; max_length is
  // compared with this sum.
  int n = 0;
  for (const auto& l : lines_) n += static_cast<int>(l.size());
  return n;
}

void Memo::SetScrollBars(bool vertical, bool horizontal) {
  unsigned st = GetWindowStyle(window_) & ~(style::kVScroll | style::kHScroll);
  if (vertical) st |= style::kVScroll;
  if (horizontal) st |= style::kHScroll;
  window_style_ = (window_style_ & ~(style::kVScroll | style::kHScroll)) | (st & (style::kVScroll | style::kHScroll));
  SetWindowStyle(window_, st);
  UpdateScroll();
}

void Memo::UpdateScroll() {
  const int count = static_cast<int>(lines_.size());
  // The last page is the furthest: with 20 lines and 6 visible, top_ stays within 0 to 14.
  top_ = std::clamp(top_, 0, std::max(0, count - VisibleLines()));
  if (GetWindowStyle(window_) & style::kVScroll)
    SetScrollInfo(window_, ScrollBarKind::Vertical, ScrollInfo{0, std::max(0, count - 1), VisibleLines(), top_, 0});
  Invalidate();
}

void Memo::Changed() {
  UpdateScroll();
  if (on_change) on_change();
}

void Memo::SetLines(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  // The memo holds at least one line, empty if need be: the caret code indexes lines_ without a
  // check.
  if (lines_.empty()) lines_.emplace_back();
  caret_line_ = caret_col_ = 0;
  top_ = 0;
  Changed();
}

void Memo::Add(std::string line) {
  // A sole empty line is what an empty memo looks like, so the first added line takes its place.
  if (lines_.size() == 1 && lines_[0].empty()) lines_[0] = std::move(line);
  else lines_.push_back(std::move(line));
  Changed();
}

void Memo::Clear() { SetLines({}); }

std::string Memo::Text() const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i) out += "\r\n";
    out += lines_[i];
  }
  return out;
}

void Memo::SetCaretPos(Point p) {
  // p.y is the line and p.x the column, both clamped, so callers may pass a line of -1 or a huge
  // column to mean the nearest end.
  caret_line_ = std::clamp(p.y, 0, static_cast<int>(lines_.size()) - 1);
  caret_col_ = std::clamp(p.x, 0, static_cast<int>(lines_[static_cast<std::size_t>(caret_line_)].size()));
  KeepCaretVisible();
}

void Memo::KeepCaretVisible() {
  if (caret_line_ < top_) top_ = caret_line_;
  if (caret_line_ >= top_ + VisibleLines()) top_ = caret_line_ - VisibleLines() + 1;
  const auto& line = lines_[static_cast<std::size_t>(caret_line_)];
  const int x = gfx::TextWidth(font_, std::string_view(line).substr(0, static_cast<std::size_t>(caret_col_)));
  const int room = std::max(1, ClientRect().Width() - 4);
  // The same sideways, in pixels: with room for 100, a caret at 130 puts left_ at 31, so it is the
  // last pixel in view.
  if (x - left_ > room - 1) left_ = x - room + 1;
  if (x < left_) left_ = x;
  UpdateScroll();
}

void Memo::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, color_);
  c.SetFont(font_);
  c.SetTextColor(enabled() ? gfx::kBlack : kGrayText);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  const int lh = LineHeight();
  for (int i = top_, y = 1; i < static_cast<int>(lines_.size()) && y < r.bottom; ++i, y += lh)
    c.TextOut(2 - left_, y, lines_[static_cast<std::size_t>(i)]);
  // The caret is a one pixel bar painted with the text, so a caret move must end in Invalidate.
  if (Focused()) {
    const auto& line = lines_[static_cast<std::size_t>(caret_line_)];
    const int x = 2 - left_ + gfx::TextWidth(font_, std::string_view(line).substr(0, static_cast<std::size_t>(caret_col_)));
    const int y = 1 + (caret_line_ - top_) * lh;
    c.FillRect(Rect{x, y, x + 1, y + lh}, gfx::kBlack);
  }
}

LResult Memo::WndProc(unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case msg::kSetFocus:
    case msg::kKillFocus:
      Invalidate();
      return CustomControl::WndProc(m, wp, lp);
    case msg::kLButtonDown: {
      const Point p = ParamPoint(lp);
      SetCaretPos(Point{0, top_ + (p.y - 1) / LineHeight()});
      const auto& line = lines_[static_cast<std::size_t>(caret_line_)];
      int best = 0, best_d = 1 << 30;
      for (int i = 0; i <= static_cast<int>(line.size()); ++i) {
        const int d = std::abs(2 - left_ + gfx::TextWidth(font_, std::string_view(line).substr(0, static_cast<std::size_t>(i))) - p.x);
        if (d < best_d) {
          best = i;
          best_d = d;
        }
      }
      caret_col_ = best;
      Invalidate();
      return CustomControl::WndProc(m, wp, lp);
    }
    case msg::kVScroll: {
      top_ = scroll::Moved(wp, top_, 1, VisibleLines());
      UpdateScroll();
      return 0;
    }
    case msg::kKeyDown: {
      int k = static_cast<int>(wp);
      if (on_key_down) on_key_down(k, ShiftState());
      if (k == 0) {
        // The kChar that follows this key would still insert its character, so it is skipped as
        // well.
        skip_char_ = true;
        return 0;
      }
      // Enter, Escape and Tab go to the form's dialog handling unless the memo asks for them.
      // Enter that the form leaves alone is dropped too; Escape and Tab need no skip there, as
      // kChar acts on no control characters but Backspace and Enter.
      if ((k == key::kReturn || k == key::kEscape || k == key::kTab) && !WantsKey(k)) {
        if (Form* f = GetForm(); f && f->DialogKey(k)) {
          skip_char_ = true;
          return 0;
        }
        if (k != key::kReturn) return 0;
        skip_char_ = true;  // Enter is not text here
        return 0;
      }
      auto& line = lines_[static_cast<std::size_t>(caret_line_)];
      switch (k) {
        case key::kLeft:
          // At the start of a line this goes to the end of the one above: the huge column is
          // clamped to that line's length.
          if (caret_col_ > 0) --caret_col_;
          else if (caret_line_ > 0) SetCaretPos(Point{1 << 20, caret_line_ - 1});
          break;
        case key::kRight:
          if (caret_col_ < static_cast<int>(line.size())) ++caret_col_;
          else if (caret_line_ + 1 < static_cast<int>(lines_.size())) SetCaretPos(Point{0, caret_line_ + 1});
          break;
        // The column is clamped to the length of the new line; going past the first or last line
        // keeps the caret on it.
        case key::kUp: SetCaretPos(Point{caret_col_, caret_line_ - 1}); break;
        case key::kDown: SetCaretPos(Point{caret_col_, caret_line_ + 1}); break;
        case key::kHome: caret_col_ = 0; break;
        case key::kEnd: caret_col_ = static_cast<int>(line.size()); break;
        case key::kDelete:
          if (read_only) break;
          if (caret_col_ < static_cast<int>(line.size())) {
            line.erase(static_cast<std::size_t>(caret_col_), 1);
          } else if (caret_line_ + 1 < static_cast<int>(lines_.size())) {
            // At the end of a line Delete joins the next one to it. The reference stays valid
            // through the erase, which removes an element after it.
            line += lines_[static_cast<std::size_t>(caret_line_ + 1)];
            lines_.erase(lines_.begin() + caret_line_ + 1);
          } else {
            break;
          }
          Changed();
          break;
        default: return 0;
      }
      KeepCaretVisible();
      return 0;
    }
    case msg::kChar: {
      if (skip_char_) {
        skip_char_ = false;
        return 0;
      }
      char c = static_cast<char>(wp);
      if (on_key_press) on_key_press(c);
      // 0 from the handler drops the character; another value replaces the typed one.
      if (c == 0 || read_only) return 0;
      auto& line = lines_[static_cast<std::size_t>(caret_line_)];
      if (c == '\b') {
        if (caret_col_ > 0) {
          line.erase(static_cast<std::size_t>(--caret_col_), 1);
        } else if (caret_line_ > 0) {
          // A copy, because the erase below ends the reference.
          const std::string rest = line;
          lines_.erase(lines_.begin() + caret_line_);
          --caret_line_;
          auto& prev = lines_[static_cast<std::size_t>(caret_line_)];
          caret_col_ = static_cast<int>(prev.size());
          prev += rest;
        } else {
          return 0;
        }
      } else if (c == '\r') {
        // A max_length of 0 means no limit. A full memo refuses Enter too, though a break does not
        // count in Length.
        if (max_length && Length() >= max_length) return 0;
        std::string rest = line.substr(static_cast<std::size_t>(caret_col_));
        line.erase(static_cast<std::size_t>(caret_col_));
        // The insert may move the elements, so the reference to the old line is not used after it.
        lines_.insert(lines_.begin() + caret_line_ + 1, std::move(rest));
        ++caret_line_;
        caret_col_ = 0;
      } else if (static_cast<unsigned char>(c) >= 0x20) {
        if (max_length && Length() >= max_length) return 0;
        line.insert(line.begin() + caret_col_, c);
        ++caret_col_;
      } else {
        return 0;
      }
      KeepCaretVisible();
      Changed();
      return 0;
    }
    default:
      return CustomControl::WndProc(m, wp, lp);
  }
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
  // A hint covers the panels and an empty one uncovers them; the panel texts are kept meanwhile.
  simple_panel = !simple_text.empty();
  Invalidate();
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
    // The last panel runs to the right edge and the others are cut there. Widths 100 and 50 before
    // the last, in 400 pixels, give 0 to 100, 102 to 152 and 154 to 400.
    const int right = i + 1 == panels.size() ? r.right : std::min(r.right, x + panels[i].second);
    panel(Rect{x, 2, right, r.bottom}, panels[i].first);
    x = right + 2;
  }
}

// ---- Gauge ----

void Gauge::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, gfx::kWhite);
  Edge(c, r, false);
  const int span = std::max(1, max - min);
  // With a width of 102, a range of 0 to 100 and position 25, 25 of the 100 inner pixels are
  // filled and the text is 25%. A span of at least 1 avoids dividing by zero.
  const int filled = (r.Width() - 2) * (position() - min) / span;
  c.FillRect(Rect{1, 1, 1 + filled, r.bottom - 1}, kHighlight);
  const std::string text = std::to_string(100 * (position() - min) / span) + "%";
  c.SetFont(font_);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  // The text in white over the bar and black beside it.
  Rect t = r;
  // Both passes place the text in the same rectangle; the two clips meet at the end of the bar, so
  // a character lying across it changes colour in the middle.
  c.SetClipRect(Rect{1 + filled, 0, r.right, r.bottom});
  c.SetTextColor(gfx::kBlack);
  c.DrawText(t, text, gfx::text_flags::kCenter | gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine);
  c.SetClipRect(Rect{0, 0, 1 + filled, r.bottom});
  c.SetTextColor(gfx::kWhite);
  // DrawText may change the rectangle, so it is set afresh for the second pass.
  t = r;
  c.DrawText(t, text, gfx::text_flags::kCenter | gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine);
  c.ResetClip();
}

// ---- Spin edit ----

SpinEdit::SpinEdit(WinControl* parent) : CustomControl(parent) {
  color_ = gfx::kWhite;
  bounds_ = Rect{0, 0, 121, 22};
  window_style_ |= style::kClientEdge;
  SetWindowStyle(window_, GetWindowStyle(window_) | style::kClientEdge);
  ApplyBounds();
}

void SpinEdit::SetValue(int v) {
  v = std::clamp(v, min, std::max(min, max));
  // Setting a value, even the same one, discards what was being typed, hence the Invalidate
  // without a change.
  typed_.clear();
  if (v == value_) {
    Invalidate();
    return;
  }
  value_ = v;
  Invalidate();
  if (on_change) on_change();
}

void SpinEdit::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, color_);
  c.SetFont(font_);
  c.SetTextColor(enabled() ? gfx::kBlack : kGrayText);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  Rect t{2, 0, r.right - 16, r.bottom};
  // typed_ holds characters not yet taken over; they are shown in place of the value, unclamped,
  // until Enter, the loss of focus or another SetValue.
  const std::string text = typed_.empty() ? std::to_string(value_) : typed_;
  c.DrawText(t, text, gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine);
  if (Focused()) {
    const int x = 2 + c.TextWidth(text);
    c.FillRect(Rect{x, 3, x + 1, r.bottom - 3}, gfx::kBlack);
  }
  const int mid = r.Height() / 2;
  for (int half = 0; half < 2; ++half) {
    const Rect b{r.right - 15, half ? mid : 0, r.right, half ? r.bottom : mid};
    c.FillRect(b, gfx::Rgb{212, 208, 200});
    Edge(c, b, true);
    const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    for (int k = 0; k < 3; ++k) {
      const int y = half ? cy - 1 + k : cy + 1 - k;
      c.FillRect(Rect{cx - 2 + k, y, cx + 3 - k, y + 1}, gfx::kBlack);
    }
  }
}

LResult SpinEdit::WndProc(unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case msg::kLButtonDown: {
      const Point p = ParamPoint(lp);
      const Rect r = ClientRect();
      if (p.x >= r.right - 15) SetValue(value_ + (p.y < r.Height() / 2 ? increment : -increment));
      return CustomControl::WndProc(m, wp, lp);
    }
    case msg::kSetFocus:
    case msg::kKillFocus:
      // Leaving the control takes over the typed number, clamped by SetValue: 150 with a max of
      // 100 becomes 100.
      if (m == msg::kKillFocus && !typed_.empty()) SetValue(std::atoi(typed_.c_str()));
      Invalidate();
      return CustomControl::WndProc(m, wp, lp);
    case msg::kKeyDown: {
      int k = static_cast<int>(wp);
      if (on_key_down) on_key_down(k, ShiftState());
      // Steps count from value_, not from the typed digits, which SetValue discards.
      if (k == key::kUp) SetValue(value_ + increment);
      else if (k == key::kDown) SetValue(value_ - increment);
      else if (k == key::kReturn && !typed_.empty()) SetValue(std::atoi(typed_.c_str()));
      else return CustomControl::WndProc(m, static_cast<WParam>(k), lp);
      return 0;
    }
    case msg::kChar: {
      if (skip_char_) return CustomControl::WndProc(m, wp, lp);
      char c = static_cast<char>(wp);
      if (on_key_press) on_key_press(c);
      if ((c >= '0' && c <= '9') || (c == '-' && typed_.empty())) {
        if (typed_.size() < 10) typed_.push_back(c);
      } else if (c == '\b') {
        // Backspace with nothing typed starts from the shown value: 125 becomes the typed text 12.
        if (typed_.empty()) typed_ = std::to_string(value_);
        typed_.pop_back();
      }
      Invalidate();
      return 0;
    }
    default:
      return CustomControl::WndProc(m, wp, lp);
  }
}

// ---- Radio group ----

RadioGroup::~RadioGroup() { buttons_.clear(); }

void RadioGroup::SetItems(std::vector<std::string> items) {
  buttons_.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto b = std::make_unique<RadioButton>(this);
    b->SetCaption(items[i]);
    b->on_click = [this, i] {
      // The clicked button has cleared the others by now. index_ is compared so that on_change
      // fires only when the choice moves.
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

void RadioGroup::SetItemIndex(int i) {
  if (i < 0 || i >= static_cast<int>(buttons_.size())) {
    // Clearing a radio button fires no on_click, so this ends without on_change.
    for (auto& b : buttons_) b->SetChecked(false);
    index_ = -1;
    return;
  }
  // Goes through the button, so its on_click stores the index and fires on_change as a user's
  // click would.
  buttons_[static_cast<std::size_t>(i)]->SetChecked(true);
}

void RadioGroup::Arrange() {
  const int n = static_cast<int>(buttons_.size());
  if (n == 0) return;
  const int top = 16, room = std::max(1, Height() - top - 4);
  // Rows share the height but are never closer than 17 pixels: height 100 with 4 items leaves 80,
  // so they start at 16, 36, 56 and 76. With too many items the last ones run past the bottom.
  const int step = std::max(17, room / n);
  for (int i = 0; i < n; ++i)
    buttons_[static_cast<std::size_t>(i)]->SetBounds(Rect{8, top + i * step, Width() - 8, top + i * step + 17});
}

// ---- Page control ----

PageControl::PageControl(WinControl* parent) : CustomControl(parent) {
  tab_stop = false;
  bounds_ = Rect{0, 0, 289, 193};
  ApplyBounds();
  on_resize = [this] { Arrange(); };
}

PageControl::~PageControl() { sheets_.clear(); }

Panel& PageControl::AddSheet(std::string caption) {
  auto p = std::make_unique<Panel>(this);
  p->bevel_outer = Bevel::None;
  // The tab's caption is kept in the sheet's name, as the panel would paint its own caption on the
  // page.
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

Rect PageControl::TabRect(int i) const {
  int x = 2;
  // Tabs stand side by side from 2, each as wide as its text and 16 pixels, so finding one means
  // measuring those before it. An index without a sheet gives an empty rectangle.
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
    // The current tab grows by 2 pixels at the top and sides and by one at the bottom, where it
    // covers the page's top edge and so joins the page.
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

// ---- List box ----

namespace {
std::vector<ListBox*>& AllLists() {
  // The live list boxes, for finding the target of a drop; not deleted, so a list destroyed at
  // exit can still remove itself.
  static auto* v = new std::vector<ListBox*>;
  return *v;
}
}  // namespace

ListBox::ListBox(WinControl* parent) : CustomControl(parent) {
  color_ = gfx::kWhite;
  bounds_ = Rect{0, 0, 121, 97};
  window_style_ |= style::kClientEdge | style::kVScroll;
  SetWindowStyle(window_, GetWindowStyle(window_) | window_style_);
  ApplyBounds();
  item_height = std::max(1, gfx::GetFontMetrics(font_).height + 2);
  AllLists().push_back(this);
  UpdateScroll();
}

ListBox::~ListBox() { AllLists().erase(std::remove(AllLists().begin(), AllLists().end(), this), AllLists().end()); }

int ListBox::VisibleItems() const { return std::max(1, ClientRect().Height() / std::max(1, item_height)); }

void ListBox::UpdateScroll() {
  const int count = static_cast<int>(items.size());
  // Pulls top_ back so that the last page is full, which is why SetTopIndex and the scroll
  // messages can store any value first.
  top_ = std::clamp(top_, 0, std::max(0, count - VisibleItems()));
  SetScrollInfo(window_, ScrollBarKind::Vertical, ScrollInfo{0, std::max(0, count - 1), VisibleItems(), top_, 0});
  Invalidate();
}

void ListBox::Changed() {
  // For use after items was changed: a selection past the new end is dropped.
  if (index_ >= static_cast<int>(items.size())) index_ = -1;
  UpdateScroll();
}

void ListBox::SetItemIndex(int i) {
  // Anything out of range selects nothing. No event fires here; the key handling calls on_click
  // itself.
  index_ = i >= 0 && i < static_cast<int>(items.size()) ? i : -1;
  if (index_ >= 0) {
    if (index_ < top_) top_ = index_;
    if (index_ >= top_ + VisibleItems()) top_ = index_ - VisibleItems() + 1;
  }
  UpdateScroll();
}

void ListBox::SetTopIndex(int i) {
  top_ = i;
  UpdateScroll();
}

int ListBox::ItemAtPos(Point p, bool existing) const {
  if (p.y < 0 || p.x < 0 || p.x >= ClientRect().Width()) return -1;
  // With top_ 3 and items 15 high, y 40 is item 5. Below the last item the answer is -1, or the
  // item count when existing is false.
  const int i = top_ + p.y / std::max(1, item_height);
  if (i < static_cast<int>(items.size())) return i;
  return existing ? -1 : static_cast<int>(items.size());
}

Rect ListBox::ItemRect(int i) const {
  const int y = (i - top_) * item_height;
  return Rect{0, y, ClientRect().Width(), y + item_height};
}

void ListBox::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, color_);
  c.SetFont(font_);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  for (int i = top_; i < static_cast<int>(items.size()); ++i) {
    const Rect ir = ItemRect(i);
    if (ir.top >= r.bottom) break;
    // The value 1 marks the selected item, and 2 is added when the list has the focus.
    const unsigned state = (i == index_ ? 1u : 0u) | (Focused() && i == index_ ? 2u : 0u);
    if (on_draw_item) {
      c.SetClipRect(ir.Intersect(r));
      on_draw_item(c, i, ir, state);
      c.ResetClip();
      continue;
    }
    if (i == index_) c.FillRect(ir, kHighlight);
    c.SetTextColor(i == index_ ? gfx::kWhite : gfx::kBlack);
    Rect t{ir.left + 2, ir.top, ir.right, ir.bottom};
    c.DrawText(t, items[static_cast<std::size_t>(i)], gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine |
                                                         gfx::text_flags::kNoPrefix);
  }
}

LResult ListBox::WndProc(unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case msg::kSize:
      UpdateScroll();
      return CustomControl::WndProc(m, wp, lp);
    case msg::kLButtonDown: {
      const Point p = ParamPoint(lp);
      const int i = ItemAtPos(p);
      if (i >= 0) SetItemIndex(i);
      // Arms a drag only when the press was on an item; empty space starts none.
      pressed_item_ = i >= 0;
      dragging_ = false;
      press_ = p;
      return CustomControl::WndProc(m, wp, lp);
    }
    case msg::kMouseMove: {
      const Point p = ParamPoint(lp);
      // A drag starts past 4 pixels in either direction, so a shaky click remains a click.
      if (pressed_item_ && drag_enabled && !dragging_ &&
          (std::abs(p.x - press_.x) > 4 || std::abs(p.y - press_.y) > 4))
        dragging_ = true;
      return CustomControl::WndProc(m, wp, lp);
    }
    case msg::kLButtonUp: {
      // The flags are cleared before the drag handlers run, so a handler that opens a modal loop
      // leaves no drag behind.
      const bool dropped = std::exchange(dragging_, false);
      pressed_item_ = false;
      if (!dropped) return CustomControl::WndProc(m, wp, lp);
      pressed_ = false;  // a drag is no click
      CustomControl::WndProc(m, wp, lp);
      const Point screen = ClientToScreen(window_, ParamPoint(lp));
      for (ListBox* target : AllLists()) {
        // The lists are compared in screen coordinates; the first one showing under the pointer is
        // asked, in order of creation, and it may be this one.
        if (!target->Showing() || !GetWindowRect(target->Handle()).Contains(screen)) continue;
        const Point at = ScreenToClient(target->Handle(), screen);
        bool accept = false;
        if (target->on_drag_over) target->on_drag_over(*this, at, accept);
        // accept starts false, so a list without on_drag_over takes no drop.
        if (accept && target->on_drag_drop) target->on_drag_drop(*this, at);
        break;
      }
      return 0;
    }
    case msg::kCancelMode:
      // The press was taken away, so a later release must not drop.
      dragging_ = pressed_item_ = false;
      return CustomControl::WndProc(m, wp, lp);
    case msg::kVScroll: {
      top_ = scroll::Moved(wp, top_, 1, VisibleItems());
      UpdateScroll();
      return 0;
    }
    case msg::kKeyDown: {
      int k = static_cast<int>(wp);
      if (on_key_down) on_key_down(k, ShiftState());
      const int count = static_cast<int>(items.size());
      if (count == 0) return 0;
      // From no selection, -1, both Up and Down go to the first item.
      if (k == key::kUp) SetItemIndex(std::max(0, index_ - 1));
      else if (k == key::kDown) SetItemIndex(std::min(count - 1, index_ + 1));
      else if (k == key::kHome) SetItemIndex(0);
      else if (k == key::kEnd) SetItemIndex(count - 1);
      else return k == 0 ? 0 : CustomControl::WndProc(m, static_cast<WParam>(k), lp);
      if (on_click) on_click();  // a key that moves the selection clicks, as in the classic list
      return 0;
    }
    default:
      return CustomControl::WndProc(m, wp, lp);
  }
}

// ---- Combo box ----

ComboBox::ComboBox(WinControl* parent) : CustomControl(parent) {
  color_ = gfx::kWhite;
  bounds_ = Rect{0, 0, 145, 21};
  window_style_ |= style::kClientEdge;
  SetWindowStyle(window_, GetWindowStyle(window_) | style::kClientEdge);
  ApplyBounds();
}

void ComboBox::SetItemIndex(int i) {
  // An index out of range clears the selection but leaves text_ as it is. on_change does not fire.
  index_ = i >= 0 && i < static_cast<int>(items.size()) ? i : -1;
  if (index_ >= 0) text_ = items[static_cast<std::size_t>(index_)];
  Invalidate();
}

void ComboBox::SetText(std::string text) {
  text_ = std::move(text);
  index_ = -1;
  // The text picks the first item that equals it but for case; without a match index_ stays -1.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string& it = items[i];
    if (it.size() == text_.size() &&
        std::equal(it.begin(), it.end(), text_.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      index_ = static_cast<int>(i);
      break;
    }
  }
  Invalidate();
}

void ComboBox::Typed(std::string text) {
  SetText(std::move(text));
  if (on_change) on_change();
}

std::string ComboBox::Text() const {
  // An editable box answers with its own text, which need not be an item; otherwise the selected
  // item gives it.
  if (editable) return text_;
  return index_ >= 0 && index_ < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index_)] : std::string();
}

void ComboBox::Choose(int i) {
  if (i < 0 || i >= static_cast<int>(items.size()) || i == index_) return;
  index_ = i;
  text_ = items[static_cast<std::size_t>(i)];
  Invalidate();
  if (on_change) on_change();
}

void ComboBox::DropDown() {
  // Runs first, so it may fill items just before they are listed.
  if (on_drop_down) on_drop_down();
  PopupMenu list;
  // Commands start at 1 because 0 means no choice; the current item is checked. Choose gets the
  // index back by taking 1 off.
  for (std::size_t i = 0; i < items.size(); ++i)
    list.Add(items[i], static_cast<unsigned>(i + 1), static_cast<int>(i) == index_);
  if (list.empty()) return;
  const Rect r = GetWindowRect(window_);
  const unsigned chosen = TrackPopupMenu(list, Point{r.left, r.bottom}, window_);
  if (chosen) Choose(static_cast<int>(chosen) - 1);
}

void ComboBox::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, color_);
  int x = 2;
  if (images && index_ >= 0 && index_ < images->Count()) {
    images->Draw(c, x, (r.Height() - images->height()) / 2, index_);
    x += images->width() + 3;
  }
  if (Focused()) c.FillRect(Rect{x - 1, 1, r.right - 17, r.bottom - 1}, kHighlight);
  c.SetFont(font_);
  c.SetTextColor(Focused() ? gfx::kWhite : gfx::kBlack);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  Rect t{x, 0, r.right - 17, r.bottom};
  c.DrawText(t, Text(), gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine | gfx::text_flags::kNoPrefix);
  const Rect b{r.right - 16, 0, r.right, r.bottom};
  c.FillRect(b, gfx::Rgb{212, 208, 200});
  Edge(c, b, true);
  const int cx = (b.left + b.right) / 2, cy = r.Height() / 2 - 1;
  for (int k = 0; k < 4; ++k) c.FillRect(Rect{cx - 3 + k, cy + k, cx + 4 - k, cy + k + 1}, gfx::kBlack);
}

LResult ComboBox::WndProc(unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case msg::kSetFocus:
    case msg::kKillFocus:
      Invalidate();
      return CustomControl::WndProc(m, wp, lp);
    case msg::kLButtonDown:
      CustomControl::WndProc(m, wp, lp);
      // The menu runs its own loop, so a capture held for this press is given back and pressed_
      // cleared before it opens.
      if (GetCapture() == window_) ReleaseCapture();
      pressed_ = false;
      DropDown();
      return 0;
    case msg::kKeyDown: {
      int k = static_cast<int>(wp);
      if (on_key_down) on_key_down(k, ShiftState());
      // Must come before the plain Down test, which would only move the choice.
      if (k == key::kDown && IsKeyDown(key::kAlt)) DropDown();
      else if (k == key::kUp) Choose(std::max(0, index_ - 1));
      else if (k == key::kDown) Choose(std::min(static_cast<int>(items.size()) - 1, index_ + 1));
      else if (k == key::kF1 + 3) DropDown();  // F4
      else return k == 0 ? 0 : CustomControl::WndProc(m, static_cast<WParam>(k), lp);
      return 0;
    }
    case msg::kSysKeyDown:
      if (wp == static_cast<WParam>(key::kDown)) {
        DropDown();
        return 0;
      }
      return CustomControl::WndProc(m, wp, lp);
    case msg::kChar: {
      if (!editable) return CustomControl::WndProc(m, wp, lp);
      char ch = static_cast<char>(wp);
      if (on_key_press) on_key_press(ch);
      const auto u = static_cast<unsigned char>(ch);
      // There is no caret: typing adds at the end and Backspace, 8, takes from there. A 0 from the
      // handler matches neither branch and is dropped.
      if (u == 8) {
        if (!text_.empty()) Typed(text_.substr(0, text_.size() - 1));
      } else if (u >= 32 && u != 127) {
        Typed(text_ + ch);
      }
      return 0;
    }
    default:
      return CustomControl::WndProc(m, wp, lp);
  }
}

// ---- Rich text ----

namespace {
gfx::Font ParagraphFont(const RichText::Paragraph& p) { return gfx::MakeFont("Arial", p.points, p.bold ? 700 : 400); }
}  // namespace

RichText::RichText(WinControl* parent) : CustomControl(parent) {
  color_ = gfx::kWhite;
  bounds_ = Rect{0, 0, 185, 89};
  window_style_ |= style::kClientEdge | style::kVScroll;
  SetWindowStyle(window_, GetWindowStyle(window_) | window_style_);
  ApplyBounds();
  UpdateScroll();
}

int RichText::Height(const Paragraph& p) const {
  gfx::Image scratch(1, 1);
  gfx::Canvas c(scratch);
  c.SetFont(ParagraphFont(p));
  // 6 less than the client width, for the 3 pixel margins in PaintBackground; a different width
  // there would wrap lines differently from the height measured here.
  Rect r{0, 0, std::max(1, ClientRect().Width() - 6), 0};
  // A space stands in for an empty paragraph so that it still takes up one line.
  c.DrawText(r, p.text.empty() ? std::string(" ") : p.text,
             gfx::text_flags::kWordBreak | gfx::text_flags::kCalcRect | gfx::text_flags::kNoPrefix);
  return r.Height();
}

int RichText::ContentHeight() const {
  // The 2 is the top margin from which PaintBackground starts.
  int h = 2;
  for (const auto& p : paragraphs_) h += Height(p);
  return h;
}

void RichText::UpdateScroll() {
  const int page = std::max(1, ClientRect().Height());
  const int content = ContentHeight();
  // Counted in pixels: 500 of content in a page of 200 scrolls by 300 at most.
  scroll_ = std::clamp(scroll_, 0, std::max(0, content - page));
  SetScrollInfo(window_, ScrollBarKind::Vertical, ScrollInfo{0, std::max(0, content - 1), page, scroll_, 0});
  Invalidate();
}

void RichText::Add(Paragraph p) {
  paragraphs_.push_back(std::move(p));
  UpdateScroll();
}

void RichText::Clear() {
  paragraphs_.clear();
  scroll_ = 0;
  UpdateScroll();
}

void RichText::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, color_);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  int y = 2 - scroll_;
  for (const auto& p : paragraphs_) {
    // Paragraphs out of view are measured all the same, as the place of those below depends on
    // their heights.
    const int h = Height(p);
    if (y + h > 0 && y < r.bottom) {
      c.SetFont(ParagraphFont(p));
      c.SetTextColor(p.color);
      Rect t{3, y, r.right - 3, y + h};
      c.DrawText(t, p.text, gfx::text_flags::kWordBreak | gfx::text_flags::kNoPrefix);
    }
    y += h;
  }
}

LResult RichText::WndProc(unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case msg::kSize:
      // A new width wraps the paragraphs anew, so the content height changes with it.
      UpdateScroll();
      return CustomControl::WndProc(m, wp, lp);
    case msg::kVScroll: {
      // A page is one line less than the height, so that a line stays in view as a guide.
      const int line = 13, page = std::max(1, ClientRect().Height() - line);
      scroll_ = scroll::Moved(wp, scroll_, line, page);
      UpdateScroll();
      return 0;
    }
    case msg::kKeyDown:
      // Keys are turned into scroll messages, so both go through one path and one clamp.
      if (wp == static_cast<WParam>(key::kDown)) return WndProc(msg::kVScroll, scroll::kLineDown, 0);
      if (wp == static_cast<WParam>(key::kUp)) return WndProc(msg::kVScroll, scroll::kLineUp, 0);
      if (wp == static_cast<WParam>(key::kPageDown)) return WndProc(msg::kVScroll, scroll::kPageDown, 0);
      if (wp == static_cast<WParam>(key::kPageUp)) return WndProc(msg::kVScroll, scroll::kPageUp, 0);
      return CustomControl::WndProc(m, wp, lp);
    default:
      return CustomControl::WndProc(m, wp, lp);
  }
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
  for (Control* c : controls_) {
    if (!c->visible()) continue;
    // Child bounds are where the children now stand, already shifted; adding pos_ gives the place
    // in the unscrolled content. A right edge at 260 with pos_.x 40 counts as 300.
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
  // Reads the positions back after the ranges were set and moves the children to them, so that
  // they follow if a shrunken range has pulled a position in.
  ScrollTo(Point{GetScrollPos(window_, ScrollBarKind::Horizontal), GetScrollPos(window_, ScrollBarKind::Vertical)});
}

void ScrollBox::ScrollTo(Point p) {
  const Size e = Extent();
  const Rect r = ClientRect();
  p.x = std::clamp(p.x, 0, std::max(0, e.width - r.Width()));
  p.y = std::clamp(p.y, 0, std::max(0, e.height - r.Height()));
  // Scrolling from 0 to 40 gives -40: the children move against the scroll.
  const int dx = pos_.x - p.x, dy = pos_.y - p.y;
  if (dx == 0 && dy == 0) return;
  // Extent adds pos_ to the bounds, so pos_ and the children's bounds have to change by the same
  // amount.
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
    // The low word is the scroll code and the high word the thumb position, which is therefore
    // limited to 16 bits.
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
    const LResult r = CustomControl::WndProc(m, wp, lp);
    Refresh();
    return r;
  }
  return CustomControl::WndProc(m, wp, lp);
}

}  // namespace plat::ui
