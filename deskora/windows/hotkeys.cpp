// Hot keys that switch MIDI IN, MIDI OUT, MTC play and record and CROSSFADE after a question.
#include "deskora/windows/hotkeys.h"

#include <string>

#include "deskora/model/console_state.h"
#include "deskora/toolkit/base_forms.h"
#include "deskora/toolkit/message_boxes.h"

namespace {
// The box adds the question mark.
bool Confirm(const char* what, bool off) {
  return MsgBox_OkCancel(std::string("Switch ") + what + (off ? " OFF" : " ON"), kMsgIconQuestion) == 1;
}

// On/off switches: the key is read again after the answer.
void ToggleSwitch(StateKey key, const char* what) {
  if (!Confirm(what, State_Get(key) != 0)) return;
  State_Set(key, State_Get(key) == 0 ? 1 : 0);
}

// The two modes of key 36.
void ToggleMode(int mode, const char* what) {
  if (!Confirm(what, State_Get(StateKey::TimecodeMode) == mode)) return;
  State_Set(StateKey::TimecodeMode, State_Get(StateKey::TimecodeMode) == mode ? 0 : mode);
}
}  // namespace

void Hotkey_ToggleMidiIn() { ToggleSwitch(StateKey::MidiIn, "MIDI IN"); }
void Hotkey_ToggleMidiOut() { ToggleSwitch(StateKey::MidiOut, "MIDI OUT"); }
void Hotkey_ToggleCrossfade() { ToggleSwitch(StateKey::CrossfadeOn, "CROSSFADE"); }
void Hotkey_ToggleMtcPlay() { ToggleMode(1, "MTC Play"); }
void Hotkey_ToggleMtcRecord() { ToggleMode(2, "MTC Record"); }
