#pragma once

// LAST.CFG in the data folder: one text line naming the show to open at the next start,
// written "%s\n". Only the first word of the first line counts.

#include <string>
#include <string_view>

inline constexpr const char* kDefaultShowName = "CALVOR";
inline constexpr std::size_t kShowNameMax = 8;

// The show a LAST.CFG text names: the first whitespace-delimited word of its first line
// (at most 80 characters, a carriage return ignored). A missing word, a word longer than
// a show name or one that could not be a single path component gives "CALVOR".
std::string LastCfg_ParseName(std::string_view text);

// The show named by the data folder's LAST.CFG; "CALVOR" when it cannot be read.
std::string LastCfg_Read();

// Replaces LAST.CFG with the name; false when it could not be written (the old file
// stays).
bool LastCfg_Write(const std::string& name);

// Console-state key 12 from LAST.CFG ("CALVOR" when it cannot be read).
void Files_ReadLastShow();

// LAST.CFG from key 12, unless the start-file lock ("Always start on this unmodified
// file") holds. A failure is not reported: the next start then opens the show named
// before.
void Files_WriteLastShow();

// The two above, when the show model is set up and torn down; at exit only for a show
// whose file is in the data folder.
void Files_LoadLastShowAtInit();
void Files_SaveLastShowAtExit();
