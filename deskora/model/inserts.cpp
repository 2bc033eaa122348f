/*
 * Keeps the show's inserts and the 16 internal processes, and their use by bus and mix objects. A
 * show entry, addressed by table and entry number, names the group and index it belongs to, while
 * each page's objects point back to an entry and carry an on flag. Deleting an entry must
 * therefore clear those references on the pages before the entry itself is freed. Operator
 * questions run the main loop, so what was found before a question is looked up again after it.
 */
#include "deskora/model/inserts.h"

#include <algorithm>
#include <array>
#include <vector>

#include "deskora/model/console_state.h"
#include "deskora/model/le_bytes.h"
#include "deskora/model/page_access.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_objects.h"
#include "deskora/model/selection.h"
#include "deskora/model/show_config.h"
#include "deskora/model/system_config.h"
#include "deskora/model/topology.h"
#include "deskora/model/operator.h"

using dk::InRange;

namespace {

constexpr int kNone = 255;
constexpr int kTables = 3;
constexpr int kItemName = 12;
constexpr int kItemGroup = 17;
constexpr int kItemIndex = 18;
constexpr int kProcesses = 16;
constexpr int kResourceEntries = 64;
constexpr int kObjectGroups[] = {objgroup::kProcObjects, objgroup::kMixProcA, objgroup::kMixProcB};

// The table number is used directly as the key, so keys 0..2 have to remain the three insert
// tables.
ShowCfgKey TableKey(int table) { return static_cast<ShowCfgKey>(table); }
int Capacity(int table) { return ShowCfg_Get(ShowCfgKey::Capacity, table); }
// The table is tested first because the capacity is looked up by it.
bool ValidEntry(int table, int entry) { return InRange(table, kTables) && InRange(entry, Capacity(table)); }
int Item(int table, int entry, int item) { return ShowCfg_Get(TableKey(table), entry, item); }
std::string InsertName(int table, int entry) {
  return ShowCfg_AccessText(AccessMode::Get, TableKey(table), entry, kItemName, "");
}

int ObjectCount(int group) { return group == objgroup::kProcObjects ? SysCfg_Get(18) : SysCfg_Get(17); }
int Field(int page, int group, int object, int field) { return PageObj_Get(page, group, object, field); }
void SetField(int page, int group, int object, int field, int value) { PageObj_Set(page, group, object, field, value); }

// The on flag is cleared with the reference, so a later insert does not start switched on. An
// internal process number is left alone.
void ReleaseInsert(int page, int group, int object) {
  SetField(page, group, object, objfield::kInsertTable, kNone);
  SetField(page, group, object, objfield::kInsertEntry, kNone);
  SetField(page, group, object, objfield::kInsertOn, 0);
}

bool Uses(int page, int group, int object, int table, int entry) {
  return Field(page, group, object, objfield::kInsertTable) == table &&
         Field(page, group, object, objfield::kInsertEntry) == entry;
}

// Process numbers are 0..15; the empty value 255 fails the comparison.
bool HasProcess(int page, int group, int object) {
  return Field(page, group, object, objfield::kInternalProcess) < kProcesses;
}

int PageCount() { return std::min(State_Get(StateKey::PageCount), static_cast<int>(PageBuf_UserPageCount())); }

// Points into the console state itself, so a write here changes the state at once. There is one
// byte for each of the first 64 entries of table 0.
std::uint8_t* Resources() { return State_Block().at(cs::kInsertResources); }

// The pages of the show on which the object holds an insert.
std::vector<int> PagesWithInsert(int group, int object) {
  std::vector<int> pages;
  for (int p = 0; p < PageCount(); ++p)
    if (Field(p, group, object, objfield::kInsertEntry) != kNone) pages.push_back(p);
  return pages;
}

std::string PageName(int page) { return Page_GetText(page, PageSection::Header, 0, PageField::PageName); }

}  // namespace

