// rivulet's gain and pan graphs: painting into a back buffer, and the mouse (select, drag,
// add and remove taps). The geometry is in rivulet_graph_math.h.

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/gfx/font.h"
#include "platform/ui/window.h"
#include "plugins/framework/fxplug_displays.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/rivulet/rivulet_graph_math.h"
#include "plugins/rivulet/rivulet_graphs.h"
#include "plugins/rivulet/rivulet_view.h"

namespace rivulet {

namespace {

namespace ui = plat::ui;
namespace tf = plat::gfx::text_flags;
using plat::gfx::Canvas;
using plat::gfx::Rect;
using namespace layout;

const plat::gfx::Rgb kGraphBack{207, 230, 241};
const plat::gfx::Rgb kPreDelayZone{180, 216, 233};

graph::Kind KindOf(GraphKind k) { return k == GraphKind::Gain ? graph::Kind::Gain : graph::Kind::Pan; }

void Line(Canvas& dc, int x0, int y0, int x1, int y1) {
  dc.MoveTo(x0, y0);
  dc.LineTo(x1, y1);
}

void Text(Canvas& dc, int x, int y, unsigned font, unsigned colour, const std::string& text) {
  dc.SetFont(ZR2CTL_GetFont(font));
  dc.SetTextColor(ZR2CTL_GetColor(colour));
  dc.TextOut(x, y, text);
}

Graph& GraphOf(ViewState& st, GraphKind k) { return k == GraphKind::Gain ? st.gain : st.pan; }

ui::LResult GraphProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user, GraphKind kind);

ui::LResult GainProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  return GraphProc(w, m, wp, lp, user, GraphKind::Gain);
}
ui::LResult PanProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  return GraphProc(w, m, wp, lp, user, GraphKind::Pan);
}

// ---- Mouse ----

void EndDrag(FxObject& o) {
  ViewState& st = State(o);
  // A button-up also follows a press that grabbed no handle, so without a drag this does nothing.
  if (st.drag < 0) return;
  st.drag = -1;
  ui::ReleaseCapture();
  // The window that held the capture before ButtonDown took it gets it back, but only if it still
  // exists.
  if (st.previous_capture != ui::kNoWindow && ui::IsWindow(st.previous_capture)) ui::SetCapture(st.previous_capture);
  st.previous_capture = ui::kNoWindow;
}

// Starts a drag when the press falls on a tap's handle. The index goes into both selected and
// drag: selected stays after the button is up, while drag is reset to -1 by EndDrag. The hit test
// reads the points PaintGraph stored, so it matches what was last painted.
void ButtonDown(FxObject& o, ZR2CTL_Window w, GraphKind kind, int x, int y) {
  if (x < 5 || y < 5) return;
  ViewState& st = State(o);
  st.drag = -1;
  int hit = -1;
  const Graph& g = GraphOf(st, kind);
  // There is no break: where handles overlap the highest tap wins, which is also the one painted
  // last. A handle at (110, 30) takes x 105 to 115 and y 25 to 35.
  for (int k = 0; k < kTaps; ++k) {
    const plat::gfx::Point h = g.handles[std::size_t(k)];
    if (graph::HitsDown(graph::Point{h.x, h.y}, x, y)) hit = k;
  }
  if (hit < 0) return;
  st.selected = hit;
  st.drag = hit;
  ui::Invalidate(w, nullptr, false);
  PushTapToMainView(o);
  FXPLUG_InvalidateMiniMeter(o);
  InvalidateSelector(o);
  st.previous_capture = ui::SetCapture(w);
}

