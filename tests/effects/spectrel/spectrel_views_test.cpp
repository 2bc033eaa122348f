// The parametric equaliser's views through its library: scripted runs over the link modes,
// pages and type buttons, the console-remote and automation rows, meters, hostile contexts
// and screens; the response display's geometry as pure functions.
#include <cmath>
#include <limits>

#include "plugins/spectrel/spectrel_display.h"
#include "plugins/spectrel/spectrel_dsp.h"
#include "plugins/spectrel/spectrel_layout.h"
#include "tests/effects/view_host.h"

namespace {

using namespace fxview;
using namespace spectrel;
namespace layout = spectrel::layout;
namespace id = spectrel::layout::id;

constexpr float kFull = 2147483647.0f;

Bytes ToBytes(const spectrel::Context& c) { return Bytes(c.data(), c.data() + c.size()); }

class SpectrelViews : public ViewHost {
 protected:
  SpectrelViews() : ViewHost("spectrel", layout::kMainWidth, layout::kMainHeight) {}

  spectrel::Context Ctx() const { return ContextAs<spectrel::Context>(); }
  ::testing::AssertionResult BlockIsPure() const { return BlockIsPureOf(spectrel::ComputeBlock); }
  ui::WindowId At(unsigned id, Kind kind, int x, int y) const { return FindAt(id, kind, x, y); }
  ui::WindowId Switch(const FxButtonSpec& b) const { return At(b.id, Kind::Button, b.x, b.y); }
  ui::WindowId KnobOf(const FxKnobSpec& k) const { return At(k.id, Kind::Knob, k.x, k.y); }
  ui::WindowId Panel(int s) const { return At(100u * unsigned(s), Kind::Free, layout::StripX(s), layout::kPanelY); }
  ui::WindowId Display() const { return At(id::kDisplay, Kind::Free, layout::kDisplayX, layout::kDisplayY); }
  ui::WindowId MiniDisplay() const { return Find(1, Kind::Free, mini_); }
  void Set(const spectrel::Context& c) { ASSERT_EQ(SetContext(ToBytes(c)), 0); }
};

TEST_F(SpectrelViews, LinkModesPagesAndTypeButtonsByMouse) {
  // Link mode 1 (channel 1 only): link right off.
  ClickAndRest(Switch(layout::kLinkRight));
  EXPECT_EQ(Value(Switch(layout::kLinkLeft)), 1.0f);
  EXPECT_EQ(Value(Switch(layout::kLinkRight)), 0.0f);
  EXPECT_EQ(TakeTouchedRow(), 4);
  Mark(Display(), 300, 20);
  Drag(KnobOf(layout::GainKnob(0)), -10);  // ten steps of 0.1 dB
  spectrel::Context c = Ctx();
  EXPECT_NEAR(c.F32(ctx::Gain(0, 0)), 1.0f, 1e-5f);
  EXPECT_EQ(c.F32(ctx::Gain(1, 0)), 0.0f);
  EXPECT_TRUE(BlockIsPure());
  EXPECT_EQ(TakeTouchedRow(), 9);  // "#1 Gain"
  EXPECT_TRUE(Repainted(Display(), 300, 20));
  // Channel 2's curve stays flat: its row at 80 Hz is the centre line.
  const ResponseAxes a = MainAxes(layout::kDisplayW, layout::kDisplayH, 48000);
  const auto terms = ParametricResponseTerms(c, 48000);
  EXPECT_EQ(CurveRows(a, terms[1], 48000), std::vector<int>(std::size_t(a.plot_width), a.zero_y));
  EXPECT_LT(CurveRows(a, terms[0], 48000)[std::size_t(FrequencyOffset(a, 80))], a.zero_y);

  // Back to both: the next value goes to both channels as it stands, not as an offset.
  ClickAndRest(Switch(layout::kLinkRight));
  Drag(KnobOf(layout::GainKnob(0)), -5);
  c = Ctx();
  EXPECT_NEAR(c.F32(ctx::Gain(0, 0)), 1.5f, 1e-5f);
  EXPECT_EQ(c.F32(ctx::Gain(1, 0)), c.F32(ctx::Gain(0, 0)));

  // Mode 2 shows channel 2 and changes neither the context nor the block.
  c.SetF32(ctx::Frequency(1, 1), 700.0f);
  c.SetF32(ctx::Output(1), -4.0f);
  Set(c);
  TakePending();
  ClickAndRest(Switch(layout::kLinkLeft));
  EXPECT_EQ(Value(Switch(layout::kLinkLeft)), 0.0f);
  EXPECT_EQ(Value(Switch(layout::kLinkRight)), 1.0f);
  EXPECT_EQ(Value(KnobOf(layout::FrequencyKnob(1))), 700.0f);
  EXPECT_EQ(Value(KnobOf(layout::kOutput)), -4.0f);
  EXPECT_EQ(Ctx(), c);
  EXPECT_FALSE(TakePending());
  // Turning off the only lit link button lights the other: mode 1.
  ClickAndRest(Switch(layout::kLinkRight));
  EXPECT_EQ(Value(Switch(layout::kLinkLeft)), 1.0f);
  EXPECT_EQ(Value(Switch(layout::kLinkRight)), 0.0f);
  EXPECT_EQ(Value(KnobOf(layout::FrequencyKnob(1))), 500.0f);

  // Page 2: the strips show cells 5 to 8.
  c.SetF32(ctx::Quality(0, 6), 7.0f);
  Set(c);
  ClickAndRest(Switch(layout::kPage));
  EXPECT_EQ(Value(KnobOf(layout::QualityKnob(2))), 7.0f);
  // A lit type button stays lit; the cell's bit 31 and bits 16 to 30 are kept.
  c = Ctx();
  c.SetU32(ctx::Type(0, 5), 0x80AB0004u);
  Set(c);
  const ui::WindowId peaking = Switch(layout::TypeButton(1, 3));
  EXPECT_EQ(Value(peaking), 1.0f);
  ClickAndRest(peaking);
  EXPECT_EQ(Value(peaking), 1.0f);
  EXPECT_EQ(Ctx().U32(ctx::Type(0, 5)), 0x80AB0004u);
  ClickAndRest(Switch(layout::TypeButton(1, 4)));  // low shelf
  EXPECT_EQ(Ctx().U32(ctx::Type(0, 5)), 0x80AB0005u);
  EXPECT_EQ(Ctx().U32(ctx::Type(1, 5)), 0x80000004u);  // mode 1: channel 2 untouched
  EXPECT_EQ(Value(peaking), 0.0f);
  EXPECT_EQ(Value(Switch(layout::TypeButton(1, 4))), 1.0f);
  EXPECT_EQ(TakeTouchedRow(), 13);  // "#2 Filter Type"
  EXPECT_TRUE(BlockIsPure());

  // Reset: the default context, bypass included; both views follow.
  ClickAndRest(Switch(layout::kBypass));
  EXPECT_EQ(Value(Find(0, Kind::Button, mini_)), 1.0f);
  Mark(MiniDisplay(), 3, 3);
  ClickAndRest(Switch(layout::kReset));
  EXPECT_EQ(Ctx(), DefaultContext());
  EXPECT_TRUE(BlockIsPure());
  EXPECT_EQ(Value(Switch(layout::kBypass)), 0.0f);
  EXPECT_EQ(Value(Find(0, Kind::Button, mini_)), 0.0f);
  EXPECT_TRUE(Repainted(MiniDisplay(), 3, 3));
  EXPECT_EQ(Value(KnobOf(layout::QualityKnob(2))), 3.0f);
  EXPECT_EQ(TakeTouchedRow(), 5);
  EXPECT_TRUE(TakeRemoteChanged());
}

TEST_F(SpectrelViews, CellControlsWriteTheirFieldAndRepaintWhatShowsThem) {
  struct Case {
    const char* name;
    FxKnobSpec knob;
    std::size_t field;
    int row;
  };
  const Case cases[] = {
      {"gain", layout::GainKnob(2), ctx::Gain(0, 2), 19},
      {"frequency", layout::FrequencyKnob(2), ctx::Frequency(0, 2), 20},
      {"quality", layout::QualityKnob(2), ctx::Quality(0, 2), 21},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const float before = F32(k.field);
    for (ui::WindowId w : {Panel(2), Display(), MiniDisplay()}) Mark(w, 2, 2);
    Mark(Panel(1), 2, 2);
    TakePending();
    Drag(KnobOf(k.knob), -5);
    EXPECT_GT(F32(k.field), before);
    EXPECT_EQ(F32(k.field), Value(KnobOf(k.knob)));
    EXPECT_EQ(Ctx().F32(k.field + ctx::kChannelSize), F32(k.field));  // mode 0: both channels
    EXPECT_TRUE(TakePending());
    EXPECT_TRUE(TakeRemoteChanged());
    EXPECT_TRUE(BlockIsPure());
    EXPECT_EQ(TakeTouchedRow(), k.row);
    for (ui::WindowId w : {Panel(2), Display(), MiniDisplay()}) EXPECT_TRUE(Repainted(w, 2, 2));
    EXPECT_FALSE(Repainted(Panel(1), 2, 2));
  }
  // The on button clears bit 31 only; the display and the mini display follow.
  Mark(Display(), 2, 2);
  ClickAndRest(Switch(layout::OnButton(3)));
  EXPECT_EQ(U32(ctx::Type(0, 3)), 4u);
  EXPECT_EQ(U32(ctx::Type(1, 3)), 4u);
  EXPECT_TRUE(Repainted(Display(), 2, 2));
  EXPECT_EQ(TakeTouchedRow(), 22);
  EXPECT_TRUE(BlockIsPure());
  // No automation notification from a cell control; the output knob notifies row 1.
  EXPECT_TRUE(Notes().empty());
  Drag(KnobOf(layout::kOutput), -4);
  ASSERT_GE(Notes().size(), 3u);
  EXPECT_EQ(Notes().front(), (Note{FXCB_AUTO_TOUCH, 1, 0.0f}));
  EXPECT_EQ(Notes().back(), (Note{FXCB_AUTO_RELEASE, 1, 0.0f}));
  EXPECT_EQ(Notes()[Notes().size() - 2], (Note{FXCB_AUTO_VALUE, 1, F32(ctx::Output(0))}));
  EXPECT_NEAR(F32(ctx::Output(1)), 0.2f, 1e-5f);
  EXPECT_EQ(TakeTouchedRow(), 6);
}

// ---- Console remote ----

TEST_F(SpectrelViews, RemoteStepsThroughTheControls) {
  spectrel::Context c = DefaultContext();
  c.SetF32(ctx::Frequency(0, 0), 20.0f);
  c.SetF32(ctx::Frequency(1, 0), 20.0f);
  c.SetF32(ctx::Frequency(0, 1), 19000.0f);
  c.SetF32(ctx::Frequency(1, 1), 19000.0f);
  Set(c);
  const struct {
    int kind;
    float steps;
    std::size_t field;
    float expected;
    FxKnobSpec knob;
  } steps[] = {
      {0, 4, ctx::Output(0), 1.0f, layout::kOutput},
      {1, 1, ctx::Gain(0, 0), 0.25f, layout::GainKnob(0)},
      {1, -200, ctx::Gain(0, 0), -18.0f, layout::GainKnob(0)},
      {2, -3, ctx::Frequency(0, 0), 20.0f, layout::FrequencyKnob(0)},
      {5, 3, ctx::Frequency(0, 1), 20000.0f, layout::FrequencyKnob(1)},
      {12, -5, ctx::Quality(0, 3), 1.0f, layout::QualityKnob(3)},
      {12, 10, ctx::Quality(0, 3), 11.0f, layout::QualityKnob(3)},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.kind);
    ASSERT_EQ(x_->remote_send(h_, 1, s.kind, s.steps), 0);
    EXPECT_NEAR(F32(s.field), s.expected, 1e-4f);
    EXPECT_EQ(F32(s.field + ctx::kChannelSize), F32(s.field));
    EXPECT_EQ(Value(KnobOf(s.knob)), F32(s.field));
    EXPECT_TRUE(BlockIsPure());
    EXPECT_TRUE(TakeRemoteChanged());
  }
  // One frequency step is 1000^0.005.
  ASSERT_EQ(x_->remote_send(h_, 1, 2, 1), 0);
  EXPECT_NEAR(F32(ctx::Frequency(0, 0)), 20.0 * std::pow(1000.0, 0.005), 1e-4);

