/*
 * Computes and draws the equalizer response of the selected channel and runs the buttons and knobs
 * under it. EqCurve_Run is the per-pass entry: it compares the page's values with those kept in g,
 * redraws just what differs, then handles input. EqCurve_Draw turns the target's settings into
 * band indexes (EqCurve_PrepareBands), evaluates the curve at each point frequency and joins the
 * results with lines. A knob change is only written to the page; the next pass finds the
 * difference and repaints. The prepared bands stay in g, so the EqCurve_Parametric group answers
 * for the last valid draw.
 */
#include "deskora/windows/eq_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "deskora/engine/input_event.h"
#include "deskora/engine/input_poll.h"
#include "deskora/model/io_names.h"
#include "deskora/model/lock.h"
#include "deskora/model/page_access.h"
#include "deskora/model/proclib.h"
#include "deskora/model/selection.h"
#include "deskora/toolkit/draw.h"
#include "deskora/screens/popups.h"
#include "deskora/screens/strips.h"
#include "deskora/screens/widgets.h"
#include "deskora/windows/eq_curve_tables.h"
#include "deskora/windows/graphic_eq.h"

namespace T = Eq_Curve_Tables;

// Entry e holds (k - 1) / 4, where k is the amplitude factor for half a decibel per step away from
// flat: two steps off is 1 dB, k = 1.122, gain 0.0305. Entries at equal distance on both sides are
// the same positive number, so the sign of a cut is lost here and EqCurve_GraphicOf has to restore
// it. Entry 0 stands apart: -0.25 makes k zero, a full notch.
const std::array<float, T::kGraphicValues>& T::GraphicGains() {
  static const std::array<float, kGraphicValues> table = [] {
    std::array<float, kGraphicValues> g{};
    g[0] = -0.25f;
    for (int e = 1; e < kGraphicValues; ++e)
      g[static_cast<std::size_t>(e)] = static_cast<float>((std::pow(10.0, 0.5 * std::abs(e - kGraphicFlat) / 20.0) - 1.0) / 4.0);
    return g;
  }();
  return table;
}

