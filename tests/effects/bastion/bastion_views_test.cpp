// The compressor's views through its library: scripted runs, the control callbacks, the
// console-remote and automation rows, meters, hostile contexts and screens.
#include <cmath>
#include <limits>

#include "plugins/bastion/bastion_dsp.h"
#include "plugins/bastion/bastion_layout.h"
#include "tests/effects/view_host.h"

namespace {

using namespace fxview;
using namespace bastion;
namespace id = bastion::layout::id;

const plat::gfx::Rgb kBlack{0, 0, 0};
const plat::gfx::Rgb kRed = plat::gfx::Rgb::FromColorRef(0x1428CC);      // palette 1
const plat::gfx::Rgb kBright = plat::gfx::Rgb::FromColorRef(0x1E3CFC);   // palette 2
const plat::gfx::Rgb kGrey13 = plat::gfx::Rgb::FromColorRef(0xB4B4B4);   // palette 13
const plat::gfx::Rgb kOrange{255, 160, 40};

class BastionViews : public ViewHost {
 protected:
  BastionViews() : ViewHost("bastion", layout::kMainWidth, layout::kMainHeight) {}

  bastion::Context Ctx() const {
    bastion::Context c;
    const Bytes b = Context();
    std::memcpy(c.data(), b.data(), c.size());
    return c;
  }
  // The block the library hands out equals the pure computation of its context.
  ::testing::AssertionResult BlockIsPure() const {
    bastion::Block expected{};
    ComputeBlock(Ctx(), 48000, expected);
    if (AllBlock() == Bytes(expected.data(), expected.data() + expected.size())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the block is not the pure computation of the context";
  }
  ui::WindowId Readout(int n) const { return Free(unsigned(n)); }
  ui::WindowId Display() const { return Free(0); }
  ui::WindowId MiniDisplay() const { return ui::GetChildren(mini_).empty() ? ui::kNoWindow : Find(1, Kind::Free, mini_); }
  // Drags a control vertically from its middle.
  static void Drag(ui::WindowId c, int dy) {
    const ui::Rect r = ui::GetClientRect(c);
    Press(c, r.Width() / 2, r.Height() / 2);
    MoveTo(c, r.Width() / 2, r.Height() / 2 + dy);
    Up(c, r.Width() / 2, r.Height() / 2 + dy);
    ui::AdvanceTime(1000);
  }
  void Type(ui::WindowId readout, const char* text) {
    ui::PushModalScript([text](ui::ModalContext&) {
      ui::InjectText(text);
      ui::InjectKey(ui::key::kReturn);
    });
    ClickAndRest(readout, 10, 8);
  }
};

TEST_F(BastionViews, ScriptedRunThroughKnobsReadoutsAndModes) {
  // The threshold knob dragged up ten pixels: ten steps of 0.1 dB.
  Drag(Knob(id::kThreshold), -10);
  EXPECT_NEAR(F32(ctx::kThreshold), -5.0f, 1e-4f);
  EXPECT_EQ(F32(ctx::kThreshold), Value(Knob(id::kThreshold)));
  EXPECT_TRUE(BlockIsPure());
  EXPECT_EQ(TakeTouchedRow(), 7);
  EXPECT_EQ(TakeTouchedRow(), 0);
  EXPECT_TRUE(Shows(Readout(4), "-5.0", kRed));  // the current readout

  // -20 typed into readout 4: stored, the knob follows, no automation notification.
  Notes().clear();
  Type(Readout(4), "-20");
  EXPECT_EQ(F32(ctx::kThreshold), -20.0f);
  EXPECT_EQ(Value(Knob(id::kThreshold)), -20.0f);
  EXPECT_TRUE(BlockIsPure());
  EXPECT_TRUE(Notes().empty());
  EXPECT_TRUE(Shows(Readout(4), "-20.0", kRed));

  // Limiter mode: ratio and attack read "Lim.", their readouts open nothing (an editor
  // would fail the test, no script being queued) and their knobs take no drag.
  ClickAndRest(Button(id::kLimiter));
  EXPECT_EQ(U32(ctx::kMode) & mode::kLimiter, mode::kLimiter);
  EXPECT_EQ(TakeTouchedRow(), 13);
  EXPECT_TRUE(BlockIsPure());
  EXPECT_TRUE(Shows(Readout(2), "Lim.", kBlack));
  EXPECT_TRUE(Shows(Readout(5), "Lim.", kBlack));
  ClickAndRest(Readout(2), 10, 8);
  ClickAndRest(Readout(5), 10, 8);
  const float ratio = F32(ctx::kRatio);
  Drag(Knob(id::kRatio), -10);
  Drag(Knob(id::kAttack), -10);
  EXPECT_EQ(F32(ctx::kRatio), ratio);
  EXPECT_EQ(F32(ctx::kAttack), 0.01f);

  // The display shows the side-chain response, then the curve again.
  TakeRemoteChanged();
  ClickAndRest(Button(id::kDisplayMode));
  EXPECT_EQ(PixelOf(Display(), 60, 88), kOrange);  // both filters off: 0 dB at y0 88
  ClickAndRest(Button(id::kDisplayMode));
  EXPECT_FALSE(TakeRemoteChanged());

  // Out of limiter mode: 150 ms is refused, 100 ms stored as 0.1 s.
  ClickAndRest(Button(id::kLimiter));
  Type(Readout(2), "150");
  EXPECT_EQ(F32(ctx::kAttack), 0.01f);
  Type(Readout(2), "100");
  EXPECT_EQ(F32(ctx::kAttack), 0.1f);
  EXPECT_EQ(Value(Knob(id::kAttack)), 0.1f);
  EXPECT_TRUE(BlockIsPure());
  EXPECT_TRUE(Shows(Readout(2), "100", kRed));
  EXPECT_TRUE(Shows(Readout(4), "-20.0", kBlack));  // no longer current
}

// What one value code of a control does: the context changes, a block is pending, the
// remote-changed flag is set, and the views that show it repaint.
struct CallbackCase {
  const char* name;
  Kind kind;
  unsigned id;
  int drag;  // pixels up (knobs, slider); 0 clicks a button
  std::size_t field;
  int touch_row;
  int automation;  // row notified, -1 none
  bool display, mini_display;
  int readout;  // repainted with its value, 0 none
};

TEST_F(BastionViews, EveryValueCodeWritesItsFieldAndRepaintsWhatShowsIt) {
  const CallbackCase cases[] = {
      {"bypass", Kind::Button, id::kBypass, 0, ctx::kBypass, 1, 0, true, true, 0},
      {"external", Kind::Button, id::kExternal, 0, ctx::kMode, 2, -1, true, false, 0},
      {"listen", Kind::Button, id::kListen, 0, ctx::kMode, 3, -1, true, true, 0},
      {"envelope", Kind::Button, id::kEnvelope, 0, ctx::kEnvelopeType, 4, -1, true, false, 0},
      {"auto make-up", Kind::Button, id::kAutoMakeUp, 0, ctx::kAutoMakeUp, 5, -1, false, false, 0},
      {"input", Kind::Knob, id::kInput, 10, ctx::kInputGain, 6, 1, false, false, 6},
      {"threshold", Kind::Knob, id::kThreshold, 10, ctx::kThreshold, 7, -1, true, true, 4},
      {"ratio", Kind::Knob, id::kRatio, 10, ctx::kRatio, 8, -1, true, true, 5},
      {"knee", Kind::Knob, id::kKnee, 10, ctx::kKnee, 9, -1, true, false, 1},
      {"attack", Kind::Knob, id::kAttack, 10, ctx::kAttack, 10, -1, false, false, 2},
      {"release", Kind::Knob, id::kRelease, 10, ctx::kRelease, 11, -1, false, false, 3},
      {"output", Kind::Slider, id::kOutput, 10, ctx::kOutputGain, 12, 2, false, false, 0},
      {"limiter", Kind::Button, id::kLimiter, 0, ctx::kMode, 13, -1, true, true, 5},
      {"LPF on", Kind::Button, id::kLowPassOn, 0, ctx::kMode, 14, -1, true, false, 0},
      {"HPF on", Kind::Button, id::kHighPassOn, 0, ctx::kMode, 15, -1, true, false, 0},
      {"HPF", Kind::Knob, id::kHighPass, 10, ctx::kHighPassFreq, 16, -1, true, false, 8},
      {"LPF", Kind::Knob, id::kLowPass, -10, ctx::kLowPassFreq, 17, -1, true, false, 7},
      {"side-chain gain", Kind::Knob, id::kSideChainGain, 10, ctx::kSideChainGain, 18, -1, true, false, 9},
  };
  TakePending();
  for (const CallbackCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ui::WindowId control = Find(c.id, c.kind);
    const std::uint32_t before = U32(c.field);
    for (ui::WindowId w : {Display(), MiniDisplay()}) Mark(w, 2, 2);
    for (int n = 1; n <= 9; ++n) Mark(Readout(n));
    Notes().clear();
    if (c.drag == 0) ClickAndRest(control);
    else Drag(control, -c.drag);
    EXPECT_NE(U32(c.field), before);
    EXPECT_TRUE(TakePending());
    EXPECT_TRUE(TakeRemoteChanged());
    EXPECT_TRUE(BlockIsPure());
    EXPECT_EQ(TakeTouchedRow(), c.touch_row);
    EXPECT_EQ(Repainted(Display(), 2, 2), c.display);
    EXPECT_EQ(Repainted(MiniDisplay(), 2, 2), c.mini_display);
    if (c.readout != 0) {
      EXPECT_TRUE(Repainted(Readout(c.readout)));
    }
    if (c.automation >= 0) {
      ASSERT_GE(Notes().size(), 3u);
      EXPECT_EQ(Notes().front(), (Note{FXCB_AUTO_TOUCH, c.automation, 0.0f}));
      EXPECT_EQ(Notes().back(), (Note{FXCB_AUTO_RELEASE, c.automation, 0.0f}));
      EXPECT_EQ(Notes()[Notes().size() - 2].code, FXCB_AUTO_VALUE);
    } else {
      EXPECT_TRUE(Notes().empty());
    }
    if (c.readout == 0 && c.automation < 0) {
      for (int n = 1; n <= 9; ++n) EXPECT_FALSE(Repainted(Readout(n))) << "readout " << n;
    }
  }
  // The bypass value, as a switch, reached automation as 1.0; the mini button follows.
  EXPECT_EQ(Value(Find(0, Kind::Button, mini_)), 1.0f);
  // The display mode is the view's own: no field, no block, no remote flag.
  const Bytes before = Context();
  Mark(Display(), 2, 2);
  ClickAndRest(Button(id::kDisplayMode));
  EXPECT_EQ(Context(), before);
  EXPECT_FALSE(TakePending());
  EXPECT_FALSE(TakeRemoteChanged());
  EXPECT_TRUE(Repainted(Display(), 2, 2));
}

TEST_F(BastionViews, MiniBypassKeepsTheMainViewAndItsDisplayInStep) {
  Mark(Display(), 2, 2);
  ClickAndRest(Find(0, Kind::Button, mini_));
  EXPECT_EQ(U32(ctx::kBypass), 1u);
  EXPECT_EQ(Value(Button(id::kBypass)), 1.0f);
  EXPECT_TRUE(Repainted(Display(), 2, 2));
  EXPECT_EQ(TakeTouchedRow(), 1);
  EXPECT_TRUE(TakeRemoteChanged());
  EXPECT_EQ(Notes(), (std::vector<Note>{{FXCB_AUTO_TOUCH, 0, 0}, {FXCB_AUTO_VALUE, 0, 1}, {FXCB_AUTO_RELEASE, 0, 0}}));
  // A bypass word of 2 leaves the main button off: it shows on only for exactly 1.
  Bytes c = Context();
  c[0] = 2;
  ASSERT_EQ(SetContext(c), 0);
  EXPECT_EQ(Value(Button(id::kBypass)), 0.0f);
}

// Remote steps: each row through the exports, with the value it gives.
TEST_F(BastionViews, RemoteStepsFollowTheirRulesThroughTheControls) {
  struct Step {
    int kind;
    float steps;
    std::size_t field;
    float expected;
    unsigned knob;  // the control that follows (a knob, or the slider for kind 6)
  };
  const double up3 = std::pow(std::pow(1000.0, 0.005), 3.0);
  const Step steps[] = {
      {0, 4, ctx::kInputGain, 2.0f, id::kInput},        {1, -60, ctx::kThreshold, -30.0f, id::kThreshold},
      {2, 5, ctx::kRatio, 1.5f, id::kRatio},           {3, -7, ctx::kKnee, 43.0f, id::kKnee},
      {4, 200, ctx::kAttack, 0.1f, id::kAttack},       {5, 2, ctx::kRelease, 0.07f, id::kRelease},
      {6, -100, ctx::kOutputGain, -24.0f, id::kOutput}, {7, 3, ctx::kHighPassFreq, float(20.0 * up3), id::kHighPass},
      {8, 3, ctx::kLowPassFreq, 20000.0f, id::kLowPass}, {9, 1, ctx::kSideChainGain, 0.5f, id::kSideChainGain},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.kind);
    ASSERT_EQ(x_->remote_send(h_, 1, s.kind, s.steps), 0);
    EXPECT_NEAR(F32(s.field), s.expected, 1e-6f);
    const ui::WindowId control = s.kind == 6 ? Slider(s.knob) : Knob(s.knob);
    EXPECT_EQ(Value(control), F32(s.field));
    EXPECT_TRUE(BlockIsPure());
    EXPECT_TRUE(TakeRemoteChanged());
  }
  EXPECT_NEAR(F32(ctx::kHighPassFreq), 22.2, 0.05);
  // Keys toggle; each is a button and its callback.
  const struct {
    int kind;
    std::size_t field;
    std::uint32_t bits;
  } keys[] = {{1, ctx::kMode, mode::kExternal}, {2, ctx::kMode, mode::kListen}, {3, ctx::kEnvelopeType, 1},
              {4, ctx::kAutoMakeUp, 1},          {5, ctx::kMode, mode::kLimiter}, {6, ctx::kMode, mode::kLowPass},
              {7, ctx::kMode, mode::kHighPass}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.kind);
    ASSERT_EQ(x_->remote_send(h_, 2, k.kind, 0.0f), 0);
    EXPECT_EQ(U32(k.field) & k.bits, k.bits);
    ASSERT_EQ(x_->remote_send(h_, 2, k.kind, 0.0f), 0);
    EXPECT_EQ(U32(k.field) & k.bits, 0u);
  }
  ASSERT_EQ(x_->remote_send(h_, 2, 0, 0.0f), 0);  // the bypass key
  EXPECT_EQ(U32(ctx::kBypass), 1u);
  EXPECT_EQ(Value(Button(id::kBypass)), 1.0f);
  EXPECT_EQ(Value(Find(0, Kind::Button, mini_)), 1.0f);
  EXPECT_TRUE(BlockIsPure());
}

