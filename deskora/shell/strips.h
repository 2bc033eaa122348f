#pragma once
// Strip drawing of the main views.

// Switches the strips' meters between their two modes.
void Strip_ToggleMeterMode();
