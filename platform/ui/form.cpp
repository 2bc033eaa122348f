/*
 * Wraps platform windows in Control, WinControl and Form objects. Each WinControl makes its window
 * in CreateHandle, enters it in the Objects map and installs Thunk, which finds the object for a
 * message and calls its virtual WndProc; what that leaves goes on to the window class's own
 * procedure through Inherited. A plain Control has no window: its parent paints it, finds it under
 * the mouse and passes mouse events on in the control's coordinates. Form adds showing, closing,
 * modal loops, size limits, and the default button, cancel button and Tab keys. Parents list their
 * children without owning them.
 */
#include "platform/ui/form.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/ui/application.h"
#include "platform/ui/builtin.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop_state.h"
#include "platform/ui/hints.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace plat::ui {
namespace {

constexpr const char* kFormClass = "Form";
constexpr const char* kControlClass = "FormControl";

// The objects are not owned. The map is allocated once and not freed, so it still exists for
// controls destroyed while the program exits.
std::unordered_map<WindowId, WinControl*>& Objects() {
  static auto* m = new std::unordered_map<WindowId, WinControl*>;
  return *m;
}

// Set by the first Form without a parent or by SetMainForm, and cleared in ~WinControl when that
// form goes.
Form*& MainFormSlot() {
  static Form* f = nullptr;
  return f;
}

std::string& TitleSlot() {
  static auto* t = new std::string;
  return *t;
}

Button ButtonOf(unsigned m) {
  switch (m) {
    case msg::kRButtonDown:
    case msg::kRButtonUp:
    case msg::kRButtonDblClk: return Button::Right;
    case msg::kMButtonDown:
    case msg::kMButtonUp:
    case msg::kMButtonDblClk: return Button::Middle;
    default: return Button::Left;
  }
}

unsigned ShiftOf(WParam flags) {
  unsigned s = 0;
  if (flags & mouse_flags::kShift) s |= shift::kShift;
  if (flags & mouse_flags::kControl) s |= shift::kCtrl;
  if (flags & mouse_flags::kLeft) s |= shift::kLeft;
  if (flags & mouse_flags::kRight) s |= shift::kRight;
  if (flags & mouse_flags::kMiddle) s |= shift::kMiddle;
  // Alt is read from the keyboard because the mouse flags handled here do not include it.
  if (IsKeyDown(key::kAlt)) s |= shift::kAlt;
  return s;
}

// Focusable windowed controls of a tree, in creation order.
void TabOrder(const WinControl* c, std::vector<WinControl*>& out) {
  for (Control* k : c->controls()) {
    // A hidden or disabled control is skipped together with everything inside it.
    if (!k->Windowed() || !k->visible() || !k->enabled()) continue;
    auto* w = static_cast<WinControl*>(k);
    // A form placed inside another keeps its own tab order, so its controls are not collected
    // here.
    if (dynamic_cast<Form*>(w)) continue;
    // A container comes before its own children; one that cannot take the focus is still searched
    // for children that can.
    if (w->CanFocus() && w->tab_stop) out.push_back(w);
    TabOrder(w, out);
  }
}

}  // namespace

namespace detail {

void AddFormClasses(std::vector<WindowClass>& out) {
  // Both classes start with the default procedure; CreateHandle puts Thunk in front of it for each
  // window.
  out.push_back(WindowClass{kFormClass, DefaultWindowProc, class_style::kDoubleClicks, Cursor::Arrow,
                            gfx::Rgb{212, 208, 200}, 0});
  out.push_back(WindowClass{kControlClass, DefaultWindowProc, class_style::kDoubleClicks, Cursor::Arrow,
                            gfx::Rgb{212, 208, 200}, 0});
}

Control* ControlAt(Point screen) {
  const WindowId w = HitTest(screen, nullptr);
  auto it = Objects().find(w);
  if (it == Objects().end()) return nullptr;
  WinControl* c = it->second;
  // Disabled controls without a window are found too; if none lies under the point, the windowed
  // control itself is the answer.
  if (Control* k = c->WindowlessAt(ScreenToClient(w, screen), true)) return k;
  return c;
}

}  // namespace detail

unsigned ShiftState() {
  unsigned s = ShiftOf(MouseButtonsDown());
  if (IsKeyDown(key::kShift)) s |= shift::kShift;
  if (IsKeyDown(key::kControl)) s |= shift::kCtrl;
  return s;
}

// ---- Control ----

Control::Control(WinControl* parent) : parent_(parent), font_(DefaultControlFont()) {
  if (parent_) parent_->AddChild(this);
}

Control::~Control() {
  detail::HintForget(this);
  // ~WinControl clears parent_ in its children, so a child that outlives its parent does not call
  // back into it.
  if (parent_) parent_->RemoveChild(this);
}

void Control::SetParent(WinControl* parent) {
  if (parent == parent_) return;
  // Invalidated once under the old parent and once under the new, so both places are redrawn.
  Invalidate();
  if (parent_) parent_->RemoveChild(this);
  parent_ = parent;
  if (parent_) parent_->AddChild(this);
  Invalidate();
}

