// tetrion's main view: its controls, the 31 value fields (drag, double click, typed entry,
// console-mode clicks), the band pointers, the readouts and the link mode field.

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/window.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/tetrion/tetrion_view.h"

namespace tetrion {

namespace {

namespace ui = plat::ui;
namespace tf = plat::gfx::text_flags;
using plat::gfx::Canvas;
using plat::gfx::Rect;
using plat::gfx::Rgb;
using namespace layout;

const Rgb kOrange{255, 160, 40};
const plat::gfx::Pen kOrangePen{plat::gfx::PenStyle::Solid, 1, kOrange};

constexpr unsigned kSingleCentred = tf::kCenter | tf::kVCenter | tf::kSingleLine;

// Copies the piece of the main bitmap that lies under the control, so the text seems to stand on
// the view itself. x and y must be the position the control was created at.
void EraseWithMain(ZR2CTL_Window w, int x, int y) {
  const ui::Rect r = ui::GetClientRect(w);
  ZR2CTL_BlitPart(ui::WindowCanvas(w), FXPLUG_Bitmap(bmp::kMain), 0, 0, x, y, r.Width(), r.Height());
}

// A typed number, or nothing (empty, abandoned, or the view or object gone meanwhile).
bool TypedNumber(FxObject& o, ZR2CTL_Window w, const std::string& start, float& out) {
  // The entry box opens 22 pixels below the top of the control, in screen coordinates.
  const ui::Point at = ui::ClientToScreen(w, ui::Point{0, 22});
  const std::string typed = ZR2CTL_EditText(w, 2016, at.x, at.y, 100, 20, start.c_str());
  // The object and the window are tested after the entry, before either is used again. On false a
  // caller must return without touching them.
  if (typed.empty() || !FXPLUG_IsLive(&o) || !ui::IsWindow(w)) return false;
  return ZR2CTL_ReadTyped(typed.c_str(), NAN, &out);
}

// st.current counts from 1 so that 0 can mean none. The field that was current is repainted as
// well as the new one, since both change colour.
void SetCurrent(FxObject& o, int index) {
  ViewState& st = State(o);
  if (st.current == index + 1) return;
  if (st.current > 0) FXPLUG_InvalidateIf(st.fields[std::size_t(st.current - 1)], true);
  st.current = index + 1;
  FXPLUG_InvalidateIf(st.fields[std::size_t(index)], true);
}

void StartDrag(FxObject& o, ZR2CTL_Window w, int y) {
  ViewState& st = State(o);
  // The capture is taken before dragging is set: if the change reaches another field or pointer of
  // this object, its kCaptureChanged handler clears the shared flag, which would end the new drag
  // at once.
  st.previous_capture = ui::SetCapture(w);
  st.dragging = true;
  st.last_y = y;
}

// The pixels moved down since the last event of the drag, 0 when not dragging.
int DragStep(FxObject& o, ZR2CTL_Window w, int y) {
  ViewState& st = State(o);
  // One drag state serves all fields and pointers, so the window must also hold the capture before
  // a move counts.
  if (!st.dragging || ui::GetCapture() != w) return 0;
  const int dy = y - st.last_y;
  // Moved on at each event, so a step covers new pixels only. Pixels spent beyond a limit are not
  // saved up, and turning back takes effect at once.
  st.last_y = y;
  return dy;
}

// The capture goes back to the window that had it before the drag.
void EndDrag(FxObject& o, ZR2CTL_Window w) {
  ViewState& st = State(o);
  if (!st.dragging) return;
  // Cleared before the release, so the drag is already over when a capture message comes of it.
  st.dragging = false;
  if (ui::GetCapture() == w) ui::ReleaseCapture();
  // The earlier window may have been destroyed during the drag, or be this one; in both cases
  // nothing is handed back.
  if (st.previous_capture != ui::kNoWindow && st.previous_capture != w && ui::IsWindow(st.previous_capture))
    ui::SetCapture(st.previous_capture);
  st.previous_capture = ui::kNoWindow;
}

// ---- Value fields ----

void PaintField(FxObject& o, Canvas& dc, int index) {
  const Settings s = Copy(o);
  const ValueField& f = kValueFields[std::size_t(index)];
  Rgb colour = State(o).current == index + 1 ? kOrange : plat::gfx::kWhite;
  // Comes after the choice of orange or white, so a crossover out of use is drawn in its own
  // colour even when it is the current field.
  if (index < 3 && CrossoverInactive(s, index)) colour = ZR2CTL_GetColor(12);
  dc.SetFont(ZR2CTL_GetFont(4));
  dc.SetTextColor(colour);
  dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  // Indented fields keep their first 70 pixels for the bar drawn below and set their text
  // left-aligned after it; the others centre it over the full width.
  Rect r{f.indent ? 70 : 0, 0, f.w, f.h};
  dc.DrawText(r, FieldText(s, index, o.sample_rate),
              (f.indent ? 0u : tf::kCenter) | tf::kVCenter | tf::kSingleLine | tf::kNoPrefix);
  if (!f.indent) return;
  // The bar is a line from x 4 to the value's place p, closed by a short upright stroke there.
  const int p = FieldBarX(index, FieldValue(s, index));
  dc.SetPen(kOrangePen);
  dc.MoveTo(4, 7);
  dc.LineTo(p, 7);
  dc.MoveTo(p, 5);
  dc.LineTo(p, 10);
}

// Steps may be negative or many at once. The result is held within the field's limits, so a long
// drag stops at the end of the range.
void StepField(FxObject& o, int index, float steps) {
  const Settings s = Copy(o);
  const float x = FieldValue(s, index);
  ChangeField(o, index, Limit(x + steps * kValueFields[std::size_t(index)].step, FieldLimits(s, index)));
}

// A typed number within the field's limits; a crossover is typed as a frequency.
void TypeField(FxObject& o, ZR2CTL_Window w, int index) {
  float v = 0.0f;
  if (!TypedNumber(o, w, FieldText(Copy(o), index, o.sample_rate), v)) return;
  // The first three fields hold a divisor of the sample rate and not a frequency, so the entry is
  // converted before it meets the limits, which are in the field's own unit.
  if (index < 3) v = DivisorOfFrequency(v, o.sample_rate);
  // The settings are read again, because they may have changed while the entry box was open.
  const Limits l = FieldLimits(Copy(o), index);
  // A number outside the limits is dropped and the old value stays, unlike a step, which is cut to
  // the limit. NaN fails both comparisons and is dropped too.
  if (v >= l.lo && v <= l.hi) ChangeField(o, index, v);
}

// In console mode left and right clicks step the value down and up, and control with either opens
// the typed entry. Otherwise the left button drags, a double click restores the default and the
// right button opens the entry.
ui::LResult FieldProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  auto* o = static_cast<FxObject*>(user);
  const int index = static_cast<int>(ZR2CTL_GetControlId(w));
  // The control id is the field's index, given in CreateMainControls. It is tested before it is
  // used on kValueFields.
  if (!o || index >= kFields) return ui::DefaultWindowProc(w, m, wp, lp);
  const ValueField& f = kValueFields[std::size_t(index)];
  const bool console = ZR2CTL_GetConsoleMode() != 0;
  const bool ctrl = (wp & ui::mouse_flags::kControl) != 0;
  switch (m) {
    case ui::msg::kEraseBackground: EraseWithMain(w, f.x, f.y); return 1;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas) PaintField(*o, *ps.canvas, index);
      ui::EndPaint(w);
      return 0;
    }
    case ui::msg::kLButtonDown:
      if (!console) {
        StartDrag(*o, w, ui::ParamPoint(lp).y);
        SetCurrent(*o, index);
      } else if (ctrl) {
        TypeField(*o, w, index);
      } else {
        StepField(*o, index, -1.0f);
      }
      return 0;
    case ui::msg::kMouseMove: {
      const int dy = DragStep(*o, w, ui::ParamPoint(lp).y);
      // y grows downwards, so the sign is turned to make an upward drag raise the value: from y
      // 100 to 97 dy is -3, which is three steps up.
      if (dy != 0) StepField(*o, index, -static_cast<float>(dy));
      return 0;
    }
    case ui::msg::kLButtonUp: EndDrag(*o, w); return 0;
    // Another window has taken the capture, so the drag just ends. With dragging cleared, a later
    // button-up does nothing in EndDrag and does not take the capture away again.
    case ui::msg::kCaptureChanged: State(*o).dragging = false; return 0;
    case ui::msg::kLButtonDblClk:
      if (!console) {
        // The default is read from the definition's context through ComputingCopy, as the live
        // settings are, then cut to the limits that hold for the present settings.
        const Settings d = ComputingCopy(fxplug::Load<Context>(FXPLUG_Definition().default_context));
        const float x = index < 3 ? d.divisor[index] : FieldValue(d, index);
        ChangeField(*o, index, Limit(x, FieldLimits(Copy(*o), index)));
      }
      return 0;
    case ui::msg::kRButtonDown:
    case ui::msg::kRButtonDblClk:
      if (!console || ctrl) {
        // Only the first press opens the entry box; the double-click message of the same button is
        // ignored here. In console mode it counts as one more step, so quick clicks are not lost.
        if (m == ui::msg::kRButtonDown) TypeField(*o, w, index);
      } else {
        StepField(*o, index, 1.0f);
      }
      return 0;
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

// ---- Band pointers ----

ui::LResult PointerProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  auto* o = static_cast<FxObject*>(user);
  const int id = static_cast<int>(ZR2CTL_GetControlId(w));
  if (!o || id >= 8) return ui::DefaultWindowProc(w, m, wp, lp);
  // Ids come in pairs, threshold then limit, from band 0: id 5 is the limit of band 2.
  const int b = id / 2;
  const bool threshold = id % 2 == 0;
  const int field = FieldOf(threshold ? FieldKind::Threshold : FieldKind::Limit, b);
  switch (m) {
    case ui::msg::kEraseBackground: EraseWithMain(w, kPointerX[id], kPointerY); return 1;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas) {
        const Settings s = Copy(*o);
        const bool inactive = PointerInactive(s, b);
        const bool on = s.band[b].flags & (threshold ? flag::kCompressor : flag::kLimiter);
        Canvas& dc = *ps.canvas;
        dc.SetPen(inactive ? ZR2CTL_GetPen(11) : kOrangePen);
        // An empty triangle means the band's compressor or limiter is off; a filled one takes the
        // plain colour when the pointer is inactive, orange otherwise.
        dc.SetBrush(!on ? plat::gfx::Brush::Hollow() : inactive ? ZR2CTL_GetBrush(10) : plat::gfx::Brush::Solid(kOrange));
        const int y = PointerRow(threshold ? s.band[b].threshold : s.band[b].limit, threshold);
        // The threshold triangle has its tip at the right edge and the limit triangle at the left,
        // with the tip on the value's row.
        if (threshold) ZR2CTL_DrawTriangle(dc, 19, y, 12, y - 7, 12, y + 7);
        else ZR2CTL_DrawTriangle(dc, 0, y, 7, y - 7, 7, y + 7);
      }
      ui::EndPaint(w);
      return 0;
    }
    case ui::msg::kLButtonDown: StartDrag(*o, w, ui::ParamPoint(lp).y); return 0;
    case ui::msg::kMouseMove: {
      const int dy = DragStep(*o, w, ui::ParamPoint(lp).y);
      if (dy == 0) return 0;
      const Settings s = Copy(*o);
      // Moving up gives a negative dy and so raises the value, by kPointerDbPerPixel for each
      // pixel. ChangeField then carries it to linked bands and repaints the pointers.
      const float v = FieldValue(s, field) - static_cast<float>(dy) * kPointerDbPerPixel;
      ChangeField(*o, field, Limit(v, FieldLimits(s, field)));
      return 0;
    }
    case ui::msg::kLButtonUp: EndDrag(*o, w); return 0;
    case ui::msg::kCaptureChanged: State(*o).dragging = false; return 0;
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

