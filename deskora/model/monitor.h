#pragma once
// Monitoring: which strips, buses and mixes are cued or soloed and how cues exclude one
// another, the monitor selection and its level, solo in place, the MONITORING popup and
// the mix screen's two monitoring buttons (drawn by deskora/screens/monitor_popup.h). GUI
// thread only.
//
// Cue and solo flags, the selection and the options live in the console state (keys 0..10,
// 26, 42..48, 62..65, 80). Objects are addressed by class: 0 strips (84), 1 buses (105),
// 2 mixes (50). Everything works on the current page.
#include <array>
#include <cstdint>

// The record of this module; not saved (a show load or a new show clears solo in place).
struct MonitorState {
  std::uint8_t solo_in_place = 0;
  std::uint8_t selected_circuit = 255;  // chosen on the control surface; 255 none
  // Class, index and second index of the channel sent to monitoring on output select.
  std::array<std::uint8_t, 3> selected_source{255, 255, 255};
  int page_group_seen = 0;
  bool page_group_known = false;
  std::uint8_t solo_in_place_at_close = 0;  // when the MONITORING popup last closed
};

// The record, and its start values (tests, a new run).
const MonitorState& Monitor_State();
void Monitor_ResetState();

void Monitor_SetSelectedSource(int object_class, int index, int second_index);
bool Monitor_IsSoloInPlace();
// Tests only: switches solo in place directly.
void Monitor_SetSoloInPlaceForTests(bool on);
// Clears the solo-in-place flag (new show, show load).
void Monitor_ClearSoloInPlace();
int Monitor_GetSelectedCircuit();
void Monitor_SetSelectedCircuit(int circuit);

// Key 42 of the buses and INPUT-type strips (key 44 = 0), of the mixes and the strips that
// drive a mix (key 45 = 0), or of everything.
void Monitor_ClearBusCues();
void Monitor_ClearMixCues();
void Monitor_ClearAllCues();

// A cue key of strip s, with the exclusions, priorities and "Master if no cue"; 255
// re-evaluates "Master if no cue" (or only validates in solo-in-place mode).
void Monitor_ToggleCue(int strip);
// Every main-loop pass: drops cues and solos of objects without an owner, of followers and
// of FADER FREE strips after a page-group change; sets keys 44 and 45; hands the selected
// source to the DSP. Allocates nothing.
void Monitor_ValidateCues();
// Selects monitor circuit n (the same one again: none, key 0 = 3), mutes the monitor
// outputs of the other circuits and resends the bus outputs around a 100 ms wait.
void Monitor_SwitchSource(int selection);
void Monitor_TogglePflAfl();
// PFL -> AFL -> (asked) APL -> PFL.
void Monitor_CycleMode();
// The monitoring level encoder (the pass's event, value 2 the step).
void Monitor_AdjustLevelFromEvent();
void Monitor_ClearCueKey();
void Monitor_ToggleSoloInPlace(int strip);

// Hooks of the console-state accessor after a set with side effects of key 42 (which 0)
// or key 62 (which 1): they copy the flag between an object and its owner strip, writing
// without side effects so that no hook runs again.
void Monitor_OnSoloKeyChanged(int strip, int value, int which);
void Monitor_OnCueKeyChanged(int object_class, int count, int index, int value, int which);

// The MONITORING popup's solo-in-place switch, and what it remembers when it closes.
void Monitor_SetSoloInPlace(bool on);
void Monitor_RememberSoloInPlaceAtClose();
