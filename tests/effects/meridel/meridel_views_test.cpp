// The phase equaliser's views through its library: typed readouts, the current display,
// reset, the console-remote and automation rows, peak meters, hostile contexts and screens;
// the phase display's geometry as pure functions.
#include <cmath>
#include <limits>

#include "plugins/meridel/meridel_display.h"
#include "plugins/meridel/meridel_dsp.h"
#include "plugins/meridel/meridel_layout.h"
#include "tests/effects/view_host.h"

namespace {

using namespace fxview;
using namespace meridel;
namespace layout = meridel::layout;
namespace id = meridel::layout::id;

// Full scale for the levels given to Send, so kFull x 0.1 is -20 dB and anything above kFull is an
// over. As a float the literal rounds to 2^31.
constexpr float kFull = 2147483647.0f;
// Black text marks a readout that is not current; kRed1 marks the current one.
const plat::gfx::Rgb kBlack{0, 0, 0};
const plat::gfx::Rgb kRed1 = plat::gfx::Rgb::FromColorRef(0x1428CC);  // palette 1

// True when a readout shows exactly `text` in `colour` (library font 5: 14 pixels, bold).
bool ReadoutShows(ui::WindowId w, const std::string& text, plat::gfx::Rgb colour) {
  const ui::Rect r = ui::GetClientRect(w);
  // Compares whole masks, so the wrong text, the right text in the other colour and stray pixels
  // of that colour all fail.
  return ColourMask(w, colour) == TextMask(r.Width(), r.Height(), 14, 700, text);
}

// Drives the main and mini views through the library and finds each control by its id, kind and
// layout position. The tests act on a control as a user or the host would, then read the context,
// the block, the other controls and the pixels to see that all of them followed.
class MeridelViews : public ViewHost {
 protected:
  MeridelViews() : ViewHost("meridel", layout::kMainWidth, layout::kMainHeight) {}

