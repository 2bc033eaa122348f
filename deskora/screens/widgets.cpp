/*
 * Draws and runs buttons, check boxes, list boxes, knobs and step boxes. On each pass the caller
 * calls a widget's Run function (Knob_Draw for knobs), which repaints if a redraw is due, tests
 * the current input and returns the click, the step or, for lists, the focus. State kept between
 * passes lives in one record behind W(), indexed by the caller's ids; step boxes use the button
 * states, so both share one id range. Knobs use a dirty flag owned by the caller instead. A list
 * needs List_Setup and its texts before List_Run can show it.
 */
#include "deskora/screens/widgets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "deskora/engine/cursor.h"
#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/engine/tick_timers.h"
#include "deskora/model/files.h"
#include "deskora/model/system_config.h"
#include "deskora/toolkit/draw.h"
#include "deskora/toolkit/pan_knob.h"
#include "deskora/screens/screens.h"
#include "deskora/toolkit/skin_regions.h"
#include "platform/sys/paths.h"

namespace {

constexpr int kCodeLeftPress = 146;
constexpr int kCodeRightPress = 147;
constexpr int kCodeRelease = 150;
constexpr int kCodeLeftHeld = 151;
constexpr int kCodeRightHeld = 152;
constexpr int kCodeEnter = 125;
constexpr int kCodeEscape = 124;

// first is the item shown in the top row, rows the room in the box and visible the smaller of rows
// and count. thumb is the pixel offset at which the scroll thumb was last drawn, kept so that it
// can be erased there.
struct ListBox {
  int x = 0, y = 0, width = 0, height = 0;
  int row_height = 0, selection = 0, count = 0, selection_row = 0, visible = 0, rows = 0, first = 0,
      thumb = 0;
  int redraw = 0;
  int font = 0;
  int marks_mode = 0;
  int column_width = 0;
  std::array<int, kListItems> marks{};
  std::array<std::string, kListItems> texts;
  std::array<std::string, kListItems> shorts;
};

// A button state is 0 when idle, 1 while held down and 2 when a repaint is due. A check slot holds
// the click result of the last pass, or 2 to force a repaint. Both start at 0, so nothing is
// painted until it is invalidated.
struct Widgets {
  std::array<std::uint8_t, kButtonCount> buttons{};
  std::array<int, kCheckBoxSlots> checks{};
  std::array<ListBox, kListBoxes> lists;
};

Widgets& W() {
  static Widgets w;
  return w;
}

// An id out of range gives nullptr, which the list functions test first and turn into a call
// without effect.
ListBox* List(int n) { return n >= 0 && n < kListBoxes ? &W().lists[static_cast<std::size_t>(n)] : nullptr; }
bool ValidItem(int item) { return item >= 0 && item < kListItems; }

// A code of 0 means that no key is assigned, so it never matches, even when the current code is 0.
bool Any(int code, int c1, int c2, int c3) { return (c1 != 0 && code == c1) || (c2 != 0 && code == c2) || (c3 != 0 && code == c3); }

// The mouse strictly inside, for a code given by the caller.
bool MouseInside(int left, int top, int right, int bottom) {
  const int x = Mouse_GetX(), y = Mouse_GetY();
  return left < x && x < right && top < y && y < bottom;
}

void BlitPiece(const skin::Region& r, int dx, int dy) { Draw_Blit(r.x1, r.y1, r.x2, r.y2, dx, dy, kImageSkin); }

// Stretches a skin piece to w x h by its four corners (w/2 x h/2 each, the right and bottom
// ones taken from the piece's right and bottom edges, `shrink` pixels shorter).
void FourCorners(int px, int py, int pw, int ph, int x, int y, int w, int h, int shrink) {
  // An odd pixel goes to the right or bottom half: w 41 gives 20 + 21, and with shrink 2 it gives
  // 20 + 19. The left and top halves are not shortened.
  const int lw = w / 2, th = h / 2;
  const int rw = w - lw - shrink, bh = h - th - shrink;
  auto piece = [&](int sx, int sy, int cw, int ch, int dx, int dy) {
    if (cw <= 0 || ch <= 0) return;
    Draw_Blit(sx, sy, sx + cw - 1, sy + ch - 1, dx, dy, kImageSkin);
  };
  piece(px, py, lw, th, x, y);
  piece(px + pw - rw, py, rw, th, x + lw, y);
  piece(px, py + ph - bh, lw, bh, x, y + th);
  piece(px + pw - rw, py + ph - bh, rw, bh, x + lw, y + th);
}

// Keeps at most size - 1 characters, leaving out the place of the terminator.
void SetText(std::string& slot, std::string_view text, int size) {
  slot.assign(text.substr(0, std::min(text.size(), static_cast<std::size_t>(size - 1))));
  // Texts end at their first terminator, as in the fixed buffers they stand for.
  if (const auto z = slot.find('\0'); z != std::string::npos) slot.resize(z);
}

}  // namespace

