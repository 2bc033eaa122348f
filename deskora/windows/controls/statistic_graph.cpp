/*
 * Collects a stream of integers and draws them as a timeline of minimum, maximum and mean beside a
 * histogram, with the figures in labels. AddValue only updates the totals, the histogram and the
 * current bucket; Refresh shows them. When the buckets run out, Pliage_en_deux merges them in
 * pairs, so the same storage covers a longer run at a coarser step. Painting uses the current
 * range and works out the next one; if they differ, WndProc asks for another paint. A number in
 * the scale box fixes the range, and emptying the box makes it automatic.
 */
#include "deskora/windows/controls/statistic_graph.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/gfx/font.h"

namespace {
using plat::gfx::Rgb;
constexpr Rgb kGrid{0, 51, 0};
constexpr Rgb kGrey{128, 128, 128};
constexpr Rgb kMeanGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kNavy{0, 0, 128};
constexpr Rgb kGreen{0, 128, 0};
// The highest scale a typed or measured value may ask for: its range stays a 32-bit value.
constexpr std::int64_t kMaxWorking = 2147483646;

void SetText(plat::ui::Label* l, const std::string& text) {
  if (l->caption() != text) l->SetCaption(text);
}

plat::ui::Label* MakeLabel(TStatisticGraph* parent, int points, Rgb colour, plat::ui::TextAlign align) {
  auto* l = new plat::ui::Label(parent);
  l->SetFont(plat::gfx::MakeFont("MS Sans Serif", points));
  l->text_color = colour;
  l->transparent = true;
  l->alignment = align;
  l->layout = plat::ui::TextLayout::Bottom;
  return l;
}

// A whole number, optionally signed, with nothing around it; out of 64 bits counts as its
// nearest end.
bool ParseNumber(const std::string& text, std::int64_t& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    // From a tenth of the 64-bit maximum on, further digits are checked but not added, so v cannot
    // overflow. Such a v is already far beyond kMaxWorking, and the callers clamp it to the end of
    // their range.
    if (v < std::numeric_limits<std::int64_t>::max() / 10) v = v * 10 + (text[i] - '0');
  }
  out = negative ? -v : v;
  return true;
}

// Nearest integer, ties to the even one.
int RoundEven(float v) { return static_cast<int>(std::nearbyint(v)); }

plat::gfx::Point Pt(int x, int y) { return plat::gfx::Point{x, y}; }
}  // namespace

TStatisticGraph::TStatisticGraph(plat::ui::WinControl* parent) : plat::ui::CustomControl(parent) {
  double_buffered = true;
  tab_stop = false;
  // The children come first: AdjustSize places them, and Loaded, through Raz, writes into them.
  Scale = new plat::ui::Edit(this);
  Scale->double_buffered = true;
  Scale->on_key_down = [this](int& key, unsigned shift) { MyKeyDown(key, shift); };
  Title = MakeLabel(this, 10, kBlue, plat::ui::TextAlign::Left);
  SumCount = MakeLabel(this, 8, kNavy, plat::ui::TextAlign::Right);
  Peak = MakeLabel(this, 8, kNavy, plat::ui::TextAlign::Right);
  Last = MakeLabel(this, 8, kBlue, plat::ui::TextAlign::Left);
  Mean = MakeLabel(this, 8, kGreen, plat::ui::TextAlign::Left);
  Max = MakeLabel(this, 8, kGrey, plat::ui::TextAlign::Left);
  Min = MakeLabel(this, 8, kGrey, plat::ui::TextAlign::Left);
  AdjustSize();
  Loaded();
}

TStatisticGraph::~TStatisticGraph() {
  delete Min;
  delete Max;
  delete Mean;
  delete Last;
  delete Peak;
  delete SumCount;
  delete Title;
  delete Scale;
}