namespace {

constexpr int kOutputKindGraphicEq = 6;
constexpr int kCodeLeftPress = 146;
constexpr int kCodeEqOn = 170;
constexpr int kCodeFlat = 180;
constexpr int kCodeEqHalf = 188;
// The curve's own constants: 2 pi as the curve takes it, and the graphic bands' fixed Q.
constexpr double kTwoPi = 6.283185307179586;
constexpr float kGraphicQ = 4.318f;
constexpr float kTop = 16.5f;
constexpr float kFloor = -50.0f;
// Settings run 0..95, so the quotient is 0..7, one for each of the eight Q values and octave
// texts.
constexpr int kQDivisor = 13;  // as the knob text and the DSP read the Q setting

// 2 pi x, rounded to single precision.
float TwoPi(float x) { return static_cast<float>(kTwoPi * static_cast<double>(x)); }

// The band's factor on the power ratio: (h + (k b)^2) / (h + b^2), every step in float.
float BandFactor(float w, float w0, float q, float g) {
  // At the band's centre w equals w0, h is 0 and the factor is k squared; far away h dominates
  // both sums and the factor tends to 1. A gain of 0 gives k = 1 and a factor of 1 everywhere,
  // while -0.25 gives k = 0 and exactly 0 at the centre.
  const float w0sq = w0 * w0;
  const float wsq = w * w;
  const float diff = w0sq - wsq;
  const float h = diff * diff;
  const float w0w = w0 * w;
  const float b = w0w / q;
  const float k4 = 4.0f * g;
  const float k = k4 + 1.0f;
  const float d = k * b;
  const float dd = d * d;
  const float bb = b * b;
  const float num = h + dd;
  const float den = h + bb;
  return num / den;
}

// The natural logarithm is used, so results are not decibels: with scale 5, a doubled power (3 dB)
// gives 3.47. The negated test also catches NaN, and a notch's zero ratio becomes -50 instead of
// minus infinity.
float Units(float ratio, float scale) {
  if (!(ratio > 0.0f)) return kFloor;
  const float l = std::log(ratio);
  return scale * l;
}

// What the last pass saw. The -1 values match no real setting, so the first pass after start-up or
// a reset finds everything changed and paints the whole panel. The settings are indexed by half
// (bands 0..3 or 4..7), kind and band; dirty covers only the four bands whose knobs are shown.
struct PanelState {
  int display_mode = 2;
  int editable = -1;
  int strip = -1;
  int valid = -1;
  int peq_on = -1;
  int geq_on = -1;
  int half = -1;
  int index = -1;
  std::array<std::array<std::array<int, 4>, 3>, 2> settings{};
  int low_cut_available = -1;
  int low_cut_on = -1;
  int low_cut_step = -1;
  std::array<std::array<bool, 4>, 3> dirty{};
  EqCurveBands prepared{};
  bool running = false;
};
PanelState g;
EqCurvePass g_pass;

int Page() { return Sel_GetPage(); }
PageSection Section() { return static_cast<PageSection>(Sel_GetTarget(0)); }
int TargetEq(int sub1, int sub2) { return Page_Get(Page(), Section(), Sel_GetTarget(1), PageField::Eq, sub1, sub2); }
int ProcEq(int sub1, int sub2) {
  return Page_Get(Page(), PageSection::ProcChannels, Sel_GetProcChannel(), PageField::Eq, sub1, sub2);
}
bool InRect(int x1, int y1, int x2, int y2) {
  const int x = Mouse_GetX(), y = Mouse_GetY();
  return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}
bool Clicked(int x1, int y1, int x2, int y2) { return InputEvent_GetCode() == kCodeLeftPress && InRect(x1, y1, x2, y2); }
// Multiplying before dividing keeps the spacing: point 47 lands at 130 + 356 = 486 and point 95 at
// the right edge, 620. Dividing first would give 2 pixels per point and a curve only 190 wide.
int CurveX(int i) { return i * 264 / 95 + kEqCurveLeft; }

// The low cut as the curve reads it: its frequency less one, -1 when none applies.
int LowCutN(int section, int index) {
  // Section 4 has no low cut in this panel, so its page fields are not consulted.
  if (section == 4) return -1;
  const auto s = static_cast<PageSection>(section);
  const int step = Page_Get(Page(), s, index, PageField::LowCutFreq);
  if (step >= 52 || Page_Get(Page(), s, index, PageField::LowCutOn) != 1) return -1;
  return LowCut_FrequencyHz(step) - 1;
}

// Does nothing while the selection is locked, whether asked by click or by key code.
void OpenFlat() {
  if (Lock_IsSelectionLocked() != 0) return;
  Popup_Open(kPopupFlat);
}

}  // namespace

int EqCurve_PointFrequency(int i) { return i >= 0 && i < T::kPoints ? T::kPointHz[static_cast<std::size_t>(i)] : 27; }
float EqCurve_BandGain(int i) { return i >= 0 && i < T::kBandGains ? T::kBandGain[static_cast<std::size_t>(i)] : -0.25f; }
float EqCurve_GraphicGain(int e) { return T::GraphicGains()[static_cast<std::size_t>(std::clamp(e, 0, 73))]; }
// The radius shrinks as the frequency rises: n = 99 gives about 0.98708. With n = -1 it comes out
// just above 1, which almost cancels the zero in EqCurve_HighPassOf, so "no low cut" needs no
// branch and adds next to nothing to the curve.
float EqCurve_PoleRadius(int n) {
  const float step = 0.00013046f * static_cast<float>(n);
  return 0.99999691f - step;
}

// Band factors are multiplied as power ratios and the logarithm is taken once at the end. Band
// centres come from the same table as the curve's points, so a notch hits exactly 0 at its own
// point and pulls the whole product to the floor there. The clamps keep n and the Q index inside
// their arrays.
float EqCurve_ParametricOf(const EqCurveBands& b, float f, int n) {
  const float w = TwoPi(f);
  float p = 1.0f;
  for (int i = 0; i < std::clamp(n, 0, 8); ++i) {
    const EqCurveBand& band = b.bands[static_cast<std::size_t>(i)];
    const float w0 = TwoPi(static_cast<float>(EqCurve_PointFrequency(band.freq)));
    const float q = T::kQ[static_cast<std::size_t>(std::clamp(band.q, 0, T::kQValues - 1))];
    const float m = BandFactor(w, w0, q, EqCurve_BandGain(band.gain));
    p = p * m;
  }
  return Units(p, 5.0f);
}