// Scans to the end without stopping, so the last match wins: with matches at table 0 entry 3 and
// table 2 entry 1, it reports 2 and 1. Gives 255 when nothing matches or another field is asked
// for. The table and the entry take two calls, which agree only if nothing changes between them.
int IoConfig_FindChannelByPatch(int group, int index, int what) {
  int found_table = kNone;
  int found_entry = kNone;
  for (int t = 0; t < kTables; ++t) {
    const int capacity = Capacity(t);
    for (int e = 0; e < capacity; ++e) {
      if (Item(t, e, kItemIndex) == index && Item(t, e, kItemGroup) == group) {
        found_table = t;
        found_entry = e;
      }
    }
  }
  if (what == objfield::kInsertEntry) return found_entry;
  if (what == objfield::kInsertTable) return found_table;
  return kNone;
}

// Returns 0 only when the entry is invalid or no bus is free. Cancelling the name entry also
// returns 1, so the result does not prove that an insert was made.
int Insert_Create(int table, int entry, int group, int index) {
  if (!ValidEntry(table, entry)) return 0;
  if (Topology_FirstFreeResource(Sel_GetPage(), 0) == kNone) {
    Operator_Ok("Not enough free buses", 0);
    return 0;
  }
  std::string name = "INSERT";
  // An empty name is asked for again; only cancelling leaves the loop without a name.
  do {
    if (Operator_EnterText("Enter insert name", name, 8, 1) != 1) return 1;
  } while (name.empty());
  Insert_CreateNamed(table, entry, group, index, name);
  return 1;
}

// Makes the insert without asking. Entry and free bus are tested here again, as things may have
// changed while the name was being typed.
int Insert_CreateNamed(int table, int entry, int group, int index, const std::string& name) {
  if (!ValidEntry(table, entry) || Topology_FirstFreeResource(Sel_GetPage(), 0) == kNone) return 0;
  Insert_Delete(table, entry);
  // Looked up after the delete above, which has cleared this entry's group and index, so a match
  // can only be another entry that holds the same channel. That one is removed to keep one insert
  // per channel.
  const int other_table = IoConfig_FindChannelByPatch(group, index, objfield::kInsertTable);
  const int other_entry = IoConfig_FindChannelByPatch(group, index, objfield::kInsertEntry);
  if (other_table != kNone) Insert_Delete(other_table, other_entry);

  PageObj_Set(-2, table, entry, objfield::kPatch, kNone);
  PageObj_Set(-2, table, entry, objfield::kPatchKind, kNone);
  ShowCfg_Set(TableKey(table), entry, kItemGroup, group);
  ShowCfg_Set(TableKey(table), entry, kItemIndex, index);
  ShowCfg_AccessText(AccessMode::Set, TableKey(table), entry, kItemName, name);
  // Comes after the deletes, since Insert_Delete writes 255 into this byte and would wipe a
  // resource set earlier.
  if (table == 0 && InRange(entry, kResourceEntries))
    Resources()[entry] = static_cast<std::uint8_t>(Topology_FirstFreeResource(Sel_GetPage(), 0));
  return 1;
}

int Insert_Delete(int table, int entry) {
  // Done before the range test, so the resource byte is cleared even for an entry beyond the
  // present capacity.
  if (table == 0 && InRange(entry, kResourceEntries)) Resources()[entry] = kNone;
  if (!ValidEntry(table, entry)) return 1;
  // An entry with no group or index belongs to no channel, so the walk over all pages is skipped.
  if (Item(table, entry, kItemGroup) != kNone && Item(table, entry, kItemIndex) != kNone) {
    for (int p = 0; p < PageCount(); ++p) {
      for (const int group : kObjectGroups) {
        const int count = ObjectCount(group);
        for (int o = 0; o < count; ++o)
          if (Uses(p, group, o, table, entry)) ReleaseInsert(p, group, o);
      }
      // The patch is stored per page, so it has to be cleared on each one.
      PageObj_Set(p, table, entry, objfield::kPatch, kNone);
      PageObj_Set(p, table, entry, objfield::kPatchKind, kNone);
    }
  }
  // Group and index at 255 mark the entry as free, which is what the test above reads the next
  // time.
  ShowCfg_Set(TableKey(table), entry, kItemIndex, kNone);
  ShowCfg_Set(TableKey(table), entry, kItemGroup, kNone);
  ShowCfg_AccessText(AccessMode::Set, TableKey(table), entry, kItemName, "");
  return 1;
}

