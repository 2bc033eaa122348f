#pragma once

// Meters drawn from real-time values, for plug-ins that keep their own holds (the
// rt_values hook): level and pixel arithmetic, gain-reduction holds, and drawing at view
// coordinates straight onto the view's surfaces from inside FXGUI_SendRTData.

#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"
#include "plugins/framework/fxplug.h"

// 20 log10 x, and -100 below 0.00001 (NaN and negative levels included).
double FXPLUG_LevelDb(double x);

// trunc(v) limited to lo..hi; NaN gives lo.
int FXPLUG_Pixels(double v, int lo, int hi);

// A peak bar: n = trunc((db + offset) x scale); a negative n gives `floor_pixels` while db
// is above `floor_db`, else 0; never more than `full`.
int FXPLUG_PeakPixels(double db, double offset, double scale, double floor_db, int floor_pixels, int full);

// A gain-reduction hold after a drawing: raised to at least 0.00001, multiplied by the
// return factor, capped at 1.0.
float FXPLUG_ReturnGain(float hold, float return_factor);

// A peak on the 32-bit integer scale as a level (full scale reads exactly 1.0).
float FXPLUG_PeakLevel(const FxObject& o, float value);

// The mini view's over lamp: the object's overload state becomes `over`; a change redraws
// the lamp (and nothing else).
void FXPLUG_SetOverLamp(FxObject& o, bool over);

// The holds of a compressor cell's four read-back values: output peaks of both channels on
// the 32-bit scale, the detector level on the 18-bit scale, the gain factor (1.0 none).
struct FxDynamicsHolds {
  float output[2] = {0.0f, 0.0f};
  float detector = 0.0f;
  float gain = 1.0f;
  // Takes each fresh value: the maximum of the peaks, the minimum of the gain.
  void Take(const FxObject& o, const float* values, const std::uint8_t* fresh);
  bool Over() const { return output[0] > 1.0f || output[1] > 1.0f; }
  // After drawing: peaks times the release factor, the gain back towards 1.0.
  void Decay(const FxObject& o);
};

// Peak meter bars of the delay family (delay, chorus, phase equaliser): two output bars of
// 6 x 160 on the main view, 2 pixels per dB from +6 dB at the top to -74 dB at the bottom,
// and the mini view's over lamp (the definition's lamp_bitmaps at mini_lamp). Positions:
// delay 686 / 694 / 82, chorus 701 / 709 / 81, phase equaliser 683 / 691 / 91.
struct FxPeakBars {
  int left_x, right_x, top_y;
  int lit, unlit;  // bar pictures, 6 x 160
};
inline constexpr int FXPLUG_kPeakBarWidth = 6, FXPLUG_kPeakBarHeight = 160;

// Both channels' holds (levels, full scale 1.0), kept by the plug-in.
struct FxPeakHolds {
  float hold[2] = {0.0f, 0.0f};
};

// The lit rows of a bar for a hold: n = trunc(2 x (dB + 74)) at most 160; a negative n
// gives 2 while dB is above -80, else 0.
int FXPLUG_PeakBarRows(float hold);

// For the rt_values hook: each fresh value of the first two raises its hold; with the main
// view open both bars are drawn; with the mini view open the over state (either hold above
// 1.0) is stored and the lamp blitted when it changed; then both holds decay by the
// release factor.
void PeakMeterBars(FxObject& o, const FxPeakBars& bars, FxPeakHolds& holds, const float* values,
                   const std::uint8_t* fresh, int count);

// Draws at view coordinates on the view and on each visible child the shape touches, as the
// view's own drawing context does when it does not clip its children: a meter drawn over a
// display lands on the display too. Made per drawing pass (children may come and go).
class FxViewPainter {
 public:
  explicit FxViewPainter(ZR2CTL_Window view);
  bool open() const { return !surfaces_.empty(); }

  void Fill(const plat::gfx::Rect& r, plat::gfx::Rgb colour);
  // w x h pixels of the bitmap from (src_x, src_y), at (x, y).
  void Blit(int x, int y, ZR2CTL_Bitmap bitmap, int src_x, int src_y, int w, int h);
  // A meter of two pictures of its size at (x, y): `lit` rows (or columns) of the lit
  // picture, growing from the bottom (or the top, or the left), the rest of the dark one.
  enum class Grow { FromBottom, FromTop };
  void VerticalMeter(int x, int y, int w, int h, ZR2CTL_Bitmap lit_picture, ZR2CTL_Bitmap dark_picture, int lit,
                     Grow grow);
  // A bar of two colours in r, `lit` rows lit from its top.
  void BarFromTop(const plat::gfx::Rect& r, int lit, plat::gfx::Rgb lit_colour, plat::gfx::Rgb dark_colour);

 private:
  struct Surface {
    ZR2CTL_Window window;
    plat::gfx::Rect rect;  // in view coordinates
  };
  std::vector<Surface> surfaces_;  // the view first, then its children, back to front
};
