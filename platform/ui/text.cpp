/*
 * Shows and edits text in two ways. Edit and MaskEdit wrap a stock edit window that holds the text
 * and selection; MaskEdit also keeps the typed characters itself and rewrites the window from
 * them. The memo, spin edit and rich text controls keep their content in members, take input in
 * WndProc and draw everything, carets included, in PaintBackground. Changes to their content or
 * scroll position therefore have to end in Invalidate, mostly by way of UpdateScroll or SetValue.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/ui/component_paint.h"
#include "platform/ui/controls.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/window.h"

namespace plat::ui {

// ---- Label ----

void Label::SetColor(gfx::Rgb c) {
  // A label given a colour of its own stops following its parent's colour.
  parent_color = false;
  GraphicControl::SetColor(c);
}

void Label::Paint(gfx::Canvas& c) {
  const Rect r = ClientRect();
  if (!transparent) c.FillRect(r, parent_color && parent() ? parent()->color() : color_);
  c.SetFont(font_);
  c.SetTextColor(enabled() ? text_color : kGrayText);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  unsigned flags = AlignFlags(alignment) | (word_wrap ? gfx::text_flags::kWordBreak : gfx::text_flags::kSingleLine);
  Rect at = r;
  if (layout != TextLayout::Top) {
    // Measures on a copy, because kCalcRect changes the rectangle it is given. With a label 40
    // high and text 16 high, room is 24, so centred text starts at 12 and bottom text at 24. Text
    // taller than the label makes room negative and starts above the top edge.
    Rect measure = r;
    c.DrawText(measure, caption_, flags | gfx::text_flags::kCalcRect);
    const int room = r.Height() - measure.Height();
    at.top += layout == TextLayout::Center ? room / 2 : room;
  }
  c.DrawText(at, caption_, flags);
}

// ---- Edit ----

Edit::Edit(WinControl* parent) : WinControl(parent, kEditClass, style::kTabStop | style::kClientEdge) {
  bounds_ = Rect{0, 0, 121, 21};
  color_ = gfx::kWhite;
  ApplyBounds();
}

std::string Edit::Text() const { return GetWindowText(window_); }

void Edit::SetText(std::string_view text) { SetWindowText(window_, text); }

void Edit::SetMaxLength(int n) { EditSetLimit(window_, n); }
void Edit::SelectAll() { EditSetSelection(window_, 0, -1); }
void Edit::SetSelection(int start, int length) { EditSetSelection(window_, start, start + length); }

// Changes the flag both in the live window and in window_style_, so that the two stay in step.
void Edit::SetPassword(bool on) {
  const unsigned st = GetWindowStyle(window_);
  SetWindowStyle(window_, on ? (st | control_style::kEditPassword) : (st & ~control_style::kEditPassword));
  window_style_ = on ? (window_style_ | control_style::kEditPassword) : (window_style_ & ~control_style::kEditPassword);
  Invalidate();
}

void Edit::SetPasswordChar(char c) { EditSetPasswordChar(window_, c); }

void Edit::SetColor(gfx::Rgb c) {
  own_color_ = true;
  WinControl::SetColor(c);
}

// The constructor assigns color_ directly and leaves own_color_ alone, so this answers false, with
// background untouched, until SetColor is called.
bool Edit::OwnBackground(gfx::Rgb& background) const {
  if (!own_color_) return false;
  background = color_;
  return true;
}

// A disabled edit gives no colour of its own and leaves the choice to the caller.
bool Edit::OwnTextColor(gfx::Rgb& text) const {
  if (!enabled()) return false;
  text = text_color;
  return true;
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

void Edit::ChildCommand(int code) {
  if (code == notify::kEditMaxText && on_refused) on_refused();
}

LResult Edit::WndProc(unsigned m, WParam wp, LParam lp) {
  if (m == msg::kSetText) {
    const LResult r = WinControl::WndProc(m, wp, lp);
    // Runs after the base class has handled the message, so that a handler calling Text() reads
    // the new text.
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
  // The mask is a body, optionally followed by two fields after semicolons. The first field is
  // ignored and the second gives the blank character: "00/00;1;*" makes five slots with '*' as the
  // blank. Without that last field the blank is '_'.
  slots_.clear();
  blank_ = '_';
  std::string_view body = mask;
  const auto first = mask.find(';');
  if (first != std::string_view::npos) {
    body = mask.substr(0, first);
    const auto second = mask.find(';', first + 1);
    if (second != std::string_view::npos && second + 1 < mask.size()) blank_ = mask[second + 1];
  }
  // 1 forces upper case, -1 lower case, 0 keeps letters as typed. It holds for the slots that
  // follow until the mask changes it: in ">LL<>L" the first two are upper case and the third is as
  // typed.
  int casing = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    switch (c) {
      case '!': continue;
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
        // The character after a backslash becomes a literal even if it is a mask letter. A
        // backslash at the very end adds nothing.
        if (i + 1 < body.size()) slots_.push_back(Slot{0, body[++i], 0});
        continue;
      case '0': case '9': case '#': case 'L': case 'l': case 'A': case 'a': case 'C': case 'c':
        slots_.push_back(Slot{c, 0, casing});
        continue;
      default:
        slots_.push_back(Slot{0, c, 0});
    }
  }
  // value_ runs parallel to slots_, one character per slot, and the other methods index both
  // alike. '\0' means not filled in; the entries of literals stay '\0'.
  value_.assign(slots_.size(), '\0');
  Show(0);
}

// Bytes from 0xC0 up count as letters, because isalpha in the default locale knows only ASCII. The
// cast to unsigned char is needed, since a negative char is not valid input for the cctype
// functions.
bool MaskEdit::Accepts(const Slot& s, char ch) const {
  const auto c = static_cast<unsigned char>(ch);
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

// Finds the nearest slot that takes input, starting with from itself, and returns -1 when it runs
// off either end. Callers may thus pass -1 or the slot count. For "00/00", NextSlot(2, 1) is 3 and
// NextSlot(2, -1) is 1.
int MaskEdit::NextSlot(int from, int step) const {
  for (int i = from; i >= 0 && i < static_cast<int>(slots_.size()); i += step)
    if (slots_[static_cast<std::size_t>(i)].mask) return i;
  return -1;
}

// Each slot yields exactly one character, so caret positions in the window are also slot indices.
// WndProc relies on this when it uses the selection to index value_.
void MaskEdit::Show(int caret) {
  std::string shown;
  for (std::size_t i = 0; i < slots_.size(); ++i)
    shown.push_back(slots_[i].mask ? (value_[i] ? value_[i] : blank_) : slots_[i].literal);
  // Leaves unchanged text alone, so that moving only the caret does not fire on_change.
  if (shown != GetWindowText(window_)) SetWindowText(window_, shown);
  EditSetSelection(window_, caret, caret);
}

// Unfilled positions come out as spaces, not as the blank character on screen. The result has one
// character per slot, the layout that SetText reads back.
std::string MaskEdit::Text() const {
  if (slots_.empty()) return Edit::Text();
  std::string out;
  for (std::size_t i = 0; i < slots_.size(); ++i)
    out.push_back(slots_[i].mask ? (value_[i] ? value_[i] : ' ') : slots_[i].literal);
  return out;
}

void MaskEdit::SetText(std::string_view text) {
  if (slots_.empty()) {
    Edit::SetText(text);
    return;
  }
  // Matches by position, literals included. For "00/00", the text "12/34" fills all four digits,
  // but "1234" shows as "12/4_", because the 3 falls on the literal. Characters that do not fit
  // leave their slot empty.
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    value_[i] = '\0';
    if (!slots_[i].mask || i >= text.size()) continue;
    if (text[i] != ' ' && Accepts(slots_[i], text[i])) value_[i] = text[i];
  }
  Show(0);
}

LResult MaskEdit::WndProc(unsigned m, WParam wp, LParam lp) {
  if (slots_.empty()) return Edit::WndProc(m, wp, lp);
  if (m == msg::kKeyDown && wp == static_cast<WParam>(key::kDelete)) {
    int k = key::kDelete;
    if (on_key_down) on_key_down(k, ShiftState());
    // The handler swallows the key by setting it to 0.
    if (k == 0) return 0;
    int a = 0, b = 0;
    EditGetSelection(window_, &a, &b);
    // Without a selection, Delete clears the one position after the caret. Later characters do not
    // move up, since each belongs to its slot.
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
      // Backspace steps over literals: in "00/00" with the caret at 3 it clears slot 1 and puts
      // the caret there.
      const int i = NextSlot(a - 1, -1);
      if (i < 0) return 0;
      value_[static_cast<std::size_t>(i)] = '\0';
      Show(i);
      return 0;
    }
    if (static_cast<unsigned char>(c) < 0x20) return 0;
    // A caret standing before a literal is no obstacle: at 2 in "00/00" a typed digit goes to slot
    // 3. No slot left means that the field is full to the right, and the character is refused.
    const int i = NextSlot(a, 1);
    if (i < 0) {
      if (on_refused) on_refused();
      return 0;
    }
    const Slot& s = slots_[static_cast<std::size_t>(i)];
    if (!Accepts(s, c)) {
      // The literal the caret has just passed (a full field moves past it) is not passed again.
      if (a > 0 && !slots_[static_cast<std::size_t>(a - 1)].mask && slots_[static_cast<std::size_t>(a - 1)].literal == c)
        return 0;
      // The next literal typed: the caret goes past it, the positions before it stay blank
      // (a selection typed over is cleared first).
      for (int k = a; k < static_cast<int>(slots_.size()); ++k) {
        // Passes over input slots to the first literal and looks no further. Typing '/' at
        // position 1 of "00/00" moves the caret to 3; any other character that does not fit is
        // refused.
        if (slots_[static_cast<std::size_t>(k)].mask) continue;
        if (slots_[static_cast<std::size_t>(k)].literal == c) {
          for (int j = a; j < b; ++j) value_[static_cast<std::size_t>(j)] = '\0';
          Show(k + 1);
          return 0;
        }
        break;
      }
      if (on_refused) on_refused();
      return 0;
    }
    // The selection has to be cleared before the new character is stored, as the slot may lie
    // inside it and would be wiped again.
    for (int k = a; k < b; ++k) value_[static_cast<std::size_t>(k)] = '\0';
    const auto u = static_cast<unsigned char>(c);
    if (s.casing > 0) c = static_cast<char>(std::toupper(u));
    if (s.casing < 0) c = static_cast<char>(std::tolower(u));
    value_[static_cast<std::size_t>(i)] = c;
    // Skips literals, so after the second digit of "00/00" the caret stands at 3. After the last
    // slot it goes to the end of the text.
    const int next = NextSlot(i + 1, 1);
    Show(next < 0 ? static_cast<int>(slots_.size()) : next);
    return 0;
  }
  return Edit::WndProc(m, wp, lp);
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

// At least 1, because VisibleLines and the mouse code divide by it.
int Memo::LineHeight() const { return std::max(1, gfx::GetFontMetrics(font_).height); }
int Memo::VisibleLines() const { return std::max(1, ClientRect().Height() / LineHeight()); }

// Counts characters without line breaks, unlike Text(), which adds two for each break. max_length
// is compared with this count.
int Memo::Length() const {
  int n = 0;
  for (const auto& l : lines_) n += static_cast<int>(l.size());
  return n;
}

void Memo::SetScrollBars(bool vertical, bool horizontal) {
  unsigned st = GetWindowStyle(window_) & ~(style::kVScroll | style::kHScroll);
  if (vertical) st |= style::kVScroll;
  if (horizontal) st |= style::kHScroll;
  // Only the two scroll bar bits are replaced; the control's other style bits are kept.
  window_style_ = (window_style_ & ~(style::kVScroll | style::kHScroll)) | (st & (style::kVScroll | style::kHScroll));
  SetWindowStyle(window_, st);
  UpdateScroll();
}

void Memo::UpdateScroll() {
  const int count = static_cast<int>(lines_.size());
  // The last page stays full: 10 lines with 4 visible allow a top line of 0 to 6. The bar gets max
  // 9 and page 4, which limits its position to the same 6.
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
  // The memo keeps at least one line, if only an empty one. Caret, painting and key code index
  // lines_[caret_line_] without a check and would read out of bounds otherwise.
  if (lines_.empty()) lines_.emplace_back();
  caret_line_ = caret_col_ = 0;
  top_ = 0;
  Changed();
}

void Memo::Add(std::string line) {
  // A single empty line counts as an empty memo, so the first Add replaces it instead of leaving a
  // blank line on top.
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

// x is the column and y the line. The line is limited first, because the column's limit is that
// line's length. Callers count on this and pass values outside the text.
void Memo::SetCaretPos(Point p) {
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
  // Scrolls just far enough: with room 100 and the caret at 150, left_ becomes 51 and the caret
  // stands at 99, the last visible column.
  if (x - left_ > room - 1) left_ = x - room + 1;
  if (x < left_) left_ = x;
  UpdateScroll();
}

void Memo::PaintBackground(gfx::Canvas& c) {
  const Rect r = ClientRect();
  c.FillRect(r, color_);
  c.SetFont(font_);
  c.SetTextColor(enabled() ? text_color : kGrayText);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  const int lh = LineHeight();
  // Text starts 2 pixels in and 1 down; the caret below and the mouse code use the same offsets.
  for (int i = top_, y = 1; i < static_cast<int>(lines_.size()) && y < r.bottom; ++i, y += lh)
    c.TextOut(2 - left_, y, lines_[static_cast<std::size_t>(i)]);
  if (Focused()) {
    const auto& line = lines_[static_cast<std::size_t>(caret_line_)];
    const int x = 2 - left_ + gfx::TextWidth(font_, std::string_view(line).substr(0, static_cast<std::size_t>(caret_col_)));
    const int y = 1 + (caret_line_ - top_) * lh;
    c.FillRect(Rect{x, y, x + 1, y + lh}, text_color);
  }
}

LResult Memo::WndProc(unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case msg::kSetFocus:
    case msg::kKillFocus:
      // The caret is painted only while the control has the focus, so both changes need a repaint.
      Invalidate();
      return CustomControl::WndProc(m, wp, lp);
    case msg::kLButtonDown: {
      const Point p = ParamPoint(lp);
      SetCaretPos(Point{0, top_ + (p.y - 1) / LineHeight()});
      const auto& line = lines_[static_cast<std::size_t>(caret_line_)];
      // Tries every caret position of the line, its end included, and takes the one nearest to the
      // click. On a tie the earlier position stays, as only a smaller distance replaces it.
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
      // Moves the view but not the caret, which may go out of sight until a key or click brings it
      // back.
      top_ = scroll::Moved(wp, top_, 1, VisibleLines());
      UpdateScroll();
      return 0;
    }
    case msg::kKeyDown: {
      skip_char_ = false;  // only this key's character is ever skipped
      int k = static_cast<int>(wp);
      if (on_key_down) on_key_down(k, ShiftState());
      if (k == 0) {
        skip_char_ = true;
        return 0;
      }
      // Keys that the memo does not want are offered to the form first. If the form takes one, the
      // character that follows must be skipped as well.
      if ((k == key::kReturn || k == key::kEscape || k == key::kTab) && !WantsKey(k)) {
        if (Form* f = GetForm(); f && f->DialogKey(k)) {
          skip_char_ = true;
          return 0;
        }
        // Escape and Tab need no skip, since kChar inserts no control characters; Enter's '\r'
        // would split the line.
        if (k != key::kReturn) return 0;
        skip_char_ = true;  // Enter is not text here
        return 0;
      }
      auto& line = lines_[static_cast<std::size_t>(caret_line_)];
      switch (k) {
        case key::kLeft:
          // A column far past any usual line is cut down to the line's length, so the caret lands
          // at the end of the previous line.
          if (caret_col_ > 0) --caret_col_;
          else if (caret_line_ > 0) SetCaretPos(Point{1 << 20, caret_line_ - 1});
          break;
        case key::kRight:
          if (caret_col_ < static_cast<int>(line.size())) ++caret_col_;
          else if (caret_line_ + 1 < static_cast<int>(lines_.size())) SetCaretPos(Point{0, caret_line_ + 1});
          break;
        // Moving to a shorter line cuts the column to its length; the old column is not
        // remembered.
        case key::kUp: SetCaretPos(Point{caret_col_, caret_line_ - 1}); break;
        case key::kDown: SetCaretPos(Point{caret_col_, caret_line_ + 1}); break;
        case key::kHome: caret_col_ = 0; break;
        case key::kEnd: caret_col_ = static_cast<int>(line.size()); break;
        case key::kDelete:
          if (read_only) break;
          if (caret_col_ < static_cast<int>(line.size())) {
            line.erase(static_cast<std::size_t>(caret_col_), 1);
          } else if (caret_line_ + 1 < static_cast<int>(lines_.size())) {
            line += lines_[static_cast<std::size_t>(caret_line_ + 1)];
            // At the end of a line, Delete joins the next line to it. Erasing a later element
            // leaves the reference line valid.
            lines_.erase(lines_.begin() + caret_line_ + 1);
          } else {
            // Nothing follows the caret, so on_change must not fire.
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
      if (c == 0 || read_only) return 0;
      auto& line = lines_[static_cast<std::size_t>(caret_line_)];
      if (c == '\b') {
        if (caret_col_ > 0) {
          line.erase(static_cast<std::size_t>(--caret_col_), 1);
        } else if (caret_line_ > 0) {
          // Has to be a copy, because the erase below removes the element that line refers to.
          // With "ab" above "cd" and the caret before the c, the result is "abcd" with the caret
          // at column 2.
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
        // A max_length of 0 means no limit. A line break adds nothing to Length(), yet it is
        // refused once the limit is reached.
        if (max_length && Length() >= max_length) return 0;
        std::string rest = line.substr(static_cast<std::size_t>(caret_col_));
        line.erase(static_cast<std::size_t>(caret_col_));
        // The insert may move the whole vector, so line must not be used after it.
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
      // Done before Changed, so that an on_change handler finds the caret and the scroll position
      // settled.
      KeepCaretVisible();
      Changed();
      return 0;
    }
    default:
      return CustomControl::WndProc(m, wp, lp);
  }
}

// ---- Spin edit ----

SpinEdit::SpinEdit(WinControl* parent) : CustomControl(parent) {
  color_ = gfx::kWhite;
  bounds_ = Rect{0, 0, 121, 22};
  window_style_ |= style::kClientEdge;
  SetWindowStyle(window_, GetWindowStyle(window_) | style::kClientEdge);
  ApplyBounds();
}

// Commits a value and drops text still being typed. The value is limited to the range, and min
// wins if max lies below it. An unchanged value still needs a repaint: typing 250 over 100 in a
// range of 0 to 100 gives 100 again, with no on_change, but the 250 must vanish.
void SpinEdit::SetValue(int v) {
  v = std::clamp(v, min, std::max(min, max));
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
  c.SetTextColor(enabled() ? text_color : kGrayText);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  Rect t{2, 0, r.right - 16, r.bottom};
  // typed_ holds an entry not yet committed; while it is empty, value_ is shown.
  const std::string text = typed_.empty() ? std::to_string(value_) : typed_;
  c.DrawText(t, text, gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine);
  if (Focused()) {
    const int x = 2 + c.TextWidth(text);
    c.FillRect(Rect{x, 3, x + 1, r.bottom - 3}, gfx::kBlack);
  }
  const int mid = r.Height() / 2;
  for (int half = 0; half < 2; ++half) {
    // The buttons take the right 15 pixels, split at half height; the mouse test in WndProc uses
    // the same bounds.
    const Rect b{r.right - 15, half ? mid : 0, r.right, half ? r.bottom : mid};
    c.FillRect(b, gfx::Rgb{212, 208, 200});
    Edge(c, b, true);
    const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    // Draws the arrow as rows 5, 3 and 1 pixels wide. The upper one is built from its base upwards
    // and the lower one downwards, so they point away from each other.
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
      // Steps from value_, the last committed value, not from text still being typed.
      if (p.x >= r.right - 15) SetValue(value_ + (p.y < r.Height() / 2 ? increment : -increment));
      return CustomControl::WndProc(m, wp, lp);
    }
    case msg::kSetFocus:
    case msg::kKillFocus:
      // Leaving the field commits the entry. A lone '-' is read as 0, which SetValue then limits
      // to the range.
      if (m == msg::kKillFocus && !typed_.empty()) SetValue(std::atoi(typed_.c_str()));
      Invalidate();
      return CustomControl::WndProc(m, wp, lp);
    case msg::kKeyDown: {
      skip_char_ = false;
      int k = static_cast<int>(wp);
      // The handler may replace the key, and the base class receives the replaced one.
      if (on_key_down) on_key_down(k, ShiftState());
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
      // A minus sign is taken only as the first character.
      if ((c >= '0' && c <= '9') || (c == '-' && typed_.empty())) {
        if (typed_.size() < 10) typed_.push_back(c);
      } else if (c == '\b') {
        // Backspace on a committed value starts an edit of it: 125 becomes the entry "12". This
        // also makes sure that pop_back has something to remove.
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

// ---- Rich text ----

namespace {
// Measuring and painting both take their font from here, so that the heights agree with what is
// drawn.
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

// Only measures, so a canvas on a 1 by 1 image will do. The width leaves out the 3 pixel margins
// that PaintBackground keeps on each side, and the wrapping flags match as well; otherwise lines
// would break elsewhere. An empty paragraph is measured as a space and so keeps the height of a
// line.
int RichText::Height(const Paragraph& p) const {
  gfx::Image scratch(1, 1);
  gfx::Canvas c(scratch);
  c.SetFont(ParagraphFont(p));
  Rect r{0, 0, std::max(1, ClientRect().Width() - 6), 0};
  c.DrawText(r, p.text.empty() ? std::string(" ") : p.text,
             gfx::text_flags::kWordBreak | gfx::text_flags::kCalcRect | gfx::text_flags::kNoPrefix);
  return r.Height();
}

int RichText::ContentHeight() const {
  // The 2 pixels are the gap above the first paragraph, where PaintBackground starts.
  int h = 2;
  for (const auto& p : paragraphs_) h += Height(p);
  return h;
}

void RichText::UpdateScroll() {
  const int page = std::max(1, ClientRect().Height());
  const int content = ContentHeight();
  // Scrolling is in pixels: content 300 high in a view of 100 scrolls from 0 to 200. The bar's max
  // 299 with page 100 gives the same limit.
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
    const int h = Height(p);
    // Paragraphs outside the view are not drawn, but their heights still count, because they place
    // the ones that follow.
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
      // A new width wraps the text differently, so the content height and the scroll limit have to
      // be worked out again.
      UpdateScroll();
      return CustomControl::WndProc(m, wp, lp);
    case msg::kVScroll: {
      // A page step is one line step short of the view, so that a strip of the old content stays
      // in sight.
      const int line = 13, page = std::max(1, ClientRect().Height() - line);
      scroll_ = scroll::Moved(wp, scroll_, line, page);
      UpdateScroll();
      return 0;
    }
    case msg::kKeyDown:
      // Keys are turned into scroll codes, so that the limits and the repaint are handled in one
      // place.
      if (wp == static_cast<WParam>(key::kDown)) return WndProc(msg::kVScroll, scroll::kLineDown, 0);
      if (wp == static_cast<WParam>(key::kUp)) return WndProc(msg::kVScroll, scroll::kLineUp, 0);
      if (wp == static_cast<WParam>(key::kPageDown)) return WndProc(msg::kVScroll, scroll::kPageDown, 0);
      if (wp == static_cast<WParam>(key::kPageUp)) return WndProc(msg::kVScroll, scroll::kPageUp, 0);
      return CustomControl::WndProc(m, wp, lp);
    default:
      return CustomControl::WndProc(m, wp, lp);
  }
}

}  // namespace plat::ui
