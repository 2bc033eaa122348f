#pragma once

// The EtherSound link of the engine.

// Puts the four core connection states to none.
void EsLink_ClearCoreConnections();

// The link state of core 0..3: 0 none, 1 found, 2 identified, 3 connected.
int Core_GetState(int core);
// Word 0..2 of the MAC address the operator chose for core 0..3; all zero: no core.
int Core_GetMacWord(int core, int word);

// The firmware version of unit 0..5 (0 local, 1 distant, 2..5 cores 0..3): which 0 the
// major, 1 the minor number; 0 out of range.
int EsLink_UnitVersion(int unit, int which);
