#pragma once
// The common open or save dialog of the main window.
#include <string>

// Open (open non-zero) or save dialog in the current folder; `filter` is
// "description|pattern" pairs, its first pattern's extension the default one. The chosen
// path, or empty when cancelled.
std::string FileDialog_Run(const std::string& title, const std::string& file_name, const std::string& filter,
                           int open);
