#pragma once
// Monitoring: the hooks that the console-state accessor calls when a cue or solo flag
// changes (keys 42 and 62).

// which = 0 for the cue flags (key 42), 1 for the solo-in-place flags (key 62).
void Monitor_OnSoloKeyChanged(int strip, int value, int which);
void Monitor_OnCueKeyChanged(int object_class, int count, int index, int value, int which);

// Clears the solo-in-place flags (new show, show load).
void Monitor_ClearSoloInPlace();

// The solo-in-place flag.
bool Monitor_IsSoloInPlace();
