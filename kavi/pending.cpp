// Temporary definitions of routines whose own modules are not built yet.
// One block per owning module; building the module deletes its block.

#include "kavi/board_commands.h"
#include "kavi/plug_host.h"

namespace kavi {

// ---- kavi/plug_host: the plug-in catalogue and host ----
// The catalogue stays empty and the effects boards offer nothing.
int Plug_Catalogue_Build(Plug_Library_Record*) { return 0; }
bool Slot_ReadInfo(int, Slot_Info&) { return false; }
int Slot_ReadKinds(int, int, Plug_Kind_Entry**, int) { return 0; }
int Slot_KindsFromCatalogue(Plug_Kind_Entry**) { return 0; }
void Slot_Setup(int, int) {}

// ---- kavi/board_commands: effects-board commands ----
std::int32_t TAPTimingQB8(std::int32_t, std::int32_t, float*) { return -1; }

}  // namespace kavi