// ---- Buttons ----

void Button_Draw(int x, int y, int w, int h, int style, bool pressed, std::string_view text, int icon) {
  // A style outside 0 to 3 gets the fifth face.
  std::size_t face = 4;
  if (style >= 0 && style <= 3) face = static_cast<std::size_t>(style);
  const skin::Region& piece = skin::kButtonFaces[face];
  // A pressed face moves one pixel right and down and is drawn two pixels shorter, so it stays
  // inside the area of the raised one.
  const int o = pressed ? 1 : 0;
  FourCorners(piece.x1, piece.y1, piece.Width(), piece.Height(), x + o, y + o, w, h, pressed ? 2 : 0);
  const int centre = x + w / 2 + o;
  const int cy = y + h / 2 - 1 + o;
  const int tx = centre + (icon >= 0 ? 7 : 0);
  // A text that is just this character is drawn as a symbol: a circle crossed by a slanting
  // stroke, each repeated at one-pixel offsets to thicken the line.
  if (text.size() == 1 && text[0] == kButtonSymbolChar) {
    for (int dy = 0; dy <= 1; ++dy)
      for (int dx = 0; dx <= 1; ++dx) Draw_Circle(tx + dx, cy + dy, 3, 25);
    for (int t = -1; t <= 1; ++t) Draw_Line(tx + 4 + t, cy - 5, tx - 7 + t, cy + 6, 25);
  } else {
    Draw_Text(tx, cy, kAlignCentre, 130, 25, kTransparent, text);
  }
  if (icon == 0 || icon == 1) {
    const skin::Region& r = icon == 0 ? skin::kIconConfirm : skin::kIconCancel;
    BlitPiece(r, centre - Draw_TextWidth(2, text) / 2 - 20, y + 7 + o);
  }
}

// Returns 1 in the pass where the click completes. A press inside paints the pressed face and sets
// state 1; the release sets state 2 and counts as the click, and the next call paints the raised
// face. One of the three key codes also clicks, without passing through the pressed state.
int Button_Run(int id, int x, int y, int w, int h, int style, std::string_view text, int code1, int code2,
               int code3) {
  if (id < 0 || id >= kButtonCount) return 0;
  std::uint8_t& state = W().buttons[static_cast<std::size_t>(id)];
  int icon = -1;
  if (code1 == kCodeEnter || code2 == kCodeEnter || code3 == kCodeEnter) icon = 0;
  // Escape is tested last and so wins over Enter when a button has both, but a text of one
  // character or none gets no cancel icon.
  if ((code1 == kCodeEscape || code2 == kCodeEscape || code3 == kCodeEscape) && text.size() > 1) icon = 1;
  const int face = style == 2 ? 0 : style;
  if (state == 2) {
    Button_Draw(x, y, w, h, face, false, text, icon);
    state = 0;
  }
  // An inactive button is still repainted when due, which is why this test comes after the
  // painting. It takes neither mouse nor key codes.
  if (style == kButtonInactive) return 0;
  const int code = InputEvent_GetCode();
  int clicked = 0;
  if (InputEvent_IsInRect(kCodeLeftPress, x, y, x + w, y + h)) {
    Button_Draw(x, y, w, h, face, true, text, icon);
    state = 1;
  }
  if (state == 1 && code == kCodeRelease) {
    state = 2;
    clicked = 1;
  }
  // Dragging off the button cancels the press. The release is tested before this, so a release
  // seen in the same pass still counts even if the mouse is already outside.
  if (state == 1) {
    const int mx = Mouse_GetX(), my = Mouse_GetY();
    if (mx < x || mx > x + w || my < y || my > y + h) state = 2;
  }
  if (Any(code, code1, code2, code3)) clicked = 1;
  return clicked;
}

