#pragma once

// The basic components that forms are built from.

#include <memory>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/gfx/image.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace plat::ui {

enum class TextAlign { Left, Center, Right };
enum class TextLayout { Top, Center, Bottom };

// A windowless text.
class PLAT_API Label : public GraphicControl {
 public:
  explicit Label(WinControl* parent) : GraphicControl(parent) {}
  TextAlign alignment = TextAlign::Left;
  TextLayout layout = TextLayout::Top;
  bool word_wrap = false;
  bool transparent = false;
  gfx::Rgb text_color = gfx::kBlack;
  void Paint(gfx::Canvas& c) override;
};

enum class ButtonKind { Custom, Ok, Cancel };

// A push button. The OK and Cancel kinds end a modal form with their result and answer
// Enter and Escape.
class PLAT_API PushButton : public WinControl {
 public:
  explicit PushButton(WinControl* parent, ButtonKind kind = ButtonKind::Custom);
  ~PushButton() override;
  int modal_result = modal_result::kNone;
  void SetDefault(bool on);  // Enter presses it
  void SetCancel(bool on);   // Escape presses it
  void Click() override;

 protected:
  void ChildCommand(int code) override;
};

// A flat button with a picture and an optional caption.
class PLAT_API GlyphButton : public CustomControl {
 public:
  explicit GlyphButton(WinControl* parent) : CustomControl(parent) {}
  gfx::Image glyph;
  bool flat = true;
  bool down = false;  // drawn pushed in
  void MouseDown(Button b, unsigned s, Point p) override;
  void MouseUp(Button b, unsigned s, Point p) override;
  bool CanFocus() const override { return false; }

 protected:
  void PaintBackground(gfx::Canvas& c) override;

 private:
  bool held_ = false;
};

// A one-line edit field.
class PLAT_API Edit : public WinControl {
 public:
  explicit Edit(WinControl* parent);
  std::string Text() const;
  void SetText(std::string_view text);
  void SetMaxLength(int n);
  void SelectAll();
  void SetPassword(bool on);  // shows '*' for each character
  void SetSelection(int start, int length);
  int SelStart() const;
  int SelLength() const;
  NotifyEvent on_change;

 protected:
  void ChildCommand(int code) override;
  LResult WndProc(unsigned m, WParam wp, LParam lp) override;
  bool changing_ = false;  // change events are from our own setting
};

// An edit with a mask: "!99:99;1;_" style. Mask characters: 0 9 # digit (and sign for #),
// L l letter, A a letter or digit, C c any character; '>' and '<' switch to upper and lower
// case, '\' makes the next character a literal; every other character is a literal, typed
// over and kept. After the first ';' comes whether literals are saved (ignored) and after
// the second the blank character shown in unfilled positions. Unfilled positions read back
// as spaces.
class PLAT_API MaskEdit : public Edit {
 public:
  explicit MaskEdit(WinControl* parent) : Edit(parent) {}
  void SetMask(std::string_view mask);
  // The text with unfilled positions as spaces.
  std::string Text() const;
  void SetText(std::string_view text);

 protected:
  LResult WndProc(unsigned m, WParam wp, LParam lp) override;

 private:
  struct Slot {
    char mask = 0;  // 0: a literal
    char literal = 0;
    int casing = 0;  // 1 upper, -1 lower
  };
  bool Accepts(const Slot& s, char c) const;
  int NextSlot(int from, int step) const;
  void Show(int caret);
  std::vector<Slot> slots_;
  std::string value_;  // one character per slot; '\0' unfilled
  char blank_ = '_';
};

class PLAT_API CheckBox : public CustomControl {
 public:
  explicit CheckBox(WinControl* parent);
  bool checked() const { return checked_; }
  // Fires the click event when the state changes, as a click does.
  virtual void SetChecked(bool on);
  bool CanFocus() const override { return true; }
  void Click() override;

 protected:
  void PaintBackground(gfx::Canvas& c) override;
  bool checked_ = false;
  bool radio_ = false;
};

// Checking one clears the radio buttons beside it.
class PLAT_API RadioButton : public CheckBox {
 public:
  explicit RadioButton(WinControl* parent) : CheckBox(parent) { radio_ = true; }
  void SetChecked(bool on) override;
  void Click() override;
};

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

// A picture; transparent: the colour of its bottom-left pixel is not drawn.
class PLAT_API Image : public GraphicControl {
 public:
  explicit Image(WinControl* parent) : GraphicControl(parent) {}
  void SetPicture(gfx::Image picture);
  const gfx::Image& picture() const { return picture_; }
  // Drawing on the picture (sized to the control when empty); repaint afterwards.
  gfx::Canvas& canvas();
  bool transparent = false;
  bool stretch = false;
  void Paint(gfx::Canvas& c) override;

 private:
  gfx::Image picture_;
  std::unique_ptr<gfx::Canvas> canvas_;
};

