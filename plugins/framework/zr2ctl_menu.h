#pragma once

// The owner-drawn, multi-column popup menu: an item table run as a modal borderless window.
// One menu window is open at a time per library.

#include <cstdint>

#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "plugins/framework/zr2ctl_array.h"
#include "plugins/framework/zr2ctl_core.h"

inline constexpr std::uint32_t ZR2CTL_kMenuMagic = 0x056E6A31;

// Item state bits.
inline constexpr std::uint32_t ZR2CTL_MENU_DISABLED = 1;
inline constexpr std::uint32_t ZR2CTL_MENU_CHECKED = 2;
// Item kind bits.
inline constexpr std::uint32_t ZR2CTL_MENU_SEPARATOR = 1;
inline constexpr std::uint32_t ZR2CTL_MENU_EXIT = 2;
inline constexpr std::uint32_t ZR2CTL_MENU_TITLE = 4;
// Track options.
inline constexpr unsigned ZR2CTL_MENU_POST_COMMAND = 1;
inline constexpr unsigned ZR2CTL_MENU_TOPMOST = 2;

struct ZR2CTL_MenuItem {
  char text[128];  // at most 127 characters
  const plat::gfx::Font* font;
  ZR2CTL_Icon icon;  // drawn 32 x 32
  char text2[128];   // second text, drawn in its rectangle when not empty
  int text2_x, text2_y, text2_width, text2_height;
  plat::gfx::Rgb text2_color;
  const plat::gfx::Font* text2_font;
  ZR2CTL_Bitmap bitmap;  // drawn in place of face, text and icon
  int command;
  std::uint32_t state;
  int column;
  std::uint32_t kind;
  int x, y, width, height;  // in the menu, set by the layout
};

struct ZR2CTL_Menu {
  std::uint32_t magic = ZR2CTL_kMenuMagic;
  ZR2CTL_Array items;
};

ZR2CTL_Menu* ZR2CTL_MenuCreate();
void ZR2CTL_MenuFree(ZR2CTL_Menu* menu);
void ZR2CTL_MenuClear(ZR2CTL_Menu* menu);
// 1 added; 0 for a handle without the magic or out of memory. A null font takes font 9
// (font 7 for a title); a longer text is cut to 127 characters.
int ZR2CTL_MenuAdd(ZR2CTL_Menu* menu, std::uint32_t kind, int command, const char* text,
                   const plat::gfx::Font* font, ZR2CTL_Icon icon, int column);
ZR2CTL_MenuItem* ZR2CTL_MenuFind(ZR2CTL_Menu* menu, int command);
int ZR2CTL_MenuCheck(ZR2CTL_Menu* menu, int command, int on);
// Runs the menu modally at the screen point: the chosen command id, 0 when it closes
// without a choice, -1 when the menu is refused, empty, or another menu is open.
int ZR2CTL_MenuTrack(ZR2CTL_Window owner, unsigned options, int screen_x, int screen_y,
                     ZR2CTL_Menu* menu);

// The library's own menu, which the controls build their context menus in.
ZR2CTL_Menu* ZR2CTL_SharedMenu();
// The open menu window, or none.
ZR2CTL_Window ZR2CTL_MenuWindow();
// The control the open menu was tracked for; none without one.
ZR2CTL_Window ZR2CTL_MenuOwner();

// Lays the items out (their rectangles) and returns the window's size.
plat::gfx::Size ZR2CTL_MenuLayout(ZR2CTL_Menu* menu);
