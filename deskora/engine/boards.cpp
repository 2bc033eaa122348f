// Board slots: the board table of the racks, the board versions and the capacity answers.
#include "deskora/engine/boards.h"

#include <algorithm>

#include "deskora/engine/ethersound_link.h"
#include "deskora/engine/interface_port.h"
#include "deskora/engine/kavi_link.h"
#include "deskora/model/console_state.h"
#include "deskora/model/hardware_port.h"
#include "deskora/model/io_names.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/relax_edit.h"
#include "deskora/model/screen_port.h"
#include "deskora/model/system_config.h"

void Dsp_ResetSourcePair();

namespace {

constexpr int kSlots = 10;
constexpr int kWhich = 3;
constexpr int kRacks = 6;
constexpr int kMaxDelayMix = 10656;

// BoardVersionTable: [rack][slot][which].
std::array<std::array<std::array<std::uint8_t, kWhich>, kSlots>, kRacks> g_versions{};
// The count at the last refresh Boards_GetIoCount asked for, not necessarily the last one it
// returned.
int g_io_count_shown = 64;

bool InRange(int v, int n) { return v >= 0 && v < n; }

int BoardTable(int slot, int rack) { return State_GetAt(StateKey::BoardTable, slot, rack, 0); }
void SetBoardTable(int slot, int rack, int value) { State_SetAt(StateKey::BoardTable, slot, rack, 0, value); }

}  // namespace

void Boards_SetVersion(int slot, int which, int rack, int value) {
  if (!InRange(slot, kSlots) || !InRange(which, kWhich) || !InRange(rack, kRacks)) return;
  // The table keeps bytes: a version above 255 keeps its low byte.
  g_versions[static_cast<std::size_t>(rack)][static_cast<std::size_t>(slot)][static_cast<std::size_t>(which)] =
      static_cast<std::uint8_t>(value);
}

// An index out of range answers 0, the same as a slot whose version was never set, so a caller
// cannot tell the two apart.
int Boards_GetVersion(int slot, int which, int rack) {
  if (!InRange(slot, kSlots) || !InRange(which, kWhich) || !InRange(rack, kRacks)) return 0;
  return g_versions[static_cast<std::size_t>(rack)][static_cast<std::size_t>(slot)][static_cast<std::size_t>(which)];
}

void Boards_ClearStateWord() {}

// Clears the table kept in the console state for all six racks; the system record and the stored
// versions keep their values.
void Boards_ResetSlotConfig() {
  for (int rack = 0; rack < kRacks; ++rack)
    for (int slot = 0; slot < kSlots; ++slot) SetBoardTable(slot, rack, 0);
}

bool Boards_HasDspBoard() {
  return Kavi_SystemRecord().racks[0].slots[KAVI_SLOT_DSP].board_type == BOARD_DSP;
}

int Boards_GetMaxDelay(int, int index, int type) {
  switch (type) {
    case 3:
      // Nothing fills a per-board input table, so every input gets the full delay.
      return index >= 0 && index < 64 ? 256 : 0;
    case 4:
      if (index < 0) return 0;
      // This test must come before the slot lookup: each slot covers eight outputs, so index 19
      // reads slot 2, while 64 would read slot 8. Negatives are refused above because -1 / 8 gives
      // 0 and would read slot 0.
      if (index >= 64 || status_kavi() == kKaviNoSystem) return 0xFFFF;
      return Kavi_SystemRecord().racks[0].slots[index / 8].memory_size;
    case 5:
      return index >= 0 && index < SysCfg_Get(18) ? kMaxDelayMix : 0;
    case 8:
    case 9:
      return index >= 0 && index < SysCfg_Get(17) ? kMaxDelayMix : 0;
    default:
      return 0;
  }
}

// Walks down from the top group of eight, testing only each group's first input, and stops at the
// first one with a kind. With inputs 56 and 48 at kind 0 and input 40 not, the answer is 48; it
// never falls below 32.
int Boards_GetIoCount() {
  int count = 64;
  for (int n = 7; n >= 4; --n) {
    if (IoName_InputKindOfInput(n * 8) != 0) break;
    count = n * 8;
  }
  // On the system setup screen the shown count stays old, so the first call after leaving it still
  // sees the difference and refreshes. It is stored before the refresh, so a call made from inside
  // the refresh does not start another.
  if (count != g_io_count_shown && !Screen_Port().is_current(kScreenSystemSetup)) {
    g_io_count_shown = count;
    Screen_Port().refresh_after_page_change();
  }
  return count;
}

// The copy direction depends on the status: off line or without a system, the saved table fills
// the record; otherwise recognition fills the record, which then overwrites racks 0 and 1 of the
// table.
void Boards_ReadConfiguration() {
  auto& record = Kavi_SystemRecord();
  const int status = status_kavi();
  if (status == kKaviOffLine || status == kKaviNoSystem) {
    for (int rack = 0; rack < kRacks; ++rack)
      for (int slot = 0; slot < kSlots; ++slot)
        record.racks[rack].slots[slot].board_type = static_cast<std::uint8_t>(BoardTable(slot, rack));
    PageBuf_Allocate();
    for (int slot = 0; slot < 8; ++slot)
      if (record.racks[0].slots[slot].board_type == BOARD_RK8) Kavi_InitRK8(0, slot);
    return;
  }
  // Must precede the clearing below, as State_RestoreAssignRef may be needed once recognition has
  // run.
  State_SaveAssignRef();
  for (int slot = 0; slot < kSlots; ++slot) {
    SetBoardTable(slot, 0, 0);
    if (status == kKaviMaster || status == kKaviSlave) SetBoardTable(slot, 1, 0);
  }
  Kavi_Reco();
  for (int rack = 0; rack < 2; ++rack)
    EsLink_SetUnitVersion(rack, record.racks[rack].header.es_firmware_high, record.racks[rack].header.es_firmware_low);
  for (int slot = 0; slot < kSlots; ++slot) {
    for (int rack = 0; rack < 2; ++rack) SetBoardTable(slot, rack, record.racks[rack].slots[slot].board_type);
    // Only rack 0 has its versions stored; Boards_GetVersion for rack 1 is not updated here.
    for (int which = 0; which < kWhich; ++which) Boards_SetVersion(slot, which, 0, record.racks[0].slots[slot].version[which]);
  }
  // Recognition can change the link status, so it is read again and compared with the value taken
  // on entry.
  if (status_kavi() != status) State_RestoreAssignRef();
  EngineUi_BoardsRead();
  if (State_AssignChanged()) Screen_Port().refresh_after_page_change();
  PageBuf_Allocate();
}

// The board table in the console state is left as it is.
void Boards_ResetForTest() {
  g_versions = {};
  g_io_count_shown = 64;
  Dsp_ResetSourcePair();
}

namespace {
// The model reaches the boards through its hardware port.
const bool g_model_port_here = [] {
  HardwarePort& port = Hardware_Port();
  port.read_board_configuration = Boards_ReadConfiguration;
  port.io_count = Boards_GetIoCount;
  port.max_delay = Boards_GetMaxDelay;
  port.reset_slot_config = Boards_ResetSlotConfig;
  return true;
}();
}  // namespace
