/*
 * Composites the visible windows into one screen image, redrawing only the areas marked dirty.
 * ComposeScreen takes those areas, fills in the desktop where it may show, and has DrawTree paint
 * each top-level window from back to front: frame first, then client surface, then children.
 * ScreenCanvas hands out a second canvas on the same image for drawing over the result. A version
 * counter grows with each composition that had work to do and each canvas fetch, so a presenter
 * can tell when to look again.
 */
#include "platform/ui/screen.h"

#include <algorithm>

#include "platform/ui/desktop_state.h"
#include "platform/ui/frame.h"

namespace plat::ui {
namespace detail {
namespace {

std::uint64_t g_screen_version = 0;

constexpr gfx::Rgb kDesktop{58, 110, 165};
constexpr gfx::Rgb kFrameDark{64, 64, 64};
constexpr gfx::Rgb kFrameLight{212, 208, 200};
constexpr gfx::Rgb kCaptionActive{10, 36, 106};
constexpr gfx::Rgb kCaptionInactive{128, 128, 128};

void DrawTree(gfx::Canvas& c, WindowId id, const Rect& clip) {
  WindowRec* w = Find(id);
  if (!w || !w->visible || w->destroying) return;
  Rect outer = ScreenRectOf(*w);
  if (!w->region.empty()) {
    // A shaped window: each rectangle of its region on its own.
    std::vector<Rect> region = std::move(w->region);
    for (const Rect& part : region) DrawTree(c, id, clip.Intersect(part.Offset(outer.left, outer.top)));
    // The record is looked up again by id before the region is put back, since the old pointer may
    // no longer hold.
    if ((w = Find(id)) != nullptr) w->region = std::move(region);
    return;
  }
  Rect visible = outer.Intersect(clip);
  if (visible.Empty()) return;
  c.SetClipRect(visible);
  // DrawFrame ignores the rectangle it is passed and draws the whole frame; the clip set just
  // before is what keeps it inside the area.
  DrawFrame(c, *w, visible);
  Rect client = ClientScreenRectOf(*w);
  Rect inner = client.Intersect(clip);
  if (inner.Empty()) return;
  c.SetClipRect(inner);
  const gfx::Image& surface = Surface(*w);
  c.Copy(Point{client.left, client.top}, surface, surface.bounds());
  // The first child is the topmost, so the list is drawn backwards. Passing `inner` keeps children
  // inside their parent's client area.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) DrawTree(c, *it, inner);
}

}  // namespace

void DrawFrame(gfx::Canvas& c, const WindowRec& w, const Rect&) {
  FrameParts f = FramePartsOf(w.style);
  if (f.border == 0 && f.edge == 0 && f.vscroll == 0 && f.hscroll == 0) return;
  Rect r = ScreenRectOf(w);
  c.SetBrush(gfx::Brush::Hollow());
  c.SetRasterOp(gfx::RasterOp::Copy);
  for (int i = 0; i < f.border; ++i) {
    c.SetPen(gfx::Pen{gfx::PenStyle::Solid, 1, i == 0 ? kFrameDark : kFrameLight});
    c.Rectangle(Rect{r.left + i, r.top + i, r.right - i, r.bottom - i});
  }
  if (f.edge > 0) {
    // Sunken: dark along the top and left, light along the bottom and right.
    Rect e{r.left + f.border, r.top + f.border + f.caption, r.right - f.border, r.bottom - f.border};
    for (int i = 0; i < f.edge; ++i) {
      Rect k{e.left + i, e.top + i, e.right - i, e.bottom - i};
      const gfx::Rgb dark = i == 0 ? gfx::Rgb{128, 128, 128} : kFrameDark;
      const gfx::Rgb light = i == 0 ? gfx::kWhite : kFrameLight;
      c.FillRect(Rect{k.left, k.top, k.right, k.top + 1}, dark);
      c.FillRect(Rect{k.left, k.top, k.left + 1, k.bottom}, dark);
      c.FillRect(Rect{k.left, k.bottom - 1, k.right, k.bottom}, light);
      // Starts one pixel down so that the top right corner stays dark.
      c.FillRect(Rect{k.right - 1, k.top + 1, k.right, k.bottom}, light);
    }
  }
  // Comes before the caption test because a window without a caption can still have scroll bars.
  DrawScrollBars(c, w);
  if (!(w.style & style::kCaption)) return;
  const bool active = S().active == w.id;
  Rect bar{r.left + f.border, r.top + f.border, r.right - f.border, r.top + f.border + f.caption};
  c.FillRect(bar, active ? kCaptionActive : kCaptionInactive);
  gfx::Font font = gfx::MakeFont("Arial", (w.style & style::kToolWindow) ? 7 : 8, 700);
  c.SetFont(font);
  c.SetTextColor(gfx::kWhite);
  c.SetBackgroundMode(gfx::BackgroundMode::Transparent);
  // The text stops short of the first box.
  int text_right = bar.right - 2;
  // The maximize box comes second, so where both boxes exist its left edge is the one that limits
  // the text.
  for (FramePart b : {FramePart::CloseBox, FramePart::MaximizeBox})
    if (const Rect box = CaptionBoxRect(w, b); !box.Empty()) text_right = box.left - 4;
  Rect text{bar.left + 4, bar.top, text_right, bar.bottom};
  c.DrawText(text, w.text, gfx::text_flags::kSingleLine | gfx::text_flags::kVCenter | gfx::text_flags::kNoPrefix);
  DrawCaptionBoxes(c, w);
}

}  // namespace detail

using namespace detail;

FrameMetrics GetFrameMetrics() { return FrameMetrics{2, 20, 16, 4}; }

// A size that is not positive is ignored. The image itself is replaced by the next ComposeScreen.
void SetScreenSize(Size size) {
  auto& s = S();
  if (size.width <= 0 || size.height <= 0) return;
  s.screen_size = size;
  s.dirty_all = true;
}

Size GetScreenSize() { return S().screen_size; }

Rect GetWorkArea() {
  Size z = S().screen_size;
  return Rect{0, 0, z.width, z.height};
}

Rect FitToWorkArea(const Rect& r) {
  const Rect area = GetWorkArea();
  const Rect n = r.Normalized();
  // Cutting the size first keeps the upper bounds of both clamps from falling below the lower
  // ones. On an 800 x 600 screen, 700, 500, 1000, 700 keeps its 300 x 200 and moves to 500, 400,
  // 800, 600.
  const int width = std::min(n.Width(), area.Width()), height = std::min(n.Height(), area.Height());
  const int left = std::clamp(n.left, area.left, area.right - width);
  const int top = std::clamp(n.top, area.top, area.bottom - height);
  return Rect{left, top, left + width, top + height};
}

void InvalidateScreen() { S().dirty_all = true; }

const gfx::Image& ComposeScreen() {
  auto& s = S();
  // Both canvases draw on this image, so they are rebuilt with it; a reference from ScreenCanvas
  // does not outlive a change of size.
  if (s.screen.width() != s.screen_size.width || s.screen.height() != s.screen_size.height) {
    s.screen = gfx::Image(s.screen_size.width, s.screen_size.height);
    s.screen_canvas = std::make_unique<gfx::Canvas>(s.screen);
    s.compose_canvas = std::make_unique<gfx::Canvas>(s.screen);
    s.dirty_all = true;
  }
  // Each part of what changed on its own: windows drawn far apart are not composed as one.
  const std::vector<Rect> areas =
      s.dirty_all ? std::vector<Rect>{s.screen.bounds()} : s.dirty.Parts(s.screen.bounds());
  // Cleared before any drawing, so whatever is marked dirty meanwhile waits for the next call
  // instead of being lost.
  s.dirty_all = false;
  s.dirty.Clear();
  if (areas.empty()) return s.screen;
  ++g_screen_version;
  gfx::Canvas& c = *s.compose_canvas;
  for (const Rect& area : areas) {
    c.ResetClip();
    // The desktop shows only where no window covers the whole area.
    bool covered = false;
    for (WindowId t : s.top_levels) {
      WindowRec* w = Find(t);
      // A shaped window never counts as covering, since the desktop may show through outside its
      // region.
      if (w && w->visible && !w->destroying && w->region.empty() && ScreenRectOf(*w).Intersect(area) == area) {
        covered = true;
        break;
      }
    }
    if (!covered) c.FillRect(area, kDesktop);
    for (auto it = s.top_levels.rbegin(); it != s.top_levels.rend(); ++it) DrawTree(c, *it, area);
  }
  return s.screen;
}

gfx::Canvas& ScreenCanvas() {
  // Brings the image up to date first, so that the caller's drawing lies over the current windows
  // and pixels read back are current.
  ComposeScreen();
  auto& s = S();
  s.screen_canvas->ResetClip();
  ++g_screen_version;  // the caller draws on it
  return *s.screen_canvas;
}

std::vector<Rect> TakeScreenChanges() { return S().screen.TakeChangedParts(); }

std::uint64_t ScreenVersion() { return g_screen_version; }

}  // namespace plat::ui
