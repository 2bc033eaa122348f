#pragma once

#include <vector>

// The screen: every visible window composited into one image, frames and captions drawn
// by the layer, a canvas over the whole screen.

#include "platform/api.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/image.h"
#include "platform/ui/ui_types.h"

namespace plat::ui {

struct FrameMetrics {
  int border = 0;        // around windows with a border or caption
  int caption = 0;       // height of a normal caption
  int tool_caption = 0;  // height of a tool window's caption
  int size_border = 0;   // around windows with sizing edges
};
PLAT_API FrameMetrics GetFrameMetrics();

PLAT_API void SetScreenSize(Size size);  // 800 x 600 by default
PLAT_API Size GetScreenSize();
PLAT_API Rect GetWorkArea();
// A remembered window rectangle (from a file, or a place kept from before) moved and cut so
// that it lies wholly inside the work area.
PLAT_API Rect FitToWorkArea(const Rect& r);

// Composites what changed since the last call and returns the screen.
PLAT_API const gfx::Image& ComposeScreen();
// The parts of the screen composed or drawn on since the last call (all of it when new), for
// the presenter that shows them.
PLAT_API std::vector<Rect> TakeScreenChanges();
// Draws straight onto the screen, over every window (XOR outlines); reads back what it shows.
// What it draws stays until the windows under it change.
PLAT_API gfx::Canvas& ScreenCanvas();
// Forces the next ComposeScreen to redraw everything.
PLAT_API void InvalidateScreen();
// Grows whenever the screen image may have changed: by ComposeScreen, or by a fetch of
// ScreenCanvas. Presenters show the screen only when it grew.
PLAT_API std::uint64_t ScreenVersion();

}  // namespace plat::ui
