#pragma once

// Working copies beside the console state: the relax screen edits copies of the recall
// isolation masks (keys 16..18 into 49..51) and applies them at once; the board-table
// reference copy tells whether the board table (key 11) changed.

#include <array>
#include <cstdint>

// The 239 live isolation masks: 84 strips, 105 buses, 50 mixes, in that order.
struct RelaxTable {
  std::array<std::uint16_t, 84 + 105 + 50> masks{};
};

void Relax_BeginEdit();
void Relax_Apply();
bool Relax_Changed();
RelaxTable Relax_GetTable();

void State_SaveAssignRef();
void State_RestoreAssignRef();
// 0 when the board table equals the reference copy.
int State_AssignChanged();
