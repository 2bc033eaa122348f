#pragma once
// Test seam of the text-entry popups, as the message boxes have one: what was asked, and the
// answers of the next popups, each given through the popup's own edit and buttons when it
// opens (so that boxes asked in between keep their own answers).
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
