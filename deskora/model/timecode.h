#pragma once
// Timecode cues of the pages and the timecode follow.
#include <cstdint>
#include <string>
#include <string_view>

// ---- PackedTimecode: hours in bits 24..31, minutes 16..23, seconds 8..15, frames 0..7;
// 30 frames a second; hours byte 0xFF means no timecode. ----
using PackedTimecode = std::uint32_t;
inline constexpr PackedTimecode kNoTimecode = 0xFF000000u;

// The cue value of a page without a cue: 0xFF000000.
int32_t Timecode_None();
// "hh.mm.ss.ff"; the empty text for no timecode.
std::string Timecode_Format(PackedTimecode tc);
// "hh.mm.ss.ff" back; no timecode for the empty text, or for anything but four numbers
// 0..255 between dots.
PackedTimecode Timecode_Parse(std::string_view text);
// Hours < 24, minutes and seconds < 60, frames < 30.
bool Timecode_IsValid(PackedTimecode tc);
// a + b, held at 23.59.59.29.
PackedTimecode Timecode_Add(PackedTimecode a, PackedTimecode b);
// a - b, 00.00.00.00 when negative.
PackedTimecode Timecode_Subtract(PackedTimecode a, PackedTimecode b);
// The page with the smallest cue later than the incoming timecode; -1 when none.
int Timecode_NextCuedPage();
// The page with the largest cue earlier than the incoming timecode; -1 when none.
int Timecode_PrevCuedPage();

// On every page change: in learn mode, the incoming timecode becomes page n's cue, while
// one runs; without one the page is left as it was.
void Timecode_LearnCue(int page);
// Follows the incoming timecode (input poll, every pass): recalls the page of the last cue
// the running code crossed since the last call, or, after a locate (going back, a jump over
// a second, a pause over 1000 ms), the page of the last cue before where it landed. Nothing
// else recalls: an edit of the list crosses no cue.
void Timecode_Follow();
// Forgets what the follow remembers (tests).
void Timecode_ResetFollowForTests();

// The countdown that notices a pause in the incoming timecode.
inline constexpr int kTimerTimecodePause = 6;