Form* Control::GetForm() const {
  for (const Control* c = this; c; c = c->parent())
    if (auto* f = dynamic_cast<const Form*>(c)) return const_cast<Form*>(f);
  return nullptr;
}

void Control::SetBounds(const Rect& r) {
  const Rect n = r.Normalized();
  // Stopping on equal bounds keeps a layout pass that changes nothing from moving windows and
  // sending size messages.
  if (n == bounds_) return;
  // The area is marked before and after the change, so that the place left behind is repainted as
  // well as the new one.
  Invalidate();
  bounds_ = n;
  ApplyBounds();
  Invalidate();
}

void Control::SetAlign(Align a) {
  align_ = a;
  // The current client size is passed as the size before, so Realign finds no difference: aligned
  // controls are placed again but anchored ones do not shift.
  if (parent_) parent_->Realign(Size{parent_->ClientRect().Width(), parent_->ClientRect().Height()});
}

void Control::SetVisible(bool v) {
  if (v == visible_) return;
  if (!v) Invalidate();
  visible_ = v;
  if (v) Invalidate();
}

bool Control::Showing() const {
  // A control counts as showing only if it and each of its parents are visible.
  for (const Control* c = this; c; c = c->parent())
    if (!c->visible_) return false;
  return true;
}

void Control::SetEnabled(bool e) {
  enabled_ = e;
  Invalidate();
}

void Control::SetCaption(std::string text) {
  caption_ = std::move(text);
  Invalidate();
}

void Control::SetFont(const gfx::Font& f) {
  font_ = f;
  Invalidate();
}

void Control::SetColor(gfx::Rgb c) {
  color_ = c;
  Invalidate();
}

Rect Control::RectInWindow() const { return bounds_; }

Point Control::ClientToScreenPoint(Point p) const {
  if (Windowed()) return ClientToScreen(static_cast<const WinControl*>(this)->Handle(), p);
  if (!parent_) return p;
  // The offset is added level by level until a window is reached: (3, 4) in a label at (10, 20)
  // becomes (13, 24) in its parent, whose window then converts it to the screen.
  return parent_->ClientToScreenPoint(Point{p.x + bounds_.left, p.y + bounds_.top});
}

void Control::Invalidate() {
  if (!parent_ || !parent_->Handle()) return;
  Rect r = bounds_;
  // A control without a window has no surface of its own, so its rectangle is marked in the
  // parent's window.
  plat::ui::Invalidate(parent_->Handle(), &r, false);
}

void Control::Repaint() {
  Invalidate();
  if (parent_) UpdateWindow(parent_->Handle());
}

void Control::MouseDown(Button b, unsigned s, Point p) {
  if (b == Button::Left) pressed_ = true;
  if (on_mouse_down) on_mouse_down(b, s, p);
}

void Control::MouseMove(unsigned s, Point p) {
  if (on_mouse_move) on_mouse_move(s, p);
}

void Control::MouseUp(Button b, unsigned s, Point p) {
  // A click needs a left press and a release inside the control. It is worked out first because
  // pressed_ is cleared before the handlers run.
  const bool click = b == Button::Left && pressed_ && ClientRect().Contains(p);
  if (b == Button::Left) pressed_ = false;
  if (on_mouse_up) on_mouse_up(b, s, p);
  // Windowed controls are left out: WndProc calls Click itself for those without a class name,
  // which would otherwise be clicked twice.
  if (click && !Windowed()) Click();
}

void Control::Click() {
  if (on_click) on_click();
}

void Control::CancelMode() { pressed_ = false; }

void Control::DoubleClick() {
  // The first release clicked; the second press is the double click and its release no click.
  pressed_ = false;
  if (on_dbl_click) on_dbl_click();
}

// ---- WinControl ----

WinControl::WinControl(WinControl* parent, std::string class_name, unsigned window_style)
    : Control(parent), class_name_(std::move(class_name)), window_style_(window_style) {
  // The window is made while only this base is constructed, so messages arriving meanwhile reach
  // WinControl::WndProc, not an override in a derived class.
  CreateHandle(parent, window_style);
}

WinControl::~WinControl() {
  // Children are detached, not deleted; whoever made them still owns them.
  for (Control* c : controls_) c->parent_ = nullptr;
  controls_.clear();
  if (window_) {
    // Taken out of the map before the window goes, so the messages sent during destruction get the
    // default handling in Thunk instead of reaching an object that is half destroyed.
    Objects().erase(window_);
    DestroyWindow(window_);
  }
  if (Form* f = MainFormSlot(); f == this) MainFormSlot() = nullptr;
}

