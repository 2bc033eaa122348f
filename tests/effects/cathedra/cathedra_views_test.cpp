// The reverb's views through its library: presets, value displays with typed values, the
// equaliser strip and display, touch rows, the 20 remote rows, meters, hostile contexts
// and screens.
#include <cmath>
#include <limits>

#include "plugins/cathedra/cathedra_display.h"
#include "plugins/cathedra/cathedra_dsp.h"
#include "plugins/cathedra/cathedra_layout.h"
#include "tests/effects/view_host.h"

namespace {

using namespace fxview;
using namespace cathedra;
namespace id = cathedra::layout::id;
namespace lay = cathedra::layout;
using plat::gfx::Rgb;

// The skin's bargraph colours when lit (green, yellow, red).
std::string DecayTextOf(const cathedra::Context& c) {
  // The choice of decimals is made before rounding: 0.55 gives "0.55s", 12.34 gives "12.3s", and
  // 9.996 still takes the first form and reads "10.00s".
  const double t = ComputeDecayTime(c).seconds;
  char text[32];
  std::snprintf(text, sizeof text, t < 10.0 ? "%0.2fs" : "%0.1fs", t);
  return text;
}

// The match is exact, so a pixel blended with its neighbour counts as unlit.
bool IsLit(Rgb p) { return p == Rgb::FromHex(0x3CC850) || p == Rgb::FromHex(0xE8C030) || p == Rgb::FromHex(0xE8402A); }

// Inside this fixture the name Context finds the host's method that returns raw bytes, so the
// effect's own type has to be written cathedra::Context. The helpers find windows by id and kind,
// and where ids collide by position too.
class CathedraViews : public ViewHost {
 protected:
  CathedraViews() : ViewHost("cathedra", lay::kMainWidth, lay::kMainHeight) {}

