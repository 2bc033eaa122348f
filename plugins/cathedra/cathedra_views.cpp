// cathedra's main view (controls, value displays that take typed values, the equaliser's
// response display), its mini display and its meters.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/ui/window.h"
#include "plugins/cathedra/cathedra_display.h"
#include "plugins/cathedra/cathedra_view.h"
#include "plugins/framework/fxplug_displays.h"
#include "plugins/framework/fxplug_meters.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"

namespace cathedra {

namespace {

namespace ui = plat::ui;
namespace tf = plat::gfx::text_flags;
using plat::gfx::Canvas;
using plat::gfx::Rect;
using namespace layout;

// One decimal is kept only above -10 dB: 0.5 gives "-6.0db" and 0.25 gives "-12db". Anything under
// -99 dB, the knob's floor included, reads "-inf".
std::string GainText(double gain) {
  const double d = 20.0 * std::log10(gain);
  if (d < -99.0) return "-inf";
  return FXPLUG_Format(d > -10.0 ? "%0.1fdb" : "%0.0fdb", d);
}

// Text of one value display, built from the context at each call, so a repaint is enough to bring
// a display up to date. The default case stands for early reflections; ValueDisplayProc has
// already turned away ids outside 100 to 104.
std::string DisplayText(const FxObject& o, unsigned id) {
  const Settings s = Copy(o);
  switch (id) {
    case id::kPreDelay: {
      const double ms = double(s.pre_delay) * 1000.0;
      // 0.25 s shows as "250ms" and the maximum of 1 s as "1.00s".
      return ms < 1000.0 ? FXPLUG_Format("%0.0fms", ms) : FXPLUG_Format("%0.2fs", ms * 0.001);
    }
    case id::kDry: return GainText(s.dry);
    case id::kWet: return GainText(s.wet);
    case id::kDecay: return DecayText(ComputeDecayTime(Stored(o)).seconds);
    default: return FXPLUG_Format("%0.0f%%", s.early);
  }
}

// A typed value within the display's range is stored and the knob follows; neither the
// remote-changed flag nor an automation notification.
void EditDisplay(FxObject& o, ZR2CTL_Window w, unsigned id) {
  const Settings s = Copy(o);
  // Taken before the modal edit and kept, so that the typed time is later applied to the same line
  // whose time the user was shown.
  const DecayTime decay = ComputeDecayTime(Stored(o));
  std::string start;
  switch (id) {
    case id::kPreDelay: start = FXPLUG_Format("%0.0fms", double(s.pre_delay) * 1000.0); break;
    case id::kDry: start = FXPLUG_Format("%0.1fdb", 20.0 * std::log10(double(s.dry))); break;
    case id::kWet: start = FXPLUG_Format("%0.1fdb", 20.0 * std::log10(double(s.wet))); break;
    // The field is filled with seconds, not with the decay factor that the context stores.
    case id::kDecay: start = FXPLUG_Format("%0.3f", decay.seconds); break;
    default: start = FXPLUG_Format("%0.0f%%", s.early); break;
  }
  // The display is 21 pixels high, so an offset of 22 puts the edit field just beneath it.
  const ui::Point at = ui::ClientToScreen(w, ui::Point{0, 22});
  const std::string typed = ZR2CTL_EditText(w, 0x7E0, at.x, at.y, 100, 20, start.c_str());
  // The modal loop may have closed the view or destroyed the object.
  if (typed.empty() || !FXPLUG_IsLive(&o) || !ui::IsWindow(w)) return;
  // The gains show "-inf" at their floor.
  const bool gain = id == id::kDry || id == id::kWet;
  // x keeps the number as typed, in the unit of the display: ms, dB, seconds or percent. Each case
  // converts it to the unit of the context field.
  float x = 0.0f;
  if (!ZR2CTL_ReadTyped(typed.c_str(), gain ? -500.0f : NAN, &x)) return;
  std::size_t field = 0;
  float v = 0.0f;
  switch (id) {
    case id::kPreDelay:
      // The negated form also rejects NaN, for which both comparisons are false. The other cases
      // use it for the same reason.
      if (!(x >= 0.0f && x <= 1000.0f)) return;
      field = ctx::kPreDelay, v = x * 0.001f;
      break;
    case id::kDry:
    case id::kWet:
      if (!(x >= -500.0f && x <= 6.0f)) return;
      field = id == id::kDry ? ctx::kDry : ctx::kWet, v = static_cast<float>(std::pow(10.0, double(x) * 0.05));
      break;
    case id::kDecay:
      if (!(x >= 0.01f && x <= 30.0f)) return;
      // The result is limited to 0.5..2, so a time that the preset cannot reach ends at the
      // nearest factor and the display then shows another time than the one typed.
      field = ctx::kDecay, v = DecayFactorForTime(Stored(o), decay.line, x);
      break;
    default:
      if (!(x >= 0.0f && x <= 100.0f)) return;
      field = ctx::kEarly, v = x;
      break;
  }
  // Stored first, because the repaints below read the value back from the context.
  fxplug::SetF32(o, field, v);
  FXPLUG_ParametersChanged(o, 0);
  // v is in the knob's own unit; for decay that is the factor, not the seconds typed.
  FXPLUG_SetControl(ControlOf(o, id), v);
  ui::Invalidate(w, nullptr, true);
  if (id == id::kPreDelay) DrawMiniPreDelay(o);
  if (id == id::kDecay) DrawMiniDecay(o);
}

// One procedure serves all five value displays and tells them apart by control id. A window
// without an object, or with another id, gets the default handling.
ui::LResult ValueDisplayProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  auto* o = static_cast<FxObject*>(user);
  const unsigned id = ZR2CTL_GetControlId(w);
  if (!o || id < id::kPreDelay || id > id::kEarly) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kEraseBackground:
      // Copies the shared background patch from the main skin, whichever display is being erased;
      // returning 1 reports that the background is done.
      ZR2CTL_BlitPart(ui::WindowCanvas(w), FXPLUG_Bitmap(bmp::kMain), 0, 0, kDisplayPatchX, kDisplayPatchY, kDisplayW,
                      kDisplayH);
      return 1;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas)
        FXPLUG_DrawTextIn(*ps.canvas, ui::GetClientRect(w), 4, 0, DisplayText(*o, id),
                          tf::kCenter | tf::kVCenter | tf::kSingleLine);
      // Called even when there was no canvas, so that each BeginPaint has its EndPaint.
      ui::EndPaint(w);
      return 0;
    }
    // The object or window may be gone once EditDisplay returns, so nothing may use o or w after
    // it.
    case ui::msg::kLButtonDown: EditDisplay(*o, w, id); return 0;
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