void WinControl::CreateHandle(WinControl* parent, unsigned window_style) {
  CreateParams p;
  p.class_name = class_name_.empty() ? kControlClass : class_name_;
  p.text = caption_;
  // A window without a parent is made hidden; Form::Show and ShowModal bring it up later.
  p.style = window_style | (parent ? style::kChild : style::kPopup) | (parent && visible_ ? style::kVisible : 0);
  p.rect = bounds_;
  p.parent = parent ? parent->Handle() : kNoWindow;
  window_ = CreateWindowFor(sys::ThisModule(), p);
  if (!window_) return;
  // Entered before Thunk is installed, since Thunk looks the object up here for the first message
  // it gets.
  Objects()[window_] = this;
  inherited_ = SetWindowProc(window_, &WinControl::Thunk);
  const Rect c = GetClientRect(window_);
  // The starting size against which the first kSize measures how far anchored children must move.
  client_size_ = Size{c.Width(), c.Height()};
  SendMessage(window_, msg::kSetFont, reinterpret_cast<WParam>(&font_), 0);
}

LResult WinControl::Thunk(WindowId w, unsigned m, WParam wp, LParam lp) {
  auto it = Objects().find(w);
  if (it == Objects().end()) return DefaultWindowProc(w, m, wp, lp);
  return it->second->WndProc(m, wp, lp);
}

LResult WinControl::Inherited(unsigned m, WParam wp, LParam lp) {
  return CallWindowProc(inherited_, window_, m, wp, lp);
}

Rect WinControl::ClientRect() const {
  if (!window_) return Control::ClientRect();
  return GetClientRect(window_);
}

void WinControl::AddChild(Control* c) {
  // The position in this list decides layout order, painting order and tab order; a later control
  // is painted over an earlier one.
  controls_.push_back(c);
  c->Invalidate();
}

void WinControl::RemoveChild(Control* c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
  // A control removed while it holds the mouse must not get the moves and the release that follow.
  if (mouse_target_ == c) mouse_target_ = nullptr;
}

void WinControl::SetParent(WinControl* parent) {
  if (parent == parent_) return;
  // The texts live in the windows, which are made again: keep them first.
  std::vector<WinControl*> todo{this};
  while (!todo.empty()) {
    WinControl* w = todo.back();
    todo.pop_back();
    // The stack walks the windowed controls below this one. The texts must be read before
    // Control::SetParent and Rehost, because CreateHandle gives the new windows caption_.
    if (w->window_ && IsWindow(w->window_)) w->caption_ = GetWindowText(w->window_);
    for (Control* c : w->controls_)
      if (c->Windowed()) todo.push_back(static_cast<WinControl*>(c));
  }
  Control::SetParent(parent);
  Rehost();
  Invalidate();
}

void WinControl::Rehost() {
  // A window changes parent by being made again under the new one; its text comes along.
  if (window_) {
    Objects().erase(window_);
    DestroyWindow(window_);
    window_ = kNoWindow;
  }
  CreateHandle(parent_, window_style_);
  // CreateHandle does not carry the disabled state over, so it is applied again.
  if (window_ && !enabled_) EnableWindow(window_, false);
  // Children follow after the parent's new window exists, since CreateHandle asks the parent for
  // its handle. Controls without a window have nothing to make again.
  for (Control* c : controls_)
    if (c->Windowed()) static_cast<WinControl*>(c)->Rehost();
}

void WinControl::ApplyBounds() {
  if (!window_) return;
  MoveWindow(window_, bounds_);
  bounds_ = GetWindowPlacement(window_);  // the window may have refused or changed it
}

void WinControl::SetVisible(bool v) {
  Control::SetVisible(v);
  // For a window without a parent just the flag changes here; Form shows and hides those itself.
  if (window_ && parent_) ShowWindow(window_, v ? Show::ShowNoActivate : Show::Hide);
}

void WinControl::SetEnabled(bool e) {
  Control::SetEnabled(e);
  if (window_) EnableWindow(window_, e);
  Invalidate();
}

void WinControl::SetCaption(std::string text) {
  // caption_ is kept beside the window's text so that a window made later starts with it.
  caption_ = std::move(text);
  if (window_) SetWindowText(window_, caption_);
  Invalidate();
}

void WinControl::SetFont(const gfx::Font& f) {
  font_ = f;
  if (window_) SendMessage(window_, msg::kSetFont, reinterpret_cast<WParam>(&font_), 1);
  Invalidate();
}

void WinControl::Invalidate() {
  if (window_) plat::ui::Invalidate(window_, nullptr, false);
}

void WinControl::Repaint() {
  Invalidate();
  if (window_) UpdateWindow(window_);
}

bool WinControl::Focused() const { return window_ && GetFocus() == window_; }
// A control without a window class name is a plain container and does not take the focus by
// itself.
bool WinControl::CanFocus() const { return !class_name_.empty(); }

void WinControl::SetFocus() {
  if (window_) plat::ui::SetFocus(window_);
}

bool WinControl::WantsKey(int) const { return false; }

Control* WinControl::WindowlessAt(Point p, bool allow_disabled) const {
  // Searched from the last child back, because that one is painted on top.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    Control* c = *it;
    if (!c->Windowed() && c->visible() && (allow_disabled || c->enabled()) && c->bounds().Contains(p)) return c;
  }
  return nullptr;
}

