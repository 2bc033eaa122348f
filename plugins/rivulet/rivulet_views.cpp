// rivulet's main view (controls, readouts that take typed values, the tap selector and the
// tempo display) and its mini display.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/ui/window.h"
#include "plugins/common/delay_texts.h"
#include "plugins/framework/fxplug_displays.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/rivulet/rivulet_view.h"

namespace rivulet {

namespace {

namespace ui = plat::ui;
namespace tf = plat::gfx::text_flags;
using plat::gfx::Canvas;
using plat::gfx::Rect;
using namespace layout;

// The context field a display index shows (the selected tap's for 3 to 6).
std::size_t FieldOf(int index, int tap) {
  // The tap matters only for delay, gain, pan and filter; other fields ignore it. An unknown index
  // falls through to feedback, so ReadoutProc lets only 1..11 through.
  switch (index) {
    case id::kBalanceLeft: return ctx::kBalanceLeft;
    case id::kBalanceRight: return ctx::kBalanceRight;
    case id::kDelay: return ctx::TapDelay(tap);
    case id::kGain: return ctx::TapGain(tap);
    case id::kPan: return ctx::TapPan(tap);
    case id::kFilter: return ctx::TapFilter(tap);
    case id::kTimeRatio: return ctx::kTimeRatio;
    case id::kDry: return ctx::kDry;
    case id::kWet: return ctx::kWet;
    case id::kPreDelay: return ctx::kPreDelay;
    default: return ctx::kFeedback;
  }
}

// The text an editor starts with. Delays get one decimal more than in the readout: 0.1234 s is
// offered as "123.4ms" where the readout shows "123ms".
std::string EditText(const Context& c, int tap, int index) {
  const float v = c.F32(FieldOf(index, tap));
  switch (index) {
    case id::kDelay:
    case id::kPreDelay: return FXPLUG_Format("%0.1fms", double(v) * 1000.0);
    case id::kTimeRatio: return FXPLUG_Format("%0.2f", v);
    case id::kDry:
    case id::kWet: return fx::GainEditText(v);
    default: return FXPLUG_Format("%0.0f%%", v);
  }
}

// A typed value checked and converted to the context's units; NaN when refused.
float Accepted(int index, float typed) {
  // Both comparisons fail for NaN, so a number that could not be read is refused like one out of
  // range.
  auto within = [typed](float lo, float hi) { return typed >= lo && typed <= hi; };
  switch (index) {
    // Typed in milliseconds and stored in seconds: 350 becomes 0.35.
    case id::kDelay: return within(0, 8000) ? typed / 1000.0f : NAN;
    case id::kPreDelay: return within(0, 1000) ? typed / 1000.0f : NAN;
    case id::kTimeRatio: return within(0.5f, 2) ? typed : NAN;
    case id::kDry:
    // Typed in decibels and stored as linear gain: 0 becomes 1, -20 becomes 0.1, and the floor of
    // -100 becomes 0.00001.
    case id::kWet: return within(-100, 6) ? float(std::pow(10.0, double(typed) / 20.0)) : NAN;
    default: return within(-100, 100) ? typed : NAN;
  }
}

// The modal loop of an editor may close the view or destroy the object.
bool StillOpen(FxObject& o, ZR2CTL_Window view, ZR2CTL_Window area) {
  // The order matters: the object must be known to be live before main_view is read. Comparing the
  // view also catches one that was closed and opened again during the edit.
  return FXPLUG_IsLive(&o) && o.main_view == view && ui::IsWindow(area);
}

void EditReadout(FxObject& o, ZR2CTL_Window w, int index) {
  // Remembered before the editor runs, so that StillOpen can tell this view from a later one.
  const ZR2CTL_Window view = o.main_view;
  const ui::Point at = ui::ClientToScreen(w, ui::Point{0, 22});
  const std::string initial = EditText(Copy(o), State(o).selected, index);
  const std::string typed = ZR2CTL_EditText(w, 0x7E0, at.x, at.y, 80, 20, initial.c_str());
  // StillOpen has to pass before the object is used again below; an empty text ends the edit with
  // nothing changed.
  if (typed.empty() || !StillOpen(o, view, w)) return;
  // Dry and Wet show "-inf" at their floor of -100 dB.
  const bool gain = index == int(id::kDry) || index == int(id::kWet);
  float number = 0.0f;
  if (!ZR2CTL_ReadTyped(typed.c_str(), gain ? -100.0f : NAN, &number)) return;
  const float v = Accepted(index, number);
  if (std::isnan(v)) return;
  // Moves the knob to the typed value, and KnobValue then stores it and redraws, as it does for a
  // turned knob.
  FXPLUG_SetControl(State(o).knobs[std::size_t(index)], index == int(id::kDelay) ? std::min(v, 8.0f) : v);
  KnobValue(o, unsigned(index), v);
}

ui::LResult ReadoutProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  auto* o = static_cast<FxObject*>(user);
  const int index = ZR2CTL_GetControlId(w);
  if (!o || index < 1 || index > 11) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kEraseBackground:
      // Copies the piece of the main bitmap that lies behind the readout, so the new text is drawn
      // on the background and not over the old text.
      ZR2CTL_BlitPart(ui::WindowCanvas(w), FXPLUG_Bitmap(bmp::kMain), 0, 0, kReadoutPatchX, kReadoutPatchY, kReadoutW,
                      kReadoutPatchH);
      return 1;
    case ui::msg::kPaint: {
      // Every BeginPaint is matched by the EndPaint below, even when there is no canvas to draw
      // on.
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas)
        FXPLUG_DrawDisplayText(*o, index, *ps.canvas, ui::GetClientRect(w),
                               ReadoutText(Copy(*o), State(*o).selected, index));
      ui::EndPaint(w);
      return 0;
    }
    // The editor's loop may destroy the object, so nothing may use o after this call.
    case ui::msg::kLButtonDown: EditReadout(*o, w, index); return 0;
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

// ---- Tempo display ----

ui::LResult TempoProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  auto* o = static_cast<FxObject*>(user);
  if (!o) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    // The tick's timer belongs to this window and is killed with it, so the countdowns of a
    // detected tempo do not advance from here once the view is closed.
    case ui::msg::kCreate: ui::SetTimer(w, kTempoTimer, kTempoTickMs); return 0;
    case ui::msg::kDestroy: ui::KillTimer(w, kTempoTimer); return 0;
    case ui::msg::kTimer:
      if (wp == kTempoTimer) TempoTick(*o);
      return 0;
    case ui::msg::kEraseBackground: return 1;  // the paint covers it
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas) {
        ZR2CTL_BlitPart(*ps.canvas, FXPLUG_Bitmap(bmp::kMain), 0, 0, kTempoX, kTempoY, kTempoW, kTempoH);
        const TempoTracker& t = State(*o).tempo;
        // While blink is above 0 the detected tempo is shown in place of the stored one, its
        // colour changing with each tick. A detected 30 BPM is below 40 and reads "detect".
        const bool blinking = t.blink() > 0;
        const float bpm = blinking ? t.detected_tempo() : Copy(*o).F32(ctx::kTempo);
        const unsigned colour = !blinking ? 0 : (t.blink() % 2 ? 1 : 15);
        const std::string text = bpm < 40.0f ? "detect" : FXPLUG_Format("%0.1f", bpm);
        FXPLUG_DrawTextIn(*ps.canvas, ui::GetClientRect(w), 5, colour, text, tf::kCenter | tf::kVCenter | tf::kSingleLine);
      }
      ui::EndPaint(w);
      return 0;
    }
    case ui::msg::kLButtonDown: {
      // Done before the editor opens, so that a tick arriving during its loop cannot apply the
      // tempo detected so far while another is being typed.
      State(*o).tempo.ClearShown();
      const ZR2CTL_Window view = o->main_view;
      const ui::Point at = ui::ClientToScreen(w, ui::Point{0, 22});
      const std::string initial = FXPLUG_Format("%0.1f", Copy(*o).F32(ctx::kTempo));
      const std::string typed = ZR2CTL_EditText(w, 0x7E0, at.x, at.y, 80, 20, initial.c_str());
      float tempo = 0.0f;
      // The tests run from left to right, and each must pass before TempoEntered may use the
      // object.
      if (typed.empty() || !StillOpen(*o, view, w) || !ZR2CTL_ReadTyped(typed.c_str(), NAN, &tempo)) return 0;
      TempoEntered(*o, tempo);
      return 0;
    }
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

