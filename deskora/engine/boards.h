#pragma once

// DSP command streams and board slots.

// Writes 0 into every entry of the board table (console-state key 11).
void Boards_ResetSlotConfig();
// Reads the board configuration from the racks.
void Boards_ReadConfiguration();
