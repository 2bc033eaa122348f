/*
 * Lays out, paints and runs a popup menu of button-like items, one open menu at a time. Items are
 * gathered in a ZR2CTL_Menu; ZR2CTL_MenuTrack then places them, creates the window and stays in a
 * modal loop until Close ends it with a result. The window procedure, the painting and the hit
 * test reach the open menu through the one record in Current(), which also keeps a second menu
 * from opening. Tracking returns the chosen item's command, 0 when the menu was dismissed and -1
 * when none could be opened.
 */
#include "plugins/framework/zr2ctl_menu.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_draw.h"
#include "plugins/framework/zr2ctl_state.h"

namespace ui = plat::ui;
using plat::gfx::Rect;

namespace {

// The menu window's class: a borderless popup run modally.
constexpr const char* kMenuClass = "C_ZR2CTL_PopupMenu\xA9Qandor";

constexpr int kNormalHeight = 40, kTitleHeight = 22, kSeparatorHeight = 16;
// DrawItem starts single-line item text 50 pixels in, so the margin of 70 leaves 20 to its right:
// a text 60 pixels wide makes a column of 130.
constexpr int kTextMargin = 70, kMinColumn = 100, kNoTextColumn = 170;
constexpr int kShadow = 11;

// The state of the menu now open; kNoWindow in window means there is none.
struct Open {
  ZR2CTL_Window window = ui::kNoWindow;
  ZR2CTL_Window owner = ui::kNoWindow;
  ZR2CTL_Menu* menu = nullptr;
  int result = 0;
  bool closing = false;
  // Set by the first message of the modal loop: the loop's start cancels the press that
  // opened the menu, which must not close the menu itself.
  bool armed = false;
};

constexpr unsigned kArm = ui::msg::kUser + 0x31;

Open& Current() {
  static Open open;
  return open;
}

// Gives out the pointer itself by reference, so that ZR2CTL_SharedMenu can fill it and EndMenu can
// clear it.
ZR2CTL_Menu*& Shared() {
  static ZR2CTL_Menu* menu = nullptr;
  return menu;
}

bool Valid(const ZR2CTL_Menu* menu) { return menu && menu->magic == ZR2CTL_kMenuMagic; }

// Indices run from 1 to the count.
ZR2CTL_MenuItem* Item(ZR2CTL_Menu* menu, int i) {
  return static_cast<ZR2CTL_MenuItem*>(ZR2CTL_ArrayGet(&menu->items, i));
}

const plat::gfx::Font& FontOf(const ZR2CTL_MenuItem& it) {
  return it.font ? *it.font : ZR2CTL_GetFont((it.kind & ZR2CTL_MENU_TITLE) ? 7 : 9);
}

Rect RectOf(const ZR2CTL_MenuItem& it) { return Rect{it.x, it.y, it.x + it.width, it.y + it.height}; }

void Close(int result) {
  Open& o = Current();
  // The first result stands. Ending the menu can bring further closing messages such as a lost
  // focus, and their 0 must not replace the chosen command.
  if (o.window == ui::kNoWindow || o.closing) return;
  o.closing = true;
  o.result = result;
  // This only ends the modal loop; ZR2CTL_MenuTrack destroys the window afterwards.
  ui::EndModal(o.window, result);
}

// The chosen item flashes: outlines in pen 0 shrinking inwards.
void Flash(ZR2CTL_Window w, const ZR2CTL_MenuItem& it) {
  plat::gfx::Canvas& dc = ui::WindowCanvas(w);
  zr2ctl::SavedCanvas saved(dc);
  dc.SetPen(ZR2CTL_GetPen(0));
  dc.SetBrush(plat::gfx::Brush::Hollow());
  // Each step takes 4 pixels off both dimensions, so an item 40 high gets 10 outlines, about a
  // millisecond or more apart, before the rectangle is empty. The caller waits meanwhile.
  for (Rect r = RectOf(it); !r.Empty(); r = Rect{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}) {
    dc.Rectangle(r);
    plat::sys::Sleep(std::chrono::milliseconds(1));
  }
}

void Click(ZR2CTL_Window w, ui::Point p) {
  Open& o = Current();
  if (!Valid(o.menu)) return;
  const int count = ZR2CTL_ArrayCount(&o.menu->items);
  for (int i = 1; i <= count; ++i) {
    ZR2CTL_MenuItem* it = Item(o.menu, i);
    // The comparisons are strict, so an item's left and top edge pixels belong to no item: one at
    // y 40 with height 40 answers to y 41 to 79.
    if (!(p.x > it->x && p.x < it->x + it->width && p.y > it->y && p.y < it->y + it->height))
      continue;
    // Disabled items and separators swallow the click and leave the menu open, as does a click
    // beside the items.
    if (it->state & ZR2CTL_MENU_DISABLED) return;
    if (it->kind & ZR2CTL_MENU_SEPARATOR) return;
    Flash(w, *it);
    // An exit item gives 0 whatever its command is, the same as dismissing the menu. An item whose
    // command is 0 cannot be told from that either.
    Close((it->kind & ZR2CTL_MENU_EXIT) ? 0 : it->command);
    return;
  }
}

void DrawItem(plat::gfx::Canvas& dc, const ZR2CTL_MenuItem& it) {
  namespace tf = plat::gfx::text_flags;
  const Rect r = RectOf(it);
  // A bitmap stands in for frame, text and icon; the second text and the hatch below still go over
  // it.
  if (it.bitmap) {
    ZR2CTL_BlitBitmap(dc, it.x, it.y, it.bitmap);
  } else if (it.kind & ZR2CTL_MENU_TITLE) {
    dc.FillRect(r, ZR2CTL_GetColor(0));
    dc.SetFont(FontOf(it));
    dc.SetTextColor(ZR2CTL_GetColor(15));
    Rect t{r.left + 3, r.top, r.right, r.bottom};
    dc.DrawText(t, it.text, tf::kSingleLine | tf::kVCenter | tf::kNoPrefix);
  } else {
    const bool checked = (it.state & ZR2CTL_MENU_CHECKED) != 0;
    const bool exit = (it.kind & ZR2CTL_MENU_EXIT) != 0;
    // A separator has no frame or fill, but its text, if it has one, is still drawn.
    if (!(it.kind & ZR2CTL_MENU_SEPARATOR)) {
      dc.SetPen(ZR2CTL_GetPen(0));
      // Exit outranks checked when the fill is chosen, while the text colour above follows the
      // checked state alone.
      dc.SetBrush(ZR2CTL_GetBrush(exit ? 8 : checked ? 5 : 14));
      dc.Rectangle(r);
      dc.SetPen(ZR2CTL_GetPen(15));
      dc.MoveTo(r.left + 1, r.bottom - 2);
      dc.LineTo(r.left + 1, r.top + 1);
      dc.LineTo(r.right - 1, r.top + 1);
      dc.SetPen(ZR2CTL_GetPen(11));
      dc.MoveTo(r.right - 2, r.top + 2);
      dc.LineTo(r.right - 2, r.bottom - 2);
      dc.LineTo(r.left + 1, r.bottom - 2);
    }
    dc.SetFont(FontOf(it));
    dc.SetTextColor(ZR2CTL_GetColor(checked ? 15 : 0));
    // Text with a line break is drawn without the single-line flag, which would put it all on one
    // line, and is set against the right side.
    if (std::strchr(it.text, '\n')) {
      Rect t{r.left + 50, r.top + 3, r.right - 4, r.bottom - 5};
      dc.DrawText(t, it.text, tf::kRight | tf::kNoPrefix);
    } else if (exit) {
      Rect t{r.left + 14, r.top, r.right, r.bottom};
      dc.DrawText(t, it.text, tf::kSingleLine | tf::kVCenter | tf::kCenter | tf::kNoPrefix);
    } else {
      Rect t{r.left + 50, r.top, r.right, r.bottom};
      dc.DrawText(t, it.text, tf::kSingleLine | tf::kVCenter | tf::kNoPrefix);
    }
    if (it.icon) {
      // Centres a 32 pixel icon vertically and uses the same margin on the left: 4 for an item 40
      // high, 0 for one of 32 or less.
      const int m = std::max(0, it.height - 32) / 2;
      dc.DrawAlpha(plat::gfx::Point{r.left + m, r.top + m}, *it.icon);
    }
  }
  // Placed relative to the item by its own offsets and size. ZR2CTL_MenuLayout does not measure
  // it, so it never widens a column.
  if (it.text2[0]) {
    dc.SetFont(it.text2_font ? *it.text2_font : ZR2CTL_GetFont(9));
    dc.SetTextColor(it.text2_color);
    Rect t{it.x + it.text2_x, it.y + it.text2_y, it.x + it.text2_x + it.text2_width,
           it.y + it.text2_y + it.text2_height};
    dc.DrawText(t, it.text2, plat::gfx::text_flags::kSingleLine | plat::gfx::text_flags::kVCenter |
                                 plat::gfx::text_flags::kNoPrefix);
  }
  // Last, so that the hatch covers everything the item has drawn.
  if (it.state & ZR2CTL_MENU_DISABLED) ZR2CTL_DrawHatch(dc, r.left, r.top, r.right, r.bottom);
}

void Paint(ZR2CTL_Window w) {
  ui::PaintSession ps = ui::BeginPaint(w);
  // The menu is null here once ZR2CTL_MenuFree has dropped it while open; the paint is still begun
  // and ended, but draws nothing.
  if (ps.canvas && Valid(Current().menu)) {
    plat::gfx::Canvas& dc = *ps.canvas;
    zr2ctl::SavedCanvas saved(dc);
    dc.SetPen(ZR2CTL_GetPen(0));
    dc.SetBrush(ZR2CTL_GetBrush(0));
    // Fills the whole client area. What the window region leaves visible beside the items is this
    // fill, and it forms their shadows.
    dc.Rectangle(ui::GetClientRect(w));
    dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
    ZR2CTL_Menu* menu = Current().menu;
    const int count = ZR2CTL_ArrayCount(&menu->items);
    for (int i = 1; i <= count; ++i) DrawItem(dc, *Item(menu, i));
  }
  ui::EndPaint(w);
}

// Nearly everything except a left click dismisses the menu: a key, another mouse button, a system
// command or the loss of focus.
ui::LResult MenuProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp) {
  switch (m) {
    case ui::msg::kEraseBackground: return 1;
    case ui::msg::kPaint: Paint(w); return 0;
    case ui::msg::kLButtonDown:
    case ui::msg::kLButtonDblClk: Click(w, ui::ParamPoint(lp)); return 0;
    case kArm:
      Current().armed = true;
      return 0;
    case ui::msg::kCancelMode:
      if (Current().armed) Close(0);
      return 0;
    case ui::msg::kKillFocus:
    case ui::msg::kKeyDown:
    case ui::msg::kSysKeyDown:
    case ui::msg::kSysCommand:
    case ui::msg::kRButtonDown:
    case ui::msg::kMButtonDown:
    case ui::msg::kClose: Close(0); return 0;
    case ui::msg::kCommand:
      if ((wp & 0xFFFF) == 1 || (wp & 0xFFFF) == 2) Close(0);
      return 0;
    case ui::msg::kDestroy:
      ui::SetWindowRegion(w, {});
      // Reset only while the record still names this window. ZR2CTL_MenuTrack relies on it to
      // notice a window destroyed during its loop.
      if (Current().window == w) Current() = Open{};
      return 0;
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

bool EnsureClass() {
  const plat::sys::ModuleId module = ZR2CTL_GetModule();
  ui::WindowClass c;
  c.name = kMenuClass;
  c.proc = MenuProc;
  // Registering again fails when it stands already, which is what is wanted.
  ui::RegisterWindowClassFor(module, c);
  return true;
}

}  // namespace

// Null when memory runs out. The caller releases the menu with ZR2CTL_MenuFree, which frees the
// item array too.
ZR2CTL_Menu* ZR2CTL_MenuCreate() {
  auto* menu = new (std::nothrow) ZR2CTL_Menu;
  if (!menu) return nullptr;
  if (!ZR2CTL_ArrayInit(&menu->items, sizeof(ZR2CTL_MenuItem))) {
    delete menu;
    return nullptr;
  }
  return menu;
}

void ZR2CTL_MenuFree(ZR2CTL_Menu* menu) {
  if (!Valid(menu)) return;
  if (Current().menu == menu) {
    Close(0);
    // Closing only asks the loop to end, and messages may still arrive before it does. With the
    // pointer cleared, Paint and Click find no menu instead of a freed one.
    Current().menu = nullptr;
  }
  ZR2CTL_ArrayFree(&menu->items);
  menu->magic = 0;
  delete menu;
}

void ZR2CTL_MenuClear(ZR2CTL_Menu* menu) {
  if (Valid(menu)) ZR2CTL_ArrayReset(&menu->items);
}

// The item is built locally and appended by content. Font and icon are kept as pointers, so they
// must outlive the menu; the position stays zero until the layout.
int ZR2CTL_MenuAdd(ZR2CTL_Menu* menu, std::uint32_t kind, int command, const char* text,
                   const plat::gfx::Font* font, ZR2CTL_Icon icon, int column) {
  if (!Valid(menu)) return 0;
  ZR2CTL_MenuItem it{};
  if (text) {
    std::strncpy(it.text, text, sizeof it.text - 1);
    // strncpy writes no terminator when the text fills the space, so longer texts are cut and
    // closed here.
    it.text[sizeof it.text - 1] = '\0';
  }
  it.font = font ? font : &ZR2CTL_GetFont((kind & ZR2CTL_MENU_TITLE) ? 7 : 9);
  it.icon = icon;
  it.text2_color = ZR2CTL_GetColor(0);
  it.command = command;
  it.column = column;
  it.kind = kind;
  return ZR2CTL_ArrayAppend(&menu->items, &it) ? 1 : 0;
}

ZR2CTL_MenuItem* ZR2CTL_MenuFind(ZR2CTL_Menu* menu, int command) {
  if (!Valid(menu)) return nullptr;
  const int count = ZR2CTL_ArrayCount(&menu->items);
  // When several items share a command the first one is found, so ZR2CTL_MenuCheck marks only that
  // one.
  for (int i = 1; i <= count; ++i)
    if (Item(menu, i)->command == command) return Item(menu, i);
  return nullptr;
}

int ZR2CTL_MenuCheck(ZR2CTL_Menu* menu, int command, int on) {
  ZR2CTL_MenuItem* it = ZR2CTL_MenuFind(menu, command);
  if (!it) return 0;
  if (on) it->state |= ZR2CTL_MENU_CHECKED;
  else it->state &= ~ZR2CTL_MENU_CHECKED;
  return 1;
}

// Works in two passes, because an item's width is that of the widest in its column, known only
// after all have been measured. The first assigns columns and widths, the second positions.
plat::gfx::Size ZR2CTL_MenuLayout(ZR2CTL_Menu* menu) {
  if (!Valid(menu)) return {};
  const int count = ZR2CTL_ArrayCount(&menu->items);
  // Columns as they come in the walk: a higher column number starts a new one.
  std::vector<int> walk(static_cast<std::size_t>(count) + 1, 0);
  std::vector<int> widths;
  int current = 0;
  for (int i = 1; i <= count; ++i) {
    ZR2CTL_MenuItem* it = Item(menu, i);
    if (i == 1) {
      current = it->column;
      widths.push_back(0);
    } else if (it->column > current) {
      // Only a rise starts a column: column numbers 1, 1, 3, 2 give two columns, the last item
      // staying in the second.
      current = it->column;
      widths.push_back(0);
    }
    walk[static_cast<std::size_t>(i)] = static_cast<int>(widths.size()) - 1;
    int w = 0;
    if (it->bitmap) {
      w = it->bitmap->width();
    } else if (it->text[0]) {
      int tw = 0;
      ZR2CTL_TextExtent(ui::kNoWindow, FontOf(*it), it->text, &tw, nullptr);
      w = std::max(kMinColumn, tw + kTextMargin);
    } else {
      w = kNoTextColumn;
    }
    int& cw = widths.back();
    cw = std::max(cw, w);
  }
  int x = 0, y = 0, tallest = 0, col = -1, total = 0;
  for (int i = 1; i <= count; ++i) {
    ZR2CTL_MenuItem* it = Item(menu, i);
    const int c = walk[static_cast<std::size_t>(i)];
    if (c != col) {
      // A new column starts where the finished one ends, and at the top again.
      if (col >= 0) x += widths[static_cast<std::size_t>(col)];
      col = c;
      y = 0;
    }
    it->x = x;
    it->y = y;
    if (it->bitmap) {
      // A bitmap keeps its own size even in a wider column.
      it->width = it->bitmap->width();
      it->height = it->bitmap->height();
    } else {
      it->width = widths[static_cast<std::size_t>(c)];
      it->height = (it->kind & ZR2CTL_MENU_TITLE)       ? kTitleHeight
                   : (it->kind & ZR2CTL_MENU_SEPARATOR) ? kSeparatorHeight
                                                        : kNormalHeight;
    }
    y += it->height;
    tallest = std::max(tallest, y);
  }
  for (int w : widths) total += w;
  // The 10 extra pixels hold the shadows, which reach kShadow - 1 beyond an item: columns of 130
  // and 100 make 240, and the last shadow ends at 130 + 11 + 99 = 240.
  return plat::gfx::Size{total + 10, tallest + 10};
}

int ZR2CTL_MenuTrack(ZR2CTL_Window owner, unsigned options, int screen_x, int screen_y,
                     ZR2CTL_Menu* menu) {
  if (!Valid(menu) || Current().window != ui::kNoWindow) return -1;
  if (ZR2CTL_ArrayCount(&menu->items) == 0) return -1;
  // The window size here and the region below both come from the item rectangles this call sets.
  const plat::gfx::Size size = ZR2CTL_MenuLayout(menu);
  EnsureClass();
  ui::CreateParams p;
  p.class_name = kMenuClass;
  p.style = ui::style::kPopup | ((options & ZR2CTL_MENU_TOPMOST) ? ui::style::kTopmost : 0u);
  p.rect = Rect{screen_x, screen_y, screen_x + size.width, screen_y + size.height};
  p.parent = owner;
  ZR2CTL_Window w = ui::CreateWindowFor(ZR2CTL_GetModule(), p);
  if (w == ui::kNoWindow) return -1;
  Current() = Open{w, owner, menu, 0, false};
  std::vector<Rect> region;
  const int count = ZR2CTL_ArrayCount(&menu->items);
  for (int i = 1; i <= count; ++i) {
    const ZR2CTL_MenuItem* it = Item(menu, i);
    // Each item adds its own rectangle and a shifted one for the shadow: an item of 130 by 40 at
    // the origin adds 11, 11 to 140, 50. The window shows only within these.
    region.push_back(RectOf(*it));
    region.push_back(Rect{it->x + kShadow, it->y + kShadow, it->x + kShadow + it->width - 1,
                          it->y + kShadow + it->height - 1});
  }
  ZR2CTL_FitToWorkArea(w);
  ui::SetWindowRegion(w, region);
  ui::SetFocus(w);
  // Posted, not sent: sent, it would arm the menu before the loop starts, and the loop's opening
  // cancel would close it.
  ui::PostMessage(w, kArm);
  ui::RunModal(w, ui::ModalKind::Plain);
  // Read before the window is destroyed, since kDestroy resets the record. If the window went
  // during the loop, the result counts as 0.
  const int result = Current().window == w ? Current().result : 0;
  if (ui::IsWindow(w)) ui::DestroyWindow(w);
  Current() = Open{};
  // The owner hears of the command only after the menu window is gone; a dismissed menu posts
  // nothing.
  if ((options & ZR2CTL_MENU_POST_COMMAND) && result != 0)
    ui::PostMessage(owner, ui::msg::kCommand, static_cast<ui::WParam>(result), 0);
  return result;
}

ZR2CTL_Menu* ZR2CTL_SharedMenu() {
  // Made at first use. If that fails the answer is null, and the next call tries again.
  if (!Shared()) Shared() = ZR2CTL_MenuCreate();
  return Shared();
}

ZR2CTL_Window ZR2CTL_MenuWindow() { return Current().window; }
ZR2CTL_Window ZR2CTL_MenuOwner() { return Current().owner; }

namespace zr2ctl {

void EndMenu() {
  if (Current().window != ui::kNoWindow) Close(0);
  if (Shared()) {
    ZR2CTL_MenuFree(Shared());
    // Cleared after the free, so a later ZR2CTL_SharedMenu makes a new menu instead of returning
    // the old pointer.
    Shared() = nullptr;
  }
  ui::UnregisterWindowClassFor(ZR2CTL_GetModule(), kMenuClass);
}

}  // namespace zr2ctl
