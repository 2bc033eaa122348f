#pragma once
// Test seam of the console's message boxes: a record of every box call, and answers for
// the modal ones.
//
// An answer queued here is given by a modal script that clicks the matching button, so
// the box's real modal path runs. Without a display, a modal box with no queued answer and
// no modal script waiting answers its default button at once (OK; "Yes all" for the
// save-all box) without a loop.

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
