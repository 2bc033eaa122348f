// Where an equaliser display puts a cell's label: the label row above or below the centre
// line, and the label box, which turns away from the display's edges.
#pragma once

namespace fx {

// The label row: `distance` pixels from the centre line y0, above it for a point below the
// centre (point_offset = trunc(level x k) < 0), else below it.
inline int HandleLabelRow(int zero_y, int point_offset, int distance) {
  return zero_y + (point_offset < 0 ? -distance : distance);
}

// The label box's centre for a cell at frequency offset x (the curve starting at 20): x + 20,
// turned right to x + 40 near the low end (x < 30) and left to x near the high end (x > 500).
inline int HandleBoxX(int x) {
  if (x < 30) return x + 40;
  if (x > 500) return x;
  return x + 20;
}

}  // namespace fx
