#pragma once

// System popup menus: items, separators, checked and disabled items and submenus, tracked
// modally at a screen point (a plain modal loop: the idle handler does not run). The result
// is the command of the item chosen, 0 when the menu closed without a choice.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"
#include "platform/ui/ui_types.h"

namespace plat::ui {

inline constexpr const char* kPopupMenuClass = "PopupMenu";

class PLAT_API PopupMenu {
 public:
  struct Item {
    std::string text;  // '&' marks the hot key; text after a tab is shown at the right
    unsigned command = 0;
    bool separator = false;
    bool checked = false;
    bool enabled = true;
    bool visible = true;  // hidden items are left out when the menu opens
    std::shared_ptr<PopupMenu> submenu;
  };

  void Add(std::string text, unsigned command, bool checked = false, bool enabled = true);
  void AddSeparator();
  void AddSubmenu(std::string text, PopupMenu submenu);
  // Find the item by command here or in a submenu; false when there is none.
  bool Check(unsigned command, bool on);
  bool Enable(unsigned command, bool on);
  bool Show(unsigned command, bool on);
  bool SetText(unsigned command, std::string text);
  // A submenu's own item (found by its text without '&'): shown and enabled.
  bool ShowSubmenu(std::string_view text, bool on);
  bool EnableSubmenu(std::string_view text, bool on);
  // The menu as it opens: hidden items left out, submenus likewise.
  PopupMenu Shown() const;
  const std::vector<Item>& items() const { return items_; }
  bool empty() const { return items_.empty(); }
  // The least outer width of the menu's window; wider items widen it still.
  int min_width = 0;

 private:
  Item* Find(unsigned command);
  std::vector<Item> items_;
};

namespace track_flags {
inline constexpr unsigned kPostCommand = 1;  // also posts msg::kCommand(command) to the owner
}

// Returns 0 at once for an empty menu or while another menu is tracked.
PLAT_API unsigned TrackPopupMenu(const PopupMenu& menu, Point screen, WindowId owner, unsigned flags = 0);

// Test seam: the screen rectangle of the item with this text (without '&') in an open menu
// window; empty when there is none.
PLAT_API Rect PopupMenuItemRect(WindowId menu_window, std::string_view text);
// The open menu windows, the tracked one first; empty when no menu is tracked.
PLAT_API std::vector<WindowId> OpenPopupMenus();

}  // namespace plat::ui
