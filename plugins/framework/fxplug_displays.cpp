/*
 * Keeps an object's table of display windows and its current index, and shows a change of current
 * display by repainting. Indexes start at 1 while the vector starts at 0, hence the subtraction at
 * each access. Changing the current display only stores the number and invalidates windows; the
 * colour is worked out later, when a readout draws its text.
 */
#include "plugins/framework/fxplug_displays.h"

#include "platform/ui/window.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"

namespace ui = plat::ui;

namespace {

ZR2CTL_Window AreaOf(const FxObject& o, int index) {
  if (index < 1 || static_cast<std::size_t>(index) > o.displays.size()) return ui::kNoWindow;
  return o.displays[static_cast<std::size_t>(index - 1)];
}

void Redraw(const FxObject& o, int index) {
  const ZR2CTL_Window w = AreaOf(o, index);
  if (w != ui::kNoWindow && ui::IsWindow(w)) ui::Invalidate(w, nullptr, true);
}

}  // namespace

void FXPLUG_SetDisplayArea(FxObject& o, int index, ZR2CTL_Window area) {
  if (index < 1) return;
  // Registering 3 first grows the vector to three entries, with 1 and 2 as kNoWindow, which Redraw
  // skips.
  if (static_cast<std::size_t>(index) > o.displays.size()) o.displays.resize(static_cast<std::size_t>(index), ui::kNoWindow);
  o.displays[static_cast<std::size_t>(index - 1)] = area;
}

void FXPLUG_SetCurrentDisplay(FxObject& o, int index) {
  if (index == o.current_display) return;
  const int old = o.current_display;
  // Stored before the redraws, because the colour is chosen by comparing with this field.
  o.current_display = index;
  if (old > 0) Redraw(o, old);
  Redraw(o, index);
}

unsigned FXPLUG_DisplayColour(const FxObject& o, int index) { return index > 0 && index == o.current_display ? 1u : 0u; }

void FXPLUG_DrawDisplayText(const FxObject& o, int index, plat::gfx::Canvas& dc, plat::gfx::Rect r,
                            const std::string& text) {
  namespace tf = plat::gfx::text_flags;
  FXPLUG_DrawTextIn(dc, r, 5, FXPLUG_DisplayColour(o, index), text, tf::kCenter | tf::kVCenter | tf::kSingleLine);
}

void FXPLUG_AddGainMarks(ZR2CTL_Window knob) {
  ZR2CTL_Rotatif_AddPredefined(knob, "+3 db", 1.4125376f);
  ZR2CTL_Rotatif_AddPredefined(knob, "0 db", 1.0f);
  ZR2CTL_Rotatif_AddPredefined(knob, "-3 db", 0.70794576f);
  ZR2CTL_Rotatif_AddPredefined(knob, "-24 db", 0.06309573f);
}
