#pragma once
// Control-surface output: LEDs, labels, motors.

// The next pass resends every label of the surface.
void Desk_RequestLabelRefresh();
