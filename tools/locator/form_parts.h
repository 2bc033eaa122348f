#pragma once

// Small helpers the locator's forms share when they lay out their controls.

#include <string>

#include "platform/ui/components.h"

namespace locator {

// A name test scripts find the control by.
void Name(plat::ui::WinControl* c, const char* name);

plat::ui::PushButton* MakeButton(plat::ui::WinControl* parent, plat::ui::ButtonKind kind, const char* name,
                                 const char* caption, plat::ui::Rect r);
plat::ui::Label* MakeLabel(plat::ui::WinControl* parent, const char* caption, plat::ui::Rect r);

// A masked field of four groups of up to three digits ("192.168.  1.  5" style text).
void SetIpMask(plat::ui::MaskEdit* field);
// An address into the mask's groups; anything that is not four groups of digits leaves
// the field empty.
void SetIpText(plat::ui::MaskEdit* field, const std::string& ip);
// The text with its blanks removed ("..." for an empty field).
std::string WithoutBlanks(const std::string& text);

// Shows the screen now, for work that keeps the loop from running (a blocking upgrade).
void PresentNow(plat::ui::Control* c);

}  // namespace locator
