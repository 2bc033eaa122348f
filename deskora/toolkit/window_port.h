#pragma once
// The toolkit's way up: the main window its forms open over and hand their mouse and keys
// to, and who follows what the drawing paints. The main window (application), the popups
// and the play list fill in the entries when linked (a static installer beside their
// routines); an empty entry does nothing and answers as if there were no main window. GUI
// thread only.

#include "platform/ui/test_hooks.h"

namespace plat::ui {
class Form;
}  // namespace plat::ui

struct WindowPort {
  // ---- The main window ----
  plat::ui::Form* (*main_form)() = [] { return static_cast<plat::ui::Form*>(nullptr); };
  // The full-screen child window shown over the screens (null: none).
  plat::ui::Form* (*child_window)() = [] { return static_cast<plat::ui::Form*>(nullptr); };
  void (*set_child_window)(plat::ui::Form* child) = [](plat::ui::Form*) {};
  // The main window's mouse handlers, in its coordinates.
  void (*mouse_down)(plat::ui::Button button, int shift, int x, int y) = [](plat::ui::Button, int, int, int) {};
  void (*mouse_move)(int shift, int x, int y) = [](int, int, int) {};
  void (*mouse_up)(plat::ui::Button button, int shift, int x, int y) = [](plat::ui::Button, int, int, int) {};
  // Its key handler: the keys other windows pass on to the screens.
  void (*key_down)(int& key, int shift) = [](int&, int) {};

  // ---- After drawing ----
  // The back buffer was painted in the inclusive rectangle (the play list hides itself when
  // the screens draw under it).
  void (*painted)(int left, int top, int right, int bottom) = [](int, int, int, int) {};
  // A message box closed: the popups over the screens are drawn again.
  void (*popups_update)() = [] {};
};

WindowPort& Window_Port();
