// The controls demo's second window: a panel stack, a scrolling list and an object canvas,
// their owners drawing plain cells and recording every code they receive.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ctldemo.h"
#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl.h"

namespace ctldemo {
namespace {

namespace ui = plat::ui;
using plat::gfx::Rect;
using plat::gfx::Rgb;

constexpr const char* kListsClass = "CtlDemoLists";
constexpr Rgb kWindowColour{0x30, 0x3C, 0x48};

// Separate from the main view's notes, which another source file keeps under the same function
// name; the unnamed namespaces hold the two apart, so clearing one leaves the other.
std::vector<CtlDemoListNote>& Notes() {
  static std::vector<CtlDemoListNote> notes;
  return notes;
}

void Note(unsigned control, unsigned code, int row, std::intptr_t extra) {
  Notes().push_back(CtlDemoListNote{control, code, row, static_cast<std::int64_t>(extra)});
}

// Sets mode, colour and font on each call, so nothing left on the canvas by earlier drawing
// matters. The transparent mode lets the cell's fill show behind the letters, so the fill must be
// painted first.
void Text(plat::gfx::Canvas& dc, int x, int y, Rgb colour, const std::string& text) {
  dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  dc.SetTextColor(colour);
  dc.SetFont(ZR2CTL_GetFont(0));
  dc.TextOut(x, y, text);
}

// The pen draws the edge and the brush the inside; Copy is set so that a raster operation left on
// the canvas cannot alter the colours.
void Cell(plat::gfx::Canvas& dc, const Rect& r, Rgb fill, Rgb edge) {
  dc.SetPen(plat::gfx::Pen{plat::gfx::PenStyle::Solid, 1, edge});
  dc.SetBrush(plat::gfx::Brush::Solid(fill));
  dc.SetRasterOp(plat::gfx::RasterOp::Copy);
  dc.Rectangle(r);
}

// Notes the code whatever it is, then paints only on a draw with a canvas. Panel 0 is the label
// column, and row 0 of the other panels is their header. Panel 0 has to be ruled out first,
// because panel - 1 then picks the colour: panel 4 takes entry 3, and a fifth would wrap round to
// entry 0.
int PanelOwner(void*, unsigned code, ZR2CTL_ListItemInfo* i) {
  Note(kPanels, code, i->row, i->panel);
  if (code != ZR2CTL_3D_DRAW || !i->dc) return 1;
  plat::gfx::Canvas& dc = *i->dc;
  const Rect r{i->left, i->top, i->right, i->bottom};
  if (i->panel == 0) {
    Text(dc, r.left + 2, r.top, kLabelText, std::to_string(i->row));
  } else if (i->row == 0) {
    Cell(dc, r, kPanelHeaders[(i->panel - 1) % 4], kCellEdge);
    Text(dc, r.left + 4, r.top + 4, kLabelText, "Panel " + std::to_string(i->panel));
  } else {
    Cell(dc, r, i->row == i->current_row ? kCurrentRow : kPanelRows[(i->panel - 1) % 4], kCellEdge);
    Text(dc, r.left + 4, r.top, kCellText, "P" + std::to_string(i->panel) + " row " + std::to_string(i->row));
  }
  return 1;
}

// What extra means depends on the code. For ZR2CTL_2D_MENU it is the address of the popup menu to
// fill, so that note holds a pointer value and not data to compare.
int RowOwner(void*, unsigned code, ZR2CTL_ListItemInfo* i) {
  Note(kRows, code, i->row, i->extra);
  if (code == ZR2CTL_2D_MENU) {
    reinterpret_cast<ui::PopupMenu*>(i->extra)->Add("Rename", kRenameItem);
    return 1;
  }
  if (code != ZR2CTL_2D_DRAW || !i->dc || i->height <= 0) return 1;
  const Rect r{0, i->y, i->width, i->y + i->height};
  // Row 200 is still a real row; 201 and above is the space after the end, painted without text.
  if (i->row > kRowCount) {
    i->dc->FillRect(r, kPastLastRow);
    return 1;
  }
  i->dc->FillRect(r, i->selected ? kSelectedRow : kRow);
  Text(*i->dc, 4, i->y, i->selected ? kRow : kCellText, "Row " + std::to_string(i->row));
  return 1;
}

// Serves as the callback of the canvas and also of each object that is not inert, so both kinds of
// call end in one list of notes. Calls without a canvas are noted and nothing more.
int GridOwner(ZR2CTL_VgridInfo* i, unsigned code) {
  Note(kCanvas, code, i->object_id, 0);
  if (!i->dc) return 1;
  plat::gfx::Canvas& dc = *i->dc;
  if (code == ZR2CTL_VG_BACKGROUND) {
    dc.FillRect(Rect{i->left, i->top, i->right, i->bottom}, kGridBackground);
    return 1;
  }
  if (code != ZR2CTL_VG_DRAW) return 1;
  const Rect r{i->left, i->top, i->right, i->bottom};
  // The lookup goes by index, while the note above uses object_id. A missing object is drawn like
  // an inert one, and neither gets as far as reading the value.
  const ZR2CTL_VgridObject* o = ZR2CTL_VgridGetObject(i->window, i->index);
  if (!o || o->kind == ZR2CTL_VG_INERT) {
    Cell(dc, r, kGridBackground, kCellEdge);
    return 1;
  }
  const bool toggle = o->kind == ZR2CTL_VG_TOGGLE;
  // The face colour is indexed by kind, so a new kind needs its own entry in kObjectFace.
  Cell(dc, r, toggle && *i->value != 0.0f ? kToggleOn : kObjectFace[o->kind], kCellEdge);
  if (!toggle) {
    // The value as a bar from the bottom.
    const float span = o->maximum - o->minimum;
    // Equal limits would divide by zero, hence the test, and the clamp keeps the bar inside the
    // edge. For top 40, bottom 140 and 0.5 in 0..1, the bar is 0.5 * 98 = 49 high and starts at
    // 140 - 1 - 49 = 90; a full value starts at 41, just under the top edge.
    const float part = span != 0.0f ? std::clamp((*i->value - o->minimum) / span, 0.0f, 1.0f) : 0.0f;
    const int top = r.bottom - 1 - static_cast<int>(part * static_cast<float>(r.Height() - 2));
    dc.FillRect(Rect{r.left + 1, top, r.right - 1, r.bottom - 1}, kValueBar);
  }
  return 1;
}

// Every kind of object on a 600 x 400 canvas; each one's data is its own record.
struct Spec {
  int kind;
  Rect r;
  // Here left and right are not edges: they become the object's left_factor and right_factor.
  float value, min, max, left, right;
};
// Ids are given in this order from 1, so the inert object is 1 and the toggle 4; inserting an
// entry shifts the ids seen in the notes. The last entry lies within the inert object's rectangle.
constexpr Spec kObjects[] = {
    {ZR2CTL_VG_INERT, {300, 200, 580, 380}, 0, 0, 0, 0, 0},
    {ZR2CTL_VG_LINEAR, kLinearObject, 0.5f, 0.0f, 1.0f, 0.01f, 0.001f},
    {ZR2CTL_VG_TIME, kTimeObject, 0.25f, 0.001f, 2.0f, 0.01f, 0.001f},
    {ZR2CTL_VG_TOGGLE, kToggleObject, 0.0f, 0.0f, 1.0f, 0, 0},
    {ZR2CTL_VG_MULTIPLY, kMultiplyObject, 1000.0f, 20.0f, 20000.0f, 1.02f, 1.002f},
    {ZR2CTL_VG_LINEAR, {400, 250, 460, 330}, 0.2f, 0.0f, 1.0f, 0.01f, 0.001f},
};

// Fills one record per control and passes its address as the creation parameter. The records are
// locals, so those addresses are good only until this function returns.
void CreateControls(ui::WindowId w) {
  ZR2CTL_3DListRecord panels;
  panels.parent = w;
  panels.x = kPanelsRect.left;
  panels.y = kPanelsRect.top;
  panels.width = kPanelsRect.Width();
  panels.height = kPanelsRect.Height();
  panels.id = kPanels;
  // 40 rows of 14 under a header of 20 come to 580 pixels, and four panels with their gaps to 4 *
  // 180 + 3 * 12 = 756, both more than the 420 x 280 of kPanelsRect.
  panels.row_count = 40;
  panels.label_width = 24;
  panels.header_height = 20;
  panels.panel_width = 180;
  panels.row_height = 14;
  panels.panel_count = 4;
  panels.panel_offset = 12;
  panels.callback = PanelOwner;

  ZR2CTL_2DListRecord rows;
  rows.parent = w;
  rows.id = kRows;
  rows.options = ZR2CTL_2D_OPTION_SHIFT_RANGE;
  rows.row_count = kRowCount;
  rows.row_height = 16;
  rows.callback = RowOwner;

  ZR2CTL_VgridRecord grid;
  grid.parent = w;
  grid.id = kCanvas;
  grid.callback = GridOwner;
  grid.canvas_width = 600;
  grid.canvas_height = 400;
  // Has to come before the first append, and with the element size, since an append is given only
  // an address.
  ZR2CTL_ArrayInit(&grid.objects, sizeof(ZR2CTL_VgridObject));
  int id = 1;
  for (const Spec& s : kObjects) {
    ZR2CTL_VgridObject o;
    o.id = id++;
    o.kind = s.kind;
    o.left = s.r.left;
    o.top = s.r.top;
    o.right = s.r.right;
    o.bottom = s.r.bottom;
    o.value = s.value;
    o.minimum = s.min;
    o.maximum = s.max;
    o.left_factor = s.left;
    o.right_factor = s.right;
    // Value objects report their changes through their own callback.
    o.callback = s.kind == ZR2CTL_VG_INERT ? nullptr : GridOwner;
    ZR2CTL_ArrayAppend(&grid.objects, &o);
  }

  const auto make = [w](const char* cls, const void* record, Rect r, unsigned id, unsigned style) {
    ui::CreateParams p;
    p.class_name = cls;
    p.style = ui::style::kChild | ui::style::kVisible | ui::style::kTabStop | style;
    p.rect = r;
    p.parent = w;
    p.param = reinterpret_cast<ui::LParam>(record);
    p.id = static_cast<int>(id);
    return ui::CreateWindowFor(ZR2CTL_GetModule(), p);
  };
  make(ZR2CTL_kClass3DList, &panels, kPanelsRect, kPanels, 0);
  make(ZR2CTL_kClass2DList, &rows, kRowsRect, kRows, ui::style::kVScroll);
  make(ZR2CTL_kClassVgrid, &grid, kCanvasRect, kCanvas, ui::style::kHScroll | ui::style::kVScroll);
  ZR2CTL_ArrayFree(&grid.objects);  // left only when the grid was not made
}

// The controls reach their owners through the callbacks in the records, so this window needs no
// message handling of its own.
ui::LResult ListsProc(ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp) {
  return ui::DefaultWindowProc(w, m, wp, lp);
}

}  // namespace
}  // namespace ctldemo