// Lays out the children after the client area changed from `before`. Edge-aligned controls take
// strips off `free` in list order, Client controls get what is left, and unaligned ones move by
// their anchors. In 200 by 100, a Top control 20 high followed by a Left one 50 wide leaves
// 50..200 by 20..100 for Client.
void WinControl::Realign(Size before) {
  const Rect client = ClientRect();
  Rect free = client;
  for (Control* c : controls_) {
    if (!c->visible() || c->align() == Align::None) continue;
    switch (c->align()) {
      case Align::Top:
        c->SetBounds(Rect{free.left, free.top, free.right, free.top + c->Height()});
        // The height is read again after SetBounds, since the control may have ended up with
        // another size than it was given.
        free.top += c->Height();
        break;
      case Align::Bottom:
        c->SetBounds(Rect{free.left, free.bottom - c->Height(), free.right, free.bottom});
        free.bottom -= c->Height();
        break;
      case Align::Left:
        c->SetBounds(Rect{free.left, free.top, free.left + c->Width(), free.bottom});
        free.left += c->Width();
        break;
      case Align::Right:
        c->SetBounds(Rect{free.right - c->Width(), free.top, free.right, free.bottom});
        free.right -= c->Width();
        break;
      default: break;
    }
  }
  // A second pass, so that edge controls added after a Client control still take their strip
  // first.
  for (Control* c : controls_)
    if (c->visible() && c->align() == Align::Client) c->SetBounds(free);
  const int dx = client.Width() - before.width, dy = client.Height() - before.height;
  if (dx || dy) {
    for (Control* c : controls_) {
      if (c->align() != Align::None) continue;
      Rect r = c->bounds();
      const unsigned a = c->anchors();
      // With dx = 50, a child at 10..60 anchored only to the right moves to 60..110; anchored on
      // both sides it stretches to 10..110; without the right anchor it stays.
      if (a & anchors::kRight) {
        r.right += dx;
        if (!(a & anchors::kLeft)) r.left += dx;
      }
      if (a & anchors::kBottom) {
        r.bottom += dy;
        if (!(a & anchors::kTop)) r.top += dy;
      }
      c->SetBounds(r);
    }
  }
  // Becomes the `before` of the next kSize, so each change in size is applied to the anchors once.
  client_size_ = Size{client.Width(), client.Height()};
}

void WinControl::PaintBackground(gfx::Canvas& c) { c.FillRect(ClientRect(), color_); }

void WinControl::PaintWindow(gfx::Canvas& c, const Rect& area) {
  // Background first, then the handler's drawing, then the children without a window on top.
  // Windowed children paint themselves.
  PaintBackground(c);
  if (on_paint) on_paint(c);
  for (Control* k : controls_) {
    if (k->Windowed() || !k->visible()) continue;
    const Rect clip = k->bounds().Intersect(area);
    if (clip.Empty()) continue;
    c.ResetMapping();
    // The clip is set while the mapping is reset, so it is in window coordinates; the mapping that
    // follows puts (0, 0) at the child's corner for its Paint.
    c.SetClipRect(clip);
    c.SetMapping(Point{0, 0}, Size{1, 1}, Point{k->Left(), k->Top()}, Size{1, 1});
    k->Paint(c);
    c.ResetMapping();
  }
  // The whole area is opened again after the last child narrowed the clip.
  c.SetClipRect(area);
}

