#pragma once
// Control-surface output: LEDs, labels, motors.

// The next pass resends every label of the surface.
void Desk_RequestLabelRefresh();

// Holds fader input until the next full refresh of the surface has been sent.
void Desk_RequestFullRefresh();
