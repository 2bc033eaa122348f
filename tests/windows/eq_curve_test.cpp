/*
 * Checks the equaliser curve twice over: as numbers, and as pixels on the mix screen's panel. The
 * first half recomputes curve points with a reference of its own, which does each step in double
 * and rounds it to float; double has digits enough that this equals one float operation, so the
 * results are compared exactly. The second half sets equaliser values in a page, runs passes with
 * EqCurve_Run, and reads back the image, the record of the last pass or the stored settings. A
 * pass with 1 draws the panel in full, while a pass with 0 redraws only what has changed.
 */
#include <cmath>
#include <random>

#include "deskora/model/lock.h"
#include "deskora/model/proclib.h"
#include "deskora/windows/eq_curve_tables.h"
#include "tests/windows/eq_fixture.h"

namespace eq_curve_test {

// The curve's steps again, in double and rounded to single precision after each step: any
// widened or fused step in the curve shows as a difference.
float R(double x) { return static_cast<float>(x); }
constexpr double kTwoPi = 6.283185307179586;

// Squared gain of one band at w: (h + (k*b)^2) / (h + b^2), with h = (w0^2 - w^2)^2, b = w0*w/q
// and k = 4g + 1. A gain g of 0 makes k = 1 and the result exactly 1; g = -0.25 makes k = 0, a
// notch that reaches 0 at w = w0.
float RefFactor(float w, float w0, float q, float g) {
  const float h = R(static_cast<double>(R(static_cast<double>(R(double{w0} * w0)) - R(double{w} * w))) *
                    R(static_cast<double>(R(double{w0} * w0)) - R(double{w} * w)));
  const float b = R(static_cast<double>(R(double{w0} * w)) / q);
  const float k = R(static_cast<double>(R(4.0 * g)) + 1.0);
  const float d = R(double{k} * b);
  return R(static_cast<double>(R(double{h} + R(double{d} * d))) / R(double{h} + R(double{b} * b)));
}

// Multiplies the factors of the first n parametric bands and of the 31 graphic bands apart, turns
// each product into a level, then adds the low cut. Mode 0 takes the parametric level, 1 the
// graphic one, and other modes their sum.
float RefPoint(const EqCurveBands& b, int point, int n, int mode) {
  const float f = static_cast<float>(EqCurve_PointFrequency(point));
  const float w = R(kTwoPi * f);
  float p = 1.0f;
  for (int i = 0; i < n; ++i) {
    const auto& band = b.bands[static_cast<std::size_t>(i)];
    // A band's freq is an index into the same frequency table as the curve's points, not a value
    // in Hz.
    const float w0 = R(kTwoPi * EqCurve_PointFrequency(band.freq));
    p = R(double{p} * RefFactor(w, w0, Eq_Curve_Tables::kQ[static_cast<std::size_t>(band.q)], EqCurve_BandGain(band.gain)));
  }
  float gg = 1.0f;
  for (int i = 0; i < 31; ++i) {
    const int e = b.graphic[static_cast<std::size_t>(i)];
    const float w0 = R(kTwoPi * Eq_Curve_Tables::kGraphicHz[static_cast<std::size_t>(i)]);
    const float m = RefFactor(w, w0, 4.318f, EqCurve_GraphicGain(e));
    // Positions 1 to 36 hold the same gains as their mirror positions above 37, so dividing turns
    // the boost into an equal cut. Position 0 is multiplied, since its gain of -0.25 already makes
    // a notch.
    gg = e >= 1 && e <= 36 ? R(double{gg} / m) : R(double{gg} * m);
  }
  // The logarithm of 0 is no usable level, so a product of 0, as in the middle of a notch, takes
  // the floor of -50.
  const float par = p > 0 ? R(5.0 * double{std::log(p)}) : -50.0f;
  const float gra = gg > 0 ? R(5.0 * double{std::log(gg)}) : -50.0f;
  // Pole radius of the low cut. With low_cut_n = 99 it is 0.99999691 - 0.01291554, about 0.98708;
  // with -1, the off value, it comes out slightly above 1.
  const float r = R(0.99999691 - static_cast<double>(R(0.00013046 * b.low_cut_n)));
  const float wl = R(static_cast<double>(R(kTwoPi * f)) / 48000.0);
  const float num = R(2.0 * double{std::sin(R(wl / 2.0))});
  // num / den is the gain of a filter with a zero at 1 and a pole at r. The nearer r is to 1, the
  // more the two cancel, which is why the off value leaves the curve almost flat.
  const float den = std::sqrt(R(static_cast<double>(R(1.0 - R(double{R(2.0 * r)} * std::cos(wl)))) + R(double{r} * r)));
  const float h = R(double{num} / den);
  const float hp = R(10.0 * double{std::log(R(double{h} * h))});
  float v = mode == 0 ? par : mode == 1 ? gra : R(double{par} + gra);
  v = R(double{v} + hp);
  // Only the top is limited. The low cut is added after the floor of -50 was applied, so a point
  // can lie below that.
  return v > 16.5f ? 16.5f : v;
}

// 37 is the graphic position whose gain is 0, so each graphic factor is 1.
EqCurveBands Flat() {
  EqCurveBands b;
  b.graphic.fill(37);
  return b;
}

// Covers the whole index ranges: 96 frequencies, 8 Q values, 32 gains and 74 graphic positions,
// with the low cut off about one time in three. The calls inside the braces run from left to
// right, so a seed gives the same bands everywhere.
EqCurveBands Random(std::mt19937& rng) {
  EqCurveBands b;
  for (auto& band : b.bands)
    band = {static_cast<int>(rng() % 96), static_cast<int>(rng() % 8), static_cast<int>(rng() % 32)};
  for (auto& e : b.graphic) e = static_cast<int>(rng() % 74);
  b.low_cut_n = rng() % 3 == 0 ? -1 : static_cast<int>(rng() % 400);
  return b;
}

TEST(EqCurveNumbers, TablesAndTheirEnds) {
  EXPECT_EQ(EqCurve_PointFrequency(52), 1000);
  EXPECT_EQ(EqCurve_PointFrequency(95), 19698);
  // 95 is the last index; one past it gives 27 Hz, the same frequency that the knob shows for
  // setting 0.
  EXPECT_EQ(EqCurve_PointFrequency(96), 27);
  EXPECT_EQ(EqCurve_BandGain(16), 0.0f);
  EXPECT_EQ(EqCurve_BandGain(0), -0.25f);
  EXPECT_EQ(EqCurve_BandGain(32), -0.25f);
  EXPECT_EQ(EqCurve_GraphicGain(0), -0.25f);
  EXPECT_EQ(EqCurve_GraphicGain(37), 0.0f);
  EXPECT_EQ(EqCurve_GraphicGain(1), EqCurve_GraphicGain(73));
  // Position 1 is 36 steps of 0.5 dB from the middle, so 18 dB: (10^0.9 - 1) / 4 is about 1.73582.
  EXPECT_NEAR(EqCurve_GraphicGain(1), 1.73582f, 5e-6f);
  EXPECT_EQ(EqCurve_GraphicGain(38), static_cast<float>((std::pow(10.0, 0.025) - 1) / 4));
  EXPECT_EQ(EqCurve_GraphicGain(200), EqCurve_GraphicGain(73)) << "e is limited to the table";
}

TEST(EqCurveNumbers, FlatBandsGiveExactlyZero) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    EqCurveBands b = Random(rng);
    // Only the gains are made flat; frequency and Q stay random, because with gain 0 numerator and
    // denominator are the same number whatever those are.
    for (auto& band : b.bands) band.gain = 16;
    b.graphic.fill(37);
    for (int i = 0; i < 96; ++i) {
      const auto f = static_cast<float>(EqCurve_PointFrequency(i));
      ASSERT_EQ(EqCurve_ParametricOf(b, f, 8), 0.0f) << i;
      ASSERT_EQ(EqCurve_GraphicOf(b, f), 0.0f) << i;
    }
  }
}

