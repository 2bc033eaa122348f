#pragma once

// Test-only view of the temporary definitions that the show files call (pending.cpp):
// what they were called with, and the answers tests give them. Each goes away with the
// module that replaces it.

#include <array>
#include <string>
#include <vector>

namespace pending_show {

// Calls made, in order, as "Name arg arg ...", recorded only while `recording` is set
// (Reset sets it; the running program never records).
extern std::vector<std::string> calls;
extern bool recording;

// Restores every default answer, clears the record and kavi's system record; records.
void Reset();

// The calls whose name is `name`.
std::vector<std::string> CallsNamed(const std::string& name);

}  // namespace pending_show

namespace pending_show {
// What the patch window's stand-in answers for an existing defaults file.
extern int patch_defaults_exist;
// The board the stereo form's stand-in edits, and the lit state last shown on its four pairs.
extern int stereo_board;
extern std::array<int, 4> stereo_pairs;
}  // namespace pending_show
