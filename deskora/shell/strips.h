#pragma once
// Strip drawing of the main views.

// Switches the strips' meters between their two modes.
void Strip_ToggleMeterMode();
// The monitoring source of output select, from the current strip (stored with
// Monitor_SetSelectedSource).
void Strip_UpdateCueSource();
