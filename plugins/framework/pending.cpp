// Temporary definitions of routines whose modules are not built yet, one block per owning
// module. Building a module deletes its block.

#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_lists.h"

// ---- zr2ctl_lists ----
plat::ui::LResult ZR2CTL_3DListProc(ZR2CTL_Window w, unsigned m, plat::ui::WParam wp, plat::ui::LParam lp) {
  return plat::ui::DefaultWindowProc(w, m, wp, lp);
}
plat::ui::LResult ZR2CTL_VgridProc(ZR2CTL_Window w, unsigned m, plat::ui::WParam wp, plat::ui::LParam lp) {
  return plat::ui::DefaultWindowProc(w, m, wp, lp);
}
plat::ui::LResult ZR2CTL_2DListProc(ZR2CTL_Window w, unsigned m, plat::ui::WParam wp, plat::ui::LParam lp) {
  return plat::ui::DefaultWindowProc(w, m, wp, lp);
}
