#pragma once

// Test seam of the plain message box: tests queue the answers and read back what was shown.

#include <string>
#include <vector>

#include "platform/ui/message_box.h"

namespace plat::ui {

struct ShownMessageBox {
  std::string caption;
  std::string text;
  MsgButtons buttons;
  MsgResult answer;
  MsgIcon icon = MsgIcon::None;
};

// Answers for the next boxes, in order; a box with no queued answer takes its first button.
PLAT_API void ScriptMessageBoxAnswers(std::vector<MsgResult> answers);

// The boxes shown since the last call, oldest first; clears the record.
PLAT_API std::vector<ShownMessageBox> TakeShownMessageBoxes();

}  // namespace plat::ui
