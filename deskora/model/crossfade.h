#pragma once
// Page crossfade. Only the speed factor is here yet.

// The crossfade speed factor from console-state key 25: t / 64 up to 64, else
// (t - 64) / 7 + 1, cut to hundredths; 0.0001 below 0.1.
double Xfade_GetSpeedFactor();
