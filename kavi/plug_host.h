#pragma once

// The plug-in catalogue and host of the effects boards: what recognition calls of it.

#include <cstdint>

#include "kavi/kavi_api.h"

namespace kavi {

// Scans the plug-in folder into the catalogue and the library table; number of library
// files seen.
int Plug_Catalogue_Build(Plug_Library_Record* libraries);

// Slot information: byte 0 then five words; false when the board did not answer.
struct Slot_Info {
  std::uint8_t flags = 0;
  std::int32_t words[5] = {};
};
bool Slot_ReadInfo(int slot, Slot_Info& out);

// Reads the board's kinds into the slot's kind table; number of kinds or -1.
int Slot_ReadKinds(int rack, int slot, Plug_Kind_Entry** kinds, int room);

// Fills the slot's kinds from the catalogue (no hardware); number of kinds.
int Slot_KindsFromCatalogue(Plug_Kind_Entry** kinds);

// Sets up an effects board after recognition.
void Slot_Setup(int rack, int slot);

}  // namespace kavi