void Button_Invalidate(int id) {
  if (id >= 0 && id < kButtonCount) W().buttons[static_cast<std::size_t>(id)] = 2;
}

// Also makes step boxes repaint, since they read the same states.
void Button_InvalidateAll() { W().buttons.fill(2); }

int Button_GetState(int id) { return id >= 0 && id < kButtonCount ? W().buttons[static_cast<std::size_t>(id)] : 0; }

// ---- Check boxes ----

void CheckBox_Draw(int x, int y, int state, std::string_view text, int font) {
  const skin::Region& box = state == 1 ? skin::kCheckTicked : state == 255 ? skin::kCheckDisabled : skin::kCheckClear;
  BlitPiece(box, x, y);
  Draw_Text(x + 20, y, kAlignLeft, font, state == 255 ? 4 : 25, kTransparent, text);
}

// Repaints only when the click result differs from the last pass. A click first shows the opposite
// state at once; the next pass without a click differs again and paints the state the caller now
// passes. If the caller refused the change, the box therefore falls back to its old look.
int CheckBox_Run(int slot, int x, int y, int state, std::string_view text, int font, int code1, int code2,
                 int code3) {
  if (slot < 0 || slot >= kCheckBoxSlots) return 0;
  int clicked = 0;
  if (state != 255) {
    // The sensitive area covers the box and its text plus 10 pixels, so a longer text makes it
    // wider.
    const int right = x + 13 + Draw_TextWidth(font, text) + 10;
    if (InputEvent_IsInRect(kCodeLeftPress, x, y, right, y + 13) || Any(InputEvent_GetCode(), code1, code2, code3))
      clicked = 1;
  }
  int& last = W().checks[static_cast<std::size_t>(slot)];
  if (clicked != last) {
    const int shown = clicked && state != 255 ? (state == 0 ? 1 : 0) : state;
    CheckBox_Draw(x, y, shown, text, font);
    last = clicked;
  }
  return clicked;
}

// Returns the value after a possible flip, not the click. Any nonzero value flips to 0, except
// 255, which is disabled and cannot be clicked.
int CheckBox_RunBound(int slot, int x, int y, std::uint8_t* value, std::string_view text, int font, int code1,
                      int code2, int code3) {
  if (value == nullptr) return 0;
  if (CheckBox_Run(slot, x, y, *value, text, font, code1, code2, code3)) *value = *value == 0 ? 1 : 0;
  return *value;
}

// A click result is 0 or 1, so 2 differs from both and forces the next run to paint.
void CheckBox_InvalidateAll() { W().checks.fill(2); }

// ---- List boxes ----

void List_Setup(int n, int x, int y, int selection, int count, int rows, int row_height, int width, int font,
                int marks_mode, int column_width) {
  ListBox* l = List(n);
  // A count that does not fit leaves the list as it was, including its old contents.
  if (l == nullptr || count > kListItems || count < 0) return;
  l->x = x;
  l->y = y;
  l->width = width;
  l->row_height = row_height;
  l->rows = rows;
  // Two pixels of border above the rows and two below: 8 rows of 16 make 132.
  l->height = rows * row_height + 4;
  l->selection = selection >= kListItems || selection < 0 ? 0 : selection;
  l->count = count;
  l->visible = std::min(rows, count);
  l->first = 0;
  l->selection_row = l->selection;
  l->redraw = 1;
  l->font = font;
  l->marks_mode = marks_mode;
  l->column_width = column_width;
  // Only the first count items are cleared. The frame is painted right away, but the rows wait for
  // the next List_Run, so the texts can be filled in between.
  for (int i = 0; i < count; ++i) {
    l->marks[static_cast<std::size_t>(i)] = 0;
    l->texts[static_cast<std::size_t>(i)].clear();
    l->shorts[static_cast<std::size_t>(i)].clear();
  }
  List_DrawFrame(n);
}

