// The de-esser's views through its library: scripted runs, the control callbacks, the
// console-remote and automation rows, meters, hostile contexts and screens.
#include <cmath>
#include <limits>

#include "plugins/sibilon/sibilon_dsp.h"
#include "plugins/sibilon/sibilon_layout.h"
#include "tests/effects/view_host.h"

namespace {

using namespace fxview;
using namespace sibilon;
namespace id = sibilon::layout::id;

const plat::gfx::Rgb kBlack{0, 0, 0};
const plat::gfx::Rgb kGrey13 = plat::gfx::Rgb::FromColorRef(0xB4B4B4);
const plat::gfx::Rgb kYellow = plat::gfx::Rgb::FromColorRef(0x36EBF0);  // palette 3

// Fixture that drives the plug-in as a host would. Gestures, typed text or raw context bytes go
// in; the tests then read the stored context, the computed block, window pixels and the flags and
// notes left for the host.
class SibilonViews : public ViewHost {
 protected:
  SibilonViews() : ViewHost("sibilon", layout::kMainWidth, layout::kMainHeight) {}

  ::testing::AssertionResult BlockIsPure() const {
    // Recomputes the block from the host's current context, starting from a zeroed one, and
    // compares all bytes. A word left stale after an edit, or one that depends on earlier edits,
    // makes this fail.
    sibilon::Context c;
    const Bytes b = Context();
    std::memcpy(c.data(), b.data(), c.size());
    sibilon::Block expected{};
    ComputeBlock(c, 48000, expected);
    if (AllBlock() == Bytes(expected.data(), expected.data() + expected.size())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the block is not the pure computation of the context";
  }
  // A readout shares its knob's id and differs only in kind; id 0 of the same kind is the
  // threshold pointer.
  ui::WindowId Readout(unsigned knob) const { return Free(knob); }
  ui::WindowId Pointer() const { return Free(0); }
  ui::WindowId MiniDisplay() const { return Find(1, Kind::Free, mini_); }
  // Client y grows downwards, so a negative dy drags up. The press lands at the centre of the
  // control, and the UI clock moves on by 1000 before the next gesture.
  static void Drag(ui::WindowId c, int dy) {
    const ui::Rect r = ui::GetClientRect(c);
    Press(c, r.Width() / 2, r.Height() / 2);
    MoveTo(c, r.Width() / 2, r.Height() / 2 + dy);
    Up(c, r.Width() / 2, r.Height() / 2 + dy);
    ui::AdvanceTime(1000);
  }
  void Type(ui::WindowId readout, const char* text) {
    // The script has to be queued before the click: the click opens the modal entry, and the text
    // and Return are injected while that is running.
    ui::PushModalScript([text](ui::ModalContext&) {
      ui::InjectText(text);
      ui::InjectKey(ui::key::kReturn);
    });
    ClickAndRest(readout, 10, 8);
  }
  // Writes the float straight into the context bytes, so no control is operated. Messages are
  // processed before returning so that pixels read next show the new value. A failed ASSERT leaves
  // only this helper, not the calling test.
  void SetThreshold(float t) {
    Bytes c = Context();
    std::memcpy(c.data() + ctx::kThreshold, &t, 4);
    ASSERT_EQ(SetContext(c), 0);
    ui::ProcessMessages();
  }
};

TEST_F(SibilonViews, ScriptedRunThroughPresetsAndReadouts) {
  // Preset 32: the others go dark, the stored preset is 2.
  ClickAndRest(Button(id::kPreset0 + 2));
  EXPECT_EQ(U32(ctx::kPreset), 2u);
  for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(Value(Button(id::kPreset0 + k)), k == 2 ? 1.0f : 0.0f) << k;
  EXPECT_TRUE(BlockIsPure());
  // Reading the touched row also clears it, hence 4 first and 0 the second time.
  EXPECT_EQ(TakeTouchedRow(), 4);
  EXPECT_EQ(TakeTouchedRow(), 0);
  // Typed ratios: 9 is refused, 4 stored without a remote flag or notification.
  TakeRemoteChanged();
  // Both flags are drained so that the checks below see only what the typed values cause.
  TakePending();
  Type(Readout(id::kRatio), "9");
  EXPECT_EQ(F32(ctx::kRatio), 2.0f);
  EXPECT_FALSE(TakePending());
  Type(Readout(id::kRatio), "4");
  EXPECT_EQ(F32(ctx::kRatio), 4.0f);
  EXPECT_EQ(Value(Knob(id::kRatio)), 4.0f);
  EXPECT_TRUE(TakePending());
  EXPECT_FALSE(TakeRemoteChanged());
  EXPECT_TRUE(Notes().empty());
  EXPECT_TRUE(Shows(Readout(id::kRatio), "4.0", kBlack));
  // A typed unit is accepted, and the readout then switches to kHz by itself.
  Type(Readout(id::kFrequency), "2500hz");
  EXPECT_EQ(F32(ctx::kFrequency), 2500.0f);
  EXPECT_TRUE(Shows(Readout(id::kFrequency), "2.5kHz", kBlack));
  EXPECT_TRUE(BlockIsPure());
}

// One gesture and everything it may affect. An automation of -1 means that no note may be sent; a
// negative drag moves down.
struct CallbackCase {
  const char* name;
  Kind kind;
  unsigned id;
  int drag;  // pixels up; 0 clicks
  std::size_t field;
  int touch_row;
  int automation;
  bool mini_display, pointer;
  unsigned readout;  // by its knob's id; 0 none
};

TEST_F(SibilonViews, EveryValueCodeWritesItsFieldAndRepaintsWhatShowsIt) {
  // The rows run on one instance without a reset, so bypass and listen stay on for later rows.
  // External and listen both write the mode word, which is why each row compares with the value
  // just before its own gesture.
  const CallbackCase cases[] = {
      {"bypass", Kind::Button, id::kBypass, 0, ctx::kBypass, 1, 0, true, false, 0},
      {"external", Kind::Button, id::kExternal, 0, ctx::kMode, 2, -1, false, false, 0},
      {"listen", Kind::Button, id::kListen, 0, ctx::kMode, 3, -1, true, false, 0},
      {"preset 33", Kind::Button, id::kPreset0 + 3, 0, ctx::kPreset, 4, -1, false, false, 0},
      {"filter type", Kind::Button, id::kFilterType, 0, ctx::kFilterType, 5, -1, false, false, 0},
      {"frequency", Kind::Knob, id::kFrequency, -10, ctx::kFrequency, 6, -1, true, false, id::kFrequency},
      {"boost", Kind::Knob, id::kBoost, 10, ctx::kBoost, 7, -1, false, false, id::kBoost},
      {"threshold", Kind::Knob, id::kThreshold, 10, ctx::kThreshold, 8, -1, false, true, id::kThreshold},
      {"ratio", Kind::Knob, id::kRatio, 10, ctx::kRatio, 9, -1, false, false, id::kRatio},
      {"output", Kind::Slider, id::kOutput, 10, ctx::kOutputGain, 10, 1, false, false, 0},
  };
  TakePending();
  for (const CallbackCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Read as raw bits, so float and integer fields are compared the same way.
    const std::uint32_t before = U32(c.field);
    // Every window that might repaint is marked first; the checks after the gesture then catch a
    // needless repaint as well as a missing one.
    Mark(MiniDisplay());
    Mark(Pointer());
    for (const auto& r : layout::kReadouts) Mark(Readout(r.id));
    Notes().clear();
    // The table counts pixels upwards while Drag takes client y, hence the change of sign.
    if (c.drag == 0) ClickAndRest(Find(c.id, c.kind));
    else Drag(Find(c.id, c.kind), -c.drag);
    EXPECT_NE(U32(c.field), before);
    EXPECT_TRUE(TakePending());
    EXPECT_TRUE(TakeRemoteChanged());
    EXPECT_TRUE(BlockIsPure());
    EXPECT_EQ(TakeTouchedRow(), c.touch_row);
    EXPECT_EQ(Repainted(MiniDisplay()), c.mini_display);
    EXPECT_EQ(Repainted(Pointer()), c.pointer);
    for (const auto& r : layout::kReadouts) EXPECT_EQ(Repainted(Readout(r.id)), r.id == c.readout) << r.id;
    if (c.automation >= 0) {
      // A touch, at least one value and a release. A drag may send several values, so only the two
      // ends are compared.
      ASSERT_GE(Notes().size(), 3u);
      EXPECT_EQ(Notes().front(), (Note{FXCB_AUTO_TOUCH, c.automation, 0.0f}));
      EXPECT_EQ(Notes().back(), (Note{FXCB_AUTO_RELEASE, c.automation, 0.0f}));
    } else {
      EXPECT_TRUE(Notes().empty());
    }
  }
  // A preset radio stores its own number whatever the value: pressing the lit one again
  // sends nothing, the others went dark.
  EXPECT_EQ(U32(ctx::kPreset), 3u);
  for (unsigned k = 0; k < 3; ++k) EXPECT_EQ(Value(Button(id::kPreset0 + k)), 0.0f);
}

TEST_F(SibilonViews, MiniBypassTouchGoesOnlyToAutomation) {
  // The mini view's bypass has id 0 there. Unlike the main view's button, which reports row 1, it
  // leaves the touched row at 0 but still sets the remote flag and sends automation notes.
  ClickAndRest(Find(0, Kind::Button, mini_));
  EXPECT_EQ(U32(ctx::kBypass), 1u);
  EXPECT_EQ(Value(Button(id::kBypass)), 1.0f);
  EXPECT_EQ(TakeTouchedRow(), 0);
  EXPECT_TRUE(TakeRemoteChanged());
  EXPECT_EQ(Notes(), (std::vector<Note>{{FXCB_AUTO_TOUCH, 0, 0}, {FXCB_AUTO_VALUE, 0, 1}, {FXCB_AUTO_RELEASE, 0, 0}}));
}

TEST_F(SibilonViews, RemoteRowsStepAndRead) {
  // Frequency: x 90^0.002 per step below two steps, else x 90^0.005 per step.
  ASSERT_EQ(x_->remote_send(h_, 1, 0, 1.0f), 0);
  // 90 is the span of the range, 18000 / 200. One step gives 8000 x 1.00904 = 8072.3 Hz, and the
  // two steps that follow give 8072.3 x 1.04603, about 8444 Hz.
  EXPECT_FLOAT_EQ(F32(ctx::kFrequency), float(8000.0 * std::pow(90.0, 0.002)));
  const float f1 = F32(ctx::kFrequency);
  ASSERT_EQ(x_->remote_send(h_, 1, 0, 2.0f), 0);
  EXPECT_FLOAT_EQ(F32(ctx::kFrequency), float(double(f1) * std::pow(90.0, 0.01)));
  EXPECT_EQ(Value(Knob(id::kFrequency)), F32(ctx::kFrequency));
  ASSERT_EQ(x_->remote_send(h_, 1, 0, 1000.0f), 0);
  EXPECT_EQ(F32(ctx::kFrequency), 18000.0f);
  // The expected values work out to 0.5 dB a step for boost (15 + 4 x 0.5), 0.3 dB for threshold
  // (-12 - 60 x 0.3), 0.1 for ratio (2 + 3 x 0.1) and 0.5 dB for output.
  const struct {
    int kind;
    float steps;
    std::size_t field;
    float expected;
    Kind control;
    unsigned id;
  } steps[] = {{1, 4, ctx::kBoost, 17.0f, Kind::Knob, id::kBoost},
               {2, -60, ctx::kThreshold, -30.0f, Kind::Knob, id::kThreshold},
               {3, 3, ctx::kRatio, 2.3f, Kind::Knob, id::kRatio},
               {4, -3, ctx::kOutputGain, -1.5f, Kind::Slider, id::kOutput}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.kind);
    ASSERT_EQ(x_->remote_send(h_, 1, s.kind, s.steps), 0);
    EXPECT_NEAR(F32(s.field), s.expected, 1e-5f);
    EXPECT_EQ(Value(Find(s.id, s.control)), F32(s.field));
  }
  EXPECT_TRUE(BlockIsPure());
  // Keys: the envelope preset goes round, 3 back to 0, with its buttons.
  for (std::uint32_t expected : {1u, 2u, 3u, 0u}) {
    ASSERT_EQ(x_->remote_send(h_, 2, 3, 0.0f), 0);
    EXPECT_EQ(U32(ctx::kPreset), expected);
    for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(Value(Button(id::kPreset0 + k)), k == expected ? 1.0f : 0.0f);
  }
  // The preset has just gone round to 0, so setting the low byte alone makes the whole word 7.
  Bytes c = Context();
  c[ctx::kPreset] = 7;  // stored out of range: behaves as 0, steps to 0
  ASSERT_EQ(SetContext(c), 0);
  ASSERT_EQ(x_->remote_send(h_, 2, 3, 0.0f), 0);
  EXPECT_EQ(U32(ctx::kPreset), 0u);
  ASSERT_EQ(x_->remote_send(h_, 2, 4, 0.0f), 0);
  EXPECT_EQ(U32(ctx::kFilterType), 0u);
  EXPECT_STREQ(RemoteValue(2, 4).text, "HPF");
  ASSERT_EQ(x_->remote_send(h_, 2, 1, 0.0f), 0);
  EXPECT_STREQ(RemoteValue(2, 1).text, "On");
  // Kind 5 is past the last row of type 1 and is refused with -1.
  EXPECT_EQ(x_->remote_send(h_, 1, 5, 1.0f), -1);
  EXPECT_TRUE(BlockIsPure());

