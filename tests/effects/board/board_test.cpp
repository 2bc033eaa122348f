// The dynamics effects end to end through kavi against a simulated RK8 effects board: kavi
// catalogues the run tree's plug-ins, places an effect, sends its block; a console-remote
// step through the library record reaches the board as delta records; the values the
// board reads back drive the meters of the effect's open views.
#include <cmath>

#include "plugins/bastion/bastion_dsp.h"
#include "plugins/bastion/bastion_layout.h"
#include "plugins/clampor/clampor_dsp.h"
#include "plugins/clampor/clampor_layout.h"
#include "plugins/sibilon/sibilon_dsp.h"
#include "plugins/sibilon/sibilon_layout.h"
#include "tests/effects/board/board_host.h"

namespace {

using namespace fxboard;

const plat::gfx::Rgb kBlack{0, 0, 0};

// The board offers the three dynamics effects as the run tree's descriptors number them.
const char* kBoard = R"(
wt64 3 2 0x41
dsp id 22 version 4.2.25
effects 3 rk8 version 1.2.3
effects_kind 3 1 Compressor 0x01000101 8 575AD2BC4A85B03B1717EA8D67540161
effects_kind 3 2 Sibilon 0x01000006 8 A8D25B40430DE9E9056D808461CED18C
effects_kind 3 3 Clampor 0x01000005 8 9DF40ED2466F1CA55209E5B9442B56DD
)";

class EffectsBoard : public BoardHost {
 protected:
  EffectsBoard() : BoardHost(kBoard) {}
};

TEST_F(EffectsBoard, ARemoteStepReachesTheBoardAsDeltaRecords) {
  Plug_Instance_Record& rec = Place("Compressor", 0);
  bastion::Block expected{};
  bastion::ComputeBlock(bastion::DefaultContext(), 48000, expected);
  EXPECT_EQ(OnBoard(rec, expected.size()), Bytes(expected.data(), expected.data() + expected.size()));
  EXPECT_EQ(kavi::Plug_Instance_Poll(0, kSlot, rec), 0);  // nothing new: a meter read

  // +3 steps on the side chain's high-pass through the library record's bound entry.
  ASSERT_NE(Library(rec).GenericRemoteSendValue, nullptr);
  ASSERT_EQ(Library(rec).GenericRemoteSendValue(rec.handle, 1, 7, 3.0f), 0);
  const int frames = Board().param_frames;
  EXPECT_EQ(kavi::Plug_Instance_Poll(0, kSlot, rec), 1);
  EXPECT_EQ(Board().param_frames, frames + 1);
  bastion::Context stepped;
  const Bytes context = ContextOf(rec);
  std::memcpy(stepped.data(), context.data(), stepped.size());
  EXPECT_NEAR(stepped.F32(bastion::ctx::kHighPassFreq), 22.2f, 0.05f);
  bastion::ComputeBlock(stepped, 48000, expected);
  EXPECT_EQ(OnBoard(rec, expected.size()), Bytes(expected.data(), expected.data() + expected.size()));

  GenericRemoteValue text{};
  ASSERT_EQ(Library(rec).GenericRemoteGetValue(rec.handle, 1, 7, &text), 0);
  EXPECT_STREQ(text.text, "22.2 Hz");
}

