/*
 * Copies byte ranges between the live console block and the copies set aside, in both directions,
 * and compares them. Relax_BeginEdit has to run before Relax_Apply or Relax_Changed, which
 * otherwise work with whatever the copies last held. The board-table functions do the same with
 * one range of 120 bytes.
 */
#include "deskora/model/relax_edit.h"

#include <algorithm>
#include <cstring>

#include "deskora/model/console_state.h"
#include "deskora/model/le_bytes.h"

namespace {

constexpr int kBoardTableSize = 120;

struct MaskArea {
  int offset;
  std::uint8_t* copy;
  std::size_t size;
};

// The sizes come from the copies, so the length of a copy decides how many bytes of the block are
// read or overwritten.
std::array<MaskArea, 3> Areas() {
  auto& aside = State_Aside();
  return {{{cs::kRelaxStrips, aside.relax_strips.data(), aside.relax_strips.size()},
           {cs::kRelaxBuses, aside.relax_buses.data(), aside.relax_buses.size()},
           {cs::kRelaxMixes, aside.relax_mixes.data(), aside.relax_mixes.size()}}};
}

}  // namespace

void Relax_BeginEdit() {
  for (const auto& a : Areas()) std::memcpy(a.copy, State_Block().at(a.offset), a.size);
}

void Relax_Apply() {
  for (const auto& a : Areas()) std::memcpy(State_Block().at(a.offset), a.copy, a.size);
}

bool Relax_Changed() {
  for (const auto& a : Areas()) {
    if (std::memcmp(a.copy, State_Block().at(a.offset), a.size) != 0) return true;
  }
  return false;
}

RelaxTable Relax_GetTable() {
  RelaxTable table;
  // One pointer runs on from the strips through all 239 masks, 478 bytes, so the buses and mixes
  // must follow the strips without a gap.
  const std::uint8_t* p = State_Block().at(cs::kRelaxStrips);
  for (auto& m : table.masks) {
    m = dk::LoadU16(p);
    p += 2;
  }
  return table;
}

void State_SaveAssignRef() {
  std::memcpy(State_Aside().board_table_ref.data(), State_Block().at(cs::kBoardTable), kBoardTableSize);
}

void State_RestoreAssignRef() {
  std::memcpy(State_Block().at(cs::kBoardTable), State_Aside().board_table_ref.data(), kBoardTableSize);
}

int State_AssignChanged() {
  return std::memcmp(State_Block().at(cs::kBoardTable), State_Aside().board_table_ref.data(),
                     kBoardTableSize) == 0
             ? 0
             : 1;
}
