// shimora's main view (controls, readouts that take typed values, the preset selector),
// its mini display and its meters.

#include <cmath>
#include <string>

#include "platform/ui/window.h"
#include "plugins/common/delay_texts.h"
#include "plugins/framework/fxplug_displays.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/shimora/shimora_view.h"

namespace shimora {

namespace {

namespace ui = plat::ui;
namespace tf = plat::gfx::text_flags;
using plat::gfx::Canvas;
using plat::gfx::Rect;
using namespace layout;

// ---- Readouts ----

std::size_t FieldOf(int index) {
  // Position in this table is the knob id, so its order must match the ids 1 to 10; entry 0 is
  // filler. The lookup has no bounds check, so callers must pass a valid index, as ReadoutProc
  // does by testing the control id first.
  static constexpr std::size_t kFields[11] = {0,           ctx::kBalanceLeft, ctx::kBalanceRight, ctx::kDelay,
                                              ctx::kFilter, ctx::kDepth,       ctx::kFrequency,    ctx::kWidth,
                                              ctx::kFeedback, ctx::kDry,       ctx::kWet};
  return kFields[index];
}

// Delay and depth are held in seconds, so 0.02 shows as "20.0ms". Filter and feedback have no case
// of their own and take the plain percent format.
std::string ReadoutText(const Context& c, int index) {
  const float v = c.F32(FieldOf(index));
  switch (index) {
    case id::kBalanceLeft:
    case id::kBalanceRight: return fx::BalanceReadout(v);
    case id::kDelay:
    case id::kDepth: return FXPLUG_Format("%0.1fms", double(v) * 1000.0);
    case id::kFrequency: return FrequencyReadout(v);
    case id::kWidth: return FXPLUG_Format("%0.0f\xB0", v);
    case id::kDry:
    case id::kWet: return fx::GainReadout(v);
    default: return FXPLUG_Format("%0.0f%%", v);
  }
}

// The text put into the edit box differs from the readout where rounding or wording would get in
// the way. A frequency of 12.345 Hz reads "12.3Hz" but is edited as "12.345Hz", so confirming it
// unchanged keeps the decimals. Balances open as a plain percent, the unit in which Accepted
// checks them.
std::string EditText(const Context& c, int index) {
  const float v = c.F32(FieldOf(index));
  switch (index) {
    case id::kDelay:
    case id::kDepth: return FXPLUG_Format("%0.1fms", double(v) * 1000.0);
    case id::kFrequency: return FXPLUG_Format("%0.3fHz", v);
    case id::kWidth: return FXPLUG_Format("%0.0f\xB0", v);
    case id::kDry:
    case id::kWet: return fx::GainEditText(v);
    default: return FXPLUG_Format("%0.0f%%", v);
  }
}

// A typed value in the readout's units, checked and converted to the context's; NaN when
// it is refused.
float Accepted(int index, float typed) {
  // Both limits are inclusive. A NaN fails both comparisons and is therefore refused like a number
  // out of range.
  auto within = [typed](float lo, float hi) { return typed >= lo && typed <= hi; };
  switch (index) {
    case id::kDelay:
    case id::kDepth: return within(0, 50) ? typed / 1000.0f : NAN;
    case id::kFrequency: return within(0.001f, 1000) ? typed : NAN;
    case id::kWidth: return within(0, 180) ? typed : NAN;
    case id::kDry:
    // Decibels become a linear factor: -6 gives about 0.501, and the lowest accepted entry, -100,
    // gives 0.00001 rather than zero.
    case id::kWet: return within(-100, 6) ? float(std::pow(10.0, double(typed) / 20.0)) : NAN;
    // Balances, filter and feedback are stored in percent, so they pass through without
    // conversion.
    default: return within(-100, 100) ? typed : NAN;
  }
}

void EditReadout(FxObject& o, ZR2CTL_Window w, int index) {
  // Kept so that the view open after the edit can be compared with the one in which the click
  // happened.
  const ZR2CTL_Window view = o.main_view;
  const ui::Point at = ui::ClientToScreen(w, ui::Point{0, 22});
  // This call blocks while the box is open. Of the tests after it, FXPLUG_IsLive must come before
  // o.main_view is read, since o may no longer exist by then.
  const std::string typed = ZR2CTL_EditText(w, 0x7E0, at.x, at.y, 80, 20, EditText(Copy(o), index).c_str());
  // The modal loop may have closed the view or destroyed the object.
  if (typed.empty() || !FXPLUG_IsLive(&o) || o.main_view != view || !ui::IsWindow(w)) return;
  // Dry and Wet show "-inf" at their floor of -100 dB.
  const bool gain = index == int(id::kDry) || index == int(id::kWet);
  float number = 0.0f;
  if (!ZR2CTL_ReadTyped(typed.c_str(), gain ? -100.0f : NAN, &number)) return;
  const float v = Accepted(index, number);
  // A refused entry leaves the knob, the context and the current preset as they were.
  if (std::isnan(v)) return;
  ViewState& st = State(o);
  // From here a typed value acts like a turned knob: the control shows it, then KnobValue carries
  // it on in the context's unit, for example 0.02 for a typed 20 ms.
  FXPLUG_SetControl(st.knobs[std::size_t(index)], v);
  KnobValue(o, unsigned(index), v);
  // A value entered by hand no longer stands for a preset, so the lit cell goes dark.
  SetPreset(o, -1);
}

// One procedure serves the ten readouts. The control id given at creation is the readout's index,
// and the user pointer is the plug-in object; without either, messages get the default handling.
ui::LResult ReadoutProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  auto* o = static_cast<FxObject*>(user);
  const int index = ZR2CTL_GetControlId(w);
  if (!o || index < 1 || index > 10) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kEraseBackground:
      // The readouts share one background patch of the main bitmap, so the skin must look the same
      // under each of them.
      ZR2CTL_BlitPart(ui::WindowCanvas(w), FXPLUG_Bitmap(bmp::kMain), 0, 0, kReadoutPatchX, kReadoutPatchY, kReadoutW,
                      kReadoutH);
      return 1;
    // EndPaint runs even when there is no canvas, because each BeginPaint needs its match.
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas) FXPLUG_DrawDisplayText(*o, index, *ps.canvas, ui::GetClientRect(w), ReadoutText(Copy(*o), index));
      ui::EndPaint(w);
      return 0;
    }
    case ui::msg::kLButtonDown: EditReadout(*o, w, index); return 0;
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

