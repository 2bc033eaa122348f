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

}  // namespace plat::ui::detail