// Stores the text without asking for a repaint; call List_Redraw once the items are set. The item
// need not be below count yet.
void List_SetItemText(int kind, int n, int item, std::string_view text) {
  ListBox* l = List(n);
  if (l == nullptr || !ValidItem(item)) return;
  if (kind == kListItemText) SetText(l->texts[static_cast<std::size_t>(item)], text, kListTextSize);
  if (kind == kListShortText) SetText(l->shorts[static_cast<std::size_t>(item)], text, kListShortSize);
}

std::string List_GetItemText(int kind, int n, int item) {
  const ListBox* l = List(n);
  if (l == nullptr || !ValidItem(item)) return {};
  if (kind == kListItemText) return l->texts[static_cast<std::size_t>(item)];
  if (kind == kListShortText) return l->shorts[static_cast<std::size_t>(item)];
  return {};
}

std::string List_GetSelectedText(int n) {
  const ListBox* l = List(n);
  return l == nullptr ? std::string() : List_GetItemText(kListItemText, n, l->selection);
}

int List_GetProperty(int property, int n) {
  const ListBox* l = List(n);
  if (l == nullptr) return 0;
  switch (property) {
    case kListSelection: return l->selection;
    case kListSelectionRow: return l->selection_row;
    case kListFirstVisible: return l->first;
    case kListCount: return l->count;
    case kListVisibleRows: return l->visible;
    case kListRedraw: return l->redraw;
    default: return 0;
  }
}

// Values are clamped to the size of the arrays, not to the current count. The visible rows and the
// selection row last only until the next List_Run, which works both out again. Changing the
// selection does not repaint by itself.
void List_SetProperty(int property, int n, int value) {
  ListBox* l = List(n);
  if (l == nullptr) return;
  switch (property) {
    case kListSelection: l->selection = std::clamp(value, 0, kListItems - 1); break;
    case kListSelectionRow: l->selection_row = std::clamp(value, 0, kListItems - 1); break;
    case kListFirstVisible: l->first = std::clamp(value, 0, kListItems - 1); break;
    case kListCount: l->count = std::clamp(value, 0, kListItems); break;
    case kListVisibleRows: l->visible = std::clamp(value, 0, kListItems); break;
    case kListRedraw: l->redraw = std::clamp(value, 0, 1); break;
    default: break;
  }
}

int List_GetMark(int n, int item) {
  const ListBox* l = List(n);
  return l != nullptr && ValidItem(item) ? l->marks[static_cast<std::size_t>(item)] : 0;
}

void List_SetMark(int n, int item, int value) {
  ListBox* l = List(n);
  if (l != nullptr && ValidItem(item)) l->marks[static_cast<std::size_t>(item)] = value;
}

void List_Redraw(int n) {
  if (ListBox* l = List(n)) l->redraw = 1;
}

void List_DrawFrame(int n) {
  const ListBox* l = List(n);
  if (l == nullptr) return;
  const int x = l->x, y = l->y, w = l->width, h = l->height;
  Draw_Rect(x, y, x + w, y + h, 25);
  Draw_Line(x + 1, y + 1, x + w - 1, y + 1, 22);
  Draw_Line(x + 1, y + 1, x + 1, y + h - 1, 22);
  Draw_Line(x + 1, y + h - 1, x + w, y + h - 1, 226);
  // The scroll bar: track pieces, the arrows at both ends, and its left edge.
  const int bx = x + w - 20;
  const skin::Region& t = skin::kListTrack;
  // The track piece is tiled, and the last tile is cut to end at the lower arrow: a 44-pixel track
  // and a 30-pixel piece give 30 and then 14 rows.
  for (int ty = y + 20; ty < y + h - 20; ty += t.Height()) {
    const int rows = std::min(t.Height(), y + h - 20 - ty);
    Draw_Blit(t.x1, t.y1, t.x2, t.y1 + rows - 1, bx, ty, kImageSkin);
  }
  Draw_Blit(skin::kListUp.x1, skin::kListUp.y1, skin::kListUp.x2, skin::kListUp.y1 + 19, bx, y, kImageSkin);
  Draw_Blit(skin::kListDown.x1, skin::kListDown.y1, skin::kListDown.x2, skin::kListDown.y1 + 19, bx, y + h - 20,
            kImageSkin);
  Draw_Line(bx, y, bx, y + h, 25);
}