  meridel::Context Ctx() const { return ContextAs<meridel::Context>(); }
  ::testing::AssertionResult BlockIsPure() const { return BlockIsPureOf(meridel::ComputeBlock); }
  ui::WindowId At(unsigned id, Kind kind, int x, int y) const { return FindAt(id, kind, x, y); }
  // A failed ASSERT in a helper leaves the helper alone, so the test that called Set runs on after
  // the failure.
  void Set(const meridel::Context& c) { ASSERT_EQ(SetContext(Bytes(c.data(), c.data() + c.size())), 0); }
  // Readouts 0 to 11 go by cell, three to a cell: phase, frequency, bandwidth. Readout 7 is
  // therefore 7 / 3 = cell 2 and 7 % 3 = 1, its frequency. Number 12 is the output gain, which has
  // a place of its own.
  ui::WindowId Readout(int r) const {
    const bool output = r == 12;
    return At(unsigned(r), Kind::Free, output ? layout::kOutputReadoutX : layout::kReadoutX[r / 3],
              output ? layout::kOutputReadoutY : layout::kReadoutY[r % 3]);
  }
  ui::WindowId Display() const { return At(id::kDisplay, Kind::Free, layout::kDisplayX, layout::kDisplayY); }
  ui::WindowId KnobOf(const FxKnobSpec& k) const { return At(k.id, Kind::Knob, k.x, k.y); }
  ui::WindowId ButtonOf(const FxButtonSpec& b) const { return At(b.id, Kind::Button, b.x, b.y); }
  ui::WindowId MiniDisplay() const { return Find(1, Kind::Free, mini_); }
};

TEST_F(MeridelViews, TypedReadoutsTheCurrentDisplayAndReset) {
  // Empties the pending flag, so that the checks below see only what the typing causes.
  TakePending();
  // 200 is outside -180..180: nothing changes.
  TypeInto(Readout(0), "200");
  EXPECT_EQ(F32(ctx::Phase(0)), 0.0f);
  EXPECT_EQ(Value(KnobOf(layout::PhaseKnob(0))), 0.0f);
  EXPECT_FALSE(TakePending());
  // The byte B0 is the degree sign in Latin-1. The refused text is gone and the readout has not
  // become current.
  EXPECT_TRUE(ReadoutShows(Readout(0), "0\xB0", kBlack));
  // 180 is stored, the knob moves, the readout is current; no automation notification.
  TypeInto(Readout(0), "180");
  EXPECT_EQ(F32(ctx::Phase(0)), 180.0f);
  EXPECT_EQ(Value(KnobOf(layout::PhaseKnob(0))), 180.0f);
  EXPECT_TRUE(TakePending());
  EXPECT_TRUE(BlockIsPure());
  EXPECT_TRUE(TakeRemoteChanged());
  EXPECT_TRUE(Notes().empty());
  EXPECT_TRUE(ReadoutShows(Readout(0), "180\xB0", kRed1));
  // A frequency knob's value makes its readout current and the phase readout goes back.
  Mark(Display(), 5, 5);
  Drag(KnobOf(layout::FrequencyKnob(2)), -10);
  EXPECT_GT(F32(ctx::Frequency(2)), 800.0f);
  // Touched rows count from 1: the bypass is 1, reset 2, the output 3, and cell k has on, phase,
  // frequency and bandwidth at 4 + 4k to 7 + 4k. They are one higher than the index that
  // remote_desc takes.
  EXPECT_EQ(TakeTouchedRow(), 6 + 4 * 2);  // "#3 Frequency"
  EXPECT_TRUE(ReadoutShows(Readout(0), "180\xB0", kBlack));
  char hz[32];
  // The expected text comes from the stored value, since the exact result of the drag is not fixed
  // here. It suits a value still shown in whole hertz; 1500 below already reads as kHz.
  std::snprintf(hz, sizeof hz, "%0.0fhz", double(F32(ctx::Frequency(2))));
  EXPECT_TRUE(ReadoutShows(Readout(7), hz, kRed1));
  EXPECT_TRUE(Repainted(Display(), 5, 5));
  EXPECT_TRUE(BlockIsPure());
  // Typed values of the other readouts: kHz, half tones, the output gain.
  TypeInto(Readout(4), "1500");
  EXPECT_EQ(F32(ctx::Frequency(1)), 1500.0f);
  EXPECT_TRUE(ReadoutShows(Readout(4), "1.5khz", kRed1));
  TypeInto(Readout(11), "0.5");  // below 1 half tone
  // A typed value out of range is refused, not clamped: the bandwidth stays at its default of 12
  // and does not move to 1.
  EXPECT_EQ(F32(ctx::Bandwidth(3)), 12.0f);
  TypeInto(Readout(11), "24");
  EXPECT_EQ(F32(ctx::Bandwidth(3)), 24.0f);
  Notes().clear();
  TypeInto(Readout(12), "-7.5");
  EXPECT_EQ(F32(ctx::kOutputGain), -7.5f);
  EXPECT_EQ(Value(Slider(id::kOutput)), -7.5f);
  // Typing moves the fader but sends no automation notes, unlike a drag of the same fader.
  EXPECT_TRUE(Notes().empty());
  EXPECT_TRUE(ReadoutShows(Readout(12), "-7.5db", kRed1));
  EXPECT_TRUE(BlockIsPure());

  // Reset: the default context with the bypass, no current display, both views refreshed.
  ClickAndRest(ButtonOf(layout::kBypass));
  // The bypass button of the mini view has to follow the one in the main view.
  EXPECT_EQ(Value(Find(0, Kind::Button, mini_)), 1.0f);
  Mark(MiniDisplay(), 3, 3);
  ClickAndRest(ButtonOf(layout::kReset));
  // The bypass was switched on just before, so equality with the default context shows that reset
  // clears it as well.
  EXPECT_EQ(Ctx(), DefaultContext());
  EXPECT_TRUE(BlockIsPure());
  EXPECT_EQ(Value(ButtonOf(layout::kBypass)), 0.0f);
  EXPECT_EQ(Value(Find(0, Kind::Button, mini_)), 0.0f);
  EXPECT_TRUE(Repainted(MiniDisplay(), 3, 3));
  // The output readout was current until now; in black it shows that reset leaves no readout
  // current.
  EXPECT_TRUE(ReadoutShows(Readout(12), "0.0db", kBlack));
  EXPECT_EQ(Value(KnobOf(layout::PhaseKnob(0))), 0.0f);
  EXPECT_EQ(TakeTouchedRow(), 2);
}

TEST_F(MeridelViews, CellControlsAndTheOutputFader) {
  struct Case {
    const char* name;
    FxKnobSpec knob;
    std::size_t field;
    int row, readout;
  };
  const Case cases[] = {
      {"phase", layout::PhaseKnob(1), ctx::Phase(1), 9, 3},
      {"frequency", layout::FrequencyKnob(1), ctx::Frequency(1), 10, 4},
      {"bandwidth", layout::BandwidthKnob(1), ctx::Bandwidth(1), 11, 5},
  };
  // The three knobs of cell 1 go through the same checks. Each must store its value, ask for a new
  // block, tell the remote, record its row and repaint both displays, because the curve depends on
  // all three fields.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const float before = F32(k.field);
    // The marks are set before the drag so that Repainted can tell a fresh drawing from old pixels
    // that happen to look right.
    Mark(Display(), 5, 5);
    Mark(MiniDisplay(), 3, 3);
    TakePending();
    Drag(KnobOf(k.knob), -6);
    EXPECT_NE(F32(k.field), before);
    EXPECT_EQ(F32(k.field), Value(KnobOf(k.knob)));
    EXPECT_TRUE(TakePending());
    EXPECT_TRUE(TakeRemoteChanged());
    EXPECT_TRUE(BlockIsPure());
    EXPECT_EQ(TakeTouchedRow(), k.row);
    EXPECT_TRUE(Repainted(Display(), 5, 5));
    EXPECT_TRUE(Repainted(MiniDisplay(), 3, 3));
    // Not one black pixel in the 43 x 16 readout means that its text is in the colour of the
    // current one.
    EXPECT_EQ(ColourMask(Readout(k.readout), kBlack), std::vector<bool>(std::size_t(43 * 16), false));
  }
  ClickAndRest(ButtonOf(layout::OnButton(2)));
  EXPECT_EQ(U32(ctx::On(2)), 0u);
  EXPECT_EQ(TakeTouchedRow(), 12);
  EXPECT_TRUE(BlockIsPure());
  // Cell controls have no automation row, so the drags and the click above must leave no notes.
  EXPECT_TRUE(Notes().empty());
  // The output fader: its automation row and its readout current.
  Press(Slider(id::kOutput), 15, 90);
  MoveTo(Slider(id::kOutput), 15, 70);
  Up(Slider(id::kOutput), 15, 70);
  ui::AdvanceTime(1000);
  EXPECT_GT(F32(ctx::kOutputGain), 0.0f);
  // At least a touch, one value and a release, with the touch first and the release last. A host
  // relies on that bracket to know when the user holds the fader.
  ASSERT_GE(Notes().size(), 3u);
  EXPECT_EQ(Notes().front(), (Note{FXCB_AUTO_TOUCH, 1, 0.0f}));
  EXPECT_EQ(Notes().back(), (Note{FXCB_AUTO_RELEASE, 1, 0.0f}));
  EXPECT_EQ(TakeTouchedRow(), 3);
  // Readout 5 was current after the last knob of the loop and has to give that up to the output
  // readout.
  EXPECT_EQ(ColourMask(Readout(5), kRed1), std::vector<bool>(std::size_t(43 * 16), false));
  EXPECT_NE(ColourMask(Readout(12), kRed1), std::vector<bool>(std::size_t(43 * 16), false));
}

