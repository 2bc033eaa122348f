// The chorus's views through its library: a scripted run with mouse and keys, the control
// paths, the console-remote rows, meters, a destroy from inside a modal editor, screens.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "plugins/shimora/shimora_dsp.h"
#include "plugins/shimora/shimora_layout.h"
#include "tests/effects/view_host.h"

namespace {

using namespace fxview;
using namespace shimora;
namespace id = shimora::layout::id;
namespace L = shimora::layout;

const plat::gfx::Rgb kBlack{0, 0, 0};
// FromColorRef takes the blue-green-red order of a Windows COLORREF, so this is red 0xCC, green
// 0x28, blue 0x14.
const plat::gfx::Rgb kRed = plat::gfx::Rgb::FromColorRef(0x1428CC);  // palette 1: the current readout

// A readout shows exactly `text` in library font 5 (14 pixels, bold) in `colour`.
bool ReadoutShows(ui::WindowId w, const std::string& text, plat::gfx::Rgb colour) {
  // The expected mask is drawn at the size of the whole client area, so a stray or missing pixel
  // of that colour anywhere fails the match, not only a wrong character.
  const ui::Rect r = ui::GetClientRect(w);
  return ColourMask(w, colour) == TextMask(r.Width(), r.Height(), 14, 700, text);
}

// Adds to ViewHost what the chorus tests share: finding its windows, driving them with mouse and
// keys, and checking the block against the context. Control changes go through the real windows or
// the library's own entry points, so each test sees the same side effects as a host would.
class ShimoraViews : public ViewHost {
 protected:
  ShimoraViews() : ViewHost("shimora", L::kMainWidth, L::kMainHeight) {}