// Draws grid and labels first and the response curve last, so the curve lies on top. The
// background comes from the erase step in EqDisplayProc, and text is drawn transparently over it.
void PaintEq(const FxObject& o, Canvas& dc) {
  const EqPlot plot = EqPlotOf(o.sample_rate);
  const EqCells cells = EqCellsOf(Copy(o), plot);
  dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  ZR2CTL_DrawLine(dc, 13, kEqLeft, kEqZeroY, kEqRight, kEqZeroY);
  // Rows of -6, +6, -12, +12, -18 and +18 dB, in the order of the labels below. They are fixed
  // pixels, so a change to the vertical scale behind EqCurveRow has to be carried over to both
  // lists.
  for (int y : {67, 39, 81, 25, 96, 10}) ZR2CTL_DrawLine(dc, 12, kEqLeft, y, kEqRight, y);
  const struct {
    const char* text;
    int x, y;
  } labels[] = {{"-6", 8, 64}, {"+6", 7, 34}, {"-12", 3, 78}, {"+12", 2, 20}, {"-18", 3, 93}, {"+18", 2, 5}};
  for (const auto& l : labels) ZR2CTL_DrawText(dc, 0x200, l.x, l.y, l.text);
  // Ticks without a label still get their line. Decades use another colour and have their labels 6
  // pixels lower than the rest.
  for (const EqTick& t : EqTicks(plot)) {
    ZR2CTL_DrawLine(dc, t.decade ? 0 : 12, t.x, kEqTopY, t.x, kEqBottomY);
    if (t.label.empty()) continue;
    if (t.decade) ZR2CTL_DrawText(dc, 522, t.x - 5, 104, t.label.c_str());
    else ZR2CTL_DrawText(dc, 523, t.x - 1, 98, t.label.c_str());
  }
  dc.SetPen(plat::gfx::Pen{});  // the black stock pen
  // One point per pixel column, joined by lines; the first only sets the starting position.
  for (int i = 0; i < kEqPoints; ++i) {
    const int y = EqCurveRow(cells, plot, i);
    if (i == 0) dc.MoveTo(kEqLeft, y);
    else dc.LineTo(kEqLeft + i, y);
  }
}

