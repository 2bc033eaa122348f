#pragma once
namespace plat::ui {
class Form;
}
// The input object panel of the patch windows.

// The blink phase (0 or 1) that alternating displays follow.
int Objects_GetBlink();

// The builder panel (PanelPCB): lent onto form at (left, top) and shown, given back hidden.
void Objects_LendPcbPanel(plat::ui::Form* form, int left, int top);
void Objects_ReturnPcbPanel();
int Objects_PcbPanelWidth();
