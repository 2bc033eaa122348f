// The graphic equaliser's views through its library: scale switches, link modes, the flat
// key and the dual band faders by mouse; the console-remote and automation rows, meters,
// the mini band display, hostile contexts and screens.
#include <cmath>
#include <limits>

#include "plugins/lattice/lattice_display.h"
#include "plugins/lattice/lattice_dsp.h"
#include "plugins/lattice/lattice_layout.h"
#include "tests/effects/view_host.h"

namespace {

using namespace fxview;
using namespace lattice;
namespace layout = lattice::layout;
namespace id = lattice::layout::id;

constexpr float kFull = 2147483647.0f;
// Palette colours 2, 8 and 13, and the two thumbs' faces.
const plat::gfx::Rgb kRed2 = plat::gfx::Rgb::FromColorRef(0x1E3CFC);
const plat::gfx::Rgb kGreen8 = plat::gfx::Rgb::FromColorRef(0x31A724);
const plat::gfx::Rgb kGrey13 = plat::gfx::Rgb::FromColorRef(0xB4B4B4);
const plat::gfx::Rgb kThumbFace{0xC8, 0xCE, 0xD6}, kSecondFace{0x6A, 0x4A, 0x18};

// The top row of a band thumb showing `value` over the range (the thumb's 26 pixels move
// over the track's 219).
int ThumbTop(float value, BandRange r) {
  const float span = float(layout::kTrackH - layout::kThumbH);
  return int(span + (value - r.bottom) * (-span / (r.top - r.bottom)));
}

class LatticeViews : public ViewHost {
 protected:
  LatticeViews() : ViewHost("lattice", layout::kMainWidth, layout::kMainHeight) {}