// ---- Tap selector ----

constexpr unsigned kOpenNote = ui::msg::kUser + 0x52;

// A shared edge belongs to the tap on its right, and an x outside all the taps gives -1. kTapEdges
// needs one entry more than there are taps.
int TapAt(int x) {
  for (int k = 0; k < kTaps; ++k)
    if (x >= kTapEdges[k] && x < kTapEdges[k + 1]) return k;
  return -1;
}

ui::LResult SelectorProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  auto* o = static_cast<FxObject*>(user);
  if (!o) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kEraseBackground:
      ZR2CTL_BlitPart(ui::WindowCanvas(w), FXPLUG_Bitmap(bmp::kMain), 0, 0, kSelectorX, kSelectorY, kSelectorW, kSelectorH);
      return 1;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas) {
        const Context c = Stored(*o);
        const int s = State(*o).selected;
        const ZR2CTL_Bitmap lit = FXPLUG_Bitmap(bmp::kSelectorLit), main = FXPLUG_Bitmap(bmp::kMain);
        // Only the selected tap's button is drawn lit; the others remain as the erase left them.
        ZR2CTL_BlitPart(*ps.canvas, lit, kTapEdges[s], 0, kTapEdges[s], 0, kTapEdges[s + 1] - kTapEdges[s],
                        kSelectorButtonH);
        for (int k = 0; k < kTaps; ++k) {
          const int x = kTapEdges[k], width = kTapEdges[k + 1] - x;
          // The lit bitmap uses the selector's own coordinates. The main bitmap covers the whole
          // view, so the dark lamp's source is shifted by kSelectorX and kSelectorY.
          if (c.U32(ctx::TapFlags(k)) & kTapOn)
            ZR2CTL_BlitPart(*ps.canvas, lit, x, kSelectorLampY, x, kSelectorLampY, width, kSelectorLampH);
          else
            ZR2CTL_BlitPart(*ps.canvas, main, x, kSelectorLampY, x + kSelectorX, kSelectorY + kSelectorLampY, width,
                            kSelectorLampH);
        }
      }
      ui::EndPaint(w);
      return 0;
    }
    case kOpenNote: OpenNoteDialog(*o); return 0;  // nothing after it: the view may be gone
    case ui::msg::kLButtonDown: {
      const int tap = TapAt(ui::ParamPoint(lp).x);
      if (tap < 0) return 0;
      o->last_touched = 2;  // remote row 1
      ViewState& st = State(*o);
      st.selected = tap;
      // Selecting a tap that is off also turns it on. The block is recomputed only then, as
      // selection alone changes nothing in the context.
      if (!(Stored(*o).U32(ctx::TapFlags(tap)) & kTapOn)) {
        fxplug::SetBits(*o, ctx::TapFlags(tap), kTapOn, true);
        FXPLUG_ParametersChanged(*o, 0);
        InvalidateGraphs(*o, true, true);
      }
      InvalidateSelector(*o);
      // Runs after the new selection and flag are in place, since it sets the per-tap knobs and
      // switches from them.
      PushTapToMainView(*o);
      FXPLUG_InvalidateMiniMeter(*o);
      o->remote_changed = 1;
      return 0;
    }
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

}  // namespace

