// The parametric equaliser's skin: main view with the switch column, four cell strips
// (value panel patches alike under every strip, knob faces, labels), meter slots and the
// maker's plate; mini view; the one pair of button faces, meter bars, lamps, about box.
#include "art/effect_skin.h"
#include "art/picture_set.h"
#include "plugins/spectrel/spectrel_layout.h"

namespace art {
namespace {

using namespace spectrel::layout;
using namespace skin;

constexpr std::uint32_t kGreen = Rgb(0x7CC060);

void Knob(Raster& r, const FxKnobSpec& k) { KnobFace(r, k.x + k.centre + 0.5, k.y + k.centre + 0.5, k.size); }

Raster Main() {
  Raster r = Panel(kMainWidth, kMainHeight, Rgb(0x323A44), Rgb(0x222830));
  // The switch column.
  Plate(r, 3, 3, 34, 204, kPanelLight);
  TinyText(r, 9, 27, "BYP", kLabel);
  TinyText(r, 9, 74, "5-8", kLabel);
  TinyText(r, 6, 91, "LINK", kLabel);
  TinyText(r, 15, 120, "L", kLabel);
  TinyText(r, 15, 152, "R", kLabel);
  TinyText(r, 9, 181, "RST", kLabel);
  // The cell strips.
  static constexpr const char* kTypes[6] = {"LP", "HP", "NO", "PK", "LS", "HS"};
  for (int s = 0; s < kStrips; ++s) {
    const int a = StripX(s);
    Plate(r, a - 29, 2, a + 118, 101, kPanelLight);
    // The panel patch: its source rectangle's look at every strip. The value panel's texts
    // reach its edges, so the patch's own edges lie just outside it.
    Sunken(r, a, kPanelY, a + kPanelW, kPanelY + kPanelH, kReadout);
    TinyText(r, a - 24, 27, "ON", kLabel);
    Knob(r, GainKnob(s));
    Knob(r, FrequencyKnob(s));
    Knob(r, QualityKnob(s));
    TinyText(r, a - 12, 46, "F", kLabel);
    TinyText(r, a + 8, 88, "Q", kLabel);
    Label(r, a + 45, 96, "GAIN");
    for (int t = 0; t < 6; ++t) {
      const int y = kTypeY[t] < 80 ? kTypeY[t] + kButtonH + 2 : kTypeY[t] - 9;
      Label(r, a + kTypeDx[t] + kButtonW / 2, y, kTypes[t]);
    }
  }
  // Meters and the output gain.
  Plate(r, 597, 103, 630, 298, kPanelLight);
  for (int x : kMeterX) Sunken(r, x, kMeterY, x + kMeterW, kMeterY + kMeterH, Rgb(0x05080B));
  Label(r, kMeterX[0] + 3, 238, "L");
  Label(r, kMeterX[1] + 3, 238, "R");
  Label(r, 613, 249, "OUT");
  Knob(r, kOutput);
  // The maker's plate, where a click opens the about box.
  Plate(r, kLogoLeft, 212, kLogoRight + 1, kLogoBottom + 1, Rgb(0x1A1F25));
  const char* name = "SPECTREL";
  for (int i = 0; name[i]; ++i) TinyText(r, 14, 220 + 9 * i, std::string_view(name + i, 1), kGreen);
  return r;
}

Raster Mini() {
  Raster r = Panel(kMiniWidth, kMiniHeight, Rgb(0xC9CED4), Rgb(0xAEB4BC));
  Frame(r, 0, 0, kMiniWidth, kMiniHeight, Rgb(0x6A727C));
  TinyText(r, 8, 8, "P.EQ", Rgb(0x202428));
  TinyText(r, kMiniBypassX, kMiniBypassY - 9, "BYP", Rgb(0x202428));
  TinyText(r, kMiniLampX - 5, kMiniLampY - 9, "OVER", Rgb(0x202428));
  Frame(r, kMiniDisplayX - 1, kMiniDisplayY - 1, kMiniDisplayX + kMiniDisplayW + 1, kMiniDisplayY + kMiniDisplayH + 1,
        Rgb(0x6A727C));
  return r;
}

}  // namespace

void MakeSpectrelArt(PictureSet& out) {
  MakeControlLibraryArt(out);
  auto add = [&](int n, Raster r) { out.push_back({Kind::Bitmap, n, "", std::move(r)}); };
  Raster picture = Panel(64, 32, Rgb(0x3A434E), Rgb(0x1E242B));
  TinyText(picture, 8, 12, "P.EQ", kGreen);
  add(bmp::kPicture, std::move(picture));
  add(bmp::kAbout, AboutBackground());
  add(bmp::kMain, Main());
  add(bmp::kMini, Mini());
  add(bmp::kButtonOn, Switch(kButtonW, kButtonH, true, kGreen));
  add(bmp::kButtonOff, Switch(kButtonW, kButtonH, false, kGreen));
  add(bmp::kMeterLit, MeterStrip(kMeterW, kMeterH, true));
  add(bmp::kMeterDark, MeterStrip(kMeterW, kMeterH, false));
  add(bmp::kLampLit, Lamp(14, true));
  add(bmp::kLampDark, Lamp(14, false));
}

}  // namespace art
