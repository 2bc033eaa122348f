// Inside sibilon's plug-in library: its part of the plug-in object and the pieces of its
// views, meters and rows.
#pragma once

#include <array>

#include "plugins/framework/fxplug.h"
#include "plugins/framework/fxplug_effect.h"
#include "plugins/framework/fxplug_meters.h"
#include "plugins/sibilon/sibilon_dsp.h"
#include "plugins/sibilon/sibilon_layout.h"

namespace sibilon {

struct ViewState {
  ZR2CTL_Window external = plat::ui::kNoWindow, listen = plat::ui::kNoWindow, filter_type = plat::ui::kNoWindow;
  ZR2CTL_Window output = plat::ui::kNoWindow, frequency = plat::ui::kNoWindow, boost = plat::ui::kNoWindow;
  ZR2CTL_Window ratio = plat::ui::kNoWindow, threshold = plat::ui::kNoWindow, pointer = plat::ui::kNoWindow;
  std::array<ZR2CTL_Window, 4> presets{};
  std::array<ZR2CTL_Window, 4> readouts{};  // in the order of layout::kReadouts
  FxDynamicsHolds holds;
};

inline ViewState& State(FxObject& o) { return fxplug::StateOf<ViewState>(o); }
inline Settings Copy(const FxObject& o) { return ComputingCopy(fxplug::Load<Context>(o.context.data())); }

// Views (sibilon_views.cpp).
void CreateMainControls(FxObject& o, ZR2CTL_Window view);
void PushContextToMainView(FxObject& o);
void ForgetMainControls(FxObject& o);
void PaintMiniDisplay(FxObject& o, plat::gfx::Canvas& dc, ZR2CTL_Window area);
// The readout of a knob (by the knob's id), repainted with its background.
void InvalidateReadout(FxObject& o, unsigned knob_id);
void SetPresetButtons(FxObject& o, std::uint32_t preset);
void TakeRealTimeValues(FxObject& o, const float* values, const std::uint8_t* fresh, int count);

}  // namespace sibilon