std::string ReadoutText(const Context& c, int tap, int index) {
  const float v = c.F32(FieldOf(index, tap));
  switch (index) {
    case id::kBalanceLeft:
    case id::kBalanceRight:
    case id::kPan: return fx::BalanceReadout(v);
    // Beyond 8 s the number gives way to "Over", while the knob stays at its end.
    case id::kDelay: return v > 8.0f ? "Over" : FXPLUG_Format("%0.0fms", double(v) * 1000.0);
    case id::kPreDelay: return FXPLUG_Format("%0.0fms", double(v) * 1000.0);
    case id::kTimeRatio: return FXPLUG_Format("%0.2f", v);
    case id::kDry:
    case id::kWet: return fx::GainReadout(v);
    default: return FXPLUG_Format("%0.0f%%", v);
  }
}

std::string MiniText(const Context& c) {
  int on = 0;
  double shortest = 0.0;
  for (int k = 0; k < kTaps; ++k) {
    if (!(c.U32(ctx::TapFlags(k)) & kTapOn)) continue;
    // The time that counts is the delay multiplied by the time ratio. Two taps on at 0.5 and 0.75
    // s with a ratio of 1.5 give "2 Tap - 750ms".
    const double t = double(c.F32(ctx::TapDelay(k))) * c.F32(ctx::kTimeRatio);
    // The first tap found always sets the value, so the starting 0.0 never wins as the shortest.
    if (on == 0 || t < shortest) shortest = t;
    ++on;
  }
  char text[64];
  if (on == 0) return "no tap";
  // From 1 s upwards the text changes to seconds: 1.25 reads "1.250s".
  if (shortest < 1.0) std::snprintf(text, sizeof text, "%i Tap - %0.0fms", on, shortest * 1000.0);
  else std::snprintf(text, sizeof text, "%i Tap - %0.3fs", on, shortest);
  return text;
}

