#pragma once
// The MIDI port.

// Reads the MIDI input that is waiting; its messages act at once and never make an event.
void Midi_ReadPort();
