#pragma once

// The plug-in catalogue and host of the effects boards.

#include <cstdint>
#include <string>

#include "kavi/kavi_api.h"

namespace kavi {

inline constexpr const char* kPlugFolder = "../plugs";
// Catalogue rows: 31 kinds and the end row.
inline constexpr int kCatalogueRows = 32;
inline constexpr int kDescriptorSize = 36;

// Scans the plug-in folder into the catalogue and the library table; number of library
// records used.
int Plug_Catalogue_Build(Plug_Library_Record* libraries, const std::string& folder = kPlugFolder);
// The catalogue rows (kCatalogueRows).
const Plug_Kind_Entry* Catalogue();
const Plug_Kind_Entry* Catalogue_FindByName(const char* name);
const Plug_Kind_Entry* Catalogue_FindById(int id);

// Reads a 36-byte descriptor; false when its check value is wrong or the id is outside
// 1..128.
bool Plug_ReadDescriptor(const std::uint8_t* bytes, int size, Plug_Kind_Entry& row);

// Binds one library: 0, or -1 (the record then has no handle).
int Plug_Library_Bind(const std::string& path, Plug_Library_Record& record);
void Library_KindKey(Plug_Library_Record& library, std::uint8_t key[16]);
int Library_FindForKind(Plug_Kind_Entry& kind, Plug_Library_Record* libraries, int count);
bool Kind_ReadInfo(int slot, Plug_Kind_Entry& kind, int id);
// True when the kind row holds a bound library.
bool Kind_Usable(const Plug_Kind_Entry* kind);
// Compares a name with a library's name (16 bytes).
bool Library_NameIs(const Plug_Library_Record* library, const char* name);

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
void Slot_ClearInstances(int rack, int slot);
// Sets up an effects board after recognition.
void Slot_Setup(int rack, int slot);

// Placement without budget: 0 placed or nothing to do, -1 no free instance number.
int Plug_Place(int rack, int slot, int position, int insert, const char* name, bool stereo);
void Plug_Instance_Open(int rack, int slot, Plug_Instance_Record& instance, bool stereo);
int Plug_Instance_Poll(int rack, int slot, Plug_Instance_Record& instance);
void Plug_Instance_Close(Plug_Instance_Record& instance);
std::int32_t Plug_Window_Show(void* user, std::int32_t code, std::int32_t index, void* data);

// Empties the catalogue (tests; libraries stay loaded).
void ResetCatalogueForTest();

}  // namespace kavi
