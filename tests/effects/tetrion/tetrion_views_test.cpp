// The four-band compressor limiter's views through its library: value fields by mouse,
// keys and console-mode clicks, links, band pointers, readouts, the remote rows, meters
// from the twelve real-time words, hostile contexts and screens.
#include <cmath>
#include <limits>

#include "plugins/tetrion/tetrion_fields.h"
#include "plugins/tetrion/tetrion_layout.h"
#include "tests/effects/view_host.h"

namespace {

using namespace fxview;
using namespace tetrion;
namespace lay = tetrion::layout;
using plat::gfx::Rgb;

constexpr Rgb kWhite = plat::gfx::kWhite, kOrange{255, 160, 40};
constexpr Rgb kDim = Rgb::FromHex(0x828282);  // palette colour 12
constexpr Rgb kPalette2{0xFC, 0x3C, 0x1E};

class TetrionViews : public ViewHost {
 protected:
  TetrionViews() : ViewHost("tetrion", lay::kMainWidth, lay::kMainHeight) {}
  // Console or PC mode, chosen in the about box (its lower left or right button).
  void ConsoleMode(bool on) {
    ui::PushModalScript([on](ui::ModalContext& m) {
      ui::ProcessMessages();
      Click(m.window(), on ? 20 : 170, 345);
      m.Close();
    });
    ClickAndRest(main_, 300, 20);
  }

