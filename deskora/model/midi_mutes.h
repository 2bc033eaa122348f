#pragma once

// MIDI mutes.

// All 80 entries: used, named "%02d" of the entry, state 255.
void MidiMute_Init();