// ---- Console remote ----

TEST_F(MeridelViews, RemoteStepsTextsAndErrors) {
  meridel::Context c = DefaultContext();
  c.SetF32(ctx::Phase(0), 179.0f);
  Set(c);
  // Type 1 holds the values: kind 0 is the output gain, and cell k has phase, frequency and
  // bandwidth at 1 + 3k, 2 + 3k and 3 + 3k. Here one step from 179 would reach 181 and is held at
  // 180.
  ASSERT_EQ(x_->remote_send(h_, 1, 1, 1.0f), 0);
  EXPECT_EQ(F32(ctx::Phase(0)), 180.0f);  // 2 degrees a step, stopping at 180
  EXPECT_EQ(Value(KnobOf(layout::PhaseKnob(0))), 180.0f);
  ui::ProcessMessages();
  EXPECT_TRUE(ReadoutShows(Readout(0), "180\xB0", kRed1));  // a remote step makes it current
  // A step is 0.25 dB, 2 degrees or 0.2 half tones. A frequency step is a ratio, 250^0.005 or
  // about 1.028, so 200 steps span 20 to 5000 Hz and one step takes 200 Hz to about 205.6. The
  // last two rows build on each other: 12 goes to 12.4, then 100 steps more stop at 24.
  const struct {
    int kind;
    float steps;
    std::size_t field;
    double expected;
  } steps[] = {
      {0, 3, ctx::kOutputGain, 0.75},
      {4, -2, ctx::Phase(1), -4},
      {5, 1, ctx::Frequency(1), 200 * std::pow(250.0, 0.005)},
      {8, -500, ctx::Frequency(2), 20},
      {12, 2, ctx::Bandwidth(3), 12.4},
      {12, 100, ctx::Bandwidth(3), 24},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.kind);
    ASSERT_EQ(x_->remote_send(h_, 1, s.kind, s.steps), 0);
    EXPECT_NEAR(F32(s.field), s.expected, 1e-4);
    EXPECT_TRUE(BlockIsPure());
    EXPECT_TRUE(TakeRemoteChanged());
  }
  // Type 2 holds the keys: 0 is the bypass, 1 reset, and 2 to 5 the cells' on switches. A key acts
  // on being sent, even with a value of 0.
  ASSERT_EQ(x_->remote_send(h_, 2, 3, 0.0f), 0);  // cell 2 off
  EXPECT_EQ(U32(ctx::On(1)), 0u);
  EXPECT_EQ(Value(ButtonOf(layout::OnButton(1))), 0.0f);
  // Frequency positions are logarithmic: ln(f / 20) / ln(250). 50 Hz lies at 0.9163 / 5.5215 =
  // 0.166, although it is under one percent of the way in hertz.
  const double log_step = std::log(std::pow(250.0, 0.005));
  // These values are what the steps above left behind, so a change to that table changes the texts
  // here. The other positions are linear over their range: 0.75 dB in -18..18 is 18.75 / 36 =
  // 0.521, and -4 degrees is 176 / 360 = 0.489.
  const struct {
    int type, kind;
    const char* text;
    double position;
  } rows[] = {
      {1, 0, "0.75", 18.75 * 0.02777778},
      {1, 1, "180.0\xB0", 360 * 0.002777778},
      {1, 4, "-4.0\xB0", 176 * 0.002777778},
      {1, 2, "50.0 Hz", std::log(50 * 0.05) / log_step * 0.005},
      {1, 8, "20.0 Hz", 0},
      {1, 11, "3200 Hz", std::log(3200 * 0.05) / log_step * 0.005},
      {1, 12, "24.0 1/2ton", 23 * 0.04347826},
      {2, 0, "Off", 0},
      {2, 1, "Up", 0},
      {2, 2, "On", 1},
      {2, 3, "Off", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.type << ", " << r.kind);
    const GenericRemoteValue v = RemoteValue(r.type, r.kind);
    EXPECT_STREQ(v.text, r.text);
    EXPECT_NEAR(v.position, r.position, 1e-5);
  }
  GenericRemoteDesc d{};
  for (int i = 0; i < 19; ++i) {
    ASSERT_EQ(x_->remote_desc(h_, i, &d), 0);
    GenericRemoteValue v{};
    EXPECT_EQ(x_->remote_get(h_, int(d.type), int(d.kind), &v), 0) << d.name;
  }
  // After the loop d still describes the last row, index 18.
  EXPECT_STREQ(d.name, "#4 Bandwidth");
  EXPECT_STREQ(d.unit, "1/2t");
  EXPECT_EQ(x_->remote_desc(h_, 19, &d), -1);
  GenericRemoteValue v{};
  // Each failure has its own code: -1 for a row that does not exist, -2 for a handle that is not
  // an object, -3 for an object not marked as created, and -4 for a null result pointer.
  EXPECT_EQ(x_->remote_send(h_, 1, 13, 1.0f), -1);
  EXPECT_EQ(x_->remote_send(h_, 2, 6, 1.0f), -1);
  EXPECT_EQ(x_->remote_get(h_, 0, 0, &v), -1);
  int not_an_object = 0;
  EXPECT_EQ(x_->remote_send(&not_an_object, 1, 0, 1.0f), -2);
  EXPECT_EQ(x_->remote_get(h_, 1, 0, nullptr), -4);
  ClearCreated(h_);
  EXPECT_EQ(x_->remote_get(h_, 1, 0, &v), -3);
  EXPECT_EQ(x_->remote_send(h_, 2, 1, 0.0f), -3);
  // Marks the object as created again; without it the calls below would also return -3.
  SetCreated(h_);
  // The reset key; the bypass key leaves the remote-changed flag alone.
  ASSERT_EQ(x_->remote_send(h_, 2, 1, 0.0f), 0);
  EXPECT_EQ(Ctx(), DefaultContext());
  // Empties the flag after the reset, so that the check below judges the bypass key alone.
  TakeRemoteChanged();
  ASSERT_EQ(x_->remote_send(h_, 2, 0, 0.0f), 0);
  EXPECT_EQ(U32(ctx::kBypass), 1u);
  EXPECT_FALSE(TakeRemoteChanged());
  // A press and release without movement is enough to make a control the last one touched.
  Press(KnobOf(layout::BandwidthKnob(0)), 20, 20);
  Up(KnobOf(layout::BandwidthKnob(0)), 20, 20);
  ASSERT_EQ(x_->last_touched(h_, &d), 0);
  EXPECT_STREQ(d.name, "#1 Bandwidth");
}

