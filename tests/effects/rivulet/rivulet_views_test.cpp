// The tap delay's views through its library: runs with mouse and keys over the controls,
// readouts, tap selector, note dialog, tempo and graphs; the console-remote rows; meters;
// closing and destroying from inside modal loops; screens.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/gfx/font.h"
#include "platform/sys/clock.h"
#include "plugins/rivulet/rivulet_dsp.h"
#include "plugins/rivulet/rivulet_layout.h"
#include "tests/effects/view_host.h"

namespace {

using namespace fxview;
using namespace rivulet;
namespace id = rivulet::layout::id;
namespace L = rivulet::layout;

const plat::gfx::Rgb kBlack{0, 0, 0};
const plat::gfx::Rgb kRed = plat::gfx::Rgb::FromColorRef(0x1428CC);  // palette 1

bool ReadoutShows(ui::WindowId w, const std::string& text, plat::gfx::Rgb colour) {
  const ui::Rect r = ui::GetClientRect(w);
  return ColourMask(w, colour) == TextMask(r.Width(), r.Height(), 14, 700, text);
}

class RivuletViews : public ViewHost {
 protected:
  RivuletViews() : ViewHost("rivulet", L::kMainWidth, L::kMainHeight) {}

  rivulet::Context Ctx() const {
    rivulet::Context c;
    const Bytes b = Context();
    std::memcpy(c.data(), b.data(), c.size());
    return c;
  }
  void Set(const rivulet::Context& c) {
    ASSERT_EQ(SetContext(Bytes(c.data(), c.data() + c.size())), 0);
    ui::ProcessMessages();
  }
  ::testing::AssertionResult BlockIsPure() const {
    // The block keeps silenced taps' codes from the one before: start from the last one.
    const Bytes now = AllBlock();
    rivulet::Block expected;
    std::memcpy(expected.data(), now.data(), expected.size());
    ComputeBlock(Ctx(), 48000, expected);
    if (now == Bytes(expected.data(), expected.data() + expected.size())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the block is not the pure computation of the context";
  }
  // An owner-drawn area by its place in the main view.
  ui::WindowId AreaAt(int x, int y) const {
    for (ui::WindowId c : ui::GetChildren(main_))
      if (ui::GetClassName(c) == ZR2CTL_kClassFree && ui::GetWindowPlacement(c).Contains(ui::Point{x, y})) return c;
    ADD_FAILURE() << "no area at " << x << ", " << y;
    return ui::kNoWindow;
  }
  ui::WindowId Readout(int index) const { return AreaAt(L::kReadouts[index - 1].x + 1, L::kReadouts[index - 1].y + 1); }
  ui::WindowId Selector() const { return AreaAt(L::kSelectorX + 1, L::kSelectorY + 1); }
  ui::WindowId TempoDisplay() const { return AreaAt(L::kTempoX + 1, L::kTempoY + 1); }
  ui::WindowId GainGraph() const { return AreaAt(L::kGainGraphX + 1, L::kGainGraphY + 1); }
  ui::WindowId PanGraph() const { return AreaAt(L::kPanGraphX + 1, L::kPanGraphY + 1); }
  ui::WindowId MiniDisplay() const { return Find(1, Kind::Free, mini_); }
  void ClickTap(int k) const {
    ClickAndRest(Selector(), (L::kTapEdges[k] + L::kTapEdges[k + 1]) / 2, 20);
  }
  static void Drag(ui::WindowId c, int dy) {
    const ui::Rect r = ui::GetClientRect(c);
    Press(c, r.Width() / 2, r.Height() / 2);
    MoveTo(c, r.Width() / 2, r.Height() / 2 - dy);
    Up(c, r.Width() / 2, r.Height() / 2 - dy);
    ui::AdvanceTime(3000);  // the knob's info box hides after 2 s
  }
  static void Type(ui::WindowId area, const char* text) {
    ui::PushModalScript([text](ui::ModalContext&) {
      ui::InjectText(text);
      ui::InjectKey(ui::key::kReturn);
    });
    ClickAndRest(area, 10, 6);
  }
  // The graph's handle of a tap as painted (the graphs store them on every paint).
  float Delay(int k) const { return Ctx().F32(ctx::TapDelay(k)); }
  static std::string Text(const char* format, double v) {
    char t[64];
    std::snprintf(t, sizeof t, format, v);
    return t;
  }
};

TEST_F(RivuletViews, SelectorKnobAndReadouts) {
  // Tap 3 on the selector: selected, turned On, the block recomputed, row 1 touched.
  TakePending();
  ClickTap(2);
  EXPECT_EQ(Ctx().U32(ctx::TapFlags(2)), kTapOn);
  EXPECT_TRUE(TakePending());
  EXPECT_TRUE(BlockIsPure());
  EXPECT_EQ(TakeTouchedRow(), 2);
  EXPECT_EQ(Value(Button(id::kOn)), 1.0f);
  EXPECT_EQ(Value(Knob(id::kDelay)), 1.5f);
  // The Delay knob edits the selected tap; its readout becomes current.
  Drag(Knob(id::kDelay), 10);
  EXPECT_NE(Delay(2), 1.5f);
  EXPECT_EQ(Delay(2), Value(Knob(id::kDelay)));
  EXPECT_EQ(TakeTouchedRow(), 7);
  ui::ProcessMessages();
  EXPECT_TRUE(ReadoutShows(Readout(3), Text("%0.0fms", Delay(2) * 1000.0), kRed));
  // Typed: 250 ms taken, 9000 ms refused.
  Type(Readout(3), "250");
  EXPECT_EQ(Delay(2), 0.25f);
  EXPECT_EQ(Value(Knob(id::kDelay)), 0.25f);
  EXPECT_TRUE(ReadoutShows(Readout(3), "250ms", kRed));
  TakePending();
  Type(Readout(3), "9000");
  EXPECT_EQ(Delay(2), 0.25f);
  EXPECT_FALSE(TakePending());
  // Other readouts: a dB gain, a pre-delay in ms, a ratio.
  Type(Readout(8), "-20");
  EXPECT_NEAR(Ctx().F32(ctx::kDry), 0.1f, 1e-6f);
  EXPECT_TRUE(ReadoutShows(Readout(8), "-20.0db", kRed));
  EXPECT_TRUE(ReadoutShows(Readout(3), "250ms", kBlack));
  Type(Readout(10), "500");
  EXPECT_EQ(Ctx().F32(ctx::kPreDelay), 0.5f);
  Type(Readout(7), "3");
  EXPECT_EQ(Ctx().F32(ctx::kTimeRatio), 1.0f);
  EXPECT_TRUE(BlockIsPure());
}

TEST_F(RivuletViews, NoteDialog) {
  const rivulet::Context before = Ctx();
  const ui::Point right_quarter{L::kGridRightX + 2 * L::kNoteCell + 5, L::kGridY + 5};  // row 0, column 2
  auto set_note = [&](unsigned button, ui::Point cell, const char* shot = nullptr) {
    ui::PushModalScript([=](ui::ModalContext& m) {
      Click(m.window(), cell.x, cell.y);
      ui::AdvanceTime(1000);
      if (shot) SaveWindow(m.window(), shot);
      for (ui::WindowId b : ui::GetChildren(m.window()))
        if (ui::GetControlId(b) == int(button)) Click(b, 5, 5);
    });
    ClickAndRest(Button(id::kSetNote), 5, 5);
  };
  // Right grid, quarter notes at 120 bpm: 0.5, 1.0 ... 4.0 s; Cancel puts the delays back.
  set_note(L::kCancel, right_quarter, "rivulet_note_dialog.png");
  EXPECT_EQ(Ctx(), before);
  set_note(L::kOk, right_quarter);
  for (int k = 0; k < kTaps; ++k) EXPECT_EQ(Delay(k), 0.5f * float(k + 1)) << k;
  EXPECT_TRUE(BlockIsPure());
  EXPECT_TRUE(TakeRemoteChanged());
  // Reset All loads the default context.
  rivulet::Context c = Ctx();
  c.SetF32(ctx::kFeedback, 30.0f);
  Set(c);
  set_note(L::kResetAll, right_quarter);
  EXPECT_EQ(Ctx(), DefaultContext());
  // At 40 bpm a dotted whole note in the left grid gives the selected tap 9 s: "Over",
  // the knob at 8; at a Time Ratio of 0.5 it sounds at 4.5 s.
  c = DefaultContext();
  c.SetF32(ctx::kTempo, 40.0f);
  Set(c);
  set_note(L::kOk, ui::Point{L::kGridLeftX + 5, L::kGridY + 2 * L::kNoteCell + 5});
  EXPECT_EQ(Delay(0), 9.0f);
  EXPECT_EQ(Value(Knob(id::kDelay)), 8.0f);
  ui::ProcessMessages();
  EXPECT_TRUE(ReadoutShows(Readout(3), "Over", kBlack));
  SaveWindow(main_, "rivulet_main_over.png");
  Type(Readout(7), "0.5");
  const Bytes block = AllBlock();
  std::int32_t code;
  std::memcpy(&code, block.data() + blk::TapCode(0), 4);
  EXPECT_EQ(code, -2 * 216000);
}

TEST_F(RivuletViews, TempoTapsHostTempoAndFits) {
  rivulet::Context c = Ctx();
  c.SetF32(ctx::kTempo, 90.0f);
  Set(c);
  // Five taps 500 ms apart on the counter: 120 bpm detected, shown blinking and locked.
  for (int i = 0; i < 5; ++i) {
    Click(Button(id::kTap), 10, 10);
    ui::AdvanceTime(500);
  }
  ui::ProcessMessages();
  const ui::WindowId tempo = TempoDisplay();
  const plat::gfx::Rgb white{0xFF, 0xFF, 0xFF};
  const ui::Rect r = ui::GetClientRect(tempo);
  const auto shows = [&](plat::gfx::Rgb colour) {
    ui::ProcessMessages();
    return ColourMask(tempo, colour) == TextMask(r.Width(), r.Height(), 14, 700, "120.0");
  };
  const bool red_first = shows(kRed);
  EXPECT_TRUE(red_first || shows(white));
  ui::AdvanceTime(200);
  EXPECT_TRUE(red_first ? shows(white) : shows(kRed)) << "blinking";
  EXPECT_FALSE(ColourMask(GainGraph(), kRed) == std::vector<bool>(ColourMask(GainGraph(), kRed).size(), false))
      << "New Tempo Locked";
  SaveWindow(main_, "rivulet_main_tempo_locked.png");
  // Scale Fit takes it: the tempo only, the taps stay.
  ClickAndRest(Button(id::kScaleFit), 10, 10);
  EXPECT_EQ(Ctx().F32(ctx::kTempo), 120.0f);
  EXPECT_EQ(Delay(1), 1.0f);
  // Host tempos: 9.5 refused, 60 shown; without Auto Fit never applied.
  ASSERT_EQ(x_->provide(h_, FXGUI_PROVIDE_TAP_TEMPO, 1, nullptr), -1);
  float host = 9.5f;
  EXPECT_EQ(x_->provide(h_, FXGUI_PROVIDE_TAP_TEMPO, 1, &host), -1);
  host = 60.0f;
  EXPECT_EQ(x_->provide(h_, FXGUI_PROVIDE_TAP_TEMPO, 1, &host), 0);
  ui::AdvanceTime(5000);
  EXPECT_EQ(Ctx().F32(ctx::kTempo), 120.0f);
  // With Auto Fit on, a host tempo refits the delays after three ticks.
  c = Ctx();
  c.SetF32(ctx::kTempo, 60.0f);
  Set(c);
  ClickAndRest(Button(id::kAutoFit), 5, 5);
  EXPECT_EQ(Ctx().U32(ctx::kOptions), kAutoFit);
  host = 120.0f;
  ASSERT_EQ(x_->provide(h_, FXGUI_PROVIDE_TAP_TEMPO, 1, &host), 0);
  TakeRemoteChanged();
  ui::AdvanceTime(600);
  EXPECT_EQ(Ctx().F32(ctx::kTempo), 120.0f);
  EXPECT_EQ(Delay(1), 0.5f);
  EXPECT_TRUE(TakeRemoteChanged());
  EXPECT_TRUE(BlockIsPure());
  // Fix Delay at a ratio of 2 doubles the delays once.
  c = Ctx();
  c.SetF32(ctx::kTimeRatio, 2.0f);
  Set(c);
  ClickAndRest(Button(id::kFixDelay), 5, 5);
  EXPECT_EQ(Delay(1), 1.0f);
  EXPECT_EQ(Ctx().F32(ctx::kTimeRatio), 1.0f);
  EXPECT_EQ(Value(Knob(id::kTimeRatio)), 1.0f);
  ClickAndRest(Button(id::kFixDelay), 5, 5);
  EXPECT_EQ(Delay(1), 1.0f);
  // A typed tempo: 90 with Auto Fit refits from 120.
  Type(tempo, "90");
  EXPECT_EQ(Ctx().F32(ctx::kTempo), 90.0f);
  EXPECT_NEAR(Delay(1), 1.0f * 120.0f / 90.0f, 1e-6f);
  Type(tempo, "20");
  EXPECT_EQ(Ctx().F32(ctx::kTempo), 90.0f);
  EXPECT_TRUE(BlockIsPure());
}

TEST_F(RivuletViews, GraphsByMouse) {
  const ui::WindowId gain = GainGraph(), pan = PanGraph();
  // Tap 1 at 0.5 s, gain 100: its handle at x = 10 + trunc(0.5 x 630 / 4.4), y = 10.
  const int hx = 10 + int(0.5 * 630 / 4.4);
  Press(gain, hx, 10);
  MoveTo(gain, 10 + 315, 30);  // 2.2 s, gain 50
  Up(gain, 10 + 315, 30);
  EXPECT_NEAR(Delay(0), 2.2f, 1e-5f);
  EXPECT_EQ(Ctx().F32(ctx::TapGain(0)), 50.0f);
  EXPECT_EQ(Value(Knob(id::kGain)), 50.0f);
  EXPECT_TRUE(BlockIsPure());
  ui::AdvanceTime(1000);
  // With a pre-delay of 0.5 s, far left gives 0.
  rivulet::Context c = Ctx();
  c.SetF32(ctx::kPreDelay, 0.5f);
  Set(c);
  const int hx2 = 10 + int((2.2 + 0.5) * 630 / 4.4);
  Press(gain, hx2, 30);
  MoveTo(gain, 5, 30);
  Up(gain, 5, 30);
  EXPECT_EQ(Delay(0), 0.0f);
  ui::AdvanceTime(1000);
  // Double click on empty space with taps 1 to 3 On: tap 4 added there.
  c = DefaultContext();
  for (int k = 0; k < 3; ++k) c.SetU32(ctx::TapFlags(k), kTapOn);
  Set(c);
  const auto dbl = [](ui::WindowId w, int x, int y) {
    Click(w, x, y);
    Press(w, x, y);
    Up(w, x, y);
    ui::AdvanceTime(1000);
  };
  dbl(gain, 10 + 441, 70);  // 3.08 s, gain -50
  EXPECT_EQ(Ctx().U32(ctx::TapFlags(3)), kTapOn);
  EXPECT_NEAR(Delay(3), 441 * 4.4 / 630, 1e-5f);
  EXPECT_EQ(Ctx().F32(ctx::TapGain(3)), -50.0f);
  EXPECT_EQ(Value(Button(id::kOn)), 1.0f);
  // Double click on tap 2's handle: its On and Solo are cleared.
  c = Ctx();
  c.SetU32(ctx::TapFlags(1), kTapOn | kTapSolo);
  Set(c);
  dbl(gain, 10 + int(1.0 * 630 / 4.4), 10 + 40 - int(95 * 0.4));
  EXPECT_EQ(Ctx().U32(ctx::TapFlags(1)), 0u);
  EXPECT_TRUE(BlockIsPure());
  // Pan graph: tap 1 dragged down to +50, drawn below the centre with "Pan=50%".
  const int px = 10 + int(0.5 * 630 / 4.4);
  Press(pan, px, 50);
  MoveTo(pan, px, 70);
  Up(pan, px, 70);
  EXPECT_EQ(Ctx().F32(ctx::TapPan(0)), 50.0f);
  EXPECT_EQ(Value(Knob(id::kPan)), 50.0f);
  ui::ProcessMessages();
  EXPECT_TRUE(ReadoutShows(Readout(5), "50%", kRed));
  // Its handle, in the selected tap's pen 4, sits 20 pixels below the centre line; its box
  // is above the line.
  const plat::gfx::Rgb pen4 = plat::gfx::Rgb::FromColorRef(0x9D1C06), box = plat::gfx::Rgb::FromColorRef(0xE6E6E6);
  EXPECT_EQ(PixelOf(pan, px - 3, 70), pen4);
  EXPECT_NE(PixelOf(pan, px - 3, 30), pen4);
  EXPECT_EQ(PixelOf(pan, px - 10 + 1 + 35, 13 + 32), box);
  SaveWindow(main_, "rivulet_main_taps.png");
}

// The selected tap's box below the centre line leaves the tempo legend at the foot of the
// grid in view: tap 1 at 0.5 s, gain 100, at 120 bpm.
TEST_F(RivuletViews, TheTapsBoxLeavesTheTempoLegendInView) {
  const ui::WindowId gain = GainGraph();
  ui::ProcessMessages();
  const plat::gfx::Rgb box = plat::gfx::Rgb::FromColorRef(0xE6E6E6);
  const int right = 25 + plat::gfx::TextWidth(plat::gfx::Font{"Arial", 14, 0, 700}, "BPM 120.00 (T=500.0ms)");
  int covered = 0;
  for (int y = 63; y < 98; ++y)
    for (int x = 25; x < right; ++x) covered += PixelOf(gain, x, y) == box ? 1 : 0;
  EXPECT_EQ(covered, 0);
  // The box stands right of the legend.
  EXPECT_EQ(PixelOf(gain, right + 2 + 35, 63 + 32), box);
}

TEST_F(RivuletViews, RemoteRowsStepAndRead) {
  TakeRemoteChanged();
  // Row 1 selects the next tap (8 back to 1) without turning it On; rows 0 and 1 leave the
  // remote-changed flag alone.
  for (int i = 0; i < 9; ++i) ASSERT_EQ(x_->remote_send(h_, 2, 1, 0.0f), 0);
  EXPECT_EQ(Value(Knob(id::kDelay)), 1.0f) << "tap 2";
  EXPECT_EQ(Ctx().U32(ctx::TapFlags(1)), 0u);
  ASSERT_EQ(x_->remote_send(h_, 2, 0, 0.0f), 0);
  EXPECT_EQ(Ctx().U32(ctx::kBypass), 1u);
  EXPECT_EQ(Value(Button(id::kBypass)), 1.0f);
  ASSERT_EQ(x_->remote_send(h_, 2, 0, 0.0f), 0);
  EXPECT_FALSE(TakeRemoteChanged());
  const struct {
    int type, kind;
    float steps;
    std::size_t field;
    float expected;
  } steps[] = {
      {1, 4, 3, ctx::TapDelay(1), 1.015f},  {1, 4, -5, ctx::TapDelay(1), 0.89f},
      {1, 4, 1, ctx::TapDelay(1), 0.891f},  {1, 4, -100, ctx::TapDelay(1), 0.0f},
      {1, 8, 50, ctx::kTimeRatio, 2.0f},    {1, 8, 50, ctx::kTimeRatio, 2.0f},
      {1, 0, 30, ctx::kBalanceLeft, -40},   {1, 1, -10, ctx::kBalanceRight, 80},
      {1, 2, 1, ctx::kPreDelay, 0.001f},    {1, 2, 2, ctx::kPreDelay, 0.011f},
      {1, 3, -60, ctx::kFeedback, -100},    {1, 5, 5, ctx::TapGain(1), 100},
      {1, 6, 5, ctx::TapPan(1), 10},        {1, 7, -5, ctx::TapFilter(1), 5},
      {1, 9, -5, ctx::kDry, 0.4f},          {1, 10, 100, ctx::kWet, 1.9952623f},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(testing::Message() << st.kind << " by " << st.steps);
    ASSERT_EQ(x_->remote_send(h_, st.type, st.kind, st.steps), 0);
    EXPECT_NEAR(Ctx().F32(st.field), st.expected, 1e-5f);
    EXPECT_TRUE(TakeRemoteChanged());
  }
  EXPECT_TRUE(BlockIsPure());
  // Keys through their controls: On, Solo, Auto Fit flip; Fix Delay fixes.
  ASSERT_EQ(x_->remote_send(h_, 2, 2, 0.0f), 0);
  EXPECT_EQ(Ctx().U32(ctx::TapFlags(1)), kTapOn);
  EXPECT_EQ(Value(Button(id::kOn)), 1.0f);
  ASSERT_EQ(x_->remote_send(h_, 2, 3, 0.0f), 0);
  EXPECT_EQ(Ctx().U32(ctx::TapFlags(1)), kTapOn | kTapSolo);
  ASSERT_EQ(x_->remote_send(h_, 2, 5, 0.0f), 0);
  EXPECT_EQ(Ctx().U32(ctx::kOptions), kAutoFit);
  ASSERT_EQ(x_->remote_send(h_, 2, 4, 0.0f), 0);
  EXPECT_EQ(Ctx().F32(ctx::kTimeRatio), 1.0f);
  EXPECT_EQ(Ctx().F32(ctx::TapDelay(0)), 1.0f) << "0.5 s at a ratio of 2";
  EXPECT_TRUE(BlockIsPure());

  // Texts and positions.
  rivulet::Context d = DefaultContext();
  d.SetF32(ctx::kDry, 0.5f);
  d.SetF32(ctx::kWet, 2.5118864e-26f);
  d.SetF32(ctx::kPreDelay, 0.25f);
  d.SetF32(ctx::TapPan(1), -30.0f);
  Set(d);
  const struct {
    int type, kind;
    const char* text;
    double position;
  } rows[] = {
      {2, 0, "Off", 0},       {2, 1, "Up", 0},         {1, 0, "L100%", 0},     {1, 1, "R100%", 1},
      {1, 2, "250.0ms", 0.25}, {1, 3, "0%", 0.5},       {1, 4, "1000.0ms", 0.125}, {2, 2, "Off", 0},
      {2, 3, "Off", 0},       {1, 5, "95%", 0.975},    {1, 6, "L30%", 0.35},   {1, 7, "15%", 0.575},
      {1, 8, "1.0", 0.5},     {2, 4, "Up", 0},         {2, 5, "Off", 0},       {1, 9, "-6.0db", 0.2506},
      {1, 10, "-inf", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.type << ", " << r.kind);
    const GenericRemoteValue v = RemoteValue(r.type, r.kind);
    EXPECT_STREQ(v.text, r.text);
    EXPECT_NEAR(v.position, r.position, 1e-4);
  }
  GenericRemoteDesc row{};
  ASSERT_EQ(x_->remote_desc(h_, 5, &row), 0);
  EXPECT_STREQ(row.name, "Feedack");
  EXPECT_STREQ(row.unit, "%%");
  // Outside the table, the handle, the created flag and the out pointer, in that order.
  GenericRemoteValue v{};
  EXPECT_EQ(x_->remote_send(h_, 1, 11, 1.0f), -1);
  EXPECT_EQ(x_->remote_get(h_, 2, 6, &v), -1);
  EXPECT_EQ(x_->remote_send(nullptr, 1, 0, 1.0f), -2);
  EXPECT_EQ(x_->remote_get(h_, 1, 0, nullptr), -4);
  ClearCreated(h_);
  EXPECT_EQ(x_->remote_get(h_, 1, 0, &v), -3);
  SetCreated(h_);
  // One touch, then the last-touched row once.
  Drag(Knob(id::kTimeRatio), 5);
  EXPECT_EQ(TakeTouchedRow(), 13);
  EXPECT_EQ(TakeTouchedRow(), 0);
}

TEST_F(RivuletViews, MetersMiniReadoutAndTheBypassRule) {
  const int bottom = L::kBarTopY + 160;
  const plat::gfx::Rgb lamp_lit{0xFF, 0x30, 0x20};
  EXPECT_EQ(Send({2147483647.0f, 0.0f}), 0);
  EXPECT_EQ(PixelOf(main_, L::kBarLeftX + 2, bottom - 148), (plat::gfx::Rgb{0xE8, 0x40, 0x2A}));
  EXPECT_EQ(PixelOf(main_, L::kBarLeftX + 2, bottom - 149), (plat::gfx::Rgb{0x3A, 0x18, 0x12}));
  EXPECT_NE(PixelOf(mini_, L::kMiniLampX + 8, L::kMiniLampY + 8), lamp_lit);
  SaveWindow(mini_, "rivulet_mini_no_clip.png");
  EXPECT_EQ(Send({1.2f * 2147483647.0f, 0.0f}), 0);
  EXPECT_EQ(PixelOf(mini_, L::kMiniLampX + 8, L::kMiniLampY + 8), lamp_lit);
  // The holds decay by 0.9 per call: 1.2 x 0.9 x 0.9 = 0.972 puts the lamp out again.
  EXPECT_EQ(Send({0.0f, 0.0f}), 0);
  EXPECT_EQ(PixelOf(mini_, L::kMiniLampX + 8, L::kMiniLampY + 8), lamp_lit);
  EXPECT_EQ(Send({0.0f, 0.0f}), 0);
  EXPECT_NE(PixelOf(mini_, L::kMiniLampX + 8, L::kMiniLampY + 8), lamp_lit);
  const float two[2] = {0.0f, 0.0f};
  EXPECT_EQ(x_->send_rt(h_, 7, two), -1);
  EXPECT_EQ(x_->send_rt(h_, 8, nullptr), -2);
  // The mini readout: the On taps and the shortest of them.
  const ui::WindowId mini = MiniDisplay();
  const ui::Rect r = ui::GetClientRect(mini);
  const auto shows = [&](const std::string& text) {
    ui::ProcessMessages();
    return ColourMask(mini, kBlack) == TextMask(r.Width(), r.Height(), 16, 700, text);
  };
  EXPECT_TRUE(shows("1 Tap - 500ms"));
  rivulet::Context c = DefaultContext();
  c.SetU32(ctx::TapFlags(0), 0);
  Set(c);
  EXPECT_TRUE(shows("no tap"));
  SaveWindow(mini_, "rivulet_mini_no_tap.png");
  c.SetU32(ctx::TapFlags(2), kTapOn);
  c.SetU32(ctx::TapFlags(5), kTapOn);
  c.SetF32(ctx::TapDelay(5), 0.5f);
  Set(c);
  EXPECT_TRUE(shows("2 Tap - 500ms"));
  SaveWindow(mini_, "rivulet_mini_two_taps.png");
  c.SetF32(ctx::TapDelay(5), 2.0f);
  Set(c);
  EXPECT_TRUE(shows("2 Tap - 1.500s"));
  // A stored bypass word of 2 shows both buttons off.
  for (std::uint32_t word : {2u, 1u}) {
    c.SetU32(ctx::kBypass, word);
    Set(c);
    EXPECT_EQ(Value(Button(id::kBypass)), word == 1 ? 1.0f : 0.0f);
    EXPECT_EQ(Value(Find(0, Kind::Button, mini_)), word == 1 ? 1.0f : 0.0f);
  }
  EXPECT_EQ(Send({1.5f * 2147483647.0f, 0.0f}), 0);
  SaveWindow(mini_, "rivulet_mini_bypass_clip.png");
}

TEST_F(RivuletViews, ClosingOrDestroyingFromInsideModalLoops) {
  // The note dialog: closing the main view from inside it ends it; nothing more happens.
  ui::PushModalScript([this](ui::ModalContext&) { EXPECT_EQ(x_->close_main(h_), 0); });
  ClickAndRest(Button(id::kSetNote), 5, 5);
  EXPECT_EQ(Ctx(), DefaultContext());
  OpenMain();
  // Destroying the object from inside the note dialog.
  ui::PushModalScript([this](ui::ModalContext& m) {
    Click(m.window(), L::kGridRightX + 5, L::kGridY + 5);
    EXPECT_EQ(x_->destroy(h_), 0);
    h_ = nullptr;
  });
  ClickAndRest(Button(id::kSetNote), 5, 5);
  EXPECT_EQ(h_, nullptr);
  // And from inside a readout's editor and the tempo entry, with a new object each time.
  for (int area : {3, 0}) {
    h_ = x_->create(2, RecordingHost, nullptr);
    ASSERT_NE(h_, nullptr);
    OpenMain();
    ui::PushModalScript([this](ui::ModalContext&) {
      ui::InjectText("100");
      EXPECT_EQ(x_->destroy(h_), 0);
      h_ = nullptr;
    });
    ClickAndRest(area ? Readout(area) : TempoDisplay(), 10, 6);
    EXPECT_EQ(h_, nullptr);
  }
}

TEST_F(RivuletViews, Screens) {
  SaveWindow(main_, "rivulet_main.png");
  rivulet::Context c = DefaultContext();
  for (int k = 0; k < 4; ++k) c.SetU32(ctx::TapFlags(k), kTapOn);
  c.SetF32(ctx::TapPan(2), 50.0f);
  Set(c);
  ClickTap(2);
  EXPECT_EQ(Send({2147483647.0f * 0.4f, 2147483647.0f * 0.2f}), 0);
  SaveWindow(main_, "rivulet_main_four_taps.png");
  SaveWindow(mini_, "rivulet_mini.png");
  ui::PushModalScript([](ui::ModalContext& m) {
    ui::ProcessMessages();
    SaveWindow(m.window(), "rivulet_about.png");
    m.Close();
  });
  ClickAndRest(main_, 300, 20);
}

}  // namespace