TEST_F(BastionViews, RemoteTextsAndPositions) {
  bastion::Context c = DefaultContext();
  c.SetU32(ctx::kMode, mode::kLowPass | mode::kLimiter);
  c.SetF32(ctx::kInputGain, -6.0f);
  c.SetF32(ctx::kAttack, 0.025f);
  c.SetF32(ctx::kHighPassFreq, 80.0f);
  c.SetF32(ctx::kLowPassFreq, 4000.0f);
  c.SetU32(ctx::kEnvelopeType, 1);
  ASSERT_EQ(SetContext(Bytes(c.data(), c.data() + c.size())), 0);
  const struct {
    int type, kind;
    const char* text;
    double position;
  } rows[] = {
      {1, 0, "-6.0db", 18.0 / 48.0},
      {1, 1, "-6.0db", 24.0 * 0.037037037},
      {1, 2, ":1.0", 0.0},
      {1, 3, "50%", 0.5},
      {1, 4, "25ms", 0.25},
      {1, 5, "60ms", 0.12},
      {1, 6, "0.0db", 0.5},
      {1, 7, "80.0 Hz", std::log(80 * 0.05) / std::log(std::pow(1000.0, 0.005)) * 0.005},
      {1, 8, "4000 Hz", std::log(4000 * 0.05) / std::log(std::pow(1000.0, 0.005)) * 0.005},
      {1, 9, "0.0db", 0.5},
      {2, 0, "Off", 0.0},
      {2, 1, "Off", 0.0},
      {2, 2, "Off", 0.0},
      {2, 3, "Soft", 1.0},
      {2, 4, "Off", 0.0},
      {2, 5, "Lim.", 1.0},
      {2, 6, "On", 1.0},
      {2, 7, "Off", 0.0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.type << ", " << r.kind);
    const GenericRemoteValue v = RemoteValue(r.type, r.kind);
    EXPECT_STREQ(v.text, r.text);
    EXPECT_NEAR(v.position, r.position, 1e-5);
    EXPECT_EQ(v.zero, 0u);
  }
}

