#pragma once
// Hot keys of the main window that switch the console's services.

void Hotkey_ToggleCrossfade();
void Hotkey_ToggleMtcRecord();
void Hotkey_ToggleMidiIn();
void Hotkey_ToggleMidiOut();
void Hotkey_ToggleMtcPlay();
