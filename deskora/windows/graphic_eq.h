#pragma once

// The graphic-equaliser window.
#include <string>

// Whether the window exists.
bool Equ_Exists();
// Asks the window to show everything again on its next refresh.
void Equ_RequestRefresh();
// Shows the current page's equaliser values.
void Equ_UpdateFromPage();
// Whether the window is the active form.
bool Equ_IsActiveForm();
// Whether the window is visible with its "Now" button down (the surface faders drive its
// bands).
bool Equ_IsDeskNowDown();
// The gain text of band `band` of processing channel `channel`'s bank in use on `page`:
// "+0", "-1.5" ...
std::string Eq_FormatBandGain(int page, int channel, int band);
