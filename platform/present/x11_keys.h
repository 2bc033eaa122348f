#pragma once

// Inside libplatform only: the keys held on an X display, read from the server itself (SDL
// learns of a key only when it goes down while its window exists).

#include <vector>

struct SDL_Window;

namespace plat::ui::present {

// Virtual key codes of the function and modifier keys held now; empty off X.
std::vector<int> X11HeldKeys(SDL_Window* window);

}  // namespace plat::ui::present
