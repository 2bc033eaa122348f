#pragma once

// The link to kavi.

// Link status codes.
inline constexpr int kKaviInit = 0;
inline constexpr int kKaviLocal = 1;
inline constexpr int kKaviMaster = 2;
inline constexpr int kKaviSlave = 3;
inline constexpr int kKaviOffLine = 4;  // OFF LINE / PREVIEW: nothing is sent
inline constexpr int kKaviNoSystem = 5;

int status_kavi();

#include "kavi/kavi_api.h"

// The one system record that deskora hands to kavi's Init: the racks' slots with their
// plug-in instances, and the table of bound kavi entry points. Zero at start.
Kavi_System_Record& Kavi_SystemRecord();

// Writes one byte of the DSP command stream.
void OutDsp(int value);
// Sets the link status; values of 6 and above are ignored.
void status_kavi_put(int value);
// The link check of every main-loop pass.
int KaviLink_Watchdog();
