#pragma once

// The knob control ("C_ZR2CTL_Rotatif_00©Qandor").

#include "plugins/framework/zr2ctl_core.h"

plat::ui::LResult ZR2CTL_KnobProc(ZR2CTL_Window window, unsigned message, plat::ui::WParam w,
                                  plat::ui::LParam l);