  // The type key runs the cycle low-pass, high-pass, notch, peaking, low shelf, high shelf.
  const std::uint32_t cycle[] = {5, 6, 1, 2, 7, 4};
  for (std::uint32_t t : cycle) {
    ASSERT_EQ(x_->remote_send(h_, 2, 6, 0.0f), 0);
    EXPECT_EQ(U32(ctx::Type(0, 0)), 0x80000000u | t);
  }
  c = Ctx();
  c.SetU32(ctx::Type(0, 0), 0x80000009u);
  Set(c);
  ASSERT_EQ(x_->remote_send(h_, 2, 6, 0.0f), 0);  // a type outside the cycle stays
  EXPECT_EQ(U32(ctx::Type(0, 0)), 0x80000009u);
  // Keys: cell on, page, links, reset; the bypass key on a stored 5 gives 0.
  ASSERT_EQ(x_->remote_send(h_, 2, 11, 0.0f), 0);
  EXPECT_EQ(U32(ctx::Type(0, 3)) & 0x80000000u, 0u);
  EXPECT_EQ(Value(Switch(layout::OnButton(3))), 0.0f);
  ASSERT_EQ(x_->remote_send(h_, 2, 1, 0.0f), 0);
  EXPECT_EQ(Value(Switch(layout::kPage)), 1.0f);
  ASSERT_EQ(x_->remote_send(h_, 2, 2, 0.0f), 0);
  EXPECT_STREQ(RemoteValue(2, 2).text, "Off");
  EXPECT_STREQ(RemoteValue(2, 3).text, "On");
  ASSERT_EQ(x_->remote_send(h_, 2, 3, 0.0f), 0);  // the only lit one off: channel 1
  EXPECT_STREQ(RemoteValue(2, 2).text, "On");
  EXPECT_STREQ(RemoteValue(2, 3).text, "Off");
  c = Ctx();
  c.SetU32(ctx::kBypass, 5);
  Set(c);
  EXPECT_EQ(Value(Switch(layout::kBypass)), 0.0f);  // "on" only for a word of exactly 1
  EXPECT_EQ(Value(Find(0, Kind::Button, mini_)), 0.0f);
  ASSERT_EQ(x_->remote_send(h_, 2, 0, 0.0f), 0);
  EXPECT_EQ(U32(ctx::kBypass), 0u);
  ASSERT_EQ(x_->remote_send(h_, 2, 0, 0.0f), 0);
  EXPECT_EQ(U32(ctx::kBypass), 1u);
  EXPECT_EQ(Value(Switch(layout::kBypass)), 1.0f);
  ASSERT_EQ(x_->remote_send(h_, 2, 4, 0.0f), 0);
  EXPECT_EQ(Ctx(), DefaultContext());
  EXPECT_TRUE(BlockIsPure());
}

