// The limiter's skin: main view with its maker's plate, knob faces and meter slots; mini
// view with the place of its gain-reduction bar; buttons, meters, lamps and the about box.
#include "art/effect_skin.h"
#include "art/picture_set.h"
#include "plugins/clampor/clampor_layout.h"

namespace art {
namespace {

using namespace clampor::layout;
using namespace skin;

// Builds the two views and the loose control faces as rasters and hands them to the PictureSet,
// shared library pictures first. Main leaves sunken slots for two kinds of meter, and
// MakeClamporArt makes the lit and dark strips in the same kMeterW by kMeterH size, so a change to
// those constants reaches both.
constexpr std::uint32_t kRed = Rgb(0xF05038);

Raster Main() {
  Raster r = Panel(kMainWidth, kMainHeight, Rgb(0x323A44), Rgb(0x222830));
  Plate(r, kLogoLeft, kLogoTop, kLogoRight + 1, kLogoBottom + 1, Rgb(0x1A1F25));
  TinyTextCentred(r, (kLogoLeft + kLogoRight) / 2, 34, "CLAMPOR", kRed);
  TinyTextCentred(r, (kLogoLeft + kLogoRight) / 2, 48, "BRICKWALL", kLabel);
  TinyTextCentred(r, (kLogoLeft + kLogoRight) / 2, 58, "LIMITER", kLabel);
  // The face is drawn four pixels smaller than the layout's knob size, about the same centre,
  // which leaves a margin inside the knob's square.
  for (const FxKnobSpec* k : {&kBoost, &kDistortion, &kLimit})
    KnobFace(r, k->x + k->centre + 0.5, k->y + k->centre + 0.5, k->size - 4);
  Label(r, kBoost.x + 21, kBoost.y + 54, "BOOST");
  Label(r, kDistortion.x + 21, kDistortion.y + 54, "DISTORTION");
  Label(r, kLimit.x + 21, kLimit.y + 54, "LIMIT");
  Label(r, kBypass.x + 20, kBypass.y - 11, "BYPASS");
  for (int x : kPeakX) Sunken(r, x, kMeterY, x + kMeterW, kMeterY + kMeterH, Rgb(0x05080B));
  // These slots share top, width and height with the peak slots; only the x positions differ, so
  // the two groups line up.
  for (int x : kReductionX) Sunken(r, x, kMeterY, x + kMeterW, kMeterY + kMeterH, Rgb(0x05080B));
  TinyText(r, kPeakX[0] - 1, 4, "PK", kLabel);
  TinyText(r, kReductionX[0] - 1, 4, "GR", kLabel);
  return r;
}

Raster Mini() {
  Raster r = Panel(kMiniWidth, kMiniHeight, Rgb(0xC9CED4), Rgb(0xAEB4BC));
  Frame(r, 0, 0, kMiniWidth, kMiniHeight, Rgb(0x6A727C));
  TinyText(r, 8, 8, "CLAMPOR", Rgb(0x202428));
  TinyText(r, kMiniLampX - 4, kMiniLampY - 11, "OVER", Rgb(0x202428));
  // Outlines the bar's place from one pixel outside it; the inside keeps the panel's colour, since
  // nothing fills it here.
  Frame(r, kMiniBarLeft - 1, kMiniBarY - 1, kMiniBarRight + 1, kMiniBarY + kMiniBarH + 1, Rgb(0x6A727C));
  TinyText(r, kMiniBarLeft, kMiniBarY - 11, "GAIN REDUCTION", Rgb(0x202428));
  return r;
}

}  // namespace

void MakeClamporArt(PictureSet& out) {
  MakeControlLibraryArt(out);
  auto add = [&](int n, Raster r) { out.push_back({Kind::Bitmap, n, "", std::move(r)}); };
  Raster picture = Panel(64, 32, Rgb(0x3A434E), Rgb(0x1E242B));
  TinyText(picture, 6, 12, "LIMIT", kRed);
  add(bmp::kPicture, std::move(picture));
  add(bmp::kAbout, AboutBackground());
  add(bmp::kMain, Main());
  add(bmp::kMini, Mini());
  add(bmp::kMiniBypassOn, Switch(40, 18, true, Rgb(0xF04030), "BYP"));
  add(bmp::kMiniBypassOff, Switch(40, 18, false, Rgb(0xF04030), "BYP"));
  add(bmp::kBypassOn, Switch(40, 22, true, Rgb(0xF04030)));
  add(bmp::kBypassOff, Switch(40, 22, false, Rgb(0xF04030)));
  add(bmp::kPeakLit, MeterStrip(kMeterW, kMeterH, true));
  add(bmp::kPeakDark, MeterStrip(kMeterW, kMeterH, false));
  add(bmp::kReductionLit, ReductionStrip(kMeterW, kMeterH, true));
  add(bmp::kReductionDark, ReductionStrip(kMeterW, kMeterH, false));
  // The mini bar grows from the right.
  Raster bar_lit(kMeterH, kMiniBarH, Rgb(0xF0A028)), bar_dark(kMeterH, kMiniBarH, Rgb(0x504A40));
  // Both bar pictures are one flat colour, so any part cut from them looks the same. Their width
  // is kMeterH, the main meters' height, not the distance from kMiniBarLeft to kMiniBarRight, so
  // changing kMeterH also changes the mini bar's pictures.
  add(bmp::kMiniBarLit, std::move(bar_lit));
  add(bmp::kMiniBarDark, std::move(bar_dark));
  add(bmp::kLampLit, Lamp(14, true));
  add(bmp::kLampDark, Lamp(14, false));
}

}  // namespace art
