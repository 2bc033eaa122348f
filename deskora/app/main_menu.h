#pragma once
// The main window's menu: FILE, PAGE, GRID, BANK and UTIL, dropped from the tool bar, by
// Alt keys, shortcuts and surface keys.
#include <functional>
#include <string>

#include "deskora/engine/menu_items.h"

namespace plat::ui {
class Form;
class ToolBar;
class PopupMenu;
}  // namespace plat::ui

// Runs the item's own click handler (which checks the item's rule and returns silently when
// it does not hold).
void MainMenu_Click(MenuItem item);

// Puts the tool bar with the five menus on the main window and hooks the shortcuts; Detach
// takes both away again.
void MainMenu_Attach(plat::ui::Form* form);
void MainMenu_Detach();

// The tool bar (null while detached) and menu m (0 FILE .. 4 UTIL) as it was last opened.
plat::ui::ToolBar* MainMenu_ToolBar();
const plat::ui::PopupMenu* MainMenu_Menu(int m);
// Sets the items of menu m as its opening does (the menu's own click handler).
void MainMenu_Prepare(int m);
// The shortcut dispatch: key is a virtual key, shift the held Shift (1), Ctrl (2), Alt (4).
// True when a menu or item took the key.
bool MainMenu_ShortCut(int key, int shift);
// The held Shift, Ctrl and Alt as MainMenu_ShortCut takes them.
int MainMenu_HeldShift();
// The item's caption as shown ("Lock" turns "Unlock").
std::string MainMenu_Caption(MenuItem item);

// Tests: clicks go here instead of to the handlers (null: the handlers).
void MainMenu_SetClickSeamForTests(std::function<void(MenuItem)> seam);
