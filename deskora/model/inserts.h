#pragma once
// Processing library and inserts.
#include <string>

// Which insert is patched to channel (group, index): what 34 gives the entry, 35 the table;
// 255 when none.
int IoConfig_FindChannelByPatch(int group, int index, int what);
void Insert_Create(int table, int entry, int group, int index);
void Insert_Delete(int table, int entry);
// Gives object (group 22, 23 or 24, index object) of page the insert (table, entry), taking it
// from any other user; ask non-zero asks the operator first. Answers 0 when refused.
int Insert_Assign(int page, int group, int object, int table, int entry, int ask);
// Loads the processing library (empty path: the default file).
void ProcLib_Load(const std::string& path);
