#pragma once

// LAST.CFG in the data folder: one text line naming the show to open at the next start,
// written "%s\n". Only the first word of the first line counts.

#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* kDefaultShowName = "CALVOR";
inline constexpr std::size_t kShowNameMax = 8;

// The show a LAST.CFG text names: the first whitespace-delimited word of its first line
// (at most 80 characters, a carriage return ignored). A missing word, a word longer than
// a show name or one that could not be a single path component gives "CALVOR".
std::string LastCfg_ParseName(std::string_view text);
// The same, with nothing when the text names no show.
std::optional<std::string> LastCfg_NamedShow(std::string_view text);

// The show named by the data folder's LAST.CFG; "CALVOR" when it cannot be read.
std::string LastCfg_Read();

// Replaces LAST.CFG with the name; false when it could not be written (the old file
// stays).
bool LastCfg_Write(const std::string& name);

// Console-state key 12 from LAST.CFG ("CALVOR" when it cannot be read). A LAST.CFG that is
// there but names no show is kept aside (LAST.BAD) and told in a notice.
void Files_ReadLastShow();
// Whether the show name Files_ReadLastShow set came from LAST.CFG.
bool LastCfg_NamesOpenedShow();
// While on, Files_WriteLastShow writes nothing: a stand-in show opened at the start in place
// of the one LAST.CFG names (its show file gone or unreadable), which LAST.CFG keeps naming
// through every state save and the quit. FILE Load and the saves of a show turn it off.
void LastCfg_KeepNaming(bool on);
bool LastCfg_KeepsNaming();

// LAST.CFG from key 12, unless the start-file lock ("Always start on this unmodified
// file") holds. A failure is not reported: the next start then opens the show named
// before.
void Files_WriteLastShow();

// The two above, when the show model is set up and torn down; at exit only for a show
// whose file is in the data folder.
void Files_LoadLastShowAtInit();
void Files_SaveLastShowAtExit();
