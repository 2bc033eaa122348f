// The three equalisers end to end through kavi against a simulated RK8 effects board: a
// console-remote step through the library record reaches the board as delta records equal
// to the pure block; the values the board reads back drive the meters of the open views.
#include <cmath>

#include "plugins/lattice/lattice_dsp.h"
#include "plugins/lattice/lattice_layout.h"
#include "plugins/meridel/meridel_dsp.h"
#include "plugins/meridel/meridel_layout.h"
#include "plugins/spectrel/spectrel_dsp.h"
#include "plugins/spectrel/spectrel_layout.h"
#include "tests/effects/board/board_host.h"

namespace {

using namespace fxboard;

// The board offers the equalisers as the run tree's descriptors number them.
const char* kEqualisers = R"(
wt64 3 2 0x41
dsp id 22 version 4.2.25
effects 3 rk8 version 1.2.3
effects_kind 3 5 Spectrel 0x01000100 7 9DC61AA149A0FC83490F94ACF93F5011
effects_kind 3 6 Meridel 0x01000005 8 4DCA2A6D43E7D200254409AAFB192DFC
effects_kind 3 7 Latt-31 0x01000011 5 44DA19E14B4C404AE5F008980DFE8C37
)";

class EqualiserBoard : public BoardHost {
 protected:
  EqualiserBoard() : BoardHost(kEqualisers) {}

  // After one remote step: one parameter frame of delta records, and the board holds the
  // pure computation of the library's context.
  template <class Context, class Block>
  void StepReachesTheBoard(Plug_Instance_Record& rec, int type, int kind, float value, void (*compute)(const Context&, int, Block&)) {
    Block expected{};
    Context c;
    Bytes context = ContextOf(rec);
    std::memcpy(c.data(), context.data(), c.size());
    compute(c, 48000, expected);
    EXPECT_EQ(OnBoard(rec, expected.size()), Bytes(expected.data(), expected.data() + expected.size()));
    ASSERT_EQ(Library(rec).GenericRemoteSendValue(rec.handle, type, kind, value), 0);
    const int frames = Board().param_frames;
    EXPECT_EQ(kavi::Plug_Instance_Poll(0, kSlot, rec), 1);
    EXPECT_EQ(Board().param_frames, frames + 1);
    context = ContextOf(rec);
    std::memcpy(c.data(), context.data(), c.size());
    compute(c, 48000, expected);
    EXPECT_EQ(OnBoard(rec, expected.size()), Bytes(expected.data(), expected.data() + expected.size()));
  }
};

TEST_F(EqualiserBoard, RemoteStepsReachTheBoardAsDeltaRecords) {
  Plug_Instance_Record& spectrel = Place("Spectrel", 0);
  StepReachesTheBoard(spectrel, 1, 2, 3.0f, spectrel::ComputeBlock);  // strip 0's frequency
  GenericRemoteValue text{};
  ASSERT_EQ(Library(spectrel).GenericRemoteGetValue(spectrel.handle, 1, 2, &text), 0);
  EXPECT_STREQ(text.text, "88.7 Hz");

  Plug_Instance_Record& meridel = Place("Meridel", 1);
  StepReachesTheBoard(meridel, 1, 4, 10.0f, meridel::ComputeBlock);  // cell 1's phase
  ASSERT_EQ(Library(meridel).GenericRemoteGetValue(meridel.handle, 1, 4, &text), 0);
  EXPECT_STREQ(text.text, "20.0\xB0");

  Plug_Instance_Record& lattice = Place("Latt-31", 2);
  StepReachesTheBoard(lattice, 0, 17, 0.75f, lattice::ComputeBlock);  // the 1 kHz band
  ASSERT_EQ(Library(lattice).GenericRemoteGetValue(lattice.handle, 0, 17, &text), 0);
  EXPECT_STREQ(text.text, "3.00");
}

TEST_F(EqualiserBoard, SpectrelMetersAndLamp) {
  Plug_Instance_Record& rec = Place("Spectrel", 0);
  OpenViews(rec, spectrel::layout::kMainWidth, spectrel::layout::kMainHeight);
  namespace sl = spectrel::layout;
  Levels(rec, {0, 0});
  const plat::gfx::Rgb dark_top = PixelOf(main_, sl::kMeterX[0] + 3, sl::kMeterY);
  const ui::Point lamp{sl::kMiniLampX + 7, sl::kMiniLampY + 7};
  const plat::gfx::Rgb lamp_dark = PixelOf(mini_, lamp.x, lamp.y);
  // +6 dB: all 128 rows; the lamp lights above full scale.
  Levels(rec, {kFull * 2.0f, kFull * 2.0f});
  ui::ProcessMessages();
  EXPECT_NE(PixelOf(main_, sl::kMeterX[0] + 3, sl::kMeterY), dark_top);
  EXPECT_NE(PixelOf(mini_, lamp.x, lamp.y), lamp_dark);
  // Quiet: the holds decay (2 x 0.9^7 < 1) and the lamp goes dark again.
  for (int i = 0; i < 7; ++i) Levels(rec, {0, 0});
  ui::ProcessMessages();
  EXPECT_EQ(PixelOf(mini_, lamp.x, lamp.y), lamp_dark);
  EXPECT_EQ(PixelOf(main_, sl::kMeterX[0] + 3, sl::kMeterY), dark_top);
}

TEST_F(EqualiserBoard, MeridelPeakBars) {
  Plug_Instance_Record& rec = Place("Meridel", 0);
  OpenViews(rec, meridel::layout::kMainWidth, meridel::layout::kMainHeight);
  namespace ml = meridel::layout;
  // -20 dB on channel 2: 108 rows of 160 from the bottom.
  const int x = ml::kMeterX[1] + 3, top = ml::kMeterY;
  Levels(rec, {0, kFull * 0.1f});
  const plat::gfx::Rgb lit = PixelOf(main_, x, top + 160 - 108);
  EXPECT_NE(PixelOf(main_, x, top + 160 - 109), lit);
  const ui::Point lamp{ml::kMiniLampX + 8, ml::kMiniLampY + 8};
  const plat::gfx::Rgb dark = PixelOf(mini_, lamp.x, lamp.y);
  Levels(rec, {kFull * 1.2f, 0});
  EXPECT_NE(PixelOf(mini_, lamp.x, lamp.y), dark);
}

TEST_F(EqualiserBoard, LatticeBarsAndTheMiniBar) {
  Plug_Instance_Record& rec = Place("Latt-31", 0);
  OpenViews(rec, lattice::layout::kMainWidth, lattice::layout::kMainHeight);
  namespace ll = lattice::layout;
  const plat::gfx::Rgb dark_top = PixelOf(main_, ll::kMeterX[0] + 5, ll::kMeterY);
  // +7 dB: n = 198, the whole bar; the mini bar full from the larger hold.
  Levels(rec, {kFull * float(std::pow(10.0, 7.0 / 20)), 0});
  EXPECT_NE(PixelOf(main_, ll::kMeterX[0] + 5, ll::kMeterY), dark_top);
  const plat::gfx::Rgb green8 = plat::gfx::Rgb::FromColorRef(0x31A724);
  EXPECT_EQ(PixelOf(mini_, ll::kMiniBarX0 + 2, ll::kMiniBarTop), green8);
  // A value that is not a number is dropped: the holds only decay.
  Levels(rec, {std::nanf(""), std::nanf("")});
  EXPECT_EQ(PixelOf(mini_, ll::kMiniBarX0 + 2, ll::kMiniBarBottom - 1), green8);
}

}  // namespace