// Paints item i at its place relative to first, without checking that it is in view; the caller
// sees to that. Painting the selected item also moves the scroll thumb.
void List_DrawRow(int n, int i, bool focused) {
  ListBox* l = List(n);
  if (l == nullptr || !ValidItem(i)) return;
  const int x = l->x, y = l->y, w = l->width, rh = l->row_height;
  const int r = (i - l->first) * rh + y;
  if (i == l->selection) {
    const skin::Region& t = skin::kListTrack;
    // The track goes over the old thumb before the new offset is worked out; in the other order
    // the old thumb would stay on screen. With height 161 and 11 items, item 5 gives 5 * 100 / 10
    // = 50. The count test also avoids a division by zero with a single item.
    BlitPiece(t, x + w - 20, y + 20 + l->thumb);
    if (l->count > 1) l->thumb = i * (l->height - 61) / (l->count - 1);
    BlitPiece(skin::kListThumb, x + w - 20, y + 20 + l->thumb);
  }
  int ink = 25, back = 2;
  bool frame = false;
  const int mark = l->marks[static_cast<std::size_t>(i)];
  // In marks mode 1 the fill shows the mark and a frame shows the selection, so a row can show
  // both. In other modes the selection is filled with focus and framed without it, and a mark only
  // changes the ink of rows that are not selected.
  if (l->marks_mode == 1) {
    frame = i == l->selection;
    if (mark == 1) {
      ink = 226;
      back = 217;
    }
  } else {
    if (i == l->selection) {
      if (focused) {
        ink = 226;
        back = 217;
      } else {
        frame = true;
      }
    } else if (mark == 1) {
      ink = 22;
    } else if (mark == 2) {
      ink = 66;
    }
  }
  Draw_FillRectLines(x + 2, r + 2, x + w - 22, r + rh + 2, back);
  if (frame) Draw_Rect(x + 2, r + 2, x + w - 22, r + rh + 1, 226);
  const std::string text = i < l->count ? l->texts[static_cast<std::size_t>(i)] : std::string();
  int column = 0;
  std::size_t from = 0;
  // Each bar in the text starts a new column, and the short text takes the one after the last.
  // With column_width 80, a text of A|B puts A at x + 5, B at x + 85 and the short text at x +
  // 165.
  while (true) {
    const std::size_t bar = text.find('|', from);
    const std::string_view part = std::string_view(text).substr(from, bar == std::string::npos ? std::string::npos : bar - from);
    Draw_Text(x + 5 + column * l->column_width, r + rh / 2, kAlignCentreY, l->font, ink, kTransparent, part);
    ++column;
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  if (i < l->count) {
    Draw_Text(x + 5 + column * l->column_width, r + rh / 2, kAlignCentreY, l->font, ink, kTransparent,
              l->shorts[static_cast<std::size_t>(i)]);
  }
}

// Returns whether the list has the focus after this pass; the caller hands that back on the next
// call. A redraw asked for while handling input is painted by the next call, so the list must keep
// being run.
bool List_Run(int n, bool focused, int code) {
  ListBox* l = List(n);
  if (l == nullptr) return focused;
  l->visible = std::min(l->rows, l->count);
  const int x = l->x, y = l->y, w = l->width, h = l->height, rh = l->row_height;
  if (l->redraw) {
    l->redraw = 0;
    // Scrolls down far enough to show the selection: with 5 rows visible, selection 7 gives first
    // 3. A selection above the first shown row sends both to 0, so code that moves the selection
    // up must lower first as well. An empty list also ends with both at 0.
    if (l->selection >= l->first + l->visible - 1) l->first = std::max(0, l->selection - l->visible + 1);
    if (l->selection < l->first) l->first = l->selection = 0;
    if (l->visible < l->rows)
      Draw_FillRect(x + 2, y + 2 + l->visible * rh, x + w - 22, y + 1 + l->rows * rh, 0, 2);
    for (int i = l->first; i < l->first + l->visible; ++i) List_DrawRow(n, i, focused);
    if (l->visible > 0) List_DrawRow(n, l->selection, focused);
  }
  // A click on an arrow is turned into the page code 103 or 104 and gives the list the focus, so
  // the switch below handles it in this same pass. The changed code also keeps it from being taken
  // as a click on a row.
  if (code == kCodeLeftPress && MouseInside(x + w - 20, y, x + w, y + 20)) {
    code = 103;
    if (!focused) l->redraw = 1;
    focused = true;
  } else if (code == kCodeLeftPress && MouseInside(x + w - 20, y + h - 20, x + w, y + h)) {
    code = 104;
    if (!focused) l->redraw = 1;
    focused = true;
  }
  if (l->visible >= 1) {
    // Only the sign of the event's value counts: negative moves up one item, positive moves down
    // one, whatever the amount. Zero changes nothing.
    if (code == 226) {
      const int v2 = InputEvent_GetValue2();
      code = v2 < 0 ? 105 : v2 > 0 ? 109 : code;
    }
    const int old = l->selection;
    const bool in_items = MouseInside(x, y, x + w - 15, y + h - 2);
    // The 2 skips the top border. With first 3 and rows of 16, a mouse 37 pixels below y is on
    // item 3 + 35 / 16 = 5.
    const int under = rh > 0 ? l->first + (Mouse_GetY() - y - 2) / rh : -1;
    if (focused) {
      switch (code) {
        case 103:
          if (l->selection > 0) {
            // A page up puts the new selection in the top row, a page down in the bottom one. With
            // 5 visible, 12 goes up to 7 with first 7, or down to 17 with first 13 if there are
            // enough items.
            l->selection = std::max(0, l->selection - l->visible);
            l->first = l->selection;
            l->redraw = 1;
          }
          break;
        case 104:
          if (l->selection < l->count - 1) {
            l->selection = std::min(l->count - 1, l->selection + l->visible);
            l->first = std::max(0, l->selection - l->visible + 1);
            l->redraw = 1;
          }
          break;
        case 105:
          if (l->selection > 0) {
            --l->selection;
            // While the selection stays in view, only the old and new rows are painted. At the
            // edge first moves with it and the whole list is repainted on the next pass.
            if (old > l->first) {
              List_DrawRow(n, old, focused);
              List_DrawRow(n, l->selection, focused);
            } else {
              l->first = std::max(0, l->first - 1);
              l->redraw = 1;
            }
          }
          break;
        case 109:
          if (l->selection < l->count - 1) {
            ++l->selection;
            if (old < l->first + l->visible - 1) {
              List_DrawRow(n, old, focused);
              List_DrawRow(n, l->selection, focused);
            } else {
              ++l->first;
              l->redraw = 1;
            }
          }
          break;
        case 128:
          if (l->marks_mode == 1 && ValidItem(l->selection)) {
            int& m = l->marks[static_cast<std::size_t>(l->selection)];
            m = m == 0 ? 1 : 0;
            List_DrawRow(n, l->selection, focused);
          }
          break;
        // A right click both selects the row and flips its mark. The mark changes before the
        // painting, so the new row shows it at once.
        case kCodeRightPress:
          if (l->marks_mode == 1 && in_items && under >= 0 && under < l->count && ValidItem(under)) {
            l->selection = under;
            int& m = l->marks[static_cast<std::size_t>(under)];
            m = m == 0 ? 1 : 0;
            List_DrawRow(n, old, focused);
            List_DrawRow(n, under, focused);
          }
          break;
        default:
          break;
      }
    }
    if (code == kCodeLeftPress && in_items && under >= 0 && under < l->count && ValidItem(under)) {
      // Clicking the selected row of a focused list changes nothing. A click on an unfocused list
      // also gives it the focus, which changes how the selection looks and so needs a full
      // repaint.
      if (!(focused && under == l->selection)) {
        l->selection = under;
        if (focused) {
          List_DrawRow(n, old, focused);
          List_DrawRow(n, under, focused);
        } else {
          focused = true;
          l->redraw = 1;
        }
      }
    }
  }
  // Done last, after both values have settled, so List_GetProperty gives the row within the view.
  l->selection_row = l->selection - l->first;
  return focused;
}

// Replaces the items with the files of one folder: first those with the asked extension, then V71
// and 73n. The names go in as item texts and the extensions as short texts. Neither first nor the
// redraw flag is touched.
void List_FillWithFiles(int n, int root, const std::string& folder, const std::string& subfolder,
                        const std::string& extension, const std::string& selected) {
  ListBox* l = List(n);
  if (l == nullptr) return;
  const std::string dir = Files_BuildPath(root, folder, subfolder, "");
  int count = 0;
  std::vector<std::string> done;
  for (const std::string& ext : {extension, std::string("V71"), std::string("73n")}) {
    // Asking for one of the two always-listed extensions does not list it twice.
    bool repeated = false;
    for (const auto& d : done) repeated = repeated || plat::sys::EqualNoCase(d, ext);
    done.push_back(ext);
    if (repeated || dir.empty()) continue;
    const auto entries = plat::sys::ListFolder(dir, ext.empty() ? std::string("*") : "*." + ext);
    for (const auto& e : entries) {
      if (count >= kListItems) break;
      if (e.name == "." || e.name == "..") continue;
      // An empty extension lists the whole folder, so names with a dot are dropped here and only
      // those without an extension remain.
      if (ext.empty() && e.name.find('.') != std::string::npos) continue;
      // The name is cut at its first dot, so a.b.V71 is listed as a.
      SetText(l->texts[static_cast<std::size_t>(count)], e.name.substr(0, e.name.find('.')), kListTextSize);
      SetText(l->shorts[static_cast<std::size_t>(count)], ext, kListShortSize);
      l->marks[static_cast<std::size_t>(count)] = 0;
      ++count;
    }
  }
  // Ascending byte order; the short texts move with their items.
  for (int pass = 0; pass < count; ++pass)
    for (int i = 0; i + 1 < count - pass; ++i) {
      auto a = static_cast<std::size_t>(i), b = a + 1;
      if (l->texts[b] < l->texts[a]) {
        std::swap(l->texts[a], l->texts[b]);
        std::swap(l->shorts[a], l->shorts[b]);
      }
    }
  l->selection = 0;
  l->count = count;
  // The match is exact, including case, and is made against the shortened names. If none matches,
  // the first item stays selected.
  for (int i = 0; i < count; ++i)
    if (l->texts[static_cast<std::size_t>(i)] == selected) {
      l->selection = i;
      break;
    }
}

// ---- Knobs and stepping ----

namespace {
// Three quarters of a turn over 192 steps. Step 0 points down and left with offsets (-7, 7), step
// 96 straight up with (0, -10), and step 192 down and right with (7, 7).
double KnobAngle(int v) { return v * std::numbers::pi / 128.0 - 5.0 * std::numbers::pi / 4.0; }
}  // namespace

int Knob_OffsetX(int v) { return static_cast<int>(std::lround(10.0 * std::cos(KnobAngle(v)))); }
int Knob_OffsetY(int v) { return static_cast<int>(std::lround(10.0 * std::sin(KnobAngle(v)))); }

// Half-unit steps: index 1 gives (1 - 180) / 2 = -89.5. Index 0 is set apart at -96 instead of the
// -90 the formula would give.
float Knob_TableValue(int i) {
  if (i < 0 || i >= kKnobSteps) return 0.0f;
  if (i == 0) return -96.0f;
  return static_cast<float>(i - 180) / 2.0f;
}

// A left press returns -step and a right press step. Holding the button repeats after 500 timer
// units and then at every 100. One timer serves all callers, so a new press anywhere restarts the
// wait.
int Widget_StepArea(int x, int y, int w, int h, int step) {
  if (InputEvent_IsInRect(kCodeLeftPress, x, y, x + w, y + h)) {
    Timer_Set(kTimerWidgetRepeat, 500);
    return -step;
  }
  if (InputEvent_IsInRect(kCodeRightPress, x, y, x + w, y + h)) {
    Timer_Set(kTimerWidgetRepeat, 500);
    return step;
  }
  const bool left = InputEvent_IsInRect(kCodeLeftHeld, x, y, x + w, y + h);
  const bool right = InputEvent_IsInRect(kCodeRightHeld, x, y, x + w, y + h);
  if ((left || right) && Timer_Get(kTimerWidgetRepeat) == 0) {
    Timer_Set(kTimerWidgetRepeat, 100);
    return left ? -step : step;
  }
  return 0;
}

// Paints only when the dirty flag is set and then clears it, but takes input on every pass.
// Returns the change for the caller to apply to v. Without a flag it never paints and only handles
// input. The enabled argument affects the look, not the input.
int Knob_Draw(int x, int y, int v, std::string_view value_text, int code, int colour_kind, bool enabled,
              std::string_view name, bool* dirty, int step) {
  static bool unused_dirty = false;
  if (dirty == nullptr) dirty = &unused_dirty;
  if (v > kKnobMaxStep) enabled = false;
  if (*dirty) {
    int row = skin::kKnobRows[4];
    switch (colour_kind) {
      case 31: row = skin::kKnobRows[0]; break;
      case 180: row = skin::kKnobRows[1]; break;
      case 217: row = skin::kKnobRows[2]; break;
      case 66: row = skin::kKnobRows[3]; break;
      default: break;
    }
    const int col = enabled ? skin::kKnobColumns[1] : skin::kKnobColumns[0];
    Draw_BlitKnob(col, row, col + skin::kKnobW, row + skin::kKnobH, x - 16, y - 15);
    BlitPiece(enabled ? skin::kKnobValueOn : skin::kKnobValueOff, x - 29, y + 19);
    // For this code the name is painted before the range test below, so it shows even when v is
    // beyond the last step. Its background is restored first because the new name may be shorter
    // than the old one.
    if (code == 208) {
      const skin::Region& nb = skin::kKnobNameBack;
      Draw_Blit(nb.x1, nb.y1, nb.x2, nb.y2, x - 30, y - 27, kImageBackground);
      Draw_Text(x, y - 28, kAlignCentreX, 2, 4, kTransparent, name);
    }
  }
  // A v beyond the last step leaves a disabled knob with no pointer or value text, and it takes no
  // input.
  if (v > kKnobMaxStep) {
    *dirty = false;
    return 0;
  }
  if (*dirty) {
    if (SysCfg_Get(0) == 0) Draw_Line(x, y, x + Knob_OffsetX(v), y + Knob_OffsetY(v), 226);
    if (code != 208) Draw_Text(x, y - 28, kAlignCentreX, 2, 4, kTransparent, name);
    Draw_Text(x, y + 19, kAlignCentreX, 3, enabled ? 31 : 146, kTransparent, value_text);
    if (code == 227 && Screen_IsCurrent(kScreenMix)) Pan_DrawKnob(v);
    *dirty = false;
  }
  int taken = Widget_StepArea(x - 10, y - 10, 20, 20, step);
  // An event with the knob's own code moves the mouse pointer onto the knob, and its value
  // replaces the mouse step. 255 means the knob has no code.
  if (code != 255 && InputEvent_GetCode() == code) {
    Mouse_SetCursorPos(x + 8, y + 3);
    taken = InputEvent_GetValue2();
  }
  return taken;
}

void StepBox_Draw(int x, int y, int w, int h, std::string_view text, int font, int colour) {
  const skin::Region& p = skin::kStepBox;
  FourCorners(p.x1, p.y1, p.Width(), p.Height(), x, y, w, h, 0);
  Draw_Text(x + w / 2 + 1, y + h / 2 - 2, kAlignCentre, font, colour, kTransparent, text);
}

// Painted when Button_Invalidate or Button_InvalidateAll has set its state to 2. An id out of
// range is never painted, yet the area still returns -1 or 1.
int StepBox_Run(int id, int x, int y, int w, int h, std::string_view text, int font, int colour) {
  if (id >= 0 && id < kButtonCount && W().buttons[static_cast<std::size_t>(id)] == 2) {
    StepBox_Draw(x, y, w, h, text, font, colour);
    W().buttons[static_cast<std::size_t>(id)] = 0;
  }
  return Widget_StepArea(x, y, w, h, 1);
}

void Widgets_ResetState() { W() = Widgets{}; }
