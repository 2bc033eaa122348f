#pragma once

// Binding kavi by name: the library's entries go into the host's pointer table at their
// fixed positions. Shared by deskora and the firmware loader; it needs nothing of either.

#include <string>

#include "kavi/kavi_api.h"

struct KaviBindingEntry {
  const char* name;
  int position;
};

// The 89 entries in binding order.
inline constexpr int kKaviBoundEntries = 89;
extern const KaviBindingEntry kKaviBindingOrder[kKaviBoundEntries];

// Loads the library at `path` (a system path such as "../kavi/kavi.dll"), binds every entry
// and calls Init with the record: 0. On failure shows "kavi.dll not found" or
// "<entry> missing in kavi.dll" and returns -1; then no entry of the library stays bound:
// every position holds its safe stand-in (status NO SYSTEM, reads 0, commands -1), so a
// partial library never reaches the port, and Init is not called.
int Kavi_BindLibrary(const std::string& path, Kavi_System_Record& record);

// Puts the safe stand-in at every position of the binding order.
void Kavi_BindSafeEntries(Kavi_Pointer_Table& table);

// True when the table holds the stand-ins of a failed binding.
bool Kavi_BindingFailed(const Kavi_Pointer_Table& table);