TEST_F(MeridelViews, AutomationStoresTheOutputGainAndWaitsForTheCommit) {
  TakePending();
  // Automation works in two stages. set_auto clamps 20 to 18 and stores it, but the block and the
  // fader wait for commit_auto, so a host can set values first and pay for one update.
  EXPECT_EQ(x_->set_auto(h_, 1, 20.0f), 0);
  EXPECT_EQ(F32(ctx::kOutputGain), 18.0f);
  EXPECT_FALSE(TakePending());
  EXPECT_EQ(Value(Slider(id::kOutput)), 0.0f);
  EXPECT_EQ(x_->commit_auto(h_), 0);
  EXPECT_TRUE(TakePending());
  EXPECT_EQ(Value(Slider(id::kOutput)), 18.0f);
  EXPECT_TRUE(BlockIsPure());
  float out = 0;
  EXPECT_EQ(x_->get_auto(h_, 1, &out), 0);
  EXPECT_EQ(out, 18.0f);
}

// ---- Meters ----

TEST_F(MeridelViews, PeakMeterBarsAndTheClipLamp) {
  // A column inside the second channel's bar, which is why the level goes into the second place of
  // Send.
  const int x = layout::kMeterX[1] + 3, top = layout::kMeterY;
  // -20 dB: trunc(2 x 54) = 108 rows from the bottom of 160.
  EXPECT_EQ(Send({0, kFull * 0.1f, 0, 0, 0, 0, 0, 0}), 0);
  // 108 lit rows out of 160 start at top + 52, so top + 51 must still be dark.
  const plat::gfx::Rgb lit = PixelOf(main_, x, top + 160 - 108);
  EXPECT_NE(PixelOf(main_, x, top + 160 - 109), lit);
  const ui::Point lamp{layout::kMiniLampX + 8, layout::kMiniLampY + 8};
  const plat::gfx::Rgb dark = PixelOf(mini_, lamp.x, lamp.y);
  EXPECT_EQ(Send({kFull * 1.5f, 0, 0, 0, 0, 0, 0, 0}), 0);
  EXPECT_NE(PixelOf(mini_, lamp.x, lamp.y), dark);
  // Three sends would leave 1.5 x 0.729 = 1.09, still an over; the fourth brings it to 0.98 and
  // the lamp goes out.
  for (int i = 0; i < 4; ++i) Send({0, 0, 0, 0, 0, 0, 0, 0});  // 1.5 x 0.9^4 < 1
  EXPECT_EQ(PixelOf(mini_, lamp.x, lamp.y), dark);
}