// Writes the dragged tap's values from the mouse: delay and gain in the gain graph, pan alone in
// the pan graph, where x has no effect.
void Move(FxObject& o, GraphKind kind, int x, int y) {
  ViewState& st = State(o);
  if (st.drag < 0) return;
  const Context c = Copy(o);
  // Taken before the new delay is stored, because that delay can widen the span and so change the
  // scale x is read with.
  const graph::Geometry g = graph::GeometryOf(c, kGraphW, kGraphH);
  const int k = st.selected;
  if (kind == GraphKind::Gain) {
    const float delay = graph::DelayAt(c, g, x), gain = graph::GainAt(g, y);
    fxplug::SetF32(o, ctx::TapDelay(k), delay);
    fxplug::SetF32(o, ctx::TapGain(k), gain);
    FXPLUG_ParametersChanged(o, 0);
    // A new delay shifts the tap's bar in both graphs, so both repaint; a new pan shows only in
    // the pan graph.
    InvalidateGraphs(o, true, true);
    FXPLUG_SetControl(st.knobs[id::kGain], gain);
    FXPLUG_SetControl(st.knobs[id::kDelay], delay);
    InvalidateReadout(o, id::kDelay);
    InvalidateReadout(o, id::kGain);
    FXPLUG_InvalidateMiniMeter(o);
    FXPLUG_SetCurrentDisplay(o, id::kDelay);
  } else {
    const float pan = graph::PanAt(g, y);
    fxplug::SetF32(o, ctx::TapPan(k), pan);
    FXPLUG_ParametersChanged(o, 0);
    InvalidateGraphs(o, false, true);
    FXPLUG_SetControl(st.knobs[id::kPan], pan);
    InvalidateReadout(o, id::kPan);
    FXPLUG_SetCurrentDisplay(o, id::kPan);
  }
  o.remote_changed = 1;
}

// Removes the tap under the mouse or, on free ground, adds one there. GraphProc calls it for the
// gain graph alone, whose x and y give the new tap both its delay and its gain.
void DoubleClick(FxObject& o, int x, int y) {
  if (x < 5 || y < 5) return;
  ViewState& st = State(o);
  int hit = -1;
  for (int k = 0; k < kTaps; ++k) {
    const plat::gfx::Point h = st.gain.handles[std::size_t(k)];
    if (graph::HitsDouble(graph::Point{h.x, h.y}, x, y)) hit = k;
  }
  bool changed = false;
  if (hit >= 0) {
    st.selected = hit;
    // Clearing the whole flag word drops Solo along with On, so MarkOf no longer draws the tap.
    // Its delay, gain and pan are not written.
    fxplug::SetU32(o, ctx::TapFlags(hit), 0);
    changed = true;
  } else {
    const Context stored = Stored(o);
    for (int k = 0; k < kTaps && !changed; ++k) {
      // The first tap whose On bit is clear is taken, even one still drawn for Solo alone. With
      // every tap On nothing is added and changed stays false.
      if (stored.U32(ctx::TapFlags(k)) & kTapOn) continue;
      const Context c = Copy(o);
      // Computed before the tap goes On: its old delay would then count in Span and could alter
      // the time that x stands for.
      const graph::Geometry g = graph::GeometryOf(c, kGraphW, kGraphH);
      st.selected = k;
      fxplug::SetBits(o, ctx::TapFlags(k), kTapOn, true);
      fxplug::SetF32(o, ctx::TapDelay(k), graph::DelayAt(c, g, x));
      fxplug::SetF32(o, ctx::TapGain(k), graph::GainAt(g, y));
      changed = true;
    }
  }
  if (changed) {
    FXPLUG_ParametersChanged(o, 0);
    PushTapToMainView(o);
    FXPLUG_InvalidateMiniMeter(o);
    InvalidateSelector(o);
    o.remote_changed = 1;
  }
  st.drag = -1;
  InvalidateGraphs(o, true, true);
}

