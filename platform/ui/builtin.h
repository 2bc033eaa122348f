#pragma once

// Inside libplatform only: the window classes the platform itself provides. They are found
// by name after a module's own classes, and survive ResetWindowSystem.

#include <vector>

#include "platform/ui/window.h"

namespace plat::ui::detail {

void AddControlClasses(std::vector<WindowClass>& out);  // controls.cpp
void AddDialogClasses(std::vector<WindowClass>& out);   // dialog.cpp
void AddMenuClasses(std::vector<WindowClass>& out);     // menu.cpp
void AddFormClasses(std::vector<WindowClass>& out);     // form.cpp
void AddHintClasses(std::vector<WindowClass>& out);     // hints.cpp

// Whether a built-in control draws itself enabled: by its own state only, so that the controls
// of a window held disabled behind a modal loop keep their look. Input needs the whole chain.
bool DrawnEnabled(WindowId w);  // window.cpp

}  // namespace plat::ui::detail
