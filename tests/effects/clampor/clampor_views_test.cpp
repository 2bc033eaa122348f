// The limiter's views through its library: the knobs and their automation, remote rows
// written straight to the context, automation in dB, meters, hostile contexts and screens.
#include <cmath>
#include <limits>

#include "plugins/clampor/clampor_dsp.h"
#include "plugins/clampor/clampor_layout.h"
#include "tests/effects/view_host.h"

namespace {

using namespace fxview;
using namespace clampor;
namespace id = clampor::layout::id;

// Drives the limiter through its library with both views open. The context holds the limit as a
// linear gain, while automation speaks of it in decibels, and several tests turn on that
// difference.
class ClamporViews : public ViewHost {
 protected:
  ClamporViews() : ViewHost("clampor", layout::kMainWidth, layout::kMainHeight) {}

  ::testing::AssertionResult BlockIsPure() const {
    // The block must equal, byte for byte, what the current context gives at 48000 Hz; a field
    // written without recomputing fails here.
    clampor::Context c;
    const Bytes b = Context();
    std::memcpy(c.data(), b.data(), c.size());
    clampor::Block expected{};
    ComputeBlock(c, 48000, expected);
    if (AllBlock() == Bytes(expected.data(), expected.data() + expected.size())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the block is not the pure computation of the context";
  }
  // A positive dy moves the pointer down and lowers the value, a negative one raises it. The
  // release comes at the last position, so nothing moves after the final step.
  static void Drag(ui::WindowId c, int dy) {
    Press(c, 24, 24);
    MoveTo(c, 24, 24 + dy);
    Up(c, 24, 24 + dy);
    ui::AdvanceTime(1000);
  }
};

TEST_F(ClamporViews, TurningTheLimitNotifiesItInDecibels) {
  Drag(Knob(id::kLimit), 20);  // down twenty steps of 0.01: 1.0 to 0.8
  EXPECT_NEAR(F32(ctx::kLimit), 0.8f, 1e-5f);
  EXPECT_TRUE(BlockIsPure());
  // A drag gives one touch, one or more values and one release. The last value is therefore the
  // note before the end.
  ASSERT_GE(Notes().size(), 3u);
  EXPECT_EQ(Notes().front(), (Note{FXCB_AUTO_TOUCH, 2, 0}));
  EXPECT_EQ(Notes().back(), (Note{FXCB_AUTO_RELEASE, 2, 0}));
  const Note& last_value = Notes()[Notes().size() - 2];
  EXPECT_EQ(last_value.code, FXCB_AUTO_VALUE);
  // Expected from the field itself: a limit of 0.8 must be announced as about -1.94 dB.
  EXPECT_FLOAT_EQ(last_value.value, float(20.0 * std::log10(F32(ctx::kLimit))));
  // Rows count from 1, and reading the row clears it, so the second call finds 0.
  EXPECT_EQ(TakeTouchedRow(), 4);
  EXPECT_EQ(TakeTouchedRow(), 0);
}

TEST_F(ClamporViews, EveryControlWritesItsFieldWithItsRowAndAutomation) {
  const struct {
    unsigned id;
    bool knob;
    std::size_t field;
    int automation;  // -1: the distortion has none
  } cases[] = {{id::kBypass, false, ctx::kBypass, 0},
               {id::kBoost, true, ctx::kBoost, 1},
               {id::kDistortion, true, ctx::kDistortion, -1},
               {id::kLimit, true, ctx::kLimit, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Compares raw bits, which serves the integer bypass and the float fields alike.
    const std::uint32_t before = U32(c.field);
    Notes().clear();
    // The limit starts at its maximum of 1.0 and can only go down; the other knobs have room above
    // their defaults.
    if (c.knob) Drag(Knob(c.id), c.id == id::kLimit ? 10 : -10);
    else ClickAndRest(Button(c.id));
    EXPECT_NE(U32(c.field), before);
    EXPECT_TRUE(TakePending());
    EXPECT_TRUE(TakeRemoteChanged());
    EXPECT_TRUE(BlockIsPure());
    // The control ids follow the order of the remote rows, so the row is the id plus one.
    EXPECT_EQ(TakeTouchedRow(), int(c.id) + 1);
    if (c.automation < 0) {
      EXPECT_TRUE(Notes().empty());
    } else {
      ASSERT_GE(Notes().size(), 3u);
      EXPECT_EQ(Notes().front(), (Note{FXCB_AUTO_TOUCH, c.automation, 0}));
      EXPECT_EQ(Notes().back(), (Note{FXCB_AUTO_RELEASE, c.automation, 0}));
    }
  }
  EXPECT_EQ(Value(Find(0, Kind::Button, mini_)), 1.0f);  // the bypass reached the mini view
  // The mini view's bypass: touch row 1, the main button follows.
  ClickAndRest(Find(0, Kind::Button, mini_));
  // The main button had switched the bypass on, so this second press, from the other view,
  // switches it off again.
  EXPECT_EQ(U32(ctx::kBypass), 0u);
  EXPECT_EQ(Value(Button(id::kBypass)), 0.0f);
  EXPECT_EQ(TakeTouchedRow(), 1);
}

TEST_F(ClamporViews, RemoteStepsGoStraightToTheContext) {
  Bytes c = Context();
  // Ten steps of 0.02 would take 0.85 to 1.05, so this start shows that the step stops at the end
  // of the range.
  const float start = 0.85f;
  std::memcpy(c.data() + ctx::kLimit, &start, 4);
  ASSERT_EQ(SetContext(c), 0);
  // Whatever setting the context raised is taken away here, so the checks below see the remote
  // step alone.
  TakePending();
  TakeRemoteChanged();
  Notes().clear();
  ASSERT_EQ(x_->remote_send(h_, 1, 2, 10.0f), 0);  // +0.2 stops at 1.0
  EXPECT_EQ(F32(ctx::kLimit), 1.0f);
  EXPECT_EQ(Value(Knob(id::kLimit)), 1.0f);
  EXPECT_TRUE(TakePending());
  // The step writes the context and moves the knob, but it does not count as a turn of the knob:
  // no remote flag and no automation note.
  EXPECT_FALSE(TakeRemoteChanged());
  EXPECT_TRUE(Notes().empty());
  ASSERT_EQ(x_->remote_send(h_, 1, 0, -3.0f), 0);
  // The boost moves by 0.5 dB a step, so three steps down from 0 give -1.5.
  EXPECT_EQ(F32(ctx::kBoost), -1.5f);
  ASSERT_EQ(x_->remote_send(h_, 1, 1, 200.0f), 0);
  // Two hundred steps up from 5 end at the upper limit of 100.
  EXPECT_EQ(F32(ctx::kDistortion), 100.0f);
  EXPECT_TRUE(BlockIsPure());
  // With the main view closed: context and block change, no knob is there to follow.
  ASSERT_EQ(x_->close_main(h_), 0);
  TakePending();
  ASSERT_EQ(x_->remote_send(h_, 1, 2, -10.0f), 0);
  // The limit stood at 1.0 after the first step above, and ten steps of 0.02 take it to 0.8.
  EXPECT_NEAR(F32(ctx::kLimit), 0.8f, 1e-6f);
  EXPECT_TRUE(TakePending());
  EXPECT_TRUE(BlockIsPure());
  EXPECT_FALSE(TakeRemoteChanged());
  OpenMain();  // the knob comes back with the context's value
  EXPECT_EQ(Value(Knob(id::kLimit)), F32(ctx::kLimit));
  // The bypass key, and rows that do not exist.
  ASSERT_EQ(x_->remote_send(h_, 2, 0, 0.0f), 0);
  EXPECT_EQ(U32(ctx::kBypass), 1u);
  EXPECT_EQ(Value(Button(id::kBypass)), 1.0f);
  // Type 2 holds the bypass alone and type 1 three knobs, so these are the first kinds past the
  // end.
  EXPECT_EQ(x_->remote_send(h_, 2, 1, 0.0f), -1);
  EXPECT_EQ(x_->remote_send(h_, 1, 3, 0.0f), -1);
}

TEST_F(ClamporViews, RemoteTextsAndPositions) {
  clampor::Context d = DefaultContext();
  d.SetF32(ctx::kBoost, 6.0f);
  d.SetF32(ctx::kLimit, 0.5f);
  ASSERT_EQ(SetContext(Bytes(d.data(), d.data() + d.size())), 0);
  // A position is the distance from the lower end times the inverse of the range: the boost is (6
  // + 24) / 48 = 0.625, the distortion (5 - 1) / 99, and the limit (0.5 - 0.25) / 0.75, a third.
  const struct {
    int type, kind;
    const char* text;
    double position;
  } rows[] = {{1, 0, "6.00", 30 * 0.020833334},
              {1, 1, "5%", 4 * 0.01010101},
              {1, 2, "-6.02", 0.25 * 1.3333334},
              {2, 0, "Off", 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.type << ", " << r.kind);
    const GenericRemoteValue v = RemoteValue(r.type, r.kind);
    EXPECT_STREQ(v.text, r.text);
    EXPECT_NEAR(v.position, r.position, 1e-5);
  }
  GenericRemoteValue v{};
  EXPECT_EQ(x_->remote_get(h_, 2, 1, &v), -1);
  EXPECT_EQ(x_->remote_get(h_, 1, 0, nullptr), -4);
  // A valid kind now gives -3 for reading and for sending. The flag is set again before the test
  // ends.
  ClearCreated(h_);
  EXPECT_EQ(x_->remote_get(h_, 1, 0, &v), -3);
  EXPECT_EQ(x_->remote_send(h_, 1, 0, 1.0f), -3);
  SetCreated(h_);
}

TEST_F(ClamporViews, AutomationOfTheLimitIsInDecibels) {
  TakePending();
  EXPECT_EQ(x_->set_auto(h_, 2, -20.0f), 0);  // clamped to -12 dB
  // 10 to the power -12/20 is 0.2512, just above the lowest limit of 0.25.
  EXPECT_NEAR(F32(ctx::kLimit), 0.2512f, 1e-4f);
  EXPECT_EQ(x_->set_auto(h_, 1, 3.0f), 0);
  EXPECT_EQ(F32(ctx::kBoost), 3.0f);
  // Setting a value writes the context only. The block is marked as pending, and the knob checked,
  // after the commit, so several values can go out together.
  EXPECT_FALSE(TakePending());
  EXPECT_EQ(x_->commit_auto(h_), 0);
  EXPECT_TRUE(TakePending());
  EXPECT_EQ(Value(Knob(id::kLimit)), F32(ctx::kLimit));
  Bytes c = Context();
  const float half = 0.5f;
  std::memcpy(c.data() + ctx::kLimit, &half, 4);
  ASSERT_EQ(SetContext(c), 0);
  float out = 0;
  EXPECT_EQ(x_->get_auto(h_, 2, &out), 0);
  // The way back is converted too: a linear 0.5 is read as -6.02 dB, while the boost is in
  // decibels already and comes out as it went in.
  EXPECT_NEAR(out, -6.02f, 0.005f);
  EXPECT_EQ(x_->get_auto(h_, 1, &out), 0);
  EXPECT_EQ(out, 3.0f);
  EXPECT_EQ(x_->get_auto(h_, 3, &out), -3);
}

TEST_F(ClamporViews, GainReductionOfNoneLightsOneMainRowAndNoMiniColumn) {
  const plat::gfx::Rgb lit{0xF0, 0xA0, 0x28};  // the skin's reduction strip
  // The four values are the peaks of both channels, then their gains; a gain of 1 means no
  // reduction.
  EXPECT_EQ(Send({0, 0, 1.0f, 1.0f}), 0);
  for (int x : layout::kReductionX) {
    EXPECT_EQ(PixelOf(main_, x + 2, layout::kMeterY), lit);
    EXPECT_NE(PixelOf(main_, x + 2, layout::kMeterY + 1), lit);
  }
  // Taken while there is no reduction, so this is the unlit colour that the later checks compare
  // with.
  const plat::gfx::Rgb dark_bar = PixelOf(mini_, layout::kMiniBarLeft + 1, layout::kMiniBarY + 2);
  EXPECT_EQ(PixelOf(mini_, layout::kMiniBarRight - 1, layout::kMiniBarY + 2), dark_bar);
  // The smaller gain (0.5, -6.02 dB) gives 24 columns lit from the right.
  EXPECT_EQ(Send({0, 0, 0.9f, 0.5f}), 0);
  // Column 24 from the right is the last one lit and column 25 the first one dark, which pins the
  // length exactly.
  EXPECT_EQ(PixelOf(mini_, layout::kMiniBarRight - 24, layout::kMiniBarY + 2), lit);
  EXPECT_EQ(PixelOf(mini_, layout::kMiniBarRight - 25, layout::kMiniBarY + 2), dark_bar);
  // Peaks at -20 dB: trunc((-20 + 26) x 2) = 12 rows from the bottom; below -26 dB one row.
  EXPECT_EQ(Send({2147483647.0f * 0.1f, 2147483647.0f * 0.01f, 1, 1}), 0);
  const int bottom = layout::kMeterY + layout::kMeterH;
  // This pixel belongs to the lowest row of the first bar, which is lit at -20 dB, so the name
  // stands for the lit colour in the checks below.
  const plat::gfx::Rgb quiet = PixelOf(main_, layout::kPeakX[0] + 2, bottom - 1);
  EXPECT_EQ(PixelOf(main_, layout::kPeakX[1] + 2, bottom - 1), quiet);
  EXPECT_NE(PixelOf(main_, layout::kPeakX[1] + 2, bottom - 2), quiet);
  EXPECT_EQ(PixelOf(main_, layout::kPeakX[0] + 2, bottom - 11), quiet);  // the twelfth row lit
  // The thirteenth row from the bottom is the first beyond the twelve.
  EXPECT_NE(PixelOf(main_, layout::kPeakX[0] + 2, bottom - 13), quiet);
}

TEST_F(ClamporViews, HostileContextsDrawAndReadFinite) {
  const float fills[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
  for (float fill : fills) {
    SCOPED_TRACE(fill);
    Bytes c = Context();
    // The first two words, the bypass among them, keep their values; the floats from offset 8 on
    // are overwritten.
    for (std::size_t off = 8; off < c.size(); off += 4) std::memcpy(c.data() + off, &fill, 4);
    ASSERT_EQ(SetContext(c), 0);
    ASSERT_EQ(x_->close_main(h_), 0);
    OpenMain();
    for (int kind = 0; kind < 3; ++kind) {
      const std::string text = RemoteValue(1, kind).text;
      // Unlike a gain that may reach zero, the limit never computes below 0.25, so "inf" has no
      // place in any text here.
      EXPECT_TRUE(text.find("nan") == std::string::npos && text.find("inf") == std::string::npos) << text;
      EXPECT_EQ(x_->remote_send(h_, 1, kind, 1.0f), 0);
    }
    float db = 0;
    EXPECT_EQ(x_->get_auto(h_, 2, &db), 0);
    // The value is a logarithm of the limit, so it is finite only if the hostile number is brought
    // into range first.
    EXPECT_TRUE(std::isfinite(db));
    // The meters get the same values as peaks and as gains.
    EXPECT_EQ(Send({fill, fill, fill, fill}), 0);
    ui::ProcessMessages();
  }
}

TEST_F(ClamporViews, Screens) {
  EXPECT_EQ(Send({2147483647.0f * 0.6f, 2147483647.0f * 0.3f, 0.7f, 0.8f}), 0);
  SaveWindow(main_, "clampor_main.png");
  SaveWindow(mini_, "clampor_mini.png");
  ClickAndRest(Button(id::kBypass));
  // Twice full scale, about +6 dB, for a picture of the mini view with the bypass on and the peak
  // over.
  EXPECT_EQ(Send({2147483647.0f * 2, 0, 0.5f, 0.5f}), 0);
  ui::ProcessMessages();
  SaveWindow(mini_, "clampor_mini_bypass_over.png");
  // Waits in the queue until the click below opens the box. Closing it from inside is what lets
  // that click return.
  ui::PushModalScript([](ui::ModalContext& m) {
    ui::ProcessMessages();
    SaveWindow(m.window(), "clampor_about.png");
    m.Close();
  });
  ClickAndRest(main_, 70, 40);
}

}  // namespace
