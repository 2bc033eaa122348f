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

// Writes every page of the current show into a work folder beside its own, under the
// progress box, and only when all were written puts that folder in place of the show's and
// writes the show state and the system configuration: a show on disk is whole or as it
// was. 1 written (or nothing to write while the show is locked); 0 after the write error,
// every page then marked modified.
int Show_SaveWhole(int root, const std::string& progress);

// A new show "<n - 1>PAGE" of n - 1 default pages PAGE0001.. (n is taken within 2..501),
// written whole under the "FILE BUILDING.." box; a failed write leaves no such show on disk.
void Show_BuildNew(int root, int n);
