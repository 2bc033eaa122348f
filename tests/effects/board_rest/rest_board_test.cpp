// The four-band compressor limiter, the reverb and the mid/side tool end to end through
// kavi against a simulated effects board: a remote step through the library record reaches
// the board as delta records equal to the pure block; the values the board reads back
// drive the meters of the open views.
#include <cmath>

#include "plugins/cathedra/cathedra_dsp.h"
#include "plugins/cathedra/cathedra_layout.h"
#include "plugins/stereon/stereon_dsp.h"
#include "plugins/stereon/stereon_layout.h"
#include "plugins/tetrion/tetrion_dsp.h"
#include "plugins/tetrion/tetrion_layout.h"
#include "tests/effects/board/board_host.h"

namespace {

using namespace fxboard;
using plat::gfx::Rgb;

const char* kBoard = R"(
wt64 3 2 0x41
dsp id 22 version 4.2.25
effects 3 rk8 version 1.2.3
effects_kind 3 4 Tetrion 0x01000001 4 E3B80D5E464D53940B2D60B4EE7D9A23
effects_kind 3 8 Cathedra 0x01000204 2 D4975B344CD2A74AE93DB4A5D030368E
effects_kind 3 11 Stereon 0x01000000 8 FE7C5B4744A7A00064364081C0CAF653
)";

// The skins' lit meter colours: green, yellow, red, and the blue of tetrion's first two
// meters of a band.
bool IsLit(Rgb p) {
  return p == Rgb::FromHex(0x3CC850) || p == Rgb::FromHex(0xE8C030) || p == Rgb::FromHex(0xE8402A) ||
         p == Rgb::FromHex(0x3C8CF0);
}

class RestBoard : public BoardHost {
 protected:
  RestBoard() : BoardHost(kBoard) {}

  template <class Block, class Context>
  Bytes Pure(const Plug_Instance_Record& rec) {
    Context c;
    const Bytes stored = ContextOf(rec);
    std::memcpy(c.data(), stored.data(), c.size());
    Block b{};
    if constexpr (std::is_same_v<Block, tetrion::Block>) tetrion::ComputeBlock(c, 48000, b);
    else if constexpr (std::is_same_v<Block, cathedra::Block>) cathedra::ComputeBlock(c, 48000, b);
    else stereon::ComputeBlock(c, 48000, b);
    return Bytes(b.data(), b.data() + b.size());
  }
  // A remote step through the library record: one parameter frame, the pure block on board.
  template <class Block, class Context>
  void StepReachesTheBoard(Plug_Instance_Record& rec, int type, int kind, float value) {
    ASSERT_NE(Library(rec).GenericRemoteSendValue, nullptr);
    ASSERT_EQ(Library(rec).GenericRemoteSendValue(rec.handle, type, kind, value), 0);
    const int frames = Board().param_frames;
    EXPECT_EQ(kavi::Plug_Instance_Poll(0, kSlot, rec), 1);
    EXPECT_EQ(Board().param_frames, frames + 1);
    EXPECT_EQ(OnBoard(rec, Block::kSize), (Pure<Block, Context>(rec)));
  }
  int LitRows(ui::WindowId w, int x, int top, int height) {
    int n = 0;
    for (int i = 0; i < height; ++i)
      if (IsLit(PixelOf(w, x, top + height - 1 - i))) n = i + 1;
    return n;
  }
  bool Over(const Plug_Instance_Record& rec) { return static_cast<FxObject*>(rec.handle)->overload; }
};

