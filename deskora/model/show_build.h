#pragma once
// Shows as folders of page files: monitor mixes of a new layout, a new show, building a show
// of default pages, saving every page, deleting a show folder. GUI thread only.
#include <string>

// The monitor pair on the last two mixes (48 left, 49 right), owned by the first MONITOR
// strip of the current page (82 when there is none), with follower strips 80 and 81.
void Show_CreateMonitorMixes();

// A new show with one default page under the page name, saved at once. The show-wide
// layout (mix owners and side strips) is kept: the console builder follows.
void Show_NewFromName(const std::string& show, const std::string& page_name);

// Deletes the files of a show's folder and the folder. A name that is empty or could leave
// the data folder is refused (0, nothing deleted). 1 and a beep when the folder is gone;
// 0 and a message when something stayed (sub-folders are never deleted).
int Show_DeleteFolder(const std::string& show);

// The show state, the system configuration and every page, stopping at the first page that
// cannot be saved; with progress, the "FILE SAVING.." box follows it. 1 when every page
// was saved.
int Show_SaveAllPages(int root, int progress);

// Writes every page of the current show, then its show file and effect file, into a work
// folder NAME.NEW beside its own, under the progress box; only when all were written does
// that folder take the show's place (NAME moved to NAME.OLD, NAME.NEW to NAME, the data
// folder synced), then NAME.OLD is removed and LAST.CFG and the system configuration
// written. Stopped at any step, a whole copy stands as NAME, NAME.NEW or NAME.OLD, and a
// leftover of an earlier stopped save is never removed while it is the only whole copy.
// 1 written (or nothing to write while the show is locked); 0 after the write error, every
// page then marked modified.
int Show_SaveWhole(int root, const std::string& progress);

// Which copy a recovery brought back.
enum class ShowRecovery { None, FromNew, FromOld };
// When the show's folder has no whole show file and a whole NAME.NEW or NAME.OLD of a save
// stopped part way is there (the new one first), brings it back as the show's folder; what
// stood there without its show file is kept as NAME.BAD. Silent.
ShowRecovery Show_RecoverFolder(int root, const std::string& show);
// The recovery of the show LAST.CFG names, at start; a recovered show is told to the
// operator.
void Show_RecoverAtStart();

// A new show "<n - 1>PAGE" of n - 1 default pages PAGE0001.. (n is taken within 2..501),
// written whole under the "FILE BUILDING.." box; a failed write leaves no such show on disk.
void Show_BuildNew(int root, int n);