// ---- Readouts ----

void PaintText(ZR2CTL_Window w, const std::string& text, int right_inset = 0) {
  // BeginPaint and EndPaint are paired even without a canvas; only the drawing depends on it.
  ui::PaintSession ps = ui::BeginPaint(w);
  if (ps.canvas) {
    ui::Rect r = ui::GetClientRect(w);
    // The text is centred in what is left, so an inset of 5 moves it about 2.5 pixels to the left.
    r.right -= right_inset;
    FXPLUG_DrawTextIn(*ps.canvas, r, 5, 0, text, kSingleCentred);
  }
  ui::EndPaint(w);
}

// Used both for painting and as the starting text of the typed entry, so the user edits just what
// was shown.
std::string OutputText(const FxObject& o) { return FXPLUG_Format("%0.1f db", Copy(o).output_gain); }

ui::LResult OutputReadoutProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  auto* o = static_cast<FxObject*>(user);
  if (!o) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kEraseBackground: EraseWithMain(w, kOutputReadoutX, kOutputReadoutY); return 1;
    case ui::msg::kPaint: PaintText(w, OutputText(*o)); return 0;
    case ui::msg::kLButtonDown: {
      float v = 0.0f;
      // Written as a negated range so that NaN is refused as well. TypedNumber stands first, and
      // the return leaves o unused when the object may be gone.
      if (!TypedNumber(*o, w, OutputText(*o), v) || !(v >= -24.0f && v <= 24.0f)) return 0;
      fxplug::SetF32(*o, ctx::kOutputGain, v);
      FXPLUG_ParametersChanged(*o, 0);
      ui::Invalidate(w, nullptr, true);
      // The entry bypasses the slider, so the slider is set to the new value by hand.
      FXPLUG_SetControl(State(*o).output, v);
      o->remote_changed = 1;
      return 0;
    }
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