// Serves a single window, so unlike ValueDisplayProc it needs no check of the id. The display
// takes no mouse input of its own.
ui::LResult EqDisplayProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  auto* o = static_cast<FxObject*>(user);
  if (!o) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kEraseBackground:
      // Source position and size are those of the control in the main view, so the skin under it
      // is restored exactly.
      ZR2CTL_BlitPart(ui::WindowCanvas(w), FXPLUG_Bitmap(bmp::kMain), 0, 0, kEqX, kEqY, kEqW, kEqH);
      return 1;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas) PaintEq(*o, *ps.canvas);
      ui::EndPaint(w);
      return 0;
    }
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

// Coordinates are relative to the mini display. Both the full paint and RedrawMiniReadout come
// through here, which keeps the text at the same place in either case.
void DrawMiniReadout(Canvas& dc, int y, const std::string& text) {
  FXPLUG_DrawTextIn(dc, Rect{kMiniReadoutX, y, kMiniReadoutX + kMiniReadoutW, y + kMiniReadoutH}, 5, 0, text,
                    tf::kCenter | tf::kVCenter | tf::kSingleLine);
}

// Milliseconds with no unit: 0.0303 s gives "30.3".
std::string MiniPreDelayText(const FxObject& o) { return FXPLUG_Format("%0.1f", double(Copy(o).pre_delay) * 1000.0); }

// Repaints one readout of the mini display at once, over its patch of the background.
void RedrawMiniReadout(FxObject& o, int y, const std::string& text) {
  // Knob callbacks and typed values arrive here whether or not the mini view is open, so both
  // handles are checked before drawing.
  if (o.mini_view == ui::kNoWindow || o.mini_display == ui::kNoWindow) return;
  Canvas& dc = ui::WindowCanvas(o.mini_display);
  // The bitmap shows the whole mini view, so the display's origin is added to the source: the
  // pre-delay patch comes from (112 + 64, 4 + 19) = (176, 23). It must go down before the text to
  // cover the old digits.
  ZR2CTL_BlitPart(dc, FXPLUG_Bitmap(bmp::kMini), kMiniReadoutX, y, kMiniDisplayX + kMiniReadoutX, kMiniDisplayY + y,
                  kMiniReadoutW, kMiniReadoutH);
  DrawMiniReadout(dc, y, text);
}

}  // namespace

std::string DecayText(double seconds) { return FXPLUG_Format(seconds < 10.0 ? "%0.2fs" : "%0.1fs", seconds); }

// Maps an id to its handle; the cell array holds on, frequency, gain and quality for each cell in
// id order, so 206 is entry 5. Any id outside the two ranges gives kNoWindow.
ZR2CTL_Window ControlOf(FxObject& o, unsigned id) {
  ViewState& st = State(o);
  if (id >= id::kPreDelay && id <= id::kEarly) return st.knobs[id - id::kPreDelay];
  if (id == id::kEqBypass) return st.eq_bypass;
  if (id > id::kEqBypass && id <= id::CellQuality(2)) return st.cell[id - id::CellOn(0)];
  return ui::kNoWindow;
}

// The id is not checked and indexes the array directly, so callers must pass 100 to 104.
void InvalidateDisplay(FxObject& o, unsigned id) { FXPLUG_InvalidateIf(State(o).displays[id - id::kPreDelay], true); }

