// The gain and pan graphs' geometry as functions of the context (read through the
// computing copy): the time span, the taps' bars and handles, the mouse's values and hit
// windows, and the beat grid's ticks. Drawing is in the plug-in (rivulet_graphs.cpp).
#pragma once

#include <cmath>

#include "plugins/rivulet/rivulet_dsp.h"

namespace rivulet::graph {

inline constexpr int kOrigin = 10;  // the plot starts at (10, 10)

struct Geometry {
  int w = 630, h = 80;   // the plot: client size less 20
  double span = 4.4;     // seconds across the plot
  double scale = 630 / 4.4;  // pixels per second
  int centre() const { return kOrigin + h / 2; }
};

// T = 1.1 x the largest of 4 s and every On tap's delay x Time Ratio + pre-delay.
double Span(const Context& copy);
Geometry GeometryOf(const Context& copy, int width, int height);

struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

enum class Kind { Gain, Pan };

// A tap as a graph draws it: nothing unless its flag word is set (On or Solo).
struct TapMark {
  bool drawn = false;
  double t = 0.0;   // delay x Time Ratio + pre-delay, seconds
  int X = 0, U = 0;  // x from the plot's left, value offset up from the centre
  Point handle;      // (0, 0) when not drawn
  bool over = false; // later than 8 s
};
TapMark MarkOf(const Context& copy, const Geometry& g, int tap, Kind kind);

// Values from a mouse position in the graph's client coordinates, limited.
float DelayAt(const Context& copy, const Geometry& g, int x);  // 0..8 s
float GainAt(const Geometry& g, int y);                        // -100..100
float PanAt(const Geometry& g, int y);                         // -100..100

// Hit windows around a handle: a button-down, and a double click (wider to the right).
inline bool HitsDown(Point h, int x, int y) { return h.x - 6 < x && x < h.x + 6 && h.y - 6 < y && y < h.y + 6; }
inline bool HitsDouble(Point h, int x, int y) { return h.x - 4 < x && x < h.x + 8 && h.y - 6 < y && y < h.y + 6; }

// The beat grid is drawn only for a span of 0.01 s or more, a tempo within 1..1000 and a
// sixteenth of at least 5 ms.
bool GridDrawn(double span, double bpm);

// The grid's ticks at x = x0 + trunc(t x scale), stepping t by d in single precision from
// d while t < span: sixteenths (d = 60 / 4B; every 4th a beat, every 16th a bar) or triplet
// eighths (d = 60 / 3B; every 3rd a beat, every 9th a bar). `tick(x, k)` gets the count k
// from 1.
template <class F>
void ForEachTick(double span, double bpm, double scale, int x0, bool triplets, F&& tick) {
  const float d = static_cast<float>(60.0 / ((triplets ? 3.0 : 4.0) * bpm));
  int k = 1;
  for (float t = d; t < span; t = t + d, ++k) tick(x0 + static_cast<int>(std::trunc(double(t) * scale)), k);
}

// Ticks that land on the column of the tick before them mostly repeat its pixels: a plain
// tick (mark 0) after anything, and a beat (1) or bar (2) after the same mark. Skip() says
// which can be left out, so that long spans at high tempos stay cheap; x never decreases.
struct TickColumn {
  int x = -1, last = -1;  // the column, and the last beat or bar mark drawn on it
  bool Skip(int at, int mark) {
    if (at != x) {
      x = at;
      last = mark > 0 ? mark : -1;
      return false;
    }
    if (mark == 0 || mark == last) return true;
    last = mark;
    return false;
  }
};

}  // namespace rivulet::graph
