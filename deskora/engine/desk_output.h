#pragma once
// Control-surface output: LEDs, labels, motors.

// The next pass resends every label of the surface.
void Desk_RequestLabelRefresh();

// Holds fader input until the next full refresh of the surface has been sent.
void Desk_RequestFullRefresh();

// Flashes a surface LED for 165 ms; 255 only ends a flash that is due. Answers the LED
// flashing, 255 when none.
int Desk_FlashLed(int led);
// The surface refresh pass.
void Desk_Refresh();
// Marks the follower faders (strip kinds 1, 6 and 7) for a resend.
void Desk_MarkFaderStripsDirty();
// Resets the control surface (LEDs, labels, motors) and resends everything.
void Desk_SendReset();

// LEDs 28-30 and 40-42: the monitor circuits and talkback sets.
void Desk_UpdatePageLeds();
// Sends the LED frame now.
void Desk_SendLeds();

// Sets surface lamp `led` (below 43) lit or dark and marks the lamp frame for the next
// refresh; 43 and above do nothing.
void Desk_SetLed(int led, int on);