// Builds the controls and keeps their handles in the ViewState. The order of the arrays is the
// order of the ids, which ControlOf and InvalidateDisplay rely on when they turn an id into an
// index.
void CreateMainControls(FxObject& o, ZR2CTL_Window view) {
  ViewState& st = State(o);
  o.main_bypass = ZR2CTL_CreateI2p(view, kBypass.id, kBypass.x, kBypass.y, kBypass.style,
                                   FXPLUG_Bitmap(kBypass.image0), FXPLUG_Bitmap(kBypass.image1), nullptr,
                                   FXPLUG_BypassCallback, &o);
  for (int i = 0; i < kPresets; ++i) {
    const PresetButton b = PresetButtonOf(i);
    // The control id is the preset index, which PresetCallback reads back from the code.
    st.presets[static_cast<std::size_t>(i)] =
        ZR2CTL_CreateI2p(view, static_cast<unsigned>(i), b.x, b.y, kRadio, FXPLUG_Bitmap(b.image0),
                         FXPLUG_Bitmap(b.image1), nullptr, PresetCallback, &o);
  }
  for (std::size_t i = 0; i < 5; ++i) st.knobs[i] = FXPLUG_CreateKnob(o, view, *kKnobs[i]);
  // The distances are turned into delays at 330 m/s: 10 / 330 = 0.0303 s.
  const struct {
    const char* label;
    float value;
  } pre_delay[] = {{"delay 10 meters", 0.03030303f}, {"delay 20 meters", 0.06060606f}, {"delay 50 meters", 0.15151516f},
                   {"delay 75 meters", 0.22727273f}, {"delay 100 meters", 0.3030303f}},
    dry[] = {{"+3 db", 1.4125376f}, {"0 db", 1.0f}, {"-6 db", 0.5f}, {"-24 db", 0.06309573f}};
  for (const auto& p : pre_delay) ZR2CTL_Rotatif_AddPredefined(st.knobs[0], p.label, p.value);
  for (const auto& p : dry) ZR2CTL_Rotatif_AddPredefined(st.knobs[1], p.label, p.value);
  FXPLUG_AddGainMarks(st.knobs[2]);
  for (std::size_t i = 0; i < 5; ++i)
    st.displays[i] = ZR2CTL_CreateFree(view, id::kPreDelay + static_cast<unsigned>(i), kDisplayX[i], kDisplayY,
                                       kDisplayW, kDisplayH, ValueDisplayProc, &o);
  st.eq_bypass = FXPLUG_CreateButton(o, view, kEqBypass);
  for (int k = 0; k < 3; ++k) {
    // First entry of cell k: for k = 2 it is 8, and entries 8 to 11 hold ids 209 to 212.
    const std::size_t at = 4 * static_cast<std::size_t>(k);
    st.cell[at] = FXPLUG_CreateButton(o, view, CellOnButton(k));
    st.cell[at + 1] = FXPLUG_CreateKnob(o, view, CellFrequencyKnob(k));
    st.cell[at + 2] = FXPLUG_CreateKnob(o, view, CellGainKnob(k));
    st.cell[at + 3] = FXPLUG_CreateKnob(o, view, CellQualityKnob(k));
  }
  st.eq_display = ZR2CTL_CreateFree(view, 0, kEqX, kEqY, kEqW, kEqH, EqDisplayProc, &o);
  // Comes last because it sets the values through the handles stored above.
  PushContextToMainView(o);
}

// Clears the handles only and destroys no window. ControlOf and the push functions would otherwise
// go on using handles of a closed view.
void ForgetMainControls(FxObject& o) {
  ViewState& st = State(o);
  st.presets.fill(ui::kNoWindow);
  st.knobs.fill(ui::kNoWindow);
  st.displays.fill(ui::kNoWindow);
  st.cell.fill(ui::kNoWindow);
  st.eq_bypass = st.eq_display = ui::kNoWindow;
}

void PushPresetButtons(FxObject& o) {
  ViewState& st = State(o);
  const std::int32_t preset = static_cast<std::int32_t>(fxplug::U32(o, ctx::kPreset));
  // Compares with the raw stored index, so a value outside 0 to 29 lights no button, while the
  // mini display shows the preset from the computing copy.
  for (int i = 0; i < kPresets; ++i) FXPLUG_SetSwitch(st.presets[static_cast<std::size_t>(i)], i == preset);
}

// Switches come from the stored words, where exactly 1 is on, and knobs from the computing copy,
// so a knob is given a value within its range even if the stored field is NaN or out of range.
void PushEqControls(FxObject& o) {
  ViewState& st = State(o);
  const Context c = Stored(o);
  const Settings s = ComputingCopy(c);
  FXPLUG_SetSwitch(st.eq_bypass, c.U32(ctx::kEqBypass) == 1);
  for (int k = 0; k < 3; ++k) {
    const std::size_t at = 4 * static_cast<std::size_t>(k);
    FXPLUG_SetSwitch(st.cell[at], c.U32(ctx::CellOn(k)) == 1);
    FXPLUG_SetControl(st.cell[at + 1], s.cell_frequency[k]);
    FXPLUG_SetControl(st.cell[at + 2], s.cell_gain[k]);
    FXPLUG_SetControl(st.cell[at + 3], s.cell_quality[k]);
  }
  FXPLUG_InvalidateIf(st.eq_display, true);
}

