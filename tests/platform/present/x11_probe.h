#pragma once

// What the X display itself shows of an SDL window, kept apart from the window system's
// names (Xlib's macros clash with them).

#include <cstdint>
#include <vector>

struct SDL_Window;

namespace x11probe {

// The window's pixels as 0xRRGGBB, row by row; empty when the display refuses.
std::vector<std::uint32_t> ReadWindow(SDL_Window* window, int width, int height);
// The pointer relative to the window; false when it is not on the window's screen.
bool PointerInWindow(SDL_Window* window, int& x, int& y);
// The process of the X server named by DISPLAY (an Xvfb of this user); 0 when not found.
int ServerPid();

}  // namespace x11probe