TEST_F(BastionViews, RemoteErrorsComeInTheirOrder) {
  GenericRemoteValue v{};
  EXPECT_EQ(x_->remote_send(h_, 1, 10, 1.0f), -1);
  EXPECT_EQ(x_->remote_send(h_, 3, 0, 1.0f), -1);
  EXPECT_EQ(x_->remote_get(h_, 2, 8, &v), -1);
  int not_an_object = 0;
  EXPECT_EQ(x_->remote_send(&not_an_object, 1, 0, 1.0f), -2);
  EXPECT_EQ(x_->remote_get(&not_an_object, 1, 0, nullptr), -2);  // the handle first
  EXPECT_EQ(x_->remote_get(h_, 1, 0, nullptr), -4);
  EXPECT_EQ(x_->remote_send(h_, 1, 0, std::numeric_limits<float>::quiet_NaN()), -4);
  EXPECT_EQ(F32(ctx::kInputGain), 0.0f);
  ClearCreated(h_);
  EXPECT_EQ(x_->remote_get(h_, 1, 0, nullptr), -4);  // out before the created flag
  EXPECT_EQ(x_->remote_get(h_, 1, 0, &v), -3);
  EXPECT_EQ(x_->remote_send(h_, 1, 0, 1.0f), -3);
  EXPECT_STREQ(x_->last_error(), "FXGUI Object not created");
  SetCreated(h_);
}

