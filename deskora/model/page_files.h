#pragma once
// Page files and effect files of a show.
//
// Page file <show folder>/<page name>.PGE: a checksummed file of one page record.
//        0  135,839  the page record as held in memory
//  135,839        4  byte sum of the record bytes, little-endian
// Effect file <show folder>/<page name>.FX: deskora/model/effect_file.h.
//
// Page names come from outside (typed, read from files): they reach a path only through
// the path builder. GUI thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "deskora/model/effect_blocks.h"
#include "deskora/model/effect_file.h"

// Saves page buffer `page` under `name` in the show's folder, with its effect file. A
// running crossfade first ends on its target page.
// 0 when refused for lack of disk space (under 50 MB free) or when a file could not be
// written (reported; the page stays marked modified); 1 saved, or renamed only while the
// show is locked. After a whole save of the show that failed, the show is saved whole.
int PageFile_Save(int page, int root, const std::string& show, const std::string& name);
// The same files without the current page's recall and the show state: for a show written
// whole into a work folder.
int PageFile_Write(int page, int root, const std::string& show, const std::string& name);

// Renames page `page` of the current show: saves it under `name`, writes the show file that
// names it, and only then removes the page and effect files of the old name, unless another
// page of the show bears that name (regardless of case, as file names resolve) or the two
// names differ only in case. 1 saved (renamed only, while the show is locked); 0 when the
// save failed (reported): the page keeps its old name and nothing is removed.
int PageFile_SaveRenamed(int page, const std::string& name);

// Resets the page to its defaults under `name`, then takes the page file when it reads
// completely with a good sum (staged: a bad file leaves the defaults), and the effect file.
// 1 when the page file was taken or there is none (an empty page under that name); 0 when
// it exists but could not be read (reported by the read), the page then left unmodified.
int PageFile_Load(int page, int root, const std::string& show, const std::string& name);

// Whether a load of that page file would take it or find none: false, with the read error
// shown, when it is there but cannot be read.
bool PageFile_CanLoad(int root, const std::string& show, const std::string& name);

// Deletes the page file of that name in the show's folder (the effect file stays) and
// beeps.
void PageFile_Delete(const std::string& show, const std::string& name);
// Whether the page file of that name opens for reading.
bool PageFile_Exists(const std::string& show, const std::string& name);
// Saves the current page under a name in the current show.
void PageFile_SaveCurrent(const std::string& name);

// Asks whether to save page n when it is modified (show files and navigation). True when
// the operator answered or nothing was asked; false when a quit signal or the display's end
// closed the question (no answer), or when the save asked for failed (told: "<page> was
// not saved: <undone>"): the act it stood before is not done.
[[nodiscard]] bool PageFile_AskSave(int page, const std::string& undone);

// Set by the insert-next-as operation of the file screens so that its load does not
// refresh the screens; every load clears it.
void PageFile_SuppressNextRefresh();

// Moves on whenever a page is named and written, or loaded: what keeps a copy of the pages'
// cue data (the play list's grid) fills it again from the pages when it has moved.
unsigned PageFile_Generation();

// Test seam: the free space of the current drive in whole megabytes, in place of the
// file system's answer (nullopt restores it).
void PageFile_SetFreeMegabytesForTests(std::optional<std::uint64_t> megabytes);

// The plug-in of an effect slot back to its default context.
void PageFx_Reset(int rack, int slot);
