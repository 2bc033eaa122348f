#pragma once
// Selection and delay lines.

// The current page (console-state key 28); a value at or beyond the page count reads as 0.
int Sel_GetPage();

// get non-zero: the first line 0..47 of the page's page group owned by (group, index), else
// 255. get 0: makes (group, index) the owner of line (below 48) and answers line; 255 and
// nothing stored for any other line.
int Delay_FindOrAssign(int page, int get, int group, int index, int line);

// Makes page the current page (console-state key 28) and recalls it.
void Sel_GotoPage(int page);
// The page shown while the console is OFF LINE / PREVIEW.
int Sel_GetPreviewPage();

// Makes page the preview page; only pages below the page count are taken.
void Sel_SetPreviewPage(int page);
// Selects a strip as the last of its kind, and with make_current as the current strip.
void Sel_SetStrip(int strip, int make_current);
// The processing channel of the selection, 400 when none.
int Sel_GetProcChannel();