// Allocates nothing itself: it empties the entry so that it can be taken.
void Insert_AllocProcessSlot(int device, int channel) {
  if (ValidEntry(device, channel)) Insert_Delete(device, channel);
}

int Insert_GetResource(int entry) { return InRange(entry, kResourceEntries) ? Resources()[entry] : kNone; }

// Counts the objects that hold a process, not the distinct numbers, over both mix groups. Three
// holders leave 13.
int Insert_FreeProcessCount(int page) {
  int used = 0;
  for (const int group : {objgroup::kMixProcA, objgroup::kMixProcB})
    for (int m = 0; m < 50; ++m) used += HasProcess(page, group, m) ? 1 : 0;
  return kProcesses - used;
}

int Insert_FindUser(int page, int table, int entry, int* group_out) {
  if (group_out != nullptr) *group_out = objgroup::kProcObjects;
  // Objects without an insert hold 255 themselves, so a search for 255 could match one of them.
  if (entry == kNone) return kNone;
  for (const int group : kObjectGroups) {
    const int count = group == objgroup::kProcObjects ? SysCfg_Get(18) : 50;
    for (int o = 0; o < count; ++o) {
      // The first match in the order of kObjectGroups is returned. The group is written only with
      // a match, and before that it reads kProcObjects, so callers must test the result for 255
      // first.
      if (!Uses(page, group, o, table, entry)) continue;
      if (group_out != nullptr) *group_out = group;
      return o;
    }
  }
  return kNone;
}

void Insert_ToggleSelected() {
  int group = kNone;
  switch (Sel_GetTarget(0)) {
    case 5: group = objgroup::kProcObjects; break;
    case 8: group = objgroup::kMixProcA; break;
    case 9: group = objgroup::kMixProcB; break;
    default: return;
  }
  if (Sel_GetTarget(2) != 1) return;
  const int object = Sel_GetTarget(1);
  // The on flag is shared by inserts and internal processes, so holding either one is enough to
  // toggle it.
  if (Field(-2, group, object, objfield::kInsertEntry) == kNone && !HasProcess(-2, group, object)) return;
  SetField(-2, group, object, objfield::kInsertOn, Field(-2, group, object, objfield::kInsertOn) == 0 ? 1 : 0);
}

InsertUse Insert_DescribeUse(int page, int group, int object, int table, int entry) {
  // Objects of kProcObjects are numbered like buses and those of the two other groups like mixes,
  // which decides where the owner strip is read.
  const PageSection owner_section = group == objgroup::kProcObjects ? PageSection::Buses : PageSection::Mixes;
  const int owner = Page_Get(page, owner_section, object, PageField::Owner);
  return {InsertName(table, entry), PageName(page), Page_GetText(page, PageSection::Strips, owner, PageField::ShortName)};
}

void Insert_AskRemove(int page, int group, int object) {
  if (Field(page, group, object, objfield::kInsertEntry) != kNone && Operator_OkCancel("Remove insert", 1) == 1)
    ReleaseInsert(page, group, object);
  // Read only after the first box has been answered, so a process that went away meanwhile is not
  // asked about.
  if (HasProcess(page, group, object) && Operator_OkCancel("Remove process", 1) == 1) {
    SetField(page, group, object, objfield::kInternalProcess, kNone);
    SetField(page, group, object, objfield::kInsertOn, 0);
  }
}

