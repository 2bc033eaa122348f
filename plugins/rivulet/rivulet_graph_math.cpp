/*
 * Converts between a tap's stored values and its pixels in a graph, in both directions. GeometryOf
 * sizes the plot with the span from Span, MarkOf places a tap on it, and DelayAt, GainAt and PanAt
 * invert the same mapping for the mouse. None of them keeps state, so a Geometry goes stale once a
 * delay, the Time Ratio or the pre-delay changes.
 */
#include "plugins/rivulet/rivulet_graph_math.h"

#include <algorithm>

namespace rivulet::graph {

double Span(const Context& c) {
  const double ratio = c.F32(ctx::kTimeRatio), pre = c.F32(ctx::kPreDelay);
  double longest = 4.0;
  for (int k = 0; k < kTaps; ++k)
    if (c.U32(ctx::TapFlags(k)) & kTapOn) longest = std::max(longest, double(c.F32(ctx::TapDelay(k))) * ratio + pre);
  return 1.1 * longest;
}

Geometry GeometryOf(const Context& c, int width, int height) {
  Geometry g;
  g.w = width - 20;
  g.h = height - 20;
  g.span = Span(c);
  g.scale = g.w / g.span;
  return g;
}

TapMark MarkOf(const Context& c, const Geometry& g, int tap, Kind kind) {
  TapMark m;
  if (c.U32(ctx::TapFlags(tap)) == 0) return m;
  m.drawn = true;
  m.t = double(c.F32(ctx::TapDelay(tap))) * c.F32(ctx::kTimeRatio) + c.F32(ctx::kPreDelay);
  m.over = m.t > 8.0;
  m.X = static_cast<int>(std::trunc(m.t * g.scale));
  const double value = kind == Kind::Gain ? c.F32(ctx::TapGain(tap)) : -c.F32(ctx::TapPan(tap));
  // With h = 80, a gain of 50 gives U = 20 and a handle at y = 40 - 20 + 10 = 30, and GainAt turns
  // 30 back into 50. Pan is negated, so left is up.
  m.U = static_cast<int>(std::trunc(value * (g.h / 2) / 100.0));
  m.handle = Point{m.X + kOrigin, g.h / 2 - m.U + kOrigin};
  return m;
}

float DelayAt(const Context& c, const Geometry& g, int x) {
  const double delay = ((g.span / g.w) * (x - kOrigin) - c.F32(ctx::kPreDelay)) / c.F32(ctx::kTimeRatio);
  return static_cast<float>(std::clamp(delay, 0.0, 8.0));
}

float GainAt(const Geometry& g, int y) {
  const double half = g.h / 2;
  return static_cast<float>(std::clamp((half + kOrigin - y) * 100.0 / half, -100.0, 100.0));
}

float PanAt(const Geometry& g, int y) {
  const double half = g.h / 2;
  return static_cast<float>(std::clamp((y - kOrigin - half) * 100.0 / half, -100.0, 100.0));
}

bool GridDrawn(double span, double bpm) {
  return span >= 0.01 && bpm >= 1.0 && bpm <= 1000.0 && 60.0 / (4.0 * bpm) >= 0.005;
}

}  // namespace rivulet::graph
