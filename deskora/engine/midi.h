#pragma once
// The MIDI port.

// Sends the current page's program changes (every page change).
void Midi_SendProgramChanges();

// Reads the MIDI input that is waiting; its messages act at once and never make an event.
void Midi_ReadPort();
// MIDI port.

// Sends the current page's program changes (every page change).
void Midi_SendProgramChanges();
// Reads the MIDI input that is waiting; its messages act at once and never make an event.
void Midi_ReadPort();
// Resends everything the MIDI port shows (after a page or show change).
void Midi_ResendAll();
void Midi_OpenPort();
void Midi_ClosePort();
// The MIDI pass of the main loop.
void Midi_Service();
#include <cstdint>
// The incoming MIDI timecode with the offset applied (a packed timecode).
std::uint32_t Midi_GetTimecode();
