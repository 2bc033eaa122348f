// Inside rivulet's plug-in library: its part of the plug-in object and the pieces of its
// views (rivulet_views.cpp), graphs (rivulet_graphs.cpp), note dialog (rivulet_note.cpp),
// meters and rows (rivulet_plugin.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/image.h"
#include "plugins/framework/fxplug.h"
#include "plugins/framework/fxplug_effect.h"
#include "plugins/framework/fxplug_meters.h"
#include "plugins/rivulet/rivulet_dsp.h"
#include "plugins/rivulet/rivulet_graphs.h"
#include "plugins/rivulet/rivulet_layout.h"
#include "plugins/rivulet/rivulet_tempo.h"

namespace rivulet {

struct Graph {
  ZR2CTL_Window window = plat::ui::kNoWindow;
  std::unique_ptr<plat::gfx::Image> back;  // from the first paint until the main view closes
  std::array<plat::gfx::Point, kTaps> handles{};  // (0, 0): not drawn
};

struct NoteDialog;

struct ViewState {
  explicit ViewState(std::int64_t frequency) : tempo(frequency) {}
  TempoTracker tempo;
  int selected = 0;  // the selected tap, 0..7
  // Knobs by id (1..11; index 0 unused), then the buttons and areas.
  std::array<ZR2CTL_Window, 12> knobs{};
  ZR2CTL_Window on = plat::ui::kNoWindow, set_note = plat::ui::kNoWindow, solo = plat::ui::kNoWindow;
  ZR2CTL_Window auto_fit = plat::ui::kNoWindow, fix_delay = plat::ui::kNoWindow, tap = plat::ui::kNoWindow;
  ZR2CTL_Window scale_fit = plat::ui::kNoWindow, tempo_display = plat::ui::kNoWindow, selector = plat::ui::kNoWindow;
  Graph gain, pan;
  int drag = -1;  // the tap being dragged in a graph, -1 none
  ZR2CTL_Window previous_capture = plat::ui::kNoWindow;
  FxPeakHolds holds;
  NoteDialog* note = nullptr;  // the open note dialog
};

inline ViewState& State(FxObject& o) { return fxplug::StateOf<ViewState>(o); }
inline Context Stored(const FxObject& o) { return fxplug::Load<Context>(o.context.data()); }
inline Context Copy(const FxObject& o) { return ComputingCopy(Stored(o)); }
inline void Store(FxObject& o, const Context& c) { fxplug::Store(c, o.context.data()); }

// ---- Views (rivulet_views.cpp) ----
// An object whose state could not be made (o.own null) gets no views and answers no rows.
void CreateMainControls(FxObject& o, ZR2CTL_Window view);
void PushContextToMainView(FxObject& o);
void PushTapToMainView(FxObject& o);
void ForgetMainControls(FxObject& o);
void PaintMiniDisplay(FxObject& o, plat::gfx::Canvas& dc, ZR2CTL_Window area);
void InvalidateReadout(FxObject& o, int index);
void InvalidateTempoDisplay(FxObject& o);
void InvalidateSelector(FxObject& o);
// The mini readout's text.
std::string MiniText(const Context& copy);
// A readout's text by display index (1..11).
std::string ReadoutText(const Context& copy, int selected, int index);

// ---- Control paths (rivulet_plugin.cpp) ----
// A knob's value path by the knob's id (1..11).
void KnobValue(FxObject& o, unsigned id, float v);
// The tempo timer's tick; Tap, Scale Fit, Fix Delay and the typed tempo.
void TempoTick(FxObject& o);
void TapPressed(FxObject& o);
void ScaleFit(FxObject& o);
void FixDelayPressed(FxObject& o);
void TempoEntered(FxObject& o, float bpm);

// ---- Graphs (rivulet_graphs.cpp) ----
void CreateGraphs(FxObject& o, ZR2CTL_Window view);
void InvalidateGraphs(FxObject& o, bool gain, bool pan);
void ForgetGraphs(FxObject& o);

// ---- Note dialog (rivulet_note.cpp) ----
// Opens the note dialog over the main view and runs it; the result is 1 (Ok or Reset All)
// or 0 (Cancel, closed, or the object went while it ran).
int OpenNoteDialog(FxObject& o);
// The Set Note button's request: the dialog opens once the button's click is over.
void RequestNoteDialog(FxObject& o);
// Asks an open note dialog to close (it ends once its loop runs again) and cuts it loose
// from the object.
void EndNoteDialog(FxObject& o);

}  // namespace rivulet
