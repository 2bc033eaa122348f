#pragma once
// Mix screen.

// What the channel panels edit on a strip that drives a mix: 0 the mix's processing
// channel, 1 its mix-process record A (section 8), 2 record B (section 9).
int MixScreen_GetPanelMode();
void MixScreen_SetPanelMode(int mode);
// The pre-meter (automatic gain) function: on, unless system setting 5 is not 0.
int MixScreen_GetPreMeterState();
