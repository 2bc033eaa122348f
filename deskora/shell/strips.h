#pragma once
// Strip drawing of the main views.

// Switches the strips' meters between their two modes.
void Strip_ToggleMeterMode();
// The monitoring source of output select, from the current strip (stored with
// Monitor_SetSelectedSource).
void Strip_UpdateCueSource();
// The strips' meter mode flag (gain reduction shown with the level).
int Strip_GetMeterModeFlag();
// The dynamics tables: threshold in dB of index 0..31 (0 outside), ratio of index 0..31 as
// a number, oo:1 counting as 1000 (0 outside).
double Dynamics_ThresholdTableValue(int index);
double Dynamics_RatioTableValue(int index);