std::string GainText(const FxObject& o, int b) { return FXPLUG_Format("%0.1f", Copy(o).band[b].gain); }

ui::LResult GainReadoutProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  auto* o = static_cast<FxObject*>(user);
  const int b = static_cast<int>(ZR2CTL_GetControlId(w));
  if (!o || b >= kBands) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kEraseBackground: EraseWithMain(w, kGainReadoutX[b], kGainReadoutY[b]); return 1;
    case ui::msg::kPaint: PaintText(w, GainText(*o, b)); return 0;
    case ui::msg::kLButtonDown: {
      float v = 0.0f;
      if (!TypedNumber(*o, w, GainText(*o, b), v) || !(v >= -24.0f && v <= 24.0f)) return 0;
      ChangeBandGain(*o, b, v);
      // ChangeBandGain leaves the report and the remote flag to its callers; ControlB does the
      // same for the knob.
      FXPLUG_ParametersChanged(*o, 0);
      o->remote_changed = 1;
      return 0;
    }
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

const char* const kLinkModes[3] = {"none", "ABS", "REL"};

ui::LResult LinkFieldProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  auto* o = static_cast<FxObject*>(user);
  if (!o) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kEraseBackground: EraseWithMain(w, kLinkFieldX, kLinkFieldY); return 1;
    case ui::msg::kPaint: PaintText(w, kLinkModes[Copy(*o).link_mode], 5); return 0;
    case ui::msg::kLButtonDown: CycleLinkMode(*o); return 0;
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

}  // namespace

