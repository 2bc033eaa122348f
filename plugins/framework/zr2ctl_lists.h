#pragma once

// The lists and the grid: panel stack, grid and scrolling list.

#include "plugins/framework/zr2ctl_core.h"

plat::ui::LResult ZR2CTL_3DListProc(ZR2CTL_Window window, unsigned message, plat::ui::WParam w,
                                    plat::ui::LParam l);
plat::ui::LResult ZR2CTL_VgridProc(ZR2CTL_Window window, unsigned message, plat::ui::WParam w,
                                   plat::ui::LParam l);
plat::ui::LResult ZR2CTL_2DListProc(ZR2CTL_Window window, unsigned message, plat::ui::WParam w,
                                    plat::ui::LParam l);
