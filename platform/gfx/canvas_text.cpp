// Text on a canvas: lines, extents and laid-out text with hot-key prefixes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/gfx/font_instance.h"

namespace plat::gfx {
namespace {

// Text as shown, with the position of the hot-key character (-1 when none).
struct Shown {
  std::string text;
  int hot = -1;
};

// A single pass over the text: a marking '&' is dropped, "&&" yields one '&', and only the first
// marked character is recorded. The position is taken before the character is pushed, so it
// indexes the stripped text: "Save &As && &Go" gives "Save As & Go" with hot 5.
Shown StripPrefixes(std::string_view in) {
  Shown s;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '&' && i + 1 < in.size()) {
      ++i;
      if (in[i] != '&' && s.hot < 0) s.hot = static_cast<int>(s.text.size());
    } else if (in[i] == '&') {
      continue;  // a trailing '&' shows nothing
    }
    s.text.push_back(in[i]);
  }
  return s;
}

}  // namespace

void Canvas::SetFont(const Font& font) {
  if (font == font_ && face_) return;
  font_ = font;
  face_.reset();
}

// Fetches the sized font on first use and keeps it in face_. The mapping's scale is read only
// while face_ is empty, so whatever alters the mapping has to empty face_ for the new scale to
// count.
FontInstance& Canvas::Face() const {
  if (!face_) {
    Font f = font_;
    if (mapped_) {
      // The lower bound of 1 matters: a height shrunk to 0 would be taken by the registry as a
      // request for the default size.
      const int h = std::max(1, DeviceHeight(f.height));
      if (f.height != 0) f.height = f.height < 0 ? -h : h;  // the sign says em or cell
      if (f.width) f.width = std::max(1, DeviceWidth(f.width));
    }
    face_ = AcquireFont(f);
  }
  return *face_;
}

FontMetrics Canvas::Metrics() const { return Face().metrics; }

// Extents are logical, as every other coordinate the canvas takes.
Size Canvas::TextExtent(std::string_view text) const {
  FontInstance& f = Face();
  if (!mapped_) return Size{f.Width(text), f.metrics.height};
  // Undoes the mapping's scale: a device width of 50 with window extent 100 and viewport extent
  // 200 comes back as 25. The absolute value keeps extents positive when an axis is flipped.
  auto back = [](int v, int we, int ve) {
    return static_cast<int>(std::lround(std::abs(static_cast<double>(v) * we / ve)));
  };
  return Size{back(f.Width(text), window_extent_.width, viewport_extent_.width ? viewport_extent_.width : 1),
              back(f.metrics.height, window_extent_.height, viewport_extent_.height ? viewport_extent_.height : 1)};
}

void Canvas::TextOut(int x, int y, std::string_view text) {
  DrawTextLine(x, y, text, -1);
}

// Draws one line at the cell's top-left (logical); underlines the character at `hot`.
void Canvas::DrawTextLine(int x, int y, std::string_view text, int hot) {
  FontInstance& f = Face();
  const FontMetrics& m = f.metrics;
  Point o = ToDevice(Point{x, y});
  const bool up = font_.escapement == 900;
  const std::uint32_t ink = text_color_.ToPixel();
  const int width = f.Width(text);

  // (u along the text, v down from the cell top) to a device span.
  auto span = [&](int u0, int u1, int v) {
    if (u1 <= u0) return;
    if (!up) {
      RawSpan(o.y + v, o.x + u0, o.x + u1, ink);
      return;
    }
    // Upward text: u climbs the image and v moves right, so u = 0, v = 0 lands on (o.x, o.y - 1).
    // These pixels are set one by one, hence the visibility test on each.
    for (int u = u0; u < u1; ++u)
      if (Visible(o.x + v, o.y - 1 - u)) image_->Set(o.x + v, o.y - 1 - u, ink);
  };

  // The background has to go down before the glyphs, or it would cover their ink.
  if (back_mode_ == BackgroundMode::Opaque && width > 0) {
    std::uint32_t bk = back_color_.ToPixel();
    for (int v = 0; v < m.height; ++v) {
      if (!up) {
        RawSpan(o.y + v, o.x, o.x + width, bk);
      } else {
        for (int u = 0; u < width; ++u)
          if (Visible(o.x + v, o.y - 1 - u)) image_->Set(o.x + v, o.y - 1 - u, bk);
      }
    }
  }

  int pen = 0, hot_from = 0, hot_to = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph& g = f.GlyphOf(static_cast<unsigned char>(text[i]));
    // Run rows count from the baseline, negative above it: with an ascent of 12, a run at y = -9
    // falls on cell row 3.
    for (const GlyphRun& r : g.runs) span(pen + r.x0, pen + r.x1, m.ascent + r.y);
    if (static_cast<int>(i) == hot) {
      hot_from = pen;
      hot_to = pen + g.advance;
    }
    pen += g.advance;
  }
  auto underline = [&](int u0, int u1) {
    for (int t = 0; t < f.underline_thickness; ++t)
      span(u0, u1, m.ascent + f.underline_offset + t);
  };
  if (f.underline) underline(0, width);
  if (hot >= 0 && hot_to > hot_from) underline(hot_from, hot_to);
}

