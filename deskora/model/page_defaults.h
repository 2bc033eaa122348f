#pragma once

// Page defaults.

#include <string>

// The whole page buffer to defaults, under the given page name.
void PageInit_ResetPage(int page, const std::string& name);
