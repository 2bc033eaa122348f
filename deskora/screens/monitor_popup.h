#pragma once
// What the operator sees of monitoring (deskora/model/monitor.h holds the cues and solos).

// The mix screen's PFL/AFL and mode buttons, lit while an input or an output is cued.
void Monitor_DrawPflAflButton();
void Monitor_DrawModeButton();

// Popup type 12, "MONITORING": drawn on the current target (the popup form's picture).
void PopupMonitoring_Open();
void PopupMonitoring_Run();
void PopupMonitoring_Close();