TEST_F(SpectrelViews, RemoteTextsPositionsAndErrors) {
  spectrel::Context c = DefaultContext();
  c.SetF32(ctx::Output(0), -6.0f);
  c.SetF32(ctx::Gain(0, 1), 4.5f);
  c.SetF32(ctx::Frequency(0, 2), 63.2f);
  c.SetF32(ctx::Quality(0, 3), 12.0f);
  c.SetU32(ctx::Type(0, 2), 7);
  Set(c);
  const double log_step = std::log(std::pow(1000.0, 0.005));
  const struct {
    int type, kind;
    const char* text;
    double position;
  } rows[] = {
      {1, 0, "-6.0 db", 12 * 0.027777778},
      {1, 4, "4.5 db", 22.5 * 0.027777778},
      {1, 8, "63.2 Hz", std::log(63.2 * 0.05) / log_step * 0.005},
      {1, 5, "500 Hz", std::log(500 * 0.05) / log_step * 0.005},
      {1, 12, "12.0", 11 * 0.01010101},
      {2, 0, "Off", 0},
      {2, 1, "Off", 0},
      {2, 2, "On", 1},
      {2, 3, "On", 1},
      {2, 4, "Up", 0},
      {2, 9, "Off", 0},
      {2, 11, "On", 1},
      {2, 10, "Up", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.type << ", " << r.kind);
    const GenericRemoteValue v = RemoteValue(r.type, r.kind);
    EXPECT_STREQ(v.text, r.text);
    EXPECT_NEAR(v.position, r.position, 1e-5);
  }
  // Every row of the table answers; the rows' count and names.
  EXPECT_EQ(x_->remote_desc(h_, 26, nullptr), -1);
  GenericRemoteDesc d{};
  ASSERT_EQ(x_->remote_desc(h_, 25, &d), 0);
  EXPECT_STREQ(d.name, "#4 Quality");
  for (int i = 0; i < 26; ++i) {
    ASSERT_EQ(x_->remote_desc(h_, i, &d), 0);
    GenericRemoteValue v{};
    EXPECT_EQ(x_->remote_get(h_, int(d.type), int(d.kind), &v), 0) << d.name;
  }
  // Errors in their order.
  GenericRemoteValue v{};
  EXPECT_EQ(x_->remote_send(h_, 1, 13, 1.0f), -1);
  EXPECT_EQ(x_->remote_send(h_, 2, 13, 1.0f), -1);
  EXPECT_EQ(x_->remote_send(h_, 0, 0, 1.0f), -1);
  EXPECT_EQ(x_->remote_get(h_, 1, 13, &v), -1);
  int not_an_object = 0;
  EXPECT_EQ(x_->remote_send(&not_an_object, 1, 0, 1.0f), -2);
  EXPECT_EQ(x_->remote_get(&not_an_object, 1, 0, nullptr), -2);
  EXPECT_EQ(x_->remote_get(h_, 1, 0, nullptr), -4);
  ClearCreated(h_);
  EXPECT_EQ(x_->remote_get(h_, 1, 0, &v), -3);
  EXPECT_EQ(x_->remote_send(h_, 1, 0, 1.0f), -3);
  SetCreated(h_);
  // One touch, then the last-touched row.
  Press(KnobOf(layout::QualityKnob(1)), 14, 14);
  Up(KnobOf(layout::QualityKnob(1)), 14, 14);
  ASSERT_EQ(x_->last_touched(h_, &d), 0);
  EXPECT_STREQ(d.name, "#2 Quality");
  EXPECT_EQ(x_->last_touched(h_, &d), -3);
}

