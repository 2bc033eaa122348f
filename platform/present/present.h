#pragma once

// Choosing the presenter of a program, and the beep.
//
// Settings (kPlatformKey):
//   "Presenter"         string  "auto" (default), "sdl" or "headless"; the environment
//                               variable DESKORA_PRESENTER, when set, takes precedence
//   "Screen width"      dword   800 by default
//   "Screen height"     dword   600 by default
//   "Full screen"       dword   1 on the console PC by default, else 0
//   "F1 held at start"  dword   1: the program starts as if F1 were held down

#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"
#include "platform/ui/ui_types.h"

namespace plat::ui {

enum class PresenterKind { Headless, Sdl };

// "auto" (or nothing, or an unknown word) gives SDL when a display is present.
PLAT_API PresenterKind ChoosePresenter(std::string_view environment, std::string_view setting, bool display);

struct PresenterOptions {
  std::string title;      // the window's title; empty: the program's name
  Size screen{800, 600};
  bool full_screen = false;
  bool hold_f1 = false;
};
// The options from the settings.
PLAT_API PresenterOptions PresenterOptionsFromSettings();

// At program start: sets the screen size, chooses the presenter and opens it. When SDL is
// chosen but the display cannot be opened, says why on standard error and stays headless.
// The no-argument form is the program's own start: it also turns stall reports off.
PLAT_API PresenterKind StartPresenter();
PLAT_API PresenterKind StartPresenter(PresenterKind kind, const PresenterOptions& options);
// Closes the window (at exit; also safe when none is open). The loop is headless again.
PLAT_API void StopPresenter();
PLAT_API PresenterKind CurrentPresenterKind();

// A tone of `hz` for `ms`, blocking the caller for its length (through the injectable
// sleep when there is no sound). Played through the display's sound under SDL; every beep
// is recorded for tests.
PLAT_API void Beep(int hz, int ms);
struct BeepRecord {
  int hz;
  int ms;
};
PLAT_API std::vector<BeepRecord> TakeBeeps();  // the beeps since the last call

}  // namespace plat::ui
