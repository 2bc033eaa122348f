#pragma once
// The device boxes of the PATCH window's CONFIG tab: page 0 the racks, 1 the cores.

// Draws the boxes of the page at the screen's entry.
void DeviceBoxes_Draw(int page);
// Every pass while the CONFIG tab is shown.
void DeviceBoxes_Run(int page);
