#pragma once

// The slider control ("C_ZR2CTL_Slide_00©Qandor").

#include "plugins/framework/zr2ctl_core.h"

plat::ui::LResult ZR2CTL_SlideProc(ZR2CTL_Window window, unsigned message, plat::ui::WParam w,
                                   plat::ui::LParam l);