// ---- Displays as pure functions ----

TEST(MeridelDisplay, FlatCurveAndLabelsBelowTheCentre) {
  const meridel::Context c = DefaultContext();
  const PhaseAxes a = MainPhaseAxes(layout::kDisplayW, layout::kDisplayH);
  EXPECT_EQ(a.plot_width, 638);
  EXPECT_EQ(a.zero_y, 92);
  // One row for each column of the plot, all on the zero line, as no cell shifts the phase by
  // default.
  EXPECT_EQ(PhaseCurveRows(a, c), std::vector<int>(std::size_t(a.plot_width), a.zero_y));
  for (int k = 0; k < 4; ++k) {
    const PhaseHandle h = PhaseHandleOf(a, c, k);
    EXPECT_TRUE(h.square);
    EXPECT_EQ(h.square_y, a.zero_y);
    // Labels are staggered by cell, at 30, 42, 54 and 66 rows from the zero line, so that handles
    // close together keep readable labels.
    EXPECT_EQ(h.label_y - a.zero_y, 30 + 12 * k) << k;
  }
  // A 90 degree cell at 1 kHz: the curve at 1 kHz is 90 degrees up; its label above.
  meridel::Context p = c;
  p.SetF32(ctx::Phase(2), -90.0f);
  p.SetF32(ctx::Frequency(2), 1000.0f);
  const PhaseHandle h = PhaseHandleOf(a, p, 2);
  EXPECT_NEAR(h.response, -90.0, 0.05);
  // Truncation goes towards zero, so a response worth less than one row leaves the square on the
  // zero line, whatever its sign.
  EXPECT_EQ(h.square_y, a.zero_y - int(std::trunc(h.response * a.per_degree)));
  // With a negative response the label changes to the other side of the zero line at the same
  // distance, 30 + 12 x 2 = 54.
  EXPECT_EQ(h.label_y, a.zero_y - 54);
  // The views stay at 48 kHz: the same curve whatever the object's rate.
  const std::vector<int> rows = PhaseCurveRows(a, p);
  // The curve is sampled at the frequency of the pixel column, not at the cell's own 1000 Hz, and
  // limited to 180 degrees either way before it becomes a row.
  EXPECT_EQ(rows[std::size_t(h.x)], PhaseRow(a, std::clamp(AllPassPhaseResponse(p, PhasePixelFrequency(a, h.x)), -180.0, 180.0)));
  // 20 kHz belongs to the column just past the end; the last one drawn is plot_width - 1.
  EXPECT_NEAR(PhasePixelFrequency(a, a.plot_width), 20000.0, 1e-6);
}

