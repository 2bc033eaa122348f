// Speed of the panel stack, the scrolling list and the object canvas. Figures to hold:
//   ListRepaint and ListPageScroll: the same with 100 and with 100,000 rows (within 1.2x);
//   CanvasRepaint/100 (2,000 objects, 200 on view) under 2 ms; CanvasRepaint/50 (all on
//   view) reported;
//   PanelStackCompose (16 panels) under 2 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/sys/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl.h"

namespace ui = plat::ui;
using plat::gfx::Rect;
using plat::gfx::Rgb;

namespace {

// Times the repainting and scrolling of a list, an object canvas and a stack of panels whose
// contents are drawn by callbacks here. Those callbacks only fill rectangles, so the figures are
// mostly the controls' own work. Library starts the window system and the control library, and its
// helpers fill a creation record, make the window and drain its first messages. The benchmarks
// then either force a paint inside each iteration or send a command that the control handles
// before returning.
ui::LResult Proc(ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp) { return ui::DefaultWindowProc(w, m, wp, lp); }

// Plain cells, as an owner draws them.
int Cells(void*, unsigned code, ZR2CTL_ListItemInfo* i) {
  // Other codes, a missing canvas and cells of no width draw nothing, yet still get the answer 1.
  if (code == ZR2CTL_3D_DRAW && i->dc && i->left != i->right)
    i->dc->FillRect(Rect{i->left, i->top, i->right, i->bottom}, Rgb{0xD0, 0xE0, 0xF0});
  return 1;
}
int Rows(void*, unsigned code, ZR2CTL_ListItemInfo* i) {
  if (code == ZR2CTL_2D_DRAW && i->dc)
    i->dc->FillRect(Rect{0, i->y, i->width, i->y + i->height}, i->selected ? Rgb{0x20, 0x50, 0xA0} : Rgb{255, 255, 255});
  return 1;
}
int Objects(ZR2CTL_VgridInfo* i, unsigned code) {
  if (!i->dc) return 1;
  if (code == ZR2CTL_VG_BACKGROUND) i->dc->FillRect(Rect{0, 0, i->right, i->bottom}, Rgb{0xE8, 0xE8, 0xD8});
  // One pixel is left free at the right and bottom, so a 20 x 8 object fills 19 x 7 and the
  // background shows between neighbours.
  if (code == ZR2CTL_VG_DRAW) i->dc->FillRect(Rect{i->left, i->top, i->right - 1, i->bottom - 1}, Rgb{0x50, 0x60, 0x70});
  return 1;
}

struct Library {
  std::filesystem::path root;
  ui::WindowId host = ui::kNoWindow;
  Library() {
    ui::ResetWindowSystem();
    ui::UseVirtualClock(true);
    ui::SetStallHandler([](const std::string&) {});
    root = std::filesystem::temp_directory_path() / ("lists_bench_" + std::to_string(::getpid()));
    plat::sys::SetSettingsRoot(root);
    ZR2CTL_Init(plat::sys::ThisModule(), "CALVORINE-Bench", nullptr);
    ui::RegisterWindowClass(ui::WindowClass{"BenchHost", Proc});
    host = ui::CreateWindow(ui::CreateParams{"BenchHost", "host", ui::style::kVisible, ui::Rect{0, 0, 800, 600}, 0, 0});
  }
  ~Library() {
    // The reverse of the constructor: the library ends before the window system is reset, and the
    // folder is deleted once it is no longer the settings root.
    ZR2CTL_End();
    ui::ResetWindowSystem();
    plat::sys::SetSettingsRoot({});
    std::filesystem::remove_all(root);
  }
  // The record travels by address in param. List and Canvas pass a local variable, so the window
  // class has to take what it needs from it during creation.
  ui::WindowId Make(const char* cls, void* record, Rect r, unsigned style = 0) {
    ui::CreateParams p;
    p.class_name = cls;
    p.style = ui::style::kChild | ui::style::kVisible | style;
    p.rect = r;
    p.parent = host;
    p.param = reinterpret_cast<ui::LParam>(record);
    return ui::CreateWindowFor(ZR2CTL_GetModule(), p);
  }
  // 200 x 480 rows of 16: 30 on view.
  ui::WindowId List(int rows) {
    ZR2CTL_2DListRecord r;
    r.parent = host;
    r.row_count = rows;
    r.row_height = 16;
    r.callback = Rows;
    // The scroll bar's width is added to the outside, so that 200 pixels remain for the rows.
    const ui::WindowId w = Make(ZR2CTL_kClass2DList, &r, Rect{10, 10, 10 + 200 + ui::ScrollBarWidth(), 490}, ui::style::kVScroll);
    ui::ProcessMessages();
    return w;
  }
  // A client of 400 x 220; inert objects in a grid of `columns` x `rows` cells.
  ui::WindowId Canvas(int columns, int rows, int cell_w, int cell_h) {
    ZR2CTL_VgridRecord r;
    r.parent = host;
    r.callback = Objects;
    r.canvas_width = columns * cell_w;
    r.canvas_height = rows * cell_h;
    // The array has to know its element size before the first append.
    ZR2CTL_ArrayInit(&r.objects, sizeof(ZR2CTL_VgridObject));
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x) {
        ZR2CTL_VgridObject o;
        // Ids count from 1 along the rows: with 40 columns, column 3 of row 2 is 2 * 40 + 3 + 1 =
        // 84.
        o.id = y * columns + x + 1;
        o.left = x * cell_w;
        o.top = y * cell_h;
        o.right = o.left + cell_w;
        o.bottom = o.top + cell_h;
        ZR2CTL_ArrayAppend(&r.objects, &o);
      }
    const ui::WindowId w = Make(ZR2CTL_kClassVgrid, &r, Rect{10, 10, 10 + 400 + ui::ScrollBarWidth(), 10 + 220 + ui::ScrollBarWidth()},
                                ui::style::kHScroll | ui::style::kVScroll);
    ui::ProcessMessages();
    return w;
  }
};