TEST_F(SpectrelViews, AutomationStoresTheOutputGainAndWaitsForTheCommit) {
  TakePending();
  EXPECT_EQ(x_->set_auto(h_, 1, 30.0f), 0);
  EXPECT_EQ(F32(ctx::Output(0)), 18.0f);
  EXPECT_EQ(F32(ctx::Output(1)), 18.0f);
  EXPECT_FALSE(TakePending());
  EXPECT_EQ(x_->commit_auto(h_), 0);
  EXPECT_TRUE(TakePending());
  EXPECT_EQ(Value(KnobOf(layout::kOutput)), 18.0f);
  EXPECT_TRUE(BlockIsPure());
  // In mode 2 only channel 2 is set, and the get reads channel 2.
  ClickAndRest(Switch(layout::kLinkLeft));
  EXPECT_EQ(x_->set_auto(h_, 1, -3.0f), 0);
  EXPECT_EQ(F32(ctx::Output(0)), 18.0f);
  float out = 0;
  EXPECT_EQ(x_->get_auto(h_, 1, &out), 0);
  EXPECT_EQ(out, -3.0f);
  EXPECT_EQ(x_->get_auto(h_, 2, &out), -3);
}

// ---- Meters ----

TEST_F(SpectrelViews, MeterBarsAndTheOverLamp) {
  const int x = layout::kMeterX[0] + 3, top = layout::kMeterY, h = layout::kMeterH;
  const plat::gfx::Rgb dark_top = PixelOf(main_, x, top);
  // +6 dB and above lights all 128 rows; -10 dB lights trunc(48 x 2) = 96.
  EXPECT_EQ(Send({kFull * 2.0f, kFull * float(std::pow(10.0, -0.5)), 0, 0, 0, 0, 0, 0}), 0);
  EXPECT_NE(PixelOf(main_, x, top), dark_top);
  const int rx = layout::kMeterX[1] + 3;
  const plat::gfx::Rgb lit_row = PixelOf(main_, x, top + h - 96);
  EXPECT_EQ(PixelOf(main_, rx, top + h - 96), lit_row);
  EXPECT_NE(PixelOf(main_, rx, top + h - 97), lit_row);
  // The lamp lights over full scale, and stays lit until the hold decayed below it.
  const ui::Point lamp{layout::kMiniLampX + 7, layout::kMiniLampY + 7};
  ui::ProcessMessages();
  const plat::gfx::Rgb lit = PixelOf(mini_, lamp.x, lamp.y);
  int passes = 0;
  while (PixelOf(mini_, lamp.x, lamp.y) == lit && passes < 20) {
    EXPECT_EQ(Send({0, 0, 0, 0, 0, 0, 0, 0}), 0);
    ui::ProcessMessages();
    ++passes;
  }
  EXPECT_EQ(passes, 7);  // 2 x 0.9^7 < 1 < 2 x 0.9^6
  EXPECT_EQ(Send({1}), -1);  // fewer than the 8 bytes of two values
}

