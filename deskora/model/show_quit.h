#pragma once
// Loading a show at start-up and the quit procedure.
#include <string>

// Loads show `name` (new_show non-zero: a new show instead); the show state's result,
// 0 for a new show; kShowLoadRefused, with the open show left as it is, when a "save"
// question before it was ended by a quit signal rather than answered.
inline constexpr int kShowLoadRefused = -1;
int Show_LoadFile(const std::string& name, int new_show);
// FILE Load of show `name`: a show whose file cannot be read is refused first, in the start's
// words, and the open show and LAST.CFG stay as they are (0); else as Show_LoadFile.
int Show_LoadChosen(const std::string& name);
// Asks (unless confirmed), offers to save every modified page, then sets the quit flag;
// a Cancel anywhere leaves the show as it was and the flag clear. A show whose last whole
// save failed is saved whole by the first page saved; when that fails too, no more.
void Show_Quit(int confirmed);
// The quit that no operator answers (a quit signal): no question; the modified pages are
// saved as with "Yes all", since the next start takes every page from its file.
void Show_QuitUnattended();
// Clears the flag: the operator chose to go on after all.
void Show_CancelQuit();
// The quit flag, read by the main loop.
int Show_IsQuitting();
// Clears the flag (tests, and a program that runs the loop again).
void Show_ResetQuitForTests();
