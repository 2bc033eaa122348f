#pragma once
// The status bar: the top 44 rows of the main window. Each field remembers what it last
// showed and repaints only when that changes or when a redraw is forced; five fields are
// also switches that a click toggles. StatusBar_Draw and StatusBar_DrawPageNames are
// declared in screens.h, where their callers look. GUI thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "deskora/screens/screens.h"

// Field rows: 0 full height, centred in font 2; 1 upper and 2 lower half, centred in font
// 0; 3 full height, left-aligned in font 2.
inline constexpr int kFieldRowFull = 0;
inline constexpr int kFieldRowUpper = 1;
inline constexpr int kFieldRowLower = 2;
inline constexpr int kFieldRowLeft = 3;

// Paints one field of w pixels at x. State 0..5 chooses the colours and which text shows
// (0 and 2 the off text, the others the on text); other states paint nothing.
void StatusBar_DrawField(int state, int x, int w, std::string_view text_off, std::string_view text_on, int row);

// The fields, in the order StatusBar_Draw runs them after the timecode and the clock.
void StatusBar_DrawTimecode(int force);
void StatusBar_DrawClock(int force);
void StatusBar_DrawLinkStatus(int force);
void StatusBar_DrawLinkLamps(int force);
void StatusBar_DrawDesk(int force);
void StatusBar_DrawMidiIn(int force);
void StatusBar_DrawMidiOut(int force);
void StatusBar_DrawMtc(int force);
void StatusBar_DrawStart(int force);
void StatusBar_DrawCrossfade(int force);

// ---- Tests ----

// Back to the start: nothing shown yet, offset steps at rest.
void StatusBar_ResetForTests();

struct ClockTime {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
};
// The clock's time source; empty: the local time of the wall clock (plat::sys).
void StatusBar_SetLocalTimeForTests(std::function<ClockTime()> source);
// Called on entry of StatusBar_Draw and StatusBar_DrawPageNames with the routine's name
// and the force flag; null: nothing.
void StatusBar_SetCallObserverForTests(void (*observer)(const char* routine, int force));
// Every text the status bar draws is appended to *sink; null: nothing is kept.
void StatusBar_SetTextCaptureForTests(std::vector<std::string>* sink);
