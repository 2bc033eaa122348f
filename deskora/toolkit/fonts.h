#pragma once
// The toolkit's six fonts by index (-1..5); index + 128 adds bold.
//
//   index  face             size  baseline offset  text height
//    -1    Lucida Console     9        -2              0
//     0    Arial              7         0              6
//     1    Arial              8 bold   -4              8
//     2    Arial              8         0             10
//     3    Arial              9         0             13
//     4    Arial             16         0             25
//     5    Terminal           8         0              0
//
// Text is drawn at y + the baseline offset; the text height centres text vertically.

#include "platform/gfx/font.h"

inline constexpr int kFontBold = 128;

struct FontChoice {
  plat::gfx::Font font;
  int baseline = 0;     // added to y when drawing
  int text_height = 0;  // for vertical centring
};

// Applies the table entry of `index` to `current`; false (nothing changed) for an index
// outside the table.
bool Font_Apply(int index, FontChoice& current);
