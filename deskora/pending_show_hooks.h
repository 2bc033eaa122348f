#pragma once

// Test-only view of the temporary definitions that the show files call (pending.cpp):
// what they were called with, and the answers tests give them. Each goes away with the
// module that replaces it.

#include <string>
#include <vector>

namespace pending_show {

// Calls made, in order, as "Name arg arg ...".
extern std::vector<std::string> calls;

// The link status (status_kavi): 5, NO SYSTEM, by default.
extern int kavi_status;
// The preview page (Sel_GetPreviewPage).
extern int preview_page;
// Whether this is the console's own PC (Embedded_IsConsolePc).
extern bool console_pc;
// The answer of PageFile_Save.
extern int page_file_save_result;

// Restores every default answer and clears the record.
void Reset();

// The calls whose name is `name`.
std::vector<std::string> CallsNamed(const std::string& name);

}  // namespace pending_show