ui::LResult GraphProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user, GraphKind kind) {
  auto* o = static_cast<FxObject*>(user);
  // user is the object CreateGraphs passed in; without its own state there is nothing to paint or
  // drag.
  if (!o || !o->own) return ui::DefaultWindowProc(w, m, wp, lp);
  ViewState& st = State(*o);
  const ui::Point p = ui::ParamPoint(lp);
  switch (m) {
    case ui::msg::kEraseBackground: return 1;  // the back buffer covers it
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas) {
        Graph& g = GraphOf(st, kind);
        const ui::Rect r = ui::GetClientRect(w);
        // Made on the first paint at the client size, then reused until ForgetGraphs drops it.
        if (!g.back) g.back = std::make_unique<plat::gfx::Image>(r.Width(), r.Height());
        // Painting also refreshes g.handles, so a tap that has moved can be hit at its new place
        // only after a repaint.
        PaintGraph(*g.back, Copy(*o), kind, st.selected, st.tempo, g.handles);
        ps.canvas->Copy(plat::gfx::Point{0, 0}, *g.back, Rect{0, 0, r.Width(), r.Height()});
      }
      ui::EndPaint(w);
      return 0;
    }
    case ui::msg::kLButtonDown: ButtonDown(*o, w, kind, p.x, p.y); return 0;
    case ui::msg::kMouseMove: Move(*o, kind, p.x, p.y); return 0;
    case ui::msg::kLButtonUp:
    case ui::msg::kCancelMode: EndDrag(*o); return 0;
    case ui::msg::kLButtonDblClk:
      if (kind == GraphKind::Gain) DoubleClick(*o, p.x, p.y);
      return 0;
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

// The tempo legend at the foot of the grid.
constexpr int kLegendX = 25;
// 120 bpm gives "BPM 120.00 (T=500.0ms)", T being one beat. The division needs a tempo above 0, so
// both callers ask GridDrawn first, which refuses anything below 1.
std::string TempoLegend(double bpm) {
  char text[64];
  std::snprintf(text, sizeof text, "BPM %0.2f (T=%0.1fms)", bpm, 60000.0 / bpm);
  return text;
}
// Where the legend ends on the right; 0 when the grid, and with it the legend, is not drawn.
int LegendRight(const graph::Geometry& g, double bpm) {
  if (!graph::GridDrawn(g.span, bpm)) return 0;
  // The font and text must be the ones PaintGrid draws, or this is not the legend's real edge.
  return kLegendX + plat::gfx::TextWidth(ZR2CTL_GetFont(5), TempoLegend(bpm));
}

// Sixteenths hang from the top edge, triplet eighths stand on the bottom one, and bar ticks run on
// to the centre line. At 120 bpm and a span of 4.4 s the first sixteenth is at x = 27, and the
// first beat is at x = 81 in both rows. Font, pen and brush are put back at the end; text colour
// and background mode are not.
void PaintGrid(Canvas& dc, const graph::Geometry& g, double bpm) {
  if (!graph::GridDrawn(g.span, bpm)) return;
  const plat::gfx::Font font = dc.font();
  const plat::gfx::Pen pen = dc.pen();
  const plat::gfx::Brush brush = dc.brush();
  dc.SetBrush(plat::gfx::Brush::Hollow());
  dc.SetFont(ZR2CTL_GetFont(5));
  dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  dc.SetTextColor(ZR2CTL_GetColor(12));
  const int x0 = graph::kOrigin, y0 = graph::kOrigin, centre = g.centre();
  const plat::gfx::Pen& thin = ZR2CTL_GetPen(13);
  const plat::gfx::Pen& beat = ZR2CTL_GetPen(12);
  graph::TickColumn top;
  graph::ForEachTick(g.span, bpm, g.scale, x0, false, [&](int x, int k) {
    const int mark = k % 16 == 0 ? 2 : k % 4 == 0 ? 1 : 0;
    if (top.Skip(x, mark)) return;
    dc.SetPen(thin);
    Line(dc, x, y0, x, y0 + 10);
    if (mark >= 1) {
      dc.SetPen(beat);
      Line(dc, x - 1, y0, x - 1, y0 + 10);
      Line(dc, x + 1, y0, x + 1, y0 + 10);
    }
    if (mark == 2) {
      dc.SetPen(thin);
      for (int dx = -1; dx <= 1; ++dx) Line(dc, x + dx, y0, x + dx, centre);
    }
  });
  const int bottom = y0 + g.h;
  // The second pass starts again from the left, so it needs its own record of the last column.
  graph::TickColumn low;
  graph::ForEachTick(g.span, bpm, g.scale, x0, true, [&](int x, int k) {
    const int mark = k % 9 == 0 ? 2 : k % 3 == 0 ? 1 : 0;
    if (low.Skip(x, mark)) return;
    dc.SetPen(thin);
    Line(dc, x, bottom - 10, x, bottom);
    if (mark >= 1) {
      dc.SetPen(beat);
      Line(dc, x - 1, bottom - 10, x - 1, bottom);
      Line(dc, x + 1, bottom - 10, x + 1, bottom);
    }
    if (mark == 2) {
      dc.SetPen(thin);
      for (int dx = -1; dx <= 1; ++dx) Line(dc, x + dx, centre, x + dx, bottom);
    }
  });
  dc.TextOut(kLegendX, bottom - 2, TempoLegend(bpm));
  dc.SetFont(font);
  dc.SetPen(pen);
  dc.SetBrush(brush);
}

}  // namespace

