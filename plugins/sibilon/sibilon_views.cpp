// sibilon's main view (controls, readouts that take typed values, the threshold pointer),
// its mini display and its meters.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/ui/window.h"
#include "plugins/framework/fxplug_meters.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/sibilon/sibilon_view.h"

namespace sibilon {

namespace {

namespace ui = plat::ui;
namespace tf = plat::gfx::text_flags;
using plat::gfx::Canvas;
using plat::gfx::Rect;
using namespace layout;

// ---- Readouts ----

struct Entry {
  // The readout window and its knob share this id, so ReadoutProc finds the row from the control
  // id of the window it serves.
  unsigned id;
  std::size_t field;
  // Both ends are accepted. A typed value outside them is refused, not pulled to the nearest end.
  float lo, hi;
  const char* edit_format;
  // A pointer to member, because the table is shared by all objects while the knob's window handle
  // lives in each object's own ViewState.
  ZR2CTL_Window ViewState::*knob;
};

// Rows are looked up by id, so their order is free and need not follow layout::kReadouts. The edit
// format can differ from the readout's own text: a frequency of 1500 shows as "1.5kHz" but opens
// for editing as "1500hz", in the unit that is stored.
const Entry kEntries[] = {
    {id::kFrequency, ctx::kFrequency, 200, 18000, "%0.0fhz", &ViewState::frequency},
    {id::kThreshold, ctx::kThreshold, -30, -3, "%0.1fdb", &ViewState::threshold},
    {id::kRatio, ctx::kRatio, 1, 8, "%0.1f", &ViewState::ratio},
    {id::kBoost, ctx::kBoost, 0, 24, "%0.1fdb", &ViewState::boost},
};

// Returns null for an id without a row; ReadoutProc then leaves the message to the default window
// procedure.
const Entry* EntryOf(unsigned id) {
  for (const Entry& e : kEntries)
    if (e.id == id) return &e;
  return nullptr;
}

// Boost is the fallback, so an id outside the table would read as boost. Both callers take their
// id from a row of kEntries.
double FieldOf(const Settings& s, unsigned id) {
  switch (id) {
    case id::kFrequency: return s.frequency;
    case id::kThreshold: return s.threshold;
    case id::kRatio: return s.ratio;
    default: return s.boost;
  }
}

// The unit changes at 1000 Hz: 999 gives "999Hz" and 1500 gives "1.5kHz". The other three readouts
// have one decimal, and the ratio has no unit.
std::string ReadoutText(const Settings& s, unsigned id) {
  if (id == id::kFrequency)
    return s.frequency < 1000.0f ? FXPLUG_Format("%0.0fHz", s.frequency) : FXPLUG_Format("%0.1fkHz", s.frequency * 0.001);
  return FXPLUG_Format(id == id::kRatio ? "%0.1f" : "%0.1fdb", FieldOf(s, id));
}

// A typed value within the readout's range is stored and the knob follows. The readouts
// set no remote-changed flag and send no notification.
void EditReadout(FxObject& o, ZR2CTL_Window w, const Entry& e) {
  const Settings s = Copy(o);
  const ui::Point at = ui::ClientToScreen(w, ui::Point{0, 22});
  // The edit box opens 22 pixels below the readout's top edge and starts with the current value,
  // taken from the copy made before the box opened.
  const std::string typed = ZR2CTL_EditText(w, 2016, at.x, at.y, 100, 20, FXPLUG_Format(e.edit_format, FieldOf(s, e.id)).c_str());
  if (typed.empty() || !ui::IsWindow(w)) return;  // the modal loop may have closed the view
  float v = 0.0f;
  // The range test is written as a negated "inside", so NaN fails it as well. Typing 19000 for the
  // frequency, whose limit is 18000, leaves the stored value and the knob as they were.
  if (!ZR2CTL_ReadTyped(typed.c_str(), NAN, &v) || !(v >= e.lo && v <= e.hi)) return;
  // The value is stored before the repaint is asked for, because ReadoutProc formats its text from
  // the context and not from anything kept in the window.
  fxplug::SetF32(o, e.field, v);
  FXPLUG_ParametersChanged(o, 0);
  FXPLUG_SetControl(State(o).*e.knob, v);
  ui::Invalidate(w, nullptr, true);
}

// One procedure serves all the readouts. The user pointer is the FxObject given at creation, and
// the control id tells which value to show or edit.
ui::LResult ReadoutProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  auto* o = static_cast<FxObject*>(user);
  const Entry* e = EntryOf(ZR2CTL_GetControlId(w));
  if (!o || !e) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kEraseBackground:
      // The readout has no background of its own: it copies its patch from the main picture, which
      // also removes the old text before new text is drawn. Returning 1 reports the erase as done.
      ZR2CTL_BlitPart(ui::WindowCanvas(w), FXPLUG_Bitmap(bmp::kMain), 0, 0, kReadoutPatchX, kReadoutPatchY, kReadoutW,
                      kReadoutH);
      return 1;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas)
        FXPLUG_DrawTextIn(*ps.canvas, ui::GetClientRect(w), 4, 0, ReadoutText(Copy(*o), e->id),
             tf::kCenter | tf::kVCenter | tf::kSingleLine);
      // The session is ended even when it gave no canvas, so each BeginPaint has its EndPaint.
      ui::EndPaint(w);
      return 0;
    }
    case ui::msg::kLButtonDown: EditReadout(*o, w, *e); return 0;
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

