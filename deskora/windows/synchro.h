#pragma once

// The "System Clock Source" window.

// The clock source as the window's radio buttons and WCFromDIO box show it (bits 0..6 the
// source, bit 7 word clock from DIO); `current` when the window does not exist.
int Synchro_ClockSourceChoice(int current);

// Sets the window's radio buttons and box from a clock-source value.
void Synchro_ShowClockSource(int value);
