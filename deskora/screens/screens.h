#pragma once
// Screen manager: one self-drawn screen at a time below the 44-row status bar.
//
// Three numbers: the screen shown, the screen asked for, and the last main view (mix or
// Kavi overview). A request runs the current screen's leave routine at once (it may
// refuse); the next pass enters the wanted screen. GUI thread only.
#include <string>

#include "deskora/model/screen_port.h"

// Screen manager.

// After a page or show was recalled or loaded: everything is redrawn and resent.
void Screen_RefreshAfterPageChange();

struct ScreenState {
  int current = kScreenNone;  // none: the wanted screen is entered on the next pass
  int previous_main = 0;      // 0 mix, 1 Kavi; 2 at first start
  int wanted = 0;
};

// A screen's routines; any may be null. A leave routine answers 0 to keep the screen.
struct ScreenRoutines {
  void (*enter)() = nullptr;
  void (*run)() = nullptr;
  int (*leave)() = nullptr;
};

// Registers the routines of screen id (0..19) as its module lands; ids outside are ignored.
void Screen_Register(int id, const ScreenRoutines& routines);
// The routines of id; none for ids outside the table.
ScreenRoutines Screen_Routines(int id);

// Once per main-loop pass when no popup page ran.
void Screen_Run();
// Asks for screen n; the change happens on the next pass.
void Screen_Request(int screen);
// Whether screen n is the current screen.
bool Screen_IsCurrent(int screen);
void Screen_SetPreviousMain(int n);
int Screen_GetPreviousMain();
// Forced status bar, then the current screen is entered again on the next pass.
void Screen_ForceReenter();
// After a page or show was recalled or loaded: everything is redrawn and resent.
void Screen_RefreshAfterPageChange();
// On the input or output patch: whether its show-configuration flag (key 40 or 42) is 70.
bool Screen_IsPatchInOutFlagged();

// The manager's three numbers (read-only view), and a way for tests to set them.
const ScreenState& Screen_State();
void Screen_SetStateForTests(const ScreenState& state);

// The status bar (status_bar.h): the previous, current and next page names.
void StatusBar_DrawPageNames(int force);
// The whole status bar, once per pass; forced: every field, over the main window's picture.
void StatusBar_Draw(int force);

// The error sound: 1000 Hz for 50 ms, 100 ms pause, again. Blocks for the whole sequence.
void Util_Beep();
// Beeps so far (tests).
int Util_BeepCount();
// Removes every blank from text.
void Util_RemoveSpaces(std::string& text);
void Util_SwapInts(int& a, int& b);
