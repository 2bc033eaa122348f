#pragma once
// Test-only view of the temporary definitions in pending.cpp: what they were called with,
// and the answers tests give them. Each block goes away with the module that replaces it.
#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/sys/clock.h"

namespace pending {



// Patch window: the answers of Patch_ConfirmReplaceInput and Patch_ConfirmDeleteInsert
// (1, go on, by default).
extern int confirm_replace_input;
extern int confirm_delete_insert;



// Restores every default answer and clears the records.
void Reset();

}  // namespace pending