// Pictures of one size.
class PLAT_API ImageList {
 public:
  ImageList(int width, int height) : width_(width), height_(height) {}
  int width() const { return width_; }
  int height() const { return height_; }
  int Count() const { return static_cast<int>(images_.size()); }
  // Adds a picture (cut or padded to the list's size); returns its index.
  int Add(const gfx::Image& picture);
  // Cuts a strip of pictures side by side into the list.
  void AddStrip(const gfx::Image& strip);
  void Clear() { images_.clear(); }
  // False for a bad index.
  bool Draw(gfx::Canvas& c, int x, int y, int index) const;
  bool GetImage(int index, gfx::Image& out) const;
  // Copies picture `index` into an image component.
  bool CopyTo(int index, Image& image) const;

 private:
  int width_, height_;
  std::vector<gfx::Image> images_;
};

// Fires on_timer every interval while enabled. Enabling it while it runs does not restart
// it; a new interval does.
class PLAT_API Timer {
 public:
  Timer();
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  int interval() const { return interval_; }
  void SetInterval(int ms);
  NotifyEvent on_timer;

 private:
  static LResult Proc(WindowId w, unsigned m, WParam wp, LParam lp);
  void Update();
  WindowId window_ = kNoWindow;
  bool enabled_ = true;
  int interval_ = 1000;
};

class PLAT_API ProgressBar : public CustomControl {
 public:
  explicit ProgressBar(WinControl* parent) : CustomControl(parent) { tab_stop = false; }
  int min = 0, max = 100;
  int position() const { return position_; }
  void SetPosition(int p);
  bool CanFocus() const override { return false; }

 protected:
  void PaintBackground(gfx::Canvas& c) override;

 private:
  int position_ = 0;
};

// A popup menu component: the program builds `items`; on_popup runs before it opens (to
// check and enable items), on_command with the chosen command.
class PLAT_API MenuComponent {
 public:
  PopupMenu items;
  NotifyEvent on_popup;
  std::function<void(unsigned command)> on_command;
  // Opens the menu at a screen point; returns the command chosen, 0 for none.
  unsigned Popup(Point screen, WindowId owner = kNoWindow);
};

// A button of a toolbar: flat, captioned, with a hint; it may drop a menu down.
class PLAT_API ToolButton : public GraphicControl {
 public:
  explicit ToolButton(WinControl* parent) : GraphicControl(parent) {}
  std::string hint;
  MenuComponent* drop_menu = nullptr;
  bool down = false;
  void Paint(gfx::Canvas& c) override;
  void MouseDown(Button b, unsigned s, Point p) override;
  void MouseMove(unsigned s, Point p) override;
  void MouseUp(Button b, unsigned s, Point p) override;
  void Click() override;

 private:
  bool held_ = false;
};

// A row of flat captioned buttons, laid out from the left in the order added.
class PLAT_API ToolBar : public CustomControl {
 public:
  explicit ToolBar(WinControl* parent);
  ~ToolBar() override;
  ToolButton& AddButton(std::string caption, std::string hint = {});
  const std::vector<ToolButton*>& buttons() const { return buttons_; }
  // The hint of the button under the mouse, when it changes ("" when it leaves them).
  std::function<void(const std::string& hint)> on_hint;
  bool CanFocus() const override { return false; }
  void ShowHint(const std::string& hint);

 private:
  void Layout();
  std::vector<ToolButton*> buttons_;
  std::string hint_;
};

// A menu bar: captions along the top, each dropping its menu down.
class PLAT_API MenuBar : public ToolBar {
 public:
  explicit MenuBar(WinControl* parent);
  MenuComponent& AddMenu(std::string caption);

 private:
  std::vector<std::unique_ptr<MenuComponent>> menus_;
};

// Lines of text with a caret, window scroll bars and no word wrap. Enter goes to the form
// (its default button) unless want_return is set.
class PLAT_API Memo : public CustomControl {
 public:
  explicit Memo(WinControl* parent);
  const std::vector<std::string>& Lines() const { return lines_; }
  void SetLines(std::vector<std::string> lines);
  void Add(std::string line);
  void Clear();
  std::string Text() const;  // lines joined by "\r\n"
  int max_length = 0;        // characters in all, 0: no limit
  bool read_only = false;
  bool want_return = false;
  Point CaretPos() const { return Point{caret_col_, caret_line_}; }  // x: column, y: line
  void SetCaretPos(Point p);
  void SetScrollBars(bool vertical, bool horizontal);
  int top_line() const { return top_; }
  bool CanFocus() const override { return true; }
  NotifyEvent on_change;

 protected:
  LResult WndProc(unsigned m, WParam wp, LParam lp) override;
  void PaintBackground(gfx::Canvas& c) override;
  bool WantsKey(int key) const override { return key == key::kReturn && want_return; }

 private:
  int LineHeight() const;
  int VisibleLines() const;
  int Length() const;
  void Changed();
  void KeepCaretVisible();
  void UpdateScroll();
  std::vector<std::string> lines_{std::string()};
  int caret_line_ = 0, caret_col_ = 0;
  int top_ = 0, left_ = 0;  // first line shown, pixels scrolled to the left
};

