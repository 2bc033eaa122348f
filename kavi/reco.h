#pragma once

// Board recognition and clock synchronisation over the link.

#include <cstdint>
#include <optional>

#include "kavi/kavi_api.h"

namespace kavi {

// The host's record (null until Init); every record-using entry does nothing without it.
Kavi_System_Record* Record();

void Init(Kavi_System_Record* record);
int Reco();
void InitRK8(int rack, int slot);

bool Command_Synchro_WT(int source);
int Status_Synchro_WT();
double FrequenceSysteme();
int Command_Synchro_DSP(int value);

// Two-of-three vote; empty when no two readings agree.
std::optional<int> Vote(int a, int b, int c);

// The status as the host's status entry reports it (kavi's own when the host bound none).
int HostStatus();

// Number of plug-in library files the catalogue saw at Init.
int LibraryCount();
// The library table that the catalogue filled at Init.
Plug_Library_Record* Libraries();

// Forgets the record and the recognition memory (tests).
void ResetRecoForTest();

}  // namespace kavi