  tetrion::Context Typed() const {
    tetrion::Context c;
    const Bytes b = Context();
    std::memcpy(c.data(), b.data(), c.size());
    return c;
  }
  void Set(const tetrion::Context& c) {
    ASSERT_EQ(SetContext(Bytes(c.data(), c.data() + c.size())), 0);
    ui::ProcessMessages();
    TakePending();
    TakeRemoteChanged();
  }
  // The default context with link mode `mode` and the link flag on the bands given only.
  void Links(int mode, std::initializer_list<int> linked) {
    tetrion::Context c = DefaultContext();
    c.SetU32(ctx::kLayout, 4u | (std::uint32_t(mode) << 24));
    for (int b = 0; b < kBands; ++b) {
      const std::size_t at = ctx::Band(b) + ctx::kFlags;
      c.SetU32(at, c.U32(at) & ~flag::kLinked);
    }
    for (int b : linked) c.SetU32(ctx::Band(b) + ctx::kFlags, c.U32(ctx::Band(b) + ctx::kFlags) | flag::kLinked);
    Set(c);
  }
  ::testing::AssertionResult BlockIsPure() const {
    tetrion::Block expected{};
    ComputeBlock(Typed(), 48000, expected);
    if (AllBlock() == Bytes(expected.data(), expected.data() + expected.size())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the block is not the pure computation of the context";
  }
  float Band(int b, std::size_t field) const { return F32(ctx::Band(b) + field); }
  std::uint32_t Flags(int b) const { return U32(ctx::Band(b) + ctx::kFlags); }
  // Value fields, pointers and readouts are Free areas that share ids; told apart by place.
  ui::WindowId FreeAt(int x, int y) const {
    for (ui::WindowId c : ui::GetChildren(main_)) {
      const ui::Rect r = ui::GetWindowRect(c);
      if (ui::GetClassName(c) == ZR2CTL_kClassFree && r.left == x && r.top == y + 50) return c;
    }
    ADD_FAILURE() << "no area at " << x << ", " << y;
    return ui::kNoWindow;
  }
  ui::WindowId Field(int index) const {
    const ValueField& f = kValueFields[std::size_t(index)];
    return FreeAt(f.x, f.y);
  }
  ui::WindowId Pointer(int p) const { return FreeAt(lay::kPointerX[p], lay::kPointerY); }
  ui::WindowId GainReadout(int b) const { return FreeAt(lay::kGainReadoutX[b], lay::kGainReadoutY[b]); }
  ui::WindowId LinkField() const { return FreeAt(lay::kLinkFieldX, lay::kLinkFieldY); }
  ui::WindowId OutputReadout() const { return FreeAt(lay::kOutputReadoutX, lay::kOutputReadoutY); }
  // Buttons of both groups share ids too (the reset and band 0's limiter are 10).
  ui::WindowId ButtonAt(const FxButtonSpec& b) const {
    for (ui::WindowId c : ui::GetChildren(main_)) {
      const ui::Rect r = ui::GetWindowRect(c);
      if (ui::GetClassName(c) == ZR2CTL_kClassI2p && r.left == b.x && r.top == b.y + 50) return c;
    }
    ADD_FAILURE() << "no button " << b.id;
    return ui::kNoWindow;
  }
  ui::WindowId Switch(int k, int b) const { return ButtonAt(lay::SwitchButton(*lay::kSwitches[k], b)); }
  // The shown text of a field in a colour (non-indented fields are centred as readouts are).
  bool FieldShows(int index, const std::string& text, Rgb colour) const {
    ui::ProcessMessages();
    return Shows(Field(index), text, colour);
  }
  static void Drag(ui::WindowId w, int dy) {
    Press(w, 10, 8);
    MoveTo(w, 10, 8 + dy);
    Up(w, 10, 8 + dy);
    ui::AdvanceTime(1000);
  }
  void Type(ui::WindowId w, const char* text, bool right = true) {
    ui::PushModalScript([text](ui::ModalContext&) {
      ui::InjectText(text);
      ui::InjectKey(ui::key::kReturn);
    });
    if (right) {
      Press(w, 10, 8, ui::Button::Right);
      Up(w, 10, 8, ui::Button::Right);
    } else {
      Click(w, 10, 8);
    }
    ui::AdvanceTime(1000);
  }
};

TEST_F(TetrionViews, CrossoversByTypedFrequency) {
  EXPECT_TRUE(FieldShows(0, "93.8", kWhite));
  EXPECT_TRUE(FieldShows(1, "375.0", kWhite));
  EXPECT_TRUE(FieldShows(2, "1500", kWhite));
  TakePending();
  Type(Field(0), "20000");  // divisor 1.2: below crossover 2 + 1
  EXPECT_EQ(F32(ctx::kCrossover[0]), 256.0f);
  EXPECT_FALSE(TakePending());
  Type(Field(0), "150");
  EXPECT_EQ(F32(ctx::kCrossover[0]), 160.0f);
  EXPECT_EQ(TakeTouchedRow(), 5);
  EXPECT_TRUE(TakeRemoteChanged());
  Type(Field(2), "1000");
  EXPECT_EQ(F32(ctx::kCrossover[2]), 24.0f);
  EXPECT_TRUE(BlockIsPure());
  // The field typed last is current, in orange; the other goes back to white.
  EXPECT_TRUE(FieldShows(2, "1000", kOrange));
  EXPECT_TRUE(FieldShows(0, "150.0", kWhite));
  // Two bands: the lower crossovers are drawn dim.
  ClickAndRest(ButtonAt(lay::CountButton(0)));
  EXPECT_EQ(U32(ctx::kLayout) & 0xFF, 2u);
  EXPECT_EQ(TakeTouchedRow(), 2);
  EXPECT_TRUE(FieldShows(0, "150.0", kDim));
  EXPECT_TRUE(FieldShows(1, "375.0", kDim));
  EXPECT_TRUE(FieldShows(2, "1000", kOrange));
  EXPECT_TRUE(BlockIsPure());
}

TEST_F(TetrionViews, DraggingAFieldWithRelativeAndAbsoluteLinks) {
  Links(2, {0, 2});
  const int field = FieldOf(FieldKind::Threshold, 0);
  Drag(Field(field), -10);  // up ten pixels of 0.1 dB
  EXPECT_EQ(Band(0, ctx::kThreshold), -5.0f);
  EXPECT_EQ(Band(1, ctx::kThreshold), -6.0f);
  EXPECT_EQ(Band(2, ctx::kThreshold), -5.0f);
  EXPECT_EQ(TakeTouchedRow(), 12);
  EXPECT_TRUE(TakeRemoteChanged());
  EXPECT_TRUE(BlockIsPure());
  EXPECT_EQ(ui::GetCapture(), ui::kNoWindow);  // given back
  // "ABS" with bands 1 and 3: band 1's limiter off takes band 3's along, its button too.
  Links(1, {1, 3});
  ClickAndRest(Switch(0, 1));
  EXPECT_EQ(Flags(1) & flag::kLimiter, 0u);
  EXPECT_EQ(Flags(3) & flag::kLimiter, 0u);
  EXPECT_NE(Flags(0) & flag::kLimiter, 0u);
  EXPECT_EQ(Value(Switch(0, 3)), 0.0f);
  EXPECT_EQ(TakeTouchedRow(), 37);
  EXPECT_TRUE(BlockIsPure());
  // Link mode none: the flags do nothing.
  Links(0, {0, 1, 2, 3});
  Drag(Field(FieldOf(FieldKind::Ratio, 1)), -5);
  EXPECT_FLOAT_EQ(Band(1, ctx::kRatio), 2.0f);
  EXPECT_EQ(Band(0, ctx::kRatio), 1.5f);
  ClickAndRest(Switch(4, 2));  // mute band 2 alone
  EXPECT_EQ(Flags(2) & flag::kMute, flag::kMute);
  EXPECT_EQ(Flags(1) & flag::kMute, 0u);
  // Knobs with relative links: the same change, the stored gains unlimited.
  Links(2, {0, 1});
  tetrion::Context c = Typed();
  c.SetF32(ctx::Band(1) + ctx::kGain, 20.0f);
  Set(c);
  Drag(Knob(lay::idb::kGain), -25);  // band 0 up 5 dB
  EXPECT_EQ(Band(0, ctx::kGain), 5.0f);
  EXPECT_EQ(Band(1, ctx::kGain), 25.0f);
  EXPECT_EQ(Value(Knob(lay::idb::kGain + 1)), 24.0f);  // the knob shows it limited
  EXPECT_TRUE(BlockIsPure());
}

TEST_F(TetrionViews, PointersDoubleClicksConsoleModeAndReset) {
  Links(0, {});
  Drag(Pointer(0), -10);  // band 0's threshold up 2.79 dB
  EXPECT_NEAR(Band(0, ctx::kThreshold), -6.0f + 10 * kPointerDbPerPixel, 1e-5f);
  EXPECT_EQ(TakeTouchedRow(), 12);
  Drag(Pointer(3), 100);  // band 1's limit to its floor
  EXPECT_EQ(Band(1, ctx::kLimit), -12.0f);
  EXPECT_EQ(TakeTouchedRow(), 41);
  EXPECT_TRUE(BlockIsPure());
  // A double click gives the default context's value.
  const int attack = FieldOf(FieldKind::Attack, 2);
  Drag(Field(attack), -20);
  EXPECT_EQ(Band(2, ctx::kAttack), 20.0f);
  Click(Field(attack), 10, 8);
  Click(Field(attack), 10, 8);
  ui::AdvanceTime(1000);
  EXPECT_EQ(Band(2, ctx::kAttack), 10.0f);
  // Console mode: a left click raises a crossover's divisor by one, a right click lowers it,
  // Ctrl opens the editor.
  ConsoleMode(true);
  ClickAndRest(Field(1), 10, 8);
  EXPECT_EQ(F32(ctx::kCrossover[1]), 65.0f);
  Press(Field(1), 10, 8, ui::Button::Right);
  Up(Field(1), 10, 8, ui::Button::Right);
  ui::AdvanceTime(1000);
  EXPECT_EQ(F32(ctx::kCrossover[1]), 64.0f);
  bool editor = false;
  ui::PushModalScript([&editor](ui::ModalContext& m) {
    editor = true;
    m.Close();
  });
  plugtest::ClickWith(Field(1), ui::key::kControl, 10, 8);
  ui::AdvanceTime(1000);
  EXPECT_TRUE(editor);
  EXPECT_EQ(F32(ctx::kCrossover[1]), 64.0f);
  ConsoleMode(false);
  // Reset: the default context, the views refreshed.
  ClickAndRest(ButtonAt(lay::kReset));
  const tetrion::Context defaults = DefaultContext();
  EXPECT_EQ(Context(), Bytes(defaults.data(), defaults.data() + kContextSize));
  EXPECT_EQ(Value(Switch(5, 0)), 1.0f);
  EXPECT_TRUE(BlockIsPure());
  EXPECT_TRUE(TakeRemoteChanged());
}

TEST_F(TetrionViews, Readouts) {
  TakePending();
  Type(GainReadout(1), "30", false);  // above 24 dB: nothing
  EXPECT_EQ(Band(1, ctx::kGain), 0.0f);
  EXPECT_FALSE(TakePending());
  Type(GainReadout(1), "-7.5", false);  // the default links all bands absolutely
  for (int b = 0; b < kBands; ++b) EXPECT_EQ(Band(b, ctx::kGain), -7.5f) << b;
  EXPECT_EQ(Value(Knob(lay::idb::kGain + 3)), -7.5f);
  Type(OutputReadout(), "6", false);
  EXPECT_EQ(F32(ctx::kOutputGain), 6.0f);
  EXPECT_EQ(Value(Slider(lay::ida::kOutput)), 6.0f);
  EXPECT_TRUE(TakeRemoteChanged());
  EXPECT_TRUE(BlockIsPure());
  // The link mode field: ABS, REL, none, ABS; no block.
  TakePending();
  const char* modes[] = {"REL", "none", "ABS"};
  for (const char* m : modes) {
    ClickAndRest(LinkField(), 30, 8);
    EXPECT_STREQ(RemoteValue(2, 2).text, m);
  }
  EXPECT_FALSE(TakePending());
  EXPECT_TRUE(TakeRemoteChanged());
}

TEST_F(TetrionViews, RemoteRows) {
  TakePending();
  Links(0, {});
  EXPECT_EQ(x_->remote_send(h_, 1, 33, 2.0f), 0);  // band 1 up 1 dB
  EXPECT_EQ(Band(1, ctx::kGain), 1.0f);
  EXPECT_EQ(Value(Knob(lay::idb::kGain + 1)), 1.0f);
  EXPECT_TRUE(TakeRemoteChanged());
  EXPECT_STREQ(RemoteValue(1, 6).text, "-6.0");  // band 2's threshold
  EXPECT_STREQ(RemoteValue(1, 2).text, "375.0");
  EXPECT_EQ(x_->remote_send(h_, 1, 2, 3.0f), 0);  // three divisor units up in frequency
  EXPECT_EQ(F32(ctx::kCrossover[1]), 61.0f);
  EXPECT_EQ(x_->remote_send(h_, 1, 2, -1000.0f), 0);
  EXPECT_EQ(F32(ctx::kCrossover[1]), 255.0f);  // below crossover 1
  EXPECT_NEAR(RemoteValue(1, 2).position, 1.0, 1e-6);
  EXPECT_EQ(x_->remote_send(h_, 1, 0, -3.0f), 0);
  EXPECT_EQ(F32(ctx::kOutputGain), -1.5f);
  EXPECT_STREQ(RemoteValue(1, 0).text, "-1.5db");
  EXPECT_EQ(x_->remote_send(h_, 1, 31, 400.0f), 0);  // band 3's distortion
  EXPECT_EQ(Band(3, ctx::kDistortion), 100.0f);
  EXPECT_STREQ(RemoteValue(1, 31).text, "100 %");
  EXPECT_TRUE(BlockIsPure());
  // Every switch row toggles its own flag of its own band, through its button.
  const std::uint32_t flags[6] = {flag::kCompressor, flag::kAutoMakeUp, flag::kLimiter,
                                  flag::kSolo,       flag::kMute,       flag::kLinked};
  const int button[6] = {1, 2, 0, 3, 4, 5};  // the order of the layout's switches
  for (int kind = 3; kind <= 26; ++kind) {
    SCOPED_TRACE(kind);
    const int group = (kind - 3) / 4, b = (kind - 3) % 4;
    const tetrion::Context was = Typed();
    const std::uint32_t before = Flags(b);
    const bool was_on = RemoteValue(2, kind).position == 1.0f;
    EXPECT_EQ(was_on, (before & flags[group]) != 0);
    ASSERT_EQ(x_->remote_send(h_, 2, kind, 0.0f), 0);
    EXPECT_EQ(Flags(b), before ^ flags[group]);
    for (int j = 0; j < kBands; ++j) {
      if (j != b) {
        EXPECT_EQ(Flags(j), was.U32(ctx::Band(j) + ctx::kFlags)) << j;
      }
    }
    EXPECT_EQ(Value(Switch(button[group], b)), was_on ? 0.0f : 1.0f);
    EXPECT_TRUE(BlockIsPure());
  }
  // The band count and link mode keys cycle.
  const char* counts[] = {"B 2", "B 3", "B 4", "B 2"};
  for (const char* n : counts) {
    ASSERT_EQ(x_->remote_send(h_, 2, 1, 0.0f), 0);
    EXPECT_STREQ(RemoteValue(2, 1).text, n);
  }
  EXPECT_EQ(Value(ButtonAt(lay::CountButton(0))), 1.0f);
  EXPECT_EQ(Value(ButtonAt(lay::CountButton(2))), 0.0f);
  for (const char* m : {"ABS", "REL", "none"}) {
    ASSERT_EQ(x_->remote_send(h_, 2, 2, 0.0f), 0);
    EXPECT_STREQ(RemoteValue(2, 2).text, m);
  }
  // A knob touch records its row; error codes in their order.
  Press(Knob(lay::idb::kGain + 1), 17, 17);
  Up(Knob(lay::idb::kGain + 1), 17, 17);
  EXPECT_EQ(TakeTouchedRow(), 61);
  EXPECT_EQ(x_->remote_send(h_, 1, 36, 1.0f), -1);
  EXPECT_EQ(x_->remote_send(h_, 2, 27, 1.0f), -1);
  EXPECT_EQ(x_->remote_send(nullptr, 1, 0, 1.0f), -2);
  GenericRemoteValue out{};
  EXPECT_EQ(x_->remote_get(h_, 1, 36, &out), -1);
  EXPECT_EQ(x_->remote_get(h_, 1, 0, nullptr), -4);
  ClearCreated(h_);
  EXPECT_EQ(x_->remote_send(h_, 1, 0, 1.0f), -3);
  EXPECT_EQ(x_->remote_get(h_, 1, 0, &out), -3);
  SetCreated(h_);
  GenericRemoteDesc d{};
  ASSERT_EQ(x_->remote_desc(h_, 62, &d), 0);
  EXPECT_STREQ(d.name, "Input gain 4");
  EXPECT_STREQ(d.short_name, "In4");
  EXPECT_EQ(d.kind, 35u);
  EXPECT_EQ(x_->remote_desc(h_, 63, &d), -1);
}

TEST_F(TetrionViews, MetersFromTheTwelveWords) {
  const float full = 2147483647.0f;
  const int top = lay::kMeterTop;
  auto lit_rows = [&](int x, int height) {
    int n = 0;
    for (int i = 0; i < height; ++i) {
      const Rgb p = PixelOf(main_, x + 3, top + height - 1 - i);
      if (p == Rgb::FromHex(0x3CC850) || p == Rgb::FromHex(0xE8C030) || p == Rgb::FromHex(0xE8402A) ||
          p == Rgb::FromHex(0x3C8CF0) || p == Rgb::FromHex(0x707880))
        n = i + 1;
    }
    return n;
  };
  // Band-meter bytes: byte 16 + j is meter j, band 3's four first. Meter 0 at 255/256
  // (-0.03 dB), meter 3 at 127, meter 5 at 128 (-6.02 dB), meter 14 at 1 (-48 dB: two
  // rows). The bytes of
  // word 4 (FF 00 C0 7F) read as a float are not a number: they count all the same.
  std::uint8_t bytes[16] = {0xFF, 0, 0xC0, 0x7F, 0, 128, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  float words[12] = {full * 0.5f, 0, full * 1.5f, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.25f, 1.0f};
  std::memcpy(&words[4], bytes, 16);
  ASSERT_EQ(x_->send_rt(h_, 48, words), 0);
  EXPECT_EQ(lit_rows(lay::kBandMeterX[0], lay::kBandMeterH), 128);
  EXPECT_EQ(lit_rows(lay::kBandMeterX[3], lay::kBandMeterH),
            int(std::trunc((20 * std::log10(127.0 / 256) + 36) * 3.5833333)));
  EXPECT_EQ(lit_rows(lay::kBandMeterX[5], lay::kBandMeterH), int(std::trunc((20 * std::log10(0.5) + 36) * 3.5833333)));
  EXPECT_EQ(lit_rows(lay::kBandMeterX[14], lay::kBandMeterH), 2);
  EXPECT_EQ(lit_rows(lay::kBandMeterX[1], lay::kBandMeterH), 0);
  // Levels: -6 dB lights trunc(34 x 3.575) rows, +3.5 dB is held at the top; level 3
  // (word 2) lights the lamp.
  EXPECT_EQ(lit_rows(lay::kLevelX[0], lay::kLevelH), int(std::trunc((20 * std::log10(0.5) + 40) * 3.575)));
  EXPECT_EQ(lit_rows(lay::kLevelX[2], lay::kLevelH), lay::kLevelH);
  EXPECT_TRUE(static_cast<FxObject*>(h_)->overload);
  // Gain of band 1 (word 10) at 0.25: 10 log10 = -6.02, trunc(21.57) rows lit in colour 2.
  const int x1 = lay::kReductionX[2];
  EXPECT_EQ(PixelOf(main_, x1 + 3, top + 20), kPalette2);
  EXPECT_EQ(PixelOf(main_, x1 + 3, top + 21), Rgb::FromHex(0x000000));
  EXPECT_EQ(PixelOf(main_, lay::kReductionX[0] + 3, top), Rgb::FromHex(0x000000));
  // The mini view's bar of band 1: trunc(6.02 x 0.8888889) = 5 rows.
  EXPECT_EQ(PixelOf(mini_, lay::kMiniReductionX[2] + 3, lay::kMiniTop + 4), kPalette2);
  EXPECT_EQ(PixelOf(mini_, lay::kMiniReductionX[2] + 3, lay::kMiniTop + 5), Rgb::FromHex(0x000000));
  // 47 bytes are refused and draw nothing.
  ui::WindowCanvas(main_).SetPixel(lay::kLevelX[0] + 3, top, Rgb{1, 2, 3});
  EXPECT_EQ(x_->send_rt(h_, 47, words), -1);
  EXPECT_EQ(Rgb::FromPixel(ui::WindowSurface(main_)->At(lay::kLevelX[0] + 3, top)), (Rgb{1, 2, 3}));
  EXPECT_EQ(x_->send_rt(h_, 48, nullptr), -2);
  // Inputs (levels 1 and 2) never light the lamp once the outputs have decayed.
  for (int i = 0; i < 5; ++i) Send({full * 4, full * 4, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1});
  EXPECT_FALSE(static_cast<FxObject*>(h_)->overload);
}

TEST_F(TetrionViews, HostileContextsDrawAndReadFinite) {
  const float fills[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
  for (float fill : fills) {
    SCOPED_TRACE(fill);
    Bytes c = Context();
    for (std::size_t off = 8; off < c.size(); off += 4)
      if ((off - 56) % 68 != 0 || off < 56) std::memcpy(c.data() + off, &fill, 4);
    ASSERT_EQ(SetContext(c), 0);
    ASSERT_EQ(x_->close_main(h_), 0);
    OpenMain();
    ui::ProcessMessages();
    EXPECT_TRUE(BlockIsPure());
    for (int row = 0; row < 63; ++row) {
      GenericRemoteDesc d{};
      ASSERT_EQ(x_->remote_desc(h_, row, &d), 0);
      const std::string text = RemoteValue(int(d.type), int(d.kind)).text;
      EXPECT_TRUE(text.find("nan") == std::string::npos && text.find("inf") == std::string::npos) << text;
      EXPECT_EQ(x_->remote_send(h_, int(d.type), int(d.kind), 1.0f), 0);
    }
    ui::ProcessMessages();
    for (float w : {fill, 0.0f}) {
      std::vector<float> words(12, w);
      EXPECT_EQ(x_->send_rt(h_, 48, words.data()), 0);
    }
  }
}

TEST_F(TetrionViews, Screens) {
  SaveWindow(main_, "tetrion_main.png");
  SaveWindow(mini_, "tetrion_mini.png");
  ClickAndRest(ButtonAt(lay::CountButton(0)));
  SaveWindow(main_, "tetrion_two_bands.png");
  ClickAndRest(ButtonAt(lay::CountButton(2)));
  Links(2, {0, 2});
  Drag(Field(FieldOf(FieldKind::Threshold, 0)), -30);
  ClickAndRest(LinkField(), 30, 8);
  SaveWindow(main_, "tetrion_current_field_links.png");
  ClickAndRest(Switch(3, 1));  // solo band 1: the other bands' pointers go dim
  SaveWindow(main_, "tetrion_solo.png");
  const float full = 2147483647.0f;
  std::uint8_t bytes[16];
  for (int j = 0; j < 16; ++j) bytes[j] = std::uint8_t(40 + 13 * j);
  float words[12] = {full * 0.7f, full * 0.5f, full * 0.9f, full * 1.4f, 0, 0, 0, 0, 0.5f, 0.8f, 0.3f, 0.9f};
  std::memcpy(&words[4], bytes, 16);
  ASSERT_EQ(x_->send_rt(h_, 48, words), 0);
  ui::ProcessMessages();
  SaveWindow(main_, "tetrion_meters.png");
  SaveWindow(mini_, "tetrion_mini_meters_lamp.png");
  ClickAndRest(Button(lay::ida::kBypass));
  ui::ProcessMessages();
  SaveWindow(mini_, "tetrion_mini_bypass.png");
  ui::PushModalScript([](ui::ModalContext& m) {
    ui::ProcessMessages();
    SaveWindow(m.window(), "tetrion_about.png");
    m.Close();
  });
  ClickAndRest(main_, 300, 20);
}

}  // namespace