TEST_F(BastionViews, AutomationStoresClampedGainsAndWaitsForTheCommit) {
  TakePending();
  EXPECT_EQ(x_->set_auto(h_, 1, 30.0f), 0);
  EXPECT_EQ(x_->set_auto(h_, 2, -7.5f), 0);
  EXPECT_EQ(F32(ctx::kInputGain), 24.0f);
  EXPECT_EQ(F32(ctx::kOutputGain), -7.5f);
  EXPECT_FALSE(TakePending());
  EXPECT_EQ(Value(Knob(id::kInput)), 0.0f);  // the views wait too
  EXPECT_EQ(x_->commit_auto(h_), 0);
  EXPECT_TRUE(TakePending());
  EXPECT_EQ(Value(Knob(id::kInput)), 24.0f);
  EXPECT_TRUE(BlockIsPure());
  float out = 0;
  EXPECT_EQ(x_->get_auto(h_, 1, &out), 0);
  EXPECT_EQ(out, 24.0f);
  EXPECT_EQ(x_->get_auto(h_, 2, &out), 0);
  EXPECT_EQ(out, -7.5f);
  EXPECT_EQ(x_->get_auto(h_, 3, &out), -3);
  EXPECT_EQ(x_->set_auto(h_, 3, 0.0f), -3);
}

