#pragma once

// The operator scenarios' way in. When the environment names a socket file
// (DESKORA_CONTROL), the program listens there for one scenario runner, whose lines become
// display events at the presenter's boundary (keys with the characters the display would
// type, pointer moves and buttons in window pixels), exactly as the SDL display's own
// events do, and whose questions are answered once the loop has reached them:
//   key COMBO | keydown COMBO | keyup COMBO    "Alt+M", "Shift+T", "Return", "F2", "a"
//   type TEXT                                   each character as typed on a US keyboard, one a pass
//   move X Y | down X Y B | up X Y B | wheel X Y NOTCHES     B: left, right or middle
//   sync        answered when all input is taken (a pass has run since) and everything is painted
//   passes N    answered after N more passes of the program's idle handler
//   shot PATH   the screen as a PNG, into the socket's folder only
// Every line is answered "ok" or "error TEXT".
//
// Whoever reaches the socket drives the program: the socket's folder must be a private
// folder of this user (it is made so when missing), the socket is made with mode 0600,
// a process of another user is refused, and a file at the socket's path that is not a
// socket is never removed.

#include <string>

#include "platform/api.h"
#include "platform/sys/result.h"

namespace plat::ui::present {

// Opens the socket (an absolute path) and puts a presenter in front of the current one (or
// of none). Says why on standard error too when it cannot.
PLAT_API sys::Status StartScenarioControl(const std::string& socket_path);
PLAT_API void StopScenarioControl();

}  // namespace plat::ui::present