TEST_F(RestBoard, FourBandCompressorLimiter) {
  Plug_Instance_Record& rec = Place("Tetrion", 0);
  EXPECT_EQ(OnBoard(rec, tetrion::kBlockSize), (Pure<tetrion::Block, tetrion::Context>(rec)));
  OpenViews(rec, tetrion::layout::kMainWidth, tetrion::layout::kMainHeight);
  StepReachesTheBoard<tetrion::Block, tetrion::Context>(rec, 1, 33, 2.0f);  // band 1's gain + 1 dB
  tetrion::Context c;
  std::memcpy(c.data(), ContextOf(rec).data(), c.size());
  EXPECT_EQ(c.F32(tetrion::ctx::Band(1) + tetrion::ctx::kGain), 1.0f);
  // Read back: levels, the band-meter bytes (band 3's four first; word 4's bytes read as a
  // float are not a number) and the gains of bands 3 to 0.
  namespace lay = tetrion::layout;
  const std::uint8_t bytes[16] = {0xFF, 0, 0xC0, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  std::vector<float> words = {kFull * 0.5f, 0, 0, kFull * 1.5f, 0, 0, 0, 0, 1, 1, 0.25f, 1};
  std::memcpy(&words[4], bytes, 16);
  Levels(rec, words);
  EXPECT_EQ(LitRows(main_, lay::kBandMeterX[0] + 3, lay::kMeterTop, lay::kBandMeterH), 128);
  EXPECT_EQ(LitRows(main_, lay::kBandMeterX[1] + 3, lay::kMeterTop, lay::kBandMeterH), 0);
  EXPECT_EQ(LitRows(main_, lay::kBandMeterX[3] + 3, lay::kMeterTop, lay::kBandMeterH),
            int(std::trunc((20 * std::log10(127.0 / 256) + 36) * 3.5833333)));
  EXPECT_EQ(PixelOf(main_, lay::kReductionX[2] + 3, lay::kMeterTop + 20), (Rgb{0xFC, 0x3C, 0x1E}));
  EXPECT_EQ(PixelOf(main_, lay::kReductionX[2] + 3, lay::kMeterTop + 21), (Rgb{0, 0, 0}));
  EXPECT_TRUE(Over(rec));  // level 4 (word 3) above full scale
  // Levels 1 and 2 never light the lamp.
  for (int i = 0; i < 5; ++i) Levels(rec, {kFull * 4, kFull * 4, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1});
  EXPECT_FALSE(Over(rec));
  // 47 bytes are refused and draw nothing.
  ui::WindowCanvas(main_).SetPixel(lay::kLevelX[0] + 3, lay::kMeterTop, Rgb{1, 2, 3});
  EXPECT_EQ(Library(rec).SendRTData(rec.handle, 47, words.data()), -1);
  EXPECT_EQ(Rgb::FromPixel(ui::WindowSurface(main_)->At(lay::kLevelX[0] + 3, lay::kMeterTop)), (Rgb{1, 2, 3}));
}

TEST_F(RestBoard, Reverb) {
  Plug_Instance_Record& rec = Place("Cathedra", 0);
  EXPECT_EQ(OnBoard(rec, cathedra::kBlockSize), (Pure<cathedra::Block, cathedra::Context>(rec)));
  OpenViews(rec, cathedra::layout::kMainWidth, cathedra::layout::kMainHeight);
  StepReachesTheBoard<cathedra::Block, cathedra::Context>(rec, 2, 2, 0.0f);  // the preset key
  EXPECT_EQ(ContextOf(rec)[cathedra::ctx::kPreset], 1);
  namespace lay = cathedra::layout;
  Levels(rec, {kFull, kFull * std::pow(10.0f, -77.0f / 20)});
  EXPECT_EQ(LitRows(main_, lay::kBarX[0] + 3, lay::kBarY, lay::kBarH), 296);
  EXPECT_EQ(LitRows(main_, lay::kBarX[1] + 3, lay::kBarY, lay::kBarH), 2);
  EXPECT_EQ(PixelOf(mini_, lay::kMiniBarLeft + 2, lay::kMiniBarTop), (Rgb{0, 0, 0}));  // the whole mini bar
  EXPECT_FALSE(Over(rec));
  for (int i = 0; i < 100; ++i) Levels(rec, {0, 0});
  Levels(rec, {kFull * std::pow(10.0f, -81.0f / 20), 0});
  EXPECT_EQ(LitRows(main_, lay::kBarX[0] + 3, lay::kBarY, lay::kBarH), 0);
}

TEST_F(RestBoard, MidSideTool) {
  Plug_Instance_Record& rec = Place("Stereon", 0);
  EXPECT_EQ(OnBoard(rec, stereon::kBlockSize), (Pure<stereon::Block, stereon::Context>(rec)));
  OpenViews(rec, stereon::layout::kMainWidth, stereon::layout::kMainHeight);
  StepReachesTheBoard<stereon::Block, stereon::Context>(rec, 1, 0, 50.0f);  // MS gain to 50 %
  GenericRemoteValue text{};
  ASSERT_EQ(Library(rec).GenericRemoteGetValue(rec.handle, 1, 0, &text), 0);
  EXPECT_STREQ(text.text, "50%");
  // The Clip lamp from the outputs only.
  Levels(rec, {kFull * 3, kFull * 3, 0, 0});
  EXPECT_FALSE(Over(rec));
  Levels(rec, {0, 0, 0, kFull * 1.2f});
  EXPECT_TRUE(Over(rec));
  namespace lay = stereon::layout;
  ui::ProcessMessages();
  EXPECT_EQ(PixelOf(mini_, lay::kMiniLampX + 9, lay::kMiniLampY + 8), Rgb::FromHex(0xFF3020));
}

}  // namespace
