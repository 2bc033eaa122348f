#pragma once
// Processing library and inserts.

// Which insert is patched to channel (group, index): what 34 gives the entry, 35 the table;
// 255 when none.
int IoConfig_FindChannelByPatch(int group, int index, int what);
void Insert_Create(int table, int entry, int group, int index);
void Insert_Delete(int table, int entry);