// A row of panels along the bottom; a simple one shows one text (hints).
class PLAT_API StatusBar : public CustomControl {
 public:
  explicit StatusBar(WinControl* parent);
  std::vector<std::pair<std::string, int>> panels;  // text, width (the last fills the rest)
  bool simple_panel = false;
  std::string simple_text;
  void SetPanelText(std::size_t i, std::string text);
  void ShowHint(std::string hint);  // the simple text, shown as a simple panel while not empty
  bool CanFocus() const override { return false; }

 protected:
  void PaintBackground(gfx::Canvas& c) override;
};

// A bar with its percentage written over it.
class PLAT_API Gauge : public ProgressBar {
 public:
  explicit Gauge(WinControl* parent) : ProgressBar(parent) {}

 protected:
  void PaintBackground(gfx::Canvas& c) override;
};

// An edit of a whole number between min and max, with up and down arrows and keys.
class PLAT_API SpinEdit : public CustomControl {
 public:
  explicit SpinEdit(WinControl* parent);
  int min = 0, max = 100, increment = 1;
  int value() const { return value_; }
  void SetValue(int v);
  NotifyEvent on_change;
  bool CanFocus() const override { return true; }

 protected:
  LResult WndProc(unsigned m, WParam wp, LParam lp) override;
  void PaintBackground(gfx::Canvas& c) override;

 private:
  int value_ = 0;
  std::string typed_;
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

// A list of texts drawn by the component or by the program (on_draw_item), with drag and
// drop between lists: a press on an item and a move of a few pixels starts a drag; the list
// under the release is asked (on_drag_over) and, when it accepts, told (on_drag_drop).
class PLAT_API ListBox : public CustomControl {
 public:
  explicit ListBox(WinControl* parent);
  ~ListBox() override;
  std::vector<std::string> items;  // call Changed() after editing it
  void Changed();
  int item_index() const { return index_; }
  void SetItemIndex(int i);
  int item_height = 16;
  int top_index() const { return top_; }
  void SetTopIndex(int i);
  int ItemAtPos(Point client, bool existing = true) const;  // -1 for none
  Rect ItemRect(int index) const;                            // client pixels
  bool drag_enabled = false;
  std::function<void(gfx::Canvas& c, int index, const Rect& r, unsigned state)> on_draw_item;
  std::function<void(ListBox& source, Point client, bool& accept)> on_drag_over;
  std::function<void(ListBox& source, Point client)> on_drag_drop;
  bool CanFocus() const override { return true; }
  bool Dragging() const { return dragging_; }

 protected:
  LResult WndProc(unsigned m, WParam wp, LParam lp) override;
  void PaintBackground(gfx::Canvas& c) override;

 private:
  int VisibleItems() const;
  void UpdateScroll();
  int index_ = -1, top_ = 0;
  bool pressed_item_ = false, dragging_ = false;
  Point press_{};
};

// A drop-down list: the chosen item shows in the box; the list drops down from it. With an
// image list, each item shows its picture.
class PLAT_API ComboBox : public CustomControl {
 public:
  explicit ComboBox(WinControl* parent);
  std::vector<std::string> items;
  int item_index() const { return index_; }
  void SetItemIndex(int i);
  std::string Text() const;
  // Editable: the operator may type a text of their own; the item equal to it (ignoring
  // case) becomes the index, -1 when none is.
  bool editable = false;
  void SetText(std::string text);
  int dropped_width = 0;  // 0: the box's width
  const ImageList* images = nullptr;
  NotifyEvent on_change, on_drop_down;
  void DropDown();
  bool CanFocus() const override { return true; }

 protected:
  LResult WndProc(unsigned m, WParam wp, LParam lp) override;
  void PaintBackground(gfx::Canvas& c) override;

 private:
  void Choose(int i);
  void Typed(std::string text);
  int index_ = -1;
  std::string text_;  // editable: what the box shows
};

// Read-only text of paragraphs, each with its own size and weight, wrapped to the width.
class PLAT_API RichText : public CustomControl {
 public:
  explicit RichText(WinControl* parent);
  struct Paragraph {
    std::string text;
    int points = 8;
    bool bold = false;
    gfx::Rgb color = gfx::kBlack;
  };
  void Add(Paragraph p);
  void Clear();
  const std::vector<Paragraph>& paragraphs() const { return paragraphs_; }
  int ContentHeight() const;  // pixels of all paragraphs at the current width
  int scroll_pos() const { return scroll_; }
  bool CanFocus() const override { return true; }

 protected:
  LResult WndProc(unsigned m, WParam wp, LParam lp) override;
  void PaintBackground(gfx::Canvas& c) override;

 private:
  int Height(const Paragraph& p) const;
  void UpdateScroll();
  std::vector<Paragraph> paragraphs_;
  int scroll_ = 0;  // pixels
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
