#pragma once

// The floating info box ("C_ZR2CTL_AutoValueView00©Qandor"): one per library, showing a
// control's value while it moves, hidden 2.1 s after the control lets go.

#include "plugins/framework/zr2ctl_core.h"

// Shows the text at the control's client point.
void ZR2CTL_InfoShow(ZR2CTL_Window control, int x, int y, const char* text);
// Replaces the text of a visible box and repaints it at once.
void ZR2CTL_InfoSetText(const char* text);
// Lets a visible box hide itself.
void ZR2CTL_InfoRelease();
ZR2CTL_Window ZR2CTL_InfoWindow();

plat::ui::LResult ZR2CTL_InfoProc(ZR2CTL_Window window, unsigned message, plat::ui::WParam w,
                                  plat::ui::LParam l);
