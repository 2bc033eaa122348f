#pragma once

// The console's own message boxes. They run the main loop while they are open, so a
// caller must re-read the model after every answer and hold no pointer into a shared
// buffer across a call.

#include <string>

// Icon indexes of every box: 0..3, 255 = no icon.
inline constexpr int kMsgIconNone = 255;

// One OK button; 1 when OK was pressed.
int MsgBox_Ok(const std::string& text, int icon);

// Cancel and OK; 1 for OK, 0 for Cancel or closing.
int MsgBox_OkCancel(const std::string& text, int icon);

// Busy notice, not modal: state 0 shows the text, -1 closes it, anything else updates
// the text. The second argument is ignored.
void MsgBox_Wait(const std::string& text, int ignored, int state);

// Lights surface lamp `lamp`, shows the text without waiting; a timer closes the box and
// turns the lamp off.
// Lights surface lamp `lamp`, shows the text without waiting and closes it (lamp off) on
// the box's timer.
void MsgBox_Flash(const std::string& text, int icon, int lamp);

// Non-modal progress box: value 0 opens it at 0 %, 1..100 sets the position, -1 closes it.
void MsgBox_Progress(const std::string& text, int icon, int value);

// Yes, Yes all, No, No all, Cancel: 2, 1, 3, 4, 0 (closing the box: 0).
int MsgBox_SaveAll(const std::string& text, int icon);
// The board-reset notice: text on a coloured box.
void MsgBox_Reset(const std::string& text, int colour);
