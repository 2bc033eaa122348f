// The tap delay and the chorus end to end through kavi against a simulated RK8 effects
// board: a console-remote step reaches the board as delta records; the board's tap timing
// reaches the delay as a host tempo, which its open views show and, with Auto Fit, apply;
// the values the board reads back drive the peak meters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kavi/board_commands.h"
#include "kavi/link.h"
#include "kavi/plug_host.h"
#include "kavi/reco.h"
#include "kavi/sysdeps.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "plugins/framework/fxplug.h"
#include "plugins/rivulet/rivulet_dsp.h"
#include "plugins/rivulet/rivulet_layout.h"
#include "plugins/shimora/shimora_dsp.h"
#include "plugins/shimora/shimora_layout.h"
#include "sim/effects_board.h"
#include "tests/kavi/recording_port.h"
#include "tests/kavi/sim_port.h"
#include "tests/effects/board/board_host.h"
#include "tests/plugins/test_env.h"

namespace {

using namespace fxboard;

const char* kBoard = R"(
wt64 3 2 0x41
dsp id 22 version 4.2.25
effects 3 rk8 version 1.2.3
effects_kind 3 1 Rivulet 0x01000006 8 09742A834F8A3998281522AD07968C2C
effects_kind 3 2 Chorus 0x01000007 8 3F1E1FD948E594580D8B299E55EEE42E
)";

class DelayBoard : public BoardHost {
 protected:
  DelayBoard() : BoardHost(kBoard) {}

  template <class C>
  static C ContextOf(const Plug_Instance_Record& rec) {
    C c;
    EXPECT_EQ(Library(rec).GetContext(rec.handle, c.data()), 0);
    return c;
  }
  // The delay's block as the board should hold it: computed over the previous one.
  template <class B>
  static Bytes Expected(const B& b) {
    return Bytes(b.data(), b.data() + b.size());
  }
  // The peak bars and the lamp at the given places, for a full-scale left channel, then
  // over full scale, then decaying by 0.9 a read.
  void CheckMeters(Plug_Instance_Record& rec, int bar_x, int bar_top) {
    const plat::gfx::Rgb lit_red{0xE8, 0x40, 0x2A}, dark_red{0x3A, 0x18, 0x12}, lamp_lit{0xFF, 0x30, 0x20};
    const int bottom = bar_top + 160;
    const auto lamp = [&] {
      ui::ProcessMessages();
      return PixelOf(mini_, 94 + 8, 37 + 8) == lamp_lit;
    };
    Levels(rec, {kFull, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(PixelOf(main_, bar_x + 2, bottom - 148), lit_red);
    EXPECT_EQ(PixelOf(main_, bar_x + 2, bottom - 149), dark_red);
    EXPECT_FALSE(lamp());
    Levels(rec, {1.2f * kFull, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(lamp());
    Levels(rec, {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(lamp()) << "1.08 held";
    Levels(rec, {0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(lamp()) << "0.972 held";
  }
};

TEST_F(DelayBoard, ARemoteStepReachesTheBoardAsDeltaRecords) {
  Plug_Instance_Record& rec = Place("Rivulet", 0);
  rivulet::Block expected{};
  rivulet::ComputeBlock(rivulet::DefaultContext(), 48000, expected);
  EXPECT_EQ(OnBoard(rec, expected.size()), Expected(expected));
  // Tap 1's delay +3 steps (0.015 s) through the library record's bound entry.
  ASSERT_EQ(Library(rec).GenericRemoteSendValue(rec.handle, 1, 4, 3.0f), 0);
  const int frames = Board().param_frames;
  EXPECT_EQ(kavi::Plug_Instance_Poll(0, kSlot, rec), 1);
  EXPECT_EQ(Board().param_frames, frames + 1);
  const auto stepped = ContextOf<rivulet::Context>(rec);
  EXPECT_NEAR(stepped.F32(rivulet::ctx::TapDelay(0)), 0.515f, 1e-6f);
  rivulet::ComputeBlock(stepped, 48000, expected);
  EXPECT_EQ(OnBoard(rec, expected.size()), Expected(expected));
}

TEST_F(DelayBoard, TheBoardsTapTimingIsShownAndAppliedWithAutoFit) {
  Plug_Instance_Record& rec = Place("Rivulet", 0);
  auto c = ContextOf<rivulet::Context>(rec);
  c.SetU32(rivulet::ctx::kOptions, rivulet::kAutoFit);
  ASSERT_EQ(Library(rec).SetContext(rec.handle, c.data(), int(c.size())), 0);
  kavi::Plug_Instance_Poll(0, kSlot, rec);  // a context set whole goes to the board
  OpenViews(rec, rivulet::layout::kMainWidth, rivulet::layout::kMainHeight);
  // Tap words of one second as kavi reads them (46 counts of the system's counter a unit):
  // 60 bpm.
  const double frequency = kavi::FrequenceSysteme();
  ASSERT_GT(frequency, 0.0);
  const int word = int(std::ceil(1000.0 * frequency / 46.0));
  ASSERT_LT(word, 65536) << "the counter rate is too high for the tap words";
  Board().tap = {word, word, word, word, word};
  EXPECT_EQ(kavi::QB8plugCheck(0, kSlot), 0);
  const float tempo = record_->racks[0].slots[kSlot].tap_tempo;
  EXPECT_NEAR(tempo, 60.0f, 0.1f);
  // The gain graph shows the locked tempo in palette colour 1.
  ui::ProcessMessages();
  const ui::Point graph = ui::ClientToScreen(main_, ui::Point{rivulet::layout::kGainGraphX, rivulet::layout::kGainGraphY});
  const plat::gfx::Image screen = ui::ComposeScreen();
  int red = 0;
  for (int y = 0; y < rivulet::layout::kGraphH; ++y)
    for (int x = 0; x < rivulet::layout::kGraphW; ++x)
      red += plat::gfx::Rgb::FromPixel(screen.At(graph.x + x, graph.y + y)) == plat::gfx::Rgb::FromColorRef(0x1428CC);
  EXPECT_GT(red, 100);
  // Three ticks later the delays are refitted from 120 to the board's tempo; the next
  // poll sends the new block.
  ui::AdvanceTime(600);
  const auto fitted = ContextOf<rivulet::Context>(rec);
  EXPECT_EQ(fitted.F32(rivulet::ctx::kTempo), tempo);
  EXPECT_NEAR(fitted.F32(rivulet::ctx::TapDelay(0)), 0.5f * 120.0f / tempo, 1e-5f);
  EXPECT_EQ(kavi::QB8plugCheck(0, kSlot), 1);
  rivulet::Block expected{};
  const Bytes before = OnBoard(rec, expected.size());
  std::memcpy(expected.data(), before.data(), expected.size());
  rivulet::ComputeBlock(fitted, 48000, expected);
  EXPECT_EQ(OnBoard(rec, expected.size()), Expected(expected));
}

TEST_F(DelayBoard, PeakMetersFromTheBoard) {
  Plug_Instance_Record& delay = Place("Rivulet", 0);
  OpenViews(delay, rivulet::layout::kMainWidth, rivulet::layout::kMainHeight);
  CheckMeters(delay, rivulet::layout::kBarLeftX, rivulet::layout::kBarTopY);
}

TEST_F(DelayBoard, ChorusPeakMetersFromTheBoard) {
  Plug_Instance_Record& chorus = Place("Chorus", 1);
  OpenViews(chorus, shimora::layout::kMainWidth, shimora::layout::kMainHeight);
  CheckMeters(chorus, shimora::layout::kBarLeftX, shimora::layout::kBarTopY);
}

}  // namespace
