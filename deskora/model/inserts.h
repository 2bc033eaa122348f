#pragma once
// Inserts and internal processes. GUI thread only.
//
// An insert is an entry of one of the show configuration's three insert tables (0, 1, 2,
// capacities 64, 16 and 64): a send on output channel (table, entry) returning through the
// input channel named by the entry's items 17 (group) and 18 (index), held by at most one
// processing object at a time (keyed groups 22, 23, 24: fields 34 entry, 35 table, 36 on).
// An internal process is one of 16 processing slots a mix-process record (groups 23, 24)
// can hold instead (field 37). Each insert of table 0 reserves a DSP bus resource in the
// console state's 64-byte insert resource table.
#include <string>

#include "deskora/model/proclib.h"

// Which insert returns through channel (group, index): what 34 gives the entry, 35 the
// table; 255 when none.
int IoConfig_FindChannelByPatch(int group, int index, int what);

// Asks for a name and creates insert (table, entry) returning through channel (group,
// index). 0 when no bus resource is free ("Not enough free buses"); 1 otherwise, Cancel
// included.
int Insert_Create(int table, int entry, int group, int index);
// The same with the name given (at most 8 characters): 0 when no bus resource is free or
// the entry is outside its table, else 1.
int Insert_CreateNamed(int table, int entry, int group, int index, const std::string& name);
// Deletes insert (table, entry): its resource, every user on every page of the show, the
// output's patch and the entry's items. Always 1.
int Insert_Delete(int table, int entry);
// The patch window's release of an output's insert: Insert_Delete for devices 0..2 and
// channels inside the table; nothing otherwise.
void Insert_AllocProcessSlot(int device, int channel);

// The bus resource reserved for entry 0..63 of insert table 0; 255 none (or outside).
int Insert_GetResource(int entry);

// 16 minus the internal processes in use.
int Insert_FreeProcessCount(int page);
// The object that uses insert (table, entry) on the page, and its group in *group_out
// (22, 23 or 24); 255 (group 22) when none.
int Insert_FindUser(int page, int table, int entry, int* group_out);
// Switches the insert or internal process of the selected record on or off.
void Insert_ToggleSelected();

struct InsertUse {
  std::string insert;  // the insert's name
  std::string page;    // the page's name
  std::string strip;   // the name of the strip that owns the object
};
InsertUse Insert_DescribeUse(int page, int group, int object, int table, int entry);

// Asks before removing the object's insert, then its internal process.
void Insert_AskRemove(int page, int group, int object);
// Gives object (group 22, 23 or 24) of the page the insert (table, entry), taking it from
// any other user; ask non-zero asks the operator first. 0 when refused, else 1.
int Insert_Assign(int page, int group, int object, int table, int entry, int ask);
// Gives mix-process record (group 23 or 24) an internal process in place of its inserts on
// every page. 1 when it got one.
int Insert_AssignInternalProcess(int page, int group, int object);
