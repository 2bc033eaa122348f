#pragma once
// Files of a show's folder that a read found damaged (there, but short, with a wrong sum or
// a wrong layout): a page file, a page's effect file, the show's effect file. A damaged file
// of the open show goes aside before any save could write over it with the defaults the
// read left (PAGE1.BAD, PAGE1.FX.BAD, SHOW.CFX.BAD, then ..BAD2 and on, never over an earlier
// one), and the operator is told what came up with its defaults and where the file is kept.
// While the open show is locked nothing is written: the read error is told and the file
// noted, and it goes aside when the lock is lifted. A file of another show is only told:
// no save of the open show writes over it. GUI thread only.
#include <string>

enum class DamagedKind { Page, PageEffects, ShowEffects };

// Every reader of those files that finds one damaged comes here, with the file's path.
void DamagedFile_Found(DamagedKind kind, const std::string& path);

// At unlock: each noted file of the open show, unchanged since its read, goes aside.
void DamagedFile_KeepNoted();

void DamagedFile_ResetForTests();
