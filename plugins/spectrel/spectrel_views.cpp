// spectrel's main view (switches, cell strips with their value panels, the response
// display), its mini display and its meters.

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/window.h"
#include "plugins/common/fx_dsp_math.h"
#include "plugins/framework/fxplug_eq_display.h"
#include "plugins/framework/fxplug_meters.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/spectrel/spectrel_display.h"
#include "plugins/spectrel/spectrel_view.h"

namespace spectrel {

namespace {

namespace ui = plat::ui;
namespace tf = plat::gfx::text_flags;
using plat::gfx::Canvas;
using plat::gfx::Rect;
using namespace layout;

// Built on first use and kept from then on, since callers get a reference to it; the main display,
// its handles and the mini display share it.
const plat::gfx::Brush& DisplayBrush() {
  static const plat::gfx::Brush brush = plat::gfx::Brush::Solid(plat::gfx::Rgb{206, 221, 198});
  return brush;
}

// The user pointer is the &o that CreateMainControls hands to ZR2CTL_CreateFree, so the object
// must outlive these windows.
FxObject* ObjectOf(void* user) { return static_cast<FxObject*>(user); }

// ---- Value panels ----

ui::LResult PanelProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  FxObject* o = ObjectOf(user);
  if (!o) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kCreate:
    case ui::msg::kCommand: return 0;
    // The paint starts by laying down its own background, so erasing beforehand would only add
    // flicker.
    case ui::msg::kEraseBackground:
    case ui::msg::kRButtonDown: return 1;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas) {
        Canvas& dc = *ps.canvas;
        // The control id is 100 s + id::kPanel, so dividing gives the strip, and the clamp keeps
        // any other id within the existing strips.
        const int s = std::clamp(int(ZR2CTL_GetControlId(w) / 100), 0, kStrips - 1);
        const ViewState& st = State(*o);
        const int c = st.CellOfStrip(s);
        const Cell cell = CellOf(Ctx(*o), st.Displayed(), c, o->sample_rate);
        ZR2CTL_BlitPart(dc, FXPLUG_Bitmap(bmp::kMain), 0, 0, kPanelSourceX, kPanelSourceY, kPanelSourceW, kPanelSourceH);
        FXPLUG_DrawTextIn(dc, Rect{5, 2, kPanelW, kPanelH}, 11, 0, FXPLUG_Format("%.0f", c + 1), 0);
        const Rect client = ui::GetClientRect(w);
        auto row = [&](int top, unsigned font, const std::string& text) {
          FXPLUG_DrawTextIn(dc, Rect{client.left, top, client.right, client.bottom}, font, 0, text,
                            tf::kRight | tf::kSingleLine);
        };
        row(-1, 3, cell.frequency < 1000.0 ? FXPLUG_Format("%0.1f Hz", cell.frequency)
                                           : FXPLUG_Format("%0.1f kHz", cell.frequency * 0.001));
        row(8, 3, FXPLUG_Format("%0.1f Q", cell.quality));
        row(17, 4, FXPLUG_Format("%0.1f db", cell.gain));
      }
      // Runs even when no canvas was given, since every BeginPaint needs its EndPaint.
      ui::EndPaint(w);
      return 0;
    }
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

// ---- Response display ----

void Text(Canvas& dc, std::uint32_t style, int x, int y, const std::string& text) {
  ZR2CTL_DrawText(dc, style, x, y, text.c_str());
}

FxLogAxis AxisOf(const ResponseAxes& a) {
  return {a.x0, a.top_frequency, a.per_pixel};
}

void Curves(Canvas& dc, const ResponseAxes& a, const std::array<ChannelTerms, 2>& terms, double fs) {
  // Channel 2 is drawn first so that channel 1 lies on top where the curves meet.
  for (int ch : {1, 0}) {
    dc.SetPen(ZR2CTL_GetPen(ch == 1 ? 1 : 0));
    FXPLUG_DrawCurve(dc, a.x0, CurveRows(a, terms[std::size_t(ch)], fs));
  }
}

