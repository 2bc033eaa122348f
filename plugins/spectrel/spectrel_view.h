// Inside spectrel's plug-in library: its part of the plug-in object and the pieces of its
// views, callbacks and rows.
#pragma once

#include <array>

#include "plugins/framework/fxplug.h"
#include "plugins/framework/fxplug_effect.h"
#include "plugins/spectrel/spectrel_dsp.h"
#include "plugins/spectrel/spectrel_layout.h"

namespace spectrel {

struct StripControls {
  ZR2CTL_Window on = plat::ui::kNoWindow, panel = plat::ui::kNoWindow;
  ZR2CTL_Window gain = plat::ui::kNoWindow, frequency = plat::ui::kNoWindow, quality = plat::ui::kNoWindow;
  std::array<ZR2CTL_Window, 6> types{};
};

// View state: neither saved with the context nor reset with it.
struct ViewState {
  int page = 0;       // 0 cells 1-4, 1 cells 5-8
  int link_mode = 0;  // 0 both channels, 1 channel 1 only, 2 channel 2 only
  ZR2CTL_Window page_button = plat::ui::kNoWindow, link_left = plat::ui::kNoWindow, link_right = plat::ui::kNoWindow;
  ZR2CTL_Window reset = plat::ui::kNoWindow, output = plat::ui::kNoWindow, display = plat::ui::kNoWindow;
  std::array<StripControls, layout::kStrips> strips{};

  int Displayed() const { return link_mode == 2 ? 1 : 0; }
  bool Edits(int ch) const { return link_mode == 0 || link_mode == ch + 1; }
  int CellOfStrip(int s) const { return s + 4 * page; }
};

inline ViewState& State(FxObject& o) { return fxplug::StateOf<ViewState>(o); }
inline Context Ctx(const FxObject& o) { return fxplug::Load<Context>(o.context.data()); }

// Views (spectrel_views.cpp).
void CreateMainControls(FxObject& o, ZR2CTL_Window view);
void ForgetMainControls(FxObject& o);
void PushContextToMainView(FxObject& o);
void PushContextToMiniView(FxObject& o);
void PushStrip(FxObject& o, int s);
void InvalidateDisplay(FxObject& o);
void InvalidatePanel(FxObject& o, int s);
void PaintMiniDisplay(FxObject& o, plat::gfx::Canvas& dc, ZR2CTL_Window area);
void DrawMeters(FxObject& o, const float* levels_db, int count);
// Writes to the channels the link mode edits: bits of cell k's type word under `mask`, a
// float field of cell k, the output gain.
void SetCellBits(FxObject& o, int k, std::uint32_t mask, std::uint32_t bits);
void SetCellValue(FxObject& o, std::size_t (*field)(int, int), int k, float v);
void SetOutput(FxObject& o, float v);

}  // namespace spectrel