TEST_F(EffectsBoard, CompressorMetersFromTheBoard) {
  Plug_Instance_Record& rec = Place("Compressor", 0);
  OpenViews(rec, bastion::layout::kMainWidth, bastion::layout::kMainHeight);
  // A gain factor of 0.5: 56 rows of gain reduction in the main view, 11 in the mini view.
  Levels(rec, {0, 0, 0, 0.5f});
  namespace layout = bastion::layout;
  const int x = layout::kReductionX0 + 3, top = layout::kReductionTop;
  const plat::gfx::Rgb lit = plat::gfx::Rgb::FromColorRef(0x1E3CFC);  // palette 2
  EXPECT_EQ(PixelOf(main_, x, top + 55), lit);
  EXPECT_EQ(PixelOf(main_, x, top + 56), kBlack);
  EXPECT_EQ(PixelOf(mini_, layout::kMiniBarX0 + 2, layout::kMiniBarTop + 10), kBlack);
  EXPECT_NE(PixelOf(mini_, layout::kMiniBarX0 + 2, layout::kMiniBarTop + 11), kBlack);
  // The values change between polls; an output over full scale lights the lamp.
  const ui::Point lamp{layout::kMiniLampX + 7, layout::kMiniLampY + 7};
  const plat::gfx::Rgb dark = PixelOf(mini_, lamp.x, lamp.y);
  Levels(rec, {kFull * 2, 0, 0, 1.0f});
  ui::ProcessMessages();
  EXPECT_NE(PixelOf(mini_, lamp.x, lamp.y), dark);
  // With both views closed the holds go on: 0.5 held, returned to 0.55, shows 48 rows.
  ASSERT_EQ(Library(rec).CloseMainView(rec.handle), 0);
  ASSERT_EQ(Library(rec).CloseMiniView(rec.handle), 0);
  Levels(rec, {0, 0, 0, 0.5f});
  ASSERT_EQ(Library(rec).OpenMainView(rec.handle, reinterpret_cast<void*>(static_cast<std::uintptr_t>(main_host_)), 0,
                                      50, layout::kMainWidth, layout::kMainHeight),
            0);
  main_ = ui::GetChildren(main_host_).front();
  ui::ProcessMessages();
  Levels(rec, {0, 0, 0, 1.0f});
  EXPECT_EQ(PixelOf(main_, x, top + 47), lit);
  EXPECT_EQ(PixelOf(main_, x, top + 48), kBlack);
  // A value that is not a number is dropped on the way: the hold only returns (0.605, 40 rows).
  Levels(rec, {std::nanf(""), 0, 0, std::nanf("")});
  EXPECT_EQ(PixelOf(main_, x, top + 39), lit);
  EXPECT_EQ(PixelOf(main_, x, top + 40), kBlack);
}

TEST_F(EffectsBoard, DeEsserAndLimiterMetersFromTheBoard) {
  Plug_Instance_Record& de_esser = Place("Sibilon", 0);
  OpenViews(de_esser, sibilon::layout::kMainWidth, sibilon::layout::kMainHeight);
  // Gain 0.5 (-6.02 dB): 24 rows of the de-esser's reduction meter, 14 of its mini bar.
  Levels(de_esser, {0, 0, 0, 0.5f});
  const plat::gfx::Rgb amber{0xF0, 0xA0, 0x28};
  namespace sl = sibilon::layout;
  EXPECT_EQ(PixelOf(main_, sl::kReductionX + 2, sl::kReductionY + 22), amber);
  EXPECT_NE(PixelOf(main_, sl::kReductionX + 2, sl::kReductionY + 24), amber);
  EXPECT_EQ(PixelOf(mini_, sl::kMiniBarX0 + 1, sl::kMiniBarTop + 13), kBlack);
  EXPECT_NE(PixelOf(mini_, sl::kMiniBarX0 + 1, sl::kMiniBarTop + 14), kBlack);
  ASSERT_EQ(kavi::Plug_Place(0, kSlot, 0, 0, "", false), 0);  // removed: its views go with it
  placed_.clear();
  ui::DestroyWindow(main_host_);
  ui::DestroyWindow(mini_host_);

  // The limiter: a gain of 1.0 lights one row of each reduction meter and no mini column.
  Plug_Instance_Record& limiter = Place("Clampor", 1);
  OpenViews(limiter, clampor::layout::kMainWidth, clampor::layout::kMainHeight);
  Levels(limiter, {kFull * 0.1f, kFull * 0.1f, 1.0f, 1.0f});
  namespace cl = clampor::layout;
  for (int x : cl::kReductionX) {
    EXPECT_EQ(PixelOf(main_, x + 2, cl::kMeterY), amber);
    EXPECT_NE(PixelOf(main_, x + 2, cl::kMeterY + 1), amber);
  }
  EXPECT_NE(PixelOf(mini_, cl::kMiniBarRight - 1, cl::kMiniBarY + 2), amber);
  Levels(limiter, {0, 0, 1.0f, 0.5f});  // the smaller gain: 24 columns from the right
  EXPECT_EQ(PixelOf(mini_, cl::kMiniBarRight - 24, cl::kMiniBarY + 2), amber);
  EXPECT_NE(PixelOf(mini_, cl::kMiniBarRight - 25, cl::kMiniBarY + 2), amber);
}

}  // namespace
