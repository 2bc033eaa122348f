#pragma once
// Names and board kinds of the console's inputs and outputs. GUI thread only.
//
// Every patch point has six texts, derived from its channel group, the engine (0 Local,
// 1 Distant, 2..5 Core1..Core4) and the board kind in that engine's slot (8 channels a
// board): 0 unit label, 1 model short name, 2 numbered name, 3 description, 4 engine
// name, 5 second label. The module keeps the texts of the last call.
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

// ---- Patch-point texts ----

// "Local", "Distant", "Core1".."Core4"; empty for other engines.
std::string IoName_EngineName(int engine);
// The engine's unit name (show-configuration key 73); empty outside 0..5.
std::string IoName_EngineLabel(int engine);
// Fill the six texts for output (input) index n on engine e and answer the board kind:
// 2, 4, 5, 6, 7 (1, 3, 7), or 0 with the "No ... board" texts.
int IoName_OutputBoardKind(int n, int engine);
int IoName_InputBoardKind(int n, int engine);
// The patch grid's code of board slot `board` of a channel group: 21 (local board), 180
// (distant board), 65 (line channels), 31 (a core's board), 22 (no board).
int IoName_PatchPointCode(int group, int board);
// Text `which` (0..5) of patch point (group, index); empty for another which.
std::string IoName_PatchPointText(int group, int index, int which);
// Text 0..5 of the last call; empty for another which.
std::string IoName_Text(int which);
