#pragma once
// The MIDI port.

// Sends the current page's program changes (every page change).
void Midi_SendProgramChanges();

// Reads the MIDI input that is waiting; its messages act at once and never make an event.
void Midi_ReadPort();
