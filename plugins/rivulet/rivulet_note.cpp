// rivulet's note dialog: sets the selected tap's delay, or every tap's, by a note length
// at the context's tempo. Modal; the Set Note button asks for it through a posted message,
// so that the button has finished with its own click before the loop runs.

#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/framework/zr2ctl_state.h"
#include "plugins/rivulet/rivulet_view.h"

namespace rivulet {

namespace ui = plat::ui;
using plat::gfx::Canvas;
using plat::gfx::Rect;
using namespace layout;

// Note lengths in beats, row by row: plain, triplets, dotted; whole to sixteenth.
constexpr double kNoteBeats[15] = {4, 2, 1, 0.5, 0.25, 8.0 / 3, 4.0 / 3, 2.0 / 3, 1.0 / 3, 1.0 / 6, 6, 3, 1.5, 0.75, 0.375};

// The record of one open dialog. It lives on OpenNoteDialog's stack, and State(o).note and the
// dialog's data only point at it, so neither may be followed after that function returns.
struct NoteDialog {
  FxObject* object = nullptr;  // null once cut loose (the view closed or the object went)
  ZR2CTL_Window window = ui::kNoWindow;
  ui::Point position;
  ui::Size size;
  ui::Point grids[2] = {{kGridLeftX, kGridY}, {kGridRightX, kGridY}};
  ZR2CTL_Window buttons[3] = {ui::kNoWindow, ui::kNoWindow, ui::kNoWindow};
  std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1024, 0);  // the in-memory template
  Context copy;  // the context when the dialog opened
  int grid = -1, cell = -1;  // the inverted cell
};

namespace {

NoteDialog* RecordOf(ZR2CTL_Window d) { return reinterpret_cast<NoteDialog*>(ui::GetDialogData(d)); }

// The context changed under the dialog: block, main view, mini readout, remote flag.
void Changed(FxObject& o) {
  FXPLUG_ParametersChanged(o, 0);
  PushContextToMainView(o);
  FXPLUG_InvalidateMiniMeter(o);
  o.remote_changed = 1;
}

// Grid 0 sets the selected tap; grid 1 spaces the taps at multiples of the note length. At 120 bpm
// a beat is 0.5 s, so cell 3, half a beat, gives 0.25 s, or 0.25, 0.5, 0.75 s and so on along the
// taps. r.object must not be null.
void SetByNote(NoteDialog& r, int grid, int cell) {
  FxObject& o = *r.object;
  const double beat = 60.0 / double(ContextTempo(Stored(o)));
  const double length = beat * kNoteBeats[cell];
  if (grid == 0) {
    fxplug::SetF32(o, ctx::TapDelay(State(o).selected), float(length));
  } else {
    for (int k = 0; k < kTaps; ++k) fxplug::SetF32(o, ctx::TapDelay(k), float((k + 1) * length));
  }
  Changed(o);
}

// Each of the three buttons ends the dialog, with 0 for Cancel and 1 for Ok and Reset All. When
// object is null the context is left alone.
void ButtonCallback(void* user, unsigned code, float) {
  auto* r = static_cast<NoteDialog*>(user);
  if (!r || (code & (ZR2CTL_NOTIFY_TOUCH | ZR2CTL_NOTIFY_RELEASE))) return;
  // The low 12 bits carry the button's id, apart from the notify flags.
  const unsigned id = code & 0xFFF;
  FxObject* o = r->object;
  int result = 1;
  if (o && id == kResetAll) {
    const FxPlugDefinition& d = FXPLUG_Definition();
    std::copy(d.default_context, d.default_context + d.context_size, o->context.begin());
    // The hook runs on the fresh defaults before Changed, so the views are told of the finished
    // context.
    if (d.hooks.default_loaded) d.hooks.default_loaded(*o);
    Changed(*o);
  } else if (o && id == kCancel) {
    // A cell click writes nothing but delays, in grid 1 every tap's, so putting them all back
    // undoes the clicks. Reset All cannot come before a Cancel, as it ends the dialog.
    for (int k = 0; k < kTaps; ++k) fxplug::SetF32(*o, ctx::TapDelay(k), r->copy.F32(ctx::TapDelay(k)));
    Changed(*o);
    result = 0;
  } else if (id == kCancel) {
    result = 0;
  }
  ui::EndDialog(r->window, result);
}

void Paint(ZR2CTL_Window d, const NoteDialog& r) {
  ui::PaintSession ps = ui::BeginPaint(d);
  if (!ps.canvas) return;
  Canvas& dc = *ps.canvas;
  dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  const char* titles[2] = {"Set Note For This Tap", "Set Note For Every Tap"};
  const int left[2] = {0, 202}, title_x[2] = {25, 220};
  for (int i = 0; i < 2; ++i) {
    dc.SetPen(ZR2CTL_GetPen(0));
    dc.SetBrush(ZR2CTL_GetBrush(0));
    dc.Rectangle(Rect{left[i], 0, left[i] + 198 + (i == 0 ? 2 : 0), 22});
    dc.SetBrush(plat::gfx::Brush::Hollow());
    dc.Rectangle(Rect{left[i], 0, left[i] + 198 + (i == 0 ? 2 : 0), 160});
    ZR2CTL_DrawText(dc, 0x90F, title_x[i], 2, titles[i]);
    ZR2CTL_BlitBitmap(dc, r.grids[i].x, r.grids[i].y, ZR2CTL_LibraryBitmap(zr2ctl::kBitmapNotes));
  }
  // Comes after the notes bitmap, which has just painted over the previous inversion. Cell 7 of
  // grid 0 is column 2, row 1, with its corner at 20 + 64 = 84 and 40 + 32 = 72.
  if (r.grid >= 0 && r.cell >= 0) {
    const int x = r.grids[r.grid].x + (r.cell % 5) * kNoteCell, y = r.grids[r.grid].y + (r.cell / 5) * kNoteCell;
    dc.InvertRect(Rect{x, y, x + kNoteCell, y + kNoteCell});
  }
  ui::EndPaint(d);
}

ui::LResult NoteProc(ZR2CTL_Window d, unsigned m, ui::WParam, ui::LParam lp) {
  if (m == ui::msg::kInitDialog) {
    auto* r = reinterpret_cast<NoteDialog*>(lp);
    // lp is the record OpenNoteDialog passed in; kept as dialog data, it is what RecordOf returns
    // for later messages.
    ui::SetDialogData(d, lp);
    r->window = d;
    const struct {
      unsigned id;
      int x, y, image0, image1;
    } buttons[3] = {{kResetAll, 10, 170, bmp::kResetUp, bmp::kResetDown},
                    {kCancel, 200, 170, bmp::kCancelUp, bmp::kCancelDown},
                    {kOk, 300, 170, bmp::kOkUp, bmp::kOkDown}};
    for (int i = 0; i < 3; ++i)
      r->buttons[i] = ZR2CTL_CreateI2p(d, buttons[i].id, buttons[i].x, buttons[i].y, kPush,
                                       FXPLUG_Bitmap(buttons[i].image0), FXPLUG_Bitmap(buttons[i].image1), nullptr,
                                       ButtonCallback, r);
    return 0;
  }
  NoteDialog* r = RecordOf(d);
  if (!r) return 0;
  switch (m) {
    case ui::msg::kEraseBackground: ZR2CTL_BlitTiled(d, ui::WindowCanvas(d), 0, 0, nullptr); return 1;
    case ui::msg::kPaint: Paint(d, *r); return 1;
    case ui::msg::kLButtonDown: {
      const ui::Point p = ui::ParamPoint(lp);
      for (int g = 0; g < 2; ++g) {
        const int cx = p.x - r->grids[g].x, cy = p.y - r->grids[g].y;
        // Negative offsets are refused before the division, which truncates towards zero and would
        // put -5 in column 0. A click at (100, 80) gives cx = 80, cy = 40 and cell 1 x 5 + 2 = 7,
        // two thirds of a beat.
        if (cx < 0 || cy < 0 || cx >= 5 * kNoteCell || cy >= 3 * kNoteCell) continue;
        r->grid = g;
        r->cell = (cy / kNoteCell) * 5 + cx / kNoteCell;
        ui::Invalidate(d, nullptr, false);
        if (r->object) SetByNote(*r, g, r->cell);
        return 1;
      }
      return 1;
    }
    case ui::msg::kClose: ui::EndDialog(d, 0); return 1;
    case ui::msg::kDestroy:
      for (ZR2CTL_Window& b : r->buttons) {
        if (b != ui::kNoWindow && ui::IsWindow(b)) ui::DestroyWindow(b);
        b = ui::kNoWindow;
      }
      r->memory.clear();
      r->memory.shrink_to_fit();
      // Messages that still arrive after this find no record and return 0.
      ui::SetDialogData(d, 0);
      return 0;
    default: return 0;
  }
}

}  // namespace

