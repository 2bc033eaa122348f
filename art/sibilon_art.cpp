// The de-esser's skin: main view with its knob faces, four alike readout patches, the
// meter slots and the threshold pointer's strip; mini view; buttons, fader, meters, lamps
// and the about box.
#include "art/effect_skin.h"
#include "art/picture_set.h"
#include "plugins/sibilon/sibilon_layout.h"

namespace art {
namespace {

using namespace sibilon::layout;
using namespace skin;

// Accent colour of this skin, shared by the name on the logo plate, the text of the small picture
// and both preset faces.
constexpr std::uint32_t kCyan = Rgb(0x40C8E0);

// Paints the fixed parts of the main view from back to front, because each step overwrites the
// pixels under it. The three large plates have literal corners, so a control moved in the layout
// header does not take its plate along.
Raster Main() {
  Raster r = Panel(kMainWidth, kMainHeight, Rgb(0x323A44), Rgb(0x222830));
  Plate(r, 2, 40, 176, 210, kPanelLight);
  Plate(r, 212, 40, 372, 210, kPanelLight);
  Plate(r, 380, 4, 527, 210, kPanelLight);
  // The added 0.5 puts the centre of a face in the middle of a pixel instead of on its left and
  // top edge.
  for (const Knob* k : {&kFrequency, &kBoost, &kRatio, &kThreshold})
    KnobFace(r, k->x + k->centre + 0.5, k->y + k->centre + 0.5, k->size);
  // The 23 across is the same number for all four knobs, while the faces above follow each knob's
  // own centre; a changed knob size needs these offsets checked.
  Label(r, kFrequency.x + 23, kFrequency.y - 9, "FREQ");
  Label(r, kBoost.x + 23, kBoost.y - 9, "BOOST");
  Label(r, kRatio.x + 23, kRatio.y - 9, "RATIO");
  Label(r, kThreshold.x + 23, kThreshold.y - 9, "THRESH");
  TinyText(r, kBypass.x + 34, kBypass.y + 4, "BYPASS", kLabel);
  TinyText(r, kExternal.x, kExternal.y - 9, "EXT", kLabel);
  TinyText(r, kListen.x, kListen.y - 9, "LISTEN", kLabel);
  TinyText(r, kFilterType.x - 4, kFilterType.y - 9, "BP", kLabel);
  const char* preset_names[4] = {"FAST", "MED", "SOFT", "SLOW"};
  // The names are matched to kPresets by index alone, so both arrays must keep the same order.
  for (int k = 0; k < 4; ++k) TinyText(r, kPresets[k].x + 36, kPresets[k].y + 5, preset_names[k], kLabel);
  // The readout patch the four readouts erase with.
  for (const Readout& ro : kReadouts) Sunken(r, ro.x, ro.y, ro.x + kReadoutW, ro.y + kReadoutH, kReadout);
  // Meter slots and their scale beside the threshold pointer.
  Sunken(r, kDetectorX, kDetectorY, kDetectorX + kMeterW, kDetectorY + kDetectorH, Rgb(0x05080B));
  Sunken(r, kReductionX, kReductionY, kReductionX + kMeterW, kReductionY + kReductionH, Rgb(0x05080B));
  for (int x : kOutputX) Sunken(r, x, kOutputY, x + kMeterW, kOutputY + kOutputH, Rgb(0x05080B));
  for (int db = -60; db <= 0; db += 10) {
    // Two pixels per dB, with the slot's bottom edge standing for -62 dB: the -60 mark lies 4 rows
    // above that edge, the 0 mark 124 rows, and neighbouring marks are 20 rows apart.
    const int y = kDetectorY + kDetectorH - (db + 62) * 2;
    // A mark is four columns by one row and ends two columns short of the slot.
    r.FillRect(kDetectorX - 6, y, kDetectorX - 2, y + 1, kLabel);
  }
  TinyText(r, kReductionX - 4, kReductionY - 10, "GR", kLabel);
  TinyText(r, kOutputX[0] - 2, kOutputY + kOutputH + 4, "OUT", kLabel);
  Plate(r, kLogoLeft, kLogoTop, kLogoRight + 1, kLogoBottom + 1, Rgb(0x1A1F25));
  TinyTextCentred(r, (kLogoLeft + kLogoRight) / 2, kLogoTop + 8, "SIBILON", kCyan);
  TinyTextCentred(r, (kLogoLeft + kLogoRight) / 2, kLogoTop + 20, "DE-ESSER", kLabel);
  return r;
}

Raster Mini() {
  Raster r = Panel(kMiniWidth, kMiniHeight, Rgb(0xC9CED4), Rgb(0xAEB4BC));
  Frame(r, 0, 0, kMiniWidth, kMiniHeight, Rgb(0x6A727C));
  TinyText(r, 8, 8, "SIBILON", Rgb(0x202428));
  TinyText(r, kMiniLampX - 4, kMiniLampY - 11, "OVER", Rgb(0x202428));
  // The frame lies one pixel outside the display on every side, so the fill that follows leaves it
  // whole.
  Frame(r, kMiniDisplayX - 1, kMiniDisplayY - 1, kMiniDisplayX + kMiniDisplayW + 1,
        kMiniDisplayY + kMiniDisplayH + 1, Rgb(0x6A727C));
  r.FillRect(kMiniDisplayX, kMiniDisplayY, kMiniDisplayX + kMiniDisplayW, kMiniDisplayY + kMiniDisplayH,
             Rgb(0xDCE1E6));
  TinyText(r, kMiniBarX0 - 14, kMiniBarTop, "GR", Rgb(0x202428));
  return r;
}

}  // namespace

void MakeSibilonArt(PictureSet& out) {
  MakeControlLibraryArt(out);
  // Takes the raster by value and moves it into the new entry, so the pixels of a temporary are
  // not copied.
  auto add = [&](int n, Raster r) { out.push_back({Kind::Bitmap, n, "", std::move(r)}); };
  Raster picture = Panel(64, 32, Rgb(0x3A434E), Rgb(0x1E242B));
  TinyText(picture, 6, 12, "DE-ESS", kCyan);
  add(bmp::kPicture, std::move(picture));
  add(bmp::kAbout, AboutBackground());
  add(bmp::kMain, Main());
  add(bmp::kMini, Mini());
  add(bmp::kSwitchOn, Switch(28, 16, true, Rgb(0xF0A028)));
  add(bmp::kSwitchOff, Switch(28, 16, false, Rgb(0xF0A028)));
  // The width of 32 belongs with the preset names in Main, which start 36 to the right of
  // kPresets[k].x and so leave a gap of 4.
  add(bmp::kPresetOn, Switch(32, 18, true, kCyan));
  add(bmp::kPresetOff, Switch(32, 18, false, kCyan));
  add(bmp::kFilterOn, Switch(28, 16, true, Rgb(0x50D060)));
  add(bmp::kFilterOff, Switch(28, 16, false, Rgb(0x50D060)));
  add(bmp::kMiniBypassOn, Switch(40, 18, true, Rgb(0xF04030), "BYP"));
  add(bmp::kMiniBypassOff, Switch(40, 18, false, Rgb(0xF04030), "BYP"));
  add(bmp::kSliderThumb, FaderThumb(24, 12));
  add(bmp::kSliderTrack, FaderTrack(24, 176));
  add(bmp::kLampLit, Lamp(14, true));
  add(bmp::kLampDark, Lamp(14, false));
  // Sized by the same constants as the slots sunk in Main, so strip and slot change together.
  add(bmp::kOutputLit, MeterStrip(kMeterW, kOutputH, true));
  add(bmp::kOutputDark, MeterStrip(kMeterW, kOutputH, false));
  add(bmp::kDetectorLit, MeterStrip(kMeterW, kDetectorH, true));
  add(bmp::kDetectorDark, MeterStrip(kMeterW, kDetectorH, false));
  add(bmp::kReductionLit, ReductionStrip(kMeterW, kReductionH, true));
  add(bmp::kReductionDark, ReductionStrip(kMeterW, kReductionH, false));
}

}  // namespace art