TEST_F(MeridelViews, TheDisplayIsTheSameAtEveryRate) {
  meridel::Context c = DefaultContext();
  c.SetF32(ctx::Phase(1), 120.0f);
  Set(c);
  ui::UpdateWindow(Display());
  // Copies the image, because the window draws over its surface again below.
  const plat::gfx::Image at48 = *ui::WindowSurface(Display());
  const auto set_rate = x_->lib.FindFunction<FXGUI_SetSampleRate_Fn>("FXGUI_Config_SetCurrentSampleRate");
  ASSERT_NE(set_rate, nullptr);
  ASSERT_EQ(set_rate(h_, 44100), 0);
  EXPECT_FALSE(BlockIsPure());  // the block follows the rate
  // Forces a new drawing at the new rate; otherwise the comparison could pass on the old pixels.
  ui::Invalidate(Display(), nullptr, false);
  ui::UpdateWindow(Display());
  EXPECT_TRUE(*ui::WindowSurface(Display()) == at48);
}

// ---- Hostile contexts ----

TEST_F(MeridelViews, HostileContextsDrawAndReadFinite) {
  // Zero is included because it is out of range for a frequency, where the logarithm of the
  // display and remote positions would fail, and for a bandwidth. For a phase or the gain it is an
  // ordinary value.
  const float fills[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 0.0f};
  for (float fill : fills) {
    SCOPED_TRACE(fill);
    meridel::Context c = DefaultContext();
    for (int k = 0; k < 4; ++k)
      for (std::size_t f : {ctx::Frequency(k), ctx::Bandwidth(k), ctx::Phase(k)}) c.SetF32(f, fill);
    c.SetF32(ctx::kOutputGain, fill);
    Set(c);
    ui::ProcessMessages();
    // All 19 remote rows must still give finite positions from a context filled this way.
    ExpectRemoteRowsFinite(19);
    // Remote steps have to change the context even when there are no main controls to update.
    // Reopening then builds the controls from whatever those steps left.
    ASSERT_EQ(x_->close_main(h_), 0);
    StepEveryRow(19);  // with the main view closed
    OpenMain();
    StepEveryRow(19);
    EXPECT_TRUE(BlockIsPure());
  }
}

