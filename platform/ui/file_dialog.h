#pragma once

// The open and save dialogs, drawn by the platform: a folder's files filtered by pattern, a
// file name field and a list of file types. They never change the current directory. Names
// show in the text layer's code page; a chosen file is given back as the file system names
// it, also when the code page cannot show it whole. Their controls are named for test
// scripts: "Folder", "Files", "FileName", "FileType", "OK", "Cancel".

#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"
#include "platform/ui/ui_types.h"

namespace plat::ui {

struct FileDialogOptions {
  std::string title;          // empty: "Open" or "Save As"
  std::string file_name;      // the name shown at first (a system path is translated)
  std::string initial_dir;    // a system path, translated; empty: the current directory
  // Pairs of description and patterns: "Shows (*.SHW)|*.SHW|All files|*.*"; several
  // patterns in one entry are separated by ';'.
  std::string filter;
  int filter_index = 1;       // 1-based
  std::string default_ext;    // appended (after a '.') to a name without an extension
  bool overwrite_prompt = false;  // save: ask before replacing a file
  bool create_prompt = false;     // open: ask before naming a file that does not exist
  bool file_must_exist = false;   // open: refuse a file that does not exist
  bool multi_select = false;      // open: several names, each in double quotes
};

struct FileDialogResult {
  bool ok = false;
  std::vector<std::string> files;  // full Linux paths
  int filter_index = 1;
};

// A file system name (bytes, UTF-8 on this system) as the 8-bit code page shows it: each
// character the code page has becomes its byte, any other one '?'. A name that is not UTF-8
// is shown byte for byte.
PLAT_API std::string FileNameForDisplay(std::string_view name);
// A name typed in the code page, as the file system spells it (UTF-8).
PLAT_API std::string FileNameFromDisplay(std::string_view text);

PLAT_API FileDialogResult OpenFileDialog(const FileDialogOptions& options, WindowId owner = kNoWindow);
PLAT_API FileDialogResult SaveFileDialog(const FileDialogOptions& options, WindowId owner = kNoWindow);

}  // namespace plat::ui
