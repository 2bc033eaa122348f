// meridel's main view (cell columns, output fader, readouts that take typed values, the
// phase display), its mini display and its meters.

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/window.h"
#include "plugins/common/fx_dsp_math.h"
#include "plugins/framework/fxplug_displays.h"
#include "plugins/framework/fxplug_eq_display.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/meridel/meridel_display.h"
#include "plugins/meridel/meridel_view.h"

namespace meridel {

namespace {

namespace ui = plat::ui;
using plat::gfx::Canvas;
using plat::gfx::Rect;
using namespace layout;

// Built on the first call and then shared by later paints; the reference stays valid because the
// brush is a function-local static.
const plat::gfx::Brush& DisplayBrush() {
  static const plat::gfx::Brush brush = plat::gfx::Brush::Solid(plat::gfx::Rgb{197, 218, 255});
  return brush;
}

FxObject* ObjectOf(void* user) { return static_cast<FxObject*>(user); }

// ---- Readouts ----

struct Entry {
  // Both ends are accepted by TakeTyped. The ranges agree with the clamps in RemoteSend, so a
  // change to one needs the same change in the other.
  float lo, hi;
  // Formats the editor's starting text. Frequency stays in hz here even where ReadoutText switches
  // to khz: 2500 is edited as 2500hz but shown as 2.5khz.
  const char* edit_format;
};
// By value: phase, frequency, bandwidth, output gain. The degree sign is the code page's.
constexpr Entry kEntries[4] = {{-180, 180, "%0.0f\xB0"}, {20, 5000, "%0.0fhz"}, {1, 24, "%0.1f"}, {-18, 18, "%0.1fdb"}};

// The output readout needs its own test: it is number 12, and 12 % 3 is 0, which would make it a
// phase.
int ValueOf(int readout) { return readout == id::kOutputReadout ? 3 : readout % 3; }

// Cell readouts are numbered three to a cell, so readout 7 is cell index 2 and value 1, its
// frequency.
double ReadoutValue(const Context& c, int readout) {
  if (readout == id::kOutputReadout) return OutputOf(c);
  const Cell cell = CellOf(c, readout / 3);
  switch (readout % 3) {
    case 0: return cell.p;
    case 1: return cell.f;
    default: return cell.b;
  }
}

std::string ReadoutText(const Context& c, int readout) {
  const double v = ReadoutValue(c, readout);
  switch (ValueOf(readout)) {
    case 0: return FXPLUG_Format("%0.0f\xB0", v);
    // The unit is chosen before rounding, so 999.6 still prints as 1000hz.
    case 1: return v < 1000.0 ? FXPLUG_Format("%0.0fhz", v) : FXPLUG_Format("%0.1fkhz", v * 0.001);
    case 2: return FXPLUG_Format("%0.1f", v);
    default: return FXPLUG_Format("%0.1fdb", v);
  }
}

// A typed value inside the readout's range (ends included) is stored and the control
// follows; no automation notification.
void TakeTyped(FxObject& o, int readout, float v) {
  const Entry& e = kEntries[ValueOf(readout)];
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected too. A
  // value outside the range is dropped, not clamped.
  if (!(v >= e.lo && v <= e.hi)) return;
  ViewState& st = State(o);
  ZR2CTL_Window control = st.output;
  if (readout == id::kOutputReadout) {
    fxplug::SetF32(o, ctx::kOutputGain, v);
  } else {
    const int c = readout / 3;
    const CellControls& cc = st.cells[std::size_t(c)];
    switch (readout % 3) {
      case 0: fxplug::SetF32(o, ctx::Phase(c), v), control = cc.phase; break;
      case 1: fxplug::SetF32(o, ctx::Frequency(c), v), control = cc.frequency; break;
      default: fxplug::SetF32(o, ctx::Bandwidth(c), v), control = cc.bandwidth; break;
    }
  }
  // The context already holds the new value at this point, which matters because the readout and
  // display repaint from the context and not from v.
  FXPLUG_ParametersChanged(o, 0);
  FXPLUG_SetControl(control, v);
  InvalidateReadout(o, readout);
  FXPLUG_SetCurrentDisplay(o, DisplayIndex(readout));
  // The output gain is not drawn in the phase display, so only cell values need the two curves
  // repainted.
  if (readout != id::kOutputReadout) {
    InvalidateDisplay(o);
    FXPLUG_InvalidateMiniMeter(o);
  }
  o.remote_changed = 1;
}

// Blocks until the typing ends, then passes a readable value to TakeTyped. The editor opens 22
// pixels below the top of the readout, in screen coordinates.
void EditReadout(FxObject& o, ZR2CTL_Window w, int readout) {
  const ui::Point at = ui::ClientToScreen(w, ui::Point{0, 22});
  const std::string start = FXPLUG_Format(kEntries[ValueOf(readout)].edit_format, ReadoutValue(Ctx(o), readout));
  const std::string typed = ZR2CTL_EditText(w, 0x7E0, at.x, at.y, 80, 20, start.c_str());
  // The editor ran a modal loop: the object or its view may have gone meanwhile.
  if (typed.empty() || !FXPLUG_IsLive(&o) || !ui::IsWindow(w)) return;
  float v = 0.0f;
  if (ZR2CTL_ReadTyped(typed.c_str(), NAN, &v)) TakeTyped(o, readout, v);
}

// The window's control id is the readout number that CreateMainControls gave it, and user is the
// object passed along with it. An id outside 0 to 12 gets default handling, since it would have no
// value to show.
ui::LResult ReadoutProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  FxObject* o = ObjectOf(user);
  const int r = int(ZR2CTL_GetControlId(w));
  if (!o || r < 0 || r > 12) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kEraseBackground: {
      // Painting draws only the text, so the old digits have to be covered here first. The cell
      // readouts share one patch of the main bitmap, while the output readout copies the patch at
      // its own position.
      const bool output = r == id::kOutputReadout;
      ZR2CTL_BlitPart(ui::WindowCanvas(w), FXPLUG_Bitmap(bmp::kMain), 0, 0, output ? kOutputReadoutX : kPatchX,
                      output ? kOutputReadoutY : kPatchY, kReadoutW, kReadoutH);
      return 1;
    }
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      // The text is formatted from the context at each paint, so invalidating a readout is enough
      // to update it. EndPaint runs even without a canvas, to match BeginPaint.
      if (ps.canvas) FXPLUG_DrawDisplayText(*o, DisplayIndex(r), *ps.canvas, ui::GetClientRect(w), ReadoutText(Ctx(*o), r));
      ui::EndPaint(w);
      return 0;
    }
    case ui::msg::kLButtonDown: EditReadout(*o, w, r); return 0;
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

// ---- Phase display ----

void DrawPhase(const FxObject& o, Canvas& dc, int width, int height) {
  const Context c = Ctx(o);
  const PhaseAxes a = MainPhaseAxes(width, height);
  const int W = a.plot_width, y0 = a.zero_y;
  // The offscreen image is reused between paints, so the background has to go down first to cover
  // the previous curve and handles.
  ZR2CTL_BlitPart(dc, FXPLUG_Bitmap(bmp::kMain), 0, 0, kDisplayX, kDisplayY, width, height);
  // Phase grid.
  const struct {
    int degrees;
    unsigned pen;
  } levels[] = {{45, 13}, {90, 12}, {135, 13}, {180, 0}};
  dc.SetPen(ZR2CTL_GetPen(13));
  FXPLUG_Line(dc, 20, y0, W + 20, y0);
  for (const auto& l : levels) {
    // The distance is truncated once and used on both sides, which keeps the plus and minus lines
    // symmetrical about zero. At 0.55 rows per degree, 45 degrees would be 24.75, drawn 24 rows
    // away.
    const int dy = fx::TruncToI32(l.degrees * a.per_degree);
    dc.SetPen(ZR2CTL_GetPen(l.pen));
    FXPLUG_Line(dc, 20, y0 - dy, W + 20, y0 - dy);
    FXPLUG_Line(dc, 20, y0 + dy, W + 20, y0 + dy);
    const std::string text = FXPLUG_Format("%.0f", l.degrees);
    // Two-digit labels start 5 pixels further right, to line up with the three-digit ones.
    ZR2CTL_DrawText(dc, 0x200, l.degrees < 100 ? 8 : 3, y0 + dy - 3, text.c_str());
    ZR2CTL_DrawText(dc, 0x200, l.degrees < 100 ? 7 : 2, y0 - dy - 5, text.c_str());
  }
  const int top = PhaseRow(a, 180), bottom = PhaseRow(a, -180);
  FXPLUG_DrawFrequencyGrid(dc, FxLogAxis{a.x0, 20000.0, a.per_pixel}, top + 1, bottom, 0, true);
  // The curve.
  dc.SetPen(ZR2CTL_GetPen(0));
  FXPLUG_DrawCurve(dc, a.x0, PhaseCurveRows(a, c));
  // Handles of the four cells, on or not.
  dc.SetBrush(DisplayBrush());
  for (int k = 0; k < kCells; ++k) {
    const PhaseHandle h = PhaseHandleOf(a, c, k);
    FXPLUG_DrawCellHandle(dc, a.x0, FxCellHandle{h.x, h.square, h.square_y, h.point_y, h.label_y, h.box_x}, k + 1, 0);
  }
}

ui::LResult DisplayProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  FxObject* o = ObjectOf(user);
  if (!o) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    // These messages are swallowed, so the handles are only drawn and cannot be dragged.
    case ui::msg::kCreate:
    case ui::msg::kDestroy:
    case ui::msg::kCancelMode:
    case ui::msg::kMouseMove:
    case ui::msg::kLButtonDown:
    case ui::msg::kLButtonUp:
    case ui::msg::kLButtonDblClk: return 0;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas) {
        const Rect client = ui::GetClientRect(w);
        auto& image = o->main_offscreen;
        // Created at the first paint and then kept, along with its size. The minimum of 1 avoids
        // an empty image when the client area has no width or height.
        if (!image) image = std::make_unique<plat::gfx::Image>(std::max(client.Width(), 1), std::max(client.Height(), 1));
        Canvas off(*image);
        // The picture is completed offscreen and copied in one go, so the layers are not seen
        // being drawn one over another.
        DrawPhase(*o, off, image->width(), image->height());
        ps.canvas->Copy(plat::gfx::Point{0, 0}, *image, image->bounds());
      }
      ui::EndPaint(w);
      return 0;
    }
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

}  // namespace