// ---- Displays as pure functions ----

TEST(SpectrelDisplay, CurvesAreTheClampedChannelLevelPerPixel) {
  spectrel::Context c = DefaultContext();
  c.SetF32(ctx::Gain(0, 2), 12.0f);
  c.SetU32(ctx::Type(0, 1), 0x80000002u);  // high-pass at 500 Hz
  c.SetF32(ctx::Gain(1, 3), 25.0f);         // computes as +18
  const ResponseAxes a = MainAxes(layout::kDisplayW, layout::kDisplayH, 48000);
  EXPECT_EQ(a.plot_width, 528);
  EXPECT_EQ(a.zero_y, 93);
  const auto terms = ParametricResponseTerms(c, 48000);
  for (int ch = 0; ch < 2; ++ch) {
    const std::vector<int> rows = CurveRows(a, terms[std::size_t(ch)], 48000);
    for (int i = 0; i < a.plot_width; ++i) {
      const double level = std::clamp(ChannelLevelDb(terms[std::size_t(ch)], PixelFrequency(a, i), 48000), -18.0, 18.0);
      ASSERT_EQ(rows[std::size_t(i)], a.zero_y - int(std::trunc(level * a.per_db))) << ch << ", " << i;
    }
  }
  EXPECT_NEAR(PixelFrequency(a, 0), 20.0, 1e-9);
  EXPECT_NEAR(PixelFrequency(a, a.plot_width), 20000.0, 1e-6);
  // At 32 kHz the axis ends at half the rate; the floors of a small display.
  EXPECT_NEAR(PixelFrequency(MainAxes(558, 197, 32000), 528), 16000.0, 1e-6);
  EXPECT_EQ(MainAxes(10, 10, 48000).plot_width, 50);
  EXPECT_EQ(MainAxes(10, 10, 48000).zero_y, 25);
}

