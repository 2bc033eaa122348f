// Speed of the string grid. Figure to hold: scrolling a 502 x 25 grid of owner-drawn cells
// at 584 x 289 by one row repaints in under 2 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

using namespace plat::ui;

// Times a one-row scroll of a string grid whose cells are painted by the benchmark's own callback.
// The window system is reset and put on a virtual clock, then a borderless form with the grid on
// it is shown and its first paint drained before the loop. Each iteration moves the top row and
// repaints at once, so the figure covers both.
static void GridScrollOneRow(benchmark::State& state) {
  ResetWindowSystem();
  UseVirtualClock(true);
  auto form = std::make_unique<Form>();
  form->SetBorderStyle(BorderStyle::None);
  form->SetBounds(Rect{0, 0, 800, 600});
  auto grid = std::make_unique<StringGrid>(form.get());
  grid->SetBounds(Rect{0, 0, 584, 289});
  grid->SetColCount(25);
  grid->SetRowCount(502);
  grid->SetDefaultRowHeight(18);
  char text[32];
  grid->on_draw_cell = [&](plat::gfx::Canvas& c, int col, int row, const Rect& r, unsigned st) {
    c.FillRect(r, (st & cell_state::kFixed) ? plat::gfx::Rgb{200, 200, 200}
                                            : plat::gfx::Rgb{static_cast<std::uint8_t>(row * 7), 255, 255});
    std::snprintf(text, sizeof text, "%d:%d", row, col);
    c.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
    c.TextOut(r.left + 2, r.top + 2, text);
  };
  form->Show();
  ProcessMessages();
  int top = 1;
  for (auto _ : state) {
    // Runs 2, 3, ... 480, then back to 1. About 16 rows of 18 fit in 289, so even at 480 the 502
    // rows fill the view. The wrap is the one step longer than a row.
    top = top >= 480 ? 1 : top + 1;
    grid->SetTopRow(top);
    UpdateWindow(grid->Handle());
  }
  // The grid was built on a raw pointer to the form, so it goes while the form still exists.
  grid.reset();
  form.reset();
  ResetWindowSystem();
}
BENCHMARK(GridScrollOneRow)->Unit(benchmark::kMicrosecond);
