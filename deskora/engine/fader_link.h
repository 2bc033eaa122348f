#pragma once

// Fader serial link and calibration.

// Calibration defaults for all 80 faders, then the calibration file over them.
void FaderCal_Load();
