#pragma once
// The scripted operator's text entries (tests/support/scripted_operator.h): what the
// text-entry popups were asked, and the answers of the next ones. With the popups linked
// each answer is given through the popup's own edit and buttons when it opens (so that
// boxes asked in between keep their own answers); without them the operator answers itself.
// A popup with no queued answer is cancelled.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace text_entry_seam {

// The questions whose entry function is `name` ("Popup_EnterText", "Popup_EnterFileName",
// "Popup_EnterPassword"), as "<name> <caption>", oldest first.
std::vector<std::string> CallsNamed(const std::string& name);

// Answers of the next popups, in order: a text typed into the edit then OK, or nullopt
// for Cancel.
void QueueAnswers(std::vector<std::optional<std::string>> answers);
std::size_t PendingAnswers();

// Clears the record and the answers.
void Reset();

}  // namespace text_entry_seam