void InvalidateReadout(FxObject& o, int index) {
  // Display indexes count from 1 and the array from 0; an index outside it is ignored.
  if (index >= 1 && std::size_t(index) <= o.displays.size()) FXPLUG_InvalidateIf(o.displays[std::size_t(index - 1)], true);
}

void RequestNoteDialog(FxObject& o) {
  // Posted and not called directly, so the button's handler can return before the dialog's loop
  // starts. Without a selector window there is nothing to receive the message and the request is
  // dropped.
  if (State(o).selector != ui::kNoWindow) ui::PostMessage(State(o).selector, kOpenNote);
}

void InvalidateTempoDisplay(FxObject& o) { FXPLUG_InvalidateIf(State(o).tempo_display, true); }
void InvalidateSelector(FxObject& o) { FXPLUG_InvalidateIf(State(o).selector, true); }

void CreateMainControls(FxObject& o, ZR2CTL_Window view) {
  if (!o.own) return;  // its state could not be made: no views
  ViewState& st = State(o);
  o.main_bypass = FXPLUG_CreateButton(o, view, kBypassButton);
  // Stored by knob id, which is how KnobValue's callers and the push functions find them; entry 0
  // stays empty.
  for (const Knob* k : {&kBalanceLeft, &kBalanceRight, &kDry, &kWet, &kPreDelay, &kFeedback, &kDelay, &kGain, &kPan,
                        &kFilter, &kTimeRatio})
    st.knobs[k->id] = FXPLUG_CreateKnob(o, view, *k);
  st.on = FXPLUG_CreateButton(o, view, kOnButton);
  st.set_note = FXPLUG_CreateButton(o, view, kSetNoteButton);
  st.solo = FXPLUG_CreateButton(o, view, kSoloButton);
  st.auto_fit = FXPLUG_CreateButton(o, view, kAutoFitButton);
  st.fix_delay = FXPLUG_CreateButton(o, view, kFixDelayButton);
  st.tap = FXPLUG_CreateButton(o, view, kTapButton);
  st.scale_fit = FXPLUG_CreateButton(o, view, kScaleFitButton);
  FXPLUG_AddGainMarks(st.knobs[id::kDry]);
  FXPLUG_AddGainMarks(st.knobs[id::kWet]);
  // The object travels as the window's user pointer, and the window procedures get it back from
  // there.
  st.tempo_display = ZR2CTL_CreateFree(view, 0, kTempoX, kTempoY, kTempoW, kTempoH, TempoProc, &o);
  for (int i = 1; i <= 11; ++i) {
    const Readout& r = kReadouts[i - 1];
    // The index is also the window's control id, from which ReadoutProc works out which value to
    // show and edit.
    FXPLUG_SetDisplayArea(o, i, ZR2CTL_CreateFree(view, unsigned(i), r.x, r.y, kReadoutW, r.h, ReadoutProc, &o));
  }
  st.selector = ZR2CTL_CreateFree(view, 0, kSelectorX, kSelectorY, kSelectorW, kSelectorH, SelectorProc, &o);
  CreateGraphs(o, view);
  // Comes last because it sets the controls created above from the context.
  PushContextToMainView(o);
}

