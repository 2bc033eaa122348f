#pragma once
// The board reset log RESET.CFG in the data folder: one line per board reset, newest first,
// at most 101 lines:
//   " 5 Mar 2003 14:02:11 -> Reset <board text> SLOT <'A' + slot>"
#include <string>

// Adds a line for a reset of the board in the slot. A log that cannot be written is left.
void ResetLog_Append(int slot, const std::string& board_text);