// Brings the whole main view in line with the context. Knobs and switches are given their values,
// whereas the value displays are only invalidated, since they read the context when they paint.
void PushContextToMainView(FxObject& o) {
  ViewState& st = State(o);
  const Settings s = Copy(o);
  FXPLUG_SyncMainBypass(o);
  PushPresetButtons(o);
  FXPLUG_SetControl(st.knobs[0], s.pre_delay);
  FXPLUG_SetControl(st.knobs[2], s.wet);
  FXPLUG_SetControl(st.knobs[1], s.dry);
  FXPLUG_SetControl(st.knobs[3], s.decay);
  for (ZR2CTL_Window d : st.displays) FXPLUG_InvalidateIf(d, true);
  FXPLUG_SetControl(st.knobs[4], s.early);
  PushEqControls(o);
}

void PaintMiniDisplay(FxObject& o, Canvas& dc, ZR2CTL_Window) {
  const Settings s = Copy(o);
  dc.FillRect(Rect{6, 2, 28, 17}, plat::gfx::kBlack);
  dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  dc.SetFont(ZR2CTL_GetFont(7));
  dc.SetTextColor(ZR2CTL_GetColor(14));
  // Presets count from 0 but are shown from 1 with two digits: index 0 reads "01" and 29 reads
  // "30". Adding 1.0 also makes the argument the double that the format needs.
  dc.TextOut(10, 1, FXPLUG_Format("%02.0f", s.preset + 1.0));
  const RoomPreset& p = Preset(s.preset);
  dc.SetTextColor(ZR2CTL_GetColor(0));
  // The length is bounded by the array, so a name that fills all 28 characters needs no
  // terminator.
  dc.TextOut(32, 1, std::string(p.name, strnlen(p.name, sizeof p.name)));
  DrawMiniReadout(dc, kMiniPreDelayY, MiniPreDelayText(o));
  DrawMiniReadout(dc, kMiniDecayY, DecayText(ComputeDecayTime(Stored(o)).seconds));
}

void DrawMiniPreDelay(FxObject& o) { RedrawMiniReadout(o, kMiniPreDelayY, MiniPreDelayText(o)); }
void DrawMiniDecay(FxObject& o) { RedrawMiniReadout(o, kMiniDecayY, DecayText(ComputeDecayTime(Stored(o)).seconds)); }

// The levels of the two kept values, drawn by the template's rule: the main bargraphs and
// the mini bar from the larger level.
void DrawMeters(FxObject& o, const float* levels_db, int count) {
  // Both of the first two levels are read below, so a shorter array draws nothing.
  if (count < 2) return;
  FxViewPainter view(o.main_view);
  if (view.open())
    for (int i = 0; i < 2; ++i)
      view.VerticalMeter(kBarX[i], kBarY, kBarW, kBarH, FXPLUG_Bitmap(bmp::kBarLit), FXPLUG_Bitmap(bmp::kBarDark),
                         FXPLUG_PeakPixels(levels_db[i], 74, 4, -80, 2, kBarH), FxViewPainter::Grow::FromBottom);
  if (o.mini_view != ui::kNoWindow) {
    const double level = std::max(levels_db[0], levels_db[1]);
    // Height of the lit part in pixels, out of the bar's 55 - 7 = 48.
    const int g = FXPLUG_PeakPixels(level, 48, 1, -80, 2, kMiniBarBottom - kMiniBarTop);
    FxViewPainter mini(o.mini_view);
    // The two fills meet at the level and together cover the bar, so no erase is needed: g = 20
    // fills rows 7 to 35 as unlit and 35 to 55 as lit. The tests skip a rectangle that would be
    // empty.
    if (g < kMiniBarBottom - kMiniBarTop)
      mini.Fill(Rect{kMiniBarLeft, kMiniBarTop, kMiniBarRight, kMiniBarBottom - g}, ZR2CTL_GetColor(13));
    if (g > 0) mini.Fill(Rect{kMiniBarLeft, kMiniBarBottom - g, kMiniBarRight, kMiniBarBottom}, ZR2CTL_GetColor(0));
  }
}

}  // namespace cathedra