  ::testing::AssertionResult BlockIsPure() const {
    // Takes the context bytes back from the library and recomputes the block from them alone. Any
    // word that depended on earlier edits, or was not refreshed after the last one, shows up as a
    // difference. The rate is fixed at 48000, so the check holds only while the library runs at
    // that rate.
    shimora::Context c;
    const Bytes b = Context();
    std::memcpy(c.data(), b.data(), c.size());
    shimora::Block expected{};
    ComputeBlock(c, 48000, expected);
    if (AllBlock() == Bytes(expected.data(), expected.data() + expected.size())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the block is not the pure computation of the context";
  }
  // A readout has the same id as its knob and differs only in kind, so one id constant finds both.
  ui::WindowId Readout(unsigned index) const { return Free(index); }
  ui::WindowId Selector() const { return Free(0); }
  ui::WindowId MiniDisplay() const { return Find(1, Kind::Free, mini_); }
  // Cells count from 0, as preset indices do. The click lands midway between two edges, so
  // kCellEdges needs one entry more than there are cells.
  void ClickCell(int cell) const {
    ClickAndRest(Selector(), (L::kCellEdges[cell] + L::kCellEdges[cell + 1]) / 2, 20);
  }
  // The skin lights a cell's lamp strip (rows 4 to 7) in violet.
  bool CellLit(int cell) const {
    // Pending repaints have to run first, or the pixel would still show the state before the last
    // change.
    ui::ProcessMessages();
    return PixelOf(Selector(), L::kCellEdges[cell] + 5, 5) == plat::gfx::Rgb{0xB0, 0x80, 0xF0};
  }
  // A positive dy moves the mouse up, since y grows downwards.
  static void Drag(ui::WindowId c, int dy) {
    const ui::Rect r = ui::GetClientRect(c);
    Press(c, r.Width() / 2, r.Height() / 2);
    MoveTo(c, r.Width() / 2, r.Height() / 2 - dy);
    Up(c, r.Width() / 2, r.Height() / 2 - dy);
    ui::AdvanceTime(3000);  // the knob's info box hides after 2 s
  }
  void Type(ui::WindowId readout, const char* text) const {
    // The script is queued before the click because the click opens the modal editor, which then
    // needs its input ready. The lambda keeps only the pointer, so the text must outlive the
    // click; string literals do.
    ui::PushModalScript([text](ui::ModalContext&) {
      ui::InjectText(text);
      ui::InjectKey(ui::key::kReturn);
    });
    ClickAndRest(readout, 10, 8);
  }
  void SetFloat(std::size_t off, float v) {
    Bytes c = Context();
    std::memcpy(c.data() + off, &v, 4);
    // A failed ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_EQ(SetContext(c), 0);
    ui::ProcessMessages();
  }
  static std::string Ms(float seconds) {
    char t[32];
    std::snprintf(t, sizeof t, "%0.1fms", double(seconds) * 1000.0);
    return t;
  }
};

TEST_F(ShimoraViews, ScriptedRunByMouseAndKeys) {
  // 0.25 differs from the default 0.5, so a preset that overwrote Dry could not go unnoticed.
  SetFloat(ctx::kDry, 0.25f);
  // Flanger 1 (cell 4): its fields copied, Dry and Wet kept, the cell lit, row 1 touched.
  ClickCell(3);
  shimora::Context expected = DefaultContext();
  expected.SetF32(ctx::kDry, 0.25f);
  ApplyPreset(expected, 3);
  EXPECT_EQ(Context(), Bytes(expected.data(), expected.data() + expected.size()));
  EXPECT_TRUE(CellLit(3));
  EXPECT_FALSE(CellLit(0));
  // Touched rows are reported counting from 1, because 0 means that none was touched; the
  // selector's row 1 therefore reads as 2.
  EXPECT_EQ(TakeTouchedRow(), 2);
  EXPECT_EQ(Value(Knob(id::kDelay)), 0.001f);
  EXPECT_TRUE(BlockIsPure());
  // Turning Delay clears the preset (the selector goes dark) and makes its readout current.
  Drag(Knob(id::kDelay), 10);
  EXPECT_NE(F32(ctx::kDelay), 0.001f);
  EXPECT_FALSE(CellLit(3));
  ui::ProcessMessages();
  EXPECT_TRUE(ReadoutShows(Readout(id::kDelay), Ms(F32(ctx::kDelay)), kRed));
  EXPECT_EQ(TakeTouchedRow(), 5);
  // Triangle, then Sinus: a pair.
  ClickAndRest(Button(id::kTriangle));
  // One word backs both buttons, 1 for Triangle and 0 for Sinus, so pressing either must also
  // release the other.
  EXPECT_EQ(U32(ctx::kModulation), 1u);
  EXPECT_EQ(Value(Button(id::kSinus)), 0.0f);
  ClickAndRest(Button(id::kSinus));
  EXPECT_EQ(U32(ctx::kModulation), 0u);
  EXPECT_EQ(Value(Button(id::kTriangle)), 0.0f);
  // Phase Reverse negates the wet words.
  ClickAndRest(Button(id::kPhase));
  const Bytes block = AllBlock();
  float wet;
  std::memcpy(&wet, block.data() + blk::Word(14), 4);
  EXPECT_EQ(wet, -F32(ctx::kWet));
  // Typed frequencies: 0.05 accepted, 2000 ignored.
  Type(Readout(id::kFrequency), "0.05");
  EXPECT_EQ(F32(ctx::kFrequency), 0.05f);
  EXPECT_EQ(Value(Knob(id::kFrequency)), 0.05f);
  EXPECT_TRUE(ReadoutShows(Readout(id::kFrequency), "0.050Hz", kRed));
  EXPECT_TRUE(ReadoutShows(Readout(id::kDelay), Ms(F32(ctx::kDelay)), kBlack));
  // Clears the flag left by the accepted entry, so the check below sees only what the refused one
  // does.
  TakePending();
  // A typed value above the top of 1000 is dropped, not clamped: the field stays at 0.05 and
  // nothing becomes pending. Remote steps behave differently and stop at 1000.
  Type(Readout(id::kFrequency), "2000");
  EXPECT_EQ(F32(ctx::kFrequency), 0.05f);
  EXPECT_FALSE(TakePending());
  EXPECT_TRUE(BlockIsPure());
}

// What driving one control should cause. touch_row counts from 1, clears_preset says whether the
// selector goes dark, and mini says whether the mini display repaints.
struct PathCase {
  const char* name;
  Kind kind;
  unsigned id;
  std::size_t field;
  int touch_row;
  bool clears_preset, mini;
};

// The rows share one library instance, so changes that a preset does not cover carry over to later
// rows. Bypass has to stay last, because the closing check takes the final automation note and
// expects it to be the bypass release.
TEST_F(ShimoraViews, EveryControlWritesItsFieldTouchesItsRowAndClearsThePresetWhereItShould) {
  const PathCase cases[] = {
      {"balance left", Kind::Knob, id::kBalanceLeft, ctx::kBalanceLeft, 3, false, false},
      {"balance right", Kind::Knob, id::kBalanceRight, ctx::kBalanceRight, 4, false, false},
      {"delay", Kind::Knob, id::kDelay, ctx::kDelay, 5, true, false},
      {"filter", Kind::Knob, id::kFilter, ctx::kFilter, 6, true, false},
      {"depth", Kind::Knob, id::kDepth, ctx::kDepth, 7, true, true},
      {"frequency", Kind::Knob, id::kFrequency, ctx::kFrequency, 8, true, true},
      {"width", Kind::Knob, id::kWidth, ctx::kWidth, 9, true, false},
      {"triangle", Kind::Button, id::kTriangle, ctx::kModulation, 10, true, false},
      {"feedback", Kind::Knob, id::kFeedback, ctx::kFeedback, 11, true, false},
      {"cross", Kind::Button, id::kCross, ctx::kCross, 12, true, false},
      {"phase", Kind::Button, id::kPhase, ctx::kOptions, 13, true, false},
      {"dry", Kind::Knob, id::kDry, ctx::kDry, 14, true, false},
      {"wet", Kind::Knob, id::kWet, ctx::kWet, 15, true, false},
      {"bypass", Kind::Button, id::kBypass, ctx::kBypass, 1, false, true},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Selecting a preset first gives every row a lit cell to clear. The click raises flags of its
    // own, which the three Take calls drain so that later checks see only the control under test.
    ClickCell(1);
    TakeTouchedRow();
    TakeRemoteChanged();
    TakePending();
    const std::uint32_t before = U32(c.field);
    // Marked last before the action, so the repaint caused by the preset click is not counted.
    Mark(MiniDisplay());
    // Balance Right sits at the top of its range by default, so an upward drag could change
    // nothing; it is dragged down instead.
    if (c.kind == Kind::Knob) Drag(Knob(c.id), c.id == id::kBalanceRight ? -10 : 10);
    else ClickAndRest(Button(c.id));
    // Comparing raw words lets one check serve the float fields and the switches.
    EXPECT_NE(U32(c.field), before);
    EXPECT_TRUE(TakePending());
    EXPECT_TRUE(TakeRemoteChanged());
    EXPECT_TRUE(BlockIsPure());
    EXPECT_EQ(TakeTouchedRow(), c.touch_row);
    EXPECT_EQ(CellLit(1), !c.clears_preset);
    EXPECT_EQ(Repainted(MiniDisplay()), c.mini);
    if (c.kind == Kind::Knob) {
      EXPECT_EQ(Value(Knob(c.id)), F32(c.field));
      // The mask is compared with an all-false one of equal size, so a single pixel in the current
      // colour is enough.
      EXPECT_FALSE(ColourMask(Readout(c.id), kRed) == std::vector<bool>(ColourMask(Readout(c.id), kRed).size(), false))
          << "the readout is current";
    }
  }
  // The bypass sends its automation touch, value and release.
  EXPECT_EQ(Notes().back(), (Note{FXCB_AUTO_RELEASE, 0, 0.0f}));
}

TEST_F(ShimoraViews, RemoteRowsStepAndRead) {
  TakeRemoteChanged();
  // Row 1 from preset 1: nine presses come back to preset 1, the flag left alone.
  for (int i = 0; i < 9; ++i) ASSERT_EQ(x_->remote_send(h_, 2, 1, 0.0f), 0);
  EXPECT_TRUE(CellLit(0));
  EXPECT_FALSE(TakeRemoteChanged());
  Drag(Knob(id::kDelay), 10);  // no preset current: the next press gives preset 1
  ASSERT_EQ(x_->remote_send(h_, 2, 1, 0.0f), 0);
  EXPECT_TRUE(CellLit(0));
  // Delay is back at the preset's value, which shows that the press applied the preset and did not
  // merely light its cell.
  EXPECT_EQ(F32(ctx::kDelay), 0.01f);
  TakeRemoteChanged();
  // Row 9 flips the type directly, with both buttons, and clears the preset.
  ASSERT_EQ(x_->remote_send(h_, 2, 2, 0.0f), 0);
  EXPECT_EQ(U32(ctx::kModulation), 1u);
  EXPECT_EQ(Value(Button(id::kTriangle)), 1.0f);
  EXPECT_EQ(Value(Button(id::kSinus)), 0.0f);
  EXPECT_FALSE(CellLit(0));
  // Like the preset row, the type row leaves the remote flag alone, while the rows in the table
  // below raise it.
  EXPECT_FALSE(TakeRemoteChanged());
  // Rows that stay inside their range show the step size: Balance Left goes from -100 to -40 in 30
  // steps, 2 each, and Delay from 0.01 to 0.015 in 10, 0.0005 each. Large counts such as -200 or
  // 100 run into an end and check that the value stops there.
  const struct {
    int type, kind;
    float steps;
    std::size_t field;
    float expected;
  } steps[] = {
      {1, 0, 30, ctx::kBalanceLeft, -40},     {1, 1, -200, ctx::kBalanceRight, -100},
      {1, 2, 10, ctx::kDelay, 0.015f},        {1, 3, 5, ctx::kFilter, 10},
      {1, 4, 100, ctx::kDepth, 0.05f},        {1, 6, -60, ctx::kWidth, 0},
      {1, 7, -5, ctx::kFeedback, 40},         {1, 8, -10, ctx::kDry, 0.3f},
      {1, 9, 100, ctx::kWet, 1.9952623f},     {2, 3, 0, ctx::kCross, 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << s.type << ", " << s.kind);
    ASSERT_EQ(x_->remote_send(h_, s.type, s.kind, s.steps), 0);
    if (s.type == 1) { EXPECT_NEAR(F32(s.field), s.expected, 1e-6f); }
    else EXPECT_EQ(U32(s.field), 1u);
    EXPECT_TRUE(TakeRemoteChanged());
  }
  // Frequency: x (999999.95^e)^v, e = 0.001 below two steps, else 0.005; within 0.001..1000.
  SetFloat(ctx::kFrequency, 1.0f);
  // One step multiplies 1.0 by about 1.0139. The 400 steps below use the larger exponent, 0.005 x
  // 400 = 2, a factor near 10 to the 12th, so the result has to stop at 1000.
  ASSERT_EQ(x_->remote_send(h_, 1, 5, 1.0f), 0);
  EXPECT_FLOAT_EQ(F32(ctx::kFrequency), float(std::pow(999999.952502551, 0.001)));
  ASSERT_EQ(x_->remote_send(h_, 1, 5, 400.0f), 0);
  EXPECT_EQ(F32(ctx::kFrequency), 1000.0f);
  EXPECT_EQ(Value(Knob(id::kFrequency)), 1000.0f);
  EXPECT_TRUE(BlockIsPure());

  // Texts and positions.
  shimora::Context d = DefaultContext();
  d.SetF32(ctx::kBalanceLeft, -40);
  d.SetF32(ctx::kFrequency, 0.05f);
  // About -512 dB: not zero, yet the row must read "-inf" at position 0.
  d.SetF32(ctx::kDry, 2.5118864e-26f);
  d.SetU32(ctx::kOptions, 1);
  ASSERT_EQ(SetContext(Bytes(d.data(), d.data() + d.size())), 0);
  // A position is the value's place in its range from 0 to 1: L40% is (-40 + 100) / 200 = 0.3, and
  // 10 ms of 50 ms is 0.2. Frequency is placed by logarithm, and Wet by amplitude over its top of
  // 1.9952623, so 0.5 gives about 0.25. The frequency text drops the leading zero that the readout
  // shows.
  const struct {
    int type, kind;
    const char* text;
    double position;
  } rows[] = {
      {2, 0, "Off", 0},      {2, 1, "Up", 0},           {1, 0, "L40%", 0.3},
      {1, 1, "R100%", 1},    {1, 2, "10.0ms", 0.2},     {1, 3, "0%", 0.5},
      {1, 4, "10.0ms", 0.2}, {1, 5, ".050Hz", std::log(999.99994 * 0.05) / std::log(999999.952502551)},
      {1, 6, "90\xB0", 0.5},  {2, 2, "Sinus", 0},        {1, 7, "50%", 0.75},
      {2, 3, "Off", 0},      {2, 4, "On", 1},           {1, 8, "-inf", 0},
      {1, 9, "-6.0db", 0.5 * 0.501187264919281},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.type << ", " << r.kind);
    const GenericRemoteValue v = RemoteValue(r.type, r.kind);
    EXPECT_STREQ(v.text, r.text);
    EXPECT_NEAR(v.position, r.position, 1e-5);
  }
  // The frequency's ends sit at positions 0 and 1.
  SetFloat(ctx::kFrequency, 0.001f);
  EXPECT_NEAR(RemoteValue(1, 5).position, 0.0, 1e-5);
  SetFloat(ctx::kFrequency, 1000.0f);
  EXPECT_NEAR(RemoteValue(1, 5).position, 1.0, 1e-5);
  // Outside the table, then the handle, the created flag and the out pointer.
  GenericRemoteValue v{};
  // Type 1 has kinds 0 to 9, so kind 10 is the first one past its end.
  EXPECT_EQ(x_->remote_send(h_, 1, 10, 1.0f), -1);
  EXPECT_EQ(x_->remote_get(h_, 3, 0, &v), -1);
  EXPECT_EQ(x_->remote_get(nullptr, 1, 0, &v), -2);
  EXPECT_EQ(x_->remote_get(h_, 1, 0, nullptr), -4);
  // The flag is set again right after the check, so the drag below works on a created handle.
  ClearCreated(h_);
  EXPECT_EQ(x_->remote_send(h_, 1, 0, 1.0f), -3);
  SetCreated(h_);
  // One touch, then the last-touched row once.
  Drag(Knob(id::kWidth), 5);
  EXPECT_EQ(TakeTouchedRow(), 9);
  EXPECT_EQ(TakeTouchedRow(), 0);
}

TEST_F(ShimoraViews, MetersAndTheBypassRule) {
  // The first row below the bars, so row n counted from the bottom lies at bottom - 1 - n; row 147
  // is at bottom - 148.
  const int bottom = L::kBarTopY + 160;
  const plat::gfx::Rgb lamp_lit{0xFF, 0x30, 0x20};
  // Full scale holds 1.0: 148 rows lit, the Clip lamp dark; above it the lamp lights.
  EXPECT_EQ(Send({2147483647.0f, 0.0f}), 0);
  // The skin's strips: row 147 from the bottom lit red, row 148 dark red, row 0 dark green.
  EXPECT_EQ(PixelOf(main_, L::kBarLeftX + 2, bottom - 148), (plat::gfx::Rgb{0xE8, 0x40, 0x2A}));
  EXPECT_EQ(PixelOf(main_, L::kBarLeftX + 2, bottom - 149), (plat::gfx::Rgb{0x3A, 0x18, 0x12}));
  EXPECT_EQ(PixelOf(main_, L::kBarRightX + 2, bottom - 1), (plat::gfx::Rgb{0x16, 0x3A, 0x1E}));
  EXPECT_NE(PixelOf(mini_, L::kMiniLampX + 8, L::kMiniLampY + 8), lamp_lit);
  // Only the right channel is over full scale here, so one channel is enough to light the lamp.
  EXPECT_EQ(Send({0.0f, 1.2f * 2147483647.0f}), 0);
  EXPECT_EQ(PixelOf(mini_, L::kMiniLampX + 8, L::kMiniLampY + 8), lamp_lit);
  // Valid data with command 7 still gives -1, so the command number is checked as well as the
  // pointer.
  const float two[2] = {0.0f, 0.0f};
  EXPECT_EQ(x_->send_rt(h_, 7, two), -1);
  EXPECT_EQ(x_->send_rt(h_, 8, nullptr), -2);
  // A stored bypass word of 2 shows both buttons off; 1 shows them on.
  for (std::uint32_t word : {2u, 1u}) {
    Bytes c = Context();
    std::memcpy(c.data() + ctx::kBypass, &word, 4);
    ASSERT_EQ(SetContext(c), 0);
    EXPECT_EQ(Value(Button(id::kBypass)), word == 1 ? 1.0f : 0.0f);
    // The mini window's bypass button has to follow the same word as the main one, and only the
    // exact value 1 counts as on.
    EXPECT_EQ(Value(Find(0, Kind::Button, mini_)), word == 1 ? 1.0f : 0.0f);
  }
}

TEST_F(ShimoraViews, DestroyFromInsideAReadoutEditor) {
  // The script runs while the click further down is still inside the editor's modal loop, so
  // destroy takes away windows whose code is on the call stack. Clearing h_ keeps the dead handle
  // from being used again.
  ui::PushModalScript([this](ui::ModalContext&) {
    ui::InjectText("20");
    EXPECT_EQ(x_->destroy(h_), 0);
    h_ = nullptr;
  });
  ClickAndRest(Readout(id::kDelay), 10, 8);
  // h_ is null only if the script ran, so this also shows that the click really opened the editor.
  EXPECT_EQ(h_, nullptr);
}

// Writes pictures for viewing and compares none of them; the only assertion is that the first
// meter message is accepted.
TEST_F(ShimoraViews, Screens) {
  EXPECT_EQ(Send({2147483647.0f * 0.4f, 2147483647.0f * 0.2f}), 0);
  SaveWindow(main_, "shimora_main.png");
  SaveWindow(mini_, "shimora_mini.png");
  ClickCell(5);
  // The left level is one and a half times full scale, so the second pair of pictures shows the
  // Clip state together with a selected preset.
  Send({2147483647.0f * 1.5f, 2147483647.0f * 0.5f});
  ui::ProcessMessages();
  SaveWindow(main_, "shimora_main_flanger3.png");
  SaveWindow(mini_, "shimora_mini_flanger3.png");
}

}  // namespace
