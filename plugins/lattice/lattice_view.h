// Inside lattice's plug-in library: its part of the plug-in object and the pieces of its
// views, callbacks and rows.
#pragma once

#include <array>

#include "plugins/framework/fxplug.h"
#include "plugins/framework/fxplug_effect.h"
#include "plugins/lattice/lattice_display.h"
#include "plugins/lattice/lattice_layout.h"

namespace lattice {

// View state: neither saved with the context nor reset with it.
struct ViewState {
  int link_mode = 0;  // 0 both channels, 1 channel 1 only, 2 channel 2 only
  ZR2CTL_Window flat = plat::ui::kNoWindow, link = plat::ui::kNoWindow, scale15 = plat::ui::kNoWindow;
  ZR2CTL_Window bottom24 = plat::ui::kNoWindow, output = plat::ui::kNoWindow;
  std::array<ZR2CTL_Window, kBands> bands{};

  int Displayed() const { return link_mode == 2 ? 1 : 0; }
  bool Edits(int ch) const { return link_mode == 0 || link_mode == ch + 1; }
};

inline ViewState& State(FxObject& o) { return fxplug::StateOf<ViewState>(o); }
inline Context Ctx(const FxObject& o) { return fxplug::Load<Context>(o.context.data()); }
inline BandRange RangeOf(const FxObject& o) { return ScaleRange(fxplug::U32(o, ctx::kScale)); }
// The link selector's state of a link mode, and back.
inline int SelectorState(int link_mode) { return link_mode == 2 ? 2 : link_mode == 1 ? 0 : 1; }
inline int LinkModeOf(int state) { return state == 0 ? 1 : state == 2 ? 2 : 0; }

// Views (lattice_views.cpp).
void CreateMainControls(FxObject& o, ZR2CTL_Window view);
void ForgetMainControls(FxObject& o);
void PushContextToMainView(FxObject& o);
void PushBandFaders(FxObject& o);
void ShowBand(FxObject& o, int b);
void SetBandRanges(FxObject& o);
void DrawScaleLabels(FxObject& o, plat::gfx::Canvas& dc);
void DrawScaleLabelsNow(FxObject& o);
void DrawBandLabels(FxObject& o, plat::gfx::Canvas& dc);
void PaintMiniDisplay(FxObject& o, plat::gfx::Canvas& dc, ZR2CTL_Window area);
void DrawMeters(FxObject& o, const float* levels_db, int count);

// Clamps every band of both channels into the scale's range; true when one changed.
bool ClampBands(FxObject& o);

}  // namespace lattice
