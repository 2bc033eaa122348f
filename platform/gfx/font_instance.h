#pragma once

// Inside libplatform only: a font made ready for drawing at one size, with its glyphs.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gfx/font.h"

namespace plat::gfx {

// One glyph as horizontal runs of set pixels, relative to the pen on the baseline.
struct GlyphRun {
  std::int16_t y;
  std::int16_t x0;
  std::int16_t x1;  // exclusive
};

struct Glyph {
  std::atomic<bool> ready{false};
  int advance = 0;
  std::vector<GlyphRun> runs;
};

struct FontInstance {
  ~FontInstance();

  std::string file;
  void* face = nullptr;  // FT_Face
  bool underline = false;
  FontMetrics metrics;
  int underline_offset = 1;  // below the baseline
  int underline_thickness = 1;
  std::mutex mutex;
  std::array<Glyph, 256> glyphs;  // by code-page byte

  const Glyph& GlyphOf(unsigned char c);
  int Width(std::string_view text);
};

// The instance for a font (escapement ignored); never null: a font that cannot be loaded
// gives an empty instance that draws nothing and measures zero.
std::shared_ptr<FontInstance> AcquireFont(const Font& font);

}  // namespace plat::gfx
