#pragma once

// The window-drag tracker: moves a caption-less window with the mouse, showing an XOR
// outline on the screen while the button is held and moving the window at the end.

#include "platform/gfx/geometry.h"
#include "plugins/framework/zr2ctl_core.h"

struct ZR2CTL_WindowDrag {
  ZR2CTL_Window window = plat::ui::kNoWindow;
  bool active = false;
  bool drawn = false;           // an outline is on the screen
  plat::gfx::Point last;        // the mouse, screen pixels
  plat::gfx::Point grab;        // the mouse inside the window at the start
  plat::gfx::Rect start;        // the window at the start, screen pixels
  ZR2CTL_Window capture_before = plat::ui::kNoWindow;
};

void ZR2CTL_WindowDragInit(ZR2CTL_WindowDrag* drag, ZR2CTL_Window window);
// Client coordinates of the dragged window.
void ZR2CTL_WindowDragStart(ZR2CTL_WindowDrag* drag, int x, int y);
void ZR2CTL_WindowDragMove(ZR2CTL_WindowDrag* drag, int x, int y);
void ZR2CTL_WindowDragEnd(ZR2CTL_WindowDrag* drag, int x, int y);
int ZR2CTL_WindowDragIsDragging(const ZR2CTL_WindowDrag* drag);
