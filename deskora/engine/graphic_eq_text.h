#pragma once
// The gain texts of the graphic equalisers, shared by the surface's displays and the window.
#include <string>

// The gain text of band `band` of processing channel `channel`'s bank in use on `page`:
// "+0", "-1.5" ...
std::string Eq_FormatBandGain(int page, int channel, int band);
