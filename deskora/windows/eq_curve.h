#pragma once
// The EQ curve panel of the mix and Kavi screens.
#include <string_view>

// One pass of the panel; force redraws everything.
void EqCurve_Run(int force);
// A panel label centred at (x, 128).
void EqCurve_DrawLabel(int x, std::string_view text);
