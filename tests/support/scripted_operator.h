#pragma once
// The scripted operator: the tests' stand-in at the operator port (deskora/model/operator.h).
// It records every box call and gives queued answers to the modal ones, in order. It
// installs itself before the first test, over the boxes the program links: with the
// console's message boxes linked it drives them, so their real modal path runs (an answer
// is given by a modal script that clicks the matching button); without them it answers
// itself. A modal box with no queued answer takes its default button (OK; "Yes all" for the
// save-all box), as a box without a display does.
//
// The platform's plain error box stays the platform's: its texts and answers are the
// platform's message-box script (platform/ui/message_box_script.h).

#include <cstddef>
#include <string>
#include <vector>

namespace msgbox_seam {

// Every box call in order: "MsgBox_Ok <text>", "MsgBox_OkCancel <text>",
// "MsgBox_SaveAll <text>", "MsgBox_Flash <text> <icon> <lamp>",
// "MsgBox_Progress <text> <value>", "MsgBox_Reset <text>", "MsgBox_Wait <text> <state>",
// "MsgBox_List <line count>", "MsgBox_ListOkCancel <line count>". Texts as the caller gave
// them, without the suffix.
const std::vector<std::string>& Calls();
// The calls whose name is `name`.
std::vector<std::string> CallsNamed(const std::string& name);
// The texts of the modal boxes asked since the last call, oldest first; clears them.
std::vector<std::string> TakeAskedTexts();

// Answers of the next modal boxes, in order, as their functions return them (OK 1, Cancel
// 0; save-all 0..4). An answer no button gives closes the box with its close box.
void QueueAnswers(std::vector<int> answers);
std::size_t PendingAnswers();

// Clears the record and the answers.
void Reset();

}  // namespace msgbox_seam
