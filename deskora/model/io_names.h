#pragma once
// Names and board kinds of the console's inputs and outputs.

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
