/*
 * Builds popup menus as trees of items and tracks one at a time in a modal loop. TrackPopupMenu
 * copies the visible part of the tree, opens a window for the top level and runs until Finish ends
 * the loop. That first window takes the capture and the focus, so it handles mouse and keys for
 * the submenu windows too, which do little but paint themselves. They share g_track, whose levels
 * run from the top menu to the deepest open submenu. A level must be in that list before its
 * window is shown, since MenuProc and PaintMenu look the window up there.
 */
#include "platform/ui/menu.h"

#include <algorithm>

#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"
#include "platform/ui/builtin.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace plat::ui {

// ---- The menu ----

void PopupMenu::Add(std::string text, unsigned command, bool checked, bool enabled) {
  Item i;
  i.text = std::move(text);
  i.command = command;
  i.checked = checked;
  i.enabled = enabled;
  items_.push_back(std::move(i));
}

void PopupMenu::AddSeparator() {
  Item i;
  i.separator = true;
  items_.push_back(std::move(i));
}

// The submenu is held by shared_ptr, so a copy of a PopupMenu shares its submenus with the first:
// Check or Enable on an item inside one shows in both. The top-level items are copied and stay
// apart.
void PopupMenu::AddSubmenu(std::string text, PopupMenu submenu) {
  Item i;
  i.text = std::move(text);
  i.submenu = std::make_shared<PopupMenu>(std::move(submenu));
  items_.push_back(std::move(i));
}

// Searches depth first in item order, so of two items with the same command the earlier one wins.
// A submenu's own item is passed over even if its number matches; ShowSubmenu and EnableSubmenu
// reach it by text. The pointer goes into items_ and is good only until an item is added there.
PopupMenu::Item* PopupMenu::Find(unsigned command) {
  for (auto& i : items_) {
    if (!i.separator && !i.submenu && i.command == command) return &i;
    if (i.submenu)
      if (Item* f = i.submenu->Find(command)) return f;
  }
  return nullptr;
}

bool PopupMenu::Show(unsigned command, bool on) {
  Item* i = Find(command);
  if (i) i->visible = on;
  return i != nullptr;
}

bool PopupMenu::SetText(unsigned command, std::string text) {
  Item* i = Find(command);
  if (i) i->text = std::move(text);
  return i != nullptr;
}

namespace {
std::string Unmarked(std::string_view text) {
  std::string out;
  // With no tab, find gives npos and substr takes the whole text.
  for (char c : text.substr(0, text.find('\t')))
    if (c != '&') out += c;
  return out;
}
}  // namespace

// Looks only at this menu's own items, not into submenus as Find does, and changes the first
// match.
bool PopupMenu::ShowSubmenu(std::string_view text, bool on) {
  for (auto& i : items_)
    if (i.submenu && Unmarked(i.text) == text) {
      i.visible = on;
      return true;
    }
  return false;
}

bool PopupMenu::EnableSubmenu(std::string_view text, bool on) {
  for (auto& i : items_)
    if (i.submenu && Unmarked(i.text) == text) {
      i.enabled = on;
      return true;
    }
  return false;
}

PopupMenu PopupMenu::Shown() const {
  PopupMenu out;
  out.min_width = min_width;
  for (const auto& i : items_) {
    if (!i.visible) continue;
    // A separator only between shown items.
    if (i.separator && (out.items_.empty() || out.items_.back().separator)) continue;
    // The copied item still points at the original submenu, so it gets a filtered copy of its own
    // and the source tree stays unchanged. A submenu with nothing visible keeps its item here;
    // OpenSubmenu then declines to open it.
    Item c = i;
    if (i.submenu) c.submenu = std::make_shared<PopupMenu>(i.submenu->Shown());
    out.items_.push_back(std::move(c));
  }
  // The loop drops leading and doubled separators but cannot know which one comes last. Item,
  // separator, hidden item leaves a separator at the end, removed here.
  if (!out.items_.empty() && out.items_.back().separator) out.items_.pop_back();
  return out;
}

bool PopupMenu::Check(unsigned command, bool on) {
  Item* i = Find(command);
  if (i) i->checked = on;
  return i != nullptr;
}

bool PopupMenu::Enable(unsigned command, bool on) {
  Item* i = Find(command);
  if (i) i->enabled = on;
  return i != nullptr;
}