  // Texts and positions.
  sibilon::Context d = DefaultContext();
  d.SetF32(ctx::kFrequency, 1000.0f);
  ASSERT_EQ(SetContext(Bytes(d.data(), d.data() + d.size())), 0);
  // Positions run from 0 to 1 over each range. For 1000 Hz the expression reduces to ln 5 / ln 90
  // = 0.358; threshold is (-12 + 30) / 27 = 0.667 and ratio (2 - 1) / 7 = 0.143.
  const struct {
    int type, kind;
    const char* text;
    double position;
  } rows[] = {
      {1, 0, "1.0kHz", std::log(1000 * 0.005) / std::log(std::pow(90.0, 0.005)) * 0.005},
      {1, 1, "15.0db", 15 * 0.041666668},
      {1, 2, "-12.0db", 18 * 0.037037037},
      {1, 3, ":2.0", 0.14285715},
      {1, 4, "0.0db", 0.5},
      {2, 0, "Off", 0},
      {2, 1, "Off", 0},
      {2, 2, "Off", 0},
      {2, 3, "Up", 0},
      {2, 4, "BP", 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.type << ", " << r.kind);
    const GenericRemoteValue v = RemoteValue(r.type, r.kind);
    EXPECT_STREQ(v.text, r.text);
    EXPECT_NEAR(v.position, r.position, 1e-5);
  }
  // Just under 1000 the text changes from kHz with one decimal to whole Hz.
  d.SetF32(ctx::kFrequency, 999.0f);
  ASSERT_EQ(SetContext(Bytes(d.data(), d.data() + d.size())), 0);
  EXPECT_STREQ(RemoteValue(1, 0).text, "999Hz");
}

TEST_F(SibilonViews, AutomationHasTwoRows) {
  TakePending();
  // The value is clamped and stored at once, but nothing is pending until the commit.
  EXPECT_EQ(x_->set_auto(h_, 1, -30.0f), 0);
  EXPECT_EQ(F32(ctx::kOutputGain), -24.0f);
  EXPECT_FALSE(TakePending());
  EXPECT_EQ(x_->commit_auto(h_), 0);
  EXPECT_TRUE(TakePending());
  float out = 0;
  EXPECT_EQ(x_->get_auto(h_, 1, &out), 0);
  EXPECT_EQ(out, -24.0f);
  // Only rows 0 and 1 exist; both directions answer -3 for row 2.
  EXPECT_EQ(x_->set_auto(h_, 2, 0.0f), -3);
  EXPECT_EQ(x_->get_auto(h_, 2, &out), -3);
}

TEST_F(SibilonViews, MetersStayWithinTheirPlaces) {
  const plat::gfx::Rgb lit{0xF0, 0xA0, 0x28}, dark{0x30, 0x24, 0x10};  // the skin's reduction strip
  const int rx = layout::kReductionX + 2, mx = layout::kMiniBarX0 + 1;
  // A gain of 0.5 (-6.02 dB): 24 rows of the 136 of gain reduction, 14 of the mini bar's 47.
  EXPECT_EQ(Send({0, 0, 0, 0.5f}), 0);
  // Both bars grow downwards from their top. Offset 22 is inside the 24 lit rows, 0 to 23, and
  // offset 24 is already dark; in the mini bar, black ends at offset 13.
  EXPECT_EQ(PixelOf(main_, rx, layout::kReductionY + 22), lit);
  EXPECT_EQ(PixelOf(main_, rx, layout::kReductionY + 24), dark);
  EXPECT_EQ(PixelOf(mini_, mx, layout::kMiniBarTop + 13), kBlack);
  EXPECT_EQ(PixelOf(mini_, mx, layout::kMiniBarTop + 14), kGrey13);
  // A gain of 1e-9 (-100 dB as a level): both at their ends, nothing drawn past them.
  EXPECT_EQ(Send({0, 0, 0, 1e-9f}), 0);
  EXPECT_EQ(PixelOf(main_, rx, layout::kReductionY + 135), lit);
  EXPECT_NE(PixelOf(main_, rx, layout::kReductionY + 136), lit);
  EXPECT_EQ(PixelOf(mini_, mx, layout::kMiniBarBottom - 1), kBlack);
  EXPECT_NE(PixelOf(mini_, mx, layout::kMiniBarBottom), kBlack);
  // Outputs at full scale: trunc(74 x 2) = 148 rows of 160 lit from the bottom.
  EXPECT_EQ(Send({2147483647.0f, 2147483647.0f, 0, 1}), 0);
  // bottom is one past the last row, so bottom - 148 is the topmost lit row and bottom - 149 the
  // first unlit one.
  const int bottom = layout::kOutputY + layout::kOutputH, ox = layout::kOutputX[0] + 2;
  EXPECT_EQ(PixelOf(main_, ox, bottom - 148), (plat::gfx::Rgb{0xE8, 0x40, 0x2A}));
  EXPECT_EQ(PixelOf(main_, ox, bottom - 149), (plat::gfx::Rgb{0x3A, 0x18, 0x12}));
}

TEST_F(SibilonViews, ThresholdPointerFollowsTheThreshold) {
  // c = 137 - trunc((threshold + 62) x 2): 73 at -30 dB, 19 at -3 dB.
  SetThreshold(-30.0f);
  // Wider than its readout: drawn from the left edge, so that the sign shows.
  EXPECT_TRUE(Shows(Readout(id::kThreshold), "-30.0db", kBlack));
  EXPECT_EQ(PixelOf(Pointer(), 4, 73), kYellow);
  // The other position is checked too, so a pointer that was drawn anew without erasing the old
  // one fails.
  EXPECT_NE(PixelOf(Pointer(), 4, 19), kYellow);
  SaveWindow(main_, "sibilon_main_threshold_30.png");
  SetThreshold(-3.0f);
  EXPECT_EQ(PixelOf(Pointer(), 4, 19), kYellow);
  EXPECT_NE(PixelOf(Pointer(), 4, 73), kYellow);
  SaveWindow(main_, "sibilon_main_threshold_3.png");
}

TEST_F(SibilonViews, HostileContextsDrawAndReadFinite) {
  // The same bit patterns also land in the integer fields, so type, preset and mode words get
  // meaningless numbers as well.
  const float fills[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
  for (float fill : fills) {
    SCOPED_TRACE(fill);
    Bytes c = Context();
    // The first 8 bytes keep their values; every word after them is overwritten, which also undoes
    // the steps sent in the previous round.
    for (std::size_t off = 8; off < c.size(); off += 4) std::memcpy(c.data() + off, &fill, 4);
    ASSERT_EQ(SetContext(c), 0);
    // Closing and opening again makes the main view build its controls from the hostile values,
    // not just update existing ones.
    ASSERT_EQ(x_->close_main(h_), 0);
    OpenMain();
    for (int i = 0; i < 10; ++i) {
      GenericRemoteDesc row{};
      ASSERT_EQ(x_->remote_desc(h_, i, &row), 0);
      const std::string text = RemoteValue(int(row.type), int(row.kind)).text;
      EXPECT_TRUE(text.find("nan") == std::string::npos && text.find("inf") == std::string::npos) << text;
      // A step from a hostile value must still be accepted. It changes the context, so later rows
      // are read with some fields already altered.
      EXPECT_EQ(x_->remote_send(h_, int(row.type), int(row.kind), 1.0f), 0);
    }
    EXPECT_EQ(Send({fill, fill, fill, fill}), 0);
    ui::ProcessMessages();
  }
}

TEST_F(SibilonViews, Screens) {
  // The pictures are only saved, not compared; the checks here cover the sends. Output levels are
  // on a 2147483647 full scale, so this shows 40 and 20 percent.
  EXPECT_EQ(Send({2147483647.0f * 0.4f, 2147483647.0f * 0.2f, 40000, 0.7f}), 0);
  SaveWindow(main_, "sibilon_main.png");
  SaveWindow(mini_, "sibilon_mini.png");
  ClickAndRest(Button(id::kListen));
  SaveWindow(mini_, "sibilon_mini_listen.png");
  // A second click turns listen off again, so that the next picture shows bypass alone.
  ClickAndRest(Button(id::kListen));
  ClickAndRest(Button(id::kBypass));
  EXPECT_EQ(Send({2147483647.0f * 2, 0, 0, 0.5f}), 0);
  ui::ProcessMessages();
  SaveWindow(mini_, "sibilon_mini_bypass_over.png");
  // Queued before the click that opens the dialog. The script must close it, since the click
  // returns only once the modal loop has ended.
  ui::PushModalScript([](ui::ModalContext& m) {
    ui::ProcessMessages();
    SaveWindow(m.window(), "sibilon_about.png");
    m.Close();
  });
  ClickAndRest(main_, 300, 20);
}

}  // namespace
