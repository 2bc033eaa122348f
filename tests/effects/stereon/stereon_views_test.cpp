// The mid/side tool's views through its library: the knob and bypass with their rows and
// automation, the mini display's texts, remote steps, meters and the Clip lamp, hostile
// contexts and screens.
#include <cmath>
#include <limits>

#include "plugins/stereon/stereon_dsp.h"
#include "plugins/stereon/stereon_layout.h"
#include "tests/effects/view_host.h"

namespace {

using namespace fxview;
using namespace stereon;
namespace id = stereon::layout::id;
namespace lay = stereon::layout;

constexpr plat::gfx::Rgb kText = plat::gfx::Rgb::FromHex(0x545454);  // palette colour 10

// One text of the expected picture: its top-left corner in pixels, the font height, and the
// weight, 400 for plain and 700 for bold.
struct TextAt {
  int x, y, height, weight;
  std::string text;
};
// The pixels the texts cover when drawn from their top-left corners in a w x h box.
std::vector<bool> TextsMask(int w, int h, const std::vector<TextAt>& texts) {
  plat::gfx::Image image(w, h, 0xFFFFFFFFu);
  plat::gfx::Canvas dc(image);
  dc.SetTextColor(plat::gfx::kBlack);
  // A transparent background keeps a later text from painting over the pixels of an earlier one.
  dc.SetBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  for (const TextAt& t : texts) {
    dc.SetFont(plat::gfx::Font{"Arial", t.height, 0, t.weight});
    dc.TextOut(t.x, t.y, t.text);
  }
  // The mask runs row by row, so pixel (x, y) is at y * w + x; MiniShows turns an index back into
  // coordinates on that basis.
  std::vector<bool> mask;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mask.push_back(plat::gfx::Rgb::FromPixel(image.At(x, y)) == plat::gfx::kBlack);
  return mask;
}

// Fixture for the main and mini views of the mid/side tool. Its helpers set a context, then read
// the result back as block bytes, matrix words or display pixels.
class StereonViews : public ViewHost {
 protected:
  StereonViews() : ViewHost("stereon", lay::kMainWidth, lay::kMainHeight) {}