void TStatisticGraph::AddValue(std::int32_t v) {
  // The sum wraps at 32 bits, as a running total over days must.
  sum_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum_) + static_cast<std::uint32_t>(v));
  ++count_;
  last_ = v;
  // A value outside the histogram still counts in the totals and the timeline.
  if (v >= 0 && v < kHistogramSize) ++histogram_[static_cast<std::size_t>(v)];
  minimum_ = std::min(minimum_, v);
  maximum_ = std::max(maximum_, v);
  const auto b = static_cast<std::size_t>(bucket_);
  bucket_min_[b] = std::min(bucket_min_[b], v);
  bucket_max_[b] = std::max(bucket_max_[b], v);
  // A running mean that does not use sum_, which may wrap: a mean of 4 over 3 samples and a new 8
  // give (3 * 4 + 8) / 4 = 5. It needs the old samples_, so the counters rise only afterwards.
  mean_ = static_cast<float>((static_cast<long double>(samples_) * mean_ + v) / (samples_ + 1));
  bucket_mean_[b] = static_cast<float>((static_cast<long double>(in_bucket_) * bucket_mean_[b] + v) / (in_bucket_ + 1));
  ++samples_;
  ++in_bucket_;
  if (in_bucket_ >= per_bucket_) {
    in_bucket_ = 0;
    ++bucket_;
    // With FoldColumns at 2, buckets 0..3 fill, fold into 0 and 1, and filling goes on at 2 with
    // twice the values per bucket. The test is not for equality because a resize can leave bucket_
    // beyond the limit.
    if (bucket_ >= 2 * FoldColumns()) {
      Pliage_en_deux();
      bucket_ = FoldColumns();
      per_bucket_ *= 2;
    }
  }
}

// Works in place: the pair 2j, 2j + 1 goes to j, which never overwrites a pair still to be read.
// The plain average of two means is right because both buckets are full and stand for the same
// number of values.
void TStatisticGraph::Pliage_en_deux() {
  const int c = FoldColumns();
  for (int j = 0; j < c; ++j) {
    const auto d = static_cast<std::size_t>(j), a = static_cast<std::size_t>(2 * j), e = a + 1;
    bucket_min_[d] = std::min(bucket_min_[a], bucket_min_[e]);
    bucket_max_[d] = std::max(bucket_max_[a], bucket_max_[e]);
    bucket_mean_[d] = static_cast<float>((static_cast<double>(bucket_mean_[a]) + bucket_mean_[e]) / 2);
  }
  // Everything above is empty again (beyond 2C too, after a resize that shrank the timeline).
  std::fill(bucket_min_.begin() + c, bucket_min_.end(), kNoMinimum);
  std::fill(bucket_max_.begin() + c, bucket_max_.end(), 0);
  std::fill(bucket_mean_.begin() + c, bucket_mean_.end(), 0.0f);
}

void TStatisticGraph::Refresh() {
  Repaint();
  Maj_Valeurs();
}

void TStatisticGraph::Raz() {
  per_bucket_ = 1;
  in_bucket_ = 0;
  samples_ = 0;
  histogram_.fill(0);
  peak_ = 0;
  bucket_ = 0;
  range_ = 5;
  sum_ = 0;
  count_ = 0;
  minimum_ = kNoMinimum;
  maximum_ = 0;
  last_ = 0;
  mean_ = 0;
  automatic_ = 1;
  bucket_min_.fill(kNoMinimum);
  bucket_max_.fill(0);
  bucket_mean_.fill(0.0f);
  Scale->SetText("");
  Maj_Valeurs();
  Invalidate();
}

void TStatisticGraph::Maj_Valeurs() {
  // Value 0 is left out, as it is in the drawing, so that a run of zeros does not flatten the
  // other bars.
  peak_ = *std::max_element(histogram_.begin() + 1, histogram_.end());
  char text[64];
  std::snprintf(text, sizeof text, "%d/%d", sum_, static_cast<std::int32_t>(count_));
  SetText(SumCount, text);
  SetText(Peak, std::to_string(peak_));
  SetText(Last, "Now:" + std::to_string(last_));
  std::snprintf(text, sizeof text, "Moy:%.2f", static_cast<double>(mean_));
  SetText(Mean, text);
  SetText(Max, "Max:" + std::to_string(maximum_));
  SetText(Min, "Min:" + std::to_string(minimum_ == kNoMinimum ? 0 : minimum_));
}

