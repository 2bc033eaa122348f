#pragma once
// The MIDI port: COM3 at 28800 baud, 8N1, no flow control. Input is read by the input
// poll and parsed byte by byte; what it asks for (page recalls, mute changes) is done by
// the per-pass service. GUI thread only.
#include <cstdint>
#include <string>

#include "deskora/model/timecode.h"

inline constexpr int kMidiCom = 3;
inline constexpr int kMidiBaud = 28800;
inline constexpr int kMidiChannels = 16;
// Wait after each system-exclusive line sent.
inline constexpr int kMidiSysexLineWaitMs = 1500;

// Opens the port: 1 when open, 0 otherwise (MIDI is off until the port is found: writes
// do nothing, reads find nothing). From here on a port that is not open (missing, hung up,
// failed) is opened again about once a second by the read, until Midi_ClosePort.
int Midi_OpenPort();
// Closes the port when it is open; it is not looked for any more.
void Midi_ClosePort();
bool Midi_IsPortOpen();
// The port was asked for and is not open (it cannot be opened, or it went away): MIDI is
// off whatever MIDI IN and MIDI OUT say. A port never asked for, or closed, is not.
bool Midi_PortUnavailable();
// Writes one byte when the port is open: 1 written, else 0. A failed write loses the port.
int Midi_WriteByte(int value);
// Opens the port again when it is not open and a try is due, then reads every byte waiting
// and parses each. A port that hung up or failed is closed. Nothing is sent or recalled
// because the port is back.
void Midi_ReadPort();
// Once the port has gone away, one box says so; no other until it has come back (nor while
// the box stands). Outside every guarded pass routine: the passes behind the box read and
// follow MIDI as ever.
void Midi_TellPortGone();
// One input byte: running status, MTC quarter frames, program and control changes.
// Real-time bytes (0xF8..0xFF) may come anywhere and leave the message they interrupt alone.
void Midi_ParseByte(int value);
// Whether a new timecode arrived since the last call; clears the flag.
bool Midi_TakeTimecodeFlag();
// The incoming MIDI timecode with the offset of key 13 applied: added when key 37 is set,
// else subtracted.
PackedTimecode Midi_GetTimecode();
// The same while a time code runs (a cycle taken within the last second); no time code
// (0xFF000000) before the first cycle and once it has stopped.
PackedTimecode Midi_GetRunningTimecode();
// Whether a byte 128 written to the port comes back within 100 ms.
bool Midi_TestCable();

// The current page's program of a channel 0..15 (not in preview; only when key 40 is set).
void Midi_SendProgramChange(int channel);
// Sends the current page's program changes (every page change).
void Midi_SendProgramChanges();
// Resends every program change, fader-start and mute-group message.
void Midi_ResendAll();
// Sends MIDI.CFG of the data folder, one line of hexadecimal pairs a message, 1.5 s a line;
// creates the file from its template when it is missing.
void Midi_SendSysexFile(int root);
// The MIDI pass of the main loop. True when it acted on what came in (a page recalled,
// mutes switched): the main loop then runs its next pass at once, so that the DSP and the
// surface get the change without waiting for the idle limit.
bool Midi_Service();

// The content MIDI.CFG is created with (CR LF line ends).
std::string Midi_SysexTemplate();

// ---- Tests ----
// Forgets the input state, the programs sent and the timecode.
void Midi_ResetForTests();
// The received timecode, as if a cycle had just brought it (the flag is set).
void Midi_SetTimecodeForTests(PackedTimecode tc);
