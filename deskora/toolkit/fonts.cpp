/*
 * Turns a font index into face, size, weight and drawing offsets by one table lookup, starting
 * from the caller's current font.
 */
#include "deskora/toolkit/fonts.h"

#include <array>

namespace {

struct Entry {
  const char* face;
  int points;
  int baseline;
  int text_height;
  bool always_bold;
};

constexpr std::array<Entry, 7> kFonts = {{
    {"Lucida Console", 9, -2, 0, false},  // -1
    {"Arial", 7, 0, 6, false},
    {"Arial", 8, -4, 8, true},
    {"Arial", 8, 0, 10, false},
    {"Arial", 9, 0, 13, false},
    {"Arial", 16, 0, 25, false},
    {"Terminal", 8, 0, 0, false},
}};

constexpr int kNormalWeight = 400;
constexpr int kBoldWeight = 700;

}  // namespace

bool Font_Apply(int index, FontChoice& current) {
  const bool bold = index >= kFontBold;
  const int base = bold ? index - kFontBold : index;
  // Index 127 is below the bold offset and is refused, so the -1 entry has no bold form.
  if (base < -1 || base > 5) return false;
  // The table starts at index -1: 130 gives base 2, slot 3, Arial 8 with weight 700.
  const Entry& e = kFonts[static_cast<std::size_t>(base + 1)];
  plat::gfx::Font f = current.font;
  f.face = e.face;
  f.height = plat::gfx::PointsToHeight(e.points);
  f.width = 0;
  f.escapement = 0;
  f.underline = false;
  f.italic = false;
  f.weight = bold || e.always_bold ? kBoldWeight : kNormalWeight;
  current.font = f;
  current.baseline = e.baseline;
  current.text_height = e.text_height;
  return true;
}
