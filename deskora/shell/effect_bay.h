#pragma once

// Effect bay.

// Brings kavi's plug-in placements in line with the show's wanted table.
void Effects_SyncPlugins();
// The effect bay's per-pass routine.
void Effects_Run();
