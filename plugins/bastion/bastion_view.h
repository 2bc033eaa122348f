// Inside bastion's plug-in library: its part of the plug-in object and the pieces of its
// views, meters and rows.
#pragma once

#include <array>

#include "plugins/bastion/bastion_dsp.h"
#include "plugins/bastion/bastion_layout.h"
#include "plugins/framework/fxplug.h"
#include "plugins/framework/fxplug_effect.h"
#include "plugins/framework/fxplug_meters.h"

namespace bastion {

struct ViewState {
  // Main view.
  ZR2CTL_Window external = plat::ui::kNoWindow, listen = plat::ui::kNoWindow, limiter = plat::ui::kNoWindow;
  ZR2CTL_Window auto_make_up = plat::ui::kNoWindow, envelope = plat::ui::kNoWindow;
  ZR2CTL_Window high_pass_on = plat::ui::kNoWindow, low_pass_on = plat::ui::kNoWindow;
  ZR2CTL_Window display_mode_button = plat::ui::kNoWindow, output = plat::ui::kNoWindow;
  ZR2CTL_Window input = plat::ui::kNoWindow, ratio = plat::ui::kNoWindow, threshold = plat::ui::kNoWindow;
  ZR2CTL_Window knee = plat::ui::kNoWindow, attack = plat::ui::kNoWindow, release = plat::ui::kNoWindow;
  ZR2CTL_Window low_pass = plat::ui::kNoWindow, high_pass = plat::ui::kNoWindow;
  ZR2CTL_Window side_chain_gain = plat::ui::kNoWindow;
  std::array<ZR2CTL_Window, 10> readouts{};  // 1 to 9
  ZR2CTL_Window display = plat::ui::kNoWindow;
  int current = 0;       // the highlighted readout, 0 none
  int display_mode = 0;  // 0 transfer curve, 1 side-chain response
  // Meters.
  FxDynamicsHolds holds;
  float inverse_output = 1.0f;  // 1 / F, kept by each block computation
};

inline ViewState& State(FxObject& o) { return fxplug::StateOf<ViewState>(o); }
inline Settings Copy(const FxObject& o) { return ComputingCopy(fxplug::Load<Context>(o.context.data())); }

// Views (bastion_views.cpp).
void CreateMainControls(FxObject& o, ZR2CTL_Window view);
void PushContextToMainView(FxObject& o);
void ForgetMainControls(FxObject& o);
void PaintMiniDisplay(FxObject& o, plat::gfx::Canvas& dc, ZR2CTL_Window area);
// Makes readout n current (the one that was loses its highlight) and repaints it.
void MakeCurrent(FxObject& o, int n);
void InvalidateReadout(FxObject& o, int n);
void InvalidateDisplay(FxObject& o, bool erase);

// Control callbacks (bastion_plugin.cpp).
void ControlA(FxObject& o, unsigned code, float v);
void ControlB(FxObject& o, unsigned code, float v);

// Meters (bastion_meters.cpp).
void TakeRealTimeValues(FxObject& o, const float* values, const std::uint8_t* fresh, int count);

}  // namespace bastion
