#pragma once

// The free area ("C_ZR2CTL_Free_00©Qandor"): a child window whose painting and input are
// entirely its owner's callback.

#include "plugins/framework/zr2ctl_core.h"

// Gets every message but the ones the area handles itself (close, mouse activation), and
// must pass what it does not handle to plat::ui::DefaultWindowProc.
using ZR2CTL_FreeCallback = plat::ui::LResult (*)(ZR2CTL_Window window, unsigned message,
                                                  plat::ui::WParam w, plat::ui::LParam l, void* user);

// A visible child with a tab stop.
ZR2CTL_Window ZR2CTL_CreateFree(ZR2CTL_Window parent, unsigned id, int x, int y, int width,
                                int height, ZR2CTL_FreeCallback callback, void* user);
// Without tab stop; a mouse activation is left to the callback.
ZR2CTL_Window ZR2CTL_CreateFreeNoFocus(ZR2CTL_Window parent, unsigned id, int x, int y, int width,
                                       int height, ZR2CTL_FreeCallback callback, void* user);

plat::ui::LResult ZR2CTL_FreeProc(ZR2CTL_Window window, unsigned message, plat::ui::WParam w,
                                  plat::ui::LParam l);

// The key filter of the one-line edit field: Return (pressed or released) posts
// WM_COMMAND(1, 0) to the field's parent, Escape posts WM_CLOSE to it; the rest goes to the
// field's own handler.
void ZR2CTL_InstallEditKeyFilter(ZR2CTL_Window edit);
plat::ui::LResult ZR2CTL_EditKeyFilter(ZR2CTL_Window window, unsigned message, plat::ui::WParam w,
                                       plat::ui::LParam l);
