#pragma once
// MIDI port.

// Sends the current page's program changes (every page change).
void Midi_SendProgramChanges();