namespace {

constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 7;
constexpr int kCheckColumn = 20;
constexpr int kArrowColumn = 16;
constexpr gfx::Rgb kMenuBack{240, 240, 240};
constexpr gfx::Rgb kHighlight{10, 36, 106};
constexpr gfx::Rgb kGrayText{128, 128, 128};

// One open menu window. The rectangles run parallel to menu->items(), separators included, so one
// index serves both; hot is such an index, or -1 for no highlight. The menu is borrowed from the
// copy that TrackPopupMenu keeps for the whole loop.
struct Level {
  WindowId window = kNoWindow;
  const PopupMenu* menu = nullptr;
  int hot = -1;
  std::vector<Rect> items;  // client rectangles
};

struct Tracking {
  std::vector<Level> levels;
  unsigned result = 0;
  bool pressed = false;  // a button went down while the menu was open
  bool done = false;
};

// Points at the Tracking on TrackPopupMenu's stack while a menu is open and is null otherwise,
// which is also how a second menu is refused.
Tracking* g_track = nullptr;

std::string Label(std::string_view text) {  // before the tab
  return std::string(text.substr(0, text.find('\t')));
}
std::string Shortcut(std::string_view text) {
  const auto tab = text.find('\t');
  return tab == std::string_view::npos ? std::string() : std::string(text.substr(tab + 1));
}
std::string Plain(std::string_view text) {
  std::string out;
  for (char c : Label(text))
    if (c != '&') out.push_back(c);
  return out;
}

// Decides what the keyboard can stop on and what Choose accepts. The mouse may still highlight a
// disabled item.
bool Selectable(const PopupMenu::Item& i) { return !i.separator && i.enabled; }

// Lays the items out and opens a window for the menu at the screen point.
Level OpenLevel(const PopupMenu& menu, Point at, WindowId owner, int flip_left = -1) {
  const gfx::Font font = DefaultControlFont();
  int label = 0, shortcut = 0;
  for (const auto& i : menu.items()) {
    if (i.separator) continue;
    label = std::max(label, gfx::TextWidth(font, Plain(i.text)));
    shortcut = std::max(shortcut, gfx::TextWidth(font, Shortcut(i.text)));
  }
  const int border = GetFrameMetrics().border;
  // With a label 50 wide and a shortcut 30 wide this is 20 + 50 + 8 + 54 + 16 = 148; without any
  // shortcut the 54 falls away, giving 94. min_width is an outer width, so the borders come off
  // before the comparison.
  const int width = std::max(kCheckColumn + label + 8 + (shortcut ? shortcut + 24 : 0) + kArrowColumn,
                             menu.min_width - 2 * border);
  Level l;
  l.menu = &menu;
  int y = 1;
  for (const auto& i : menu.items()) {
    const int h = i.separator ? kSeparatorHeight : kItemHeight;
    // Rows start 1 pixel down: an item takes 1 to 19, a separator after it 19 to 26, the next item
    // 26 to 44.
    l.items.push_back(Rect{1, y, width - 1, y + h});
    y += h;
  }
  Size outer{width + 2 * border, y + 1 + 2 * border};
  Rect work = GetWorkArea();
  int x = at.x, top = at.y;
  // A submenu that would pass the right edge goes to the left of its parent, whose left edge is
  // flip_left. The top menu has no parent (-1) and is pushed back against the edge instead.
  if (x + outer.width > work.right) x = flip_left >= 0 ? flip_left - outer.width : work.right - outer.width;
  if (top + outer.height > work.bottom) top = std::max(work.top, work.bottom - outer.height);
  x = std::max(work.left, x);
  CreateParams p;
  p.class_name = kPopupMenuClass;
  p.style = style::kPopup | style::kBorder | style::kTopmost | style::kNoActivate;
  p.rect = Rect{x, top, x + outer.width, top + outer.height};
  p.parent = owner;
  // Created without the visible style: the caller first adds the level to g_track, then has the
  // window shown.
  l.window = CreateWindowFor(sys::ThisModule(), p);
  return l;
}

void CloseLevelsAbove(std::size_t keep) {
  while (g_track->levels.size() > keep) {
    WindowId w = g_track->levels.back().window;
    // The level leaves the list before its window is destroyed, so nothing that runs during the
    // destruction finds a level with a dead window.
    g_track->levels.pop_back();
    DestroyWindow(w);
  }
}

void SetHot(std::size_t level, int hot) {
  Level& l = g_track->levels[level];
  if (l.hot == hot) return;
  l.hot = hot;
  Invalidate(l.window, nullptr, false);
}

void OpenSubmenu(std::size_t level, int index) {
  // Deeper levels close before the item is examined, so moving to a disabled or empty submenu
  // still closes the one that was open.
  CloseLevelsAbove(level + 1);
  Level& l = g_track->levels[level];
  const auto& item = l.menu->items()[static_cast<std::size_t>(index)];
  if (!item.submenu || !item.enabled || item.submenu->empty()) return;
  const Rect r = l.items[static_cast<std::size_t>(index)];
  const Rect outer = GetWindowRect(l.window);
  Point at = ClientToScreen(l.window, Point{r.right, r.top});
  Level sub = OpenLevel(*item.submenu, Point{at.x + 1, at.y - 2}, GetOwner(l.window), outer.left);
  if (!sub.window) return;
  // This may move the vector's storage and leave l dangling, so the new level is reached through
  // back() from here on.
  g_track->levels.push_back(std::move(sub));
  ShowWindow(g_track->levels.back().window, Show::ShowNoActivate);
}

void Finish(unsigned command) {
  if (!g_track || g_track->levels.empty() || g_track->done) return;
  g_track->done = true;  // the first way out counts; hiding the menu then loses the focus
  // TrackPopupMenu reads the choice from here, not from the modal loop's result. Since 0 stands
  // for no choice, an item with command 0 cannot be told from a cancelled menu.
  g_track->result = command;
  EndModal(g_track->levels.front().window, static_cast<int>(command));
}

// The level and item under a screen point; level -1 when outside every menu.
std::pair<int, int> At(Point screen) {
  // Deepest first, because a submenu opens later and may cover part of its parent. A point on a
  // menu's border or margin gives that level with item -1, which is still inside the menu.
  for (int k = static_cast<int>(g_track->levels.size()) - 1; k >= 0; --k) {
    const Level& l = g_track->levels[static_cast<std::size_t>(k)];
    if (!GetWindowRect(l.window).Contains(screen)) continue;
    const Point c = ScreenToClient(l.window, screen);
    for (std::size_t i = 0; i < l.items.size(); ++i)
      if (l.items[i].Contains(c)) return {k, static_cast<int>(i)};
    return {k, -1};
  }
  return {-1, -1};
}

void Choose(std::size_t level, int index) {
  const auto& item = g_track->levels[level].menu->items()[static_cast<std::size_t>(index)];
  if (!Selectable(item)) return;
  if (item.submenu) {
    OpenSubmenu(level, index);
    // The level count tells whether the submenu really opened; it does not when it is empty or its
    // window could not be made.
    if (g_track->levels.size() > level + 1) SetHot(level + 1, 0);
    return;
  }
  Finish(item.command);
}

void MoveHot(int step) {
  const std::size_t k = g_track->levels.size() - 1;
  Level& l = g_track->levels[k];
  const int n = static_cast<int>(l.items.size());
  int i = l.hot;
  for (int tries = 0; tries < n; ++tries) {
    // Wraps at both ends: with 4 items, up from 0 gives (0 - 1 + 4) % 4 = 3, and with no highlight
    // down starts at 0 and up at 3. At most n steps are tried, so a menu with nothing selectable
    // keeps its highlight and the loop ends.
    i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
    if (Selectable(l.menu->items()[static_cast<std::size_t>(i)])) {
      SetHot(k, i);
      return;
    }
  }
}

void PaintMenu(WindowId w) {
  PaintSession ps = BeginPaint(w);
  if (!ps.canvas || !g_track) return;
  const Level* l = nullptr;
  for (const auto& k : g_track->levels)
    if (k.window == w) l = &k;
  gfx::Canvas& c = *ps.canvas;
  const Rect client = GetClientRect(w);
  c.FillRect(client, kMenuBack);
  if (!l) return;
  c.SetFont(DefaultControlFont());
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  for (std::size_t i = 0; i < l->items.size(); ++i) {
    const auto& item = l->menu->items()[i];
    const Rect r = l->items[i];
    if (item.separator) {
      const int y = (r.top + r.bottom) / 2;
      // A gray line directly above a white one makes the separator look engraved.
      c.FillRect(Rect{r.left + 2, y - 1, r.right - 2, y}, kGrayText);
      c.FillRect(Rect{r.left + 2, y, r.right - 2, y + 1}, gfx::kWhite);
      continue;
    }
    const bool hot = static_cast<int>(i) == l->hot;
    if (hot) c.FillRect(r, kHighlight);
    // Disabled wins over hot: a disabled item under the pointer stays gray on the highlight.
    const gfx::Rgb text = !item.enabled ? kGrayText : hot ? gfx::kWhite : gfx::kBlack;
    c.SetTextColor(text);
    Rect label{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
    c.DrawText(label, Label(item.text), gfx::text_flags::kSingleLine | gfx::text_flags::kVCenter);
    const std::string keys = Shortcut(item.text);
    if (!keys.empty()) {
      Rect right{r.left, r.top, r.right - kArrowColumn, r.bottom};
      c.DrawText(right, keys, gfx::text_flags::kSingleLine | gfx::text_flags::kVCenter | gfx::text_flags::kRight |
                                  gfx::text_flags::kNoPrefix);
    }
    if (item.checked) {
      // A tick.
      const int x = r.left + 6, y = (r.top + r.bottom) / 2;
      // Strokes 3 pixels high, each column one step lower for the short arm, then one step higher
      // for the long arm; the rectangle after the loop is the long arm's last column.
      for (int k = 0; k < 3; ++k) {
        c.FillRect(Rect{x + k, y - 1 + k, x + k + 1, y + 2 + k}, text);
        c.FillRect(Rect{x + 3 + k, y + 1 - k, x + 4 + k, y + 4 - k}, text);
      }
      c.FillRect(Rect{x + 6, y - 2, x + 7, y + 1}, text);
    }
    if (item.submenu) {
      const int x = r.right - 10, y = (r.top + r.bottom) / 2;
      // Columns 7, 5, 3 and 1 pixels high make a triangle pointing right.
      for (int k = 0; k < 4; ++k) c.FillRect(Rect{x + k, y - 3 + k, x + k + 1, y + 4 - k}, text);
    }
  }
  EndPaint(w);
}

LResult MenuProc(WindowId w, unsigned m, WParam wp, LParam lp) {
  const bool root = g_track && !g_track->levels.empty() && g_track->levels.front().window == w;
  switch (m) {
    case msg::kPaint:
      PaintMenu(w);
      return 0;
    case msg::kEraseBackground:
      // Reports the background as erased, since PaintMenu fills the whole client area itself; this
      // avoids flicker.
      return 1;
    case msg::kMouseActivate:
      return 3;  // never activates
    case msg::kShowWindow:
      if (root && wp) {
        // From here the top window receives all mouse and key input, so the code below works out
        // which level it is meant for.
        SetCapture(w);
        SetFocus(w);
      }
      return 0;
    default:
      break;
  }
  if (!root) return DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case msg::kMouseMove: {
      // The position is relative to the top window even when the pointer is over a submenu, so it
      // is turned into screen coordinates before the search.
      auto [k, i] = At(ClientToScreen(w, ParamPoint(lp)));
      if (k < 0) return 0;
      const auto level = static_cast<std::size_t>(k);
      if (i < 0 || g_track->levels[level].menu->items()[static_cast<std::size_t>(i)].separator) {
        // Deeper submenus stay open over a separator or border, so the pointer can cross one on
        // its way to them.
        SetHot(level, -1);
        return 0;
      }
      SetHot(level, i);
      const auto& item = g_track->levels[level].menu->items()[static_cast<std::size_t>(i)];
      if (item.submenu) {
        // Without this comparison each small move over the item would close and reopen its
        // submenu.
        if (g_track->levels.size() <= level + 1 || g_track->levels[level + 1].menu != item.submenu.get())
          OpenSubmenu(level, i);
      } else {
        CloseLevelsAbove(level + 1);
      }
      return 0;
    }
    case msg::kLButtonDown:
    case msg::kRButtonDown:
    case msg::kLButtonDblClk:
    case msg::kRButtonDblClk:
    case msg::kMButtonDown: {
      auto [k, i] = At(ClientToScreen(w, ParamPoint(lp)));
      if (k < 0 || m == msg::kMButtonDown) {
        Finish(0);  // a press outside every menu closes it without a choice
        return 0;
      }
      // Only a press inside a menu sets this, and releases are ignored until then. A submenu opens
      // on the press itself, a plain item waits for the release.
      g_track->pressed = true;
      if (i >= 0 && g_track->levels[static_cast<std::size_t>(k)].menu->items()[static_cast<std::size_t>(i)].submenu)
        Choose(static_cast<std::size_t>(k), i);
      return 0;
    }
    case msg::kLButtonUp:
    case msg::kRButtonUp: {
      if (!g_track->pressed) return 0;  // the release of the press that opened the menu
      auto [k, i] = At(ClientToScreen(w, ParamPoint(lp)));
      if (k >= 0 && i >= 0) Choose(static_cast<std::size_t>(k), i);
      return 0;
    }
    case msg::kKeyDown:
    case msg::kSysKeyDown: {
      // Keys act on the deepest open menu, whichever level the pointer is over.
      const std::size_t deepest = g_track->levels.size() - 1;
      switch (static_cast<int>(wp)) {
        case key::kUp: MoveHot(-1); break;
        case key::kDown: MoveHot(1); break;
        case key::kRight:
          if (g_track->levels[deepest].hot >= 0) {
            const int hot = g_track->levels[deepest].hot;
            if (g_track->levels[deepest].menu->items()[static_cast<std::size_t>(hot)].submenu) Choose(deepest, hot);
          }
          break;
        case key::kLeft:
          // Closes just the deepest level: with three open, deepest is 2 and two are kept. Escape
          // does the same, and ends the menu once only the top one is left.
          if (deepest > 0) CloseLevelsAbove(deepest);
          break;
        case key::kReturn:
          if (g_track->levels[deepest].hot >= 0) Choose(deepest, g_track->levels[deepest].hot);
          break;
        case key::kEscape:
          if (deepest > 0) CloseLevelsAbove(deepest);
          else Finish(0);
          break;
        case key::kAlt:
          Finish(0);
          break;
        default: break;
      }
      return 0;
    }
    case msg::kCaptureChanged:
    case msg::kCancelMode:
      // Without the capture, presses outside the menu would no longer arrive to close it, so
      // losing it ends the menu.
      Finish(0);
      return 0;
    case msg::kKillFocus:
      // Focus moving into one of our own submenus is fine.
      for (const auto& l : g_track->levels)
        if (l.window == static_cast<WindowId>(wp)) return 0;
      Finish(0);
      return 0;
    default:
      return DefaultWindowProc(w, m, wp, lp);
  }
}

}  // namespace