float EqCurve_GraphicOf(const EqCurveBands& b, float f) {
  const float w = TwoPi(f);
  float gain = 1.0f;
  for (int i = 0; i < T::kGraphicBands; ++i) {
    const int e = b.graphic[static_cast<std::size_t>(i)];
    const float w0 = TwoPi(T::kGraphicHz[static_cast<std::size_t>(i)]);
    const float m = BandFactor(w, w0, kGraphicQ, EqCurve_GraphicGain(e));
    // Cuts are the boosts turned over, so that a cut and a boost of one size cancel.
    if (e >= 1 && e <= 36) gain = gain / m;
    else gain = gain * m;
  }
  return Units(gain, 5.0f);
}

// Magnitude of a first-order high pass at 48 kHz: the numerator is the distance to a zero at 1,
// the denominator the distance to a pole at radius r.
float EqCurve_HighPassOf(int n, float f) {
  const float r = EqCurve_PoleRadius(n);
  const float w = TwoPi(f) / 48000.0f;
  const float half = w / 2.0f;
  const float num = 2.0f * std::sin(half);
  const float r2 = 2.0f * r;
  const float rc = r2 * std::cos(w);
  const float a = 1.0f - rc;
  const float rr = r * r;
  const float den = std::sqrt(a + rr);
  const float h = num / den;
  // Scale 10 is twice the bands' 5, so the squared magnitude counts as it would for two such
  // filters in series.
  return Units(h * h, 10.0f);
}

// The parts are already logarithmic, so they are added. Only the top is limited here; the drawing
// limits the bottom.
float EqCurve_PointOf(const EqCurveBands& b, int point, int n, int mode) {
  const auto f = static_cast<float>(EqCurve_PointFrequency(point));
  float v = 0.0f;
  if (mode == 0) v = EqCurve_ParametricOf(b, f, n);
  else if (mode == 1) v = EqCurve_GraphicOf(b, f);
  else v = EqCurve_ParametricOf(b, f, n) + EqCurve_GraphicOf(b, f);
  v = v + EqCurve_HighPassOf(b.low_cut_n, f);
  return v > kTop ? kTop : v;
}

EqCurveBands EqCurve_PrepareBands(int mode) {
  EqCurveBands out;
  const int page = Page();
  const int section = Sel_GetTarget(0), index = Sel_GetTarget(1), proc = Sel_GetProcChannel();
  const auto eq = [&](int sub1, int sub2) {
    return Page_Get(page, static_cast<PageSection>(section), index, PageField::Eq, sub1, sub2);
  };
  const auto geq = [&](int sub1, int sub2) {
    return Page_Get(page, PageSection::ProcChannels, proc, PageField::Eq, sub1, sub2);
  };
  const int n = section == 4 ? 8 : 4;
  // In the combined display a part that is switched off is drawn flat, so the curve shows what is
  // in effect. In modes 0 and 1 the settings are drawn even when their part is off.
  const bool flat_p = mode == 2 && eq(0, eqcode::kOn) != 1;
  for (int i = 0; i < n; ++i) {
    EqCurveBand& band = out.bands[static_cast<std::size_t>(i)];
    // Two settings share one point frequency, and three share one gain index: gain 48..50 all give
    // 16, which is flat.
    band.freq = std::clamp(eq(i, eqcode::kFreq), 0, 190) / 2;
    band.q = std::clamp(eq(i, eqcode::kQ), 0, 95) / kQDivisor;
    band.gain = flat_p ? 16 : std::clamp(eq(i, eqcode::kGain), 0, 95) / 3;
  }
  const bool flat_g = mode == 2 && geq(0, eqcode::kGraphicOn) != 1;
  const int bank = geq(0, eqcode::kGraphicSet) != 0 ? eqcode::kGraphic2 : eqcode::kGraphic1;
  const bool wide = geq(0, eqcode::kGraphicRange) == 1;
  // Both ranges put the flat value at byte 126: 126 / 3.5 + 1 = 37 and 126 / 10.5 + 25 = 37. The
  // wide range covers 1..73, 18 dB each way in half-decibel steps; the narrow one covers 25..49, 6
  // dB each way. Neither reaches entry 0, the notch.
  const float s = wide ? 3.5f : 10.5f;
  const float o = wide ? 1.0f : 25.0f;
  for (int i = 0; i < T::kGraphicBands; ++i) {
    const float v = static_cast<float>(std::clamp(geq(i, bank), 0, 255)) / s;
    const float e = v + o;
    out.graphic[static_cast<std::size_t>(i)] = flat_g ? T::kGraphicFlat : std::min(static_cast<int>(e), 73);
  }
  out.low_cut_n = LowCutN(section, index);
  return out;
}