// ---- Meters ----

constexpr float kFull = 2147483647.0f;

TEST_F(BastionViews, GainReductionBarsAndTheOverLamp) {
  EXPECT_EQ(x_->nb_rt(h_), 16);
  Mark(main_, layout::kReductionX0 + 2, layout::kReductionTop);
  std::vector<float> fifteen(4, 0.5f);
  EXPECT_EQ(x_->send_rt(h_, 15, fifteen.data()), -1);
  EXPECT_FALSE(Repainted(main_, layout::kReductionX0 + 2, layout::kReductionTop));
  EXPECT_EQ(x_->send_rt(h_, 16, nullptr), -2);

  // A gain factor of 0.5 (-6 dB): 56 rows in the main view, 11 in the mini view.
  EXPECT_EQ(Send({0, 0, 0, 0.5f}), 0);
  const int x = layout::kReductionX0 + 3, top = layout::kReductionTop;
  EXPECT_EQ(PixelOf(main_, x, top + 55), kBright);
  EXPECT_EQ(PixelOf(main_, x, top + 56), kBlack);
  const int mx = layout::kMiniBarX0 + 2, mtop = layout::kMiniBarTop;
  EXPECT_EQ(PixelOf(mini_, mx, mtop + 10), kBlack);
  EXPECT_EQ(PixelOf(mini_, mx, mtop + 11), kGrey13);

  // Over full scale: the lamp lights, and is redrawn only when the state changes.
  const ui::Point lamp{layout::kMiniLampX + 7, layout::kMiniLampY + 7};
  const plat::gfx::Rgb dark = PixelOf(mini_, lamp.x, lamp.y);
  EXPECT_EQ(Send({kFull * 1.5f, 0, 0, 1}), 0);
  ui::ProcessMessages();
  const plat::gfx::Rgb lit = PixelOf(mini_, lamp.x, lamp.y);
  EXPECT_NE(lit, dark);
  Mark(mini_, lamp.x, lamp.y);
  EXPECT_EQ(Send({kFull * 1.5f, 0, 0, 1}), 0);
  ui::ProcessMessages();
  EXPECT_FALSE(Repainted(mini_, lamp.x, lamp.y));
}

