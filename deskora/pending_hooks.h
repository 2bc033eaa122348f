#pragma once
// Test-only view of the temporary definitions in pending.cpp: what they were called with,
// and the answers tests give them. Each block goes away with the module that replaces it.
#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/sys/clock.h"

namespace pending {

// Meters.
extern int meter_threshold_updates;

// Board slots: the answer of Boards_GetIoCount (default 64).
extern int io_count;

// Popup pages: the answers of Popup_ButtonRow, one per call; 0 (nothing clicked) when
// none is queued.
extern std::deque<int> button_rows;


// Patch window: the answers of Patch_ConfirmReplaceInput and Patch_ConfirmDeleteInsert
// (1, go on, by default).
extern int confirm_replace_input;
extern int confirm_delete_insert;

// DSP command streams: the last pair given to Dsp_SetSourcePair ({-1, -1} before any).
extern std::array<int, 2> source_pair;
// Hardware synchronisation: the steady time of every HwSync_SendBusOutputs call.
extern std::vector<plat::sys::SteadyTime> bus_output_times;
// Strips: the calls of Strip_UpdateCueSource.
extern int cue_source_updates;

// Board slots: the answers of Boards_GetVersion, [rack][slot][which] (all 0 by default).
extern std::array<std::array<std::array<int, 3>, 10>, 6> board_versions;
// Hardware synchronisation: the answer of HwSync_TrimBusAllocation (0, no overflow).
extern int trim_overflow;
// Unit versions: the answers of EsLink_UnitVersion, [unit][which] (all 0 by default).
extern std::array<std::array<int, 2>, 6> unit_versions;

// Restores every default answer and clears the records.
void Reset();

}  // namespace pending
