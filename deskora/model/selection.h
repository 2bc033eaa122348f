#pragma once
// Selection and delay lines.

// get non-zero: the first line 0..47 of the page's page group owned by (group, index), else
// 255. get 0: makes (group, index) the owner of line.
int Delay_FindOrAssign(int page, int get, int group, int index, int line);

// Makes page the current page (console-state key 28) and recalls it.
void Sel_GotoPage(int page);
// The page shown while the console is OFF LINE / PREVIEW.
int Sel_GetPreviewPage();
