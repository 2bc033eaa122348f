#pragma once
// Timecode cues of the pages.
#include <cstdint>

// The cue value of a page without a cue: 0xFF000000.
int32_t Timecode_None();
// On every page change: in learn mode, the incoming timecode becomes page n's cue.
void Timecode_LearnCue(int page);

// Follows the incoming timecode: recalls the page whose cue it reached.
void Timecode_Follow();
// Loads the fader-start table.
void FaderStart_Load(int root);

// ---- PackedTimecode: hours in bits 24..31, minutes 16..23, seconds 8..15, frames 0..7;
// 30 frames a second; hours byte 0xFF means no timecode. ----
#include <string>

using PackedTimecode = std::uint32_t;
inline constexpr PackedTimecode kNoTimecode = 0xFF000000u;

// "hh.mm.ss.ff"; the empty text for no timecode.
std::string Timecode_Format(PackedTimecode tc);
// a + b, held at 23.59.59.29.
PackedTimecode Timecode_Add(PackedTimecode a, PackedTimecode b);
// a - b, 00.00.00.00 when negative.
PackedTimecode Timecode_Subtract(PackedTimecode a, PackedTimecode b);
// The page with the smallest cue later than the incoming timecode; -1 when none.
int Timecode_NextCuedPage();