// ---- Screens ----

TEST_F(MeridelViews, Screens) {
  // Sets the levels first so that the pictures show lit meters.
  EXPECT_EQ(Send({kFull * 0.5f, kFull * 0.05f, 0, 0, 0, 0, 0, 0}), 0);
  SaveWindow(main_, "meridel_main.png");
  SaveWindow(mini_, "meridel_mini.png");
  meridel::Context c = DefaultContext();
  c.SetF32(ctx::Phase(1), 90.0f);
  c.SetF32(ctx::Phase(3), -45.0f);
  c.SetF32(ctx::Bandwidth(3), 4.0f);
  Set(c);
  // The drag also makes the cell's frequency readout current, so the picture has one in red.
  Drag(KnobOf(layout::FrequencyKnob(1)), -10);
  SaveWindow(main_, "meridel_main_90.png");
  SaveWindow(mini_, "meridel_mini_curve.png");
  ClickAndRest(ButtonOf(layout::kBypass));
  // Twice full scale turns on the clip lamp for the picture that shows it together with the
  // bypass.
  EXPECT_EQ(Send({kFull * 2.0f, 0, 0, 0, 0, 0, 0, 0}), 0);
  ui::ProcessMessages();
  SaveWindow(mini_, "meridel_mini_bypass_over.png");
  SaveAboutBox("meridel_about.png", 300, 20);
  // The script has to be queued before the click, because the editor runs its own modal loop
  // inside it. The script takes the picture while the editor is open, then closes it so that the
  // click can return.
  ui::PushModalScript([this](ui::ModalContext& m) {
    ui::ProcessMessages();
    SaveWindow(main_host_, "meridel_readout_editor.png");
    m.Close();
  });
  ClickAndRest(Readout(4), 10, 8);
}

}  // namespace
