#pragma once

// Forms and the bases of their controls: a control tree over the window system. A windowed
// control owns a window; a windowless one paints on its parent's surface and takes its mouse
// from it. Children are laid out again when their parent changes size (align, then anchors).
// A control's parent owns nothing: whoever creates a control deletes it, children first (a
// control that goes detaches itself from its parent and its children).

#include <functional>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/font.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/ui_types.h"

namespace plat::ui {

class Form;
class WinControl;

enum class Align { None, Top, Bottom, Left, Right, Client };

namespace anchors {
inline constexpr unsigned kLeft = 1;
inline constexpr unsigned kTop = 2;
inline constexpr unsigned kRight = 4;
inline constexpr unsigned kBottom = 8;
inline constexpr unsigned kAll = 15;
}  // namespace anchors

// Shift state of mouse and key events.
namespace shift {
inline constexpr unsigned kShift = 1;
inline constexpr unsigned kAlt = 2;
inline constexpr unsigned kCtrl = 4;
inline constexpr unsigned kLeft = 8;
inline constexpr unsigned kRight = 16;
inline constexpr unsigned kMiddle = 32;
}  // namespace shift
PLAT_API unsigned ShiftState();  // now

// Modal results.
namespace modal_result {
inline constexpr int kNone = 0;
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kAbort = 3;
inline constexpr int kRetry = 4;
inline constexpr int kIgnore = 5;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
}  // namespace modal_result

using MouseEvent = std::function<void(Button, unsigned shift, Point client)>;
using MouseMoveEvent = std::function<void(unsigned shift, Point client)>;
using NotifyEvent = std::function<void()>;
using KeyEvent = std::function<void(int& key, unsigned shift)>;  // key 0: taken
using KeyPressEvent = std::function<void(char& c)>;              // 0: taken

// The tooltip window that shows a control's hint: after the mouse rests this long on the
// control, for this long at the most.
inline constexpr const char* kHintWindowClass = "HintWindow";
inline constexpr int kHintPauseMs = 500;
inline constexpr int kHintHideMs = 2500;

class PLAT_API Control {
 public:
  explicit Control(WinControl* parent);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  WinControl* parent() const { return parent_; }
  // Moves the control to another parent (another form), keeping its bounds.
  virtual void SetParent(WinControl* parent);
  Form* GetForm() const;

  const Rect& bounds() const { return bounds_; }  // in the parent's client pixels
  virtual void SetBounds(const Rect& r);
  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.Width(); }
  int Height() const { return bounds_.Height(); }
  void SetLeft(int x) { SetBounds(bounds_.Offset(x - bounds_.left, 0)); }
  void SetTop(int y) { SetBounds(bounds_.Offset(0, y - bounds_.top)); }
  void SetWidth(int w) { SetBounds(Rect{bounds_.left, bounds_.top, bounds_.left + w, bounds_.bottom}); }
  void SetHeight(int h) { SetBounds(Rect{bounds_.left, bounds_.top, bounds_.right, bounds_.top + h}); }
  virtual Rect ClientRect() const { return Rect{0, 0, Width(), Height()}; }

  unsigned anchors() const { return anchors_; }
  void SetAnchors(unsigned a) { anchors_ = a; }
  Align align() const { return align_; }
  void SetAlign(Align a);

  bool visible() const { return visible_; }
  virtual void SetVisible(bool v);
  bool Showing() const;  // visible, and every parent too
  bool enabled() const { return enabled_; }
  virtual void SetEnabled(bool e);
  const std::string& caption() const { return caption_; }
  virtual void SetCaption(std::string text);
  const gfx::Font& font() const { return font_; }
  virtual void SetFont(const gfx::Font& f);
  gfx::Rgb color() const { return color_; }
  virtual void SetColor(gfx::Rgb c);
  std::string name;

  // Repaints later, or at once.
  virtual void Invalidate();
  virtual void Repaint();
  // The control's rectangle in its window's client pixels (windowless: in the parent's).
  Rect RectInWindow() const;
  Point ClientToScreenPoint(Point p) const;

  virtual bool Windowed() const { return false; }

  MouseEvent on_mouse_down, on_mouse_up;
  MouseMoveEvent on_mouse_move;
  NotifyEvent on_click, on_dbl_click;

