// bastion's main view (controls, readouts that take typed values, the transfer-curve and
// side-chain displays) and its mini display.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/ui/window.h"
#include "plugins/bastion/bastion_display.h"
#include "plugins/bastion/bastion_view.h"
#include "plugins/framework/fxplug_variants.h"
#include "plugins/framework/zr2ctl.h"

namespace bastion {

namespace {

namespace ui = plat::ui;
namespace tf = plat::gfx::text_flags;
using plat::gfx::Canvas;
using plat::gfx::Rect;
using namespace layout;

const plat::gfx::Rgb kOrange{255, 160, 40};
const plat::gfx::Rgb kTeal{20, 90, 100};
// The colours stand above the pens built from them, because constants in one source file are
// initialised in order of declaration.
const plat::gfx::Pen kOrangePen{plat::gfx::PenStyle::Solid, 1, kOrange};
const plat::gfx::Pen kTealPen{plat::gfx::PenStyle::Solid, 1, kTeal};

// The window procedures get back the &o that CreateMainControls passed to ZR2CTL_CreateFree, so
// the object must keep its address for as long as its windows can receive messages.
FxObject* ObjectOf(void* user) { return static_cast<FxObject*>(user); }

// The transparent mode lets the bitmap or curve beneath show between the letters. Font, text
// colour and background mode stay changed on the canvas afterwards.
void TextAt(Canvas& dc, int x, int y, unsigned font, unsigned colour, const char* text) {
  dc.SetFont(ZR2CTL_GetFont(font));
  dc.SetTextColor(ZR2CTL_GetColor(colour));
  dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  dc.TextOut(x, y, text);
}

bool Limiter(const Settings& s) { return (s.mode & mode::kLimiter) != 0; }

// ---- Readouts ----

// What readout n shows, and what its editor starts from.
std::string ReadoutText(const Settings& s, int n, bool for_editing) {
  const bool limiter = Limiter(s);
  switch (n) {
    case 1: return FXPLUG_Format("%0.0f%%", s.knee);
    case 2:
      // Attack and release are stored in seconds and shown in milliseconds: a stored 0.025 reads
      // "25", or "25ms" as the editor's starting text.
      if (for_editing) return FXPLUG_Format("%0.0fms", s.attack * 1000.0);
      return limiter ? "Lim." : FXPLUG_Format("%0.0f", s.attack * 1000.0);
    case 3: return FXPLUG_Format(for_editing ? "%0.0fms" : "%0.0f", s.release * 1000.0);
    case 4: return FXPLUG_Format("%0.1f", s.threshold);
    case 5: return limiter && !for_editing ? "Lim." : FXPLUG_Format("%0.1f", s.ratio);
    case 6: return FXPLUG_Format("%0.1f", s.input_gain);
    case 7:
    case 8: {
      // Frequencies keep one decimal below 1000 and none from there on: 440 reads "440.0", 2500
      // reads "2500".
      const double f = n == 7 ? s.low_pass : s.high_pass;
      return FXPLUG_Format(f < 1000.0 ? "%0.1f" : "%0.0f", f);
    }
    case 9: return FXPLUG_Format("%0.1f", s.side_chain_gain);
    default: return {};
  }
}

// One row per typed readout. The limits are in the units the user types, not the stored ones, and
// the knob is a pointer to member so that one constant table serves each object's own ViewState.
struct Entry {
  std::size_t field;
  float lo, hi;
  double unit;  // stored = typed x unit
  ZR2CTL_Window ViewState::*knob;
};

// Indexed by readout number, in the same order as the cases of ReadoutText. Row 0 only fills the
// unused index: its knob is null and must not be followed, so n has to be 1 to 9 before it reaches
// TakeTyped.
const Entry kEntries[10] = {
    {0, 0, 0, 1, nullptr},
    {ctx::kKnee, 0, 100, 1, &ViewState::knee},
    {ctx::kAttack, 0, 100, 0.001, &ViewState::attack},
    {ctx::kRelease, 0, 500, 0.001, &ViewState::release},
    {ctx::kThreshold, -30, -3, 1, &ViewState::threshold},
    {ctx::kRatio, 1, 8, 1, &ViewState::ratio},
    {ctx::kInputGain, -24, 24, 1, &ViewState::input},
    {ctx::kLowPassFreq, 20, 20000, 1, &ViewState::low_pass},
    {ctx::kHighPassFreq, 20, 20000, 1, &ViewState::high_pass},
    {ctx::kSideChainGain, -24, 24, 1, &ViewState::side_chain_gain},
};

// A typed value for readout n: within the readout's range it is stored, the knob follows,
// the readout becomes current and what shows it is redrawn. No automation notification.
void TakeTyped(FxObject& o, int n, float typed) {
  const Entry& e = kEntries[n];
  // The negated form matters: a comparison with NaN is false, so testing for "below lo or above
  // hi" would let NaN through.
  if (!(typed >= e.lo && typed <= e.hi)) return;  // NaN and infinities too
  // The range is checked before the conversion: 25 typed for the attack passes 0 to 100 and is
  // then stored as 0.025.
  const float value = e.unit == 1.0 ? typed : static_cast<float>(double(typed) * e.unit);
  // The context is written before anything is invalidated, since the readouts and the display
  // paint from a copy of it and not from the knob.
  fxplug::SetF32(o, e.field, value);
  FXPLUG_ParametersChanged(o, 0);
  FXPLUG_SetControl(State(o).*e.knob, value);
  MakeCurrent(o, n);
  // These are the values that the two displays draw or print: knee, threshold and ratio for the
  // transfer curve, the filter frequencies and side-chain gain for the response. No erase is asked
  // for, as both painters lay down their own background first.
  if (n == 1 || n == 4 || n == 5 || n == 7 || n == 8 || n == 9) InvalidateDisplay(o, false);
  if (n == 4 || n == 5) FXPLUG_InvalidateMiniMeter(o);
  o.remote_changed = 1;
}

void EditReadout(FxObject& o, ZR2CTL_Window w, int n) {
  // This copy dates from before the editor opens and supplies only the starting text. TakeTyped
  // writes back the one typed field, so other values that change while the editor is open are
  // kept.
  const Settings s = Copy(o);
  // In limiter mode attack and ratio read "Lim." and take no typed value.
  if (Limiter(s) && (n == 2 || n == 5)) return;
  // The editor opens 22 pixels below the readout's top edge, converted to screen coordinates.
  const ui::Point at = ui::ClientToScreen(w, ui::Point{0, 22});
  const std::string typed = ZR2CTL_EditText(w, 2016, at.x, at.y, 100, 20, ReadoutText(s, n, true).c_str());
  // The editor ran a modal loop: the view may have gone with the object.
  if (typed.empty() || !ui::IsWindow(w)) return;
  float v = 0.0f;
  if (ZR2CTL_ReadTyped(typed.c_str(), NAN, &v)) TakeTyped(o, n, v);
}

// One procedure serves all nine readouts. The control id is the readout number, given by
// CreateMainControls, and it selects the place, the text and the kEntries row.
ui::LResult ReadoutProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  FxObject* o = ObjectOf(user);
  const int n = static_cast<int>(ZR2CTL_GetControlId(w));
  if (!o || n < 1 || n > 9) return ui::DefaultWindowProc(w, m, wp, lp);
  switch (m) {
    case ui::msg::kEraseBackground: {
      // Restores the piece of the main bitmap that lies under this readout. Returning 1 reports
      // the background as done, so no default erase follows.
      const Place& p = kReadouts[n];
      ZR2CTL_BlitPart(ui::WindowCanvas(w), FXPLUG_Bitmap(bmp::kMain), 0, 0, p.x, p.y, p.w, p.h);
      return 1;
    }
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      // EndPaint runs even without a canvas: each BeginPaint needs its partner, or the window
      // would stay marked for painting.
      if (ps.canvas) {
        FXPLUG_DrawTextIn(*ps.canvas, ui::GetClientRect(w), 4, State(*o).current == n ? 1 : 0, ReadoutText(Copy(*o), n, false),
             tf::kCenter | tf::kVCenter | tf::kSingleLine);
      }
      ui::EndPaint(w);
      return 0;
    }
    case ui::msg::kLButtonDown: EditReadout(*o, w, n); return 0;
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

// ---- Transfer curve ----

void PaintTransferCurve(FxObject& o, Canvas& dc) {
  const Settings s = Copy(o);
  // The background is copied here as well as on erase, so a repaint without erase leaves no trace
  // of the previous curve.
  ZR2CTL_BlitPart(dc, FXPLUG_Bitmap(bmp::kMain), 0, 0, kDisplay.x, kDisplay.y, 148, 154);
  dc.SetFont(ZR2CTL_GetFont(6));
  dc.SetPen(kOrangePen);
  dc.SetBrush(plat::gfx::Brush::Hollow());
  dc.SetTextColor(kOrange);
  const TransferCurve c = TransferCurveOf(s);
  const auto pt = [](Pixel p) { return plat::gfx::Point{p.x, p.y}; };
  dc.MoveTo(TransferCurve::kOrigin.x, TransferCurve::kOrigin.y);
  // With a knee, the corner p is not drawn through: a line runs from the origin to s, a Bezier
  // curve goes from s to n with p and b as control points, and a line goes on to q. The explicit
  // move to n means the last line does not depend on where PolyBezier leaves the pen. Without a
  // knee, two straight lines meet at p.
  if (c.knee) {
    dc.LineTo(c.s.x, c.s.y);
    const plat::gfx::Point bezier[4] = {pt(c.s), pt(c.p), pt(c.b), pt(c.n)};
    dc.PolyBezier(bezier);
    dc.MoveTo(c.n.x, c.n.y);
    dc.LineTo(c.q.x, c.q.y);
  } else {
    dc.LineTo(c.p.x, c.p.y);
    dc.LineTo(c.q.x, c.q.y);
  }
  // A mark of 5 by 5 pixels centred on p, with or without a knee. The right and bottom edges are
  // exclusive, hence +3 against -2.
  dc.Rectangle(Rect{c.p.x - 2, c.p.y - 2, c.p.x + 3, c.p.y + 3});

  char title[64];
  if (Limiter(s)) std::snprintf(title, sizeof title, "T:%0.1f db / R:Limiter", double(s.threshold));
  else std::snprintf(title, sizeof title, "T:%0.1f db / R:%0.1f", double(s.threshold), double(s.ratio));
  FXPLUG_DrawTextIn(dc, Rect{12, 3, 147, 17}, 6, 13, title, tf::kCenter | tf::kVCenter | tf::kSingleLine);
  if (s.mode & mode::kExternal) TextAt(dc, 122, 140, 5, 14, "K-In");
  if (s.envelope_type != 0) TextAt(dc, 31, 140, 5, 14, "Soft");
  else TextAt(dc, 30, 140, 5, 14, "Hard");
  // While the transfer curve is showing, this box is the hint that the side chain is altered:
  // either filter on, or a gain other than 0, is enough.
  if ((s.mode & (mode::kLowPass | mode::kHighPass)) || s.side_chain_gain != 0.0f) {
    dc.SetPen(ZR2CTL_GetPen(14));
    const Rect box{57, 140, 118, 154};
    dc.RoundRect(box, 5, 5);
    FXPLUG_DrawTextIn(dc, box, 5, 14, "SideChain", tf::kCenter | tf::kVCenter | tf::kSingleLine);
  }
  // Both notices use the same spot, so only one is drawn and bypass wins over listen.
  // PaintMiniDisplay keeps the same priority.
  if (s.bypass & 1u) TextAt(dc, 12, 20, 11, 3, "BYPASS MODE");
  else if (s.mode & mode::kListen) TextAt(dc, 12, 20, 11, 15, "LISTEN MODE");
}

// ---- Side-chain response ----

std::string FilterText(const char* name, bool on, double f) {
  if (!on) return std::string(name) + " : OFF";
  // The unit is chosen from the unrounded value: 80 gives "80 Hz", 2500 gives "2.5 kHz", and 999.7
  // still counts as Hz and reads "1000 Hz".
  if (f < 1000.0) return std::string(name) + FXPLUG_Format(" : %0.0f Hz", f);
  return std::string(name) + FXPLUG_Format(" : %0.1f kHz", f / 1000.0);
}

// Draws from back to front: fill, grid, curve, texts. The plot begins 20 pixels from the left
// edge, so plot column x is drawn at x + 20 throughout.
void DrawResponse(const Settings& s, int sample_rate, Canvas& dc, int width, int height) {
  const ResponsePlot plot = ResponsePlotOf(width, height, sample_rate);
  const SideChainSections sections = SideChainSectionsOf(s, sample_rate);
  // The rows are computed once and used for both the fill and the curve. A negative width would
  // become a huge size_t, hence the max with 0; with no columns the loops do not run and rows[0]
  // is not touched.
  std::vector<int> rows(static_cast<std::size_t>(std::max(plot.width, 0)));
  for (int x = 0; x < plot.width; ++x)
    rows[std::size_t(x)] = ResponseRow(plot, SideChainResponseDb(sections, sample_rate, ResponseFrequency(plot, x)));
  // Fill under the curve.
  dc.SetPen(kTealPen);
  for (int x = 0; x < plot.width; ++x) {
    // A column whose curve already sits on the bottom row has nothing beneath it to fill.
    if (rows[std::size_t(x)] == plot.bottom) continue;
    dc.MoveTo(x + 20, rows[std::size_t(x)]);
    dc.LineTo(x + 20, plot.bottom);
  }
  // Grid.
  const int top = plot.zero_y - plot.height / 2;
  dc.SetPen(ZR2CTL_GetPen(12));
  const struct {
    double db;
    const char* label;
  } levels[] = {{0, "0"}, {-3, "-3"}, {-6, "-6"}, {-12, "-12"}};
  // The grid levels go through the same ResponseRow as the curve, so a line and a curve of equal
  // level fall on the same row.
  for (const auto& l : levels) {
    const int y = ResponseRow(plot, l.db);
    dc.MoveTo(20, y);
    dc.LineTo(plot.width + 20, y);
    ZR2CTL_DrawText(dc, 526, 2, y - 6, l.label);
  }
  ZR2CTL_DrawText(dc, 526, 14, plot.bottom + 2, "20Hz");
  // Decade 10 is visited only for its multiples, 20 to 80; its own line and label are skipped, and
  // the "20Hz" text above marks the left end. With a top frequency of 20000 the later passes draw
  // 100, 1000 and 10000, labelled "100", "1000" and "10 kHz".
  for (double decade = 10.0; decade <= plot.top_frequency; decade *= 10.0) {
    if (decade > 10.0) {
      const int x = ResponseColumn(plot, decade) + 20;
      dc.SetPen(ZR2CTL_GetPen(12));
      dc.MoveTo(x, top);
      dc.LineTo(x, plot.bottom);
      const std::string label = decade < 2000.0 ? FXPLUG_Format("%.0f", decade) : FXPLUG_Format("%.0f kHz", decade / 1000.0);
      // Kept inside the display.
      dc.SetFont(ZR2CTL_GetFont(526 >> 8 & 0x1F));
      // The label starts 6 pixels left of its line unless it would run over the edge: at width
      // 200, a label 30 pixels wide starts no further right than 169.
      ZR2CTL_DrawText(dc, 526, std::min(x - 6, width - dc.TextWidth(label) - 1), plot.bottom + 2, label.c_str());
    }
    // Selected again on each pass, because the decade line above has switched to pen 12.
    dc.SetPen(ZR2CTL_GetPen(11));
    for (int k = 2; k <= 8; ++k) {
      const double f = decade * k;
      if (f > plot.top_frequency || f < 20.0) continue;
      const int x = ResponseColumn(plot, f) + 20;
      dc.MoveTo(x, top);
      dc.LineTo(x, plot.bottom);
    }
  }
  // The curve.
  dc.SetPen(kOrangePen);
  // Drawn after fill and grid so that neither covers it.
  for (int x = 0; x < plot.width; ++x) {
    if (x == 0) dc.MoveTo(20, rows[0]);
    else dc.LineTo(x + 20, rows[std::size_t(x)]);
  }
  // Texts.
  TextAt(dc, 12, 8, 11, 13, "SIDECHAIN");
  TextAt(dc, 12, 24, 9, 14, "Frequency response");
  dc.SetPen(ZR2CTL_GetPen(13));
  dc.SetBrush(plat::gfx::Brush::Hollow());
  const Rect hpf{13, 46, 93, 62}, lpf{96, 46, 176, 62};
  for (const Rect& box : {hpf, lpf}) dc.RoundRect(box, 5, 5);
  const unsigned centred = tf::kCenter | tf::kVCenter | tf::kSingleLine;
  FXPLUG_DrawTextIn(dc, hpf, 4, 15, FilterText("HPF", s.mode & mode::kHighPass, s.high_pass), centred);
  FXPLUG_DrawTextIn(dc, lpf, 4, 15, FilterText("LPF", s.mode & mode::kLowPass, s.low_pass), centred);
  FXPLUG_DrawTextIn(dc, Rect{13, 66, 176, 82}, 5, 15, FXPLUG_Format("Sidechain Gain : %0.1f db", s.side_chain_gain), centred);
}

// The whole picture is composed in an off-screen image and copied in one step, so the many single
// lines of DrawResponse are not seen appearing one by one.
void PaintResponse(FxObject& o, ZR2CTL_Window w, Canvas& dc) {
  const Rect client = ui::GetClientRect(w);
  auto& image = o.main_offscreen;
  // The image is kept in the object between paints and replaced only when the client size differs.
  // Reuse leaves no old pixels in view, since the background bitmap is drawn before the response.
  if (!image || image->width() != client.Width() || image->height() != client.Height())
    image = std::make_unique<plat::gfx::Image>(client.Width(), client.Height());
  Canvas off(*image);
  ZR2CTL_BlitBitmap(off, 0, 0, FXPLUG_Bitmap(bmp::kResponse));
  DrawResponse(Copy(o), o.sample_rate, off, client.Width(), client.Height());
  dc.Copy(plat::gfx::Point{0, 0}, *image, image->bounds());
}

ui::LResult DisplayProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  FxObject* o = ObjectOf(user);
  if (!o) return ui::DefaultWindowProc(w, m, wp, lp);
  // Read afresh for each message, so a change of display_mode shows at the next paint; whoever
  // changes it has to invalidate the display.
  const bool response = State(*o).display_mode == 1;
  switch (m) {
    case ui::msg::kEraseBackground:
      if (response) ZR2CTL_BlitBitmap(ui::WindowCanvas(w), 0, 0, FXPLUG_Bitmap(bmp::kResponse));
      else ZR2CTL_BlitPart(ui::WindowCanvas(w), FXPLUG_Bitmap(bmp::kMain), 0, 0, kDisplay.x, kDisplay.y, kDisplay.w,
                           kDisplay.h);
      return 1;
    case ui::msg::kPaint: {
      ui::PaintSession ps = ui::BeginPaint(w);
      if (ps.canvas) {
        if (response) PaintResponse(*o, w, *ps.canvas);
        else PaintTransferCurve(*o, *ps.canvas);
      }
      ui::EndPaint(w);
      return 0;
    }
    default: return ui::DefaultWindowProc(w, m, wp, lp);
  }
}

// ---- Controls ----

}  // namespace

