#pragma once
// The patch window (its panels that other screens borrow or place).

// Moves the patch window's vertical device tabs (PanelV) to (left, top) of the main window.
void PatchWindow_MovePanelV(int left, int top);