LResult WinControl::WndProc(unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case msg::kPaint:
      // Plain containers and forms are painted here; a control of a platform class is painted by
      // that class.
      if (class_name_.empty() || dynamic_cast<Form*>(this)) {
        PaintSession ps = BeginPaint(window_);
        if (ps.canvas) PaintWindow(*ps.canvas, ps.rect);
        EndPaint(window_);
        return 0;
      }
      return Inherited(m, wp, lp);
    case msg::kEraseBackground:
      // Reports the background as done, since PaintWindow fills it; erasing as well would draw it
      // twice.
      if (class_name_.empty() || dynamic_cast<Form*>(this)) return 1;
      return Inherited(m, wp, lp);
    case msg::kSize: {
      const Size before = client_size_;
      // Children are placed before the class and on_resize see the new size, so a handler finds
      // the layout finished.
      Realign(before);
      Inherited(m, wp, lp);
      if (on_resize) on_resize();
      return 0;
    }
    case msg::kSetFocus:
      // The form remembers which control had the focus and gives it back when it is shown or
      // activated. A form does not record itself.
      if (Form* f = GetForm(); f && f != this) f->SetActiveControl(this);
      Inherited(m, wp, lp);
      if (on_enter) on_enter();
      return 0;
    case msg::kKillFocus:
      Inherited(m, wp, lp);
      if (on_exit) on_exit();
      return 0;
    case msg::kCommand:
      if (lp) {
        auto it = Objects().find(static_cast<WindowId>(lp));
        // `lp` is the window that sent the command; just direct children of this control get it as
        // their own event.
        if (it != Objects().end() && it->second->parent_ == this) {
          it->second->ChildCommand(CommandCode(wp));
          return 0;
        }
      }
      return Inherited(m, wp, lp);
    case msg::kLButtonDown:
    case msg::kRButtonDown:
    case msg::kMButtonDown:
    case msg::kLButtonDblClk:
    case msg::kRButtonDblClk:
    case msg::kMButtonDblClk: {
      detail::HintCancel();
      const Point p = ParamPoint(lp);
      const Button b = ButtonOf(m);
      if (Control* c = WindowlessAt(p)) {
        // With the capture on this window, moves and the release still reach the pressed child
        // when the mouse has left it.
        mouse_target_ = c;
        mouse_target_button_ = b;
        SetCapture(window_);
        const Point q{p.x - c->Left(), p.y - c->Top()};
        c->MouseDown(b, ShiftOf(wp), q);
        // The second press arrives as an ordinary MouseDown first; DoubleClick then clears
        // pressed_, so its release is no second click.
        if (m == msg::kLButtonDblClk) c->DoubleClick();
        return 0;
      }
      if (CanFocus() && !Focused()) SetFocus();
      // The press takes the mouse before the handlers run: a modal loop opened by one of them
      // then cancels the capture instead of finding it set after it has closed.
      LResult r = 0;
      if (!class_name_.empty()) r = Inherited(m, wp, lp);
      else if (b == Button::Left) SetCapture(window_);
      MouseDown(b, ShiftOf(wp), p);
      if (m == msg::kLButtonDblClk) DoubleClick();
      return r;
    }
    case msg::kMouseMove: {
      const Point p = ParamPoint(lp);
      // While a child holds the mouse it gets the moves wherever they happen, so the coordinates
      // passed on can be negative or beyond its size.
      Control* c = mouse_target_ ? mouse_target_ : WindowlessAt(p);
      // A disabled child takes no input, yet shows its hint.
      Control* shown = c ? c : WindowlessAt(p, true);
      detail::HintMouseOver(shown ? shown : this);
      if (c) {
        c->MouseMove(ShiftOf(wp), Point{p.x - c->Left(), p.y - c->Top()});
        return 0;
      }
      MouseMove(ShiftOf(wp), p);
      return Inherited(m, wp, lp);
    }
    case msg::kLButtonUp:
    case msg::kRButtonUp:
    case msg::kMButtonUp: {
      const Point p = ParamPoint(lp);
      const Button b = ButtonOf(m);
      if (Control* c = mouse_target_) {
        // Only the button that began the press ends it. Another button's release goes to the same
        // child but leaves the capture in place.
        if (b == mouse_target_button_) {
          mouse_target_ = nullptr;
          if (GetCapture() == window_) ReleaseCapture();
        }
        c->MouseUp(b, ShiftOf(wp), Point{p.x - c->Left(), p.y - c->Top()});
        return 0;
      }
      if (class_name_.empty() && b == Button::Left && GetCapture() == window_) ReleaseCapture();
      // Worked out before MouseUp, which clears pressed_. Controls of a platform class are left
      // out, and Click runs after on_mouse_up.
      const bool click = class_name_.empty() && b == Button::Left && pressed_ && ClientRect().Contains(p);
      MouseUp(b, ShiftOf(wp), p);
      if (click) Click();
      if (!class_name_.empty()) return Inherited(m, wp, lp);
      return 0;
    }
    case msg::kCancelMode:
      // The target is cleared before it is told, so a release that still arrives is not sent to
      // it.
      if (Control* c = std::exchange(mouse_target_, nullptr)) c->CancelMode();
      pressed_ = false;
      return Inherited(m, wp, lp);
    case msg::kCtlColorEdit:
      // A child edit whose colour the program set paints with it.
      if (wp && lp) {
        auto it = Objects().find(static_cast<WindowId>(lp));
        if (it != Objects().end() && it->second->parent_ == this) {
          auto& colors = *reinterpret_cast<ControlColors*>(wp);
          // Kept in a variable so that both colours are asked for; with both calls in one `||`, a
          // yes from the first would skip the other.
          const bool text = it->second->OwnTextColor(colors.text);
          if (it->second->OwnBackground(colors.background) || text) return 1;
        }
      }
      return Inherited(m, wp, lp);
    case msg::kKeyDown: {
      detail::HintCancel();
      // A character skipped belongs to the key that set the flag: a key that typed none (or
      // whose character went to another window) must not take the next key's.
      skip_char_ = false;
      int k = static_cast<int>(wp);
      if (on_key_down) on_key_down(k, ShiftState());
      // A handler swallows a key by making it 0; the character that belongs to the key is then
      // dropped too.
      if (k == 0) {
        skip_char_ = true;
        return 0;
      }
      // Enter, Escape and Tab go to the form unless the control wants them, as an edit of several
      // lines may want Enter. If the form does not use the key either, the class gets it.
      if ((k == key::kReturn || k == key::kEscape || k == key::kTab) && !WantsKey(k))
        if (Form* f = GetForm(); f && f->DialogKey(k)) {
          skip_char_ = true;
          return 0;
        }
      return Inherited(m, static_cast<WParam>(k), lp);
    }
    case msg::kSysKeyDown:
    case msg::kKeyUp:
    case msg::kSysKeyUp: {
      // Keys with Alt held come as system keys: the handler sees them first, then the
      // window system (the system menu's keys).
      int k = static_cast<int>(wp);
      const KeyEvent& handler = m == msg::kSysKeyDown ? on_key_down : on_key_up;
      if (handler) handler(k, ShiftState());
      if (k == 0) return 0;
      return Inherited(m, static_cast<WParam>(k), lp);
    }
    case msg::kChar: {
      // The flag drops one character and is cleared at once.
      if (skip_char_) {
        skip_char_ = false;
        return 0;
      }
      char c = static_cast<char>(wp);
      if (on_key_press) on_key_press(c);
      if (c == 0) return 0;
      // Passed on as unsigned, so a code page byte such as 0xE9 does not turn into a huge value
      // through its sign.
      return Inherited(m, static_cast<unsigned char>(c), lp);
    }
    default:
      return Inherited(m, wp, lp);
  }
}

