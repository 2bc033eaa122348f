#pragma once

#include <string>
#include <string_view>

#include "platform/api.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/outcome.h"

namespace plat::gfx {

// A font as the programs ask for it. Faces map onto the fonts shipped in the run tree
// ("Arial", "MS Sans Serif", "Tahoma" and unknown faces to Liberation Sans, "Lucida Sans" to
// DejaVu Sans, "Lucida Console" and "Terminal" to DejaVu Sans Mono, "Small Fonts" to DejaVu
// Sans Condensed); a face registered with AddFontFile, or a shipped family named exactly,
// is used as it is. Glyphs are always drawn hinted and 1-bit, never anti-aliased.
struct Font {
  std::string face = "Arial";
  // Pixels, as the classic platform takes them: a negative height is the character (em)
  // height; a positive one is the cell height (ascent + descent), the em scaled to fit in it.
  int height = -11;
  int width = 0;       // average character width in pixels; 0 keeps the natural width
  int weight = 400;    // 600 and above select the bold face
  bool italic = false;
  bool underline = false;
  int escapement = 0;  // tenths of a degree: 0, or 900 for text reading upward

  friend bool operator==(const Font&, const Font&) = default;
};

// Character height of a point size at 96 dpi: round(points x 96 / 72).
constexpr int PointsToPixels(int points) {
  return points >= 0 ? (points * 96 + 36) / 72 : -((-points * 96 + 36) / 72);
}

// The font height of a point size: its character height, so negative.
constexpr int PointsToHeight(int points) { return -PointsToPixels(points); }

inline Font MakeFont(std::string face, int points, int weight = 400) {
  Font f;
  f.face = std::move(face);
  f.height = PointsToHeight(points);
  f.weight = weight;
  return f;
}

struct FontMetrics {
  int ascent = 0;            // baseline to the top of the cell
  int descent = 0;           // baseline to the bottom of the cell
  int height = 0;            // cell height, ascent + descent
  int internal_leading = 0;  // cell height less the character height
  int average_width = 0;
  int max_width = 0;
};

PLAT_API FontMetrics GetFontMetrics(const Font& font);
// Width of one line of text (8-bit code page) in pixels, along its reading direction.
PLAT_API int TextWidth(const Font& font, std::string_view text);
// (width, cell height) of one line of text, before any escapement.
PLAT_API Size TextExtent(const Font& font, std::string_view text);
// The file that draws this font.
PLAT_API std::string FontFile(const Font& font);

// The folder the shipped fonts are loaded from: by default the run tree's "fonts" folder
// beside the "lib" folder of libplatform. Changing it drops every loaded font.
PLAT_API void SetFontFolder(const std::string& folder);
PLAT_API std::string FontFolder();

// Makes a font file available to this process only; its family names become faces.
// A missing or unreadable file is reported and changes nothing.
PLAT_API Status AddFontFile(const std::string& path);

// The Unicode character of a byte of the system's 8-bit code page (Windows-1252).
PLAT_API char32_t CodePageToUnicode(unsigned char c);

}  // namespace plat::gfx
