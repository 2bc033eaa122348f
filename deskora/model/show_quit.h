#pragma once
// Loading a show at start-up and the quit procedure.
#include <string>

#include "deskora/model/show_replace.h"

// Loads show `name` over the open one (new_show non-zero: a new show instead); the show
// state's result, 0 for a new show.
int Show_LoadFile(const ShowReplacement::Go& go, const std::string& name, int new_show);
// FILE Load of show `name`: a show whose file cannot be read is refused first, in the start's
// words, and the open show and LAST.CFG stay as they are (0); then the modified pages are
// offered for saving, and the show is loaded as by Show_LoadFile; kShowLoadRefused, with the
// open show left as it is, when a "save" question was ended by a quit signal rather than
// answered or a save asked for failed.
inline constexpr int kShowLoadRefused = -1;
int Show_LoadChosen(const std::string& name);
// Asks (unless confirmed), offers to save every modified page, then sets the quit flag;
// a Cancel anywhere leaves the show as it was and the flag clear. A show whose last whole
// save failed is saved whole by the first page saved; when that fails too, no more.
void Show_Quit(int confirmed);
// The quit that no operator answers (a quit signal): no question; the modified pages are
// saved as with "Yes all", since the next start takes every page from its file, but those
// answered No in the quit's questions the signal ended and not changed since.
void Show_QuitUnattended();
// Clears the flag: the operator chose to go on after all.
void Show_CancelQuit();
// The quit flag, read by the main loop.
int Show_IsQuitting();
// Clears the flag (tests, and a program that runs the loop again).
void Show_ResetQuitForTests();
