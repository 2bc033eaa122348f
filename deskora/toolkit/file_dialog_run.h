#pragma once
// The common open or save dialog of the main window.
#include <string>

// Open (open non-zero) or save dialog in the current folder; `filter` is
// "description|pattern" pairs, its first pattern's extension the default one. The chosen
// path, or empty when cancelled.
std::string FileDialog_Run(const std::string& title, const std::string& file_name, const std::string& filter,
                           int open);
// The same opening in `initial_dir` (empty: the current folder), with `default_ext` given
// to a name typed without an extension (empty: none).
std::string FileDialog_Run(const std::string& title, const std::string& file_name, const std::string& filter,
                           int open, const std::string& initial_dir, const std::string& default_ext);