  lattice::Context Ctx() const { return ContextAs<lattice::Context>(); }
  ::testing::AssertionResult BlockIsPure() const { return BlockIsPureOf(lattice::ComputeBlock); }
  void Set(const lattice::Context& c) { ASSERT_EQ(SetContext(Bytes(c.data(), c.data() + c.size())), 0); }
  ui::WindowId Band(int b) const { return Slider(id::kBand + unsigned(b)); }
  ui::WindowId Link() const { return Button(id::kLink); }
  ui::WindowId MiniDisplay() const { return Find(1, Kind::Free, mini_); }
  // True when band b's main (or second) thumb shows `value` over the range.
  bool ShowsAt(int b, float value, BandRange r, bool second) const {
    return PixelOf(Band(b), 8, ThumbTop(value, r) + 5) == (second ? kSecondFace : kThumbFace);
  }
  static void Drag(ui::WindowId c, int from_y, int dy) {
    Press(c, 8, from_y);
    MoveTo(c, 8, from_y + dy);
    Up(c, 8, from_y + dy);
    ui::AdvanceTime(1000);
  }
};

TEST_F(LatticeViews, ScaleSwitchesClampTheBandsOfBothChannels) {
  lattice::Context c = DefaultContext();
  c.SetU32(ctx::kScale, 1);  // +-15
  c.SetF32(ctx::Band(0, 3), 12.0f);
  c.SetF32(ctx::Band(1, 20), -9.0f);
  c.SetF32(ctx::Band(1, 30), 4.0f);
  Set(c);
  const BandRange r15 = ScaleRange(1), r6 = ScaleRange(0);
  EXPECT_TRUE(ShowsAt(3, 12.0f, r15, false));
  EXPECT_TRUE(ShowsAt(3, 0.0f, r15, true));
  TakePending();
  ClickAndRest(Button(id::kScale15));  // to +-6
  lattice::Context now = Ctx();
  EXPECT_EQ(now.U32(ctx::kScale), 0u);
  EXPECT_EQ(now.F32(ctx::Band(0, 3)), 6.0f);
  EXPECT_EQ(now.F32(ctx::Band(1, 20)), -6.0f);
  EXPECT_EQ(now.F32(ctx::Band(1, 30)), 4.0f);
  EXPECT_TRUE(TakePending());
  EXPECT_TRUE(BlockIsPure());
  EXPECT_EQ(TakeTouchedRow(), 5);
  EXPECT_EQ(Value(Band(3)), 6.0f);
  EXPECT_TRUE(ShowsAt(20, -6.0f, r6, true));
  // The thumb of a +6 dB band at the top of the scale: its centre on row 40.
  EXPECT_EQ(ThumbTop(6.0f, r6) + layout::kBandY + layout::kThumbH / 2, layout::kScaleTopY);
  EXPECT_TRUE(ShowsAt(3, 6.0f, r6, false));
  // Back to +-15: the bands stay at 6, no new block.
  ClickAndRest(Button(id::kScale15));
  EXPECT_EQ(F32(ctx::Band(0, 3)), 6.0f);
  EXPECT_FALSE(TakePending());
  EXPECT_TRUE(ShowsAt(3, 6.0f, r15, false));
  // The bottom at -24: the range -24..15.
  ClickAndRest(Button(id::kBottom24));
  EXPECT_EQ(U32(ctx::kScale), 3u);
  EXPECT_TRUE(ShowsAt(3, 6.0f, ScaleRange(3), false));
  EXPECT_EQ(TakeTouchedRow(), 6);
}

TEST_F(LatticeViews, LinkModesFlatAndTheSelectorByMouse) {
  // The selector round: 0 (channel 1), 1 (both), 2 (channel 2), 0.
  EXPECT_EQ(Value(Link()), 1.0f);  // mode 0 at creation shows "both"
  const char* left[] = {"Off", "On", "On"};
  for (int i = 0; i < 3; ++i) {
    ClickAndRest(Link());
    EXPECT_STREQ(RemoteValue(2, 2).text, left[i]) << i;
  }
  EXPECT_EQ(Value(Link()), 1.0f);
  EXPECT_EQ(TakeTouchedRow(), 3);
  ClickAndRest(Link());
  ClickAndRest(Link());  // state 0: channel 1 only
  EXPECT_EQ(Value(Link()), 0.0f);

  lattice::Context c = DefaultContext();
  c.SetF32(ctx::Band(1, 10), -3.0f);
  c.SetF32(ctx::Output(0), 5.0f);
  c.SetF32(ctx::Output(1), -2.0f);
  Set(c);
  const BandRange r6 = ScaleRange(0);
  EXPECT_TRUE(ShowsAt(10, -3.0f, r6, true));
  Drag(Band(10), ThumbTop(0, r6) + 13, -32);  // up: a higher gain on channel 1
  lattice::Context now = Ctx();
  EXPECT_GT(now.F32(ctx::Band(0, 10)), 1.0f);
  EXPECT_EQ(now.F32(ctx::Band(1, 10)), -3.0f);
  EXPECT_EQ(Value(Band(10)), now.F32(ctx::Band(0, 10)));
  EXPECT_TRUE(ShowsAt(10, now.F32(ctx::Band(0, 10)), r6, false));
  EXPECT_TRUE(ShowsAt(10, -3.0f, r6, true));  // the second cursor keeps channel 2
  EXPECT_EQ(TakeTouchedRow(), 27);
  EXPECT_TRUE(BlockIsPure());

  // Flat resets both channels whatever the mode, and leaves the output gains.
  ClickAndRest(Button(id::kFlat));
  now = Ctx();
  for (int ch = 0; ch < 2; ++ch)
    for (int b = 0; b < kBands; ++b) EXPECT_EQ(now.F32(ctx::Band(ch, b)), 0.0f);
  EXPECT_EQ(now.F32(ctx::Output(0)), 5.0f);
  EXPECT_EQ(now.F32(ctx::Output(1)), -2.0f);
  EXPECT_TRUE(ShowsAt(10, 0.0f, r6, false));
  EXPECT_TRUE(BlockIsPure());
  EXPECT_EQ(TakeTouchedRow(), 2);

  // The output fader in mode 1 sets channel 1 with its automation notifications.
  Notes().clear();
  Press(Slider(id::kOutput), 13, 100);
  MoveTo(Slider(id::kOutput), 13, 90);
  Up(Slider(id::kOutput), 13, 90);
  ui::AdvanceTime(1000);
  EXPECT_NE(F32(ctx::Output(0)), 5.0f);
  EXPECT_EQ(F32(ctx::Output(1)), -2.0f);
  ASSERT_GE(Notes().size(), 3u);
  EXPECT_EQ(Notes().front(), (Note{FXCB_AUTO_TOUCH, 1, 0.0f}));
  EXPECT_EQ(Notes().back(), (Note{FXCB_AUTO_RELEASE, 1, 0.0f}));
  EXPECT_EQ(TakeTouchedRow(), 38);
}

// ---- Console remote ----

TEST_F(LatticeViews, RemoteStepsAndKeys) {
  lattice::Context c = DefaultContext();
  c.SetU32(ctx::kScale, 3);
  Set(c);
  // Position 0.5 over -24..15 is -4.5 dB, on band 30 - k of both channels.
  ASSERT_EQ(x_->remote_send(h_, 0, 0, 0.5f), 0);
  EXPECT_EQ(F32(ctx::Band(0, 30)), -4.5f);
  EXPECT_EQ(F32(ctx::Band(1, 30)), -4.5f);
  EXPECT_EQ(Value(Band(30)), -4.5f);
  EXPECT_TRUE(BlockIsPure());
  EXPECT_FALSE(TakeRemoteChanged());
  ASSERT_EQ(x_->remote_send(h_, 0, 30, 7.0f), 0);  // clamped to the top
  EXPECT_EQ(F32(ctx::Band(0, 0)), 15.0f);
  GenericRemoteValue v = RemoteValue(0, 0);
  EXPECT_STREQ(v.text, "-4.50");
  EXPECT_NEAR(v.position, 0.5, 1e-6);

  // Output steps of 0.5 dB within -15..15; a gain beyond it is never pushed outwards.
  const struct {
    float start, steps, expected;
  } outputs[] = {{14.8f, 1, 15.0f}, {0, -3, -1.5f}, {18, 1, 18}, {18, -1, 15}, {-17, -2, -17}, {-17, 1, -15}};
  for (const auto& s : outputs) {
    c = Ctx();
    c.SetF32(ctx::Output(0), s.start);
    c.SetF32(ctx::Output(1), s.start);
    Set(c);
    ASSERT_EQ(x_->remote_send(h_, 1, 0, s.steps), 0);
    EXPECT_FLOAT_EQ(F32(ctx::Output(0)), s.expected) << s.start << " " << s.steps;
    EXPECT_EQ(Value(Slider(id::kOutput)), F32(ctx::Output(0)));
  }
  EXPECT_STREQ(RemoteValue(1, 0).text, "-15.00");

  // Link Dec from state 1 to 0, then to 2 (wrap); Link Inc from 2 to 0 (wrap).
  ASSERT_EQ(x_->remote_send(h_, 2, 2, 0.0f), 0);
  EXPECT_EQ(Value(Link()), 0.0f);
  ASSERT_EQ(x_->remote_send(h_, 2, 2, 0.0f), 0);
  EXPECT_EQ(Value(Link()), 2.0f);
  EXPECT_STREQ(RemoteValue(2, 2).text, "Off");
  EXPECT_STREQ(RemoteValue(2, 3).text, "On");
  ASSERT_EQ(x_->remote_send(h_, 2, 3, 0.0f), 0);
  EXPECT_EQ(Value(Link()), 0.0f);
  EXPECT_STREQ(RemoteValue(2, 3).text, "Off");
  // Scale keys through their buttons; flat; bypass.
  ASSERT_EQ(x_->remote_send(h_, 2, 4, 0.0f), 0);  // to -24..6: 15 clamped to 6
  EXPECT_EQ(U32(ctx::kScale), 2u);
  EXPECT_EQ(F32(ctx::Band(0, 0)), 6.0f);
  EXPECT_EQ(Value(Button(id::kScale15)), 0.0f);
  EXPECT_STREQ(RemoteValue(2, 4).text, "Off");
  EXPECT_STREQ(RemoteValue(2, 5).text, "On");
  ASSERT_EQ(x_->remote_send(h_, 2, 5, 0.0f), 0);
  EXPECT_EQ(U32(ctx::kScale), 0u);
  EXPECT_EQ(F32(ctx::Band(0, 30)), -4.5f);  // within +-6
  ASSERT_EQ(x_->remote_send(h_, 2, 1, 0.0f), 0);
  EXPECT_EQ(F32(ctx::Band(0, 30)), 0.0f);
  EXPECT_STREQ(RemoteValue(2, 1).text, "Off");
  ASSERT_EQ(x_->remote_send(h_, 2, 0, 0.0f), 0);
  EXPECT_EQ(U32(ctx::kBypass), 1u);
  EXPECT_EQ(Value(Button(id::kBypass)), 1.0f);
  EXPECT_TRUE(BlockIsPure());
}

TEST_F(LatticeViews, RemoteRowsTextsAndErrors) {
  GenericRemoteDesc d{};
  const struct {
    int row;
    const char* name;
    const char* short_name;
  } names[] = {{6, "20 Hz Band Gain", "20Hz"},       {8, "31.5 Hz Band Gain", "31.5Hz"},
               {22, "800 Hz Band Gain", "800Hz"},    {23, "1 kHz Band Gain", "1kHz"},
               {24, "1.25 kHz Band Gain", "1.25kHz"}, {36, "20 kHz Band Gain", "20kHz"},
               {37, "Output Gain", "Gain"}};
  for (const auto& n : names) {
    ASSERT_EQ(x_->remote_desc(h_, n.row, &d), 0);
    EXPECT_STREQ(d.name, n.name);
    EXPECT_STREQ(d.short_name, n.short_name);
  }
  EXPECT_EQ(x_->remote_desc(h_, 38, &d), -1);
  for (int i = 0; i < 38; ++i) {
    ASSERT_EQ(x_->remote_desc(h_, i, &d), 0);
    GenericRemoteValue v{};
    EXPECT_EQ(x_->remote_get(h_, int(d.type), int(d.kind), &v), 0) << d.name;
  }
  GenericRemoteValue v{};
  EXPECT_EQ(x_->remote_send(h_, 0, 31, 0.5f), -1);
  EXPECT_EQ(x_->remote_send(h_, 1, 1, 1.0f), -1);
  EXPECT_EQ(x_->remote_send(h_, 2, 6, 1.0f), -1);
  EXPECT_EQ(x_->remote_send(h_, 3, 0, 1.0f), -1);
  EXPECT_EQ(x_->remote_get(h_, 2, 6, &v), -1);
  int not_an_object = 0;
  EXPECT_EQ(x_->remote_get(&not_an_object, 0, 0, nullptr), -2);
  EXPECT_EQ(x_->remote_get(h_, 0, 0, nullptr), -4);
  ClearCreated(h_);
  EXPECT_EQ(x_->remote_get(h_, 0, 0, &v), -3);
  EXPECT_EQ(x_->remote_send(h_, 0, 0, 0.5f), -3);
  SetCreated(h_);
  Press(Band(0), 5, 100);
  Up(Band(0), 5, 100);
  ASSERT_EQ(x_->last_touched(h_, &d), 0);
  EXPECT_STREQ(d.name, "20 kHz Band Gain");
}

TEST_F(LatticeViews, AutomationStoresTheOutputGainAndWaitsForTheCommit) {
  TakePending();
  EXPECT_EQ(x_->set_auto(h_, 1, -25.0f), 0);
  EXPECT_EQ(F32(ctx::Output(0)), -18.0f);
  EXPECT_EQ(F32(ctx::Output(1)), -18.0f);
  EXPECT_FALSE(TakePending());
  EXPECT_EQ(x_->commit_auto(h_), 0);
  EXPECT_TRUE(TakePending());
  EXPECT_TRUE(BlockIsPure());
  float out = 0;
  EXPECT_EQ(x_->get_auto(h_, 1, &out), 0);
  EXPECT_EQ(out, -18.0f);
}

// ---- Meters and the mini display ----

TEST_F(LatticeViews, MeterBarsMiniBarAndLamp) {
  const int x = layout::kMeterX[0] + 5, top = layout::kMeterY, h = layout::kMeterH;
  const plat::gfx::Rgb dark_top = PixelOf(main_, x, top);
  // +7 dB: n = trunc(79 x 2.5128205) = 198, the whole bar; -12 dB: 150 rows.
  EXPECT_EQ(Send({kFull * float(std::pow(10.0, 7.0 / 20)), kFull * float(std::pow(10.0, -0.6)), 0, 0, 0, 0, 0, 0}), 0);
  EXPECT_NE(PixelOf(main_, x, top), dark_top);
  const int rx = layout::kMeterX[1] + 5;
  const plat::gfx::Rgb lit = PixelOf(main_, rx, top + h - 150);
  EXPECT_NE(PixelOf(main_, rx, top + h - 151), lit);
  // The mini bar from the larger hold: trunc(55 x 0.7083333) = 38, fully lit in palette 8.
  const plat::gfx::Rgb grey8 = kGreen8;
  EXPECT_EQ(PixelOf(mini_, layout::kMiniBarX0 + 2, layout::kMiniBarTop), grey8);
  ui::ProcessMessages();
  const plat::gfx::Rgb lamp = PixelOf(mini_, layout::kMiniLampX + 7, layout::kMiniLampY + 7);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Send({0, 0, 0, 0, 0, 0, 0, 0}), 0);
  ui::ProcessMessages();
  EXPECT_NE(PixelOf(mini_, layout::kMiniLampX + 7, layout::kMiniLampY + 7), lamp);
  // Quiet: -40 dB (after decay the hold is below) lights trunc(8 x 0.708) = 5 rows.
  for (int i = 0; i < 80; ++i) Send({0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Send({kFull * 0.01f, 0, 0, 0, 0, 0, 0, 0}), 0);
  EXPECT_EQ(PixelOf(mini_, layout::kMiniBarX0 + 2, layout::kMiniBarBottom - 5), grey8);
  EXPECT_EQ(PixelOf(mini_, layout::kMiniBarX0 + 2, layout::kMiniBarBottom - 6), kGrey13);
}

TEST_F(LatticeViews, MiniDisplayMarksTheBandsAndTheirDifferences) {
  const plat::gfx::Rgb grey13 = kGrey13, red2 = kRed2;
  const int h = layout::kMiniDisplayH;
  const BandRange r = ScaleRange(0);
  const int zero = MiniZeroRow(h, r);
  // The default: 31 marks on the 0 dB line (their middle rows in pen 13), none of channel 2.
  int marks = 0;
  for (int b = 0; b < kBands; ++b) marks += PixelOf(MiniDisplay(), MiniMarkX(b) + 1, MiniMarkRow(h, r, 0) + 1) == grey13;
  EXPECT_EQ(marks, 31);
  for (int x = 0; x < layout::kMiniDisplayW; ++x)
    for (int y = 0; y < h; ++y) ASSERT_NE(PixelOf(MiniDisplay(), x, y), red2) << x << ", " << y;
  EXPECT_EQ(zero, 17);
  // Channel 2 differing on one band: its mark in pen 2 under channel 1's.
  lattice::Context c = DefaultContext();
  c.SetF32(ctx::Band(1, 7), -6.0f);
  c.SetF32(ctx::Band(0, 12), 6.0f);
  ASSERT_EQ(SetContext(Bytes(c.data(), c.data() + c.size())), 0);
  ui::ProcessMessages();
  EXPECT_EQ(PixelOf(MiniDisplay(), MiniMarkX(7) + 1, MiniMarkRow(h, r, -6) + 1), red2);
  EXPECT_EQ(PixelOf(MiniDisplay(), MiniMarkX(7) + 1, MiniMarkRow(h, r, 0) + 1), grey13);
  EXPECT_EQ(PixelOf(MiniDisplay(), MiniMarkX(12) + 1, MiniMarkRow(h, r, 6) + 1), grey13);
  EXPECT_EQ(PixelOf(MiniDisplay(), MiniMarkX(12) + 1, MiniMarkRow(h, r, 0) + 1), red2);
  EXPECT_EQ(MiniMarkRow(h, r, 6), 2);
  EXPECT_EQ(MiniMarkRow(h, r, -20), MiniMarkRow(h, r, -6));  // clamped into the scale
}

// ---- Hostile contexts ----

TEST_F(LatticeViews, HostileContextsDrawAndReadFinite) {
  const float fills[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
  for (float fill : fills) {
    SCOPED_TRACE(fill);
    lattice::Context c = DefaultContext();
    c.SetU32(ctx::kScale, 0xFFFFFFFFu);
    for (int ch = 0; ch < 2; ++ch) {
      for (int b = 0; b < kBands; ++b) c.SetF32(ctx::Band(ch, b), fill);
      c.SetF32(ctx::Output(ch), fill);
    }
    Set(c);
    ui::ProcessMessages();
    ClickAndRest(Button(id::kScale15));
    ExpectRemoteRowsFinite(38);
    ASSERT_EQ(x_->close_main(h_), 0);
    StepEveryRow(38);  // with the main view closed
    OpenMain();
    StepEveryRow(38);
    EXPECT_TRUE(BlockIsPure());
  }
}

// ---- Screens ----

TEST_F(LatticeViews, Screens) {
  lattice::Context c = DefaultContext();
  for (int b = 0; b < kBands; ++b) {
    c.SetF32(ctx::Band(0, b), float(5.0 * std::sin(b * 0.4)));
    c.SetF32(ctx::Band(1, b), float(4.0 * std::cos(b * 0.3)));
  }
  EXPECT_EQ(Send({kFull * 0.5f, kFull * 0.1f, 0, 0, 0, 0, 0, 0}), 0);
  const char* names[4] = {"lattice_scale_6.png", "lattice_scale_15.png", "lattice_scale_24_6.png",
                          "lattice_scale_24_15.png"};
  for (std::uint32_t s = 0; s < 4; ++s) {
    c.SetU32(ctx::kScale, s);
    ASSERT_EQ(SetContext(Bytes(c.data(), c.data() + c.size())), 0);
    ui::ProcessMessages();
    SaveWindow(main_host_, names[s]);
  }
  // Link mode 1 with differing channels: both cursors.
  ClickAndRest(Link());
  ClickAndRest(Link());
  SaveWindow(main_host_, "lattice_link_left.png");
  SaveWindow(mini_, "lattice_mini.png");
  ClickAndRest(Find(0, Kind::Button, mini_));
  EXPECT_EQ(Send({kFull * 2.0f, 0, 0, 0, 0, 0, 0, 0}), 0);
  ui::ProcessMessages();
  SaveWindow(mini_, "lattice_mini_bypass_over.png");
  SaveAboutBox("lattice_about.png", 600, 300);
}

}  // namespace