extern "C" __attribute__((visibility("default"))) std::uint32_t CtlDemo_OpenLists(std::uint32_t parent, int x, int y) {
  namespace ui = plat::ui;
  using namespace ctldemo;
  ui::WindowClass c;
  c.name = kListsClass;
  c.proc = ListsProc;
  c.background = kWindowColour;
  ui::RegisterWindowClass(c);  // once; a second time is refused and changes nothing
  const ui::WindowId w = ui::CreateWindow(ui::CreateParams{
      kListsClass, "Lists", ui::style::kChild | ui::style::kVisible, ui::Rect{x, y, x + kListsWidth, y + kListsHeight},
      parent, 0});
  if (w == ui::kNoWindow) return 0;
  // The panel stack takes what the screen shows under it as its background.
  ui::UpdateWindow(w);
  CreateControls(w);
  return w;
}

// As with the main view's notes, the pointer is good only until the next note or clear.
extern "C" __attribute__((visibility("default"))) const CtlDemoListNote* CtlDemo_ListNotes(int* count) {
  if (count) *count = static_cast<int>(ctldemo::Notes().size());
  return ctldemo::Notes().data();
}

extern "C" __attribute__((visibility("default"))) void CtlDemo_ClearListNotes() { ctldemo::Notes().clear(); }
