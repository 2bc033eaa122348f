#pragma once
// The model side of the patch window's clicks: patching a source into a channel, giving an
// INPUT strip a processing bus or taking it away, and patching a mix to an output, with
// their questions and refusals. Always on the current page. GUI thread only.
//
// Modes: 0 asks (answers the present state and changes nothing), 1 sets, 2 toggles. A
// refusal leaves the page as it was, the channel's direction flag (keyed field 64)
// included: the flag is written only when the change goes ahead.

// Channel (group, index) takes source (kind, patch) with direction flag. Mode 0 answers
// the flag when the channel has that source, else 255; mode 2 on that source clears it and
// answers 0; otherwise the source is set (on a core input group after freeing the other
// channel that carried it) and 1 is answered.
int Patch_SetItem(int group, int index, int kind, int patch, int flag, int mode);

// Creates the processing bus of strip s (a follower's bus of its controlled strip, with s
// as side strip), or removes an existing one after a question. The new bus, or 255.
int Patch_ToggleStripBus(int strip);

// The processing of strip s takes channel (group, index) as its input (a bus is created
// when s has none). Mode 0 answers the channel's flag when it is s's input, else 400;
// mode 2 on s's own input removes it (400); 0 when refused; 1 when patched.
int Patch_AssignProcess(int strip, int index, int group, int flag, int mode);

// Output channel (group, index) takes the mix of strip s (stereo: the second monitor
// output of a monitor follower). Mode 0 answers the flag when the output carries s's mix,
// else 255; 0 when refused; 1 when done.
int Patch_AssignBus(int strip, int group, int index, int stereo, int flag, int mode);

// Frees a fader's processing without creating any: the strip's bus after its question, or
// the objects still reached through its back-link.
void Patch_FreeFader(int strip);