// Needs an EqCurve_Draw with a valid target first: until then the prepared graphic values are 0,
// the notch entry, not flat.
float EqCurve_Parametric(float f, int n) { return EqCurve_ParametricOf(g.prepared, f, n); }
float EqCurve_Graphic(float f) { return EqCurve_GraphicOf(g.prepared, f); }
float EqCurve_HighPass(float f, int section, int index) { return EqCurve_HighPassOf(LowCutN(section, index), f); }
// Works on a copy, so asking about another section's low cut leaves the prepared bands as drawn.
float EqCurve_Point(int point, int n, int section, int index, int mode) {
  EqCurveBands b = g.prepared;
  b.low_cut_n = LowCutN(section, index);
  return EqCurve_PointOf(b, point, n, mode);
}

// The p < 400 test must come before the lookup, which is then asked only about numbers below 400.
bool EqCurve_TargetHasGraphic() {
  const int p = Sel_GetProcChannel();
  return Sel_GetTarget(0) == 4 && p < 400 && IoName_OutputKindOfOutput(p) == kOutputKindGraphicEq;
}

int EqCurve_DisplayMode() { return EqCurve_TargetHasGraphic() ? g.display_mode : 0; }

// The background is restored before the validity test, so without a valid target the curve area is
// left blank and the prepared bands keep their earlier values.
void EqCurve_Draw() {
  ++g_pass.curve_draws;
  Draw_Blit(kEqCurveLeft + kEqCurveShift, kEqCurveTop - 1, kEqCurveRight + kEqCurveShift, kEqCurveBottom,
            kEqCurveLeft + kEqCurveShift, kEqCurveTop - 1, kImageBackground);
  if (Sel_GetTarget(2) != 1) return;
  const int section = Sel_GetTarget(0);
  const int mode = EqCurve_DisplayMode();
  const int n = section == 4 ? 8 : 4;
  g.prepared = EqCurve_PrepareBands(mode);

  static constexpr int kMarkerColours[4] = {138, 66, 60, 214};
  // The four bands on the knobs get solid marker lines; on section 4 the other four are dashed.
  // The colours repeat every four bands, so bands 0 and 4 share one.
  const int edited = section == 4 && EqPanel_IsGraphic() != 0 ? 1 : 0;
  for (int i = 0; i < n; ++i) {
    const int x = CurveX(g.prepared.bands[static_cast<std::size_t>(i)].freq) + kEqCurveShift;
    const int colour = kMarkerColours[i % 4];
    if (i / 4 == edited) {
      Draw_LineAndMove(x, kEqCurveTop, x, kEqCurveBottom, colour);
    } else {
      for (int y = kEqCurveTop + 1; y <= kEqCurveBottom - 1; y += 4) Draw_LineAndMove(x, y, x, y + 1, colour);
    }
  }

  int last_x = 0, last_y = 0;
  for (int i = 0; i < T::kPoints; ++i) {
    const float v = EqCurve_PointOf(g.prepared, i, n, mode);
    // Maps +16.5..-16.5 onto rows 50..122: 0 gives 16.5 * 72 / 33 + 50 = 86, the middle row.
    const float a = kTop - v;
    const float b = a * 72.0f;
    const float c = b / 33.0f;
    const float d = c + 50.0f;
    // A notch sends the value far below: keep the row a small int before it is limited.
    int y = d < 1000.0f ? static_cast<int>(d) : 1000;
    y = std::min(y, kEqCurveBottom);
    if (i != 0) y = std::max(y, kEqCurveTop);
    const int x = CurveX(i);
    // The first segment runs from point 1 to point 2 and the last ends at point 94; points 0 and
    // 95 are computed but no line touches them.
    if (i >= 2 && i <= 94) Draw_LineAndMove(last_x + kEqCurveShift, last_y, x + kEqCurveShift, y, 226);
    last_x = x;
    last_y = y;
  }
}

