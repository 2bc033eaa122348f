#pragma once

// The EtherSound link of the engine.

// The EtherSound exchange at the end of a synchronisation pass.
void EsRemote_Exchange();
// Writes the remote state of distant output `output` (0..63; value 127 none).
void EsRemote_SendOutputPatch(int output, int value);

// The remote-device state word of line `channel` (0..63) for group 2, 6 or 56..63;
// 0x7F00 (unknown) for anything else.
int EsRemote_GetPreampState(int channel, int group);

// Puts the four core connection states to none.
void EsLink_ClearCoreConnections();

// The link state of core 0..3: 0 none, 1 found, 2 identified, 3 connected.
int Core_GetState(int core);
// Word 0..2 of the MAC address the operator chose for core 0..3; all zero: no core.
int Core_GetMacWord(int core, int word);

// The firmware version of unit 0..5 (0 local, 1 distant, 2..5 cores 0..3): which 0 the
// major, 1 the minor number; 0 out of range.
int EsLink_UnitVersion(int unit, int which);
// Stores the two numbers of unit 0..5; ignored out of range.
void EsLink_SetUnitVersion(int unit, int major, int minor);
