#pragma once

// Inside libplatform only: the keys held on an X display, read from the server itself (SDL
// learns of a key only when it goes down while its window exists).

#include <functional>
#include <string>
#include <vector>

struct SDL_Window;

namespace plat::ui::present {

// Moves the pointer to a point of the window without waiting for the server (SDL's own warp
// waits for it); false off X.
bool X11WarpPointer(SDL_Window* window, int x, int y);

// The name of the window's display, as XOpenDisplay takes it; empty off X.
std::string X11DisplayName(SDL_Window* window);

// Virtual key codes of the function and modifier keys held now; empty off X.
std::vector<int> X11HeldKeys(SDL_Window* window);

// From here on the X connection of the window ending (the server gone) no longer ends the
// process inside whatever loop runs: the program gets a hang-up and quits its own way. Xlib
// ends the process on the loss of any other connection, so the caller makes no display call
// once it has gone (X11DisplayLost) and never lets SDL use its second connection (SDL's own
// event wait, which another thread wakes through it). The call that meets the loss never
// returns: its thread runs `held` and stays inside it until the process ends. Answers the
// connection's descriptor to wait on; -1 off X.
int X11SurviveDisplayLoss(SDL_Window* window, std::function<void()> held);
// True once the window's display has gone.
bool X11DisplayLost();
// Any thread: takes the display as gone without a word to it (it has stopped answering):
// its connection is shut, so that a call blocked on it meets the display's loss. No hang-up
// is raised: only a close that the display holds gives it up.
void X11GiveUpDisplay();
// A round trip to the display: false once it has gone (a loss found so is met as any other,
// in the round trip). Before the window is taken down: its teardown would meet a dead display in SDL's
// second connection.
bool X11DisplayAnswers();

}  // namespace plat::ui::present
