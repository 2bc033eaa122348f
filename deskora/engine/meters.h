#pragma once
// Meters: level read-back and the signal-present threshold.

// Recomputes the signal-present threshold from console-state key 68.
void Meter_UpdateSignalThreshold();
// Reads the meters of this pass.
void Meter_Acquire();
