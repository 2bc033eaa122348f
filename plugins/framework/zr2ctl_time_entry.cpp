// The time-entry dialog: one duration s shown in every unit at once. Typing into one field
// rewrites all the others from s; the note picture builds a musical duration; the context
// (tempo, ticks, signature, frame rate, notes) lives in the library's time-entry context.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "plugins/framework/zr2ctl_button.h"
#include "plugins/framework/zr2ctl_draw.h"
#include "plugins/framework/zr2ctl_entry.h"
#include "plugins/framework/zr2ctl_state.h"
#include "plugins/framework/zr2ctl_value.h"
#include "plugins/framework/zr2ctl_window_drag.h"

namespace ui = plat::ui;
using plat::gfx::Point;
using plat::gfx::Rect;

namespace {

// Size of the client area alone; ZR2CTL_EnterTime adds the frame on both sides to get the window
// size.
constexpr int kClientWidth = 544, kClientHeight = 220;
// With five columns the note picture holds three rows, so cells run from 0 to 14, row by row. The
// cell number is also the note number stored in the context and the index into kDialNoteQuarters,
// so the picture and that table must keep the same order.
constexpr int kCell = 32, kNoteColumns = 5;
constexpr Rect kNotes{180, 25, 180 + 5 * kCell, 25 + 3 * kCell};
constexpr Rect kDurationBox{179, 160, 341, 194};
// The position in this array is the row in the denominator list box. Filling the list, selecting
// the current value and reading a choice back all rely on this order.
constexpr int kDenominators[5] = {16, 8, 4, 2, 1};
constexpr float kMetresPerSecond = 330.0f;
// The reciprocal of kMetresPerSecond (1 / 330); both must change together, or a typed distance
// would not show again as the same distance.
constexpr float kSecondsPerMetre = 0.003030303f;
constexpr std::uint32_t kTitleStyle = 0x80000900u, kLabelStyle = 0x80000400u;

struct EditSpec {
  int id;
  Rect rect;
};
// CreateControls builds the fields from this table and IsEditField uses it to route notifications.
// An entry added here also needs a case in Edited, or typing into it changes nothing.
constexpr EditSpec kEdits[] = {
    {ZR2CTL_TIME_SECONDS, {6, 28, 131, 45}},    {ZR2CTL_TIME_MS, {6, 48, 131, 65}},
    {ZR2CTL_TIME_HZ, {6, 68, 131, 85}},         {ZR2CTL_TIME_BPM, {6, 88, 131, 105}},
    {ZR2CTL_TIME_METRES, {6, 108, 131, 125}},   {ZR2CTL_TIME_SAMPLES, {6, 128, 131, 145}},
    {ZR2CTL_TIME_TEMPO, {181, 126, 241, 143}},  {ZR2CTL_TIME_POSITION, {360, 25, 522, 42}},
    {ZR2CTL_TIME_TICKS, {360, 58, 410, 75}},    {ZR2CTL_TIME_FRAMES, {360, 155, 522, 172}},
    {ZR2CTL_TIME_FPS, {455, 185, 522, 202}},
};
// The fields that show the duration itself.
constexpr int kTimeFields[] = {ZR2CTL_TIME_SECONDS, ZR2CTL_TIME_MS,      ZR2CTL_TIME_HZ,
                               ZR2CTL_TIME_BPM,     ZR2CTL_TIME_METRES,  ZR2CTL_TIME_SAMPLES,
                               ZR2CTL_TIME_POSITION, ZR2CTL_TIME_FRAMES};

// Lives on the stack of ZR2CTL_EnterTime and is reached through the dialog data, so the pointer is
// valid only while that call runs its modal dialog.
struct TimeEntry {
  ZR2CTL_Window dialog = ui::kNoWindow;
  // Bits 0-3 choose the text colour of the controls, bits 4-7 their background and bits 8-12 their
  // font.
  std::uint32_t style = 0;
  Dial_tCtx opening;  // put back by Cancel
  float s = 0.0f;     // the duration, seconds
  // True while the dialog itself writes into fields; change notifications that arrive then are not
  // passed to Edited.
  bool rewriting = false;
  bool ended = false;
  float result = ZR2CTL_kTimeCancelled;
  // The note cell held down with the mouse, or -1 when there is none.
  int pressed_cell = -1;
  ZR2CTL_Window capture_before = ui::kNoWindow;
  ZR2CTL_WindowDrag drag;
};

// Null until kInitDialog has stored the pointer, and again after kDestroy has cleared it.
TimeEntry* Entry(ZR2CTL_Window d) { return reinterpret_cast<TimeEntry*>(ui::GetDialogData(d)); }

// Returns a copy: changing it has no effect on the library until it is stored, which is what
// ChangeCtx does.
Dial_tCtx Ctx() { return ZR2CTL_GetDialCtx(); }

// The format must hold exactly one floating-point conversion; text longer than 63 characters is
// cut.
std::string Format(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// A typed number; negative ones read as 0.
float Number(ZR2CTL_Window d, int id) {
  const std::string text = ui::GetDlgItemText(d, id);
  return std::max(0.0f, ZR2CTL_ParseNumber(text.c_str()));
}

// A zero divisor gives 0 instead of infinity, so a time of 0 shows as 0 Hz and typing 0 Hz gives a
// time of 0.
float Reciprocal(float numerator, float x) { return x == 0.0f ? 0.0f : numerator / x; }

// The musical duration in seconds: the notes' quarters at the context's tempo.
float DurationOfNotes(const Dial_tCtx& c) {
  float quarters = 0.0f;
  for (std::uint16_t n : c.notes) {
    // The first empty or unknown entry ends the list; whatever follows it is not counted.
    if (n == Dial_tCtx::kNoNote || n >= Dial_tCtx::kNoteCount) break;
    quarters += kDialNoteQuarters[n];
  }
  // Two quarters at tempo 120 give 2 / 120 * 60 = 1 second.
  return c.tempo == 0.0f ? 0.0f : quarters / c.tempo * 60.0f;
}

// The counterpart of the conversions in Edited, so a unit changed here must change there too. For
// s = 0.5 the fields show 500 ms, 2 Hz, 120 bpm and 165 m, and 24000 samples at a rate of 48000.
std::string TimeText(int id, float s, const Dial_tCtx& c) {
  switch (id) {
    case ZR2CTL_TIME_SECONDS: return Format("%.6f", s);
    case ZR2CTL_TIME_MS: return Format("%.3f", s * 1000.0f);
    case ZR2CTL_TIME_HZ: return Format("%.3f", Reciprocal(1.0f, s));
    case ZR2CTL_TIME_BPM: return Format("%.3f", Reciprocal(60.0f, s));
    case ZR2CTL_TIME_METRES: return Format("%.3f", kMetresPerSecond * s);
    case ZR2CTL_TIME_SAMPLES: return Format("%.0f", ZR2CTL_Round(s * static_cast<float>(c.sample_rate)));
    case ZR2CTL_TIME_POSITION:
      return ZR2CTL_FormatMusicalTime(1000.0f * s, c.tempo, c.ticks_per_quarter, c.numerator, c.denominator);
    case ZR2CTL_TIME_FRAMES: return Format("%.3f", c.fps * s);
    default: return {};
  }
}

void Write(TimeEntry& e, int id, const std::string& text) {
  const ZR2CTL_Window field = ui::GetDlgItem(e.dialog, id);
  if (field == ui::kNoWindow) return;
  // The field's own change notification is not an edit.
  const bool before = std::exchange(e.rewriting, true);
  ui::SetWindowText(field, text);
  // Put back rather than cleared, because kInitDialog keeps the flag set across many writes.
  e.rewriting = before;
}

// Every duration field but `except` from s.
void RewriteTimes(TimeEntry& e, int except = 0) {
  // The field being typed in is left out because reformatting would replace the user's text in
  // mid-entry: "1." in the seconds field would at once become "1.000000".
  const Dial_tCtx c = Ctx();
  for (int id : kTimeFields)
    if (id != except) Write(e, id, TimeText(id, e.s, c));
}

void WriteSettings(TimeEntry& e) {
  const Dial_tCtx c = Ctx();
  Write(e, ZR2CTL_TIME_TEMPO, Format("%.3f", c.tempo));
  char ticks[16];
  std::snprintf(ticks, sizeof ticks, "%04i", c.ticks_per_quarter);
  Write(e, ZR2CTL_TIME_TICKS, ticks);
  Write(e, ZR2CTL_TIME_FPS, Format("%.3f", c.fps));
  // The list runs from 64 down to 1, so a numerator of 4 is row 60.
  ui::ListBoxSetSelection(ui::GetDlgItem(e.dialog, ZR2CTL_TIME_NUMERATOR), 64 - c.numerator);
  // A denominator that is not in the table selects no row.
  for (int i = 0; i < 5; ++i)
    if (kDenominators[i] == c.denominator) ui::ListBoxSetSelection(ui::GetDlgItem(e.dialog, ZR2CTL_TIME_DENOMINATOR), i);
  // The button takes its value as the bits of a float, the same form in which it reports a click
  // to kCommand.
  ZR2CTL_SendCommand(ui::GetDlgItem(e.dialog, ZR2CTL_TIME_REPLACE), ZR2CTL_CMD_SETVALUE,
                     ZR2CTL_FloatBits(c.replace == 1 ? 1.0f : 0.0f));
}

template <class F>
void ChangeCtx(F&& change) {
  // Reads, changes and stores the whole context, so the change takes effect while the dialog is
  // still open; the Cancel button undoes it by storing the opening copy. Copies taken earlier are
  // out of date afterwards and must be read again.
  Dial_tCtx c = Ctx();
  change(c);
  ZR2CTL_StoreDialCtx(c);
}

// A field's text changed by typing.
void Edited(TimeEntry& e, int id) {
  const ZR2CTL_Window d = e.dialog;
  const Dial_tCtx c = Ctx();
  // Only the success of the read matters here, since the cases below parse the field again. NAN as
  // the value for minus infinity makes "-inf" count as no number. The position is exempt because
  // its parser has a default for each missing part.
  float typed = 0.0f;
  // A field holding no number (emptied, or a word) leaves the time as it was.
  if (id != ZR2CTL_TIME_POSITION && !ZR2CTL_ReadTyped(ui::GetDlgItemText(d, id).c_str(), NAN, &typed)) return;
  switch (id) {
    case ZR2CTL_TIME_SECONDS: e.s = Number(d, id); break;
    case ZR2CTL_TIME_MS: e.s = Number(d, id) * 0.001f; break;
    case ZR2CTL_TIME_HZ: e.s = Reciprocal(1.0f, Number(d, id)); break;
    case ZR2CTL_TIME_BPM: e.s = Reciprocal(60.0f, Number(d, id)); break;
    case ZR2CTL_TIME_METRES: e.s = Number(d, id) * kSecondsPerMetre; break;
    case ZR2CTL_TIME_SAMPLES:
      // Rounded first, so the time falls on a whole sample.
      e.s = ZR2CTL_Round(Number(d, id)) / static_cast<float>(c.sample_rate);
      break;
    // 50 frames at 25 frames per second give 2 seconds; a rate of 0 gives 0.
    case ZR2CTL_TIME_FRAMES: e.s = Reciprocal(Number(d, id), c.fps); break;
    case ZR2CTL_TIME_POSITION: {
      const std::string text = ui::GetDlgItemText(d, id);
      // The parser returns milliseconds. At tempo 120 in 4/4, "2 / 1 / 0" is four quarters, 2000
      // ms, so s becomes 2.
      e.s = ZR2CTL_ParseMusicalTime(text.c_str(), c.tempo, c.ticks_per_quarter, c.numerator, c.denominator) *
            0.001f;
      break;
    }
    case ZR2CTL_TIME_TEMPO: {
      // The limits apply to the stored tempo, not to the text: while "120" is typed, "1" and "12"
      // both store 20 and the field stays as typed.
      const float tempo = std::clamp(Number(d, id), 20.0f, 400.0f);
      ChangeCtx([&](Dial_tCtx& x) { x.tempo = tempo; });
      // A new tempo makes the notes the source of the time, so a duration typed before is
      // replaced. The context is read again because c still holds the old tempo.
      e.s = DurationOfNotes(Ctx());
      RewriteTimes(e);
      return;
    }
    case ZR2CTL_TIME_TICKS: {
      // At least one tick per quarter is kept. The duration stays as it is; only its spelling as a
      // position changes.
      const int ticks = static_cast<int>(std::clamp(Number(d, id), 1.0f, 99999.0f));
      ChangeCtx([&](Dial_tCtx& x) { x.ticks_per_quarter = ticks; });
      Write(e, ZR2CTL_TIME_POSITION, TimeText(ZR2CTL_TIME_POSITION, e.s, Ctx()));
      return;
    }
    case ZR2CTL_TIME_FPS: {
      // The duration is kept and only the frame count is recalculated. A rate of 0 is accepted and
      // shows as frame 0.
      const float fps = Number(d, id);
      ChangeCtx([&](Dial_tCtx& x) { x.fps = fps; });
      Write(e, ZR2CTL_TIME_FRAMES, TimeText(ZR2CTL_TIME_FRAMES, e.s, Ctx()));
      return;
    }
    default: return;
  }
  RewriteTimes(e, id);
}

void SignatureChosen(TimeEntry& e, int id) {
  // A new signature changes how s is written as a position, not s itself. Row 61 of the numerators
  // means 64 - 61 = 3.
  const int index = ui::ListBoxSelection(ui::GetDlgItem(e.dialog, id));
  if (index < 0) return;
  if (id == ZR2CTL_TIME_NUMERATOR) ChangeCtx([&](Dial_tCtx& x) { x.numerator = 64 - index; });
  else if (index < 5) ChangeCtx([&](Dial_tCtx& x) { x.denominator = kDenominators[index]; });
  Write(e, ZR2CTL_TIME_POSITION, TimeText(ZR2CTL_TIME_POSITION, e.s, Ctx()));
}

void End(TimeEntry& e, float result) {
  // The first result wins: a later close or button message can neither change it nor end the
  // dialog twice.
  if (e.ended) return;
  e.ended = true;
  e.result = result;
  ui::EndDialog(e.dialog, 0);
}

// ---- The note picture and the duration box ----

Rect CellRect(int cell) {
  // Client coordinates. Cell 7 is column 2 of row 1, so its corner is x = 180 + 64 = 244, y = 25 +
  // 32 = 57.
  const int x = kNotes.left + (cell % kNoteColumns) * kCell, y = kNotes.top + (cell / kNoteColumns) * kCell;
  return Rect{x, y, x + kCell, y + kCell};
}

int CellAt(Point p) {
  // The edges of the picture do not count as cells. Inside it this is the inverse of CellRect:
  // (250, 60) lies 70 right and 35 down, giving row 1, column 2 and cell 7.
  if (!(p.x > kNotes.left && p.x < kNotes.right && p.y > kNotes.top && p.y < kNotes.bottom)) return -1;
  return ((p.y - kNotes.top) / kCell) * kNoteColumns + (p.x - kNotes.left) / kCell;
}

void DrawDuration(plat::gfx::Canvas& dc, const Dial_tCtx& c) {
  ZR2CTL_DrawFrame(dc, 0x00, kDurationBox.left, kDurationBox.top, kDurationBox.right, kDurationBox.bottom);
  ZR2CTL_DrawBorder(dc, 0x8000009Fu, kDurationBox.left, kDurationBox.top, kDurationBox.right, kDurationBox.bottom);
  const ZR2CTL_Bitmap notes = ZR2CTL_LibraryBitmap(zr2ctl::kBitmapNotes);
  int x = kDurationBox.left + 2;
  const int y = kDurationBox.top + 2;
  for (int i = 0; i < Dial_tCtx::kMaxNotes; ++i, x += 30) {
    const std::uint16_t n = c.notes[static_cast<std::size_t>(i)];
    if (n == Dial_tCtx::kNoNote || n >= Dial_tCtx::kNoteCount) break;
    // Shifted from the dialog's coordinates to those of the picture itself. The blit then skips
    // one pixel on each side of the 32-pixel cell: cell 7 is copied from (65, 33), 30 by 30.
    const Rect cell = CellRect(n).Offset(-kNotes.left, -kNotes.top);
    ZR2CTL_BlitPart(dc, notes, x, y, cell.left + 1, cell.top + 1, 30, 30);
    dc.InvertRect(Rect{x, y, x + 30, y + 30});
    if (i > 0) {  // a tie from the previous note
      // Restores the pen at the end of each pass, so the tie's pen does not leak into later
      // drawing.
      zr2ctl::SavedCanvas saved(dc);
      dc.SetPen(ZR2CTL_GetPen(15));
      const Point tie[] = {{x - 18, y + 25}, {x - 15, y + 28}, {x - 9, y + 29}, {x - 3, y + 28}, {x, y + 25}};
      dc.Polyline(tie);
    }
  }
}

void Paint(ZR2CTL_Window d, const TimeEntry& e) {
  ui::PaintSession ps = ui::BeginPaint(d);
  if (!ps.canvas) return;
  plat::gfx::Canvas& dc = *ps.canvas;
  const Dial_tCtx c = Ctx();
  ZR2CTL_DrawText(dc, kTitleStyle, 5, 2, "Enter Time");
  // Same order and 20-pixel spacing as the first six entries of kEdits; moving those fields means
  // moving these labels.
  const char* units[] = {"(s)", "(ms)", "(Hz)", "(bpm)", "(m)", "(smp)"};
  for (int i = 0; i < 6; ++i) ZR2CTL_DrawText(dc, kLabelStyle, 135, 30 + 20 * i, units[i]);
  char rate[48];
  std::snprintf(rate, sizeof rate, "Freq. Sample : %iHz", c.sample_rate);
  ZR2CTL_DrawText(dc, kLabelStyle, 8, 149, rate);
  ZR2CTL_DrawText(dc, kTitleStyle, 180, 2, "Enter Musical Time");
  ZR2CTL_BlitBitmap(dc, kNotes.left, kNotes.top, ZR2CTL_LibraryBitmap(zr2ctl::kBitmapNotes));
  // A repaint while the mouse is down must show the cell inverted again, because NoteReleased
  // inverts it once more to restore it.
  if (e.pressed_cell >= 0) dc.InvertRect(CellRect(e.pressed_cell));
  ZR2CTL_DrawText(dc, kLabelStyle, 247, 127, "Tempo");
  ZR2CTL_DrawText(dc, kLabelStyle, 245, 144, "Replace mode");
  ZR2CTL_DrawLine(dc, static_cast<std::int32_t>(0x80000000u), 315, 152, 327, 152);
  ZR2CTL_DrawLine(dc, static_cast<std::int32_t>(0x80000000u), 327, 152, 327, 144);
  ZR2CTL_DrawText(dc, kLabelStyle, 179, 196, "Musical duration.");
  DrawDuration(dc, c);
  ZR2CTL_DrawText(dc, kTitleStyle, 360, 2, "Enter Musical Position");
  ZR2CTL_DrawText(dc, kLabelStyle, 362, 44, "tic");
  ZR2CTL_DrawText(dc, kLabelStyle, 421, 44, "Time Signature");
  ZR2CTL_DrawText(dc, kTitleStyle, 360, 130, "Enter Video Frame");
  ZR2CTL_DrawText(dc, kLabelStyle, 360, 187, "Frame per second");
  const auto shadowed = static_cast<std::int32_t>(0x80000000u);
  ZR2CTL_DrawLine(dc, shadowed, 170, 2, 170, 212);
  ZR2CTL_DrawLine(dc, shadowed, 352, 2, 352, 212);
  ZR2CTL_DrawLine(dc, shadowed, 360, 125, 523, 125);
  ui::EndPaint(d);
}

void NotePressed(TimeEntry& e, int cell) {
  e.pressed_cell = cell;
  // Inverting twice restores the picture, so each press needs exactly one matching NoteReleased.
  ui::WindowCanvas(e.dialog).InvertRect(CellRect(cell));
  // The capture brings in the release even when the mouse has left the dialog, so the press cannot
  // stay stuck.
  e.capture_before = ui::SetCapture(e.dialog);
  // If the dialog already held the capture there is nobody to hand it back to.
  if (e.capture_before == e.dialog) e.capture_before = ui::kNoWindow;
}

// The release of a note press: over the same cell the note is taken.
void NoteReleased(TimeEntry& e, Point p, bool cancelled) {
  // Call only while a cell is pressed. The field is cleared first, so a repaint from here on draws
  // the cell plain; the local copy serves the rest.
  const int cell = e.pressed_cell;
  e.pressed_cell = -1;
  ui::WindowCanvas(e.dialog).InvertRect(CellRect(cell));
  if (ui::GetCapture() == e.dialog) ui::ReleaseCapture();
  // The earlier owner gets the capture back only if its window still exists.
  if (e.capture_before != ui::kNoWindow && ui::IsWindow(e.capture_before)) ui::SetCapture(e.capture_before);
  e.capture_before = ui::kNoWindow;
  if (cancelled || CellAt(p) != cell) return;
  ChangeCtx([&](Dial_tCtx& c) {
    int count = 0;
    while (count < Dial_tCtx::kMaxNotes && c.notes[static_cast<std::size_t>(count)] != Dial_tCtx::kNoNote) ++count;
    // In replace mode, or when the list is full, the new note starts a fresh list. This also keeps
    // count below kMaxNotes for the write below, and the filled rest marks where the list ends.
    if (c.replace == 1 || count >= Dial_tCtx::kMaxNotes) {
      c.notes.fill(Dial_tCtx::kNoNote);
      count = 0;
    }
    c.notes[static_cast<std::size_t>(count)] = static_cast<std::uint16_t>(cell);
  });
  const Rect box = kDurationBox;
  ui::Invalidate(e.dialog, &box, false);
  // The notes now define the time and override any duration typed before.
  e.s = DurationOfNotes(Ctx());
  RewriteTimes(e);
}

// ---- Controls ----

ZR2CTL_Window Child(ZR2CTL_Window d, const char* cls, int id, const Rect& r, unsigned style, const char* text = "") {
  ui::CreateParams p;
  p.class_name = cls;
  p.text = text;
  p.style = ui::style::kChild | ui::style::kVisible | style;
  p.rect = r;
  p.parent = d;
  p.id = id;
  return ui::CreateWindowFor(ZR2CTL_GetModule(), p);
}

void CreateControls(TimeEntry& e) {
  const ZR2CTL_Window d = e.dialog;
  const plat::gfx::Font& font = ZR2CTL_GetFont((e.style >> 8) & 0x1F);
  // With bit 0 of the edit options set, the tempo is shown as static text under the same id, so
  // the user can read it but not type into it.
  const bool tempo_fixed = (ZR2CTL_GetOptions().edit_options & 1) != 0;
  for (const EditSpec& f : kEdits) {
    ZR2CTL_Window w;
    if (f.id == ZR2CTL_TIME_TEMPO && tempo_fixed) {
      w = Child(d, ui::kStaticClass, f.id, f.rect, ui::style::kStaticEdge);
    } else {
      w = Child(d, ui::kEditClass, f.id, f.rect, ui::style::kStaticEdge | ui::style::kTabStop);
      ui::EditSetMargins(w, 2, 2);
    }
    ui::SetControlFont(w, font);
  }
  const unsigned list = ui::style::kTabStop | ui::style::kVScroll | ui::control_style::kListBoxNotify;
  ZR2CTL_Window numerators = Child(d, ui::kListBoxClass, ZR2CTL_TIME_NUMERATOR, Rect{420, 58, 470, 118}, list);
  // The descending order is what the "64 - value" arithmetic in WriteSettings and SignatureChosen
  // depends on.
  for (int n = 64; n >= 1; --n) ui::ListBoxAddString(numerators, std::to_string(n));
  ZR2CTL_Window denominators = Child(d, ui::kListBoxClass, ZR2CTL_TIME_DENOMINATOR, Rect{475, 58, 525, 118}, list);
  for (int n : kDenominators) ui::ListBoxAddString(denominators, std::to_string(n));
  ZR2CTL_CreateButton(d, ZR2CTL_TIME_REPLACE, 315, 126, 0);
  Child(d, ui::kButtonClass, ui::kIdOk, Rect{5, 185, 75, 210}, ui::style::kTabStop | ui::control_style::kDefPushButton, "OK");
  Child(d, ui::kButtonClass, ui::kIdCancel, Rect{80, 185, 150, 210}, ui::style::kTabStop, "Cancel");
  ZR2CTL_Window apply = Child(d, ui::kButtonClass, ZR2CTL_TIME_APPLY, Rect{275, 197, 342, 212}, ui::style::kTabStop, "Apply");
  ui::SetControlFont(apply, ZR2CTL_GetFont(5));
}

// Looks only at the id, so the tempo passes even when it was created as static text.
bool IsEditField(int id) {
  for (const EditSpec& f : kEdits)
    if (f.id == id) return true;
  return false;
}

ui::LResult TimeEntryProc(ZR2CTL_Window d, unsigned m, ui::WParam wp, ui::LParam lp) {
  if (m == ui::msg::kInitDialog) {
    auto* e = reinterpret_cast<TimeEntry*>(lp);
    // Must come first: until the data is set, Entry returns null and the other messages are
    // ignored.
    ui::SetDialogData(d, lp);
    e->dialog = d;
    ZR2CTL_WindowDragInit(&e->drag, d);
    zr2ctl::Lib().time_entry = d;
    // Held while the fields are created and filled. Otherwise their change notifications would
    // parse the displayed text back into s and lose digits: 0.3333333 would return as 0.333333.
    e->rewriting = true;
    CreateControls(*e);
    WriteSettings(*e);
    RewriteTimes(*e);
    e->rewriting = false;
    ZR2CTL_Window first = ui::GetDlgItem(d, static_cast<int>(Ctx().focus_id & 0xFFFF));
    // The last focused field is used again unless it is missing, is not one of the table's fields
    // or is the tempo as static text; the seconds field then takes its place.
    if (first == ui::kNoWindow || !IsEditField(static_cast<int>(Ctx().focus_id & 0xFFFF)) ||
        ui::GetClassName(first) != ui::kEditClass)
      first = ui::GetDlgItem(d, ZR2CTL_TIME_SECONDS);
    ui::SetFocus(first);
    ui::EditSetSelection(first, 0, -1);
    return 0;
  }
  TimeEntry* e = Entry(d);
  if (!e) return 0;
  switch (m) {
    case ui::msg::kEraseBackground:
      ZR2CTL_BlitTiled(d, ui::WindowCanvas(d), 0, 0, nullptr);
      return 1;
    case ui::msg::kPaint: Paint(d, *e); return 1;
    case ui::msg::kCtlColorEdit:
    case ui::msg::kCtlColorStatic: {
      auto* c = reinterpret_cast<ui::ControlColors*>(wp);
      c->text = ZR2CTL_GetColor(e->style & 0xF);
      c->background = ZR2CTL_GetColor((e->style >> 4) & 0xF);
      return 1;
    }
    case ui::msg::kCommand: {
      const int id = ui::CommandId(wp), code = ui::CommandCode(wp);
      if (id == ZR2CTL_TIME_REPLACE) {
        // The button passes its new state in lp as the bits of a float; anything but 0 means on.
        const bool on = ZR2CTL_BitsFloat(static_cast<std::uint64_t>(lp)) != 0.0f;
        ChangeCtx([&](Dial_tCtx& c) { c.replace = on ? 1 : 0; });
      } else if (IsEditField(id)) {
        // Remembered in the context, so the next dialog opens with the same field focused.
        if (code == ui::notify::kEditSetFocus) ChangeCtx([&](Dial_tCtx& c) { c.focus_id = static_cast<std::uint32_t>(id); });
        else if (code == ui::notify::kEditChange && !e->rewriting) Edited(*e, id);
      } else if (id == ZR2CTL_TIME_NUMERATOR || id == ZR2CTL_TIME_DENOMINATOR) {
        if (code == ui::notify::kListBoxSelChange) SignatureChosen(*e, id);
      } else if (code == 0 && id == ZR2CTL_TIME_APPLY) {
        // Takes the notes' duration as the time without closing the dialog, for instance after a
        // time typed by hand.
        e->s = DurationOfNotes(Ctx());
        RewriteTimes(*e);
      } else if (code == 0 && id == ui::kIdOk) {
        // Changes to the context are already stored, so only the duration is left to hand back.
        End(*e, e->s);
      } else if (code == 0 && id == ui::kIdCancel) {
        // Undoes every context change made since the dialog opened, including the notes and the
        // remembered focus.
        ZR2CTL_StoreDialCtx(e->opening);
        End(*e, ZR2CTL_kTimeCancelled);
      }
      return 1;
    }
    case ui::msg::kClose: End(*e, ZR2CTL_kTimeCancelled); return 1;
    case ui::msg::kLButtonDown: {
      const Point p = ui::ParamPoint(lp);
      // A press on the picture takes a note and one in the duration box does nothing; elsewhere on
      // the dialog's surface it starts moving the window.
      if (const int cell = CellAt(p); cell >= 0) NotePressed(*e, cell);
      else if (!kDurationBox.Contains(p)) ZR2CTL_WindowDragStart(&e->drag, p.x, p.y);
      return 1;
    }
    case ui::msg::kMouseMove: {
      const Point p = ui::ParamPoint(lp);
      ZR2CTL_WindowDragMove(&e->drag, p.x, p.y);
      return 1;
    }
    case ui::msg::kLButtonUp:
    case ui::msg::kCancelMode: {
      // kCancelMode carries no mouse position, so the cursor's is used; a pressed note is then
      // released without being taken.
      const Point p = m == ui::msg::kLButtonUp ? ui::ParamPoint(lp) : ui::ScreenToClient(d, ui::GetCursorPos());
      if (e->pressed_cell >= 0) NoteReleased(*e, p, m == ui::msg::kCancelMode);
      if (ZR2CTL_WindowDragIsDragging(&e->drag)) ZR2CTL_WindowDragEnd(&e->drag, p.x, p.y);
      return 1;
    }
    case ui::msg::kDestroy:
      // Another dialog may have registered itself by now, and its entry must not be wiped.
      if (zr2ctl::Lib().time_entry == d) zr2ctl::Lib().time_entry = ui::kNoWindow;
      // The TimeEntry belongs to ZR2CTL_EnterTime's stack, so no later message may reach it.
      ui::SetDialogData(d, 0);
      return 0;
    default: return 0;
  }
}

}  // namespace

ZR2CTL_Window ZR2CTL_EnterTimeWindow() {
  // The stored handle is checked, so one whose window is gone counts as no window.
  const ZR2CTL_Window w = zr2ctl::Lib().time_entry;
  return ui::IsWindow(w) ? w : ui::kNoWindow;
}

float ZR2CTL_EnterTime(ZR2CTL_Window parent, std::uint32_t text_style, int x, int y, float seconds) {
  // The library records one time-entry dialog at a time, so an open one is asked to close, and
  // ends as cancelled, before the next starts.
  if (ZR2CTL_Window open = ZR2CTL_EnterTimeWindow()) ui::SendMessage(open, ui::msg::kClose);
  int frame = 0;
  ZR2CTL_GetFrameMetrics(&frame, nullptr, nullptr);
  TimeEntry e;
  e.style = text_style;
  e.opening = ZR2CTL_GetDialCtx();
  e.s = seconds;
  ui::DialogTemplate t;
  t.style = ui::style::kPopup | ui::style::kBorder;
  t.centered = false;
  t.position = Point{x, y};
  t.size = plat::gfx::Size{kClientWidth + 2 * frame, kClientHeight + 2 * frame};
  // The call is modal, which is why a pointer to the local e can be passed. kInitDialog receives
  // it as lp.
  ui::DialogBox(t, parent, TimeEntryProc, reinterpret_cast<ui::LParam>(&e));
  // If the dialog never ran or ended without End, the caller gets the cancelled value rather than
  // a time.
  return e.ended ? e.result : ZR2CTL_kTimeCancelled;
}