void InvalidatePointer(FxObject& o, int pointer) { FXPLUG_InvalidateIf(State(o).pointers[std::size_t(pointer)], true); }

void InvalidateGainReadouts(FxObject& o) {
  for (ZR2CTL_Window r : State(o).gain_readouts) FXPLUG_InvalidateIf(r, true);
}

// The one way to change a value field, for drags, steps, typed numbers and the console alike. The
// caller passes x already within the limits; reporting is done here, so callers must not repeat
// it.
void ChangeField(FxObject& o, int index, float x) {
  ViewState& st = State(o);
  Context c = Stored(o);
  const unsigned changed = ApplyFieldChange(c, index, x);
  // Stored before anything is invalidated or reported, because painting reads its values back from
  // the context.
  fxplug::Store(c, o.context.data());
  const FieldKind kind = KindOf(index);
  // A crossover belongs to no band, so its own field is repainted here; the loop below handles the
  // fields that exist once for each band.
  if (index < 3) FXPLUG_InvalidateIf(st.fields[std::size_t(index)], true);
  for (int b = 0; b < kBands; ++b) {
    // changed has one bit for each band, so the fields and pointers of linked bands are repainted
    // with the one that was moved.
    if (!(changed & (1u << b))) continue;
    FXPLUG_InvalidateIf(st.fields[std::size_t(FieldOf(kind, b))], true);
    if (kind == FieldKind::Threshold) InvalidatePointer(o, 2 * b);
    if (kind == FieldKind::Limit) InvalidatePointer(o, 2 * b + 1);
  }
  FXPLUG_ParametersChanged(o, 0);
  o.last_touched = kValueFields[std::size_t(index)].row;
  SetCurrent(o, index);
  o.remote_changed = 1;
}