TEST_F(BastionViews, HoldsRunWithTheViewsClosedAndTheReturnFactorIsTheHosts) {
  ASSERT_EQ(x_->close_main(h_), 0);
  ASSERT_EQ(x_->close_mini(h_), 0);
  EXPECT_EQ(Send({0, 0, 0, 0.5f}), 0);  // held, then returned by 1.1: 0.55
  OpenMain();
  EXPECT_EQ(Send({0, 0, 0, 1.0f}), 0);  // 0.55 is -5.19 dB: 48 rows
  const int x = layout::kReductionX0 + 3, top = layout::kReductionTop;
  EXPECT_EQ(PixelOf(main_, x, top + 47), kBright);
  EXPECT_EQ(PixelOf(main_, x, top + 48), kBlack);

  // Kind 21: clamped to 1.0001..100; a null value changes nothing.
  float factor = 1000.0f;
  EXPECT_EQ(x_->provide(h_, 21, 1, &factor), 0);
  EXPECT_EQ(x_->provide(h_, 21, 1, nullptr), 0);
  float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(x_->provide(h_, 21, 1, &nan), -2);
  EXPECT_EQ(Send({0, 0, 0, 0.5f}), 0);  // returned to 1.0 at once
  EXPECT_EQ(Send({0, 0, 0, 1.0f}), 0);
  EXPECT_EQ(PixelOf(main_, x, top), kBlack);
  factor = 0.5f;
  EXPECT_EQ(x_->provide(h_, 21, 1, &factor), 0);  // 1.0001
  EXPECT_EQ(Send({0, 0, 0, 0.5f}), 0);
  EXPECT_EQ(Send({0, 0, 0, 1.0f}), 0);  // 0.50005: still 56 rows
  EXPECT_EQ(PixelOf(main_, x, top + 55), kBright);
}

TEST_F(BastionViews, DetectorAndOutputMetersOverTheCurve) {
  // Output peaks at full scale, the detector at -11.9 dB, no gain reduction.
  EXPECT_EQ(Send({kFull, kFull, float(262143 * std::pow(10.0, -11.9 / 20)), 1}), 0);
  // Over the curve: the detector bar to trunc((-11.9 + 45) x 3) = 99, the outputs to 135.
  const ui::WindowId display = Display();
  const int dx = layout::kDetectorBarX - layout::kDisplay.x, dy = layout::kDetectorBarY0 - layout::kDisplay.y;
  EXPECT_EQ(PixelOf(display, dx + 98, dy + 1), kOrange);
  EXPECT_EQ(PixelOf(display, dx + 99, dy + 1), kBlack);
  const int ox = layout::kOutputBarX[0] - layout::kDisplay.x;
  EXPECT_EQ(PixelOf(display, ox + 1, layout::kOutputBarTop - layout::kDisplay.y), kOrange);
  // The output meters: 0 dB is trunc(84 x 3.5119047) = 294 rows lit from the bottom, from
  // row 43 of 337 (the skin's top segments: lit and dark red).
  EXPECT_EQ(PixelOf(main_, layout::kOutputX[0] + 4, layout::kOutputY + 44), (plat::gfx::Rgb{0xE8, 0x40, 0x2A}));
  EXPECT_EQ(PixelOf(main_, layout::kOutputX[0] + 4, layout::kOutputY + 41), (plat::gfx::Rgb{0x3A, 0x18, 0x12}));
}