void EqCurve_DrawLabel(int x, std::string_view text) { Draw_Text(x, 128, kAlignCentreX, 1, 25, kTransparent, text); }

void EqCurve_DrawLabels() {
  const char* half = EqPanel_IsGraphic() != 0 ? "EQ2" : "EQ1";
  if (EqCurve_TargetHasGraphic()) {
    static constexpr const char* kModes[3] = {"Disp P", "Disp G", "Disp P+G"};
    EqCurve_DrawLabel(381, "FLAT");
    EqCurve_DrawLabel(426, "P.EQ ON");
    EqCurve_DrawLabel(470, half);
    EqCurve_DrawLabel(515, "G.EQ ON");
    EqCurve_DrawLabel(560, "Edit");
    EqCurve_DrawLabel(604, kModes[std::clamp(g.display_mode, 0, 2)]);
  } else {
    EqCurve_DrawLabel(395, "FLAT");
    EqCurve_DrawLabel(507, "EQUALIZER");
    EqCurve_DrawLabel(612, half);
  }
}

// With the header the whole panel down to row 327 is repainted, knobs included, so the caller must
// then mark every knob dirty. Without it only the button strip is redrawn.
void EqCurve_DrawPanel(int with_header) {
  const bool valid = Sel_GetTarget(2) == 1;
  const int a = valid ? TargetEq(0, eqcode::kOn) : 255;
  // An input's EQ1 box reaches one column past the panel: without the box that column shows
  // the background again, not what the last input left there.
  if (Sel_GetTarget(0) != 5) Draw_Blit(631, 124, 631, 140, 631, 124, kImageBackground);
  if (EqCurve_TargetHasGraphic()) {
    if (with_header != 0) Draw_Blit(364, 124, 630, 327, 364, 124, kImageBackground);
    Draw_Blit(263, 507, 533, 523, 362, 123, kImageSkin);
    if (a == 1) Draw_ShadeRect(400, 124, 453, 138, 31);
    if (ProcEq(0, eqcode::kGraphicOn) == 1) Draw_ShadeRect(485, 124, 541, 138, 31);
  } else {
    Draw_PanelBox(364, 124, 630, with_header != 0 ? 327 : 140, a, 31);
    if (Sel_GetTarget(0) == 5) Draw_PanelBox(594, 124, 631, 140, 1, 2);
  }
  EqCurve_DrawLabels();
}

// Q and gain run 0..95 and are doubled to share the 0..190 scale of the frequency. EqCurve_Run
// repeats this scaling for knobs whose text it skips, so the two must stay equal.
int EqCurve_FormatBand(int kind, int setting, std::string& name, std::string& text) {
  char buffer[32];
  switch (kind) {
    case 0: {
      static constexpr const char* kOctaves[8] = {"1/8", "1/4", "1/2", " 1 ", " 2 ", " 4 ", " 6 ", " 8 "};
      name = "Q Fact";
      std::snprintf(buffer, sizeof buffer, "%s oct", kOctaves[std::clamp(setting / kQDivisor, 0, 7)]);
      text = buffer;
      return 2 * setting;
    }
    case 1:
      name = "Freq";
      std::snprintf(buffer, sizeof buffer, "%d Hz", EqCurve_PointFrequency(setting / 2));
      text = buffer;
      return setting;
    default:
      name = "Gain";
      // Settings 0..2 are the notch; above that one decibel takes three steps, so 48 reads 0 dB
      // and 95 reads 15 dB.
      if (setting / 3 == 0) {
        text = "Notch";
      } else {
        std::snprintf(buffer, sizeof buffer, "%2d dB", setting / 3 - 16);
        text = buffer;
      }
      return 2 * setting;
  }
}

