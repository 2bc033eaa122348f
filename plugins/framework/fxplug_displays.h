#pragma once

// View rules shared by the delay, chorus, phase equaliser and mid/side plug-ins (and any
// later one that opts in). GUI thread only.
//
// Bypass buttons: FxPlugDefinition::bypass_sync = FxBypassSync::OnOne makes both
// FXPLUG_SyncMainBypass and FXPLUG_SyncMiniBypass show "on" only for a bypass word of
// exactly 1 (a stored 2 shows off); the reverb keeps FxBypassSync::NonZero.
//
// Current display: a plug-in registers its display areas (readouts) by index 1..n when it
// creates them; one of them is current. A readout draws its text in palette colour 1 when
// current, else 0 (FXPLUG_DrawDisplayText). Every value change from a knob, button, typed
// entry or remote step makes its readout current. The areas go when the main view closes;
// the index stays with the object.
//
// Peak meter bars (PeakMeterBars in fxplug_meters.h), and the gain knobs' marks below.

#include <string>

#include "platform/gfx/canvas.h"
#include "plugins/framework/fxplug.h"

// Registers (or, with kNoWindow, forgets) display area `index` (1 and up).
void FXPLUG_SetDisplayArea(FxObject& o, int index, ZR2CTL_Window area);

// Makes display `index` current (0: none). Nothing when it already is; else the old one
// (index above 0) is redrawn un-marked and the new one redrawn marked.
void FXPLUG_SetCurrentDisplay(FxObject& o, int index);

// The palette colour of display `index`'s text: 1 when current, else 0.
unsigned FXPLUG_DisplayColour(const FxObject& o, int index);

// A readout's text: centred on one line in library font 5, in the display's colour.
void FXPLUG_DrawDisplayText(const FxObject& o, int index, plat::gfx::Canvas& dc, plat::gfx::Rect r,
                            const std::string& text);

// The four marks of a linear gain knob, in this order: "+3 db" 1.4125376, "0 db" 1.0,
// "-3 db" 0.70794576, "-24 db" 0.06309573.
void FXPLUG_AddGainMarks(ZR2CTL_Window knob);