void TStatisticGraph::SetName(const std::string& component_name) {
  name = component_name;
  SetText(Title, component_name);
}

void TStatisticGraph::Loaded() { Raz(); }

void TStatisticGraph::SetBounds(const plat::ui::Rect& r) {
  // The bounds go in first because AdjustSize reads Width and Height. The flag keeps its own size
  // correction from starting another layout.
  plat::ui::CustomControl::SetBounds(r);
  if (!laying_out_) AdjustSize();
}

// Lays out, from left to right, the timeline, a square histogram as wide as the plot is high, and
// 100 pixels for the labels, with 5 pixels on either side of the histogram. A plot 190 or more
// high on the least width of 300 leaves no column for the timeline, and the paint then skips it.
void TStatisticGraph::AdjustSize() {
  int w = Width(), h = Height();
  if (w == 0) w = 680;
  w = std::clamp(w, 300, 1100);
  if (h == 0) h = 72;
  h = std::max(h, 48);
  if (w != Width() || h != Height()) {
    laying_out_ = true;
    plat::ui::CustomControl::SetBounds(plat::ui::Rect{Left(), Top(), Left() + w, Top() + h});
    laying_out_ = false;
  }
  plot_top_ = kPlotTop;
  plot_height_ = h - kPlotTop;
  plot_bottom_ = h;
  left_ = 0;
  right_ = w - 100 - plot_height_ - 10;
  columns_ = right_;

  auto place = [](plat::ui::Control* c, int left, int top, int width, int height) {
    c->SetBounds(plat::ui::Rect{left, top, left + width, top + height});
  };
  const int r = std::min(h / 4 + 1, 20);
  place(Scale, 0, 0, 50, 13);
  place(Title, 55, -6, 150, 20);
  place(SumCount, right_ - 200, -7, 200, 20);
  place(Peak, right_ + 5, -7, plot_height_, 20);
  place(Last, w - 100, -7, 100, 20);
  place(Mean, w - 100, r - 7, 100, 20);
  place(Max, w - 100, 2 * r - 7, 100, 20);
  place(Min, w - 100, 3 * r - 7, 100, 20);
  Invalidate();
}

// Whatever the key, this takes the text the box holds now. An empty box goes back to automatic;
// anything else ends it, but text that is no number keeps the old range.
void TStatisticGraph::MyKeyDown(int& key, unsigned shift) {
  (void)key;
  (void)shift;
  const std::string text = Scale->Text();
  if (text.empty()) {
    Scale->SetText(std::to_string(maximum_));
    range_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(maximum_, 1, kMaxWorking + 1));
    automatic_ = 1;
  } else {
    automatic_ = 0;
    // The scale divides by the range: a typed 0 or less, or a huge number, keeps it in 1..2^31-1.
    if (std::int64_t n = 0; ParseNumber(text, n))
      range_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 1, kMaxWorking + 1));
  }
  Invalidate();
}

// Gives the height above the plot's floor; the caller subtracts it and 1 more from plot_bottom_.
// With a plot of 60 and a range of 101, 50 gives 29 and 500 is held at 59, the top row. range_ is
// 1 or more wherever it is set, so the division holds.
int TStatisticGraph::ScaleY(double value) const {
  // NaN would pass through the clamp, and turning it into an int is undefined.
  if (std::isnan(value)) value = 0;
  const double scaled = std::trunc(value * plot_height_ / range_);
  // Below the box counts as just under it, so that no coordinate overflows.
  return static_cast<int>(std::clamp(scaled, -static_cast<double>(plot_height_) - 1, plot_height_ - 1.0));
}