// EqCurve_Run does not watch the display mode, so the redraw has to happen here.
void EqCurve_CycleDisplay() {
  g.display_mode = (g.display_mode + 1) % 3;
  EqCurve_DrawPanel(0);
  EqCurve_Draw();
}

void EqCurve_Run(int force) {
  // A popup opened here runs passes of its own; those must not run the panel again.
  if (g.running) return;
  // Each path from here on must reach the reset at the end; an early return would leave the panel
  // dead for all later passes.
  g.running = true;
  g_pass = EqCurvePass{};
  const bool all = force != 0;
  const int section = Sel_GetTarget(0), index = Sel_GetTarget(1), valid = Sel_GetTarget(2);
  const int proc = Sel_GetProcChannel();
  const bool geq = section == 4 && proc < 400 && IoName_OutputKindOfOutput(proc) == kOutputKindGraphicEq;
  const int page = Page();
  const auto s = static_cast<PageSection>(section);
  const auto eq = [&](int sub1, int sub2) { return Page_Get(page, s, index, PageField::Eq, sub1, sub2); };
  bool curve = false, panel = false, header = false;

  const int strip = Sel_GetStrip();
  if (strip != g.strip) {
    // Forgetting the availability makes the comparison below fail, which forces a full repaint for
    // the new strip.
    g.strip = strip;
    g.editable = -1;
  }
  const int editable = Dynamics_PanelAvailable();
  if (editable != g.editable) {
    g.editable = editable;
    panel = header = curve = true;
  }
  // Must come before the half is read: other sections have only bands 0..3, and with the second
  // half selected no changed setting would match it and mark its knob.
  if (section != 4) EqPanel_SetGraphic(0);
  if (valid != g.valid || all) {
    g.valid = valid;
    for (auto& row : g.dirty) row.fill(true);
    panel = header = curve = true;
  }
  const int peq = valid == 1 ? eq(0, eqcode::kOn) : 255;
  if (peq != g.peq_on || all) {
    g.peq_on = peq;
    curve = true;
    if (valid == 1) panel = true;
  }
  if (geq) {
    const int on = ProcEq(0, eqcode::kGraphicOn);
    if (on != g.geq_on || all) {
      g.geq_on = on;
      curve = panel = true;
    }
  }
  const int half = EqPanel_IsGraphic() != 0 ? 1 : 0;
  bool every = false;
  if (half != g.half || index != g.index || all) {
    g.half = half;
    g.index = index;
    every = curve = panel = true;
  }
  const int halves = section == 4 ? 2 : 1;
  for (int h = 0; h < halves; ++h)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 4; ++k) {
        // Both halves are compared because the curve shows all eight bands, but only a change in
        // the half on the knobs marks a knob. A change to band 6 while bands 0..3 are shown
        // redraws just the curve.
        const int v = eq(4 * h + k, j);
        int& last = g.settings[static_cast<std::size_t>(h)][static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
        if (v == last && !all && !every) continue;
        last = v;
        curve = true;
        if (h == half) g.dirty[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)] = true;
      }

  bool box = false;
  const int available = valid != 0 && section != 4 ? 1 : 0;
  if (available != g.low_cut_available || all) {
    g.low_cut_available = available;
    box = true;
  }
  const int low_on = Page_Get(page, s, index, PageField::LowCutOn);
  if (low_on != g.low_cut_on || all) {
    g.low_cut_on = low_on;
    box = curve = true;
  }
  if (box) {
    Panel_DrawLowCut();
    Button_Invalidate(4);
    Button_Invalidate(8);
  }
  const int low_step = Page_Get(page, s, index, PageField::LowCutFreq);
  if (low_step != g.low_cut_step || all) {
    g.low_cut_step = low_step;
    Button_Invalidate(8);
    // The frequency of a low cut that is switched off does not shape the curve, so only its button
    // is refreshed.
    if (low_on == 1) curve = true;
  }
  if (panel) EqCurve_DrawPanel(header ? 1 : 0);
  // A header repaint has just wiped the knobs; when it came from a change of availability alone,
  // nothing else has marked them.
  if (header) for (auto& row : g.dirty) row.fill(true);
  // Without a valid target the curve is drawn only along with a header, to blank the area once
  // instead of on every change.
  if (curve && (valid == 1 || header)) EqCurve_Draw();

  const int code = InputEvent_GetCode();
  if (geq) {
    if (Clicked(365, 123, 396, 138) || code == kCodeFlat) OpenFlat();
    if (Clicked(402, 123, 452, 138) || code == kCodeEqOn) Sel_ToggleEqOn();
    // On these targets the half key steps through three states: bands 0..3, bands 4..7, then the
    // graphic EQ window, and back to the first. The first two branches clear the event, and the
    // test after them asks for the code afresh, so one key press does not toggle twice.
    if (code == kCodeEqHalf && EqPanel_IsGraphic() != 0 && !Equ_IsVisible()) {
      Equ_Show();
      InputEvent_Clear();
    } else if (code == kCodeEqHalf && Equ_IsVisible()) {
      EqPanel_ToggleGraphic();
      Equ_Close();
      InputEvent_Clear();
    }
    if (Clicked(456, 123, 481, 138) || InputEvent_GetCode() == kCodeEqHalf) EqPanel_ToggleGraphic();
    if (Clicked(485, 123, 540, 138)) Sel_ToggleEqFlag20();
    if (Clicked(544, 123, 571, 138)) Equ_Show();
    if (Clicked(573, 123, 632, 138)) EqCurve_CycleDisplay();
  } else {
    if (Clicked(421, 123, 591, 138) || code == kCodeEqOn) Sel_ToggleEqOn();
    if (Clicked(594, 123, 632, 138) || code == kCodeEqHalf) EqPanel_ToggleGraphic();
    if (Clicked(370, 123, 420, 138) || code == kCodeFlat) OpenFlat();
  }

  // The model may have changed behind a popup: the knobs read it again.
  static constexpr int kColours[4] = {31, 66, 180, 217};
  static constexpr int kSteps[3] = {12, 2, 3};
  // With no event pending, the settings gathered earlier in this pass are still right and the page
  // is not read again.
  const bool event = InputEvent_GetCode() != 0;
  const int section_now = event ? Sel_GetTarget(0) : section, index_now = event ? Sel_GetTarget(1) : index;
  const int h = section_now == 4 && EqPanel_IsGraphic() != 0 ? 1 : 0;
  std::string name, text;
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 4; ++k) {
      const int setting =
          event ? Page_Get(page, static_cast<PageSection>(section_now), index_now, PageField::Eq, 4 * h + k, j)
                : g.settings[static_cast<std::size_t>(h)][static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
      // A reference, since its address goes to Knob_Draw; nothing in this function clears the
      // flag.
      bool& dirty = g.dirty[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
      // The texts are drawn only with the knob: formatting them every pass costs the most.
      const int position = dirty ? EqCurve_FormatBand(j, setting, name, text) : (j == 1 ? setting : 2 * setting);
      if (dirty) g_pass.knobs_drawn[static_cast<std::size_t>(4 * j + k)] = true;
      const int delta = Knob_Draw(401 + 67 * k, 168 + 62 * j, position, text, 214 + k + 4 * j, kColours[k],
                                  g.editable != 0, name, &dirty, kSteps[j]);
      // The target's validity is asked again because the handlers above may have changed it. The
      // cached setting is left alone on purpose: the next pass sees the difference and redraws
      // knob and curve.
      if (delta != 0 && Sel_GetTarget(2) == 1)
        Page_Set(page, static_cast<PageSection>(section_now), index_now, PageField::Eq, 4 * h + k, j, setting + delta);
    }
  g.running = false;
}

// The reference is to the live record, which the next EqCurve_Run clears; copy it to compare two
// passes.
const EqCurvePass& EqCurve_LastPass() { return g_pass; }

void EqCurve_ResetForTests() {
  g = PanelState{};
  g_pass = EqCurvePass{};
}