// Layers go from back to front: ground, pre-delay zone, grid, tempo message, axes and labels,
// taps. Width and height come from the image, but the side labels and the selected tap's box have
// fixed y values that suit a height of 100.
void PaintGraph(plat::gfx::Image& into, const Context& c, GraphKind kind, int selected, const TempoTracker& tempo,
                std::array<plat::gfx::Point, kTaps>& handles) {
  Canvas dc(into);
  const int width = into.width(), height = into.height();
  const graph::Geometry g = graph::GeometryOf(c, width, height);
  const bool gain = kind == GraphKind::Gain;
  dc.FillRect(Rect{0, 0, width, height}, kGraphBack);
  dc.SetFont(ZR2CTL_GetFont(15));
  dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  const double pre = c.F32(ctx::kPreDelay);
  // MarkOf adds the pre-delay after scaling by Time Ratio, so a tap with zero delay stands on the
  // zone's right edge. For 0.5 s in a span of 4.4 s that is 10 + 71 = 81.
  if (pre > 0.0)
    dc.FillRect(Rect{graph::kOrigin, graph::kOrigin, graph::kOrigin + int(std::trunc(pre * g.scale)), graph::kOrigin + g.h},
                kPreDelayZone);
  PaintGrid(dc, g, c.F32(ctx::kTempo));
  if (gain && tempo.detected_valid() && tempo.detected_tempo() > 0.0f) {
    dc.SetFont(ZR2CTL_GetFont(15));
    dc.SetTextColor(ZR2CTL_GetColor(1));
    Rect r{0, 0, width, height};
    dc.DrawText(r, FXPLUG_Format("New Tempo Locked : %0.1f bpm", tempo.detected_tempo()),
                tf::kCenter | tf::kBottom | tf::kSingleLine | tf::kNoPrefix);
  }
  // Axes and labels.
  const int centre = g.centre(), right = graph::kOrigin + g.w;
  dc.SetPen(ZR2CTL_GetPen(0));
  Line(dc, graph::kOrigin, graph::kOrigin, graph::kOrigin, graph::kOrigin + g.h);
  Line(dc, graph::kOrigin, centre, right, centre);
  Line(dc, right, centre - 3, right, centre + 4);
  dc.SetFont(ZR2CTL_GetFont(4));
  dc.SetTextColor(ZR2CTL_GetColor(0));
  Rect span{g.w - 90, centre + 1, right, centre + 16};
  dc.DrawText(span, FXPLUG_Format(gain ? "%0.0f ms" : "%0.1f ms", g.span * 1000.0),
              tf::kRight | tf::kSingleLine | tf::kNoPrefix);
  Text(dc, 2, 47, 4, 0, gain ? "0" : "C");
  Text(dc, gain ? 7 : 12, 1, 4, 0, gain ? "+1" : "L");
  Text(dc, gain ? 7 : 12, 87, 4, 0, gain ? "-1" : "R");
  // Taps.
  const int legend_right = LegendRight(g, c.F32(ctx::kTempo));
  for (int k = 0; k < kTaps; ++k) {
    const graph::TapMark m = graph::MarkOf(c, g, k, KindOf(kind));
    // Stored before the drawn test, so a tap that was switched off loses its old handle point.
    handles[std::size_t(k)] = plat::gfx::Point{m.handle.x, m.handle.y};
    if (!m.drawn) continue;
    const std::uint32_t flags = c.U32(ctx::TapFlags(k));
    unsigned pen = 0, colour = 0;
    // The last match wins: a tap that is Solo but not On gets 12 even when late, one that is both
    // gets 4, and otherwise a tap past 8 s gets 1. Selection changes only the pen, and gives way
    // to the other three.
    if (m.over) pen = colour = 1;
    else if (k == selected) pen = 4;
    if (flags & kTapSolo) pen = colour = 4;
    if (!(flags & kTapOn)) pen = colour = 12;
    dc.SetPen(ZR2CTL_GetPen(pen));
    const int hy = m.handle.y;
    // Three columns around m.X + kOrigin, the handle's x, from the centre line to the value.
    for (int dx = 9; dx <= 11; ++dx) Line(dc, m.X + dx, centre, m.X + dx, hy);
    dc.SetBrush(plat::gfx::Brush::Hollow());
    dc.Rectangle(Rect{m.X + 7, hy - 3, m.X + 14, hy + 4});
    dc.Rectangle(Rect{m.X + 8, hy - 2, m.X + 13, hy + 3});
    if (k == selected) {
      // The box goes in the half the bar leaves free: for a bar pointing up it covers y 63 to 97,
      // otherwise 13 to 47. In a graph 650 wide, an On tap's m.X is at most 630 / 1.1, cut to 572,
      // so a box not pushed right by the legend ends by 573 + 70 = 643.
      const bool below = m.U > 0;
      const int top = below ? 63 : 13;
      // Below the centre line the box would hide the tempo legend: it stands right of it.
      const int left = below ? std::max(m.X + 1, legend_right + 2) : m.X + 1;
      dc.SetBrush(ZR2CTL_GetBrush(14));
      dc.RoundRect(Rect{left, top, left + 70, top + 34}, 6, 6);
      // m.t includes Time Ratio and pre-delay, so it can differ from the stored delay. 0.35 prints
      // as "350.0 ms" and 1.5 as "1.500 s".
      const std::string time =
          m.t < 1.0 ? FXPLUG_Format("%0.1f ms", m.t * 1000.0) : FXPLUG_Format("%0.3f s", m.t);
      const std::string value = gain ? FXPLUG_Format("G=%.0f%%", c.F32(ctx::TapGain(k)))
                                     : FXPLUG_Format("Pan=%.0f%%", c.F32(ctx::TapPan(k)));
      Text(dc, left + 3, top + 2, 5, colour, time);
      Text(dc, left + 3, top + 17, 5, colour, value);
    }
    Text(dc, m.X + 15, hy - 5, k == selected ? 7 : 6, colour, FXPLUG_Format("%.0f", k + 1));
  }
}

