// Inside shimora's plug-in library: its part of the plug-in object and the pieces of its
// views, meters and rows.
#pragma once

#include <array>

#include "plugins/framework/fxplug.h"
#include "plugins/framework/fxplug_effect.h"
#include "plugins/framework/fxplug_meters.h"
#include "plugins/shimora/shimora_dsp.h"
#include "plugins/shimora/shimora_layout.h"

namespace shimora {

struct ViewState {
  int preset = 0;  // the current preset 0..8; -1 none
  // Knobs by id (1..10; index 0 unused), then the buttons and areas.
  std::array<ZR2CTL_Window, 11> knobs{};
  ZR2CTL_Window sinus = plat::ui::kNoWindow, triangle = plat::ui::kNoWindow;
  ZR2CTL_Window cross = plat::ui::kNoWindow, phase = plat::ui::kNoWindow;
  ZR2CTL_Window selector = plat::ui::kNoWindow;
  FxPeakHolds holds;
};

inline ViewState& State(FxObject& o) { return fxplug::StateOf<ViewState>(o); }
inline Context Copy(const FxObject& o) { return ComputingCopy(fxplug::Load<Context>(o.context.data())); }

// Views (shimora_views.cpp).
void CreateMainControls(FxObject& o, ZR2CTL_Window view);
void PushContextToMainView(FxObject& o);
void ForgetMainControls(FxObject& o);
void PaintMiniDisplay(FxObject& o, plat::gfx::Canvas& dc, ZR2CTL_Window area);
// Readout `index` (1..10, the id of its knob) redrawn.
void InvalidateReadout(FxObject& o, int index);
// Makes a preset current (-1 none) and redraws the selector when it changed.
void SetPreset(FxObject& o, int preset);
// Applies preset n (0..8) as a click on its cell does: current, copied, recomputed, pushed.
void ChoosePreset(FxObject& o, int n);

// Control paths (shimora_plugin.cpp): a knob's value path, by the knob's id.
void KnobValue(FxObject& o, unsigned id, float v);

// Texts.
std::string FrequencyReadout(float hz);

}  // namespace shimora
