// tetrion's meters from its twelve real-time words: four levels, sixteen band-meter bytes
// (band 3's four first) and the gain factors of bands 3 to 0.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/window.h"
#include "plugins/framework/fxplug_meters.h"
#include "plugins/framework/zr2ctl.h"
#include "plugins/tetrion/tetrion_view.h"

namespace tetrion {

namespace {

using plat::gfx::Rect;
using namespace layout;

// 10 log10 of a gain factor, -50 below 0.00001.
double ReductionDb(float gain) { return gain < 0.00001f ? -50.0 : 10.0 * std::log10(double(gain)); }

// Draws one gain reduction bar hanging from the top: the first n of height pixels take the bar
// colour and the rest the ground colour, so more reduction reaches further down. Both parts are
// filled, so the previous bar is painted over.
void ReductionBar(FxViewPainter& view, int x, int top, int height, int n, bool silenced) {
  view.Fill(Rect{x, top, x + kMeterW, top + n}, ZR2CTL_GetColor(silenced ? 11 : 2));
  view.Fill(Rect{x, top + n, x + kMeterW, top + height}, ZR2CTL_GetColor(0));
}

}  // namespace

// New words are first merged into the holds in ViewState, then both views are drawn from the
// holds, and last the holds fall back one step. A word whose fresh entry is 0 leaves its hold as
// it was.
void TakeRealTimeValues(FxObject& o, const float* values, const std::uint8_t* fresh, int count) {
  if (count < 12) return;
  ViewState& st = State(o);
  for (std::size_t i = 0; i < 4; ++i)
    if (fresh[i]) st.levels[i] = std::max(st.levels[i], FXPLUG_PeakLevel(o, values[i]));
  // Words 4 to 7 are not numbers but four packed bytes each, so memcpy takes their raw bits where
  // a conversion would destroy them. A byte of 128 becomes 0.5.
  for (std::size_t w = 0; w < 4; ++w) {
    if (!fresh[4 + w]) continue;
    std::uint8_t bytes[4];
    std::memcpy(bytes, &values[4 + w], 4);
    for (std::size_t k = 0; k < 4; ++k)
      st.band_meters[4 * w + k] = std::max(st.band_meters[4 * w + k], float(bytes[k]) * (1.0f / 256.0f));
  }
  // A smaller factor means more reduction, so the gains hold their minimum where the levels hold
  // their maximum.
  for (std::size_t i = 0; i < 4; ++i)
    if (fresh[8 + i]) st.gains[i] = std::min(st.gains[i], values[8 + i]);

  const Settings s = Copy(o);
  FxViewPainter view(o.main_view);
  if (view.open()) {
    // gains[0] belongs to band 3, hence 3 - i for the silenced test. A factor of 0.5 gives about
    // -3.01 db, or 10.8 pixels of bar.
    for (int i = 0; i < 4; ++i) {
      const int band = 3 - i;
      ReductionBar(view, kReductionX[i], kMeterTop, kBandMeterH,
                   FXPLUG_Pixels(ReductionDb(st.gains[std::size_t(i)]) * -3.5833333, 0, kBandMeterH),
                   BandSilenced(s, band));
    }
    // Four meters to a band, from band 3 down: j 0 to 3 are band 3 and j 12 to 15 are band 0.
    for (int j = 0; j < 16; ++j) {
      const int band = 3 - j / 4;
      const int lit = BandSilenced(s, band) ? bmp::kBandMeterSilenced
                      : j % 4 >= 2          ? bmp::kBandMeterLit
                                            : bmp::kBandMeterLitB;
      view.VerticalMeter(kBandMeterX[j], kMeterTop, kMeterW, kBandMeterH, FXPLUG_Bitmap(lit),
                         FXPLUG_Bitmap(bmp::kBandMeterDark),
                         FXPLUG_PeakPixels(FXPLUG_LevelDb(st.band_meters[std::size_t(j)]), 36, 3.5833333, -90, 2,
                                           kBandMeterH),
                         FxViewPainter::Grow::FromBottom);
    }
    // Above full scale the bars stop at their tops.
    for (int i = 0; i < 4; ++i)
      view.VerticalMeter(kLevelX[i], kMeterTop, kMeterW, kLevelH, FXPLUG_Bitmap(bmp::kLevelLit),
                         FXPLUG_Bitmap(bmp::kLevelDark),
                         FXPLUG_PeakPixels(FXPLUG_LevelDb(st.levels[std::size_t(i)]), 40, 3.575, -90, 2, kLevelH),
                         FxViewPainter::Grow::FromBottom);
  }
  if (o.mini_view != plat::ui::kNoWindow) {
    // Levels 3 and 4 of the four watch the output.
    FXPLUG_SetOverLamp(o, st.levels[2] > 1.0f || st.levels[3] > 1.0f);
    FxViewPainter mini(o.mini_view);
    for (int i = 0; i < 4; ++i)
      ReductionBar(mini, kMiniReductionX[i], kMiniTop, kMiniMeterH,
                   FXPLUG_Pixels(ReductionDb(st.gains[std::size_t(i)]) * -0.8888889, 0, kMiniMeterH),
                   BandSilenced(s, 3 - i));
    for (int i = 0; i < 2; ++i)
      mini.VerticalMeter(kMiniLevelX[i], kMiniTop, kMeterW, kMiniMeterH, FXPLUG_Bitmap(bmp::kMiniLevelLit),
                         FXPLUG_Bitmap(bmp::kMiniLevelDark),
                         FXPLUG_PeakPixels(FXPLUG_LevelDb(st.levels[std::size_t(2 + i)]), 40, 0.8, -90, 2, kMiniMeterH),
                         FxViewPainter::Grow::FromBottom);
  }
  // The holds fall only after both views are drawn, so a new peak is shown at its full height
  // first. They fall with the views closed too.
  for (float& h : st.levels) h *= o.release;
  for (float& h : st.band_meters) h *= o.release;
  for (float& g : st.gains) g = FXPLUG_ReturnGain(g, o.return_factor);
}

}  // namespace tetrion