  // Windowless controls: paint on the parent's canvas, origin at the control's top-left.
  virtual void Paint(gfx::Canvas&) {}
  // Mouse in the control's client pixels (called by the parent for windowless ones).
  virtual void MouseDown(Button b, unsigned shift, Point p);
  virtual void MouseMove(unsigned shift, Point p);
  virtual void MouseUp(Button b, unsigned shift, Point p);
  virtual void Click();
  // A double click (the second press); the release after it is no click.
  virtual void DoubleClick();
  // A press in progress ends without a release (a modal loop starts): no click follows.
  virtual void CancelMode();

  // Shown in a tooltip while the mouse rests on the control (when show_hint), and at once in
  // the status bars of its form that show hints.
  std::string hint;  // empty: the parent's
  bool show_hint = true;
  // The hint of the control under the mouse changed, on one line (status bars show it).
  virtual void FormHint(const std::string& text) { (void)text; }

 protected:
  friend class WinControl;
  virtual void ApplyBounds() {}
  WinControl* parent_ = nullptr;
  Rect bounds_{0, 0, 64, 24};
  unsigned anchors_ = anchors::kLeft | anchors::kTop;
  Align align_ = Align::None;
  bool visible_ = true;
  bool enabled_ = true;
  std::string caption_;
  gfx::Font font_;
  gfx::Rgb color_{212, 208, 200};
  bool pressed_ = false;  // a click starts with a press inside
};

// A windowless control of the program's own: paints in Paint, takes the mouse through the
// events or by overriding MouseDown and friends.
class PLAT_API GraphicControl : public Control {
 public:
  explicit GraphicControl(WinControl* parent) : Control(parent) {}
};

// A control with a window of its own, which children live in.
class PLAT_API WinControl : public Control {
 public:
  // `class_name`: the window class (empty: the platform's plain control class).
  WinControl(WinControl* parent, std::string class_name = {}, unsigned window_style = 0);
  ~WinControl() override;

  WindowId Handle() const { return window_; }
  bool Windowed() const override { return true; }
  const std::vector<Control*>& controls() const { return controls_; }
  Rect ClientRect() const override;

  void SetParent(WinControl* parent) override;
  void SetVisible(bool v) override;
  void SetEnabled(bool e) override;
  void SetCaption(std::string text) override;
  void SetFont(const gfx::Font& f) override;
  void Invalidate() override;
  void Repaint() override;

  bool Focused() const;
  virtual bool CanFocus() const;
  void SetFocus();
  bool tab_stop = true;
  bool double_buffered = false;  // every surface is retained: kept for the programs' sake

  NotifyEvent on_enter, on_exit, on_resize;
  KeyEvent on_key_down, on_key_up;
  KeyPressEvent on_key_press;
  std::function<void(gfx::Canvas&)> on_paint;  // after the background and before children

  // Lays the children out again for a client area that changed from `before`.
  void Realign(Size before);
  // The visible windowless child at a client point (the frontmost), enabled unless
  // `allow_disabled`; null for none.
  Control* WindowlessAt(Point client, bool allow_disabled = false) const;
  // The background colour this control's own class paints with, when the program set one.
  virtual bool OwnBackground(gfx::Rgb& background) const {
    (void)background;
    return false;
  }
  // The text colour this control's own class paints with, when the program set one.
  virtual bool OwnTextColor(gfx::Rgb& text) const {
    (void)text;
    return false;
  }

 protected:
  friend class Control;
  // The window's messages; the default passes them to the window's own class handler.
  virtual LResult WndProc(unsigned m, WParam wp, LParam lp);
  LResult Inherited(unsigned m, WParam wp, LParam lp);
  // Paints the background, on_paint and the windowless children (the plain control class).
  virtual void PaintWindow(gfx::Canvas& c, const Rect& area);
  virtual void PaintBackground(gfx::Canvas& c);
  // A command message from a child control's window.
  virtual void ChildCommand(int code) { (void)code; }
  virtual bool WantsKey(int key) const;  // Return, Escape, Tab stay in the control
  void ApplyBounds() override;
  void AddChild(Control* c);
  void RemoveChild(Control* c);
  void CreateHandle(WinControl* parent, unsigned window_style);
  void Rehost();  // makes the window again under the parent's (and the children's)

