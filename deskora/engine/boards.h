#pragma once

// DSP command streams and board slots.

// Writes 0 into every entry of the board table (console-state key 11).
void Boards_ResetSlotConfig();
// Reads the board configuration from the racks.
void Boards_ReadConfiguration();
// The number of I/O channels of the installed boards (64 when every slot holds a board).
int Boards_GetIoCount();

// The maximum delay in samples of object `index` of a type (3 inputs, 4 outputs,
// 5 processing objects, 8 and 9 mixes).
int Boards_GetMaxDelay(int ignored, int index, int type);

// Stores version `index` (0..2) of the board at (rack, slot) in the board version table.
void Boards_SetVersion(int rack, int slot, int index, int value);
// Version byte `which` (0..2) of the board in slot 0..9 of rack 0..5; 0 out of range.
int Boards_GetVersion(int slot, int which, int rack);
// Clears the engine's board-state word.
void Boards_ClearStateWord();

// The DSP source pair of monitoring, from two model source numbers (255 none).
void Dsp_SetSourcePair(int a, int b);
// Sends the output patch of output channel n (0..79) now; others are ignored.
void Dsp_SendOutputPatch(int output);