// ---- Form ----

namespace {

// The style bits a form's border and icons decide.
constexpr unsigned kFrameStyles = style::kPopup | style::kBorder | style::kCaption | style::kToolWindow |
                                  style::kTopmost | style::kSizeFrame | style::kNoSysMenu;

unsigned StyleOf(BorderStyle b, bool child) {
  // A form inside a parent is a child window, so it does not get the popup style.
  unsigned st = child ? 0 : style::kPopup;
  switch (b) {
    case BorderStyle::None: break;
    case BorderStyle::Single: st |= style::kCaption; break;
    case BorderStyle::Sizeable: st |= style::kCaption | style::kSizeFrame; break;
    case BorderStyle::ToolWindow: st |= style::kCaption | style::kToolWindow; break;
  }
  return st;
}

bool FromLeft(WParam edge) {
  // These are the edges at which dragging moves the left side, so that kSizing must hold the right
  // side still.
  return edge == sizing::kLeft || edge == sizing::kTopLeft || edge == sizing::kBottomLeft;
}
bool FromTop(WParam edge) { return edge == sizing::kTop || edge == sizing::kTopLeft || edge == sizing::kTopRight; }

}  // namespace

Form::Form(WinControl* parent) : WinControl(parent, kFormClass, StyleOf(BorderStyle::Sizeable, parent != nullptr)) {
  visible_ = false;
  // CreateHandle ran in the base constructor, before visible_ was cleared, so a child form's
  // window may already be showing.
  if (parent && window_) ShowWindow(window_, Show::Hide);
  bounds_ = window_ ? GetWindowPlacement(window_) : bounds_;
  color_ = gfx::Rgb{212, 208, 200};
  if (!MainFormSlot() && !parent) MainFormSlot() = this;
}

Form::~Form() {
  // A modal loop still running on this window is ended here, before ~WinControl destroys the
  // window.
  if (modal_ && window_) EndModal(window_, modal_result::kCancel);
}

Form* Form::MainForm() { return MainFormSlot(); }
void Form::SetMainForm(Form* f) { MainFormSlot() = f; }

unsigned Form::StyleFor() const {
  unsigned st = StyleOf(border_, parent_ != nullptr);
  if (stay_on_top_ && !parent_) st |= style::kTopmost;
  if (!border_icons_) st |= style::kNoSysMenu;
  return st;
}

void Form::SetBorderStyle(BorderStyle b) {
  border_ = b;
  // Only the frame bits are replaced; the rest, such as the visible bit, is kept from the window's
  // present style.
  if (window_) SetWindowStyle(window_, StyleFor() | (GetWindowStyle(window_) & ~kFrameStyles));
}

void Form::SetBorderIcons(bool system_menu) {
  border_icons_ = system_menu;
  if (window_) SetWindowStyle(window_, StyleFor() | (GetWindowStyle(window_) & ~kFrameStyles));
}

void Form::SetStayOnTop(bool on) {
  stay_on_top_ = on;
  if (window_ && !parent_) SetTopmost(window_, on);
}

void Form::SetClientSize(Size s) {
  const Rect outer = bounds_;
  const Rect client = ClientRect();
  // The frame is the difference between outer and client size: with 208 by 127 outside and 200 by
  // 100 inside, asking for 300 by 200 gives 308 by 227.
  SetBounds(Rect{outer.left, outer.top, outer.left + s.width + (outer.Width() - client.Width()),
                 outer.top + s.height + (outer.Height() - client.Height())});
}

Size Form::ClientSize() const {
  const Rect c = ClientRect();
  return Size{c.Width(), c.Height()};
}

Size Form::Constrained(int w, int h) {
  // A limit of 0 means none. The maximum is applied last, so it wins over a larger minimum.
  if (constraints.min_width) w = std::max(w, constraints.min_width);
  if (constraints.max_width) w = std::min(w, constraints.max_width);
  if (constraints.min_height) h = std::max(h, constraints.min_height);
  if (constraints.max_height) h = std::min(h, constraints.max_height);
  bool allow = true;
  // The handler is asked only when the size would really change; if it refuses, the present size
  // is returned.
  if (on_can_resize && (w != Width() || h != Height())) on_can_resize(w, h, allow);
  if (!allow) return Size{Width(), Height()};
  return Size{w, h};
}