// Accepts 0, the "none" value of ViewState::current, and ignores it; MakeCurrent relies on that.
// The erase is needed because ReadoutProc paints only text, which would otherwise land on top of
// the old digits.
void InvalidateReadout(FxObject& o, int n) {
  if (n >= 1 && n <= 9) FXPLUG_InvalidateIf(State(o).readouts[std::size_t(n)], true);
}

void MakeCurrent(FxObject& o, int n) {
  ViewState& st = State(o);
  // The readout that was current loses its highlight.
  if (st.current != n) InvalidateReadout(o, st.current);
  // When n was current already, the repaint is still wanted, since its value may have changed.
  // Passing 0 just clears the highlight.
  st.current = n;
  InvalidateReadout(o, n);
}

void InvalidateDisplay(FxObject& o, bool erase) { FXPLUG_InvalidateIf(State(o).display, erase); }

// Can run again after ForgetMainControls. The handles must all be in place before the closing
// PushContextToMainView, which fills the controls from the context.
void CreateMainControls(FxObject& o, ZR2CTL_Window view) {
  ViewState& st = State(o);
  o.main_bypass = FXPLUG_CreateButton(o, view, kBypass);
  st.external = FXPLUG_CreateButton(o, view, kExternal);
  st.listen = FXPLUG_CreateButton(o, view, kListen);
  st.limiter = FXPLUG_CreateButton(o, view, kLimiter);
  st.input = FXPLUG_CreateKnob(o, view, kInput);
  st.output = ZR2CTL_CreateSlide(view, id::kOutput, kSliderX, kSliderY, kSliderStyle, FXPLUG_Bitmap(bmp::kSliderTrack),
                                 FXPLUG_Bitmap(bmp::kSliderThumb), -24.0f, 24.0f, 0.0f, 0.1f, 2, 0, 0, 0,
                                 FXPLUG_ControlCallback, &o);
  st.ratio = FXPLUG_CreateKnob(o, view, kRatio);
  st.threshold = FXPLUG_CreateKnob(o, view, kThreshold);
  st.auto_make_up = FXPLUG_CreateButton(o, view, kAutoMakeUp);
  st.envelope = FXPLUG_CreateButton(o, view, kEnvelope);
  st.knee = FXPLUG_CreateKnob(o, view, kKnee);
  st.attack = FXPLUG_CreateKnob(o, view, kAttack);
  st.release = FXPLUG_CreateKnob(o, view, kRelease);
  for (int n = 1; n <= 9; ++n) {
    const Place& p = kReadouts[n];
    // The id n is what ReadoutProc reads back as the readout number; slot 0 gets no window.
    st.readouts[std::size_t(n)] = ZR2CTL_CreateFree(view, unsigned(n), p.x, p.y, p.w, p.h, ReadoutProc, &o);
  }
  st.display = ZR2CTL_CreateFree(view, 0, kDisplay.x, kDisplay.y, kDisplay.w, kDisplay.h, DisplayProc, &o);
  st.high_pass_on = FXPLUG_CreateButton(o, view, kHighPassOn);
  st.low_pass_on = FXPLUG_CreateButton(o, view, kLowPassOn);
  st.low_pass = FXPLUG_CreateKnob(o, view, kLowPass);
  st.high_pass = FXPLUG_CreateKnob(o, view, kHighPass);
  st.side_chain_gain = FXPLUG_CreateKnob(o, view, kSideChainGain);
  st.display_mode_button = FXPLUG_CreateButton(o, view, kDisplayMode);
  // The display mode lives in ViewState and not in the context, so PushContextToMainView does not
  // cover it and the button is set here. The mode thereby survives closing and reopening the view.
  FXPLUG_SetSwitch(st.display_mode_button, st.display_mode == 1);
  PushContextToMainView(o);
}

