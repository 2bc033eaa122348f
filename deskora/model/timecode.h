#pragma once
// Timecode cues of the pages.
#include <cstdint>

// The cue value of a page without a cue: 0xFF000000.
int32_t Timecode_None();
// On every page change: in learn mode, the incoming timecode becomes page n's cue.
void Timecode_LearnCue(int page);

// Follows the incoming timecode: recalls the page whose cue it reached.
void Timecode_Follow();
