#pragma once

// MIDI mutes.

// All 80 entries: used, named "%02d" of the entry, state 255.
void MidiMute_Init();

// Inverts the mute (field 26) of processing channel n of the current page.
void Mute_ToggleOutput(int channel);
// Inverts the mute of what strip s's fader key acts on: the bus or mix a follower shows,
// else the strip itself; on the crossfade's target page while a crossfade runs.
void Mute_ToggleStrip(int strip);
