#pragma once

// Hardware synchronisation engine.

// Asks the next pass for a resource check.
void HwSync_RequestCheck();

// Asks for a full resend of the hardware state.
void HwSync_RequestResendAll();