TEST(SpectrelDisplay, HandleSquaresOnlyWithinNineteenDecibels) {
  const ResponseAxes a = MainAxes(layout::kDisplayW, layout::kDisplayH, 48000);
  // Two cells at +18 dB on one frequency: +36 dB there, no square, the connector from +18.
  spectrel::Context c = DefaultContext();
  for (int k : {0, 1}) {
    c.SetF32(ctx::Frequency(0, k), 1000.0f);
    c.SetF32(ctx::Gain(0, k), 18.0f);
  }
  auto terms = ParametricResponseTerms(c, 48000);
  Handle h = HandleOf(a, terms[0], CellOf(c, 0, 0, 48000), 48000, 0, true);
  EXPECT_NEAR(h.level, 36.0, 0.01);
  EXPECT_FALSE(h.square);
  EXPECT_EQ(h.point_y, a.zero_y - int(18 * a.per_db));
  EXPECT_EQ(h.label_y, a.zero_y + 30);  // above the centre: the label below it
  EXPECT_EQ(h.box_x, h.x + 20);
  // A stored +20 dB cell computes as +18: its square shows.
  c = DefaultContext();
  c.SetF32(ctx::Frequency(0, 2), 10000.0f);
  c.SetF32(ctx::Gain(0, 2), 20.0f);
  terms = ParametricResponseTerms(c, 48000);
  h = HandleOf(a, terms[0], CellOf(c, 0, 2, 48000), 48000, 2, false);
  EXPECT_TRUE(h.square);
  EXPECT_NEAR(h.level, 18.0, 0.01);
  EXPECT_EQ(h.label_y, a.zero_y + 38 + 24);
  // A cut puts the label above; a notch counts as -18.
  c = DefaultContext();
  c.SetF32(ctx::Gain(0, 1), -6.0f);
  c.SetU32(ctx::Type(0, 3), 0x80000007u);
  terms = ParametricResponseTerms(c, 48000);
  h = HandleOf(a, terms[0], CellOf(c, 0, 1, 48000), 48000, 1, true);
  EXPECT_EQ(h.label_y, a.zero_y - 42);
  EXPECT_TRUE(h.square);
  h = HandleOf(a, terms[0], CellOf(c, 0, 3, 48000), 48000, 3, true);
  EXPECT_EQ(h.level, -18.0);
  EXPECT_EQ(h.label_y, a.zero_y - 66);
  // The label box turns right near 20 Hz and left near 20 kHz.
  const struct {
    float f;
    int dx;
  } turns[] = {{20, 40}, {1000, 20}, {20000, 0}};
  for (const auto& t : turns) {
    c.SetF32(ctx::Frequency(0, 0), t.f);
    h = HandleOf(a, ParametricResponseTerms(c, 48000)[0], CellOf(c, 0, 0, 48000), 48000, 0, true);
    EXPECT_EQ(h.box_x - h.x, t.dx) << t.f;
  }
}

