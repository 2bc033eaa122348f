// Inside tetrion's plug-in library: its part of the plug-in object and the pieces of its
// views, value fields, pointers, meters and rows.
#pragma once

#include <array>

#include "plugins/framework/fxplug.h"
#include "plugins/framework/fxplug_effect.h"
#include "plugins/tetrion/tetrion_dsp.h"
#include "plugins/tetrion/tetrion_fields.h"
#include "plugins/tetrion/tetrion_layout.h"

namespace tetrion {

struct ViewState {
  // Controls of the main view.
  ZR2CTL_Window output = plat::ui::kNoWindow, output_readout = plat::ui::kNoWindow, link_field = plat::ui::kNoWindow;
  std::array<ZR2CTL_Window, 3> count{};
  std::array<std::array<ZR2CTL_Window, kBands>, 6> switches{};  // in the order of layout::kSwitches
  std::array<ZR2CTL_Window, kBands> knobs{}, gain_readouts{};
  std::array<ZR2CTL_Window, kFields> fields{};
  std::array<ZR2CTL_Window, 8> pointers{};
  int current = 0;  // the current value field: index + 1, 0 none
  // A drag of a value field or a pointer: the mouse y last seen and the window that had the
  // capture before.
  bool dragging = false;
  int last_y = 0;
  ZR2CTL_Window previous_capture = plat::ui::kNoWindow;
  // Meter holds: four levels, sixteen band meters, four band gains (bands 3 to 0).
  std::array<float, 4> levels{};
  std::array<float, 16> band_meters{};
  std::array<float, 4> gains{1.0f, 1.0f, 1.0f, 1.0f};
};

inline ViewState& State(FxObject& o) { return fxplug::StateOf<ViewState>(o); }
inline Context Stored(const FxObject& o) { return fxplug::Load<Context>(o.context.data()); }
inline Settings Copy(const FxObject& o) { return ComputingCopy(Stored(o)); }

// Views (tetrion_views.cpp).
void CreateMainControls(FxObject& o, ZR2CTL_Window view);
void PushContextToMainView(FxObject& o);
void ForgetMainControls(FxObject& o);
// A change of value field `index` to x, links included, with its invalidations, the
// last-touched row, the current field and the remote-changed flag.
void ChangeField(FxObject& o, int index, float x);
// Band b's gain as the knob sets it (links included); the knobs follow.
void ChangeBandGain(FxObject& o, int b, float v);
// The link mode field's click: none, "ABS", "REL", none.
void CycleLinkMode(FxObject& o);
void InvalidatePointer(FxObject& o, int pointer);
void InvalidateGainReadouts(FxObject& o);

// Meters (tetrion_meters.cpp).
void TakeRealTimeValues(FxObject& o, const float* values, const std::uint8_t* fresh, int count);

}  // namespace tetrion
