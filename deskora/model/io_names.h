#pragma once
// Names and board kinds of the console's inputs and outputs.
#include <string>

// Board kinds (Board_Type) of the boards behind a channel; the model adds 11 line input,
// 12 line output and 13 DIO.
namespace boardkind {
constexpr int kNone = 0;
constexpr int kPw8d = 1;  // analog input
constexpr int kGn8d = 2;  // analog output
constexpr int kQy8 = 3;   // digital input
constexpr int kJq8 = 4;   // digital output
constexpr int kKx8d = 5;
constexpr int kQb8 = 6;
constexpr int kRk8 = 7;
constexpr int kLineInput = 11;
constexpr int kLineOutput = 12;
constexpr int kDio = 13;
}  // namespace boardkind

// The board kind that feeds I/O channel ch (section 3), from the board table of the
// console state; 0 when none.
int IoName_InputKindOfInput(int channel);
// The board kind that takes processing channel ch (section 4); 0 when none.
int IoName_OutputKindOfOutput(int channel);

// ---- Numbering style of I/O names (not saved) ----
// 0 at start: board letter and position ("A3"); 1: plain two-digit numbers ("03").

// 'A' + board for boards 0..18, 'A' from 19 on.
char IoName_BoardLetter(int board);
void IoName_ToggleNumberStyle();
int IoName_GetNumberStyle();
// The channel part of a name for 0-based I/O index n: "%02d" of n + 1 in the numeric
// style, else the board letter of n / 8 and the position (n mod 8) + 1.
std::string IoName_Number(int n);
