#pragma once
// The mouse cursor of the main window.

#include "platform/ui/ui_types.h"

// Stores (x, y) as the current mouse position and moves the platform's cursor to the
// main window's client origin plus (x, y).
void Mouse_SetCursorPos(int x, int y);
// The window whose client area the positions are in (none: the screen's origin).
void Mouse_SetCursorWindow(plat::ui::WindowId window);
