#pragma once
// Main-loop passes as the running program makes them, and clicks on the main window's client
// pixels between them: the operator tests of the screens drive the real passes with these.
#include "deskora/engine/input_event.h"
#include "deskora/app/main_window.h"
#include "deskora/screens/screens.h"
#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

namespace screen_passes {

inline void Run(int passes) {
  for (int i = 0; i < passes; ++i) {
    plat::ui::ProcessMessages();
    InputEvent_Poll();
    Screen_Run();
  }
}

// A main-window client point on the screen.
inline plat::ui::Point OnMain(int x, int y) { return MainWindow_Form()->ClientToScreenPoint(plat::ui::Point{x, y}); }

// Move, press and release, a pass after each.
inline void Click(int x, int y) {
  plat::ui::InjectMouseMove(OnMain(x, y));
  Run(1);
  plat::ui::InjectMouseDown(OnMain(x, y));
  Run(1);
  plat::ui::InjectMouseUp(OnMain(x, y));
  Run(1);
}

}  // namespace screen_passes
