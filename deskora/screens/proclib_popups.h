#pragma once
// The processing library's popups: storing, recalling and deleting presets.

// Asks for a name and stores the selected channel's processing as a new or overwritten
// preset of the current bank; 1 when a preset was stored. A full bank says so and asks again.
int ProcLib_StorePreset();

// Popup type 6: the presets of the current bank, the sections to recall, OK recalls.
void ProcLib_PrefsOpen();
void ProcLib_PrefsRun();
void ProcLib_PrefsClose();
// Popup type 7: a preset of the current bank to delete.
void ProcLib_BankOpen();
void ProcLib_BankRun();
// "No processing bank to delete" with fewer than 2 presets, else popup 7.
void ProcLib_DeletePreset();
