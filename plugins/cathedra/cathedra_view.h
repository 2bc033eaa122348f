// Inside cathedra's plug-in library: its part of the plug-in object and the pieces of its
// views, displays and meters.
#pragma once

#include <array>

#include "plugins/cathedra/cathedra_dsp.h"
#include "plugins/cathedra/cathedra_layout.h"
#include "plugins/framework/fxplug.h"
#include "plugins/framework/fxplug_effect.h"

namespace cathedra {

struct ViewState {
  std::array<ZR2CTL_Window, kPresets> presets{};
  std::array<ZR2CTL_Window, 5> knobs{};     // ids 100 to 104
  std::array<ZR2CTL_Window, 5> displays{};  // ids 100 to 104
  ZR2CTL_Window eq_bypass = plat::ui::kNoWindow, eq_display = plat::ui::kNoWindow;
  std::array<ZR2CTL_Window, 12> cell{};  // ids 201 to 212
};

inline ViewState& State(FxObject& o) { return fxplug::StateOf<ViewState>(o); }
inline Context Stored(const FxObject& o) { return fxplug::Load<Context>(o.context.data()); }
inline Settings Copy(const FxObject& o) { return ComputingCopy(Stored(o)); }
// The control of a parameter knob (100 to 104) or an equaliser control (200 to 212).
ZR2CTL_Window ControlOf(FxObject& o, unsigned id);

// Views (cathedra_views.cpp).
void CreateMainControls(FxObject& o, ZR2CTL_Window view);
void PushContextToMainView(FxObject& o);
void PushPresetButtons(FxObject& o);
void PushEqControls(FxObject& o);
void ForgetMainControls(FxObject& o);
void InvalidateDisplay(FxObject& o, unsigned id);
void PaintMiniDisplay(FxObject& o, plat::gfx::Canvas& dc, ZR2CTL_Window area);
void DrawMiniPreDelay(FxObject& o);
void DrawMiniDecay(FxObject& o);
void DrawMeters(FxObject& o, const float* levels_db, int count);
// The decay-time text of the displays: "%0.2fs" below 10 s, else "%0.1fs".
std::string DecayText(double seconds);

// Callbacks (cathedra_plugin.cpp).
void PresetCallback(void* user, unsigned code, float value);

}  // namespace cathedra