// An entry may serve one object per page, so another user on this page is released first. With ask
// at 0 everything in the way is removed without a question; with ask set, a refusal returns 0.
int Insert_Assign(int page, int group, int object, int table, int entry, int ask) {
  int user_group = objgroup::kProcObjects;
  const int user = Insert_FindUser(page, table, entry, &user_group);
  // When the object already uses this entry itself, there is nobody to take it from and no
  // question is needed.
  if (user != kNone && !(user_group == group && user == object)) {
    if (ask != 0) {
      const InsertUse use = Insert_DescribeUse(page, user_group, user, table, entry);
      if (Operator_OkCancel("Remove " + use.insert + " from channel " + use.strip, 1) != 1) return 0;
    }
    // A box runs the main loop: the user is looked up again.
    const int again = Insert_FindUser(page, table, entry, &user_group);
    if (again != kNone && !(user_group == group && again == object)) ReleaseInsert(page, user_group, again);
  }
  if (ValidEntry(Field(page, group, object, objfield::kInsertTable), Field(page, group, object, objfield::kInsertEntry)))
    ReleaseInsert(page, group, object);
  // An insert and an internal process exclude each other on a mix object, so the process has to go
  // before the insert is written.
  if (group != objgroup::kProcObjects && HasProcess(page, group, object)) {
    if (ask != 0 && Operator_OkCancel("Remove internal process", 1) != 1) return 0;
    SetField(page, group, object, objfield::kInternalProcess, kNone);
    SetField(page, group, object, objfield::kInsertOn, 0);
  }
  SetField(page, group, object, objfield::kInsertEntry, entry);
  SetField(page, group, object, objfield::kInsertTable, table);
  // A newly assigned insert starts switched off and needs Insert_ToggleSelected or the like to be
  // heard.
  SetField(page, group, object, objfield::kInsertOn, 0);
  return 1;
}

// Gives the object the lowest free process number on this page, and removes its inserts on all
// pages of the show, not just this one, after asking once.
int Insert_AssignInternalProcess(int page, int group, int object) {
  if (group != objgroup::kMixProcA && group != objgroup::kMixProcB) return 0;
  const std::vector<int> pages = PagesWithInsert(group, object);
  const auto use_line = [&](int p) {
    const int table = Field(p, group, object, objfield::kInsertTable);
    const int entry = Field(p, group, object, objfield::kInsertEntry);
    return InsertName(table, entry) + " used on page " + PageName(p);
  };
  // One affected page gets a plain question and several get a list; with none, no question is
  // asked.
  if (pages.size() == 1) {
    if (Operator_OkCancel("Remove insert " + use_line(pages[0]), 1) != 1) return 0;
  } else if (pages.size() > 1) {
    std::vector<std::string> lines;
    for (const int p : pages) lines.push_back(use_line(p));
    if (Operator_ListOkCancel(lines, 1) != 1) return 0;
  }
  // The question ran the main loop: the pages are collected again.
  for (const int p : PagesWithInsert(group, object)) ReleaseInsert(p, group, object);

  if (HasProcess(page, group, object)) {
    Operator_Ok("Internal process already used", 0);
    return 0;
  }
  std::array<bool, kProcesses> taken{};
  for (const int g : {objgroup::kMixProcA, objgroup::kMixProcB}) {
    for (int m = 0; m < 50; ++m) {
      const int n = Field(page, g, m, objfield::kInternalProcess);
      if (n >= kProcesses) continue;
      // A number found a second time is taken from the later holder, so numbers end up unique. If
      // object 3 of kMixProcA and object 7 of kMixProcB both hold 2, the first keeps it and the
      // second is cleared.
      if (taken[static_cast<std::size_t>(n)]) {
        SetField(page, g, m, objfield::kInternalProcess, kNone);
        SetField(page, g, m, objfield::kInsertOn, 0);
      } else {
        taken[static_cast<std::size_t>(n)] = true;
      }
    }
  }
  // With 0, 1 and 3 taken, the object gets 2.
  for (int n = 0; n < kProcesses; ++n) {
    if (taken[static_cast<std::size_t>(n)]) continue;
    SetField(page, group, object, objfield::kInternalProcess, n);
    SetField(page, group, object, objfield::kInsertOn, 0);
    // The release above covers only the show's counted pages, so the live page is released by
    // itself here.
    ReleaseInsert(PageBuf_Live(), group, object);
    return 1;
  }
  Operator_Ok("Not enough internal processout", 0);
  return 0;
}