namespace detail {

void AddMenuClasses(std::vector<WindowClass>& out) {
  out.push_back(WindowClass{kPopupMenuClass, MenuProc, 0, Cursor::Arrow, kMenuBack, 0});
}

}  // namespace detail

unsigned TrackPopupMenu(const PopupMenu& all, Point screen, WindowId owner, unsigned flags) {
  // The loop works on this copy, so changes to the caller's menu do not reach the open one, and
  // the pointers held by the levels stay valid until return. Emptiness is tested after hiding: a
  // menu with only hidden items does not open.
  const PopupMenu menu = all.Shown();
  if (g_track || menu.empty()) return 0;
  Tracking track;
  g_track = &track;
  Level root = OpenLevel(menu, screen, owner);
  if (!root.window) {
    g_track = nullptr;
    return 0;
  }
  track.levels.push_back(std::move(root));
  const WindowId window = track.levels.front().window;
  // Read before the loop, because showing the menu takes the focus.
  const WindowId focus_before = GetFocus();
  // The program's idle work goes on behind an open menu, as behind a modal form: a menu
  // left open must not stop it.
  RunModal(window, ModalKind::Form);
  const unsigned result = track.result;
  // The submenus go while g_track is still set, since CloseLevelsAbove works through it. The top
  // window is destroyed separately below.
  CloseLevelsAbove(1);
  g_track = nullptr;  // before the capture goes, so that losing it changes nothing
  if (GetCapture() == window) ReleaseCapture();
  DestroyWindow(window);
  // The focus goes back where it was, as the menu never really had it.
  if (focus_before && IsWindow(focus_before) && IsWindowEnabled(focus_before)) SetFocus(focus_before);
  // Posted, not sent, so the owner handles the command after this call has cleaned up. The owner
  // may have been destroyed while the menu was open, hence the check.
  if (result && (flags & track_flags::kPostCommand) && IsWindow(owner))
    PostMessage(owner, msg::kCommand, CommandParam(static_cast<int>(result), 0), 0);
  return result;
}

Rect PopupMenuItemRect(WindowId menu_window, std::string_view text) {
  if (!g_track) return Rect{};
  for (const auto& l : g_track->levels) {
    if (l.window != menu_window) continue;
    for (std::size_t i = 0; i < l.items.size(); ++i) {
      const auto& item = l.menu->items()[i];
      // Compared without '&' and shortcut, so an item "&Open" with a shortcut after a tab is found
      // as "Open".
      if (item.separator || Plain(item.text) != text) continue;
      const Point tl = ClientToScreen(l.window, Point{l.items[i].left, l.items[i].top});
      return Rect{tl.x, tl.y, tl.x + l.items[i].Width(), tl.y + l.items[i].Height()};
    }
  }
  return Rect{};
}

std::vector<WindowId> OpenPopupMenus() {
  std::vector<WindowId> out;
  if (g_track)
    for (const auto& l : g_track->levels) out.push_back(l.window);
  return out;
}

}  // namespace plat::ui
