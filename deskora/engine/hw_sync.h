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
// The error byte of the last pass (the status bar shows "  ERROR  " while it is set).
int HwSync_GetErrorFlag();

// Asks for a full resend of the hardware state.
void HwSync_RequestResendAll();
