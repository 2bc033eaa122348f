#pragma once
namespace plat::ui {
class Form;
}
// The input object panel of the patch windows.
#include <string>
#include <vector>

namespace plat::ui {
class Control;
class WinControl;
}  // namespace plat::ui

// The blink phase (0 or 1) that alternating displays follow.
int Objects_GetBlink();

// The builder panel (PanelPCB): lent onto form at (left, top) and shown, given back hidden.
void Objects_LendPcbPanel(plat::ui::Form* form, int left, int top);
void Objects_ReturnPcbPanel();
int Objects_PcbPanelWidth();
// The talkback input box (TBInput), lent to `form` at (left, top) while talkback is edited
// there; answers the box. Given back to this window by Objects_ReturnTalkbackBox.
plat::ui::Control* Objects_LendTalkbackBox(plat::ui::WinControl* form, int left, int top);
void Objects_ReturnTalkbackBox();
// Fills the talkback input box with the inputs the talkback can take.
void Objects_FillTalkbackInputs();
