#pragma once

// What the X display itself shows of an SDL window, and input sent to it through the display,
// on a connection of the probe's own (the window's belongs to the presenter's thread); kept
// apart from the window system's names (Xlib's macros clash with them).

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace x11probe {

// The X window of an SDL window; 0 off X.
unsigned long XWindowOf(SDL_Window* window);
// The window's size on the display.
bool WindowSize(unsigned long window, int& width, int& height);
// The window's pixels as 0xRRGGBB, row by row; empty when the display refuses.
std::vector<std::uint32_t> ReadWindow(unsigned long window, int width, int height);
// The pointer relative to the window; false when it is not on the window's screen.
bool PointerInWindow(unsigned long window, int& x, int& y);
// A button press or release, or a key (by its X name: "b", "Return"), sent to the window
// through the display, as another program would; true once the display has taken it.
bool SendButton(unsigned long window, int x, int y, bool press);
bool SendKey(unsigned long window, const std::string& name, bool press);
// The process of the X server named by DISPLAY (an Xvfb of this user); 0 when not found.
int ServerPid();

}  // namespace x11probe
