#pragma once

// The show file: <data folder>/<show>/<show>.CFG, a checksummed file of 243,821 payload
// bytes (243,825 on disk):
//
//   offset       size  content
//        0    103,482  the console-state block
//  103,482    135,839  the live page
//  239,321      4,500  500 page names of 9 bytes (8 characters and a terminator); entries
//                      at and beyond the page count are written as zeros
//
// A file is taken only when its sum matches, its page count is 1..500 and its current
// page lies below the count; anything else is a damaged file.

#include <array>
#include <cstdint>
#include <string>

namespace showfile {
constexpr int kState = 0;
constexpr int kStateSize = 103482;
constexpr int kLivePage = kState + kStateSize;
constexpr int kLivePageSize = 135839;
constexpr int kPageNames = kLivePage + kLivePageSize;
constexpr int kPageNameSize = 9;
constexpr int kPageNameCount = 500;
constexpr int kSize = kPageNames + kPageNameSize * kPageNameCount;
static_assert(kLivePage == 103482 && kPageNames == 239321 && kSize == 243821);
}  // namespace showfile

struct ShowFileRecord {
  std::array<std::uint8_t, showfile::kSize> bytes{};
};
static_assert(sizeof(ShowFileRecord) == showfile::kSize);

// The major version of the show format.
inline constexpr int kShowMajorVersion = 12;

// "12J": the extension of the export file and the tag of the data folder's name.
std::string Show_FileExtension();

// "DESKORA 12.0.28", shown in the screens' caption.
std::string Show_VersionText();

// Copies the console-state block into or out of a show-file record.
void State_BlockToShowFile(ShowFileRecord& record);
void State_BlockFromShowFile(const ShowFileRecord& record);

// The console state of a new show named `name`; `full` clears the whole block first.
void Show_NewDefaults(const std::string& name, bool full);

// A new show with the default name "CALVOR", saved at once. When a show folder of that
// name already holds files, the first free name of "CALVOR1".."CALVOR99" is taken, so that
// no show is overwritten.
void Show_New();

// The name Show_New gives: "CALVOR" or the first free "CALVOR<n>"; "" when none is free.
std::string Show_FreeDefaultName();

// True once a show has been read or made (its state read from a show file, or new defaults):
// at the start, before its load, there is no show to leave.
bool Show_IsOpen();
// The start names the show it loads next (Files_ReadLastShow): what memory holds is no
// show's, and leaving it writes nothing.
void Show_NoneOpen();

// Writes the show file (unless the show is locked, or its last whole save failed: the file
// on disk then stays with the show there) and, once it is written, LAST.CFG; answers the
// current page. A failed write is reported and the previous file stays.
int Show_SaveState(int root);

// The show file and its effect file of the current state, for the show `show`, written into
// `folder` (the work folder of a whole save): the effect file first, so that a show file in
// a folder tells that both are there. LAST.CFG is not touched. 1 both written; 0 when one
// could not be (reported).
int Show_WriteFilesInto(const std::string& folder, const std::string& show);

// Whether `folder` holds the show file of `show` complete: its whole length, a matching sum,
// a sound page count. Silent.
bool Show_FolderIsWhole(const std::string& folder, const std::string& show);

// Reads the show named by console-state key 12, which stays its name whatever the file
// stores. 1 loaded; 0 when the file was missing or damaged and a new show was made instead
// (the damaged file is left as it is).
// remember: LAST.CFG names the show read (not for a template read to build another show).
int Show_LoadState(int root, bool remember = true);

// "" when the show file of `show` reads whole and sound; else what the start says of it (the
// file missing, or cut or damaged, its folder then left as it is), with the sentence `then`
// after the first. Silent.
std::string Show_UnreadableWords(int root, const std::string& show, const std::string& then = "");

// 1 go on, 0 stop: asks "Overwrite <name>" when the show's file exists.
int Show_ConfirmOverwrite(const std::string& name);