  ::testing::AssertionResult BlockIsPure() const {
    // The type needs its namespace here, because inside the class the plain name Context means the
    // method called on the next line.
    stereon::Context c;
    const Bytes b = Context();
    std::memcpy(c.data(), b.data(), c.size());
    stereon::Block expected{};
    ComputeBlock(c, 48000, expected);
    // Compares bytes, not floats, so a -0.0 in place of 0.0 counts as a difference. The expected
    // block is computed for 48000, so the host must run at that rate.
    if (AllBlock() == Bytes(expected.data(), expected.data() + expected.size())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the block is not the pure computation of the context";
  }
  std::vector<float> Words() const {
    const Bytes b = AllBlock();
    std::vector<float> w(4);
    // The four matrix words are the first 16 bytes of the block: sum, sum, difference, negated
    // difference.
    std::memcpy(w.data(), b.data(), 16);
    return w;
  }
  // Starts from the default context on each call, so a bypass set earlier is cleared unless it is
  // passed again. Messages are processed so that the views have caught up before pixels are read.
  void SetGain(float gain, std::uint32_t bypass = 0) {
    stereon::Context c = DefaultContext();
    c.SetF32(ctx::kMsGain, gain);
    c.SetU32(ctx::kBypass, bypass);
    ASSERT_EQ(SetContext(Bytes(c.data(), c.data() + c.size())), 0);
    ui::ProcessMessages();
  }
  ui::WindowId Display() const { return Find(1, Kind::Free, mini_); }
  // The mini display shows exactly these three texts (font 9 on top; 5 bold and 4 plain below).
  ::testing::AssertionResult MiniShows(const std::string& top, const std::string& m, bool m_bold, const std::string& s,
                                       bool s_bold) const {
    ui::ProcessMessages();
    const std::vector<bool> expected =
        TextsMask(lay::kMiniDisplayW, lay::kMiniDisplayH,
                  {{44, 4, 18, 700, top}, {44, 24, 14, m_bold ? 700 : 400, m}, {74, 24, 14, s_bold ? 700 : 400, s}});
    // The expected texts are drawn in black and the display draws in kText, so only the covered
    // positions are compared. A text in another colour would count as missing.
    const std::vector<bool> shown = ColourMask(Display(), kText);
    if (shown == expected) return ::testing::AssertionSuccess();
    int differ = 0, first = -1;
    // The count stops at the shorter mask; if only the sizes differ, the message reports 0
    // differing pixels and the size at its end is the clue.
    for (std::size_t i = 0; i < shown.size() && i < expected.size(); ++i)
      if (shown[i] != expected[i]) { ++differ; if (first < 0) first = int(i); }
    return ::testing::AssertionFailure() << "the mini display does not show " << top << " / " << m << " / " << s
                                         << " (" << differ << " pixels differ, first " << first % lay::kMiniDisplayW << ", " << first / lay::kMiniDisplayW << " of " << shown.size() << ")";
  }
  // A positive dy moves the pointer down and lowers the value. The movement is a single step, so
  // the final value depends on the whole distance.
  static void Drag(ui::WindowId c, int dy) {
    Press(c, 25, 25);
    MoveTo(c, 25, 25 + dy);
    Up(c, 25, 25 + dy);
    ui::AdvanceTime(1000);
  }
};

TEST_F(StereonViews, TheKnobSetsTheGainWithItsRowAndAutomation) {
  SetGain(20.0f);
  // Drops whatever the setup left behind, so that the checks below see only the effects of the
  // drag.
  TakePending();
  TakeRemoteChanged();
  Notes().clear();
  Drag(Knob(id::kMsGain), 40);  // down 40 steps of 0.5: 20 to 0
  EXPECT_EQ(F32(ctx::kMsGain), 0.0f);
  const std::vector<float> half = {0.70710677f, 0.70710677f, 0.70710677f, -0.70710677f};
  EXPECT_EQ(Words(), half);
  EXPECT_TRUE(BlockIsPure());
  EXPECT_TRUE(TakeRemoteChanged());
  // Touched rows count from 1 while remote_desc counts from 0: the gain is row 2 here and index 1
  // there. Its automation parameter is also 1.
  EXPECT_EQ(TakeTouchedRow(), 2);
  // A drag may send several values between touch and release, so the checks fix only the first
  // note, the last value and the release.
  ASSERT_GE(Notes().size(), 3u);
  EXPECT_EQ(Notes().front(), (Note{FXCB_AUTO_TOUCH, 1, 0}));
  EXPECT_EQ(Notes()[Notes().size() - 2], (Note{FXCB_AUTO_VALUE, 1, 0.0f}));
  EXPECT_EQ(Notes().back(), (Note{FXCB_AUTO_RELEASE, 1, 0}));
  // Both gains are 0.7071, which is -3.01 dB, shown as -3.0. Neither is bold when they are equal.
  EXPECT_TRUE(MiniShows("0.0%", "-3.0", false, "-3.0", false));

  // 200 pixels at 0.5 each take the gain from 0 down by 100, exactly to the lower end.
  Drag(Knob(id::kMsGain), 200);  // to -100: sum only, the side gain is gone
  EXPECT_EQ(F32(ctx::kMsGain), -100.0f);
  EXPECT_TRUE(BlockIsPure());
  // The fourth word is the negated difference gain, so at zero it must be -0.0; comparing it with
  // 0 would not show the sign.
  EXPECT_TRUE(std::signbit(Words()[3]));
  EXPECT_TRUE(MiniShows("-100.0%", "0.0", true, "-inf", false));
  SetGain(100.0f);
  EXPECT_TRUE(MiniShows("100.0%", "-inf", false, "0.0", true));
}

TEST_F(StereonViews, BypassFromEitherViewShowsBypass) {
  Notes().clear();
  ClickAndRest(Button(id::kBypass));
  EXPECT_EQ(U32(ctx::kBypass), 1u);
  EXPECT_EQ(Words(), (std::vector<float>{1, 0, 0, 1}));
  EXPECT_EQ(Value(Find(0, Kind::Button, mini_)), 1.0f);
  // The gain texts still come from the stored gain, although the matrix is the identity; only the
  // top text reports the bypass.
  EXPECT_TRUE(MiniShows("BYPASS", "-3.0", false, "-3.0", false));
  EXPECT_EQ(TakeTouchedRow(), 1);
  EXPECT_TRUE(TakeRemoteChanged());
  ASSERT_GE(Notes().size(), 3u);
  // Note 0 is the touch, so the new value comes next; bypass is automation parameter 0.
  EXPECT_EQ(Notes()[1], (Note{FXCB_AUTO_VALUE, 0, 1.0f}));
  ClickAndRest(Find(0, Kind::Button, mini_));
  EXPECT_EQ(U32(ctx::kBypass), 0u);
  EXPECT_EQ(Value(Button(id::kBypass)), 0.0f);
  EXPECT_TRUE(MiniShows("0.0%", "-3.0", false, "-3.0", false));
  // Any non-zero word bypasses the matrix and the display; the buttons show only 1.
  SetGain(0.0f, 2);
  EXPECT_EQ(Words(), (std::vector<float>{1, 0, 0, 1}));
  EXPECT_TRUE(MiniShows("BYPASS", "-3.0", false, "-3.0", false));
  EXPECT_EQ(Value(Button(id::kBypass)), 0.0f);
  EXPECT_EQ(Value(Find(0, Kind::Button, mini_)), 0.0f);
}

TEST_F(StereonViews, RemoteRows) {
  SetGain(95.0f);
  TakePending();
  TakeRemoteChanged();
  Notes().clear();
  // The steps from 95 would go past the range, so the stored gain stops at 100.
  ASSERT_EQ(x_->remote_send(h_, 1, 0, 7.0f), 0);
  EXPECT_EQ(F32(ctx::kMsGain), 100.0f);
  EXPECT_EQ(Value(Knob(id::kMsGain)), 100.0f);
  EXPECT_TRUE(TakePending());
  EXPECT_TRUE(BlockIsPure());
  // A change that comes from the remote is not reported back to it, and it sends no automation
  // notes either, unlike the same change made with the knob.
  EXPECT_FALSE(TakeRemoteChanged());
  EXPECT_TRUE(Notes().empty());
  GenericRemoteValue v = RemoteValue(1, 0);
  EXPECT_STREQ(v.text, "100%");
  EXPECT_EQ(v.position, 1.0f);
  // With the main view closed the knob does not follow; it comes back with the context.
  ASSERT_EQ(x_->close_main(h_), 0);
  ASSERT_EQ(x_->remote_send(h_, 1, 0, -250.0f), 0);
  EXPECT_EQ(F32(ctx::kMsGain), -100.0f);
  v = RemoteValue(1, 0);
  EXPECT_STREQ(v.text, "-100%");
  EXPECT_EQ(v.position, 0.0f);
  OpenMain();
  EXPECT_EQ(Value(Knob(id::kMsGain)), -100.0f);
  // The bypass key.
  ASSERT_EQ(x_->remote_send(h_, 2, 0, 0.0f), 0);
  // The key toggles the stored word; the 0.0 sent with it is not taken as the new state.
  EXPECT_EQ(U32(ctx::kBypass), 1u);
  EXPECT_EQ(Value(Button(id::kBypass)), 1.0f);
  EXPECT_EQ(Value(Find(0, Kind::Button, mini_)), 1.0f);
  EXPECT_STREQ(RemoteValue(2, 0).text, "On");
  EXPECT_TRUE(BlockIsPure());
  // Error codes in their order.
  EXPECT_EQ(x_->remote_send(h_, 1, 1, 1.0f), -1);
  EXPECT_EQ(x_->remote_send(h_, 2, 1, 1.0f), -1);
  EXPECT_EQ(x_->remote_send(nullptr, 1, 0, 1.0f), -2);
  // An unknown row gives -1, a null object -2, an object not marked created -3 and a null result
  // pointer -4.
  GenericRemoteValue out{};
  EXPECT_EQ(x_->remote_get(h_, 1, 1, &out), -1);
  EXPECT_EQ(x_->remote_get(nullptr, 1, 0, &out), -2);
  EXPECT_EQ(x_->remote_get(h_, 1, 0, nullptr), -4);
  ClearCreated(h_);
  EXPECT_EQ(x_->remote_send(h_, 1, 0, 1.0f), -3);
  EXPECT_EQ(x_->remote_get(h_, 1, 0, &out), -3);
  // The created mark must be back before the object is used again, or the calls that check it
  // would go on returning -3.
  SetCreated(h_);
  GenericRemoteDesc d{};
  EXPECT_EQ(x_->remote_desc(h_, 1, &d), 0);
  EXPECT_STREQ(d.name, "MS-Gain");
  EXPECT_EQ(x_->remote_desc(h_, 2, &d), -1);
}

TEST_F(StereonViews, AutomationOfTheGain) {
  TakePending();
  EXPECT_EQ(x_->set_auto(h_, 1, -150.0f), 0);
  EXPECT_EQ(F32(ctx::kMsGain), -100.0f);
  // The value is already stored, clamped to -100, but nothing is pending until the commit; the
  // knob is read only after that.
  EXPECT_FALSE(TakePending());
  EXPECT_EQ(x_->commit_auto(h_), 0);
  EXPECT_TRUE(TakePending());
  EXPECT_EQ(Value(Knob(id::kMsGain)), -100.0f);
  float out = 0;
  EXPECT_EQ(x_->get_auto(h_, 1, &out), 0);
  EXPECT_EQ(out, -100.0f);
  // An unknown automation parameter gives -3, whereas an unknown remote row gives -1.
  EXPECT_EQ(x_->get_auto(h_, 2, &out), -3);
  AutoParameterDesc d{};
  EXPECT_EQ(x_->auto_desc(h_, 1, &d), 0);
  // The automation name has no hyphen, unlike the remote row's "MS-Gain"; the two are checked
  // separately.
  EXPECT_STREQ(d.name, "MSGain");
  EXPECT_EQ(d.id, 0x5000u);
}

TEST_F(StereonViews, MetersOnePixelPerDecibelAndTheLampFromTheOutputsOnly) {
  const float full = 2147483647.0f;
  const int bottom = lay::kMeterY + lay::kMeterH;
  // The skin's lit colours (green, yellow, red); its segment gaps are neither lit nor dark,
  // so the levels are chosen to end on a lit segment.
  auto lit_rows = [&](int bar) {
    // Returns the height of the topmost lit row, not the number of lit rows, so the unlit gaps
    // between segments below it do not lower the result.
    int n = 0;
    for (int i = 0; i < lay::kMeterH; ++i) {
      const plat::gfx::Rgb p = PixelOf(main_, lay::kMeterX[bar] + 5, bottom - 1 - i);
      if (p == plat::gfx::Rgb::FromHex(0x3CC850) || p == plat::gfx::Rgb::FromHex(0xE8C030) ||
          p == plat::gfx::Rgb::FromHex(0xE8402A))
        n = i + 1;
    }
    return n;
  };
  // Inputs above full scale never light the lamp. +9.5 dB lights all 65 rows (limited),
  // -21 dB 38, -79 dB one, -81 dB none.
  EXPECT_EQ(Send({full * 3.0f, full * 0.0891251f, full * std::pow(10.0f, -79.0f / 20), full * std::pow(10.0f, -81.0f / 20)}), 0);
  // The first two values are the inputs and the last two the outputs; the first is three times
  // full scale here and still leaves the flag clear.
  EXPECT_FALSE(static_cast<FxObject*>(h_)->overload);
  EXPECT_EQ(lit_rows(0), lay::kMeterH);
  // The factor 0.0891251 is 10 to the power of -21/20.
  EXPECT_EQ(lit_rows(1), 38);
  EXPECT_EQ(lit_rows(2), 1);
  EXPECT_EQ(lit_rows(3), 0);
  EXPECT_EQ(Send({0, 0, 0, full * 1.2f}), 0);
  EXPECT_TRUE(static_cast<FxObject*>(h_)->overload);
  ui::ProcessMessages();
  EXPECT_EQ(PixelOf(mini_, lay::kMiniLampX + 9, lay::kMiniLampY + 8), plat::gfx::Rgb::FromHex(0xFF3020));
  // The holds decay by 0.9 a call: 1.2 x 0.9^2 is below full scale.
  EXPECT_EQ(Send({0, 0, 0, 0}), 0);
  // One call with silence leaves the hold at 1.2 x 0.9 = 1.08, still over full scale; the next
  // takes it to 0.972.
  EXPECT_TRUE(static_cast<FxObject*>(h_)->overload);
  EXPECT_EQ(Send({0, 0, 0, 0}), 0);
  EXPECT_FALSE(static_cast<FxObject*>(h_)->overload);
  EXPECT_EQ(Send({0, 0, 0}), -1);  // 12 bytes
}

TEST_F(StereonViews, HostileContextsDrawAndReadFinite) {
  const float fills[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
  for (float fill : fills) {
    SCOPED_TRACE(fill);
    Bytes c = Context();
    // Overwrites only the gain's four bytes, so the fill reaches the context unclamped and the
    // other fields keep their values.
    std::memcpy(c.data() + ctx::kMsGain, &fill, 4);
    ASSERT_EQ(SetContext(c), 0);
    ui::ProcessMessages();
    EXPECT_TRUE(BlockIsPure());
    const std::string text = RemoteValue(1, 0).text;
    EXPECT_TRUE(text.find("nan") == std::string::npos && text.find("inf") == std::string::npos) << text;
    EXPECT_EQ(x_->remote_send(h_, 1, 0, 1.0f), 0);
    // One remote step from a NaN or infinite gain must store a finite one, so the bad value does
    // not persist in the context.
    EXPECT_TRUE(std::isfinite(F32(ctx::kMsGain)));
    EXPECT_EQ(Send({fill, fill, fill, fill}), 0);
  }
}

TEST_F(StereonViews, Screens) {
  const float full = 2147483647.0f;
  EXPECT_EQ(Send({full * 0.5f, full * 0.1f, full * 0.7f, full * 0.3f}), 0);
  SaveWindow(main_, "stereon_main.png");
  SaveWindow(mini_, "stereon_mini.png");
  // The third value is the first output; at 1.5 times full scale it lights the lamp for the
  // picture.
  EXPECT_EQ(Send({0, 0, full * 1.5f, 0}), 0);
  ui::ProcessMessages();
  SaveWindow(mini_, "stereon_mini_clip.png");
  ClickAndRest(Button(id::kBypass));
  ui::ProcessMessages();
  SaveWindow(mini_, "stereon_mini_bypass.png");
  // The script is queued before the click because the about box runs modally inside it. Without
  // the Close the click would not return.
  ui::PushModalScript([](ui::ModalContext& m) {
    ui::ProcessMessages();
    SaveWindow(m.window(), "stereon_about.png");
    m.Close();
  });
  ClickAndRest(main_, 60, 60);
}

}  // namespace