// ---- Preset selector ----

int CellAt(int x) {
  // A cell includes its left edge and excludes its right one, so a click on a shared edge belongs
  // to the right-hand cell. kCellEdges needs one entry more than there are presets.
  for (int k = 0; k < kPresets; ++k)
    if (x >= kCellEdges[k] && x < kCellEdges[k + 1]) return k;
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
      // With -1, no lit cell is drawn and the erased background shows through. Source and target x
      // are equal, so the lit bitmap must have the same cell edges as the selector.
      const int p = State(*o).preset;
      if (ps.canvas && p >= 0 && p < kPresets)
        ZR2CTL_BlitPart(*ps.canvas, FXPLUG_Bitmap(bmp::kSelectorLit), kCellEdges[p], 0, kCellEdges[p], 0,
                        kCellEdges[p + 1] - kCellEdges[p], kSelectorH);
      ui::EndPaint(w);
      return 0;
    }
    case ui::msg::kLButtonDown: {
      const int cell = CellAt(ui::ParamPoint(lp).x);
      if (cell < 0) return 0;
      o->last_touched = 2;  // remote row 1
      ChoosePreset(*o, cell);
      return 0;
    }
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

}  // namespace

// Decimals shrink as the value grows, keeping about three digits: "0.500Hz", "5.00Hz", "50.0Hz",
// "500Hz". The range is chosen before rounding, so 9.996 prints as "10.00Hz".
std::string FrequencyReadout(float hz) {
  if (hz < 1.0f) return FXPLUG_Format("%0.3fHz", hz);
  if (hz < 10.0f) return FXPLUG_Format("%0.2fHz", hz);
  if (hz < 100.0f) return FXPLUG_Format("%0.1fHz", hz);
  return FXPLUG_Format("%0.0fHz", hz);
}

void InvalidateReadout(FxObject& o, int index) {
  // Readout ids start at 1 and the displays array at 0. An index outside the array is ignored.
  if (index >= 1 && std::size_t(index) <= o.displays.size()) FXPLUG_InvalidateIf(o.displays[std::size_t(index - 1)], true);
}

void SetPreset(FxObject& o, int preset) {
  ViewState& st = State(o);
  if (preset == st.preset) return;
  st.preset = preset;
  FXPLUG_InvalidateIf(st.selector, true);
}

