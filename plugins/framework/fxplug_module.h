#pragma once

// Inside the framework only: the library's module state and the handle check.

#include <map>
#include <set>
#include <vector>

#include "platform/gfx/image.h"
#include "plugins/framework/fxplug.h"

namespace fxplug {

inline constexpr const char* kMainClass = "Halvicor Plug-in WND-CLASS";
inline constexpr const char* kMiniClass = "Halvicor Plug-in MiniWND-CLASS";
inline constexpr const char* kAboutClass = "Halvicor Plug-in AboutBox";
inline constexpr const char* kNotCreated = "FXGUI Object not created";

struct Module {
  bool initialised = false;
  bool classes = false;
  char last_error[512] = "no-error";
  std::set<const FxObject*> live;
  std::map<int, plat::gfx::Image> bitmaps;
  std::vector<AutoParameterDesc> auto_rows;  // the library's rows, current values included
  ZR2CTL_Window about = plat::ui::kNoWindow;
  FxObject* about_object = nullptr;
};

Module& Mod();

// The live object behind a handle of this library, or null.
FxObject* Check(void* h);
// The object when live and created; else null, with the not-created text when live.
FxObject* CheckCreated(void* h);

plat::ui::LResult MainViewProc(ZR2CTL_Window w, unsigned m, plat::ui::WParam wp, plat::ui::LParam lp);
plat::ui::LResult MiniViewProc(ZR2CTL_Window w, unsigned m, plat::ui::WParam wp, plat::ui::LParam lp);
plat::ui::LResult AboutProc(ZR2CTL_Window w, unsigned m, plat::ui::WParam wp, plat::ui::LParam lp);
void CloseViews(FxObject& o);

}  // namespace fxplug

// The exports are declared in fxgui_api.h with C linkage and default visibility.
#define FXGUI_EXPORT_DEF extern "C"
