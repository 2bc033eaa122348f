#pragma once

// Effect bay.

// Brings kavi's plug-in placements in line with the show's wanted table.
void Effects_SyncPlugins();
