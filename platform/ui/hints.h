#pragma once

// Inside libplatform only: the hint of the control under the mouse, shown in a tooltip
// window after a pause and at once in the status bars of its form that show hints.

#include "platform/ui/form.h"

namespace plat::ui::detail {

// The mouse is over this control (form.cpp's mouse handling).
void HintMouseOver(Control* c);
// A press or a key: the tooltip goes and comes back only on another control.
void HintCancel();
// A control that goes.
void HintForget(const Control* c);
// The form control under a screen point, disabled windowless ones included (form.cpp); null
// for none.
Control* ControlAt(Point screen);

}  // namespace plat::ui::detail
