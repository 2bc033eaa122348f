// Speed of the drawing layer. Figures to hold:
//   CopyFullImage within 1.5x of MemcpyFullImage (the same bytes, same run);
//   Label16Arial8 (after the first time) under 10 microseconds;
//   Fill/400 at most 20x Fill/100;
//   HugePolygon (vertices 100,000 pixels out, on the 800 x 600 screen) under 50 ms.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/gfx/canvas.h"

using namespace plat::gfx;

static void MemcpyFullImage(benchmark::State& state) {
  std::vector<std::uint32_t> a(800 * 600, 0xFF123456u), b(800 * 600);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * sizeof a[0]);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 800 * 600 * 4);
}
BENCHMARK(MemcpyFullImage);

static void CopyFullImage(benchmark::State& state) {
  Image src(800, 600, 0xFF123456u), dst(800, 600);
  Canvas c(dst);
  for (auto _ : state) {
    c.Copy(Point{0, 0}, src, src.bounds());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 800 * 600 * 4);
}
BENCHMARK(CopyFullImage);

static void Label16Arial8(benchmark::State& state) {
  Image img(800, 600, 0xFFFFFFFFu);
  Canvas c(img);
  c.SetFont(MakeFont("Arial", 8));
  c.SetBackgroundMode(BackgroundMode::Transparent);
  c.TextOut(10, 10, "INPUT 12  -10 dB");  // the first time loads the glyphs
  for (auto _ : state) {
    c.TextOut(10, 10, "INPUT 12  -10 dB");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Label16Arial8);

static void Fill(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  Image img(800, 600);
  Canvas c(img);
  for (auto _ : state) {
    c.FillRect(Rect{10, 10, 10 + side, 10 + side}, Rgb{1, 2, 3});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Fill)->Arg(100)->Arg(400);

static void RectangleXorOutline(benchmark::State& state) {
  Image img(800, 600);
  Canvas c(img);
  c.SetRasterOp(RasterOp::Xor);
  c.SetBrush(Brush::Hollow());
  c.SetPen(Pen{PenStyle::DashDot, 1, kWhite});
  for (auto _ : state) {
    c.Rectangle(Rect{100, 100, 500, 400});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(RectangleXorOutline);

// One shape drawn again and again on an 800 x 600 image with a pen of `width`.
template <class Draw>
static void Shape(benchmark::State& state, int width, Draw draw) {
  Image img(800, 600, 0xFFFFFFFFu);
  Canvas c(img);
  c.SetPen(Pen{PenStyle::Solid, width, Rgb{0, 0, 0}});
  c.SetBrush(Brush::Solid(Rgb{0x80, 0x40, 0x20}));
  for (auto _ : state) {
    draw(c);
    benchmark::DoNotOptimize(img.data());
  }
}

static void HugePolygon(benchmark::State& state) {
  const Point shape[] = {{10, 10}, {100000, 20}, {50000, 100000}, {-100000, 300}};
  Shape(state, 3, [&](Canvas& c) { c.Polygon(shape); });
}
BENCHMARK(HugePolygon)->Unit(benchmark::kMillisecond);

// Strokes reaching far beyond the image: each should stay under 10 ms.
static void WidePenDiagonal(benchmark::State& state) {
  Shape(state, 500, [](Canvas& c) {
    c.MoveTo(-30000, -30000);
    c.LineTo(30000, 30000);
  });
}
BENCHMARK(WidePenDiagonal)->Unit(benchmark::kMillisecond);

static void Width3LineToTenMillion(benchmark::State& state) {
  Shape(state, 3, [](Canvas& c) {
    c.MoveTo(-10000000, -10000000);
    c.LineTo(10000000, 10000000);
  });
}
BENCHMARK(Width3LineToTenMillion)->Unit(benchmark::kMillisecond);

static void PolygonToTenMillion(benchmark::State& state) {
  const Point shape[] = {{10, 10}, {10000000, 20}, {5000000, 10000000}, {-10000000, 300}};
  Shape(state, 3, [&](Canvas& c) { c.Polygon(shape); });
}
BENCHMARK(PolygonToTenMillion)->Unit(benchmark::kMillisecond);