// ---- Hostile contexts ----

TEST_F(BastionViews, HostileContextsDrawAndReadFinite) {
  const float fills[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
  for (float fill : fills) {
    SCOPED_TRACE(fill);
    Bytes c = Context();
    for (std::size_t off = 8; off < c.size(); off += 4) std::memcpy(c.data() + off, &fill, 4);
    ASSERT_EQ(SetContext(c), 0);
    ClickAndRest(Button(id::kDisplayMode));  // both displays
    ASSERT_EQ(x_->close_main(h_), 0);
    OpenMain();
    ClickAndRest(Button(id::kDisplayMode));
    for (const GenericRemoteDesc& row : [&] {
           std::vector<GenericRemoteDesc> rows(18);
           for (int i = 0; i < 18; ++i) x_->remote_desc(h_, i, &rows[std::size_t(i)]);
           return rows;
         }()) {
      const GenericRemoteValue v = RemoteValue(int(row.type), int(row.kind));
      const std::string text = v.text;
      EXPECT_TRUE(text.find("nan") == std::string::npos && text.find("inf") == std::string::npos) << text;
      EXPECT_TRUE(std::isfinite(v.position)) << v.text;
      EXPECT_EQ(x_->remote_send(h_, int(row.type), int(row.kind), 1.0f), 0);
    }
    EXPECT_EQ(Send({fill, fill, fill, fill}), 0);
    EXPECT_EQ(Send({1e30f, -1e30f, 1e30f, -1e30f}), 0);
    ui::ProcessMessages();
  }
}

// ---- Screens ----

TEST_F(BastionViews, Screens) {
  EXPECT_EQ(Send({kFull * 0.5f, kFull * 0.3f, 60000, 0.6f}), 0);
  SaveWindow(main_, "bastion_main_curve.png");
  SaveWindow(mini_, "bastion_mini.png");
  EXPECT_EQ(PixelOf(Display(), 128, 36), kOrange);  // the threshold mark at P (130, 36)
  Drag(Knob(id::kKnee), -20);  // a current readout
  SaveWindow(main_, "bastion_main_current_readout.png");
  ClickAndRest(Button(id::kHighPassOn));
  ClickAndRest(Button(id::kDisplayMode));
  SaveWindow(main_, "bastion_main_response.png");
  ClickAndRest(Button(id::kDisplayMode));
  ClickAndRest(Button(id::kLimiter));
  SaveWindow(main_, "bastion_main_limiter.png");
  ClickAndRest(Button(id::kBypass));
  EXPECT_EQ(Send({kFull * 2.0f, 0, 0, 0.5f}), 0);
  ui::ProcessMessages();
  SaveWindow(main_, "bastion_main_bypass.png");
  SaveWindow(mini_, "bastion_mini_bypass_over.png");
  ClickAndRest(Button(id::kBypass));
  ClickAndRest(Button(id::kListen));
  SaveWindow(mini_, "bastion_mini_listen.png");
  // The about box, and a readout's editor, each saved from inside its modal loop.
  ui::PushModalScript([](ui::ModalContext& m) {
    ui::ProcessMessages();
    SaveWindow(m.window(), "bastion_about.png");
    m.Close();
  });
  ClickAndRest(main_, 500, 470);
  ui::PushModalScript([this](ui::ModalContext& m) {
    ui::ProcessMessages();
    SaveWindow(main_host_, "bastion_readout_editor.png");
    m.Close();
  });
  ClickAndRest(Readout(6), 10, 8);
}

}  // namespace
