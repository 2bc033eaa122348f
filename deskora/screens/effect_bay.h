#pragma once
// Effect bay: kavi's plug-in placements kept in line with the show's wanted table, the
// plug-ins serviced every pass, and the selected channel's effect rack shown in the main
// window's bay panel (mini views) and the four effect windows (main views). GUI thread only.
#include <string>

struct Plug_Instance_Record;
class TFEffect;

// Brings kavi's plug-in placements in line with the show's wanted table.
void Effects_SyncPlugins();
// Tabs, panel visibility, the selected effect rack and the free-CPU text.
void Effects_UpdateBayTabs();
// The effect bay's per-pass routine.
void Effects_Run();

// The effect rack shown (0..63), or -1 / a channel above 63 when none.
int Effects_SelectedRack();
// The name last handed to kavi for (rack, insert); "" outside 64 x 4.
std::string Effects_LoadedName(int rack, int insert);
// Effect window i (0..3); null before the first synchronisation.
TFEffect* Effects_Window(int insert);
// The instance whose views window i shows, or null.
const Plug_Instance_Record* Effects_ShownInstance(int insert);
// Closes every view and window and forgets the bay's state (exit, tests).
void Effects_Reset();