// Paints strictly from back to front: background, level grid, frequency grid, curves, handles. The
// plot geometry comes from one ResponseAxes, so grid, curves and handles stay in register.
void DrawResponse(FxObject& o, Canvas& dc, int width, int height) {
  const ViewState& st = State(o);
  const Context c = Ctx(o);
  const double fs = o.sample_rate;
  const ResponseAxes a = MainAxes(width, height, o.sample_rate);
  const int W = a.plot_width, y0 = a.zero_y;
  // Background.
  dc.SetPen(ZR2CTL_GetPen(12));
  dc.SetBrush(DisplayBrush());
  dc.Rectangle(Rect{0, 0, width, height});
  // Level grid.
  const int top = LevelRow(a, 18), bottom = LevelRow(a, -18);
  dc.SetPen(ZR2CTL_GetPen(13));
  FXPLUG_Line(dc, 20, y0, W + 5, y0);
  for (int d : {3, 6, 12, 18}) {
    const int dy = fx::TruncToI32(a.per_db * d);
    FXPLUG_Line(dc, 20, y0 - dy, W + 5, y0 - dy);
    FXPLUG_Line(dc, 20, y0 + dy, W + 5, y0 + dy);
    Text(dc, 0x200, d < 10 ? 7 : 2, y0 - dy - 5, FXPLUG_Format("+%.0f", d));
    Text(dc, 0x200, d < 10 ? 8 : 3, y0 + dy - 3, FXPLUG_Format("-%.0f", d));
  }
  dc.SetPen(ZR2CTL_GetPen(0));
  FXPLUG_Line(dc, 20, top, 20, bottom);
  FXPLUG_Line(dc, W + 5, top, W + 5, bottom);
  FXPLUG_DrawFrequencyGrid(dc, AxisOf(a), top, bottom, 13, true);
  // Curves, from the terms of this paint.
  const auto terms = ParametricResponseTerms(c, o.sample_rate);
  // The handles further down reuse the same terms, so the curves and handles of one paint describe
  // the same context.
  Curves(dc, a, terms, fs);
  // Handles: the page not shown first, channel 2 before channel 1, the shown page on top.
  struct Pass {
    int channel;
    bool shown;
    unsigned pen, text;
    int brush;  // palette brush, -1 the display's
  };
  const Pass passes[4] = {{1, false, 13, 13, -1}, {0, false, 12, 12, -1}, {1, true, 1, 15, 1}, {0, true, 0, 14, 10}};
  for (const Pass& p : passes) {
    dc.SetPen(ZR2CTL_GetPen(p.pen));
    dc.SetBrush(p.brush < 0 ? DisplayBrush() : ZR2CTL_GetBrush(unsigned(p.brush)));
    // On page 0 the shown passes start at cell 0 and the others at cell 4; on page 1 it is the
    // reverse.
    const int first = 4 * (p.shown ? st.page : 1 - st.page);
    for (int j = 0; j < 4; ++j) {
      const Cell cell = CellOf(c, p.channel, first + j, fs);
      const Handle h = HandleOf(a, terms[std::size_t(p.channel)], cell, fs, j, p.shown);
      FXPLUG_DrawCellHandle(dc, a.x0, FxCellHandle{h.x, h.square, h.square_y, h.point_y, h.label_y, h.box_x},
                            first + j + 1, p.text);
    }
  }
}

ui::LResult DisplayProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  FxObject* o = ObjectOf(user);
  if (!o) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kCreate: return 0;
    case ui::msg::kEraseBackground: return 1;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas) {
        const Rect client = ui::GetClientRect(w);
        auto& image = o->main_offscreen;
        // Made at the first paint, when it is missing, and kept for later ones; the lower limit of
        // 1 avoids an image without pixels when the client area is empty.
        if (!image) image = std::make_unique<plat::gfx::Image>(std::max(client.Width(), 1), std::max(client.Height(), 1));
        Canvas off(*image);
        // The whole picture is built off screen and copied in one go, so half-drawn stages do not
        // show.
        DrawResponse(*o, off, image->width(), image->height());
        ps.canvas->Copy(plat::gfx::Point{0, 0}, *image, image->bounds());
      }
      ui::EndPaint(w);
      return 0;
    }
    // Mouse messages are consumed without effect: the handles are drawn only, and cells are edited
    // through the strips.
    case ui::msg::kLButtonDown:
    case ui::msg::kLButtonUp:
    case ui::msg::kLButtonDblClk:
    case ui::msg::kRButtonDown:
    case ui::msg::kRButtonUp:
    case ui::msg::kMouseMove: return 0;
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