TEST(EqCurveNumbers, ANotchAtItsOwnCentreGivesTheFloor) {
  EqCurveBands b = Flat();
  for (int q = 0; q < 8; ++q) {
    // Band 0 sits at index 52, which is 1000 Hz, with gain index 0. At 1000 Hz both h and k are 0,
    // so the product is 0 and the floor applies; at 500 Hz h is not 0 and the level is merely
    // negative.
    b.bands[0] = {52, q, 0};
    EXPECT_EQ(EqCurve_ParametricOf(b, 1000.0f, 1), -50.0f) << q;
    EXPECT_LT(EqCurve_ParametricOf(b, 500.0f, 1), 0.0f);
  }
}

TEST(EqCurveNumbers, LowCutOffIsPracticallyFlatAndOnCutsTheBass) {
  for (int i = 0; i < 96; ++i)
    EXPECT_NEAR(EqCurve_HighPassOf(-1, static_cast<float>(EqCurve_PointFrequency(i))), 0.0f, 0.2f) << i;
  // 0.99999691 + 0.00013046 is about 1.00013.
  EXPECT_GT(EqCurve_PoleRadius(-1), 1.0f);
  // 100 Hz: far down at 27 Hz, back near 0 two octaves up.
  EXPECT_LT(EqCurve_HighPassOf(99, 27.0f), -20.0f);
  EXPECT_GT(EqCurve_HighPassOf(99, 1000.0f), -0.2f);
}

