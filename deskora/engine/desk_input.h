#pragma once
// Control-surface input.

// True while surface faders are grabbed (a first strip key held or the crossfade lock set)
// and no held equaliser target is set; the page accessors propagate no link then.
bool Desk_IsFaderGrabActive();

// 1 while a crossfade runs: the surface faders stay grabbed.
void Desk_SetCrossfadeLock(int on);