// ---- Threshold pointer ----

ui::LResult PointerProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  auto* o = static_cast<FxObject*>(user);
  if (!o) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kEraseBackground:
      ZR2CTL_BlitPart(ui::WindowCanvas(w), FXPLUG_Bitmap(bmp::kMain), 0, 0, kPointerX, kPointerY, kPointerW, kPointerH);
      return 1;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas) {
        // Two pixels per dB, with rows growing downwards, so a higher threshold moves the pointer
        // up: -30 dB gives 137 - 64 = row 73 and -3 dB gives 137 - 118 = row 19. The offset 62 and
        // the factor 2 are also those passed for the detector meter, so change them together.
        const int c = 137 - FXPLUG_Pixels((double(Copy(*o).threshold) + 62.0) * 2.0, -1000, 1000);
        ps.canvas->SetPen(ZR2CTL_GetPen(0));
        ps.canvas->SetBrush(ZR2CTL_GetBrush(3));
        ZR2CTL_DrawTriangle(*ps.canvas, 0, c, 8, c - 8, 8, c + 8);
      }
      ui::EndPaint(w);
      return 0;
    }
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

}  // namespace

// Table row i and window i belong together because CreateMainControls fills the array from the
// same table. An id without a readout matches nothing and is ignored.
void InvalidateReadout(FxObject& o, unsigned knob_id) {
  ViewState& st = State(o);
  for (std::size_t i = 0; i < std::size(kReadouts); ++i)
    if (kReadouts[i].id == knob_id) FXPLUG_InvalidateIf(st.readouts[i], true);
}

// At most one button is lit; a preset number above 3 turns all four off.
void SetPresetButtons(FxObject& o, std::uint32_t preset) {
  ViewState& st = State(o);
  for (std::uint32_t k = 0; k < 4; ++k) FXPLUG_SetSwitch(st.presets[k], k == preset);
}

// The object's address is handed to the slider and to the readout and pointer windows, so it must
// stay valid while they exist. The stored settings are pushed last, once every handle that the
// push uses has been filled in.
void CreateMainControls(FxObject& o, ZR2CTL_Window view) {
  ViewState& st = State(o);
  o.main_bypass = FXPLUG_CreateButton(o, view, kBypass);
  st.external = FXPLUG_CreateButton(o, view, kExternal);
  st.listen = FXPLUG_CreateButton(o, view, kListen);
  st.output = ZR2CTL_CreateSlide(view, id::kOutput, kSliderX, kSliderY, kSliderStyle, FXPLUG_Bitmap(bmp::kSliderTrack),
                                 FXPLUG_Bitmap(bmp::kSliderThumb), -24.0f, 24.0f, 0.0f, 0.1f, 2, 0, 0, 0,
                                 FXPLUG_ControlCallback, &o);
  st.frequency = FXPLUG_CreateKnob(o, view, kFrequency);
  st.boost = FXPLUG_CreateKnob(o, view, kBoost);
  st.filter_type = FXPLUG_CreateButton(o, view, kFilterType);
  st.ratio = FXPLUG_CreateKnob(o, view, kRatio);
  st.threshold = FXPLUG_CreateKnob(o, view, kThreshold);
  for (std::size_t k = 0; k < 4; ++k) st.presets[k] = FXPLUG_CreateButton(o, view, kPresets[k]);
  for (std::size_t i = 0; i < std::size(kReadouts); ++i)
    st.readouts[i] = ZR2CTL_CreateFree(view, kReadouts[i].id, kReadouts[i].x, kReadouts[i].y, kReadoutW, kReadoutH,
                                       ReadoutProc, &o);
  st.pointer = ZR2CTL_CreateFree(view, 0, kPointerX, kPointerY, kPointerW, kPointerH, PointerProc, &o);
  PushContextToMainView(o);
}

// Only clears the stored handles and destroys no window. Later calls then find kNoWindow instead
// of handles to a view that is gone.
void ForgetMainControls(FxObject& o) {
  ViewState& st = State(o);
  for (ZR2CTL_Window* w : {&st.external, &st.listen, &st.filter_type, &st.output, &st.frequency, &st.boost, &st.ratio,
                           &st.threshold, &st.pointer})
    *w = ui::kNoWindow;
  st.presets.fill(ui::kNoWindow);
  st.readouts.fill(ui::kNoWindow);
}

