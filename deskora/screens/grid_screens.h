#pragma once
// The four assignment grids: link groups, MIDI mutes, relax items and fader start. Each
// lays the strips of the current page out as grid columns and refills every cell from the
// model on every pass; only the cursor row survives leaving. GUI thread only.
#include <array>
#include <cstdint>

void LinkScreen_Enter();
void LinkScreen_Run();
int LinkScreen_Leave();
void MuteMidiScreen_Enter();
void MuteMidiScreen_Run();
void RelaxScreen_Enter();
void RelaxScreen_Run();
int RelaxScreen_Leave();
void FaderStartScreen_Enter();
void FaderStartScreen_Run();

// Registers the four screens with the screen manager.
void GridScreens_Register();

// A screen's column table: strips 0..79 with a kind get consecutive columns.
struct GridColumns {
  int count = 0;
  std::array<std::uint8_t, 84> column_of{};  // 255: not shown
  std::array<std::uint8_t, 129> strip_of{};  // 255: not a strip column
};
// 0 link, 1 MIDI mute, 2 relax, 3 fader start.
const GridColumns& GridScreens_Columns(int screen);
// Back to the program-start state (tests).
void GridScreens_ResetForTests();
