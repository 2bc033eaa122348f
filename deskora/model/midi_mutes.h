#pragma once
// Mute keys, the MIDI mute groups and the fader-start table. The tables live in memory
// only: memberships are console-state keys 69 (mute groups) and 67 (fader start).
#include <array>
#include <string>
#include <string_view>

inline constexpr int kMidiMuteEntries = 80;
inline constexpr int kFaderStartEntries = 80;
inline constexpr int kFaderStartBytes = 10;
inline constexpr int kFaderStartLabelMax = 10;
// A table state not yet computed, or an entry without members.
inline constexpr int kNoMemberState = 255;

// The page the mute keys and the MIDI mutes act on: the crossfade's target while a crossfade
// runs (the page the operator is going to), else the current page.
int Mute_KeyPage();
// Inverts the mute (field 26) of processing channel n of the current page.
void Mute_ToggleOutput(int channel);
// Inverts the mute of what strip s's fader key acts on: the bus or mix a follower shows,
// else the strip itself; on the crossfade's target page while a crossfade runs.
void Mute_ToggleStrip(int strip);

// ---- MIDI mute groups ----
// All 80 entries: used, named "%02d" of the entry, state 255.
void MidiMute_Init();
// Up to 4 characters of entry n's name; empty for n outside 0..79.
std::string MidiMute_GetName(int n);
int MidiMute_IsUsed(int n);
// Entry n's last sent or received state (255 none); tests and screens.
int MidiMute_GetState(int n);
// Stores state as entry e's, and as the mute of its members of class c (0 strips, 1 buses,
// 2 mixes) with an index below count, on Mute_KeyPage.
void MidiMute_Apply(int entry, int cls, int count, int state);
// Sends a control change for every group whose state changed (every group with members
// when forced), as its members stand on Mute_KeyPage: channel key 72, controller the group,
// 127 all open, 0 some muted.
void MidiMute_SendChanges(int force);
// The send (false) or receive (true) channel in use: the stored value held to 1..16, so a
// 0 of an older show reads as channel 1, the one the mutes go out on.
int MidiMute_Channel(bool receive);

// ---- Fader start ----
struct FaderStartEntry {
  bool valid = false;
  std::string label;  // up to 10 characters
  std::array<int, kFaderStartBytes> note_on{};   // -1: no byte
  std::array<int, kFaderStartBytes> note_off{};
  int state = kNoMemberState;  // 0 closed, 1 open
};

// Reads START.CFG of the data folder (created with its default content when missing).
void FaderStart_Load(int root);
// The default START.CFG (CR LF line ends).
std::string FaderStart_DefaultFile();
// Up to 4 characters of entry n's label; empty for n outside 0..79.
std::string FaderStart_GetLabel(int n);
int FaderStart_IsValid(int n);
const FaderStartEntry& FaderStart_Entry(int n);
// Up to 10 values from pairs of hexadecimal digits; a pair that is not two hex digits gives
// -1, a trailing odd character is ignored, the rest are -1.
void FaderStart_ParseHex(std::string_view text, std::array<int, kFaderStartBytes>& out);
// ORs whether member (class, index) is open on the current page into acc, its level as the
// board plays it (mixed, during a crossfade): step 9 and up 1, 4 and below 0, between
// nothing; mix 49 ORs key 5.
int FaderStart_IsOpen(int cls, int index, int acc);
// Sends each entry's note-on (closed) or note-off (open) message when its state changed
// (every entry with members when forced).
void FaderStart_SendChanges(int force);