// Returns the dialog's result, or 0 when there is no view or the dialog was cut loose. An earlier
// dialog of the same object is ended first, since State(o).note holds one record.
int OpenNoteDialog(FxObject& o) {
  EndNoteDialog(o);
  const ZR2CTL_Window view = o.main_view;
  if (view == ui::kNoWindow) return 0;
  NoteDialog r;
  r.object = &o;
  r.copy = Stored(o);
  int frame = 0;
  ZR2CTL_GetFrameMetrics(&frame, nullptr, nullptr);
  r.position = ui::ClientToScreen(view, ui::Point{kNoteX, kNoteY});
  // The frame is added on both sides so that the client area keeps its 400 x 220.
  r.size = ui::Size{kNoteW + 2 * frame, kNoteH + 2 * frame};
  ui::DialogTemplate t;
  t.style = ui::style::kPopup | ui::style::kBorder;
  t.centered = false;
  t.position = r.position;
  t.size = r.size;
  State(o).note = &r;
  const int result = ui::DialogBox(t, view, NoteProc, reinterpret_cast<ui::LParam>(&r));
  // The loop may have closed the view or destroyed the object: touch neither then.
  if (FXPLUG_IsLive(&o) && o.own && State(o).note == &r) State(o).note = nullptr;
  return r.object ? result : 0;
}

// Cuts both links before ending the dialog, so a callback that still runs finds object null and
// OpenNoteDialog returns 0. The record itself is not freed here, as it belongs to that function's
// stack.
void EndNoteDialog(FxObject& o) {
  if (!o.own) return;
  NoteDialog* r = State(o).note;
  if (!r) return;
  State(o).note = nullptr;
  r->object = nullptr;
  if (r->window != ui::kNoWindow && ui::IsWindow(r->window)) ui::EndDialog(r->window, 0);
}

}  // namespace rivulet
