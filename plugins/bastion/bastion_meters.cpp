// bastion's meters from the four values the effects board reads back: output peaks of both
// channels (32-bit scale), the detector level (18-bit scale) and the gain factor.

#include "platform/ui/window.h"
#include "plugins/bastion/bastion_view.h"
#include "plugins/framework/fxplug_meters.h"
#include "plugins/framework/zr2ctl.h"

namespace bastion {

namespace {

using namespace layout;
using plat::gfx::Rect;

const plat::gfx::Rgb kOrange{255, 160, 40};

// The bars over the display belong to the transfer curve, so they are drawn only in display mode
// 0; the meters beside it are drawn in either mode.
void DrawMain(FxObject& o, ViewState& st) {
  FxViewPainter view(o.main_view);
  if (!view.open()) return;
  if (st.display_mode == 0) {
    // Over the transfer curve: the detector on its input axis, the outputs on its output axis.
    const int n = FXPLUG_PeakPixels(FXPLUG_LevelDb(st.holds.detector), 45, 3, -80, 2, kDetectorBarEnd - kDetectorBarX);
    // Each bar is painted as two touching fills, the lit part and the rest, so a falling level
    // erases its old pixels without a clear of the whole display.
    view.Fill(Rect{kDetectorBarX, kDetectorBarY0, kDetectorBarX + n, kDetectorBarY1}, kOrange);
    view.Fill(Rect{kDetectorBarX + n, kDetectorBarY0, kDetectorBarEnd, kDetectorBarY1}, ZR2CTL_GetColor(0));
    for (int c = 0; c < 2; ++c) {
      // The output factor is divided out again to put the level on the curve's own axis: with +6
      // dB of output gain and no make-up, the peak is multiplied by about 0.5.
      const double db = FXPLUG_LevelDb(double(st.holds.output[c]) * st.inverse_output);
      const int lit = FXPLUG_PeakPixels(db, 45, 3, -80, 2, kOutputBarBottom - kOutputBarTop);
      const int x0 = kOutputBarX[c], x1 = x0 + kOutputBarWidth;
      view.Fill(Rect{x0, kOutputBarBottom - lit, x1, kOutputBarBottom}, kOrange);
      view.Fill(Rect{x0, kOutputBarTop, x1, kOutputBarBottom - lit}, ZR2CTL_GetColor(0));
    }
  }
  // A gain factor below 1 is negative in dB, hence the negative scale. The 337 pixels span 36 dB,
  // so a factor of 0.5 (-6.02 dB) gives about 56 pixels.
  const int reduction = FXPLUG_Pixels(FXPLUG_LevelDb(st.holds.gain) * -9.361111, 0, kReductionBottom - kReductionTop);
  view.BarFromTop(Rect{kReductionX0, kReductionTop, kReductionX1, kReductionBottom}, reduction, ZR2CTL_GetColor(2),
                  ZR2CTL_GetColor(0));
  view.VerticalMeter(kDetectorX, kDetectorY, kDetectorW, kDetectorH, FXPLUG_Bitmap(bmp::kDetectorLit),
                     FXPLUG_Bitmap(bmp::kDetectorDark),
                     FXPLUG_PeakPixels(FXPLUG_LevelDb(st.holds.detector), 33, 2, -80, 2, kDetectorH),
                     FxViewPainter::Grow::FromBottom);
  for (int c = 0; c < 2; ++c) {
    const double db = FXPLUG_LevelDb(st.holds.output[c]);
    view.VerticalMeter(kOutputX[c], kOutputY, kOutputW, kOutputH, FXPLUG_Bitmap(bmp::kOutputLit),
                       FXPLUG_Bitmap(bmp::kOutputDark), FXPLUG_PeakPixels(db, 84, 3.5119047, -90, 2, kOutputH),
                       FxViewPainter::Grow::FromBottom);
  }
}

void DrawMini(FxObject& o, ViewState& st) {
  if (o.mini_view == plat::ui::kNoWindow) return;
  FXPLUG_SetOverLamp(o, st.holds.Over());
  FxViewPainter mini(o.mini_view);
  // The 34 pixels at 1.95 per dB cover about 17 dB; deeper reduction stays at the full bar.
  const int n = FXPLUG_Pixels(FXPLUG_LevelDb(st.holds.gain) * -1.95, 0, kMiniBarBottom - kMiniBarTop);
  mini.BarFromTop(Rect{kMiniBarX0, kMiniBarTop, kMiniBarX1, kMiniBarBottom}, n, ZR2CTL_GetColor(0),
                  ZR2CTL_GetColor(13));
}

}  // namespace

// The order matters: new values are taken, then drawn, and the holds decay last, so a fresh peak
// is shown before it starts to fall. With fewer than four values nothing is drawn and nothing
// decays.
void TakeRealTimeValues(FxObject& o, const float* values, const std::uint8_t* fresh, int count) {
  if (count < 4) return;
  ViewState& st = State(o);
  st.holds.Take(o, values, fresh);
  DrawMain(o, st);
  DrawMini(o, st);
  st.holds.Decay(o);
}

}  // namespace bastion
