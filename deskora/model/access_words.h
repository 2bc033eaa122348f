#pragma once

// The access words the screens do not show: in the About box the setup word (SYSTEM SETUP)
// and the update word (the software update), on SYSTEM SETUP the word of its service rows.
// Each is a setting of the key "Deskora" whose default is the built-in word, taken in
// capitals. A setting the typing could never match is refused and its default stays in force:
// the About box's words are six letters A-Z, neither holding the first letter of either word
// after its own first letter (that letter starts the typed word anew) nor the same as the
// other; the service word is 1 to 15 letters A-Z whose first letter does not come again.

#include <string>
#include <vector>

struct AboutAccessWords {
  std::string setup;
  std::string update;
};

// The words in force, read from the settings at each call.
AboutAccessWords AccessWords_About();
std::string AccessWords_SystemSetup();

// Why each refused setting is refused, one sentence each; empty when none is.
std::vector<std::string> AccessWords_Refusals();

// At start: tells the operator, in one notice (held with the start's others), which settings
// are refused.
void AccessWords_CheckAtStart();
