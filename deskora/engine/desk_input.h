#pragma once
// Control-surface input.

// True while surface faders are grabbed (a first strip key held or the crossfade lock set)
// and no held equaliser target is set; the page accessors propagate no link then.
bool Desk_IsFaderGrabActive();
