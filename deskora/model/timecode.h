#pragma once
// Timecode, MIDI mutes and fader start.

// In learn mode, stores the incoming timecode as page n's cue.
void Timecode_LearnCue(int page);

// Follows the incoming timecode: recalls the page whose cue it reached.
void Timecode_Follow();
