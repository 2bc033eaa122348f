#pragma once
// Shows as folders of page files: monitor mixes of a new layout, a new show, building a show
// of default pages, saving every page, deleting a show folder. GUI thread only.
#include <string>

#include "deskora/model/show_replace.h"

// The monitor pair on the last two mixes (48 left, 49 right), owned by the first MONITOR
// strip of the current page (82 when there is none), with follower strips 80 and 81.
void Show_CreateMonitorMixes();

// A new show with one default page under the page name, saved at once. The show-wide
// layout (mix owners and side strips) is kept: the console builder follows.
// FILE New: a show of one default page, built whole in a work folder and put in the place of
// any show of that name; LAST.CFG names it only once it stands there.
void Show_NewFromName(const ShowReplacement::Go& go, const std::string& show, const std::string& page_name);
// FILE New from the template show: its settings and first page under the new names, built
// as above; the template itself is only read. 0 when the template could not be read (told)
// or the new show could not be written (told).
int Show_NewFromTemplate(const ShowReplacement::Go& go, int root, const std::string& templ, const std::string& show,
                         const std::string& page_name);

// Deletes the files of a show's folder and the folder: the folder first leaves the lists
// in one rename (to NAME.DEL), then its files go, the show file first; a start that finds
// NAME.DEL finishes the deletion. A name that is empty or could leave the data folder is
// refused (0, nothing deleted). 1 and a beep when the folder is gone; 0 and a message when
// something stayed (sub-folders are never deleted: with one, or with the show file, the
// rest is back under the show's name).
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
// 1 written (or nothing to write while the show is locked); 0 when it could not be: the
// operator is told once, naming the show, that the show on disk is unchanged; every page
// is then marked modified and the next save of the show is whole again.
int Show_SaveWhole(int root, const std::string& progress);

// FILE Save As: the current show written whole under the name, which it takes. A save that
// fails leaves the show open under its own name, its pages as modified as they were. 1
// saved.
int Show_SaveWholeAs(int root, const std::string& show);

// Whether `show` is the current show and its last whole save failed: the show on disk (if
// any) is then another one than the show in memory, and a save of part of it (a page, the
// show file) would mix the two, so its saves are whole until one succeeds. A show loaded or
// made anew clears it.
bool Show_NeedsWholeSave(const std::string& show);
void Show_ClearWholeSaveNeed();

// A new show that found no free default name holds the name of a show on disk: nothing of it
// is written while it stays open under that name (no page, show file, effect file or
// LAST.CFG), the quit's saves included. A show loaded or made anew clears it, and so does the
// operator's own choice to write over that show (Save As or an overwrite confirmed).
bool Show_IsNameless();
void Show_SetNameless(const std::string& show);
// "Show S is not saved: ..." - what FILE Save and the notices say of such a show.
std::string Show_NamelessWords(const std::string& show);

// Which copy a recovery brought back.
enum class ShowRecovery { None, FromNew, FromOld };
// When the show's folder has no whole show file and a whole NAME.NEW or NAME.OLD of a save
// stopped part way is there (the new one first), brings it back as the show's folder; what
// stood there without its show file is kept under the first free name of NAME.BAD,
// NAME.BAD2.. (given in `kept_as`). Silent.
ShowRecovery Show_RecoverFolder(int root, const std::string& show, std::string* kept_as = nullptr);
// At start, before any list of shows is drawn: every deletion a stop left part way
// (NAME.DEL) is finished, and the operator told so. Every show that a stopped whole save
// left copies of (NAME.NEW, NAME.OLD) is recovered, the show LAST.CFG names first; once a
// show is whole, the copies beside it are removed. The operator is told which shows came
// back and from which copy, where a folder in the way is kept, and which show's last save
// did not take effect: a new copy that never took the show's place, or one alone, with no
// show, old copy or kept copy of that name (the first save under a new name), which is
// removed. With no whole show in place, copies that cannot be read and may be all that is
// left of a show are never removed: each goes to the first free NAME.BAD name, and the
// operator is told every kept copy of that show that stands.
void Show_RecoverAtStart();
// Before the start writes anything: a data folder that cannot be written (its mode says
// read-only, or it refuses this user) is left as it is - every write refused for the
// session (fileio::RefuseWrites), the write errors of the start untold - and one notice
// says so, naming each whole copy a stopped save left there. true when it is so.
bool Show_LeaveReadOnlyDataFolder();

// A new show "<n - 1>PAGE" of n - 1 default pages PAGE0001.. (n is taken within 2..501),
// written whole under the "FILE BUILDING.." box; a failed write leaves no such show on disk.
void Show_BuildNew(const ShowReplacement::Go& go, int root, int n);
