// The phase equaliser's skin: main view with the title bar, four cell columns (knob faces,
// readout patches alike under every cell readout), the output fader's bay with its readout,
// meter slots and the phase display's ground; mini view; buttons, fader, meter bars,
// lamps, about box.
#include "art/effect_skin.h"
#include "art/picture_set.h"
#include "plugins/meridel/meridel_layout.h"

namespace art {
namespace {

using namespace meridel::layout;
using namespace skin;

constexpr std::uint32_t kBlue = Rgb(0x5A9CF0);
constexpr std::uint32_t kGround = Rgb(0xE3EAF6);  // the phase displays' ground

void Knob(Raster& r, const FxKnobSpec& k) { KnobFace(r, k.x + k.centre + 0.5, k.y + k.centre + 0.5, k.size); }

void Readout(Raster& r, int x, int y) { Sunken(r, x, y, x + kReadoutW, y + kReadoutH, kReadout); }

Raster Main() {
  Raster r = Panel(kMainWidth, kMainHeight, Rgb(0x323A44), Rgb(0x222830));
  // The title bar, where a click opens the about box.
  Plate(r, kLogoLeft, kLogoTop, kLogoRight, kLogoBottom, Rgb(0x1A1F25));
  TinyText(r, 14, 12, "MERIDEL", kBlue);
  TinyText(r, 14, 24, "STEREO PHASE EQ", kLabel);
  TinyText(r, kBypass.x - 2, 26, "BYPASS", kLabel);
  TinyText(r, kReset.x + 4, 28, "RESET", kLabel);
  for (int c = 0; c < 4; ++c) {
    const int a = kPhaseX[c];
    Plate(r, a - 12, 44, a + 134, 290, kPanelLight);
    TinyText(r, a - 6, 50, std::string_view("1234").substr(c, 1), kBlue);
    TinyText(r, a + 46, 56, "ON", kLabel);
    Knob(r, PhaseKnob(c));
    Knob(r, FrequencyKnob(c));
    Knob(r, BandwidthKnob(c));
    Label(r, kReadoutX[c] + kReadoutW / 2, kReadoutY[0] - 10, "PHASE");
    Label(r, kReadoutX[c] + kReadoutW / 2, kReadoutY[1] - 10, "FREQ");
    Label(r, kReadoutX[c] + kReadoutW / 2, kReadoutY[2] - 10, "WIDTH");
    for (int y : kReadoutY) Readout(r, kReadoutX[c], y);
  }
  // The output fader's bay, its readout and the meters.
  Plate(r, 605, 44, 712, 290, kPanelLight);
  Label(r, kOutputX + 15, 74, "OUT");
  Readout(r, kOutputReadoutX, kOutputReadoutY);
  for (int x : kMeterX) Sunken(r, x, kMeterY, x + 6, kMeterY + 160, Rgb(0x05080B));
  // The phase display's ground.
  Sunken(r, kDisplayX, kDisplayY, kDisplayX + kDisplayW, kDisplayY + kDisplayH, kGround);
  return r;
}

Raster Mini() {
  Raster r = Panel(kMiniWidth, kMiniHeight, Rgb(0xC9CED4), Rgb(0xAEB4BC));
  Frame(r, 0, 0, kMiniWidth, kMiniHeight, Rgb(0x6A727C));
  TinyText(r, 8, 8, "PHASE EQ", Rgb(0x202428));
  TinyText(r, kMiniLampX - 6, kMiniLampY - 9, "CLIP", Rgb(0x202428));
  Frame(r, kMiniDisplayX - 1, kMiniDisplayY - 1, kMiniDisplayX + kMiniDisplayW + 1, kMiniDisplayY + kMiniDisplayH + 1,
        Rgb(0x6A727C));
  r.FillRect(kMiniDisplayX, kMiniDisplayY, kMiniDisplayX + kMiniDisplayW, kMiniDisplayY + kMiniDisplayH, kGround);
  return r;
}

}  // namespace

void MakeMeridelArt(PictureSet& out) {
  MakeControlLibraryArt(out);
  auto add = [&](int n, Raster r) { out.push_back({Kind::Bitmap, n, "", std::move(r)}); };
  Raster picture = Panel(64, 32, Rgb(0x3A434E), Rgb(0x1E242B));
  TinyText(picture, 6, 12, "PHASE", kBlue);
  add(bmp::kPicture, std::move(picture));
  add(bmp::kAbout, AboutBackground());
  add(bmp::kMain, Main());
  add(bmp::kMini, Mini());
  add(bmp::kBypassOn, Switch(40, 20, true, Rgb(0xF04030)));
  add(bmp::kBypassOff, Switch(40, 20, false, Rgb(0xF04030)));
  add(bmp::kMiniBypassOn, Switch(40, 20, true, Rgb(0xF04030), "BYP"));
  add(bmp::kMiniBypassOff, Switch(40, 20, false, Rgb(0xF04030), "BYP"));
  add(bmp::kCellOn, Switch(24, 16, true, kBlue));
  add(bmp::kCellOff, Switch(24, 16, false, kBlue));
  add(bmp::kResetOn, Switch(40, 20, true, kBlue));
  add(bmp::kResetOff, Switch(40, 20, false, kBlue));
  add(bmp::kThumb, FaderThumb(30, 14));
  add(bmp::kTrack, FaderTrack(30, 170));
  add(bmp::kLampLit, Lamp(16, true));
  add(bmp::kLampDark, Lamp(16, false));
  add(bmp::kMeterLit, MeterStrip(6, 160, true));
  add(bmp::kMeterDark, MeterStrip(6, 160, false));
}

}  // namespace art
