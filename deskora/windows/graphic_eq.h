#pragma once

// The graphic-equaliser window.

// Whether the window exists.
bool Equ_Exists();
// Shows the current page's equaliser values.
void Equ_UpdateFromPage();