// All controls are set from one copy of the settings, so they show the same state. The readouts
// and the pointer hold no value; they are invalidated and read the context when they paint.
void PushContextToMainView(FxObject& o) {
  ViewState& st = State(o);
  const Settings s = Copy(o);
  FXPLUG_SyncMainBypass(o);
  SetPresetButtons(o, s.preset);
  FXPLUG_SetSwitch(st.filter_type, s.filter_type != 0);
  FXPLUG_SetSwitch(st.external, s.mode & mode::kExternal);
  FXPLUG_SetSwitch(st.listen, s.mode & mode::kListen);
  FXPLUG_SetControl(st.frequency, s.frequency);
  FXPLUG_SetControl(st.boost, s.boost);
  FXPLUG_SetControl(st.threshold, s.threshold);
  FXPLUG_SetControl(st.ratio, s.ratio);
  FXPLUG_SetControl(st.output, s.output_gain);
  for (ZR2CTL_Window r : st.readouts) FXPLUG_InvalidateIf(r, true);
  FXPLUG_InvalidateIf(st.pointer, true);
}

void PaintMiniDisplay(FxObject& o, Canvas& dc, ZR2CTL_Window) {
  const Settings s = Copy(o);
  const std::string f = s.frequency < 1000.0f ? FXPLUG_Format("%0.0f Hz", s.frequency) : FXPLUG_Format("%0.1f kHz", s.frequency / 1000.0);
  FXPLUG_DrawTextIn(dc, Rect{3, 29, 60, 49}, 7, 0, f, tf::kCenter | tf::kVCenter | tf::kSingleLine);
  dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  // Bypass takes precedence: with both bypass and listen set, the display says "BYPASS".
  if (s.bypass & 1u) ZR2CTL_DrawText(dc, 9u << 8 | 0u, 3, 2, "BYPASS");
  else if (s.mode & mode::kListen) ZR2CTL_DrawText(dc, 11u << 8 | 0u, 3, 2, "LISTEN");
  else ZR2CTL_DrawText(dc, 9u << 8 | 11u, 3, 2, "ACTIV.");
}

// ---- Meters ----

void TakeRealTimeValues(FxObject& o, const float* values, const std::uint8_t* fresh, int count) {
  // A shorter set is dropped whole, leaving the holds unchanged and without decay.
  if (count < 4) return;
  FxDynamicsHolds& holds = State(o).holds;
  // New values enter the holds first, both views draw from the holds, and the decay comes last, so
  // a fresh peak is drawn before it starts to fall.
  holds.Take(o, values, fresh);
  const double reduction_db = FXPLUG_LevelDb(holds.gain);
  FxViewPainter view(o.main_view);
  if (view.open()) {
    view.VerticalMeter(kDetectorX, kDetectorY, kMeterW, kDetectorH, FXPLUG_Bitmap(bmp::kDetectorLit),
                       FXPLUG_Bitmap(bmp::kDetectorDark),
                       FXPLUG_PeakPixels(FXPLUG_LevelDb(holds.detector), 62, 2, -80, 2, kDetectorH),
                       FxViewPainter::Grow::FromBottom);
    // Reduction is negative in dB, so the factor -4 turns it into a length growing from the top:
    // -6 dB gives 24 pixels. The mini bar shows the same figure at 2.35 pixels per dB.
    view.VerticalMeter(kReductionX, kReductionY, kMeterW, kReductionH, FXPLUG_Bitmap(bmp::kReductionLit),
                       FXPLUG_Bitmap(bmp::kReductionDark), FXPLUG_Pixels(reduction_db * -4.0, 0, kReductionH),
                       FxViewPainter::Grow::FromTop);
    for (int c = 0; c < 2; ++c)
      view.VerticalMeter(kOutputX[c], kOutputY, kMeterW, kOutputH, FXPLUG_Bitmap(bmp::kOutputLit),
                         FXPLUG_Bitmap(bmp::kOutputDark),
                         FXPLUG_PeakPixels(FXPLUG_LevelDb(holds.output[c]), 74, 2, -80, 2, kOutputH),
                         FxViewPainter::Grow::FromBottom);
  }
  if (o.mini_view != ui::kNoWindow) {
    FXPLUG_SetOverLamp(o, holds.Over());
    FxViewPainter mini(o.mini_view);
    mini.BarFromTop(Rect{kMiniBarX0, kMiniBarTop, kMiniBarX1, kMiniBarBottom},
                    FXPLUG_Pixels(reduction_db * -2.35, 0, kMiniBarBottom - kMiniBarTop), ZR2CTL_GetColor(0),
                    ZR2CTL_GetColor(13));
  }
  // Runs whether or not a view is open, so held values keep falling while nothing is drawn.
  holds.Decay(o);
}

}  // namespace sibilon