void InvalidateDisplay(FxObject& o) { FXPLUG_InvalidateIf(State(o).display, false); }

// A number outside 0 to 12 is ignored, which protects the array index.
void InvalidateReadout(FxObject& o, int readout) {
  if (readout >= 0 && readout <= 12) FXPLUG_InvalidateIf(State(o).readouts[std::size_t(readout)], true);
}

// Creates the windows and records their handles in ViewState, which the push, invalidate and
// remote functions work through.
void CreateMainControls(FxObject& o, ZR2CTL_Window view) {
  ViewState& st = State(o);
  o.main_bypass = FXPLUG_CreateButton(o, view, kBypass);
  for (int c = 0; c < kCells; ++c) {
    CellControls& cc = st.cells[std::size_t(c)];
    cc.on = FXPLUG_CreateButton(o, view, OnButton(c));
    cc.phase = FXPLUG_CreateKnob(o, view, PhaseKnob(c));
    cc.frequency = FXPLUG_CreateKnob(o, view, FrequencyKnob(c));
    cc.bandwidth = FXPLUG_CreateKnob(o, view, BandwidthKnob(c));
  }
  // The range of -18 to 18 must agree with kEntries, the clamp in RemoteSend and the automation
  // row.
  st.output = ZR2CTL_CreateSlide(view, id::kOutput, kOutputX, kOutputY, kOutputStyle, FXPLUG_Bitmap(bmp::kTrack),
                                 FXPLUG_Bitmap(bmp::kThumb), -18.0f, 18.0f, 0.0f, 0.1f, 2, 0, 0, 0,
                                 FXPLUG_ControlCallback, &o);
  st.reset = FXPLUG_CreateButton(o, view, kReset);
  for (int r = 0; r <= 12; ++r) {
    const bool output = r == int(id::kOutputReadout);
    // Column is r / 3 and row is r % 3, so readout 7 lands in column 2, row 1. Readout 12 would
    // index a fifth column, hence its separate position.
    const int x = output ? kOutputReadoutX : kReadoutX[r / 3], y = output ? kOutputReadoutY : kReadoutY[r % 3];
    const ZR2CTL_Window w = ZR2CTL_CreateFree(view, unsigned(r), x, y, kReadoutW, kReadoutH, ReadoutProc, &o);
    st.readouts[std::size_t(r)] = w;
    FXPLUG_SetDisplayArea(o, DisplayIndex(r), w);
  }
  st.display = ZR2CTL_CreateFree(view, id::kDisplay, kDisplayX, kDisplayY, kDisplayW, kDisplayH, DisplayProc, &o);
  // Comes last because it sets the controls through the handles stored above.
  PushContextToMainView(o);
}

