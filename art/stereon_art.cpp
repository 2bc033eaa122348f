// The mid/side tool's skin: main view with its plate, the knob's face and four meter slots;
// mini view with its display; buttons, the meter picture, lamps and the about box.
#include "art/effect_skin.h"
#include "art/picture_set.h"
#include "plugins/stereon/stereon_layout.h"

namespace art {
namespace {

using namespace stereon::layout;
using namespace skin;

constexpr std::uint32_t kViolet = Rgb(0xB080F0);

// Paints the main view's background and everything on it that does not move. Texts on the logo
// plate must come after the plate, which would otherwise cover them.
Raster Main() {
  Raster r = Panel(kMainWidth, kMainHeight, Rgb(0x323A44), Rgb(0x222830));
  Plate(r, kLogoLeft, kLogoTop, kLogoRight + 1, kLogoBottom, Rgb(0x1A1F25));
  TinyTextCentred(r, kLogoRight / 2, 52, "STEREON", kViolet);
  TinyTextCentred(r, kLogoRight / 2, 66, "MS ENCODER", kLabel);
  TinyTextCentred(r, kLogoRight / 2, 76, "DECODER", kLabel);
  // The face is painted with 4 taken off the knob's size, while its centre stays that of the knob.
  KnobFace(r, kMsGain.x + kMsGain.centre + 0.5, kMsGain.y + kMsGain.centre + 0.5, kMsGain.size - 4);
  Label(r, kMsGain.x + kMsGain.centre, kMsGain.y - 12, "MS GAIN");
  TinyText(r, kMsGain.x - 4, kMsGain.y + kMsGain.size + 2, "M", kLabel);
  TinyText(r, kMsGain.x + kMsGain.size, kMsGain.y + kMsGain.size + 2, "S", kLabel);
  Label(r, kBypass.x + 14, kBypass.y - 11, "BYPASS");
  for (int x : kMeterX) Sunken(r, x, kMeterY, x + kMeterW, kMeterY + kMeterH, Rgb(0x05080B));
  // Centres the word over a pair of meters, from the left edge of the first to the right edge of
  // the second. With meters 16 wide at 100 and 120, the middle is (100 + 120 + 16) / 2 = 118.
  TinyTextCentred(r, (kMeterX[0] + kMeterX[1] + kMeterW) / 2, kMeterY - 22, "IN", kLabel);
  TinyTextCentred(r, (kMeterX[2] + kMeterX[3] + kMeterW) / 2, kMeterY - 22, "OUT", kLabel);
  // In the order of kMeterX: the first two names belong to the IN pair, the last two to the OUT
  // pair.
  const char* under[4] = {"M", "S", "L", "R"};
  for (int i = 0; i < 4; ++i) TinyTextCentred(r, kMeterX[i] + kMeterW / 2, kMeterY - 11, under[i], kLabel);
  // The scale, one pixel per dB: 0 dB six rows below the top.
  for (int db : {0, -20, -40}) {
    // Levels are negative, so subtracting them moves the mark down: 0, -20 and -40 give rows 6, 26
    // and 46 below the meter's top.
    const int y = kMeterY + 6 - db;
    r.FillRect(kMeterX[3] + kMeterW + 3, y, kMeterX[3] + kMeterW + 8, y + 1, kLabel);
  }
  return r;
}

Raster Mini() {
  Raster r = Panel(kMiniWidth, kMiniHeight, Rgb(0xC9CED4), Rgb(0xAEB4BC));
  Frame(r, 0, 0, kMiniWidth, kMiniHeight, Rgb(0x6A727C));
  TinyText(r, 8, 8, "STEREON", Rgb(0x202428));
  TinyText(r, kMiniLampX - 2, kMiniLampY - 11, "CLIP", Rgb(0x202428));
  Frame(r, kMiniDisplayX - 1, kMiniDisplayY - 1, kMiniDisplayX + kMiniDisplayW + 1,
        kMiniDisplayY + kMiniDisplayH + 1, Rgb(0x6A727C));
  // Must come before the two texts below, which stand inside the filled area.
  r.FillRect(kMiniDisplayX, kMiniDisplayY, kMiniDisplayX + kMiniDisplayW, kMiniDisplayY + kMiniDisplayH,
             Rgb(0xDCE1E6));
  TinyText(r, kMiniDisplayX + 4, kMiniDisplayY + 4, "MS", Rgb(0x505860));
  TinyText(r, kMiniDisplayX + 4, kMiniDisplayY + 26, "M/S DB", Rgb(0x505860));
  return r;
}

// The meter picture: only its first 16 columns are shown.
Raster Meter(bool lit) {
  // The picture is wider than the bar it holds; columns from kMeterW on keep this dark colour.
  // kMeterPictureW must not be less than kMeterW, or the copy below would run past the right edge.
  Raster r(kMeterPictureW, kMeterH, Rgb(0x101418));
  Raster strip = MeterStrip(kMeterW, kMeterH, lit);
  for (int y = 0; y < kMeterH; ++y)
    for (int x = 0; x < kMeterW; ++x) r.Set(x, y, strip.At(x, y));
  return r;
}

// Both states have the same size and differ only in the plate's colour, so either one fully
// replaces the other.
Raster ClipLamp(bool on) {
  Raster r(kLampW, kLampH, Rgb(0xBCC2C9));
  Plate(r, 0, 0, kLampW, kLampH, on ? Rgb(0xFF3020) : Rgb(0x4A1A16));
  return r;
}

}  // namespace

void MakeStereonArt(PictureSet& out) {
  MakeControlLibraryArt(out);
  auto add = [&](int n, Raster r) { out.push_back({Kind::Bitmap, n, "", std::move(r)}); };
  Raster picture = Panel(64, 32, Rgb(0x3A434E), Rgb(0x1E242B));
  TinyText(picture, 14, 12, "M/S", kViolet);
  add(bmp::kPicture, std::move(picture));
  add(bmp::kAbout, AboutBackground());
  add(bmp::kMain, Main());
  add(bmp::kMini, Mini());
  // The mini view's button carries its own text; the main view's pair below has none, because Main
  // paints BYPASS above it, 14 to the right of its left edge, which is the middle of a face 29
  // wide.
  add(bmp::kMiniBypassOn, Switch(28, 28, true, Rgb(0xF04030), "BYP"));
  add(bmp::kMiniBypassOff, Switch(28, 28, false, Rgb(0xF04030), "BYP"));
  add(bmp::kBypassOn, Switch(29, 28, true, Rgb(0xF04030)));
  add(bmp::kBypassOff, Switch(29, 28, false, Rgb(0xF04030)));
  // One lit and one dark picture serve all four slots, which share their width and height.
  add(bmp::kMeterLit, Meter(true));
  add(bmp::kMeterDark, Meter(false));
  add(bmp::kLampLit, ClipLamp(true));
  add(bmp::kLampDark, ClipLamp(false));
}

}  // namespace art