// Starts from the stored context, not the computing copy, so fields that ApplyPreset leaves alone
// keep their stored values. The result must be stored before the push, because
// PushContextToMainView reads it back from the object.
void ChoosePreset(FxObject& o, int n) {
  ViewState& st = State(o);
  st.preset = n;
  FXPLUG_InvalidateIf(st.selector, true);
  Context c = fxplug::Load<Context>(o.context.data());
  ApplyPreset(c, n);
  fxplug::Store(c, o.context.data());
  FXPLUG_ParametersChanged(o, 0);
  PushContextToMainView(o);
  FXPLUG_InvalidateMiniMeter(o);
  o.remote_changed = 1;
}

void CreateMainControls(FxObject& o, ZR2CTL_Window view) {
  ViewState& st = State(o);
  o.main_bypass = FXPLUG_CreateButton(o, view, kBypass);
  // Each knob is filed under its own id, so the order of this list does not affect later lookups.
  for (const Knob* k : {&kBalanceLeft, &kBalanceRight, &kDry, &kWet, &kDelay, &kFilter, &kDepth, &kWidth, &kFeedback,
                        &kFrequency})
    st.knobs[k->id] = FXPLUG_CreateKnob(o, view, *k);
  st.sinus = FXPLUG_CreateButton(o, view, kSinus);
  st.triangle = FXPLUG_CreateButton(o, view, kTriangle);
  st.cross = FXPLUG_CreateButton(o, view, kCross);
  st.phase = FXPLUG_CreateButton(o, view, kPhase);
  FXPLUG_AddGainMarks(st.knobs[id::kDry]);
  FXPLUG_AddGainMarks(st.knobs[id::kWet]);
  // The loop counter becomes both the display number and the control id that ReadoutProc reads
  // back; kReadoutX counts from 0, hence i - 1.
  for (int i = 1; i <= 10; ++i)
    FXPLUG_SetDisplayArea(o, i, ZR2CTL_CreateFree(view, unsigned(i), kReadoutX[i - 1], kReadoutY, kReadoutW, kReadoutH,
                                                  ReadoutProc, &o));
  st.selector = ZR2CTL_CreateFree(view, 0, kSelectorX, kSelectorY, kSelectorW, kSelectorH, SelectorProc, &o);
  // Comes last, since it sets the controls created above to the context's values.
  PushContextToMainView(o);
}

// Drops handles that end with the view. The preset number stays, so the same cell is lit when the
// view is opened again.
void ForgetMainControls(FxObject& o) {
  ViewState& st = State(o);
  st.knobs.fill(ui::kNoWindow);
  for (ZR2CTL_Window* w : {&st.sinus, &st.triangle, &st.cross, &st.phase, &st.selector}) *w = ui::kNoWindow;
}

void PushContextToMainView(FxObject& o) {
  ViewState& st = State(o);
  const Context c = Copy(o);
  FXPLUG_SyncMainBypass(o);
  // Relies on the knob ids running without a gap from kBalanceLeft to kWet.
  for (unsigned k = id::kBalanceLeft; k <= id::kWet; ++k) FXPLUG_SetControl(st.knobs[k], c.F32(FieldOf(int(k))));
  // Sinus and triangle show one stored word, so exactly one of the two is lit; a nonzero word
  // means triangle.
  const bool triangle = c.I32(ctx::kModulation) != 0;
  FXPLUG_SetSwitch(st.sinus, !triangle);
  FXPLUG_SetSwitch(st.triangle, triangle);
  FXPLUG_SetSwitch(st.phase, c.U32(ctx::kOptions) & 1u);
  FXPLUG_SetSwitch(st.cross, c.I32(ctx::kCross) != 0);
  for (int i = 1; i <= 10; ++i) InvalidateReadout(o, i);
  FXPLUG_InvalidateIf(st.selector, true);
}

void PaintMiniDisplay(FxObject& o, Canvas& dc, ZR2CTL_Window area) {
  const Context c = Copy(o);
  const double depth_ms = double(c.F32(ctx::kDepth)) * 1000.0;
  const float hz = c.F32(ctx::kFrequency);
  // Unlike FrequencyReadout, this keeps one decimal up to 1000 Hz. A depth of 0.005 s at 0.25 Hz
  // gives "5.0ms - 0.250Hz".
  const char* format = hz < 1.0f      ? "%0.1fms - %0.3fHz"
                       : hz < 10.0f   ? "%0.1fms - %0.2fHz"
                       : hz < 1000.0f ? "%0.1fms - %0.1fHz"
                                      : "%0.1fms - %0.0fHz";
  char text[64];
  std::snprintf(text, sizeof text, format, depth_ms, double(hz));
  FXPLUG_DrawTextIn(dc, ui::GetClientRect(area), 7, 0, text, tf::kCenter | tf::kVCenter | tf::kSingleLine);
}

}  // namespace shimora