TEST(EqCurveNumbers, PointsFollowTheRoundedSteps) {
  EqCurveBands b = Flat();
  // The bands are written as frequency, Q and gain index. The graphic positions below take in a
  // boost (60), a cut (5) and a notch (0), so that both branches of the reference are used.
  b.bands[0] = {52, 3, 28};
  b.bands[1] = {20, 0, 4};
  b.bands[2] = {80, 7, 31};
  b.bands[3] = {40, 5, 10};
  b.bands[4] = {60, 2, 22};
  b.graphic[17] = 60;
  b.graphic[3] = 5;
  b.graphic[25] = 0;
  b.low_cut_n = 79;
  // n limits how many parametric bands count: with 4, the fifth band set above must have no
  // effect.
  const struct {
    int point, n, mode;
  } cases[] = {{0, 4, 0}, {52, 4, 0}, {52, 8, 2}, {17, 8, 1}, {40, 8, 2}, {95, 8, 2}, {70, 4, 1}, {30, 8, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(EqCurve_PointOf(b, c.point, c.n, c.mode), RefPoint(b, c.point, c.n, c.mode))
        << c.point << " " << c.n << " " << c.mode;
  }
  std::mt19937 rng(11);
  for (int round = 0; round < 30; ++round) {
    const EqCurveBands r = Random(rng);
    const int point = static_cast<int>(rng() % 96);
    ASSERT_EQ(EqCurve_PointOf(r, point, 8, 2), RefPoint(r, point, 8, 2)) << round;
  }
}

TEST(EqCurveNumbers, NoPointLiesAboveTheTop) {
  std::mt19937 rng(3);
  for (int round = 0; round < 200; ++round) {
    EqCurveBands b = Random(rng);
    // Gains 24 to 31 all lie above the flat 16, so eight boosts can pile up and the limit is
    // really put to use.
    for (auto& band : b.bands) band.gain = 24 + static_cast<int>(rng() % 8);  // boosts
    for (int mode = 0; mode < 3; ++mode)
      for (int i = 0; i < 96; ++i) ASSERT_LE(EqCurve_PointOf(b, i, 8, mode), 16.5f);
  }
}

TEST(EqCurveNumbers, KnobTexts) {
  // Q divides its setting by 13 (12 gives 0, 13 gives 1), frequency by 2 (104 gives 52, 1000 Hz)
  // and gain by 3 (48 gives 16, 0 dB). The knob position is twice the setting for Q and gain, but
  // the setting itself for frequency.
  const struct {
    int kind, setting, position;
    const char* name;
    const char* text;
  } cases[] = {
      {0, 0, 0, "Q Fact", "1/8 oct"},  {0, 12, 24, "Q Fact", "1/8 oct"}, {0, 13, 26, "Q Fact", "1/4 oct"},
      {0, 95, 190, "Q Fact", " 8  oct"}, {1, 104, 104, "Freq", "1000 Hz"}, {1, 0, 0, "Freq", "27 Hz"},
      {2, 0, 0, "Gain", "Notch"},       {2, 2, 4, "Gain", "Notch"},      {2, 48, 96, "Gain", " 0 dB"},
      {2, 3, 6, "Gain", "-15 dB"},      {2, 95, 190, "Gain", "15 dB"},
  };
  for (const auto& c : cases) {
    std::string name, text;
    EXPECT_EQ(EqCurve_FormatBand(c.kind, c.setting, name, text), c.position) << c.kind << " " << c.setting;
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(text, c.text) << c.kind << " " << c.setting;
  }
}

// ---- The panel on the mix screen ----

class EqPanel : public EqTest {
 protected:
  // Eight bands of the target at distinct frequencies, flat, and the graphic EQ flat.
  void Bands(int channel) {
    // Code 0 is the Q, 1 the frequency and 2 the gain. The frequencies run from 20 to 160, so no
    // two markers share a column, and a gain of 48 is index 16, which is flat.
    for (int b = 0; b < 8; ++b) {
      SetEq(channel, b, 0, 48);
      SetEq(channel, b, 1, 20 + 20 * b);
      SetEq(channel, b, 2, 48);
    }
    for (int g = 0; g < 31; ++g) {
      SetEq(channel, g, 18, 128);
      SetEq(channel, g, 19, 128);
    }
  }
  // Spreads indices 0 to 95 over 264 pixels from x = 368 with whole-number division: setting 104
  // gives 52 * 264 / 95 = 144, so 512, and index 95 ends at 632.
  static int MarkerX(int setting) { return (setting / 2) * 264 / 95 + 356 + 12; }
};

TEST_F(EqPanel, MarkersAndAFlatCurve) {
  Bands(kGeq);
  SetEq(kGeq, 0, 1, 104);
  EqCurve_Run(1);
  EXPECT_EQ(MarkerX(104), 512);
  for (int y : {50, 70, 121}) EXPECT_TRUE(Shows(512, y, 138)) << y;
  EXPECT_FALSE(Shows(512, 122, 138));
  // Bands 5-8 are the other half: dotted.
  const int x5 = MarkerX(20 + 20 * 4);
  // Rows 51 and 55 are set and 53 is not, so row 53 is what tells a dotted marker from a solid
  // one.
  EXPECT_TRUE(Shows(x5, 51, 138));
  EXPECT_TRUE(Shows(x5, 55, 138));
  EXPECT_FALSE(Shows(x5, 53, 138));
  // The flat curve lies on row 86; its first and last segments are not drawn.
  for (int x : {380, 450, 600, 628}) EXPECT_TRUE(Shows(x, 86, 226)) << x;
  // The second point lies at x = 370 and the last but one at 629, so the undrawn segments leave
  // 368 and 369 empty on the left and 630 to 632 on the right.
  for (int x : {368, 369, 630, 631, 632}) EXPECT_FALSE(Shows(x, 86, 226)) << x;

  // Editing EQ2 turns the styles over.
  EqPanel_SetGraphic(1);
  // An ordinary pass has to do here: the switch to the other half must bring about the redraw by
  // itself.
  EqCurve_Run(0);
  EXPECT_TRUE(Shows(x5, 53, 138));
  EXPECT_TRUE(Shows(512, 51, 138));
  EXPECT_FALSE(Shows(512, 53, 138));
}

TEST_F(EqPanel, AFourBandTargetDrawsItsBandsAndTheExtraBox) {
  State_Set(StateKey::CurrentStrip, 0);
  ASSERT_EQ(Sel_GetTarget(0), 5);
  const int object = Sel_GetTarget(1);
  for (int b = 0; b < 4; ++b) Page_Set(kPage, PageSection::ProcObjects, object, PageField::Eq, b, 1, 20 + 40 * b);
  // Asks for the second half although this target has only four bands; the pass has to put it back
  // to 0.
  EqPanel_SetGraphic(1);
  EqCurve_Run(1);
  EXPECT_EQ(EqPanel_IsGraphic(), 0) << "only processing channels have a second half";
  static constexpr int kColours[4] = {138, 66, 60, 214};
  for (int b = 0; b < 4; ++b) EXPECT_TRUE(Shows(MarkerX(20 + 40 * b), 53, kColours[b])) << b;
  const auto& back = Draw_Image(kImageBackground);
  EXPECT_NE(Draw_Image(kImageBackBuffer).At(631, 132), back.At(631, 132)) << "the box at x 594..631";

  // A processing channel without the graphic EQ has no such box.
  State_SetAt(StateKey::BoardTable, 2, 3, 0, 0);
  State_Set(StateKey::CurrentStrip, kAux);
  ASSERT_FALSE(EqCurve_TargetHasGraphic());
  // Wipes the box of the earlier pass with the background, or its pixels would still be there and
  // look like a box drawn by the new pass.
  Draw_Blit(594, 124, 632, 140, 594, 124, kImageBackground);
  EqCurve_Run(1);
  EXPECT_EQ(Draw_Image(kImageBackBuffer).At(631, 132), back.At(631, 132));
}

TEST_F(EqPanel, ChangesRedrawOnceAndDirtyOnlyTheirKnob) {
  Bands(kGeq);
  EqCurve_Run(1);
  EXPECT_GE(EqCurve_LastPass().curve_draws, 1);
  for (bool drawn : EqCurve_LastPass().knobs_drawn) EXPECT_TRUE(drawn);
  EqCurve_Run(0);
  EXPECT_EQ(EqCurve_LastPass().curve_draws, 0);
  for (bool drawn : EqCurve_LastPass().knobs_drawn) EXPECT_FALSE(drawn);

  // 48 to 51 takes the gain index from 16 to 17, so the curve really changes.
  SetEq(kGeq, 2, 2, 51);  // gain of band 3
  EqCurve_Run(0);
  EXPECT_EQ(EqCurve_LastPass().curve_draws, 1);
  // The knobs lie in rows of four, one row each for Q, frequency and gain, so the gain of band 3
  // is 2 * 4 + 2 = 10.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(EqCurve_LastPass().knobs_drawn[static_cast<std::size_t>(i)], i == 4 * 2 + 2) << i;

  SetEq(kGeq, 6, 1, 30);  // band 7, not being edited: the curve only
  EqCurve_Run(0);
  EXPECT_EQ(EqCurve_LastPass().curve_draws, 1);
  for (bool drawn : EqCurve_LastPass().knobs_drawn) EXPECT_FALSE(drawn);

  // The low-cut step matters only while the low cut is on (never for section 4).
  Page_Set(kPage, PageSection::ProcChannels, kGeq, PageField::LowCutFreq, 0, 0, 20);
  EqCurve_Run(0);
  EXPECT_EQ(EqCurve_LastPass().curve_draws, 0);
}

TEST_F(EqPanel, DisplayModeTwoWithPeqOffDrawsTheBandsFlat) {
  Bands(kGeq);
  SetEq(kGeq, 0, 1, 104);
  SetEq(kGeq, 0, 2, 90);  // a boost at 1 kHz
  SetEq(kGeq, 0, eqcode::kOn, 0);
  ASSERT_EQ(EqCurve_DisplayMode(), 2);
  EqCurve_Run(1);
  // Read at x = 510, beside the marker's column at 512, so that the marker cannot hide the curve's
  // pixel.
  EXPECT_TRUE(Shows(510, 86, 226));
  EXPECT_TRUE(Shows(512, 55, 138)) << "the marker stays";

  SetEq(kGeq, 0, eqcode::kOn, 1);
  EqCurve_Run(0);
  EXPECT_FALSE(Shows(510, 86, 226));

  // Mode 0 shows the stored bands whatever P.EQ on says.
  SetEq(kGeq, 0, eqcode::kOn, 0);
  // The cycle goes from 2 round to 0.
  EqCurve_CycleDisplay();
  ASSERT_EQ(EqCurve_DisplayMode(), 0);
  EqCurve_Run(0);
  EXPECT_FALSE(Shows(510, 86, 226));
}

TEST_F(EqPanel, PassesWithoutInputChangeNothing) {
  Bands(kGeq);
  for (int strip : {kAux, 0, kMatrix}) {
    State_Set(StateKey::CurrentStrip, strip);
    // With the modified mark at 0, comparing the whole record also catches a pass that writes back
    // equal values but marks the page.
    Rec(kPage).bytes[page::kHdrModified] = 0;
    const auto before = Rec(kPage).bytes;
    EqCurve_Run(1);
    for (int i = 0; i < 3; ++i) EqCurve_Run(0);
    EXPECT_TRUE(Rec(kPage).bytes == before) << strip;
  }
}

TEST_F(EqPanel, TheCurveReadsQAsTheKnobDoes) {
  // The knob's text and the DSP divide the Q setting by 13: so does the curve.
  const struct {
    int setting, q;
  } cases[] = {{0, 0}, {12, 0}, {13, 1}, {25, 1}, {26, 2}, {48, 3}, {91, 7}, {95, 7}};
  for (const auto& c : cases) {
    // These settings lie on both sides of the steps: 12 / 13 is 0, 13 / 13 is 1, 25 / 13 is still
    // 1 and 95 / 13 is 7.
    SetEq(kGeq, 2, 0, c.setting);
    EXPECT_EQ(EqCurve_PrepareBands(2).bands[2].q, c.q) << c.setting;
  }
  SetEq(kGeq, 2, 1, 104);
  SetEq(kGeq, 2, 2, 60);
  const EqCurveBands b = EqCurve_PrepareBands(0);
  // 104 / 2 is 52, and the gain below is 60 / 3 = 20.
  EXPECT_EQ(b.bands[2].freq, 52);
  EXPECT_EQ(b.bands[2].gain, 20);
  EXPECT_EQ(b.low_cut_n, -1) << "no low cut on a processing channel";

  // A 4-band target's low cut counts while it is on.
  State_Set(StateKey::CurrentStrip, 0);
  const int object = Sel_GetTarget(1);
  Page_Set(kPage, PageSection::ProcObjects, object, PageField::LowCutFreq, 0, 0, 20);
  Page_Set(kPage, PageSection::ProcObjects, object, PageField::LowCutOn, 0, 0, 0);
  EXPECT_EQ(EqCurve_PrepareBands(0).low_cut_n, -1);
  Page_Set(kPage, PageSection::ProcObjects, object, PageField::LowCutOn, 0, 0, 1);
  // low_cut_n is the frequency in Hz less 1, which leaves -1 free to mean off.
  EXPECT_EQ(EqCurve_PrepareBands(0).low_cut_n, LowCut_FrequencyHz(20) - 1);
  EXPECT_GT(LowCut_FrequencyHz(20), 0);
}

TEST_F(EqPanel, Key188CyclesThroughTheWindow) {
  EqCurve_Run(1);
  // Three presses make one round: first the second half, then the window on top of it, then both
  // back to the start.
  RunWith(188);
  EXPECT_EQ(EqPanel_IsGraphic(), 1);
  EXPECT_FALSE(Equ_IsVisible());
  RunWith(188);
  EXPECT_EQ(EqPanel_IsGraphic(), 1);
  EXPECT_TRUE(Equ_IsVisible());
  RunWith(188);
  EXPECT_EQ(EqPanel_IsGraphic(), 0);
  EXPECT_FALSE(Equ_IsVisible());
}

TEST_F(EqPanel, FlatOpensUnlessTheSelectionIsLocked) {
  EqCurve_Run(1);
  Popup_Trace().clear();
  // The escape is queued first, because the popup opens inside the pass and waits there for its
  // input.
  ThenEscape();
  RunWith(180);
  EXPECT_EQ(Popup_Trace().front(), "Popup_Open 3");
  Popup_Trace().clear();
  ThenEscape();
  // The same action by a press on the panel in place of the key.
  RunWith(146, 380, 130);
  ASSERT_FALSE(Popup_Trace().empty());
  EXPECT_EQ(Popup_Trace().front(), "Popup_Open 3");

  Lock_Set(1, 0, 0, "");
  ASSERT_EQ(Lock_IsSelectionLocked(), 1);
  // Emptied so that the check below sees only what the locked press does.
  Popup_Trace().clear();
  RunWith(180);
  EXPECT_TRUE(Popup_Trace().empty());
  // Taken off again, so that the lock does not outlive this test.
  Lock_Clear();
}

TEST_F(EqPanel, OperatorSession) {
  Bands(kGeq);
  EqCurve_Run(1);
  // "P.EQ ON" toggles the target's P.EQ.
  const int on = Eq(kGeq, 0, eqcode::kOn);
  RunWith(146, 420, 130);
  EXPECT_EQ(Eq(kGeq, 0, eqcode::kOn), on == 1 ? 0 : 1);
  // A right press on the gain knob of band 2 steps it up by 3, a left press down; the
  // surface encoder of the frequency knob of band 4 by its delta.
  RunWith(147, 401 + 67, 168 + 124);
  // 48 + 3 = 51; the left press below takes the same 3 off again.
  EXPECT_EQ(Eq(kGeq, 1, 2), 51);
  RunWith(146, 401 + 67, 168 + 124);
  EXPECT_EQ(Eq(kGeq, 1, 2), 48);
  // The encoder numbers follow the knob order: from 214, the frequency row adds 4 and band 4 adds
  // 3. The delta of 5 then moves its setting from 20 + 60 = 80 to 85.
  InputEvent_Set(214 + 3 + 4, 255, 5);
  EqCurve_Run(0);
  EXPECT_EQ(Eq(kGeq, 3, 1), 20 + 60 + 5);
  // "Disp" cycles the display mode, "Edit" opens the window, "G.EQ ON" its switch.
  RunWith(146, 600, 130);
  // The display starts in mode 2, so the first press gives 0 and the second 1.
  EXPECT_EQ(EqCurve_DisplayMode(), 0);
  RunWith(146, 600, 130);
  EXPECT_EQ(EqCurve_DisplayMode(), 1);
  const int geq_on = Eq(kGeq, 0, eqcode::kGraphicOn);
  RunWith(146, 510, 130);
  EXPECT_EQ(Eq(kGeq, 0, eqcode::kGraphicOn), geq_on == 1 ? 0 : 1);
  // Checked before the press on "Edit", to show that none of the earlier presses opened the
  // window.
  EXPECT_FALSE(Equ_IsVisible());
  RunWith(146, 560, 130);
  EXPECT_TRUE(Equ_IsVisible());
}

}  // namespace eq_curve_test