void ForgetMainControls(FxObject& o) {
  if (!o.own) return;
  ViewState& st = State(o);
  // Ended first, before the windows of the view it was opened over are forgotten.
  EndNoteDialog(o);
  // Cleared so that later updates see no window and not the handle of one that has gone.
  st.knobs.fill(ui::kNoWindow);
  for (ZR2CTL_Window* w : {&st.on, &st.set_note, &st.solo, &st.auto_fit, &st.fix_delay, &st.tap, &st.scale_fit,
                           &st.tempo_display, &st.selector})
    *w = ui::kNoWindow;
  ForgetGraphs(o);
}

void PushTapToMainView(FxObject& o) {
  if (!o.own) return;
  ViewState& st = State(o);
  // The selection indexes the per-tap fields below, so it is forced into 0..7 before use.
  st.selected = std::clamp(st.selected, 0, kTaps - 1);
  const Context c = Copy(o);
  const int k = st.selected;
  FXPLUG_SetControl(st.knobs[id::kDelay], std::min(c.F32(ctx::TapDelay(k)), 8.0f));
  FXPLUG_SetSwitch(st.on, c.U32(ctx::TapFlags(k)) & kTapOn);
  FXPLUG_SetSwitch(st.solo, c.U32(ctx::TapFlags(k)) & kTapSolo);
  FXPLUG_SetControl(st.knobs[id::kGain], c.F32(ctx::TapGain(k)));
  FXPLUG_SetControl(st.knobs[id::kPan], c.F32(ctx::TapPan(k)));
  FXPLUG_SetControl(st.knobs[id::kFilter], c.F32(ctx::TapFilter(k)));
  // Relies on the ids from kDelay to kFilter being consecutive: delay, gain, pan and filter.
  for (int i = id::kDelay; i <= int(id::kFilter); ++i) InvalidateReadout(o, i);
}

void PushContextToMainView(FxObject& o) {
  if (!o.own) return;
  ViewState& st = State(o);
  const Context c = Copy(o);
  FXPLUG_SyncMainBypass(o);
  PushTapToMainView(o);
  // None of these six is a per-tap field, so the tap passed to FieldOf, 0, has no effect. The
  // per-tap controls were set by PushTapToMainView.
  for (unsigned k : {id::kBalanceLeft, id::kBalanceRight, id::kDry, id::kWet, id::kPreDelay, id::kFeedback})
    FXPLUG_SetControl(st.knobs[k], c.F32(FieldOf(int(k), 0)));
  InvalidateSelector(o);
  FXPLUG_SetSwitch(st.auto_fit, c.U32(ctx::kOptions) & kAutoFit);
  FXPLUG_SetControl(st.knobs[id::kTimeRatio], c.F32(ctx::kTimeRatio));
  InvalidateTempoDisplay(o);
  // The remaining readouts; 3 to 6 belong to the selected tap and were already redrawn by
  // PushTapToMainView.
  for (int i : {1, 2, 7, 8, 9, 10, 11}) InvalidateReadout(o, i);
  InvalidateGraphs(o, true, true);
}

void PaintMiniDisplay(FxObject& o, Canvas& dc, ZR2CTL_Window area) {
  if (!o.own) return;
  FXPLUG_DrawTextIn(dc, ui::GetClientRect(area), 7, 0, MiniText(Copy(o)), tf::kCenter | tf::kVCenter | tf::kSingleLine);
}

}  // namespace rivulet
