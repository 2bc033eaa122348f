// The reverb's skin: main view with its name strip, numbered preset places, knob faces, the
// value displays' patch (every display erases with the one at (337, 78), so all five are
// drawn alike), the equaliser strip and display, and two bargraph slots; mini view with its
// display; buttons, bars, lamps and the about box.
#include <string>

#include "art/effect_skin.h"
#include "art/picture_set.h"
#include "plugins/cathedra/cathedra_layout.h"

namespace art {
namespace {

using namespace cathedra::layout;
using namespace skin;

// Draws a full view, a small view and the button, bar and lamp faces that go with them, and
// appends each to the PictureSet under its bmp number after the shared library pictures. The views
// hold only what stands still: captions, knob faces and empty slots. Button and bar faces are
// separate pictures that take their sizes from the same constants as the captions and slots in
// Main.
constexpr std::uint32_t kGold = Rgb(0xE8C060);
constexpr int kButtonW = 40, kButtonH = 24;

Raster Main() {
  Raster r = Panel(kMainWidth, kMainHeight, Rgb(0x323A44), Rgb(0x222830));
  Plate(r, kLogoLeft, kLogoTop, kLogoRight, kLogoBottom, Rgb(0x1A1F25));
  const char* name = "CATHEDRA";
  // Stacks the name downwards, one letter every 12 pixels, until the terminating zero: C at y 40,
  // the eighth letter at 124, which leaves room for the line at 150.
  for (int i = 0; name[i]; ++i) TinyTextCentred(r, kLogoRight / 2, 40 + 12 * i, std::string(1, name[i]), kGold);
  TinyTextCentred(r, kLogoRight / 2, 150, "REV", kLabel);
  // The offsets follow the button size: 20 is half of kButtonW, and 28 is four pixels below
  // kButtonH. They are plain numbers and must be changed along with it.
  Label(r, kBypass.x + 20, kBypass.y + 28, "BYPASS");
  Label(r, kEqBypass.x + 20, kEqBypass.y + 28, "EQ BYP");
  for (int i = 0; i < 30; ++i) {
    const PresetButton b = PresetButtonOf(i);
    // Numbers are shown from 1 and padded to two digits: i = 8 gives "09", i = 9 gives "10".
    TinyText(r, b.x + kButtonW + 4, b.y + 9, (i < 9 ? "0" : "") + std::to_string(i + 1), kLabel);
  }
  TinyText(r, 84, 11, "SMALL ROOMS", kLabel);
  TinyText(r, 84, 118, "HALLS, PLATES AND SPACES", kLabel);
  for (const FxKnobSpec* k : kKnobs) KnobFace(r, k->x + k->centre + 0.5, k->y + k->centre + 0.5, k->size);
  const char* knob_names[5] = {"DELAY", "DRY", "WET", "DECAY", "EARLY"};
  // Names are matched to knobs by position, so this list must keep the order of kKnobs; a sixth
  // knob would get a face above but no name.
  for (int i = 0; i < 5; ++i) Label(r, kKnobs[i]->x + kKnobs[i]->centre, kKnobs[i]->y - 11, knob_names[i]);
  for (int x : kDisplayX) Sunken(r, x, kDisplayY, x + kDisplayW, kDisplayY + kDisplayH, kReadout);
  for (int k = 0; k < 3; ++k) {
    // The braced list holds the three specs for as long as the loop runs, so the reference stays
    // valid even though they are temporaries.
    for (const FxKnobSpec& knob : {CellFrequencyKnob(k), CellGainKnob(k), CellQualityKnob(k)})
      KnobFace(r, knob.x + knob.centre + 0.5, knob.y + knob.centre + 0.5, knob.size);
    Label(r, CellX(k) + 40, 210, "CELL " + std::to_string(k + 1));
    TinyText(r, CellX(k) - 2, 254, "FREQ", kLabel);
    TinyText(r, CellX(k), 334, "Q", kLabel);
  }
  Sunken(r, kEqX, kEqY, kEqX + kEqW, kEqY + kEqH, Rgb(0xD8DCD0));
  for (int x : kBarX) Sunken(r, x, kBarY, x + kBarW, kBarY + kBarH, Rgb(0x05080B));
  return r;
}

Raster Mini() {
  Raster r = Panel(kMiniWidth, kMiniHeight, Rgb(0xC9CED4), Rgb(0xAEB4BC));
  Frame(r, 0, 0, kMiniWidth, kMiniHeight, Rgb(0x6A727C));
  TinyText(r, 8, 8, "CATHEDRA", Rgb(0x202428));
  TinyText(r, kMiniLampX - 4, kMiniLampY - 11, "OVER", Rgb(0x202428));
  // The frame lies one pixel outside the display area, so the fill that follows covers exactly
  // that area and leaves the outline intact.
  Frame(r, kMiniDisplayX - 1, kMiniDisplayY - 1, kMiniDisplayX + kMiniDisplayW + 1,
        kMiniDisplayY + kMiniDisplayH + 1, Rgb(0x6A727C));
  r.FillRect(kMiniDisplayX, kMiniDisplayY, kMiniDisplayX + kMiniDisplayW, kMiniDisplayY + kMiniDisplayH,
             Rgb(0xDCE1E6));
  TinyText(r, kMiniDisplayX + 8, kMiniDisplayY + kMiniPreDelayY + 3, "DELAY", Rgb(0x505860));
  TinyText(r, kMiniDisplayX + 8, kMiniDisplayY + kMiniDecayY + 3, "DECAY", Rgb(0x505860));
  TinyText(r, kMiniDisplayX + 122, kMiniDisplayY + kMiniPreDelayY + 3, "MS", Rgb(0x505860));
  Frame(r, kMiniBarLeft - 1, kMiniBarTop - 1, kMiniBarRight + 1, kMiniBarBottom + 1, Rgb(0x6A727C));
  return r;
}

}  // namespace

void MakeCathedraArt(PictureSet& out) {
  MakeControlLibraryArt(out);
  auto add = [&](int n, Raster r) { out.push_back({Kind::Bitmap, n, "", std::move(r)}); };
  Raster picture = Panel(64, 32, Rgb(0x3A434E), Rgb(0x1E242B));
  TinyText(picture, 8, 12, "REVERB", kGold);
  add(bmp::kPicture, std::move(picture));
  add(bmp::kAbout, AboutBackground());
  add(bmp::kMain, Main());
  add(bmp::kMini, Mini());
  add(bmp::kButtonOn, Switch(kButtonW, kButtonH, true, kGold));
  add(bmp::kButtonOff, Switch(kButtonW, kButtonH, false, kGold));
  add(bmp::kPresetOn3, Switch(kButtonW, kButtonH, true, Rgb(0x60B0F0)));
  add(bmp::kPresetOff3, Switch(kButtonW, kButtonH, false, Rgb(0x60B0F0)));
  add(bmp::kCellOn, Switch(24, 16, true, Rgb(0x50D060)));
  add(bmp::kCellOff, Switch(24, 16, false, Rgb(0x50D060)));
  add(bmp::kMiniBypassOn, Switch(40, 18, true, Rgb(0xF04030), "BYP"));
  add(bmp::kMiniBypassOff, Switch(40, 18, false, Rgb(0xF04030), "BYP"));
  add(bmp::kBarLit, MeterStrip(kBarW, kBarH, true));
  add(bmp::kBarDark, MeterStrip(kBarW, kBarH, false));
  add(bmp::kLampLit, Lamp(14, true));
  add(bmp::kLampDark, Lamp(14, false));
}

}  // namespace art