void Repaint(ui::WindowId w) {
  // The null rectangle marks the whole window and false leaves out the erase. UpdateWindow then
  // paints before it returns, which puts the paint inside the timed iteration.
  ui::Invalidate(w, nullptr, false);
  ui::UpdateWindow(w);
}

}  // namespace

static void ListRepaint(benchmark::State& state) {
  Library lib;
  const ui::WindowId list = lib.List(static_cast<int>(state.range(0)));
  ui::SendMessage(list, ui::msg::kVScroll, ui::scroll::kThumbPosition | (500 << 16));
  for (auto _ : state) Repaint(list);
}
BENCHMARK(ListRepaint)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

static void ListPageScroll(benchmark::State& state) {
  Library lib;
  const ui::WindowId list = lib.List(static_cast<int>(state.range(0)));
  // One page down ahead of the loop keeps the list away from its top. With a page of 30 rows the
  // top row then alternates between 60 and 30; 100 rows allow up to 70, so neither size cuts a
  // step short.
  ui::SendMessage(list, ui::msg::kVScroll, ui::scroll::kPageDown);
  int code = ui::scroll::kPageDown;
  for (auto _ : state) {
    ui::SendMessage(list, ui::msg::kVScroll, static_cast<ui::WParam>(code));
    ui::UpdateWindow(list);
    code = code == ui::scroll::kPageDown ? ui::scroll::kPageUp : ui::scroll::kPageDown;
  }
}
BENCHMARK(ListPageScroll)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Zoom 100: 2,000 objects of 20 x 22 in 200 columns, 200 of them on view. Zoom 50: 2,000
// of 20 x 8 on a canvas of 800 x 400, all on view.
static void CanvasRepaint(benchmark::State& state) {
  Library lib;
  const bool half = state.range(0) == 50;
  // At half size 800 x 400 becomes 400 x 200, which fits the 400 x 220 client. The other canvas is
  // 4000 x 220, of which 20 of the 200 columns fit across.
  const ui::WindowId canvas = half ? lib.Canvas(40, 50, 20, 8) : lib.Canvas(200, 10, 20, 22);
  if (half)
    for (int i = 0; i < 5; ++i) {
      // A click with Control held steps the zoom down; five of them are to take it from 100 to 50,
      // which is checked below.
      ui::SendMessage(canvas, ui::msg::kLButtonDown, ui::mouse_flags::kLeft | ui::mouse_flags::kControl, ui::PointParam(2, 2));
      ui::SendMessage(canvas, ui::msg::kLButtonUp, ui::mouse_flags::kControl, ui::PointParam(2, 2));
    }
  ui::ProcessMessages();
  // At another zoom a different number of objects would be on view and the figure would mean
  // nothing. After the error the timed loop doesn't run.
  if (ZR2CTL_VgridGet(canvas)->zoom != static_cast<float>(state.range(0))) state.SkipWithError("zoom not reached");
  for (auto _ : state) Repaint(canvas);
}
BENCHMARK(CanvasRepaint)->Arg(100)->Arg(50)->Unit(benchmark::kMicrosecond);

// 16 panels of 200 over 700 x 500, rows of 14: 23 rows on view, 407 cells.
static void PanelStackCompose(benchmark::State& state) {
  Library lib;
  ZR2CTL_3DListRecord r;
  r.parent = lib.host;
  r.width = 700;
  r.height = 500;
  r.row_count = 100;
  r.label_width = 30;
  r.header_height = 20;
  r.panel_width = 200;
  r.row_height = 14;
  r.panel_count = 16;
  r.panel_offset = 10;
  r.callback = Cells;
  // 700 x 500 on the outside, the same as the record's width and height.
  const ui::WindowId list = lib.Make(ZR2CTL_kClass3DList, &r, Rect{10, 10, 710, 510});
  ui::ProcessMessages();
  // SendMessage returns only when the list has handled the command, so that work is counted; no
  // paint is forced afterwards.
  for (auto _ : state) ui::SendMessage(list, ui::msg::kCommand, ZR2CTL_3D_CMD_DEFAULT_POSITIONS, 0);
}
BENCHMARK(PanelStackCompose)->Unit(benchmark::kMicrosecond);
