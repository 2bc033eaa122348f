#pragma once
// Control-surface input.

// True while surface faders are grabbed (a first strip key held or the crossfade lock set)
// and no held equaliser target is set; the page accessors propagate no link then.
bool Desk_IsFaderGrabActive();

// 1 while a crossfade runs: the surface faders stay grabbed.
void Desk_SetCrossfadeLock(int on);

// Reads every byte already waiting on the surface port into the parser.
void Desk_ReadPort();
// The event pass: the surface's event of this main-loop pass (code 0 when none).
void Desk_ProcessEvents(int& code, int& value1, int& value2);

// Pending page presses (Page Up and Page Down of the PC keyboard and of the surface),
// consumed by the input poll during a crossfade and otherwise by the main loop.
int Desk_GetPageUpCount();
int Desk_GetPageDownCount();
// Lower the count by one when it is not zero; the argument is ignored.
void Desk_TakePageUp(int ignored);
void Desk_TakePageDown(int ignored);
// One press more (the counters stop at 255).
void Desk_CountPageUp();
void Desk_CountPageDown();
// The link check with the surface (connect request and reset handshake).
void Desk_PollLink();

// Clears the 80 touch-hold latches of the fader keys.
void Desk_ClearFaderKeyFlags();