// Clears handles without destroying windows. The highlighted readout, display mode and meter
// values stay for the next view. A control handle added to ViewState belongs in this list too, or
// it would outlive its window.
void ForgetMainControls(FxObject& o) {
  ViewState& st = State(o);
  for (ZR2CTL_Window* w : {&st.external, &st.listen, &st.limiter, &st.auto_make_up, &st.envelope, &st.high_pass_on,
                           &st.low_pass_on, &st.display_mode_button, &st.output, &st.input, &st.ratio, &st.threshold,
                           &st.knee, &st.attack, &st.release, &st.low_pass, &st.high_pass, &st.side_chain_gain,
                           &st.display})
    *w = ui::kNoWindow;
  st.readouts.fill(ui::kNoWindow);
}

// Sets the controls from the same kind of copy that readouts and displays paint from, so they
// agree. Only the readouts are invalidated here; the large display is left to InvalidateDisplay.
void PushContextToMainView(FxObject& o) {
  ViewState& st = State(o);
  const Settings s = Copy(o);
  FXPLUG_SyncMainBypass(o);
  FXPLUG_SetSwitch(st.envelope, s.envelope_type != 0);
  FXPLUG_SetSwitch(st.auto_make_up, s.auto_make_up != 0);
  FXPLUG_SetSwitch(st.external, s.mode & mode::kExternal);
  FXPLUG_SetSwitch(st.listen, s.mode & mode::kListen);
  FXPLUG_SetSwitch(st.limiter, s.mode & mode::kLimiter);
  // Ratio and attack lose their highlight in limiter mode, matching the two readouts that then
  // show "Lim.".
  const int highlight = Limiter(s) ? 0 : 1;
  ZR2CTL_SetHighlight(st.ratio, highlight);
  ZR2CTL_SetHighlight(st.attack, highlight);
  FXPLUG_SetControl(st.input, s.input_gain);
  FXPLUG_SetControl(st.threshold, s.threshold);
  FXPLUG_SetControl(st.ratio, s.ratio);
  FXPLUG_SetControl(st.knee, s.knee);
  FXPLUG_SetControl(st.attack, s.attack);
  FXPLUG_SetControl(st.release, s.release);
  FXPLUG_SetControl(st.output, s.output_gain);
  FXPLUG_SetSwitch(st.low_pass_on, s.mode & mode::kLowPass);
  FXPLUG_SetSwitch(st.high_pass_on, s.mode & mode::kHighPass);
  FXPLUG_SetControl(st.low_pass, s.low_pass);
  FXPLUG_SetControl(st.high_pass, s.high_pass);
  FXPLUG_SetControl(st.side_chain_gain, s.side_chain_gain);
  for (int n = 1; n <= 9; ++n) InvalidateReadout(o, n);
}

// The area is not used: positions are fixed pixels relative to the canvas.
void PaintMiniDisplay(FxObject& o, Canvas& dc, ZR2CTL_Window) {
  const Settings s = Copy(o);
  const MiniCurve c = MiniCurveOf(s);
  dc.SetPen(ZR2CTL_GetPen(0));
  dc.MoveTo(MiniCurve::kOrigin.x, MiniCurve::kOrigin.y);
  dc.LineTo(c.threshold.x, c.threshold.y);
  dc.LineTo(c.end.x, c.end.y);
  // A filled mark of 3 by 3 pixels around the threshold point, the right and bottom edges being
  // exclusive.
  dc.FillRect(Rect{c.threshold.x - 1, c.threshold.y - 1, c.threshold.x + 2, c.threshold.y + 2}, ZR2CTL_GetColor(0));
  if (s.bypass & 1u) TextAt(dc, 13, 15, 11, 0, "BYPASS");
  else if (s.mode & mode::kListen) TextAt(dc, 13, 15, 11, 0, "LISTEN");
}

}  // namespace bastion