// Both windows hand &o back to GraphProc as user, so the object must stay in place while they
// receive messages.
void CreateGraphs(FxObject& o, ZR2CTL_Window view) {
  ViewState& st = State(o);
  st.gain.window = ZR2CTL_CreateFree(view, 0, kGainGraphX, kGainGraphY, kGraphW, kGraphH, GainProc, &o);
  st.pan.window = ZR2CTL_CreateFree(view, 0, kPanGraphX, kPanGraphY, kGraphW, kGraphH, PanProc, &o);
  st.drag = -1;
}

void InvalidateGraphs(FxObject& o, bool gain, bool pan) {
  ViewState& st = State(o);
  if (gain) FXPLUG_InvalidateIf(st.gain.window, false);
  if (pan) FXPLUG_InvalidateIf(st.pan.window, false);
}

// Clears the window handles without destroying the windows, and frees the back images, which the
// next paint makes anew. The zeroed handle points are filled again by that paint.
void ForgetGraphs(FxObject& o) {
  ViewState& st = State(o);
  for (Graph* g : {&st.gain, &st.pan}) {
    g->window = ui::kNoWindow;
    g->back.reset();
    g->handles = {};
  }
  st.drag = -1;
  st.previous_capture = ui::kNoWindow;
}

}  // namespace rivulet