  // Copies as many bytes as the typed context holds, so the host's context must be at least that
  // long.
  cathedra::Context Typed() const {
    cathedra::Context c;
    const Bytes b = Context();
    std::memcpy(c.data(), b.data(), c.size());
    return c;
  }
  // Leaves a clean start: the messages are handled first, then the pending flag is taken, so a
  // later TakePending reports only what the test itself did. The assertion returns from this
  // helper alone; the calling test runs on after a failure.
  void Set(const cathedra::Context& c) {
    ASSERT_EQ(SetContext(Bytes(c.data(), c.data() + c.size())), 0);
    ui::ProcessMessages();
    TakePending();
  }
  ::testing::AssertionResult BlockIsPure() const {
    // Recomputes the block from the context as it stands and compares every byte. A control that
    // writes its field but forgets to recompute is caught here, and so is a block word changed
    // without its field.
    cathedra::Block expected{};
    ComputeBlock(Typed(), 48000, expected);
    if (AllBlock() == Bytes(expected.data(), expected.data() + expected.size())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the block is not the pure computation of the context";
  }
  // A value display carries the same id as its knob; only the window kind tells them apart.
  ui::WindowId Display(unsigned knob_id) const { return Free(knob_id); }
  ui::WindowId EqDisplay() const { return Free(0); }
  ui::WindowId MiniDisplay() const { return Find(1, Kind::Free, mini_); }
  // Presets 0 to 29 share their ids with the bypass (0) and each other's group ids.
  ui::WindowId ButtonAt(unsigned id, bool preset) const {
    // Takes the first child whose id, class and side of the line y = 71 all agree: a top edge at
    // 71 or below means a preset, above it one of the other buttons. Moving the buttons across
    // that line in the layout breaks the lookup.
    for (ui::WindowId c : ui::GetChildren(main_))
      if (ui::GetControlId(c) == int(id) && ui::GetClassName(c) == ZR2CTL_kClassI2p &&
          (ui::GetWindowRect(c).top >= 50 + 21) == preset)
        return c;
    // Records the failure without stopping, so the caller goes on with no window.
    ADD_FAILURE() << "no button " << id;
    return ui::kNoWindow;
  }
  ui::WindowId Preset(int i) const { return ButtonAt(unsigned(i), true); }
  ui::WindowId Bypass() const { return ButtonAt(id::kBypass, false); }
  void Type(ui::WindowId display, const char* text) {
    // The script is queued before the click because the click opens the modal entry, which then
    // runs the script: the text goes in first and Return confirms it.
    ui::PushModalScript([text](ui::ModalContext&) {
      ui::InjectText(text);
      ui::InjectKey(ui::key::kReturn);
    });
    ClickAndRest(display, 10, 8);
  }
  // Draws the expected picture into an image of its own and compares where the black and the light
  // pixels lie. Other colours are ignored, so the white ground used here need not match the skin.
  // Fonts, boxes and offsets must stay equal to those of the real drawing, or every call fails.
  bool MiniShows(const std::string& number, const std::string& name, const std::string& delay,
                 const std::string& decay) const {
    // Outstanding paints must reach the window before its pixels are read.
    ui::ProcessMessages();
    plat::gfx::Image image(lay::kMiniDisplayW, lay::kMiniDisplayH, 0xFFFFFFFFu);
    plat::gfx::Canvas dc(image);
    dc.FillRect(plat::gfx::Rect{6, 2, 28, 17}, plat::gfx::kBlack);
    // Without this the light number would bring its own background and spoil the black box just
    // drawn.
    dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
    dc.SetFont(plat::gfx::Font{"Arial", 16, 0, 700});
    dc.SetTextColor(Rgb::FromHex(0xE6E6E6));
    dc.TextOut(10, 1, number);
    dc.SetTextColor(plat::gfx::kBlack);
    dc.TextOut(32, 1, name);
    dc.SetFont(plat::gfx::Font{"Arial", 14, 0, 700});
    namespace tf = plat::gfx::text_flags;
    const unsigned centred = tf::kCenter | tf::kVCenter | tf::kSingleLine | tf::kNoPrefix;
    plat::gfx::Rect delay_box{64, 19, 117, 32}, decay_box{64, 36, 117, 49};
    dc.DrawText(delay_box, delay, centred);
    dc.DrawText(decay_box, decay, centred);
    std::vector<bool> black, light;
    // Row by row, left to right: the two vectors only compare if this order is that of ColourMask.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        black.push_back(Rgb::FromPixel(image.At(x, y)) == plat::gfx::kBlack);
        light.push_back(Rgb::FromPixel(image.At(x, y)) == Rgb::FromHex(0xE6E6E6));
      }
    return ColourMask(MiniDisplay(), plat::gfx::kBlack) == black &&
           ColourMask(MiniDisplay(), Rgb::FromHex(0xE6E6E6)) == light;
  }
};

TEST_F(CathedraViews, DefaultDisplaysAndMiniDisplay) {
  const struct {
    unsigned id;
    const char* text;
  } shown[] = {{id::kPreDelay, "20ms"}, {id::kDry, "-inf"}, {id::kWet, "0.0db"}, {id::kDecay, "0.55s"}, {id::kEarly, "0%"}};
  // The dry gain starts at its floor and so reads "-inf", while the wet gain of 1.0 is 0 dB.
  for (const auto& s : shown) EXPECT_TRUE(Shows(Display(s.id), s.text, plat::gfx::kBlack)) << s.text;
  EXPECT_TRUE(MiniShows("01", "Small Plate ", "20.0", "0.55s"));
  EXPECT_EQ(Value(Preset(0)), 1.0f);
  EXPECT_EQ(Value(Preset(1)), 0.0f);
  // Gains: above -10 dB with a decimal, else without; a pre-delay of a second in seconds.
  cathedra::Context c = DefaultContext();
  // 20 log10 of 0.70794576 is -3.0 and keeps its decimal; 0.25 gives -12.04, which is below -10
  // and reads "-12db".
  c.SetF32(ctx::kDry, 0.70794576f);
  c.SetF32(ctx::kWet, 0.25f);
  c.SetF32(ctx::kPreDelay, 1.0f);
  Set(c);
  EXPECT_TRUE(Shows(Display(id::kDry), "-3.0db", plat::gfx::kBlack));
  EXPECT_TRUE(Shows(Display(id::kWet), "-12db", plat::gfx::kBlack));
  EXPECT_TRUE(Shows(Display(id::kPreDelay), "1.00s", plat::gfx::kBlack));
  // The mini display stays in milliseconds even where the main display has gone over to seconds.
  EXPECT_TRUE(MiniShows("01", "Small Plate ", "1000.0", "0.55s"));
}

TEST_F(CathedraViews, SelectingAPreset) {
  // This first selection only sets the scene. Its flags are taken below, so that what is seen
  // after the second click belongs to that click.
  ClickAndRest(Preset(2));
  EXPECT_EQ(U32(ctx::kPreset), 2u);
  TakePending();
  EXPECT_FALSE(TakeRemoteChanged());
  // Touched rows are reported from 1, with 0 for none, so the preset's row 2 reads 3.
  EXPECT_EQ(TakeTouchedRow(), 3);
  // The marks go on once the first selection has settled; a mark that is gone later shows that its
  // window was painted again.
  Mark(Display(id::kDecay));
  Mark(MiniDisplay());
  Mark(Display(id::kWet));
  ClickAndRest(Preset(5));
  ui::ProcessMessages();
  EXPECT_EQ(Value(Preset(2)), 0.0f);
  EXPECT_EQ(Value(Preset(5)), 1.0f);
  EXPECT_EQ(U32(ctx::kPreset), 5u);
  EXPECT_TRUE(TakePending());
  EXPECT_TRUE(BlockIsPure());
  EXPECT_TRUE(Repainted(Display(id::kDecay)));
  EXPECT_TRUE(Repainted(MiniDisplay()));
  // The counterpart of the two checks above: a preset leaves the wet gain alone, so its display
  // must keep the mark.
  EXPECT_FALSE(Repainted(Display(id::kWet)));
  EXPECT_FALSE(TakeRemoteChanged());
  // The number shown is the index plus one with two digits, hence "06" for preset 5.
  EXPECT_TRUE(MiniShows("06", cathedra::Preset(5).name, "20.0", DecayTextOf(Typed())));
}

TEST_F(CathedraViews, TypedValues) {
  TakePending();
  Type(Display(id::kPreDelay), "1500");  // above 1000 ms: nothing
  EXPECT_EQ(F32(ctx::kPreDelay), 0.02f);
  EXPECT_FALSE(TakePending());
  // Typed in milliseconds, stored in seconds: 250 becomes 0.25 in the context and in the knob
  // alike.
  Type(Display(id::kPreDelay), "250");
  EXPECT_EQ(F32(ctx::kPreDelay), 0.25f);
  EXPECT_EQ(Value(Knob(id::kPreDelay)), 0.25f);
  EXPECT_TRUE(TakePending());
  EXPECT_TRUE(BlockIsPure());
  EXPECT_TRUE(Shows(Display(id::kPreDelay), "250ms", plat::gfx::kBlack));
  EXPECT_TRUE(MiniShows("01", "Small Plate ", "250.0", "0.55s"));
  // Preset 0's longest line would need more than the factor 2 for 2 s.
  Type(Display(id::kDecay), "2");
  // The field holds a factor on the preset's own decay, not seconds, so the typed time is
  // converted and stopped at the upper limit of 2.
  EXPECT_EQ(F32(ctx::kDecay), 2.0f);
  EXPECT_EQ(Value(Knob(id::kDecay)), 2.0f);
  Type(Display(id::kDry), "-6");
  // Decibels become a linear gain: 10 to the power -6/20 is 0.501187.
  EXPECT_NEAR(F32(ctx::kDry), 0.50118723f, 1e-7f);
  Type(Display(id::kWet), "7");  // above +6 dB: nothing
  EXPECT_EQ(F32(ctx::kWet), 1.0f);
  Type(Display(id::kEarly), "40");
  // The early level is kept in percent, so 40 is stored as 40 and not as 0.4.
  EXPECT_EQ(F32(ctx::kEarly), 40.0f);
  EXPECT_TRUE(BlockIsPure());
  // Typed values set no remote-changed flag and notify nothing.
  EXPECT_FALSE(TakeRemoteChanged());
  EXPECT_TRUE(Notes().empty());
}

TEST_F(CathedraViews, EqBypassFlattensTheBlockButNotTheDisplay) {
  cathedra::Context c = DefaultContext();
  // One cell needs a real boost, or the block would be flat without the bypass and the test would
  // prove nothing.
  c.SetF32(ctx::CellGain(1), 12.0f);
  Set(c);
  Mark(EqDisplay(), 5, 5);
  ClickAndRest(Button(id::kEqBypass));
  EXPECT_EQ(U32(ctx::kEqBypass), 1u);
  EXPECT_TRUE(TakeRemoteChanged());
  EXPECT_EQ(TakeTouchedRow(), 2);
  EXPECT_TRUE(BlockIsPure());
  EXPECT_FALSE(Repainted(EqDisplay(), 5, 5));  // the button does not repaint the display
  const Bytes block = AllBlock();
  // A filter whose numerator equals its denominator passes the signal unchanged. The a
  // coefficients are stored with their sign turned, which is why b1 and b2 are compared with a
  // negated word.
  for (int k = 0; k < 3; ++k) {
    float w[10];
    std::memcpy(w, block.data() + blk::Cell(k), sizeof w);
    EXPECT_EQ(w[0], 1.0f) << k;    // b0 over a0: flat
    EXPECT_EQ(w[2], -w[4]) << k;   // b1 = a1
    EXPECT_EQ(w[8], -w[6]) << k;   // b2 = a2
  }
  // Since the button left the display alone, a repaint is asked for here; the pixel read below
  // then comes from a drawing made with the bypass on.
  ui::Invalidate(EqDisplay(), nullptr, true);
  ui::ProcessMessages();
  const EqPlot plot = EqPlotOf(48000);
  const EqCells cells = EqCellsOf(ComputingCopy(Typed()), plot);
  // EqColumn counts from the window's edge and the curve from the plot's, so the margin is taken
  // off here and added again when the pixel is read.
  const int i = EqColumn(plot, 500.0) - kEqLeft;
  EXPECT_EQ(Rgb::FromPixel(ui::WindowSurface(EqDisplay())->At(kEqLeft + i, EqCurveRow(cells, plot, i))),
            plat::gfx::kBlack);
  // Rows grow downwards, so a smaller row is a higher curve: the boost is still drawn more than 25
  // pixels above the zero line.
  EXPECT_LT(EqCurveRow(cells, plot, i), kEqZeroY - 25);
}

TEST_F(CathedraViews, ControlsRecordTheirRows) {
  // From row 8 on each cell takes four rows in the order on, gain, frequency, quality. The quality
  // of cell 2 is therefore 8 + 2 x 4 + 3 = 19.
  const struct {
    Kind kind;
    unsigned id;
    int row;  // counted from 0
  } cases[] = {{Kind::Knob, id::kPreDelay, 5}, {Kind::Knob, id::kDry, 3},          {Kind::Knob, id::kWet, 4},
               {Kind::Knob, id::kDecay, 7},    {Kind::Knob, id::kEarly, 6},        {Kind::Button, id::CellOn(0), 8},
               {Kind::Knob, id::CellGain(0), 9}, {Kind::Knob, id::CellFrequency(0), 10}, {Kind::Knob, id::CellQuality(0), 11},
               {Kind::Knob, id::CellGain(1), 13}, {Kind::Knob, id::CellQuality(2), 19}, {Kind::Button, id::CellOn(2), 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const ui::WindowId w = Find(c.id, c.kind);
    const ui::Rect r = ui::GetClientRect(w);
    // One gesture serves both kinds: a knob is turned by the six pixels upwards, and a button
    // takes it as a click.
    Press(w, r.Width() / 2, r.Height() / 2);
    MoveTo(w, r.Width() / 2, r.Height() / 2 - 6);
    Up(w, r.Width() / 2, r.Height() / 2 - 6);
    ui::AdvanceTime(5000);  // the knob's value box beside it goes
    // Reading the row, the pending flag and the remote flag also clears them, which leaves each
    // pass of the loop to stand alone.
    EXPECT_EQ(TakeTouchedRow(), c.row + 1);
    EXPECT_TRUE(TakePending());
    EXPECT_TRUE(TakeRemoteChanged());
    EXPECT_TRUE(BlockIsPure());
  }
  EXPECT_EQ(U32(ctx::CellOn(0)), 0u);
  EXPECT_NE(F32(ctx::CellGain(1)), 0.0f);
  // Only the bypass notifies automation.
  EXPECT_TRUE(Notes().empty());
  ClickAndRest(Bypass());
  EXPECT_EQ(TakeTouchedRow(), 1);
  EXPECT_EQ(Value(Find(0, Kind::Button, mini_)), 1.0f);
  // Touch, value and release, in that order, so the value is the middle note.
  ASSERT_EQ(Notes().size(), 3u);
  EXPECT_EQ(Notes()[1], (Note{FXCB_AUTO_VALUE, 0, 1.0f}));
}

// The arguments after the handle are type, kind and amount. Type 1 has 14 kinds: dry, wet,
// pre-delay, early, decay, then gain, frequency and quality of each cell, so the gain of cell 1 is
// 5 + 3 + 0 = 8. Type 2 has six keys: bypass, equaliser bypass, preset and the three cell
// switches.
TEST_F(CathedraViews, RemoteSteps) {
  TakePending();
  ASSERT_EQ(x_->remote_send(h_, 1, 2, 1.0f), 0);  // + 1 ms
  EXPECT_NEAR(F32(ctx::kPreDelay), 0.021f, 1e-6f);
  ASSERT_EQ(x_->remote_send(h_, 1, 2, 5.0f), 0);  // + 50 ms
  EXPECT_NEAR(F32(ctx::kPreDelay), 0.071f, 1e-6f);
  EXPECT_EQ(Value(Knob(id::kPreDelay)), F32(ctx::kPreDelay));
  EXPECT_TRUE(TakeRemoteChanged());  // as if the knob had moved
  ASSERT_EQ(x_->remote_send(h_, 1, 4, 10.0f), 0);
  // The decay factor runs from 0.5 to 2 on a logarithmic scale of 200 steps. Ten steps multiply it
  // by 4 to the power 10/200, about 1.072.
  EXPECT_NEAR(F32(ctx::kDecay), std::pow(4.0, 0.05), 1e-5);
  ASSERT_EQ(x_->remote_send(h_, 1, 4, 1000.0f), 0);
  EXPECT_EQ(F32(ctx::kDecay), 2.0f);
  ASSERT_EQ(x_->remote_send(h_, 1, 0, 50.0f), 0);
  EXPECT_NEAR(F32(ctx::kDry), 1.0f, 1e-6f);
  ASSERT_EQ(x_->remote_send(h_, 1, 1, 100.0f), 0);
  // A step that would pass the end of the range stops on it exactly, hence the exact comparison.
  EXPECT_EQ(F32(ctx::kWet), lay::kGainMax);
  ASSERT_EQ(x_->remote_send(h_, 1, 3, -5.0f), 0);
  EXPECT_EQ(F32(ctx::kEarly), 0.0f);
  ASSERT_EQ(x_->remote_send(h_, 1, 8, 4.0f), 0);  // cell 1 gain + 1 dB
  EXPECT_EQ(F32(ctx::CellGain(1)), 1.0f);
  EXPECT_EQ(Value(Knob(id::CellGain(1))), 1.0f);
  ASSERT_EQ(x_->remote_send(h_, 1, 12, 200.0f), 0);  // cell 2 frequency x 600
  EXPECT_EQ(F32(ctx::CellFrequency(2)), 18000.0f);
  ASSERT_EQ(x_->remote_send(h_, 1, 6, 200.0f), 0);  // cell 0 frequency 50 x 600^1, at most 18000
  EXPECT_EQ(F32(ctx::CellFrequency(0)), 18000.0f);
  ASSERT_EQ(x_->remote_send(h_, 1, 13, -100.0f), 0);
  EXPECT_EQ(F32(ctx::CellQuality(2)), 1.0f);
  // A key toggles whatever amount comes with it; zero is sent here on purpose.
  ASSERT_EQ(x_->remote_send(h_, 2, 4, 0.0f), 0);
  EXPECT_EQ(U32(ctx::CellOn(1)), 0u);
  EXPECT_EQ(Value(Button(id::CellOn(1))), 0.0f);
  ASSERT_EQ(x_->remote_send(h_, 2, 1, 0.0f), 0);
  EXPECT_EQ(U32(ctx::kEqBypass), 1u);
  EXPECT_TRUE(BlockIsPure());
  // The preset key: 30 presses come back to the first.
  for (int i = 1; i <= 30; ++i) {
    ASSERT_EQ(x_->remote_send(h_, 2, 2, 0.0f), 0);
    EXPECT_EQ(U32(ctx::kPreset), std::uint32_t(i % 30));
    // The button of the new preset goes on and that of the one before goes off; (i + 29) % 30 is i
    // - 1 without a negative number at the wrap.
    EXPECT_EQ(Value(Preset(i % 30)), 1.0f);
    EXPECT_EQ(Value(Preset((i + 29) % 30)), 0.0f);
  }
  ASSERT_EQ(x_->remote_send(h_, 2, 0, 0.0f), 0);
  EXPECT_EQ(U32(ctx::kBypass), 1u);
  EXPECT_EQ(Value(Bypass()), 1.0f);
  EXPECT_TRUE(BlockIsPure());
  // Error codes in their order.
  EXPECT_EQ(x_->remote_send(h_, 1, 14, 1.0f), -1);
  EXPECT_EQ(x_->remote_send(h_, 2, 6, 1.0f), -1);
  EXPECT_EQ(x_->remote_send(h_, 3, 0, 1.0f), -1);
  EXPECT_EQ(x_->remote_send(nullptr, 1, 0, 1.0f), -2);
  // With the created flag cleared a valid row is refused with -3. The flag is put back at once, so
  // that the rest of the run finds the object as it was.
  ClearCreated(h_);
  EXPECT_EQ(x_->remote_send(h_, 1, 0, 1.0f), -3);
  SetCreated(h_);
}

TEST_F(CathedraViews, RemoteTextsOfEveryRow) {
  cathedra::Context c = DefaultContext();
  c.SetF32(ctx::kDry, 0.5f);
  c.SetF32(ctx::kPreDelay, 0.125f);
  c.SetF32(ctx::kEarly, 12.5f);
  c.SetF32(ctx::kDecay, 2.0f);
  c.SetF32(ctx::CellGain(0), -4.5f);
  c.SetF32(ctx::CellFrequency(1), 2500.0f);
  c.SetF32(ctx::CellQuality(2), 20.5f);
  c.SetU32(ctx::CellOn(2), 0);
  Set(c);
  // Held in a named string because the table below keeps only its pointer, which must stay valid
  // through the loop.
  const std::string decay = DecayTextOf(c);
  const struct {
    int row;
    const char* text;
    // Positions run from 0 to 1 over the range of the row: -4.5 dB in -18 to 18 is 13.5 / 36, a
    // quality of 20.5 in 1 to 40 is 19.5 / 39, and frequencies are logarithmic from 30 Hz to 18
    // kHz.
    double position;
  } rows[] = {{0, "Off", 0},
              {1, "Off", 0},
              {2, "Up", 0},
              {3, "-6.0db", (0.5 - 2.5118864e-26) * 0.50118726},
              {4, "0.0db", 0.50118726},
              {5, "125.0ms", 0.125},
              {6, "12.5%", 0.125},
              {7, decay.c_str(), 1.0},  // log4 of twice the factor 2
              {8, "On", 1},
              {9, "-4.5db", 13.5 / 36},
              {10, "50.0Hz", std::log(50.0 / 30) / std::log(600.0)},
              {11, "2.0", 1.0 / 39},
              {14, "2.5kHz", std::log(2500.0 / 30) / std::log(600.0)},
              {16, "Off", 0},
              {18, "10.0kHz", std::log(10000.0 / 30) / std::log(600.0)},
              {19, "20.5", 19.5 / 39}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    GenericRemoteDesc d{};
    // The row number is turned into type and kind first, so the table also checks that rows and
    // values are numbered alike.
    ASSERT_EQ(x_->remote_desc(h_, r.row, &d), 0);
    const GenericRemoteValue v = RemoteValue(int(d.type), int(d.kind));
    EXPECT_STREQ(v.text, r.text);
    EXPECT_NEAR(v.position, r.position, 1e-5);
  }
  // The dry gain at its floor reads "-inf".
  c.SetF32(ctx::kDry, lay::kGainMin);
  Set(c);
  EXPECT_STREQ(RemoteValue(1, 0).text, "-inf");
  // Row 20 is the first one past the end, and it is refused even though there is no place to write
  // to.
  EXPECT_EQ(x_->remote_desc(h_, 20, nullptr), -1);
  GenericRemoteValue out{};
  EXPECT_EQ(x_->remote_get(h_, 1, 14, &out), -1);
  EXPECT_EQ(x_->remote_get(h_, 1, 0, nullptr), -4);
}

TEST_F(CathedraViews, MetersAndTheMiniBar) {
  const float full = 2147483647.0f;
  const int bottom = lay::kBarY + lay::kBarH;
  auto lit_rows = [&](int bar) {
    // Gives the height of the highest lit row, not the number of lit rows, so a gap inside the bar
    // would not show.
    int n = 0;
    for (int i = 0; i < lay::kBarH; ++i)
      if (IsLit(PixelOf(main_, lay::kBarX[bar] + 3, bottom - 1 - i))) n = i + 1;
    return n;
  };
  auto mini_black = [&](int y) { return PixelOf(mini_, lay::kMiniBarLeft + 3, y) == plat::gfx::kBlack; };
  // Both channels go in one call: 0 dB on the left, -77 dB on the right.
  EXPECT_EQ(Send({full, full * std::pow(10.0f, -77.0f / 20)}), 0);
  EXPECT_EQ(lit_rows(0), 296);
  EXPECT_EQ(lit_rows(1), 2);
  EXPECT_TRUE(mini_black(lay::kMiniBarTop));  // the whole mini bar at 0 dB
  EXPECT_TRUE(mini_black(lay::kMiniBarBottom - 1));
  EXPECT_FALSE(static_cast<FxObject*>(h_)->overload);
  // Released: 0.9^100 of full scale is below -91 dB; a fresh -81 dB lights nothing.
  for (int i = 0; i < 100; ++i) Send({0, 0});
  EXPECT_EQ(Send({full * std::pow(10.0f, -81.0f / 20), 0}), 0);
  EXPECT_EQ(lit_rows(0), 0);
  EXPECT_FALSE(mini_black(lay::kMiniBarBottom - 1));
  // Above full scale: the whole bar, and the lamp.
  EXPECT_EQ(Send({full * 4.0f, 0}), 0);
  EXPECT_EQ(lit_rows(0), lay::kBarH);
  EXPECT_TRUE(static_cast<FxObject*>(h_)->overload);
  const float seven[2] = {0, 0};
  EXPECT_EQ(x_->send_rt(h_, 7, seven), -1);
  EXPECT_EQ(x_->send_rt(h_, 8, nullptr), -2);
}

TEST_F(CathedraViews, HostileContextsDrawAndReadFinite) {
  const float fills[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
  for (float fill : fills) {
    SCOPED_TRACE(fill);
    Bytes c = Context();
    // The same four bytes go into integer and float fields alike. The first word and the reserved
    // part keep their values.
    for (std::size_t off = 4; off < ctx::kReserved; off += 4) std::memcpy(c.data() + off, &fill, 4);
    ASSERT_EQ(SetContext(c), 0);
    // Closing and opening again makes the main view build its controls from the hostile values
    // rather than merely update them.
    ASSERT_EQ(x_->close_main(h_), 0);
    OpenMain();
    ui::ProcessMessages();
    EXPECT_TRUE(BlockIsPure());
    for (int row = 0; row < 20; ++row) {
      GenericRemoteDesc d{};
      ASSERT_EQ(x_->remote_desc(h_, row, &d), 0);
      const std::string text = RemoteValue(int(d.type), int(d.kind)).text;
      // "-inf" is the text of a gain at its floor.
      EXPECT_TRUE(text.find("nan") == std::string::npos && (text.find("inf") == std::string::npos || text == "-inf"))
          << text;
      // A step starting from a value out of range must still be accepted like any other.
      EXPECT_EQ(x_->remote_send(h_, int(d.type), int(d.kind), 1.0f), 0);
    }
    EXPECT_EQ(Send({fill, fill}), 0);
    ui::ProcessMessages();
  }
}

TEST_F(CathedraViews, Screens) {
  const float full = 2147483647.0f;
  EXPECT_EQ(Send({full * 0.5f, full * 0.05f}), 0);
  SaveWindow(main_, "cathedra_main.png");
  SaveWindow(mini_, "cathedra_mini.png");
  ClickAndRest(Preset(13));
  // Starts from the live context so that preset 13 stays selected under the equaliser curve.
  cathedra::Context c = Typed();
  c.SetF32(ctx::CellGain(0), 9.0f);
  c.SetF32(ctx::CellGain(1), -12.0f);
  c.SetF32(ctx::CellGain(2), 15.0f);
  c.SetF32(ctx::CellQuality(1), 6.0f);
  Set(c);
  SaveWindow(main_, "cathedra_main_preset_eq.png");
  ClickAndRest(Bypass());
  EXPECT_EQ(Send({full * 2.0f, 0}), 0);
  ui::ProcessMessages();
  SaveWindow(mini_, "cathedra_mini_bypass_over.png");
  // Queued before the click that opens the box. It lets the box paint, saves it and closes it;
  // left open, the modal loop would not return to the test.
  ui::PushModalScript([](ui::ModalContext& m) {
    ui::ProcessMessages();
    SaveWindow(m.window(), "cathedra_about.png");
    m.Close();
  });
  ClickAndRest(main_, 15, 100);
}

}  // namespace
