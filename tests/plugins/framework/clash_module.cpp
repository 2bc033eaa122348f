// A plug-in-like module for the class-name test: its own copy of the control library.
#include "platform/sys/module.h"
#include "plugins/framework/zr2ctl.h"

#define CLASH_EXPORT extern "C" __attribute__((visibility("default")))

CLASH_EXPORT int Clash_Init() { return ZR2CTL_Init(plat::sys::ThisModule(), "CALVORINE-Clash", nullptr); }
CLASH_EXPORT void Clash_End() { ZR2CTL_End(); }
CLASH_EXPORT unsigned Clash_CreateButton(unsigned parent, unsigned id, int x, int y) {
  return ZR2CTL_CreateButton(parent, id, x, y, 0);
}
CLASH_EXPORT float Clash_Value(unsigned button) { return ZR2CTL_SendCommand(button, ZR2CTL_CMD_GETVALUE, 0); }
CLASH_EXPORT void Clash_SetConsoleMode(int on) { ZR2CTL_SetConsoleMode(on); }
CLASH_EXPORT int Clash_GetConsoleMode() { return ZR2CTL_GetConsoleMode(); }