// Drops the handles when the main view closes, so later pushes and invalidations do not reach
// windows that are gone. The rest of ViewState, such as the peak holds, is kept.
void ForgetMainControls(FxObject& o) {
  ViewState& st = State(o);
  st.cells = {};
  st.readouts.fill(ui::kNoWindow);
  st.output = st.reset = st.display = ui::kNoWindow;
}

// Copies every value from one snapshot of the context to the controls and marks all readouts and
// the display for repainting. The cell readouts are numbered 3 * k + v, as in CellCallback.
void PushContextToMainView(FxObject& o) {
  ViewState& st = State(o);
  const Context c = Ctx(o);
  FXPLUG_SyncMainBypass(o);
  for (int k = 0; k < kCells; ++k) {
    const CellControls& cc = st.cells[std::size_t(k)];
    const Cell cell = CellOf(c, k);
    FXPLUG_SetSwitch(cc.on, cell.on);
    FXPLUG_SetControl(cc.frequency, float(cell.f));
    FXPLUG_SetControl(cc.bandwidth, float(cell.b));
    FXPLUG_SetControl(cc.phase, float(cell.p));
    for (int v = 0; v < 3; ++v) InvalidateReadout(o, 3 * k + v);
  }
  FXPLUG_SetControl(st.output, OutputOf(c));
  InvalidateDisplay(o);
  InvalidateReadout(o, id::kOutputReadout);
}

