/*
 * Keeps the given cursor position through Mouse_StoreCursorPos and moves the platform's cursor
 * there, converting from client to screen coordinates while the set window exists.
 */
#include "deskora/engine/cursor.h"

#include "deskora/engine/input_poll.h"
#include "platform/ui/window.h"

namespace {
plat::ui::WindowId g_window = plat::ui::kNoWindow;
}  // namespace

void Mouse_SetCursorWindow(plat::ui::WindowId window) { g_window = window; }

void Mouse_SetCursorPos(int x, int y) {
  Mouse_StoreCursorPos(x, y);
  plat::ui::Point p{x, y};
  if (g_window != plat::ui::kNoWindow && plat::ui::IsWindow(g_window)) p = plat::ui::ClientToScreen(g_window, p);
  plat::ui::SetCursorPos(p);
}