void Form::SetBounds(const Rect& r) {
  const Rect n = r.Normalized();
  const Size s = Constrained(n.Width(), n.Height());
  // Only the size is limited; the upper left corner stays where the caller put it.
  Control::SetBounds(Rect{n.left, n.top, n.left + s.width, n.top + s.height});
}

void Form::Place() {
  Rect over;
  switch (position) {
    case Position::ScreenCenter:
    case Position::Default:
      over = GetWorkArea();
      break;
    case Position::MainFormCenter: {
      Form* main = MainForm();
      over = (main && main != this && main->Handle()) ? GetWindowRect(main->Handle()) : GetWorkArea();
      break;
    }
    case Position::Designed:
      return;
  }
  // A form inside a parent keeps its place whatever `position` says.
  if (parent_) return;
  const int x = over.left + (over.Width() - Width()) / 2, y = over.top + (over.Height() - Height()) / 2;
  SetBounds(Rect{x, y, x + Width(), y + Height()});
}

void Form::Show() {
  if (!created_) {
    // Set before the handler runs, so a Show from within on_create does not call it again.
    created_ = true;
    if (on_create) on_create();
  }
  // Placing and on_show belong to the change from hidden to visible; a Show on a visible form
  // skips them.
  if (!visible_) {
    Place();
    if (on_show) on_show();
  }
  visible_ = true;
  if (window_state == WindowState::Maximized && !parent_) {
    // Saved once per maximising: a repeated Show would otherwise store the maximised rectangle as
    // the one to go back to.
    if (!has_restore_bounds_) restore_bounds_ = bounds_;
    has_restore_bounds_ = true;
    SetBounds(GetWorkArea());
    if (window_) SetWindowMaximized(window_, true);
  }
  if (window_state == WindowState::Minimized) {
    if (window_) ShowWindow(window_, Show::Hide);
    return;
  }
  if (window_) ShowWindow(window_, parent_ ? Show::ShowNoActivate : Show::Show);
  // The focus is given after the window has been shown.
  if (active_ && active_->Handle()) active_->SetFocus();
}

void Form::SetWindowState(WindowState state) {
  if (state == window_state) return;
  const WindowState before = window_state;
  // Must change before SetBounds below: while the state is Maximized, kWindowPosChanging replaces
  // each new rectangle by the work area, and the form could not return to its old size.
  window_state = state;
  if (before == WindowState::Maximized) {
    if (window_) SetWindowMaximized(window_, false);
    if (has_restore_bounds_) {
      has_restore_bounds_ = false;
      SetBounds(restore_bounds_);
    }
  }
  if (!visible_) return;  // applied at the next Show
  if (state == WindowState::Minimized) {
    if (window_) ShowWindow(window_, Show::Hide);
    return;
  }
  // visible_ is already true, so this applies the new state without placing the form or calling
  // on_show again.
  Show();
}

void Form::Hide() {
  if (!visible_) return;
  visible_ = false;
  if (window_) ShowWindow(window_, Show::Hide);
  if (on_hide) on_hide();
}

void Form::Close() {
  bool can = true;
  // Two handlers can keep the form open: on_close_query by clearing `can`, then on_close by
  // clearing `hide`.
  if (on_close_query) on_close_query(can);
  if (!can) return;
  bool hide = true;
  if (on_close) on_close(hide);
  if (!hide) return;
  if (modal_) {
    if (modal_result_ == modal_result::kNone) modal_result_ = modal_result::kCancel;
    // A modal form is not hidden here; ending the loop lets ShowModal hide it and return the
    // result.
    EndModal(window_, modal_result_);
    return;
  }
  Hide();
}

int Form::ShowModal() {
  // A form whose modal loop is already running is not entered a second time.
  if (!window_ || modal_) return modal_result::kNone;
  if (!created_) {
    created_ = true;
    if (on_create) on_create();
  }
  modal_result_ = modal_result::kNone;
  modal_ = true;
  Place();
  if (on_show) on_show();
  visible_ = true;
  if (active_ && active_->Handle()) plat::ui::SetFocus(active_->Handle());
  const int loop = RunModal(window_, ModalKind::Form);
  modal_ = false;
  visible_ = false;
  if (window_ && IsWindowVisible(window_)) ShowWindow(window_, Show::Hide);
  if (on_hide) on_hide();
  // A result set by the program or by Close wins; failing that the loop's own value is used, and 0
  // counts as cancel.
  if (modal_result_ == modal_result::kNone) modal_result_ = loop ? loop : modal_result::kCancel;
  return modal_result_;
}

void Form::ShowModalUntil(const std::function<bool()>& done) {
  if (!window_) return;
  if (!created_) {
    created_ = true;
    if (on_create) on_create();
  }
  // When called from inside a running modal loop of this form, it only waits for `done` and leaves
  // the modal state to the outer call.
  const bool outer = !modal_;
  if (outer) {
    modal_result_ = modal_result::kNone;
    modal_ = true;
    if (!visible_) {
      Place();
      if (on_show) on_show();
    }
    visible_ = true;
    if (active_ && active_->Handle()) plat::ui::SetFocus(active_->Handle());
  }
  RunModalUntil(window_, done);
  // Unlike ShowModal, this leaves the form visible and does not call on_hide.
  if (outer) modal_ = false;
}