// Writes to the edited channels.
template <class F>
void ForEdited(const ViewState& st, F&& f) {
  // Mode 0 runs f for both channels, mode 1 for index 0 only and mode 2 for index 1 only.
  for (int ch = 0; ch < 2; ++ch)
    if (st.Edits(ch)) f(ch);
}

}  // namespace

void InvalidateDisplay(FxObject& o) { FXPLUG_InvalidateIf(State(o).display, false); }

void InvalidatePanel(FxObject& o, int s) {
  if (s >= 0 && s < kStrips) FXPLUG_InvalidateIf(State(o).strips[std::size_t(s)].panel, true);
}

// Creates the controls and keeps their windows in ViewState, where the push functions look for
// them. The push comes last because it needs the windows in place to bring them to the stored
// context.
void CreateMainControls(FxObject& o, ZR2CTL_Window view) {
  ViewState& st = State(o);
  o.main_bypass = FXPLUG_CreateButton(o, view, kBypass);
  st.page_button = FXPLUG_CreateButton(o, view, kPage);
  st.link_left = FXPLUG_CreateButton(o, view, kLinkLeft);
  st.link_right = FXPLUG_CreateButton(o, view, kLinkRight);
  st.reset = FXPLUG_CreateButton(o, view, kReset);
  st.output = FXPLUG_CreateKnob(o, view, kOutput);
  for (int s = 0; s < kStrips; ++s) {
    StripControls& sc = st.strips[std::size_t(s)];
    sc.on = FXPLUG_CreateButton(o, view, OnButton(s));
    sc.panel = ZR2CTL_CreateFree(view, 100u * unsigned(s) + id::kPanel, StripX(s), kPanelY, kPanelW, kPanelH, PanelProc, &o);
    sc.gain = FXPLUG_CreateKnob(o, view, GainKnob(s));
    sc.frequency = FXPLUG_CreateKnob(o, view, FrequencyKnob(s));
    sc.quality = FXPLUG_CreateKnob(o, view, QualityKnob(s));
    for (int t = 0; t < 6; ++t) sc.types[std::size_t(t)] = FXPLUG_CreateButton(o, view, TypeButton(s, t));
  }
  st.display = ZR2CTL_CreateFree(view, id::kDisplay, kDisplayX, kDisplayY, kDisplayW, kDisplayH, DisplayProc, &o);
  PushContextToMainView(o);
}

// The windows go away with the main view, so the handles are cleared and later pushes can tell.
// Page and link mode are kept, and the next opening shows the same cells.
void ForgetMainControls(FxObject& o) {
  ViewState& st = State(o);
  for (ZR2CTL_Window* w : {&st.page_button, &st.link_left, &st.link_right, &st.reset, &st.output, &st.display})
    *w = ui::kNoWindow;
  st.strips = {};
}

// Shows the displayed channel's cell on strip s and writes nothing to the context. It also runs
// while the main view is closed, for instance from a type key on the remote, and then has no
// windows to address.
void PushStrip(FxObject& o, int s) {
  ViewState& st = State(o);
  const StripControls& sc = st.strips[std::size_t(s)];
  const Context c = Ctx(o);
  const int ch = st.Displayed(), k = st.CellOfStrip(s);
  const Cell cell = CellOf(c, ch, k, o.sample_rate);
  FXPLUG_SetSwitch(sc.on, cell.type_word & type::kOn);
  FXPLUG_SetControl(sc.frequency, float(cell.frequency));
  FXPLUG_SetControl(sc.quality, float(cell.quality));
  FXPLUG_SetControl(sc.gain, float(cell.gain));
  InvalidatePanel(o, s);
  const std::uint32_t t = cell.type_word & 0xFFFFu;
  for (int b = 0; b < 6; ++b) FXPLUG_SetSwitch(sc.types[std::size_t(b)], kButtonType[b] == t);
  int gain = -1, quality = -1;  // left as they are
  // Peaking highlights both knobs, the shelves gain only, the notch quality only, and low-pass and
  // high-pass neither. Any other type leaves both highlights alone.
  switch (t) {
    case type::kLowPass:
    case type::kHighPass: gain = 0, quality = 0; break;
    case type::kPeaking: gain = 1, quality = 1; break;
    case type::kLowShelf:
    case type::kHighShelf: gain = 1, quality = 0; break;
    case type::kNotch: gain = 0, quality = 1; break;
    default: break;
  }
  if (gain >= 0 && sc.gain != ui::kNoWindow) ZR2CTL_SetHighlight(sc.gain, gain);
  if (quality >= 0 && sc.quality != ui::kNoWindow) ZR2CTL_SetHighlight(sc.quality, quality);
}

