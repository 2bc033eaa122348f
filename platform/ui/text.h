#pragma once

// Text components: labels, edits, memos, spin edits and read-only rich text.

#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"
#include "platform/ui/form.h"

namespace plat::ui {

enum class TextAlign { Left, Center, Right };

enum class TextLayout { Top, Center, Bottom };

// A windowless text on its parent's colour, or on its own once one is set.
class PLAT_API Label : public GraphicControl {
 public:
  explicit Label(WinControl* parent) : GraphicControl(parent) {}
  TextAlign alignment = TextAlign::Left;
  TextLayout layout = TextLayout::Top;
  bool word_wrap = false;
  bool transparent = false;
  bool parent_color = true;  // cleared by SetColor
  gfx::Rgb text_color = gfx::kBlack;
  void SetColor(gfx::Rgb c) override;
  void Paint(gfx::Canvas& c) override;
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
  void SetPasswordChar(char c);  // shows c for each character; 0 shows the text
  void SetSelection(int start, int length);
  int SelStart() const;
  int SelLength() const;
  // A colour of the program's own: the field's background from then on.
  void SetColor(gfx::Rgb c) override;
  bool OwnBackground(gfx::Rgb& background) const override;
  gfx::Rgb text_color = gfx::kBlack;  // while enabled
  bool OwnTextColor(gfx::Rgb& text) const override;
  NotifyEvent on_change;
  // A typed character the field did not take: it is full, or its mask takes no such character.
  NotifyEvent on_refused;

 protected:
  void ChildCommand(int code) override;
  LResult WndProc(unsigned m, WParam wp, LParam lp) override;
  bool changing_ = false;  // change events are from our own setting
  bool own_color_ = false;
};

// An edit with a mask: "!99:99;1;_" style. Mask characters: 0 9 # digit (and sign for #),
// L l letter, A a letter or digit, C c any character; '>' and '<' switch to upper and lower
// case, '\' makes the next character a literal; every other character is a literal, typed
// over and kept. After the first ';' comes whether literals are saved (ignored) and after
// the second the blank character shown in unfilled positions. Unfilled positions read back
// as spaces. Typing the next literal moves the caret past it (not when the caret has just
// passed it).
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
  gfx::Rgb text_color = gfx::kBlack;  // text and caret while enabled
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

// An edit of a whole number between min and max, with up and down arrows and keys.
class PLAT_API SpinEdit : public CustomControl {
 public:
  explicit SpinEdit(WinControl* parent);
  int min = 0, max = 100, increment = 1;
  gfx::Rgb text_color = gfx::kBlack;  // while enabled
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

}  // namespace plat::ui