void Form::SetModalResult(int r) {
  modal_result_ = r;
  // Setting kNone only clears the stored result and does not end the loop.
  if (modal_ && r != modal_result::kNone) EndModal(window_, r);
}

void Form::Update() {
  std::vector<WindowId> todo{window_};
  while (!todo.empty()) {
    WindowId w = todo.back();
    todo.pop_back();
    UpdateWindow(w);
    // The walk follows windows, not controls, so windows without an object here are updated as
    // well.
    for (WindowId c : GetChildren(w)) todo.push_back(c);
  }
}

Control* Form::active_control() const { return active_; }

void Form::SetActiveControl(WinControl* c) {
  active_ = c;
  // On a hidden form the control is only remembered, and Show gives it the focus. The GetFocus
  // test also ends the circle, since kSetFocus calls this function again.
  if (c && visible_ && c->Handle() && GetFocus() != c->Handle()) c->SetFocus();
}

bool Form::DialogKey(int k) {
  // A button on a hidden or disabled container does not answer Enter or Escape either: the first
  // is checked through Showing, the second by the button's own flag.
  auto usable = [](WinControl* b) { return b && b->Showing() && b->enabled(); };
  if (k == key::kReturn && usable(default_button)) {
    default_button->Click();
    return true;
  }
  if (k == key::kEscape && usable(cancel_button)) {
    cancel_button->Click();
    return true;
  }
  if (k == key::kTab) {
    std::vector<WinControl*> order;
    TabOrder(this, order);
    if (order.empty()) return false;
    auto it = std::find_if(order.begin(), order.end(), [](WinControl* c) { return c->Focused(); });
    std::size_t i = 0;
    const bool back = IsKeyDown(key::kShift);
    if (it != order.end()) {
      const auto at = static_cast<std::size_t>(it - order.begin());
      // The ends are joined: with 4 controls, forward from 3 gives 0 and back from 0 gives 3. If
      // none has the focus, Tab starts at the first and Shift+Tab at the last.
      i = back ? (at + order.size() - 1) % order.size() : (at + 1) % order.size();
    } else if (back) {
      i = order.size() - 1;
    }
    order[i]->SetFocus();
    return true;
  }
  return false;
}

LResult Form::WndProc(unsigned m, WParam wp, LParam lp) {
  if (on_message) {
    LResult result = 0;
    // The program's handler comes first; when it answers true, nothing below runs, not even the
    // tracking of bounds_.
    if (on_message(m, wp, lp, result)) return result;
  }
  switch (m) {
    case msg::kClose:
      Close();
      return 0;
    case msg::kActivate:
      if (wp) {
        if (on_activate) on_activate();
        // The focus is given back only if no window has it, so a control that was clicked to
        // activate the form keeps it.
        if (active_ && active_->Handle() && GetFocus() == kNoWindow) active_->SetFocus();
      } else if (on_deactivate) {
        on_deactivate();
      }
      return 0;
    case msg::kMove:
      bounds_ = GetWindowPlacement(window_);
      return 0;
    case msg::kWindowPosChanging:
      // A maximised form is held to the work area whatever rectangle was asked for.
      if (window_state == WindowState::Maximized && lp && !parent_) *reinterpret_cast<Rect*>(lp) = GetWorkArea();
      return 0;
    case msg::kSizing: {
      // The operator's size, within the constraints; the edge not dragged stays put.
      if (!lp) return 0;
      Rect& r = *reinterpret_cast<Rect*>(lp);
      const Size s = Constrained(r.Width(), r.Height());
      // Dragging the left edge of 100..180 with a minimum width of 120 gives 60..180: the right
      // side stays and the left one gives way.
      const int left = FromLeft(wp) ? r.right - s.width : r.left;
      const int top = FromTop(wp) ? r.bottom - s.height : r.top;
      r = Rect{left, top, left + s.width, top + s.height};
      return 1;
    }
    case msg::kSysCommand:
      // The low four bits are masked off before comparing, as they are not part of the command.
      if ((wp & 0xFFF0) == sys_command::kMaximize || (wp & 0xFFF0) == sys_command::kRestore) {
        SetWindowState((wp & 0xFFF0) == sys_command::kMaximize ? WindowState::Maximized : WindowState::Normal);
        return 0;
      }
      return WinControl::WndProc(m, wp, lp);
    case msg::kSize:
      // bounds_ must be current before the base class lays out the children and calls on_resize.
      bounds_ = GetWindowPlacement(window_);
      return WinControl::WndProc(m, wp, lp);
    default:
      return WinControl::WndProc(m, wp, lp);
  }
}

// ---- Application ----

void SetApplicationTitle(std::string title) { TitleSlot() = std::move(title); }
std::string ApplicationTitle() { return TitleSlot(); }
void ShowMessage(const std::string& text) { MessageBox(text, ApplicationTitle(), MsgButtons::Ok); }
void ShowException(const std::string& what) { MessageBox(what, ApplicationTitle(), MsgButtons::Ok, MsgIcon::Error); }

}  // namespace plat::ui
