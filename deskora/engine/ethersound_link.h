#pragma once

// The EtherSound link of the engine: the local and distant remote states, the four cores
// and the remote modules of their racks. GUI thread only.
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

// The EtherSound exchange at the end of a synchronisation pass.
void EsRemote_Exchange();
// Writes the remote state of distant output `output` (0..63; value 127 none).
void EsRemote_SendOutputPatch(int output, int value);
// The same for line `channel` (0..63) of the distant inputs (group 6), at register
// channel + 64.
void EsRemote_SendDistantPatch(int channel, int value);

// The remote-device state word of line `channel` (0..63) for group 2, 6 or 56..63;
// 0x7F00 (unknown) for anything else, and while there is no link.
int EsRemote_GetPreampState(int channel, int group);
// Queues a read of the remote states of `group` for the listed channels (all 64 when
// count is 64) for the next exchange.
void EsRemote_QueueRead(int group, const int* channels, int count);
// Reads the remote states of `group` for line `channel`, or all lines for 64 and above.
void EsRemote_ReadPreamps(int group, int channel);
// Takes the unit flags (and, for the core groups, the patches) of `group` from its states.
void EsRemote_ApplyStates(int group);
// The first of three reads that agrees with the next one (0-1, 1-2, 2-0); 0x7F00 when no
// two agree.
int Es_Vote3(int a, int b, int c);

// Write protection of the local device and of core 0..3: 0 opens, 1 closes.
void EsRemote_WriteProtect(int state);
void Core_WriteProtect(int core, int state);
// The code written to register 191 of a version-4 device; nothing when the codec's
// settings are missing.
bool EsRemote_UnlockCode(int mac1, int mac2, int mac3, int version, int state, std::uint16_t* code);
// Forgets the codec settings read so far (they are read again on the next use).
void EsRemote_ReloadUnlockSettings();

// The discovery of the cores on the network.
void EsRemote_Discover();

// Puts the four core connection states to none.
void EsLink_ClearCoreConnections();

// The link state of core 0..3: 0 none, 1 found, 2 identified, 3 connected.
int Core_GetState(int core);
// Word 0..2 of the MAC address the operator chose for core 0..3; all zero: no core.
int Core_GetMacWord(int core, int word);
// Stores word 0..2 of the MAC address expected for core 0..3; ignored out of range.
void Core_SetMacWord(int core, int word, int value);
// The EtherSound identifier of core 0..3 as last found.
int Core_GetDeviceId(int core);
// 1 for core 0..3 (its new MAC words are seen on its next turn), else 0.
int Core_RequestReconnect(int core);
// One step of the core round robin.
void Core_Service();
// Finds the device with that MAC address and takes its identifier for `core`: 1, else 0.
int Core_Identify(int mac1, int mac2, int mac3, int core);
// Makes sure no other device uses the core's identifier: 1, or 0 after giving it a new one.
int Core_CheckId(int mac1, int mac2, int mac3, int core);
// Reads the rack description of the core's remote board into rack core + 2: 1, else 0.
int Core_ReadRack(int device_id, int core);

// The remote modules of the connected cores.
void EsRemote_SendInputModules();
void EsRemote_SendOutputModules();
// One block of 8 input channels from I/O channel `first`, one output channel; 1 when sent
// and confirmed.
int EsRemote_SendInputBlock(int first);
int EsRemote_SendOutputChannel(int channel);
// 1 for a confirmed send (result 0 or 1); else flashes the error or drops the core, and 0.
int EsRemote_CheckResult(int result, int core, int confirmed, int index);

// The cores found by the last discovery.
struct EsDeviceRecord {
  std::uint16_t mac[3];
  std::uint16_t id;
};
inline constexpr int kEsDeviceListMax = 100;
struct EsDeviceList {
  std::array<EsDeviceRecord, kEsDeviceListMax> records{};
  int count = 0;
};
const EsDeviceList& EsRemote_DeviceList();

// The remote test mode of the diagnostics window: 0 at start, never saved.
std::int32_t Remote_TestFlag();
void Remote_SetTestFlag(std::int32_t on);

// The firmware version of unit 0..5 (0 local, 1 distant, 2..5 cores 0..3): which 0 the
// major, 1 the minor number; 0 out of range.
int EsLink_UnitVersion(int unit, int which);
// Stores the two numbers of unit 0..5; ignored out of range.
void EsLink_SetUnitVersion(int unit, int major, int minor);

// The state of a fresh process: everything unknown, no core, no device list (tests).
void EsLink_ResetForTest();
// How often an exchange with nothing to ask watches the network (250 ms; tests may use 0).
void EsLink_SetIdlePollForTest(std::chrono::milliseconds interval);
// Puts the device list as if a discovery had found these devices (tests).
void EsLink_SetDeviceListForTest(const std::vector<EsDeviceRecord>& devices);
// Puts a core's link state as if the round robin had reached it (tests of the readers).
void EsLink_SetCoreStateForTest(int core, int state);
// Puts the remote-state word of line `channel` of `group` as if it had been read (tests).
void EsLink_SetPreampStateForTest(int group, int channel, int word);