void TStatisticGraph::PaintBackground(plat::gfx::Canvas& c) {
  using plat::gfx::Brush;
  using plat::gfx::Pen;
  using plat::gfx::PenStyle;
  using plat::gfx::Rect;
  const int t = plot_top_, b = plot_bottom_, p = plot_height_, r = right_, cols = columns_;
  const bool timeline = cols >= 1;
  // The background around the two boxes, which paint their own.
  c.FillRect(Rect{0, 0, Width(), t}, color());
  c.FillRect(Rect{timeline ? r : 0, t, r + 5, b}, color());
  c.FillRect(Rect{r + p + 5, t, Width(), b}, color());
  // A third of the plot, 20 pixels for a height of 60; at least 1, or the loops below would never
  // advance.
  const float g = static_cast<float>(std::max(1, (p + 1) / 3));
  auto grid = [&](int left, int right, int vertical_limit) {
    for (float off = g; off < p; off += g) {
      c.MoveTo(left, t + static_cast<int>(off));
      c.LineTo(right, t + static_cast<int>(off));
    }
    for (float off = g; off < vertical_limit; off += g) {
      c.MoveTo(left + static_cast<int>(off), t);
      c.LineTo(left + static_cast<int>(off), b);
    }
  };

  // Timeline box, none when the graph is too small for one.
  c.SetPen(Pen{PenStyle::Solid, 1, kGrid});
  c.SetBrush(Brush::Solid(plat::gfx::kBlack));
  if (timeline) {
    c.Rectangle(Rect{left_, t, r, b});
    grid(left_, r, cols);
  }
  // Histogram box.
  c.SetBrush(Brush::Solid(plat::gfx::kBlack));
  c.Rectangle(Rect{r + 5, t, r + p + 5, b});
  grid(r + 5, r + p + 5, p);
  c.SetPen(Pen{PenStyle::Solid, 1, kGrey});
  c.MoveTo(r + 5, t);
  c.LineTo(r + 5, b);

  // Histogram.
  c.SetBrush(Brush::Solid(kGrey));
  const float h = static_cast<float>(p) / static_cast<float>(range_);
  const std::int64_t peak = peak_ == 0 ? 1 : peak_;
  const int top_limit = b - p - 1;
  for (int i = 1; i < range_ && i < kHistogramSize; ++i) {
    const std::uint32_t n = histogram_[static_cast<std::size_t>(i)];
    if (n == 0) continue;  // a zero-length tip lies on the grey line
    std::int64_t len = static_cast<std::int64_t>(n) * p / peak;
    len = std::max<std::int64_t>(len, 1);
    // Counts may have grown past peak_ since Maj_Valeurs last ran, so the tip is held inside the
    // box.
    const int tip = static_cast<int>(std::min<std::int64_t>(r + p + 4, r + 5 + len));
    // Each value has a band h high: with a plot of 60 and a range of 6, value 2 lies 20 above the
    // floor, and its triangle's base on the grey line runs from 6 below that to 5 above.
    const float y = static_cast<float>(b) - static_cast<float>(i) * h;
    const plat::gfx::Point tri[3] = {Pt(r + 5, std::max(top_limit, static_cast<int>(y + h / 2 + 1))),
                                     Pt(tip, std::max(top_limit, static_cast<int>(y))),
                                     Pt(r + 5, std::max(top_limit, static_cast<int>(y - h / 2)))};
    c.Polygon(tri);
  }

  // Timeline: the minimum-maximum zigzag and the mean, one column per pixel.
  std::int64_t working = 5;
  if (timeline && bucket_ > 0) {
    float q = static_cast<float>(in_bucket_ == 0 ? bucket_ - 1 : bucket_) / static_cast<float>(cols);
    q = std::max(q, 1.0f);
    const int n = std::min(cols, bucket_);
    std::vector<plat::gfx::Point> zigzag;
    std::vector<plat::gfx::Point> means;
    zigzag.reserve(static_cast<std::size_t>(2 * n));
    means.reserve(static_cast<std::size_t>(n));
    const int saved_round = std::fegetround();
    std::fesetround(FE_TONEAREST);
    for (int j = 0; j < n; ++j) {
      // A column starts where the one before it ended. At q = 1.5 column 0 takes buckets 0 and 1,
      // columns 1 and 2 take 2 and 3, and column 3 takes 4 and 5, as 4.5 rounds to 4. This relies
      // on the rounding mode set before the loop and restored after it.
      const int i0 = std::clamp(RoundEven(static_cast<float>(j) * q), 0, kBuckets - 1);
      const int i1 = RoundEven(static_cast<float>(j + 1) * q);
      const auto a = static_cast<std::size_t>(i0);
      std::int32_t lo = bucket_min_[a], hi = bucket_max_[a];
      float mean = std::isnan(bucket_mean_[a]) ? 0.0f : bucket_mean_[a];
      if (i1 != i0 + 1 && i0 + 1 < kBuckets) {
        const auto e = a + 1;
        lo = std::min(lo, bucket_min_[e]);
        hi = std::max(hi, bucket_max_[e]);
        const float m2 = std::isnan(bucket_mean_[e]) ? 0.0f : bucket_mean_[e];
        mean = static_cast<float>((static_cast<double>(mean) + m2) / 2);
      }
      working = std::max<std::int64_t>(working, hi);
      if (std::isfinite(mean)) working = std::max<std::int64_t>(working, static_cast<std::int64_t>(std::trunc(
                                                                        std::min<double>(mean, kMaxWorking))));
      const int y_lo = b - ScaleY(lo) - 1, y_hi = b - ScaleY(hi) - 1;
      // The direction alternates, so that neighbouring columns join maximum to maximum and minimum
      // to minimum instead of crossing the band at a slant.
      if (j % 2 == 0) {
        zigzag.push_back(Pt(j, y_lo));
        zigzag.push_back(Pt(j, y_hi));
      } else {
        zigzag.push_back(Pt(j, y_hi));
        zigzag.push_back(Pt(j, y_lo));
      }
      means.push_back(Pt(j, b - ScaleY(mean) - 1));
    }
    std::fesetround(saved_round);
    // Segment by segment: with a copying pen the same pixels as one polyline, without
    // sorting every pixel of the strokes; vertical ones as spans.
    auto stroke = [&c](const std::vector<plat::gfx::Point>& points, Rgb colour) {
      c.SetPen(Pen{PenStyle::Solid, 1, colour});
      for (std::size_t i = 1; i < points.size(); ++i) {
        const plat::gfx::Point a = points[i - 1], e = points[i];
        if (a.x == e.x) {
          // Up to the end point, which the next segment paints.
          const int y0 = a.y < e.y ? a.y : e.y + 1, y1 = a.y < e.y ? e.y : a.y + 1;
          // Going from 10 to 14 covers rows 10..13, and from 14 to 10 rows 11..14; equal ends
          // cover none.
          const plat::gfx::Point d = c.ToDevice(Pt(a.x, y0));
          plat::gfx::Image& image = c.image();
          const std::uint32_t pixel = colour.ToPixel();
          for (int y = std::max(d.y, 0), end = std::min(d.y + (y1 - y0), image.height()); y < end; ++y)
            if (c.Visible(d.x, y)) image.Row(y)[d.x] = pixel;
          continue;
        }
        c.MoveTo(a.x, a.y);
        c.LineTo(e.x, e.y);
      }
    };
    stroke(zigzag, kGrey);
    stroke(means, kMeanGreen);
  }

  // Range for the next paint.
  if (automatic_ != 0) {
    const std::string shown = std::to_string(range_);
    if (Scale->Text() != shown) Scale->SetText(shown);
  } else if (std::int64_t typed = 0; ParseNumber(Scale->Text(), typed)) {
    working = typed;
  }
  // With range_ at 6 and a highest value of 100, an automatic paint holds the curve at the top and
  // stores 101; the next one works out 101 again and leaves stale_ alone. The result does not
  // depend on the old range_, so the repaints settle.
  working = std::clamp<std::int64_t>(working, 0, kMaxWorking);
  if (working + 1 != range_) stale_ = true;
  range_ = static_cast<std::int32_t>(working + 1);
}

plat::ui::LResult TStatisticGraph::WndProc(unsigned m, plat::ui::WParam wp, plat::ui::LParam lp) {
  const plat::ui::LResult result = plat::ui::CustomControl::WndProc(m, wp, lp);
  // The paint's end validates the window: a scale that moved asks for one more afterwards.
  if (m == plat::ui::msg::kPaint && stale_) {
    stale_ = false;
    Invalidate();
  }
  return result;
}