void ChangeBandGain(FxObject& o, int b, float v) {
  ViewState& st = State(o);
  // Taken before any write. In "REL" the difference is measured from band b's old gain, which the
  // loop may overwrite before it reaches the later bands.
  const Settings s = Copy(o);
  if (!Linked(s, b)) {
    fxplug::SetF32(o, ctx::Band(b) + ctx::kGain, v);
  } else {
    for (int j = 0; j < kBands; ++j) {
      if (!(s.band[j].flags & flag::kLinked)) continue;
      const std::size_t at = ctx::Band(j) + ctx::kGain;
      // In "ABS" each linked band takes v itself. In "REL" each moves by the same difference: band
      // b going from 2 to 5 db adds 3 to the base of the others, which keeps their distances.
      fxplug::SetF32(o, at, s.link_mode == 2 ? RelativeBase(fxplug::F32(o, at), s.band[j].gain) + (v - s.band[b].gain) : v);
    }
    // Read again after the writes, so the knobs show the gains as computed from the context and
    // not the raw stored numbers.
    const Settings now = Copy(o);
    for (int j = 0; j < kBands; ++j) FXPLUG_SetControl(st.knobs[std::size_t(j)], now.band[j].gain);
  }
  InvalidateGainReadouts(o);
}

void CycleLinkMode(FxObject& o) {
  const int next = (Copy(o).link_mode + 1) % 3;
  // The mode occupies bits 24 to 27 of the layout word, and mode 2 is stored as 0x02000000. The
  // mask keeps the rest, including the band count in the low byte.
  fxplug::SetU32(o, ctx::kLayout, (fxplug::U32(o, ctx::kLayout) & ~0x0F000000u) | (std::uint32_t(next) << 24));
  FXPLUG_InvalidateIf(State(o).link_field, true);
  o.remote_changed = 1;
}

