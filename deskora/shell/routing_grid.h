#pragma once
// The routing grid of the patch and link screens.

// The next paint of the grid repaints everything.
void Grid_RequestFullRedraw();