int Canvas::DrawText(Rect& r, std::string_view raw, unsigned flags) {
  using namespace text_flags;
  const int line_height = TextExtent("").height;
  auto width_of = [&](std::string_view t) { return TextExtent(t).width; };

  struct Line {
    std::string text;
    int hot;
  };
  std::vector<Line> lines;
  Shown shown = (flags & kNoPrefix) ? Shown{std::string(raw), -1} : StripPrefixes(raw);

  // Split into lines, remembering where the hot key went.
  std::vector<std::pair<std::string, int>> paragraphs;
  {
    std::string cur;
    int hot = -1;
    for (std::size_t i = 0; i < shown.text.size(); ++i) {
      char c = shown.text[i];
      // Turns the position in the whole text into one within the paragraph: in "ab\ncd" with hot
      // 4, the second paragraph gets hot 1.
      if (static_cast<int>(i) == shown.hot) hot = static_cast<int>(cur.size());
      if (c == '\r') continue;
      if (c == '\n') {
        // On a single line the break vanishes without leaving a space, so "a\nb" becomes "ab".
        if (flags & kSingleLine) continue;
        paragraphs.emplace_back(std::move(cur), hot);
        cur.clear();
        hot = -1;
        continue;
      }
      cur.push_back(c);
    }
    paragraphs.emplace_back(std::move(cur), hot);
  }
  const int box_width = r.Width();
  for (auto& [text, hot] : paragraphs) {
    if (!(flags & kWordBreak) || (flags & kSingleLine) || width_of(text) <= box_width) {
      lines.push_back(Line{text, hot});
      continue;
    }
    // Break at spaces; a word wider than the box stands on its own line.
    std::size_t start = 0;
    // Greedy wrapping: best is the end of the last word that fits. With room for five equal
    // characters, "aa bb cc" tries ends 2, 5 and 8, keeps 5, and gives "aa bb", then "cc".
    while (start < text.size()) {
      std::size_t end = start, best = std::string::npos;
      while (end < text.size()) {
        std::size_t next = text.find(' ', end);
        std::size_t word_end = next == std::string::npos ? text.size() : next;
        // The first word is accepted whatever its width, because best is still unset; this is what
        // lets an overwide word through and keeps the loop moving forward.
        if (width_of(std::string_view(text).substr(start, word_end - start)) > box_width &&
            best != std::string::npos)
          break;
        best = word_end;
        end = next == std::string::npos ? text.size() : next + 1;
      }
      if (best == std::string::npos) best = text.size();
      // Rebased to the line's own start; a hot key on a space dropped at a break belongs to no
      // line.
      int line_hot = (hot >= static_cast<int>(start) && hot < static_cast<int>(best))
                         ? hot - static_cast<int>(start) : -1;
      lines.push_back(Line{text.substr(start, best - start), line_hot});
      start = best;
      while (start < text.size() && text[start] == ' ') ++start;
    }
  }

  const int total = line_height * static_cast<int>(lines.size());
  if (flags & kCalcRect) {
    int widest = 0;
    for (const auto& l : lines) widest = std::max(widest, width_of(l.text));
    // Wrapped text keeps the box's width, since the lines were broken to it; otherwise the right
    // edge moves to the widest line.
    if (!(flags & kWordBreak)) r.right = r.left + widest;
    r.bottom = r.top + total;
    return total;
  }
  int y = r.top;
  // Text taller than the box starts above it: height 20 and total 30 give y = top - 5.
  if (flags & kVCenter) y = r.top + (r.Height() - total) / 2;
  else if (flags & kBottom) y = r.bottom - total;

  const bool had_clip = has_clip_;
  const Rect old_clip = clip_;
  if (!(flags & kNoClip)) {
    Rect d = ToDevice(r);
    // Intersecting means the text box can narrow the caller's clip but not widen it. Both clip
    // fields are put back after the last line, so a return added in between would leave the canvas
    // clipped.
    clip_ = had_clip ? old_clip.Intersect(d) : d;
    has_clip_ = true;
  }
  for (const auto& l : lines) {
    int w = width_of(l.text);
    int x = r.left;
    if (flags & kCenter) x = r.left + (r.Width() - w) / 2;
    else if (flags & kRight) x = r.right - w;
    DrawTextLine(x, y, l.text, l.hot);
    y += line_height;
  }
  clip_ = old_clip;
  has_clip_ = had_clip;
  return total;
}

}  // namespace plat::gfx
