#pragma once

// Hardware synchronisation engine: keeps the DSP boards in step with the show, sending only
// what differs from what was last sent. GUI thread only.
#include <string>
#include <vector>

// Asks the next pass for a resource check.
void HwSync_RequestCheck();
// Asks for a full resend of the hardware state; raises effects resync and, unless the
// status is NO SYSTEM, the system-updating flag.
void HwSync_RequestResendAll();
// One hardware synchronisation pass.
void HwSync_Pass();
// Sends the bus outputs that changed (all of them while a resend is under way).
void HwSync_SendBusOutputs();
// Re-checks the output buses of every mix that holds one.
void HwSync_CheckMixes();
// The number of owned mixes over the limit of the console type: 1, else 0.
int HwSync_CheckMixCount();
// 1 when more buses are owned than console type 2 offers.
int HwSync_CheckBusCount();
// Moves mix resources past the hardware's limits to free ones on every page; 1 when the
// current page still needs more than the hardware offers.
int HwSync_TrimBusAllocation();
// Fills and shows the list of exceeded limits; the box is touched only when it changes.
void HwSync_ReportLimits(int mix_error, int bus_error, int es_error, int input_error, int control_error,
                         int dsp_error);
// The error byte of the last pass (the status bar shows "  ERROR  " while it is set).
int HwSync_GetErrorFlag();
// Position of a mix in the DSP's mix order; 0 for mix >= 50, 255 for a mix without one.
int HwSync_GetMixPosition(int mix);
// The processing channel whose processing output channel `channel` uses (itself by default).
int HwSync_OutputProc(int channel);

// The effects-resync flag of the effect bay.
int HwSync_GetEffectsResync();
void HwSync_ClearEffectsResync();
void HwSync_SetEffectsResync();

// True while a resource check is asked for.
bool HwSync_IsCheckRequested();
// True while a resend request waits for a pass that reaches the senders.
bool HwSync_ResendPending();

// Source rules of the senders.
int HwSync_MixSource(int mix, int group);
int HwSync_DelaySource(int group, int mix, int fallback);
int HwSync_MonitorMixSource(int mix);

// The lines of the limit box as last shown.
const std::vector<std::string>& HwSync_LimitLines();

// Process start state (tests).
void HwSync_ResetForTest();

// Meter selector 0..7 that the meters choose; ignored for others.
void Meter_SetSource(int selector, int value);
// The source meter selector 0..7 measures; 0 for others.
int HwSync_MeterSource(int selector);