  std::string class_name_;
  unsigned window_style_ = 0;
  WindowId window_ = kNoWindow;
  WindowProc inherited_ = nullptr;
  std::vector<Control*> controls_;
  Size client_size_{};
  Control* mouse_target_ = nullptr;  // a windowless child holding the mouse
  Button mouse_target_button_ = Button::Left;  // until this button's release
  bool skip_char_ = false;

 private:
  static LResult Thunk(WindowId w, unsigned m, WParam wp, LParam lp);
};

// A windowed control drawn by the program.
class PLAT_API CustomControl : public WinControl {
 public:
  explicit CustomControl(WinControl* parent) : WinControl(parent) {}
};

enum class BorderStyle { None, Single, ToolWindow, Sizeable };
enum class Position { Designed, ScreenCenter, MainFormCenter, Default };
enum class WindowState { Normal, Minimized, Maximized };

class PLAT_API Form : public WinControl {
 public:
  // A top-level form, or with a parent: a child form drawn inside the parent's client area.
  explicit Form(WinControl* parent = nullptr);
  ~Form() override;

  void SetBorderStyle(BorderStyle b);
  BorderStyle border_style() const { return border_; }
  // Without them the caption has no boxes and Alt+F4 and Alt+Space do nothing.
  void SetBorderIcons(bool system_menu);
  bool border_icons() const { return border_icons_; }
  void SetStayOnTop(bool on);
  Position position = Position::Designed;
  void SetClientSize(Size s);
  Size ClientSize() const;
  struct Constraints {
    int min_width = 0, min_height = 0, max_width = 0, max_height = 0;  // 0: none
  } constraints;
  void SetBounds(const Rect& r) override;

  void Show();
  void Hide();
  void Close();  // asks on_close_query, then on_close, then hides (or ends the modal show)
  int ShowModal();
  // Modal until `done` answers true; may nest inside a modal show of this form (the
  // levels of one popup form). The form stays shown: the caller hides it.
  void ShowModalUntil(const std::function<bool()>& done);
  bool Modal() const { return modal_; }
  int modal_result() const { return modal_result_; }
  // A non-zero result ends a modal show.
  void SetModalResult(int r);
  // Read at Show; SetWindowState applies a change at once. A minimised form keeps its
  // visible state but is off the screen (there is no task bar to show it in) until restored.
  WindowState window_state = WindowState::Normal;
  void SetWindowState(WindowState state);
  void Update();  // paints what is invalid at once
  Control* active_control() const;
  void SetActiveControl(WinControl* c);

  // Enter and Escape: the default and cancel buttons (components.h) register here.
  WinControl* default_button = nullptr;
  WinControl* cancel_button = nullptr;
  bool DialogKey(int key);

  NotifyEvent on_create, on_show, on_hide, on_activate, on_deactivate;
  std::function<void(bool& can_close)> on_close_query;
  std::function<void(bool& hide)> on_close;  // hide false: the form stays
  std::function<void(int& width, int& height, bool& allow)> on_can_resize;
  // Sees the form window's messages first; true when it handled one (position changing...).
  std::function<bool(unsigned m, WParam wp, LParam lp, LResult& result)> on_message;

  static Form* MainForm();
  static void SetMainForm(Form* f);

 protected:
  LResult WndProc(unsigned m, WParam wp, LParam lp) override;
  unsigned StyleFor() const;
  void Place();
  // The size the form takes for a wish: its constraints, then on_can_resize.
  Size Constrained(int width, int height);

  BorderStyle border_ = BorderStyle::Sizeable;
  bool border_icons_ = true;
  bool stay_on_top_ = false;
  bool modal_ = false;
  int modal_result_ = 0;
  bool created_ = false;
  WinControl* active_ = nullptr;
  Rect restore_bounds_{};  // the normal bounds while maximised
  bool has_restore_bounds_ = false;
};

// The application's title: the caption of "show message" boxes.
PLAT_API void SetApplicationTitle(std::string title);
PLAT_API std::string ApplicationTitle();
// The plain message box with the application title as caption (no idle handler).
PLAT_API void ShowMessage(const std::string& text);
// The exception box: the message as an error, OK only.
PLAT_API void ShowException(const std::string& what);

}  // namespace plat::ui
