#pragma once

// Inside libplatform only: the parts of a window's frame the operator handles: the caption's
// boxes, the sizing edges, and the system menu with its keys.

#include "platform/gfx/canvas.h"
#include "platform/ui/desktop_state.h"

namespace plat::ui::detail {

enum class FramePart {
  None,
  Caption,
  CloseBox,
  MaximizeBox,
  Left,
  Right,
  Top,
  TopLeft,
  TopRight,
  Bottom,
  BottomLeft,
  BottomRight,
};

// A caption with its boxes, the system menu and its keys.
bool HasSystemMenu(unsigned style);
// A caption with sizing edges and a maximise box.
bool HasSizeFrame(unsigned style);

// A caption box on the screen; empty when the window has none.
Rect CaptionBoxRect(const WindowRec& w, FramePart box);
// The part of a top-level window's frame under a screen point (None inside the client area).
FramePart FramePartAt(const WindowRec& w, Point screen);
// The cursor shape over a point of the window's frame.
Cursor FrameCursor(const WindowRec& w, Point screen);
// Draws the caption's boxes (called with the caption drawn).
void DrawCaptionBoxes(gfx::Canvas& c, const WindowRec& w);

// A left press on a top-level window's frame: a box acts, an edge starts sizing, the caption
// starts a move.
void FramePress(WindowId top, Point screen);
// While an edge is dragged: true when the event was the sizing's.
bool FrameTrackMove(Point screen);
bool FrameTrackEnd(Point screen);

// Alt+F4 closes and Alt+Space opens the system menu, where the window has one.
bool FrameSysKey(WindowId w, int virtual_key);
void OpenSystemMenu(WindowId top);

}  // namespace plat::ui::detail
