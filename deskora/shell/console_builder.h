#pragma once

// Console builder.

// The default fader map of a console type (0 VR80, 1 HIGH STAGE, 2 VR48; 255 re-reads
// the page).
void Builder_InitFaderMap(int console_type);
void Builder_ScanFaderKinds();
void Builder_ApplyConfiguration();