void PushContextToMainView(FxObject& o) {
  ViewState& st = State(o);
  FXPLUG_SyncMainBypass(o);
  FXPLUG_SetSwitch(st.page_button, st.page == 1);
  // Mode 0 lights both buttons, mode 1 Left alone and mode 2 Right alone.
  FXPLUG_SetSwitch(st.link_left, st.link_mode < 2);
  FXPLUG_SetSwitch(st.link_right, st.link_mode != 1);
  for (int s = 0; s < kStrips; ++s) PushStrip(o, s);
  FXPLUG_SetControl(st.output, OutputOf(Ctx(o), st.Displayed()));
  InvalidateDisplay(o);
}

void PushContextToMiniView(FxObject& o) {
  if (o.mini_view == ui::kNoWindow) return;
  FXPLUG_SyncMiniBypass(o);
  FXPLUG_InvalidateMiniMeter(o);
}

void PaintMiniDisplay(FxObject& o, Canvas& dc, ZR2CTL_Window area) {
  const Rect client = ui::GetClientRect(area);
  const ResponseAxes a = MiniAxes(client.Width(), client.Height(), o.sample_rate);
  // dy is the height of 18 dB, used for the outer level lines and for the ends of the frequency
  // grid, so the frame closes exactly.
  const int W = a.plot_width, y0 = a.zero_y, dy = fx::TruncToI32(18.0 * a.per_db);
  dc.SetPen(ZR2CTL_GetPen(12));
  dc.SetBrush(DisplayBrush());
  dc.Rectangle(client);
  dc.SetPen(ZR2CTL_GetPen(13));
  for (int y : {y0, y0 - dy, y0 + dy}) FXPLUG_Line(dc, 2, y, W + 2, y);
  dc.SetPen(ZR2CTL_GetPen(0));
  FXPLUG_Line(dc, 2, y0 - dy, 2, y0 + dy);
  FXPLUG_Line(dc, W + 2, y0 - dy, W + 2, y0 + dy);
  FXPLUG_DrawFrequencyGrid(dc, AxisOf(a), y0 - dy, y0 + dy, 0, false);
  Curves(dc, a, ParametricResponseTerms(Ctx(o), o.sample_rate), o.sample_rate);
}

void DrawMeters(FxObject& o, const float* levels_db, int count) {
  if (count < 2) return;
  FxViewPainter view(o.main_view);
  if (!view.open()) return;
  for (int ch = 0; ch < 2; ++ch) {
    const int n = FXPLUG_PeakPixels(levels_db[ch], 58, 2, -80, 2, kMeterH);
    view.VerticalMeter(kMeterX[ch], kMeterY, kMeterW, kMeterH, FXPLUG_Bitmap(bmp::kMeterLit),
                       FXPLUG_Bitmap(bmp::kMeterDark), n, FxViewPainter::Grow::FromBottom);
  }
}

// ---- Values into the edited channels ----

void SetCellBits(FxObject& o, int k, std::uint32_t mask, std::uint32_t bits) {
  const ViewState& st = State(o);
  ForEdited(st, [&](int ch) {
    const std::size_t off = ctx::Type(ch, k);
    // Clears the masked bits and takes only the masked ones from bits: a word of 0x10004 with mask
    // 0xFFFF and bits 2 becomes 0x10002. Each channel starts from its own word, so bits outside
    // the mask may still differ between linked channels.
    fxplug::SetU32(o, off, (fxplug::U32(o, off) & ~mask) | (bits & mask));
  });
}

// field is a function such as ctx::Gain that turns channel and cell into a byte offset. The value
// is stored unclamped, and the caller must still call FXPLUG_ParametersChanged.
void SetCellValue(FxObject& o, std::size_t (*field)(int, int), int k, float v) {
  ForEdited(State(o), [&](int ch) { fxplug::SetF32(o, field(ch, k), v); });
}

// Writes the context only: ControlA announces the change itself, while AutoSet leaves that to the
// commit.
void SetOutput(FxObject& o, float v) {
  ForEdited(State(o), [&](int ch) { fxplug::SetF32(o, ctx::Output(ch), v); });
}

}  // namespace spectrel
