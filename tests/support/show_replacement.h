#pragma once
// For tests that replace the open show directly, through its door (deskora/model/show_replace.h).
#include <string>

#include "deskora/model/operator.h"
#include "deskora/model/show_replace.h"
#include "deskora/screens/export_file.h"

// The round as FILE Load asks it, answered by the scripted operator, then the leave.
inline ShowReplacement::Go ReplaceGo() {
  ShowReplacement replacement("nothing is loaded");
  return replacement.Replace().value();
}

// The round answered No for every modified page, unasked of the scripted operator: the pages
// stay modified and unsaved, for tests of what the replacing routine itself does.
inline void AnswerTheRoundNo(ShowReplacement& replacement) {
  const OperatorBoxes* before = Operator_Boxes();
  OperatorBoxes boxes = before != nullptr ? *before : OperatorBoxes{};
  boxes.ok_cancel = [](const std::string&, int) { return 0; };
  Operator_SetBoxes(&boxes);
  (void)replacement.AskRound();
  Operator_SetBoxes(before);
}

inline ShowReplacement::Go GoAnsweringNo() {
  ShowReplacement replacement("no show is made");
  AnswerTheRoundNo(replacement);
  return replacement.Replace().value();
}

// FILE Import after a round answered No.
inline void ImportThroughDoor(const std::string& path, const std::string& extension) {
  ShowReplacement replacement("nothing is imported");
  AnswerTheRoundNo(replacement);
  DeskFile_Import(replacement, path, extension);
}