// ---- Hostile contexts ----

TEST_F(SpectrelViews, HostileContextsDrawAndReadFinite) {
  const float fills[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 0.0f};
  for (float fill : fills) {
    SCOPED_TRACE(fill);
    spectrel::Context c = DefaultContext();
    for (int ch = 0; ch < 2; ++ch) {
      for (int k = 0; k < kCells; ++k)
        for (std::size_t f : {ctx::Frequency(ch, k), ctx::Quality(ch, k), ctx::Gain(ch, k)}) c.SetF32(f, fill);
      c.SetF32(ctx::Output(ch), fill);
    }
    Set(c);
    ui::ProcessMessages();
    ClickAndRest(Switch(layout::kPage));
    ExpectRemoteRowsFinite(26);
    ASSERT_EQ(x_->close_main(h_), 0);
    StepEveryRow(26);  // with the main view closed
    OpenMain();
    StepEveryRow(26);
    EXPECT_TRUE(BlockIsPure());
  }
}

// ---- Screens ----

TEST_F(SpectrelViews, Screens) {
  EXPECT_EQ(Send({kFull * 0.5f, kFull * 0.2f, 0, 0, 0, 0, 0, 0}), 0);
  SaveWindow(main_, "spectrel_main.png");
  SaveWindow(mini_, "spectrel_mini.png");
  // Page 2 with three boosted cells, the channels differing in mode 0.
  spectrel::Context c = DefaultContext();
  c.SetF32(ctx::Gain(0, 4), 9.0f);
  c.SetF32(ctx::Gain(0, 5), 6.0f);
  c.SetU32(ctx::Type(0, 6), 0x80000005u);
  c.SetF32(ctx::Gain(0, 6), 12.0f);
  c.SetF32(ctx::Gain(1, 1), -9.0f);
  c.SetU32(ctx::Type(1, 7), 0x80000001u);
  Set(c);
  ClickAndRest(Switch(layout::kPage));
  SaveWindow(main_, "spectrel_main_page2.png");
  // The curves: channel 1 (pen 0, black) rises at 80 Hz on the shown page.
  const ResponseAxes a = MainAxes(layout::kDisplayW, layout::kDisplayH, 48000);
  const auto terms = ParametricResponseTerms(c, 48000);
  const int i = FrequencyOffset(a, 2000);
  EXPECT_EQ(PixelOf(Display(), 20 + i, CurveRows(a, terms[0], 48000)[std::size_t(i)]), (plat::gfx::Rgb{0, 0, 0}));
  ClickAndRest(Switch(layout::kLinkLeft));
  SaveWindow(main_, "spectrel_main_mode2.png");
  SaveWindow(mini_, "spectrel_mini_curves.png");
  ClickAndRest(Switch(layout::kBypass));
  EXPECT_EQ(Send({kFull * 2.0f, 0, 0, 0, 0, 0, 0, 0}), 0);
  ui::ProcessMessages();
  SaveWindow(mini_, "spectrel_mini_bypass_over.png");
  SaveAboutBox("spectrel_about.png", 15, 250);
}

}  // namespace
