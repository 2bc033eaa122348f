#pragma once

// Hardware synchronisation engine.

// Asks the next pass for a resource check.
void HwSync_RequestCheck();
// Asks the next pass to resend the whole hardware state; sets the system-updating flag
// unless the status is NO SYSTEM.
void HwSync_RequestResendAll();
// One hardware synchronisation pass.
void HwSync_Pass();
// Sends the bus outputs (and the monitor pair) now.
void HwSync_SendBusOutputs();
// Re-checks the output buses of every mix that holds one.
void HwSync_CheckMixes();
// Moves mix resources past the hardware's limits to free ones on every page; 1 when the
// current page still needs more than the hardware offers.
int HwSync_TrimBusAllocation();
// The error byte of the last pass (the status bar shows "  ERROR  " while it is set).
int HwSync_GetErrorFlag();

// Asks for a full resend of the hardware state.
void HwSync_RequestResendAll();