void PushContextToMiniView(FxObject& o) {
  if (o.mini_view == ui::kNoWindow) return;
  FXPLUG_SyncMiniBypass(o);
  FXPLUG_InvalidateMiniMeter(o);
}

// Draws the same curve as the main display, through PhaseCurveRows with axes fitted to the smaller
// area, but without labels or handles. The curve comes last so that the grid does not cover it.
void PaintMiniDisplay(FxObject& o, Canvas& dc, ZR2CTL_Window area) {
  const Rect client = ui::GetClientRect(area);
  const PhaseAxes a = MiniPhaseAxes(client.Width(), client.Height());
  const int W = a.plot_width, y0 = a.zero_y;
  const int d90 = fx::TruncToI32(90 * a.per_degree), d180 = fx::TruncToI32(180 * a.per_degree);
  const struct {
    int y;
    unsigned pen;
  } lines[] = {{y0, 13}, {y0 - d90, 12}, {y0 + d90, 12}, {y0 - d180, 0}, {y0 + d180, 0}};
  for (const auto& l : lines) {
    dc.SetPen(ZR2CTL_GetPen(l.pen));
    FXPLUG_Line(dc, 14, l.y, W + 14, l.y);
  }
  FXPLUG_DrawFrequencyGrid(dc, FxLogAxis{a.x0, 20000.0, a.per_pixel}, y0 - d180, y0 + d180, 12, false);
  dc.SetPen(ZR2CTL_GetPen(0));
  FXPLUG_DrawCurve(dc, a.x0, PhaseCurveRows(a, Ctx(o)));
}

// The holds live in ViewState because they must last from one call to the next.
void TakeRealTimeValues(FxObject& o, const float* values, const std::uint8_t* fresh, int count) {
  static constexpr FxPeakBars kBars = {kMeterX[0], kMeterX[1], kMeterY, bmp::kMeterLit, bmp::kMeterDark};
  PeakMeterBars(o, kBars, State(o).holds, values, fresh, count);
}

}  // namespace meridel