// Creates the controls and keeps their windows in ViewState, where the other functions find them.
// The free controls get &o as user data, so the object must outlive them.
void CreateMainControls(FxObject& o, ZR2CTL_Window view) {
  ViewState& st = State(o);
  o.main_bypass = FXPLUG_CreateButton(o, view, kBypass);
  for (int k = 0; k < 3; ++k) st.count[std::size_t(k)] = FXPLUG_CreateButton(o, view, CountButton(k));
  for (int b = 0; b < kBands; ++b) {
    st.knobs[std::size_t(b)] = FXPLUG_CreateKnob(o, view, GainKnob(b));
    // The second argument becomes the control id, from which GainReadoutProc learns its band.
    // Fields and pointers below are numbered the same way.
    st.gain_readouts[std::size_t(b)] = ZR2CTL_CreateFree(view, unsigned(b), kGainReadoutX[b], kGainReadoutY[b],
                                                         kGainReadoutW, kGainReadoutH, GainReadoutProc, &o);
  }
  st.output = ZR2CTL_CreateSlide(view, ida::kOutput, kSliderX, kSliderY, kSliderStyle, FXPLUG_Bitmap(bmp::kSliderTrack),
                                 FXPLUG_Bitmap(bmp::kSliderThumb), -24.0f, 24.0f, 0.0f, 0.2f, 2, 0, 0, 2,
                                 FXPLUG_ControlCallback, &o);
  st.output_readout = ZR2CTL_CreateFree(view, 0, kOutputReadoutX, kOutputReadoutY, kReadoutW, kReadoutH,
                                        OutputReadoutProc, &o);
  st.link_field = ZR2CTL_CreateFree(view, 0, kLinkFieldX, kLinkFieldY, kReadoutW, kReadoutH, LinkFieldProc, &o);
  FXPLUG_CreateButton(o, view, kReset);
  for (int i = 0; i < kFields; ++i) {
    const ValueField& f = kValueFields[std::size_t(i)];
    st.fields[std::size_t(i)] = ZR2CTL_CreateFree(view, unsigned(i), f.x, f.y, f.w, f.h, FieldProc, &o);
  }
  // k follows layout::kSwitches, the order that kSwitchFlag in the plug-in file and kFlagOf below
  // rely on too.
  for (std::size_t k = 0; k < 6; ++k)
    for (int b = 0; b < kBands; ++b) st.switches[k][std::size_t(b)] = FXPLUG_CreateButton(o, view, SwitchButton(*kSwitches[k], b));
  for (int p = 0; p < 8; ++p)
    st.pointers[std::size_t(p)] = ZR2CTL_CreateFree(view, unsigned(p), kPointerX[p], kPointerY, kPointerW, kPointerH,
                                                    PointerProc, &o);
  // Last, because it sets the controls through the windows stored above.
  PushContextToMainView(o);
}

// Run when the main view closes: the windows are about to be invalid, so all handles go back to
// none. The meter holds and the current field stay for the next opening.
void ForgetMainControls(FxObject& o) {
  ViewState& st = State(o);
  st.output = st.output_readout = st.link_field = ui::kNoWindow;
  st.count.fill(ui::kNoWindow);
  for (auto& row : st.switches) row.fill(ui::kNoWindow);
  st.knobs.fill(ui::kNoWindow);
  st.gain_readouts.fill(ui::kNoWindow);
  st.fields.fill(ui::kNoWindow);
  st.pointers.fill(ui::kNoWindow);
  // A drag cut off by the closing must not go on in a new view, nor hand the capture to a window
  // remembered from the old one.
  st.dragging = false;
  st.previous_capture = ui::kNoWindow;
}

void PushContextToMainView(FxObject& o) {
  ViewState& st = State(o);
  const Settings s = Copy(o);
  FXPLUG_SyncMainBypass(o);
  FXPLUG_SetControl(st.output, s.output_gain);
  FXPLUG_InvalidateIf(st.output_readout, true);
  // Button k stands for k + 2 bands, so exactly one is lit for a count of 2 to 4.
  for (int k = 0; k < 3; ++k) FXPLUG_SetSwitch(st.count[std::size_t(k)], s.band_count == k + 2);
  FXPLUG_InvalidateIf(st.link_field, true);
  for (ZR2CTL_Window f : st.fields) FXPLUG_InvalidateIf(f, true);
  // Must list the flags in the order in which the switches were created, or a button would show
  // another switch's state.
  constexpr std::uint32_t kFlagOf[6] = {flag::kLimiter, flag::kCompressor, flag::kAutoMakeUp,
                                        flag::kSolo,    flag::kMute,       flag::kLinked};
  for (int b = 0; b < kBands; ++b) {
    for (std::size_t k = 0; k < 6; ++k) FXPLUG_SetSwitch(st.switches[k][std::size_t(b)], s.band[b].flags & kFlagOf[k]);
    FXPLUG_SetControl(st.knobs[std::size_t(b)], s.band[b].gain);
    FXPLUG_InvalidateIf(st.gain_readouts[std::size_t(b)], true);
  }
  // Pointers and readouts hold no value of their own; invalidating them is enough, as they read
  // the context when they paint.
  for (ZR2CTL_Window p : st.pointers) FXPLUG_InvalidateIf(p, true);
}

}  // namespace tetrion
