/*
 * Implements the edit field, list box, static text and push button as window procedures. State
 * that the window itself does not hold sits in one map per kind, keyed by WindowId, filled on
 * kCreate and erased on kDestroy. Input and setter messages change that state and call Repaint;
 * the drawing happens later, on kPaint, with colours the parent may override. Events go to the
 * parent as kCommand through Notify. AddControlClasses supplies the class entries that tie the
 * procedures to their names, and the free functions at the end mostly wrap the messages for
 * callers.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/ui/builtin.h"
#include "platform/ui/desktop_state.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/window.h"

namespace plat::ui {
namespace {

constexpr gfx::Rgb kFace{212, 208, 200};
constexpr gfx::Rgb kWindowBack{255, 255, 255};
constexpr gfx::Rgb kDialogBack{240, 240, 240};
constexpr gfx::Rgb kGrayText{128, 128, 128};
constexpr gfx::Rgb kHighlight{10, 36, 106};
constexpr gfx::Rgb kShadow{128, 128, 128};
constexpr gfx::Rgb kDark{64, 64, 64};
constexpr int kEditMaxDefault = 32767;

// The parent's handler runs before this returns and may destroy the control. After a call, a state
// reference such as EditState& may be dead, so callers notify last or check IsWindow before going
// on. A control without a parent notifies nobody.
void Notify(WindowId control, int code) {
  WindowId parent = GetParent(control);
  if (parent) SendMessage(parent, msg::kCommand, CommandParam(GetControlId(control), code), static_cast<LParam>(control));
}

// The parent gets the address of the local copy and may change it in place. The pointer holds only
// during the call; without a parent, or with one that ignores the query, the defaults come back
// unchanged.
ControlColors AskColors(WindowId control, unsigned query, ControlColors colors) {
  if (WindowId parent = GetParent(control))
    SendMessage(parent, query, reinterpret_cast<WParam>(&colors), static_cast<LParam>(control));
  return colors;
}

// Asks for no erase: the procedures here answer kEraseBackground with 1 and their painters fill
// the whole client area, which avoids a flash of background between the two.
void Repaint(WindowId w) { Invalidate(w, nullptr, false); }

// ---- Edit ----

struct EditState {
  gfx::Font font = DefaultControlFont();
  int margin_left = 1, margin_right = 1;
  // Both are byte offsets from 0 to the text's size, and equal values mean no selection. Anchor 5
  // with caret 2 selects bytes 2, 3 and 4, and the caret is the end that moves.
  int caret = 0, anchor = 0;  // the selection lies between them
  int scroll = 0;             // pixels of text left of the visible part
  int limit = kEditMaxDefault;
  bool focus = false;
  bool selecting = false;
  // -1 marks text set from outside, after which the caret goes to the start.
  int pending_caret = -1;  // where the caret goes when the edit itself sets its text
  char password_char = 0;  // 0: the style decides
};

// The map is never freed, so it is still there for windows destroyed during program exit.
// References to an entry survive the insertion of others but not the erasure of their own. Looking
// up with [] creates an entry for an unknown window, so it must not be used once a window may be
// gone.
std::unordered_map<WindowId, EditState>& Edits() {
  static auto* m = new std::unordered_map<WindowId, EditState>;
  return *m;
}

// What the field shows: the text, or one password character per character.
std::string ShownText(WindowId w) {
  std::string text = GetWindowText(w);
  // A character set by kEditSetPasswordChar wins over the style, which alone gives an asterisk.
  char shown = 0;
  if (const auto it = Edits().find(w); it != Edits().end()) shown = it->second.password_char;
  if (shown == 0 && (GetWindowStyle(w) & control_style::kEditPassword)) shown = '*';
  // The mask is as long as the real text, so caret and selection offsets fit both.
  if (shown != 0) text.assign(text.size(), shown);
  return text;
}

int SelStart(const EditState& e) { return std::min(e.caret, e.anchor); }
int SelEnd(const EditState& e) { return std::max(e.caret, e.anchor); }

// Gives the x offset of caret position n from the text's left edge; an n past the end measures the
// whole text.
int PrefixWidth(const EditState& e, const std::string& text, int n) {
  return gfx::TextWidth(e.font, std::string_view(text).substr(0, static_cast<std::size_t>(n)));
}

// The text's left edge in client pixels.
int TextLeft(WindowId w, const EditState& e, const std::string& text) {
  const Rect c = GetClientRect(w);
  const unsigned st = GetWindowStyle(w);
  const int room = c.Width() - e.margin_left - e.margin_right;
  const int width = gfx::TextWidth(e.font, text);
  // Alignment counts only while the text fits; longer text is placed by scroll alone. In a field
  // 100 wide with margins of 1, room is 98, so a text 40 wide starts at 30 when centred and at 59
  // when right aligned.
  if (width <= room) {
    if (st & control_style::kEditCenter) return e.margin_left + (room - width) / 2;
    if (st & control_style::kEditRight) return e.margin_left + room - width;
  }
  return e.margin_left - e.scroll;
}

// Scrolls by the least amount that shows the caret. To be called after the caret, the text or the
// shown characters change.
void KeepCaretVisible(WindowId w, EditState& e) {
  const std::string text = ShownText(w);
  const int room = std::max(1, GetClientRect(w).Width() - e.margin_left - e.margin_right);
  const int x = PrefixWidth(e, text, e.caret);
  // The caret itself takes one pixel. With room 98 and the caret at 150, scroll becomes 53 and the
  // caret stands in column 97, the last one.
  if (x - e.scroll > room - 1) e.scroll = x - room + 1;
  if (x < e.scroll) e.scroll = x;
  const int width = gfx::TextWidth(e.font, text);
  // Pulls the text back after it got shorter, so that no needless gap stays at the right: at width
  // 120 and room 98, scroll may be 23 at most.
  e.scroll = std::clamp(e.scroll, 0, std::max(0, width - room + 1));
}

// Finds the caret position nearest to x by measuring every prefix. A tie goes to the left one:
// with gaps at 10 and 18, x = 14 picks the first and 15 the second. An x beyond either end of the
// text gives 0 or its size.
int CharAt(WindowId w, const EditState& e, int x) {
  const std::string text = ShownText(w);
  const int left = TextLeft(w, e, text);
  int best = 0, best_d = 1 << 30;
  for (int i = 0; i <= static_cast<int>(text.size()); ++i) {
    const int d = std::abs(left + PrefixWidth(e, text, i) - x);
    if (d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

// Typing, Backspace and Delete all come through here; an empty replacement deletes the selection.
// The caret ends behind the inserted text with nothing selected.
void EditReplaceSelection(WindowId w, EditState& e, std::string_view with) {
  std::string text = GetWindowText(w);
  const int a = SelStart(e), b = SelEnd(e);
  // The selected bytes are about to go, so they count as free. With limit 10, 9 bytes of text and
  // 3 of them selected, room is 4: a longer insertion is cut to 4 bytes and the parent gets
  // kEditMaxText.
  const int room = e.limit - (static_cast<int>(text.size()) - (b - a));
  if (room <= 0 && !with.empty()) {
    Notify(w, notify::kEditMaxText);
    return;
  }
  const bool cut = static_cast<int>(with.size()) > room;
  if (cut) with = with.substr(0, static_cast<std::size_t>(std::max(room, 0)));
  if (a == b && with.empty()) return;
  text.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), with);
  const int caret = a + static_cast<int>(with.size());
  // Through the window text, keeping the caret where typing left it.
  e.pending_caret = caret;
  SetWindowText(w, text);
  // The text change has already notified the parent, which may have destroyed the field, so e is
  // not touched any more and the window is checked first.
  if (cut && IsWindow(w)) Notify(w, notify::kEditMaxText);
}

void PaintEdit(WindowId w) {
  PaintSession ps = BeginPaint(w);
  if (!ps.canvas) return;
  EditState& e = Edits()[w];
  gfx::Canvas& c = *ps.canvas;
  const unsigned st = GetWindowStyle(w);
  const bool enabled = detail::DrawnEnabled(w);
  ControlColors colors{enabled ? gfx::kBlack : kGrayText, (st & control_style::kEditReadOnly) ? kDialogBack : kWindowBack};
  colors = AskColors(w, msg::kCtlColorEdit, colors);
  const Rect client = GetClientRect(w);
  // Filled before the clip is narrowed, so the margins get the background too.
  c.FillRect(client, colors.background);
  const std::string text = ShownText(w);
  c.SetFont(e.font);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  const int height = c.Metrics().height;
  const int y = std::max(0, (client.Height() - height) / 2);
  const int left = TextLeft(w, e, text);
  Rect text_clip{e.margin_left, 0, client.Width() - e.margin_right, client.Height()};
  // Keeps scrolled text out of the margins and the drawing within the part being repainted.
  c.SetClipRect(text_clip.Intersect(ps.rect));
  c.SetTextColor(colors.text);
  c.TextOut(left, y, text);
  const int a = SelStart(e), b = SelEnd(e);
  // The selection shows only with the focus. Its part of the text is drawn a second time, in white
  // on the highlight, at the offset measured for the first selected byte.
  if (e.focus && a != b) {
    const int x0 = left + PrefixWidth(e, text, a), x1 = left + PrefixWidth(e, text, b);
    c.FillRect(Rect{x0, y, x1, y + height}, kHighlight);
    c.SetTextColor(gfx::kWhite);
    c.TextOut(x0, y, std::string_view(text).substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
  }
  if (e.focus) {
    const int x = left + PrefixWidth(e, text, e.caret);
    // The caret is a filled column one pixel wide, drawn last so that it stays visible on top of
    // the highlight.
    c.FillRect(Rect{x, y, x + 1, y + height}, colors.text);
  }
  EndPaint(w);
}

LResult EditProc(WindowId w, unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case msg::kCreate:
      Edits()[w] = EditState{};
      return 0;
    case msg::kDestroy:
      Edits().erase(w);
      return 0;
    case msg::kPaint:
      PaintEdit(w);
      return 0;
    case msg::kEraseBackground:
      return 1;
    case msg::kGetDlgCode:
      return dlg_code::kWantChars | dlg_code::kHasSetSel | dlg_code::kWantArrows;
    case msg::kSetText: {
      EditState& e = Edits()[w];
      const int size = static_cast<int>(GetWindowText(w).size());
      // The window already holds the new text here. An edit made by the field puts the caret where
      // pending_caret says, and the mark is cleared so that the next text set from outside starts
      // again at 0.
      if (e.pending_caret >= 0) {
        e.caret = e.anchor = std::min(e.pending_caret, size);
        e.pending_caret = -1;
      } else {
        e.caret = e.anchor = 0;
        e.scroll = 0;
      }
      KeepCaretVisible(w, e);
      Repaint(w);
      // Sent for text set by the program as well as for typing. A parent that sets the text from
      // its kEditChange handler is therefore called again from within it.
      Notify(w, notify::kEditChange);
      return 0;
    }
    case msg::kSetFont:
      // Copies the Font object, so the caller's need not outlive the call. A null wp keeps the
      // current font.
      if (wp) Edits()[w].font = *reinterpret_cast<const gfx::Font*>(wp);
      Repaint(w);
      return 0;
    case msg::kGetFont:
      // Points into the state entry, so it is valid only until the window is destroyed.
      return reinterpret_cast<LResult>(&Edits()[w].font);
    case msg::kEditGetSel: {
      const EditState& e = Edits()[w];
      // Start goes in the low word and end in the high one: a selection from 2 to 5 gives
      // 0x00050002, which EditGetSelection takes apart.
      return static_cast<LResult>(SelStart(e) | (SelEnd(e) << 16));
    }
    case msg::kEditSetSel: {
      EditState& e = Edits()[w];
      const int size = static_cast<int>(GetWindowText(w).size());
      int a = static_cast<int>(static_cast<std::intptr_t>(wp)), b = static_cast<int>(lp);
      // An end that is negative or too large means the end of the text: in 10 bytes, 3 and -1 put
      // the anchor at 3 and the caret at 10. A start behind the end is kept as it is and gives a
      // selection with the caret on its left.
      if (a < 0) a = b = std::min(e.caret, size);  // a negative start drops the selection
      else if (b < 0 || b > size) b = size;
      a = std::clamp(a, 0, size);
      e.anchor = a;
      e.caret = b;
      KeepCaretVisible(w, e);
      Repaint(w);
      return 0;
    }
    case msg::kEditLimitText:
      // 0 restores the default. The limit binds what EditReplaceSelection inserts; text set
      // through the window is not cut.
      Edits()[w].limit = wp == 0 ? kEditMaxDefault : static_cast<int>(wp);
      return 0;
    case msg::kEditSetPasswordChar:
      Edits()[w].password_char = static_cast<char>(wp);
      KeepCaretVisible(w, Edits()[w]);
      Repaint(w);
      return 0;
    case msg::kEditSetMargins: {
      EditState& e = Edits()[w];
      e.margin_left = static_cast<int>(lp & 0xFFFF);
      e.margin_right = static_cast<int>((lp >> 16) & 0xFFFF);
      Repaint(w);
      return 0;
    }
    case msg::kSetFocus: {
      EditState& e = Edits()[w];
      e.focus = true;
      Repaint(w);
      Notify(w, notify::kEditSetFocus);
      return 0;
    }
    case msg::kKillFocus: {
      EditState& e = Edits()[w];
      e.focus = false;
      e.selecting = false;
      Repaint(w);
      Notify(w, notify::kEditKillFocus);
      return 0;
    }
    case msg::kEnable:
      Repaint(w);
      return 0;
    case msg::kLButtonDown: {
      if (GetFocus() != w) SetFocus(w);
      // Moving the focus runs other handlers, which may destroy this field or send the focus
      // elsewhere. The check comes before Edits()[w], which would make a new entry for a dead
      // window.
      if (!IsWindow(w) || GetFocus() != w) return 0;
      EditState& e = Edits()[w];
      if (detail::S().press_after_double) {
        // The third press of a triple click selects the whole text, as the double click before
        // it did, also where that double click opened this field: what is typed next replaces it.
        e.anchor = 0;
        e.caret = static_cast<int>(GetWindowText(w).size());
        KeepCaretVisible(w, e);
        Repaint(w);
        return 0;
      }
      e.caret = CharAt(w, e, ParamPoint(lp).x);
      // With Shift the old anchor stays, so the press extends the selection instead of starting a
      // new one.
      if (!(wp & mouse_flags::kShift)) e.anchor = e.caret;
      e.selecting = true;
      // The capture keeps mouse moves coming when the pointer leaves the field; CharAt then yields
      // positions beyond the edge and KeepCaretVisible scrolls to them.
      SetCapture(w);
      KeepCaretVisible(w, e);
      Repaint(w);
      return 0;
    }
    case msg::kLButtonDblClk: {
      // Takes the whole text, not a word. selecting is not set, so moving the mouse before the
      // release does not shrink the selection.
      EditState& e = Edits()[w];
      e.anchor = 0;
      e.caret = static_cast<int>(GetWindowText(w).size());
      Repaint(w);
      return 0;
    }
    case msg::kMouseMove: {
      EditState& e = Edits()[w];
      if (!e.selecting) return 0;
      e.caret = CharAt(w, e, ParamPoint(lp).x);
      KeepCaretVisible(w, e);
      Repaint(w);
      return 0;
    }
    case msg::kLButtonUp:
    case msg::kCancelMode:
      // A cancelled drag ends like a released one and keeps what was selected so far. The capture
      // is let go only if this field has it.
      Edits()[w].selecting = false;
      if (GetCapture() == w) ReleaseCapture();
      return 0;
    case msg::kKeyDown: {
      EditState& e = Edits()[w];
      const int size = static_cast<int>(GetWindowText(w).size());
      const bool shift = IsKeyDown(key::kShift);
      int caret = e.caret;
      switch (static_cast<int>(wp)) {
        // Without Shift, an arrow key first collapses a selection to the side it points to: from a
        // selection of 2 to 5, Left goes to 2 and Right to 5.
        case key::kLeft: caret = (!shift && e.caret != e.anchor) ? SelStart(e) : std::max(0, caret - 1); break;
        case key::kRight: caret = (!shift && e.caret != e.anchor) ? SelEnd(e) : std::min(size, caret + 1); break;
        case key::kHome: caret = 0; break;
        case key::kEnd: caret = size; break;
        case key::kDelete:
          if (GetWindowStyle(w) & control_style::kEditReadOnly) return 0;
          if (e.caret == e.anchor) {
            if (e.caret >= size) return 0;
            // Selects the one byte after the caret and lets the common path remove it. With the
            // caret at 3, byte 3 goes and the caret stays at 3.
            e.anchor = e.caret + 1;
          }
          EditReplaceSelection(w, e, {});
          return 0;
        case 'A':
          if (IsKeyDown(key::kControl)) {
            e.anchor = 0;
            e.caret = size;
            Repaint(w);
          }
          return 0;
        default: return 0;
      }
      e.caret = caret;
      if (!shift) e.anchor = caret;
      KeepCaretVisible(w, e);
      Repaint(w);
      return 0;
    }
    case msg::kChar: {
      EditState& e = Edits()[w];
      if (GetWindowStyle(w) & control_style::kEditReadOnly) return 0;
      const auto c = static_cast<unsigned char>(wp);
      if (c == '\b') {
        if (e.caret == e.anchor) {
          if (e.caret == 0) return 0;
          // The mirror of Delete: selects the byte before the caret, and the caret ends up where
          // that byte began.
          e.anchor = e.caret - 1;
        }
        EditReplaceSelection(w, e, {});
        return 0;
      }
      // Drops control characters, among them Tab, Enter and those that Ctrl with a letter
      // produces. The unsigned type matters: as a signed char, bytes from 0x80 up would be
      // negative and be dropped as well.
      if (c < 0x20 || c == 0x7F) return 0;
      const char ch = static_cast<char>(c);
      EditReplaceSelection(w, e, std::string_view(&ch, 1));
      return 0;
    }
    default:
      return DefaultWindowProc(w, m, wp, lp);
  }
}

// ---- List box ----

struct ListState {
  gfx::Font font = DefaultControlFont();
  std::vector<std::string> items;
  int sel = -1;
  // Index of the first row shown. Handlers may set it out of range as long as UpdateListScroll
  // follows.
  int top = 0;
  bool focus = false;
  bool pressing = false;
};

std::unordered_map<WindowId, ListState>& Lists() {
  static auto* m = new std::unordered_map<WindowId, ListState>;
  return *m;
}

// Never 0, because rows are found by dividing by it.
int ItemHeight(const ListState& l) { return std::max(1, gfx::GetFontMetrics(l.font).height); }
// Counts whole rows, at least one: a height of 100 with rows of 13 gives 7, though PaintList also
// draws the part of an eighth.
int VisibleRows(WindowId w, const ListState& l) { return std::max(1, GetClientRect(w).Height() / ItemHeight(l)); }

// Brings top back into range and matches the bar to it. Must follow any change of items, size,
// font or top. With 20 items and 7 rows, top can be 13 at most; a list that fits has top 0.
void UpdateListScroll(WindowId w, ListState& l) {
  const int count = static_cast<int>(l.items.size());
  const int rows = VisibleRows(w, l);
  l.top = std::clamp(l.top, 0, std::max(0, count - rows));
  if (GetWindowStyle(w) & style::kVScroll)
    SetScrollInfo(w, ScrollBarKind::Vertical, ScrollInfo{0, std::max(0, count - 1), rows, l.top, 0});
}

// Scrolls just far enough to show the row: with top 0 and 7 rows, index 9 makes top 3, so rows 3
// to 9 are visible.
void ListShow(WindowId w, ListState& l, int index) {
  const int rows = VisibleRows(w, l);
  if (index < l.top) l.top = index;
  if (index >= l.top + rows) l.top = index - rows + 1;
  UpdateListScroll(w, l);
}

// Clamps the index, so keys and drags may overshoot freely; an empty list is left alone. Only a
// real change made by the user notifies the parent, and that comes last because the handler may
// destroy the list and with it l.
void ListSelect(WindowId w, int index, bool by_user) {
  ListState& l = Lists()[w];
  const int count = static_cast<int>(l.items.size());
  if (count == 0) return;
  index = std::clamp(index, 0, count - 1);
  if (index != l.sel) {
    l.sel = index;
    ListShow(w, l, index);
    Repaint(w);
    if (by_user && (GetWindowStyle(w) & control_style::kListBoxNotify)) Notify(w, notify::kListBoxSelChange);
  } else {
    ListShow(w, l, index);
    Repaint(w);
  }
}

void PaintList(WindowId w) {
  PaintSession ps = BeginPaint(w);
  if (!ps.canvas) return;
  ListState& l = Lists()[w];
  gfx::Canvas& c = *ps.canvas;
  ControlColors colors{detail::DrawnEnabled(w) ? gfx::kBlack : kGrayText, kWindowBack};
  colors = AskColors(w, msg::kCtlColorListBox, colors);
  const Rect client = GetClientRect(w);
  c.FillRect(client, colors.background);
  c.SetFont(l.font);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  const int ih = ItemHeight(l);
  // Runs until y leaves the client area, so a row cut off at the bottom is still drawn.
  for (int i = l.top, y = 0; i < static_cast<int>(l.items.size()) && y < client.Height(); ++i, y += ih) {
    Rect r{0, y, client.Width(), y + ih};
    if (i == l.sel) {
      c.FillRect(r, kHighlight);
      c.SetTextColor(gfx::kWhite);
    } else {
      c.SetTextColor(colors.text);
    }
    c.TextOut(2, y, l.items[static_cast<std::size_t>(i)]);
    if (i == l.sel && l.focus) {
      c.SetPen(gfx::Pen{gfx::PenStyle::Dot, 1, gfx::kWhite});
      c.SetBrush(gfx::Brush::Hollow());
      c.Rectangle(r);
    }
  }
  EndPaint(w);
}

LResult ListProc(WindowId w, unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case msg::kCreate:
      Lists()[w] = ListState{};
      UpdateListScroll(w, Lists()[w]);
      return 0;
    case msg::kDestroy:
      Lists().erase(w);
      return 0;
    case msg::kPaint:
      PaintList(w);
      return 0;
    case msg::kEraseBackground:
      return 1;
    case msg::kSize:
      UpdateListScroll(w, Lists()[w]);
      Repaint(w);
      return 0;
    case msg::kGetDlgCode:
      return dlg_code::kWantArrows | dlg_code::kWantChars;
    case msg::kSetFont:
      if (wp) Lists()[w].font = *reinterpret_cast<const gfx::Font*>(wp);
      // Another font changes the row height, and with it the number of rows and the furthest top.
      UpdateListScroll(w, Lists()[w]);
      Repaint(w);
      return 0;
    case msg::kGetFont:
      return reinterpret_cast<LResult>(&Lists()[w].font);
    case msg::kListBoxAddString: {
      ListState& l = Lists()[w];
      // The list keeps its own copy and treats a null pointer as an empty text. Items stay in the
      // order they were added, so the result is the new item's index.
      l.items.emplace_back(lp ? reinterpret_cast<const char*>(lp) : "");
      UpdateListScroll(w, l);
      Repaint(w);
      return static_cast<LResult>(l.items.size() - 1);
    }
    case msg::kListBoxDeleteString: {
      ListState& l = Lists()[w];
      // A negative index becomes a huge unsigned value and fails the same range test.
      const auto i = static_cast<std::size_t>(wp);
      if (i >= l.items.size()) return -1;
      l.items.erase(l.items.begin() + static_cast<std::ptrdiff_t>(i));
      // Keeps the selection on the same item: with 5 selected, deleting 2 makes it 4, while
      // deleting 5 clears it. The parent is not notified.
      if (l.sel == static_cast<int>(i)) l.sel = -1;
      else if (l.sel > static_cast<int>(i)) --l.sel;
      UpdateListScroll(w, l);
      Repaint(w);
      return static_cast<LResult>(l.items.size());
    }
    case msg::kListBoxResetContent: {
      ListState& l = Lists()[w];
      l.items.clear();
      l.sel = -1;
      l.top = 0;
      UpdateListScroll(w, l);
      Repaint(w);
      return 0;
    }
    case msg::kListBoxSetCurSel: {
      const int i = static_cast<int>(static_cast<std::intptr_t>(wp));
      ListState& l = Lists()[w];
      // Any index out of range clears the selection, but only -1, the regular way to clear it,
      // counts as success.
      if (i < 0 || i >= static_cast<int>(l.items.size())) {
        l.sel = -1;
        Repaint(w);
        return i == -1 ? 0 : -1;
      }
      ListSelect(w, i, false);
      return i;
    }
    case msg::kListBoxGetCurSel: return Lists()[w].sel;
    case msg::kListBoxGetCount: return static_cast<LResult>(Lists()[w].items.size());
    case msg::kListBoxGetTopIndex: return Lists()[w].top;
    case msg::kListBoxSetTopIndex: {
      ListState& l = Lists()[w];
      l.top = static_cast<int>(wp);
      UpdateListScroll(w, l);
      Repaint(w);
      return 0;
    }
    case msg::kSetFocus:
      Lists()[w].focus = true;
      Repaint(w);
      if (GetWindowStyle(w) & control_style::kListBoxNotify) Notify(w, notify::kListBoxSetFocus);
      return 0;
    case msg::kKillFocus:
      Lists()[w].focus = false;
      Repaint(w);
      if (GetWindowStyle(w) & control_style::kListBoxNotify) Notify(w, notify::kListBoxKillFocus);
      return 0;
    case msg::kLButtonDown:
    case msg::kMouseMove: {
      ListState& l = Lists()[w];
      if (m == msg::kLButtonDown) {
        if (GetFocus() != w) SetFocus(w);
        // Handlers run by SetFocus may have destroyed the list. In that case l refers to an erased
        // entry, so it is not used before this check.
        if (!IsWindow(w)) return 0;
        l.pressing = true;
        SetCapture(w);
      } else if (!l.pressing) {
        return 0;
      }
      const int y = ParamPoint(lp).y;
      const int count = static_cast<int>(l.items.size());
      // A press below the last item keeps the selection, yet pressing is already set, so dragging
      // from there onto an item selects it. Later moves below the end are clamped to the last item
      // by ListSelect.
      if (m == msg::kLButtonDown && (y < 0 || l.top + y / ItemHeight(l) >= count)) return 0;
      // A pointer above the list means the row before top, which scrolls up by one. Plain division
      // would not do: -5 / 13 rounds to 0.
      const int row = y < 0 ? -1 : y / ItemHeight(l);
      ListSelect(w, l.top + row, true);
      return 0;
    }
    case msg::kLButtonUp:
    case msg::kCancelMode:
      Lists()[w].pressing = false;
      if (GetCapture() == w) ReleaseCapture();
      return 0;
    case msg::kLButtonDblClk:
      if (GetWindowStyle(w) & control_style::kListBoxNotify) Notify(w, notify::kListBoxDblClk);
      return 0;
    case msg::kKeyDown: {
      ListState& l = Lists()[w];
      const int rows = VisibleRows(w, l);
      const int count = static_cast<int>(l.items.size());
      int sel = l.sel < 0 ? 0 : l.sel;
      switch (static_cast<int>(wp)) {
        // With nothing selected, Up and Down both pick the first item.
        case key::kUp: sel = l.sel < 0 ? 0 : sel - 1; break;
        case key::kDown: sel = l.sel < 0 ? 0 : sel + 1; break;
        // Pages by one row less than is visible: with 7 rows, Page Down goes from item 0 to item
        // 6.
        case key::kPageUp: sel -= rows - 1; break;
        case key::kPageDown: sel += rows - 1; break;
        case key::kHome: sel = 0; break;
        case key::kEnd: sel = count - 1; break;
        default: return 0;
      }
      ListSelect(w, sel, true);
      return 0;
    }
    case msg::kMouseWheel: {
      ListState& l = Lists()[w];
      // The high word is signed, hence the cast: 0xFF88 is -120, one notch towards the user, and
      // moves top down by three rows. A turn of less than 120 rounds to no notch. The selection
      // stays where it is.
      const int notches = static_cast<std::int16_t>((wp >> 16) & 0xFFFF) / 120;
      l.top -= 3 * notches;
      UpdateListScroll(w, l);
      Repaint(w);
      return 0;
    }
    case msg::kVScroll: {
      ListState& l = Lists()[w];
      const int rows = VisibleRows(w, l);
      const int pos = static_cast<int>((wp >> 16) & 0xFFFF);
      // These targets may lie out of range, since UpdateListScroll clamps them. For kBottom, top
      // is set to the item count and ends at count minus rows.
      switch (static_cast<int>(wp & 0xFFFF)) {
        case scroll::kLineUp: --l.top; break;
        case scroll::kLineDown: ++l.top; break;
        case scroll::kPageUp: l.top -= rows; break;
        case scroll::kPageDown: l.top += rows; break;
        case scroll::kThumbTrack:
        case scroll::kThumbPosition: l.top = pos; break;
        case scroll::kTop: l.top = 0; break;
        case scroll::kBottom: l.top = static_cast<int>(l.items.size()); break;
        default: return 0;
      }
      UpdateListScroll(w, l);
      Repaint(w);
      return 0;
    }
    case msg::kEnable:
      Repaint(w);
      return 0;
    default:
      return DefaultWindowProc(w, m, wp, lp);
  }
}

// ---- Static ----

struct StaticState {
  gfx::Font font = DefaultControlFont();
};

std::unordered_map<WindowId, StaticState>& Statics() {
  static auto* m = new std::unordered_map<WindowId, StaticState>;
  return *m;
}

LResult StaticProc(WindowId w, unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case msg::kCreate:
      Statics()[w] = StaticState{};
      return 0;
    case msg::kDestroy:
      Statics().erase(w);
      return 0;
    case msg::kSetText:
    // Nothing is stored: the painter reads the text and the enabled state afresh from the window.
    case msg::kEnable:
      Repaint(w);
      return 0;
    case msg::kSetFont:
      if (wp) Statics()[w].font = *reinterpret_cast<const gfx::Font*>(wp);
      Repaint(w);
      return 0;
    case msg::kGetFont:
      return reinterpret_cast<LResult>(&Statics()[w].font);
    case msg::kEraseBackground:
      return 1;
    case msg::kPaint: {
      PaintSession ps = BeginPaint(w);
      if (!ps.canvas) return 0;
      gfx::Canvas& c = *ps.canvas;
      ControlColors colors{detail::DrawnEnabled(w) ? gfx::kBlack : kGrayText, kDialogBack};
      colors = AskColors(w, msg::kCtlColorStatic, colors);
      Rect r = GetClientRect(w);
      c.FillRect(r, colors.background);
      c.SetFont(Statics()[w].font);
      c.SetTextColor(colors.text);
      c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
      const unsigned st = GetWindowStyle(w);
      // Long text wraps at words; without a centre or right style it is left aligned.
      unsigned flags = gfx::text_flags::kWordBreak;
      if (st & control_style::kStaticCenter) flags |= gfx::text_flags::kCenter;
      else if (st & control_style::kStaticRight) flags |= gfx::text_flags::kRight;
      c.DrawText(r, GetWindowText(w), flags);
      EndPaint(w);
      return 0;
    }
    default:
      return DefaultWindowProc(w, m, wp, lp);
  }
}

// ---- Button ----

struct ButtonState {
  gfx::Font font = DefaultControlFont();
  // Differs from tracking in two cases: a mouse press dragged off the button is tracked but not
  // drawn pressed, and the space key presses without tracking.
  bool pressed = false;  // drawn pushed in
  bool tracking = false;  // the mouse holds it
  bool focus = false;
};

std::unordered_map<WindowId, ButtonState>& Buttons() {
  static auto* m = new std::unordered_map<WindowId, ButtonState>;
  return *m;
}

void PaintButton(WindowId w) {
  PaintSession ps = BeginPaint(w);
  if (!ps.canvas) return;
  ButtonState& b = Buttons()[w];
  gfx::Canvas& c = *ps.canvas;
  const bool def = (GetWindowStyle(w) & control_style::kDefPushButton) != 0;
  const bool enabled = detail::DrawnEnabled(w);
  ControlColors colors{enabled ? gfx::kBlack : kGrayText, kFace};
  colors = AskColors(w, msg::kCtlColorButton, colors);
  Rect r = GetClientRect(w);
  c.FillRect(r, colors.background);
  // The default or focused button gets a black outline, and r shrinks by a pixel so that the bevel
  // and text fit inside it.
  if (def || b.focus) {
    c.SetPen(gfx::Pen{gfx::PenStyle::Solid, 1, gfx::kBlack});
    c.SetBrush(gfx::Brush::Hollow());
    c.Rectangle(r);
    r = Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  auto line = [&](Rect k, gfx::Rgb col) { c.FillRect(k, col); };
  if (b.pressed) {
    line(Rect{r.left, r.top, r.right, r.top + 1}, kShadow);
    line(Rect{r.left, r.top, r.left + 1, r.bottom}, kShadow);
    line(Rect{r.left, r.bottom - 1, r.right, r.bottom}, kShadow);
    line(Rect{r.right - 1, r.top, r.right, r.bottom}, kShadow);
  } else {
    line(Rect{r.left, r.top, r.right, r.top + 1}, gfx::kWhite);
    line(Rect{r.left, r.top, r.left + 1, r.bottom}, gfx::kWhite);
    // The dark edges come after the white ones and so take the two corners they share.
    line(Rect{r.left, r.bottom - 1, r.right, r.bottom}, kDark);
    line(Rect{r.right - 1, r.top, r.right, r.bottom}, kDark);
    line(Rect{r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, kShadow);
    line(Rect{r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, kShadow);
  }
  c.SetFont(b.font);
  c.SetTextColor(colors.text);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  Rect text = b.pressed ? r.Offset(1, 1) : r;
  c.DrawText(text, GetWindowText(w), gfx::text_flags::kCenter | gfx::text_flags::kVCenter | gfx::text_flags::kSingleLine);
  if (b.focus) {
    c.SetPen(gfx::Pen{gfx::PenStyle::Dot, 1, gfx::kBlack});
    c.SetBrush(gfx::Brush::Hollow());
    c.Rectangle(Rect{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
  }
  EndPaint(w);
}

void SetPressed(WindowId w, bool pressed) {
  ButtonState& b = Buttons()[w];
  // Mouse moves during a press call this constantly, so an unchanged state must not repaint.
  if (b.pressed == pressed) return;
  b.pressed = pressed;
  Repaint(w);
}

LResult ButtonProc(WindowId w, unsigned m, WParam wp, LParam lp) {
  switch (m) {
    case msg::kCreate:
      Buttons()[w] = ButtonState{};
      return 0;
    case msg::kDestroy:
      Buttons().erase(w);
      return 0;
    case msg::kPaint:
      PaintButton(w);
      return 0;
    case msg::kEraseBackground:
      return 1;
    case msg::kSetText:
    case msg::kEnable:
      Repaint(w);
      return 0;
    case msg::kSetFont:
      if (wp) Buttons()[w].font = *reinterpret_cast<const gfx::Font*>(wp);
      Repaint(w);
      return 0;
    case msg::kGetFont:
      return reinterpret_cast<LResult>(&Buttons()[w].font);
    case msg::kGetDlgCode:
      // Tells a dialog whether this is currently its default button; the answer follows the style
      // bit.
      return dlg_code::kButton | ((GetWindowStyle(w) & control_style::kDefPushButton) ? dlg_code::kDefPushButton
                                                                                        : dlg_code::kUndefPushButton);
    case msg::kButtonSetStyle:
      SetWindowStyle(w, (GetWindowStyle(w) & 0xFFFF) | (static_cast<unsigned>(wp) & 0xFFFF0000u));
      Repaint(w);
      return 0;
    case msg::kButtonClick:
      Notify(w, notify::kButtonClicked);
      return 0;
    case msg::kSetFocus:
      Buttons()[w].focus = true;
      Repaint(w);
      return 0;
    case msg::kKillFocus: {
      // Losing the focus abandons a press halfway: a later release of the mouse finds tracking
      // false, one of the space key finds pressed false, and neither clicks.
      ButtonState& b = Buttons()[w];
      b.focus = false;
      b.tracking = false;
      b.pressed = false;
      if (GetCapture() == w) ReleaseCapture();
      Repaint(w);
      return 0;
    }
    case msg::kLButtonDown:
    // The second press of a double click counts as a press of its own, so fast clicking loses
    // none.
    case msg::kLButtonDblClk:
      if (GetFocus() != w) SetFocus(w);
      // SetFocus runs other handlers that may destroy the button, and Buttons()[w] would then make
      // a stray entry.
      if (!IsWindow(w)) return 0;
      Buttons()[w].tracking = true;
      SetCapture(w);
      SetPressed(w, true);
      return 0;
    case msg::kMouseMove:
      // Dragging off the button lets it pop up and returning pushes it in again, while tracking
      // goes on until the release.
      if (Buttons()[w].tracking) SetPressed(w, GetClientRect(w).Contains(ParamPoint(lp)));
      return 0;
    case msg::kLButtonUp: {
      ButtonState& b = Buttons()[w];
      if (!b.tracking) return 0;
      b.tracking = false;
      // A release outside the button clicks nothing. State and capture are settled before the
      // notification, because the parent's handler may destroy the button or open another window.
      const bool inside = GetClientRect(w).Contains(ParamPoint(lp));
      SetPressed(w, false);
      if (GetCapture() == w) ReleaseCapture();
      if (inside) Notify(w, notify::kButtonClicked);
      return 0;
    }
    case msg::kCancelMode:
      Buttons()[w].tracking = false;
      SetPressed(w, false);
      if (GetCapture() == w) ReleaseCapture();
      return 0;
    case msg::kKeyDown:
      // Key repeat does no harm, as SetPressed ignores a state that is already set.
      if (wp == key::kSpace) SetPressed(w, true);
      return 0;
    case msg::kKeyUp:
      // The click comes on release of the key, and only if the press was not cancelled in between.
      if (wp == key::kSpace && Buttons()[w].pressed) {
        SetPressed(w, false);
        Notify(w, notify::kButtonClicked);
      }
      return 0;
    default:
      return DefaultWindowProc(w, m, wp, lp);
  }
}

}  // namespace

namespace detail {

// Appends to the caller's list. Edit fields and list boxes ask for double clicks, which their
// procedures handle as kLButtonDblClk; without that flag the second press comes as a plain one.
void AddControlClasses(std::vector<WindowClass>& out) {
  out.push_back(WindowClass{kEditClass, EditProc, class_style::kDoubleClicks, Cursor::Arrow, kWindowBack, 0});
  out.push_back(WindowClass{kListBoxClass, ListProc, class_style::kDoubleClicks, Cursor::Arrow, kWindowBack, 0});
  out.push_back(WindowClass{kStaticClass, StaticProc, 0, Cursor::Arrow, kDialogBack, 0});
  out.push_back(WindowClass{kButtonClass, ButtonProc, 0, Cursor::Arrow, kFace, 0});
}

}  // namespace detail

gfx::Font DefaultControlFont() { return gfx::MakeFont("MS Sans Serif", 8); }

// start becomes the anchor and end the caret. 0 and -1 select everything, and a negative start
// drops the selection; widening through intptr_t carries the sign across the unsigned parameter.
void EditSetSelection(WindowId edit, int start, int end) {
  SendMessage(edit, msg::kEditSetSel, static_cast<WParam>(static_cast<std::intptr_t>(start)), end);
}

void EditGetSelection(WindowId edit, int* start, int* end) {
  const LResult r = SendMessage(edit, msg::kEditGetSel);
  // Either pointer may be null. Each offset comes back in 16 bits, so values above 65535 do not
  // fit.
  if (start) *start = static_cast<int>(r & 0xFFFF);
  if (end) *end = static_cast<int>((r >> 16) & 0xFFFF);
}

void EditSetMargins(WindowId edit, int left, int right) {
  // Masking keeps a negative left margin from spilling into the right one's word. Margins of 3 and
  // 5 travel as 0x00050003.
  SendMessage(edit, msg::kEditSetMargins, 0, static_cast<LParam>((left & 0xFFFF) | ((right & 0xFFFF) << 16)));
}

void EditSetLimit(WindowId edit, int characters) {
  // Zero and negative limits both arrive as 0, which restores the default and does not block
  // input.
  SendMessage(edit, msg::kEditLimitText, static_cast<WParam>(std::max(0, characters)));
}

void EditSetPasswordChar(WindowId edit, char c) {
  // Goes through unsigned char so that characters from 0x80 up are not sign-extended. 0 hands the
  // choice back to the style.
  SendMessage(edit, msg::kEditSetPasswordChar, static_cast<WParam>(static_cast<unsigned char>(c)));
}

int ListBoxAddString(WindowId list, std::string_view text) {
  // A string_view need not end in a null character, while the handler reads up to one. The copy
  // lives until SendMessage returns, by when the list has made its own; text after an embedded
  // null is lost.
  const std::string copy(text);
  return static_cast<int>(SendMessage(list, msg::kListBoxAddString, 0, reinterpret_cast<LParam>(copy.c_str())));
}

void ListBoxClear(WindowId list) { SendMessage(list, msg::kListBoxResetContent); }
int ListBoxCount(WindowId list) { return static_cast<int>(SendMessage(list, msg::kListBoxGetCount)); }

std::string ListBoxText(WindowId list, int index) {
  // Reads the state directly instead of sending a message, with find so that an unknown window
  // gets no entry. A bad index gives an empty string, which looks the same as an empty item.
  auto it = Lists().find(list);
  if (it == Lists().end() || index < 0 || index >= static_cast<int>(it->second.items.size())) return {};
  return it->second.items[static_cast<std::size_t>(index)];
}

void ListBoxSetSelection(WindowId list, int index) {
  // -1 clears the selection. The parent is not notified of a selection made this way.
  SendMessage(list, msg::kListBoxSetCurSel, static_cast<WParam>(static_cast<std::intptr_t>(index)));
}

int ListBoxSelection(WindowId list) { return static_cast<int>(SendMessage(list, msg::kListBoxGetCurSel)); }

int ListBoxItemHeight(WindowId list) {
  auto it = Lists().find(list);
  // 0 means the window has no list state, so check it before dividing by it; for a real list it is
  // at least 1.
  return it == Lists().end() ? 0 : ItemHeight(it->second);
}

void SetControlFont(WindowId control, const gfx::Font& font) {
  // The handlers copy the font before SendMessage returns, so a temporary may be passed.
  SendMessage(control, msg::kSetFont, reinterpret_cast<WParam>(&font), 1);
}

}  // namespace plat::ui
