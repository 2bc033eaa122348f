#pragma once

// Hardware synchronisation engine.

// Asks the next pass for a resource check.
void HwSync_RequestCheck();
