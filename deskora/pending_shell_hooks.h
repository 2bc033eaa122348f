#pragma once
// Test-only view of the temporary definitions that the drawing toolkit, the widgets and the
// input poll call (pending.cpp): what they were called with, and the answers tests give
// them. Each goes away with the module that replaces it.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>


namespace pending_shell {

// The records above (the vectors) are kept only while `recording` is set; the running
// program, which makes these calls as it draws and every pass, never records.
extern bool recording;

// Restores every default answer and clears the records; records.
void Reset();

}  // namespace pending_shell
