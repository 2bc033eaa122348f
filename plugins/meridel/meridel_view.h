// Inside meridel's plug-in library: its part of the plug-in object and the pieces of its
// views, callbacks and rows.
#pragma once

#include <array>

#include "plugins/framework/fxplug.h"
#include "plugins/framework/fxplug_effect.h"
#include "plugins/framework/fxplug_meters.h"
#include "plugins/meridel/meridel_dsp.h"
#include "plugins/meridel/meridel_layout.h"

namespace meridel {

struct CellControls {
  ZR2CTL_Window on = plat::ui::kNoWindow, phase = plat::ui::kNoWindow, frequency = plat::ui::kNoWindow,
                bandwidth = plat::ui::kNoWindow;
};

// The current display (the highlighted readout) is the object's, by readout id + 1.
struct ViewState {
  std::array<CellControls, kCells> cells{};
  ZR2CTL_Window output = plat::ui::kNoWindow, reset = plat::ui::kNoWindow, display = plat::ui::kNoWindow;
  std::array<ZR2CTL_Window, 13> readouts{};
  FxPeakHolds holds;
};

inline ViewState& State(FxObject& o) { return fxplug::StateOf<ViewState>(o); }
inline Context Ctx(const FxObject& o) { return fxplug::Load<Context>(o.context.data()); }
// Readout r's current-display index.
inline int DisplayIndex(int readout) { return readout + 1; }

// Views (meridel_views.cpp).
void CreateMainControls(FxObject& o, ZR2CTL_Window view);
void ForgetMainControls(FxObject& o);
void PushContextToMainView(FxObject& o);
void PushContextToMiniView(FxObject& o);
void InvalidateDisplay(FxObject& o);
void InvalidateReadout(FxObject& o, int readout);
void PaintMiniDisplay(FxObject& o, plat::gfx::Canvas& dc, ZR2CTL_Window area);
void TakeRealTimeValues(FxObject& o, const float* values, const std::uint8_t* fresh, int count);

}  // namespace meridel
