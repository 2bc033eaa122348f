#pragma once
// Selection and delay lines.

// The current page (console-state key 28); a value at or beyond the page count reads as 0.
int Sel_GetPage();

// get non-zero: the first line 0..47 of the page's page group owned by (group, index), else
// 255. get 0: makes (group, index) the owner of line (below 48) and answers line; 255 and
// nothing stored for any other line.
int Delay_FindOrAssign(int page, int get, int group, int index, int line);

// Makes page the current page (console-state key 28) and recalls it. A running crossfade
// ends on its target first (Xfade_EndAtTarget).
void Sel_GotoPage(int page);
// The page on air while the console is OFF LINE / PREVIEW, followed through inserts, removals
// and row moves (the current page once it has left the show); a set accepts only pages below
// the page count.
int Sel_GetPreviewPage();
void Sel_SetPreviewPage(int page);

// ---- Strips (console-state keys 30..34) ----

// Key 30, first repaired to the first INPUT strip of 0..79 when it is not an INPUT strip.
int Sel_GetInputStrip();
int Sel_GetAuxGroupStrip();  // key 31
int Sel_GetMasterStrip();    // key 32
int Sel_GetMonitorStrip();   // key 33
// Key 34: an INPUT strip becomes key 30; a strip without a kind is replaced by key 30.
int Sel_GetStrip();
// Selects strip s (below 84, with a kind) for its family; make_current also makes it the
// current strip.
void Sel_SetStrip(int strip, int make_current);
// The strips with a kind on the current page.
int Sel_CountStrips();

// The Kavi screen's processing column (key 35): code 0 sets it (below 64), 121 down and
// 122 up (wrapping), 109 +32 below 32, 105 -32 from 32.
void Sel_MoveProcColumn(int column, int code);
// The processing channel the panels show, 400 when none.
int Sel_GetProcChannel();
// The I/O channel (section 3) feeding the selection, 400 when none.
int Sel_GetOutput();

// What the channel panels edit. Parts: 0 section, 1 index, 2 valid (1 or 255), 3 the index
// the insert and delay panels use (400 none), 4 its section (255 none), 5 capacity (0 none).
// Any other part answers 255.
int Sel_GetTarget(int part);
// The test-signal flag of the selected input's processing object (Mix screen), else 0.
int Sel_GetProcObjectFlag17();
// The object whose delay is shown. Parts: 0 section, 1 object group (22, 23, 24; 255 for a
// channel), 2 index, 3 valid (1 or 255), 4 owns a delay line (1 or 0). Others 255.
int Sel_GetDelayTarget(int part);

// ---- Panel toggles (on the target of the current page, when it is valid) ----
void Sel_TogglePhantom(int io_channel);
void Sel_ToggleEqOn();
void Sel_ToggleEqFlag20();
void Sel_TogglePhase();
void Sel_ToggleBlockOn(int field);  // 20 gate, 21 compressor
void EqPanel_SetGraphic(int on);
int EqPanel_IsGraphic();
void EqPanel_ToggleGraphic();
int DynPanel_IsGateShown();
void DynPanel_ToggleBlock();

// ---- Delays of the delay target (samples at 48 kHz) ----

// step in samples (unit 0), milliseconds (1) or metres (2); kept within 0..the maximum.
void Delay_Adjust(int step, int unit);
void Delay_Toggle();
int Delay_HasLine();
// Offers the target a free delay line of its page group, or offers to free its own.
void Delay_AllocateLine();
