// The tap delay's skin: main view with knob faces, a readout band alike under the readouts,
// the tap selector's dark buttons and lamps (lit in picture 514), the tempo display's
// patch, the meter slots; mini view; buttons, note dialog buttons, lamps, bars and the
// about box.
#include <string>

#include "art/effect_skin.h"
#include "art/picture_set.h"
#include "plugins/rivulet/rivulet_layout.h"

namespace art {
namespace {

using namespace rivulet::layout;
using namespace skin;

constexpr std::uint32_t kTeal = Rgb(0x40D8C0);

// The tap selector: eight buttons (rows 0..39) over their lamps (rows 40..54).
void Selector(Raster& r, int x0, int y0, bool lit) {
  for (int k = 0; k < 8; ++k) {
    // Neighbouring buttons share an edge, so eight buttons need nine entries in kTapEdges. The
    // edges are relative to x0, which lets the same table serve the main view and the lit picture.
    const int a = x0 + kTapEdges[k], b = x0 + kTapEdges[k + 1];
    Plate(r, a, y0, b, y0 + kSelectorButtonH, lit ? Rgb(0x3C6A64) : Rgb(0x363C46));
    TinyTextCentred(r, (a + b) / 2, y0 + 16, std::to_string(k + 1), lit ? Rgb(0xFFFFFF) : kLabel);
    // The lamp is a bar six rows high, set in four pixels from each side of its button.
    r.FillRect(a + 4, y0 + kSelectorLampY + 4, b - 4, y0 + kSelectorLampY + 10, lit ? kTeal : Rgb(0x20262C));
  }
}

Raster Main() {
  Raster r = Panel(kMainWidth, kMainHeight, Rgb(0x323A44), Rgb(0x222830));
  Plate(r, 2, 44, 676, 296, kPanelLight);
  // The knob's centre is a pixel index; adding 0.5 moves it to the middle of that pixel, the point
  // Raster's shapes measure from.
  for (const Knob* k : {&kBalanceLeft, &kBalanceRight, &kDry, &kWet, &kPreDelay, &kFeedback, &kDelay, &kGain, &kPan,
                        &kFilter, &kTimeRatio})
    KnobFace(r, k->x + k->centre + 0.5, k->y + k->centre + 0.5, k->size);
  // The order must follow kReadouts, since the loop below pairs names and readouts by index.
  const char* names[11] = {"BAL L", "BAL R", "DELAY", "GAIN", "PAN", "FILTER", "RATIO", "DRY", "WET", "PRE", "FEEDB"};
  for (int i = 0; i < 11; ++i) {
    const Readout& ro = kReadouts[i];
    // The first nine readouts carry their name above, at the middle of their width; the last two,
    // PRE and FEEDB, have it to the right, four pixels past the readout.
    if (i < 9) Label(r, ro.x + kReadoutW / 2, ro.y - 12, names[i]);
    else TinyText(r, ro.x + kReadoutW + 4, ro.y + 3, names[i], kLabel);
  }
  // One flat band under the top readouts, and patches alike under the other two.
  Sunken(r, kReadouts[0].x, kReadoutPatchY, kReadouts[8].x + kReadoutW, kReadoutPatchY + kReadoutPatchH, kReadout);
  // Readouts 9 and 10 stand apart from the band, so each gets a patch of its own position and
  // height.
  for (int i = 9; i < 11; ++i)
    Sunken(r, kReadouts[i].x, kReadouts[i].y, kReadouts[i].x + kReadoutW, kReadouts[i].y + kReadouts[i].h, kReadout);
  // Drawn dark here; MakeRivuletArt draws the lit twin with the same function, so both agree pixel
  // for pixel in their layout.
  Selector(r, kSelectorX, kSelectorY, false);
  Sunken(r, kTempoX, kTempoY, kTempoX + kTempoW, kTempoY + kTempoH, kReadout);
  TinyText(r, kTempoX, kTempoY - 10, "TEMPO", kLabel);
  TinyText(r, kOnButton.x - 2, kOnButton.y - 9, "ON", kLabel);
  TinyText(r, kSoloButton.x - 2, kSoloButton.y - 9, "SOLO", kLabel);
  TinyText(r, kAutoFitButton.x - 6, kAutoFitButton.y - 9, "AUTO", kLabel);
  TinyText(r, kFixDelayButton.x - 4, kFixDelayButton.y - 9, "FIX", kLabel);
  TinyText(r, kScaleFitButton.x - 8, kScaleFitButton.y - 9, "SCALE", kLabel);
  TinyText(r, kSetNoteButton.x, kSetNoteButton.y - 9, "NOTE", kLabel);
  // The slots measure 6 x 160, the size of the bar strips added in MakeRivuletArt; a change to one
  // needs the other.
  for (int x : {kBarLeftX, kBarRightX}) Sunken(r, x, kBarTopY, x + 6, kBarTopY + 160, Rgb(0x05080B));
  TinyText(r, kBypassButton.x - 40, kBypassButton.y + 12, "BYPASS", kLabel);
  TinyText(r, 6, kGainGraphY + 40, "G", kLabel);
  TinyText(r, 6, kPanGraphY + 40, "P", kLabel);
  // The plate comes before the two texts, which would otherwise be painted over.
  Plate(r, 2, 2, kLogoRight, kLogoBottom, Rgb(0x1A1F25));
  TinyText(r, 14, 10, "RIVULET", kTeal);
  TinyText(r, 14, 22, "DELAY - 8 TAPS", kLabel);
  return r;
}

Raster Mini() {
  Raster r = Panel(kMiniWidth, kMiniHeight, Rgb(0xC9CED4), Rgb(0xAEB4BC));
  Frame(r, 0, 0, kMiniWidth, kMiniHeight, Rgb(0x6A727C));
  TinyText(r, 8, 8, "RIVULET", Rgb(0x202428));
  TinyText(r, kMiniLampX - 6, kMiniLampY - 11, "CLIP", Rgb(0x202428));
  // The frame's rectangle lies one pixel outside the display on each side, so the fill that
  // follows doesn't touch it.
  Frame(r, kMiniDisplayX - 1, kMiniDisplayY - 1, kMiniDisplayX + kMiniDisplayW + 1, kMiniDisplayY + kMiniDisplayH + 1,
        Rgb(0x6A727C));
  r.FillRect(kMiniDisplayX, kMiniDisplayY, kMiniDisplayX + kMiniDisplayW, kMiniDisplayY + kMiniDisplayH, Rgb(0xDCE1E6));
  return r;
}

// Both states share size and text position, so a button that changes state doesn't shift; only the
// colours differ. The text is centred on column 45, half the width of 90.
Raster DialogButton(bool down, std::string_view text) {
  Raster r(90, 39);
  Plate(r, 0, 0, 90, 39, down ? Rgb(0x4A545F) : Rgb(0x39414A));
  TinyTextCentred(r, 45, 16, text, down ? Rgb(0xFFFFFF) : kLabel);
  return r;
}

}  // namespace

void MakeRivuletArt(PictureSet& out) {
  MakeControlLibraryArt(out);
  // Wraps a raster as a bitmap without a name, to be found by number, and moves it into the set.
  auto add = [&](int n, Raster r) { out.push_back({Kind::Bitmap, n, "", std::move(r)}); };
  Raster picture = Panel(kMainWidth, 50, Rgb(0x3A434E), Rgb(0x1E242B));
  TinyText(picture, 10, 20, "RIVULET DELAY", kTeal);
  add(bmp::kPicture, std::move(picture));
  add(bmp::kAbout, AboutBackground());
  add(bmp::kMain, Main());
  add(bmp::kMini, Mini());
  add(bmp::kBypassOn, Switch(32, 30, true, Rgb(0xF04030), "BYP"));
  add(bmp::kBypassOff, Switch(32, 30, false, Rgb(0xF04030), "BYP"));
  add(bmp::kMiniBypassOn, Switch(22, 22, true, Rgb(0xF04030)));
  add(bmp::kMiniBypassOff, Switch(22, 22, false, Rgb(0xF04030)));
  // Only the selector itself, drawn from the origin instead of kSelectorX and kSelectorY: a tap's
  // area here is its area in the main view less that offset.
  Raster lit(kSelectorW, kSelectorH);
  Selector(lit, 0, 0, true);
  add(bmp::kSelectorLit, std::move(lit));
  // The five buttons look the same, as their names are lettered on the main view, but each needs a
  // picture under its own number.
  for (int n : {bmp::kOnOn, bmp::kSoloOn, bmp::kAutoFitOn, bmp::kFixOn, bmp::kScaleFitOn})
    add(n, Switch(25, 25, true, kTeal));
  for (int n : {bmp::kOnOff, bmp::kSoloOff, bmp::kAutoFitOff, bmp::kFixOff, bmp::kScaleFitOff})
    add(n, Switch(25, 25, false, kTeal));
  add(bmp::kNoteOn, Switch(46, 37, true, kTeal, "NOTE"));
  add(bmp::kNoteOff, Switch(46, 37, false, kTeal, "NOTE"));
  add(bmp::kTapOn, Switch(53, 46, true, Rgb(0xF0A028), "TAP"));
  add(bmp::kTapOff, Switch(53, 46, false, Rgb(0xF0A028), "TAP"));
  add(bmp::kLampLit, Lamp(16, true));
  add(bmp::kLampDark, Lamp(16, false));
  add(bmp::kBarLit, MeterStrip(6, 160, true));
  add(bmp::kBarDark, MeterStrip(6, 160, false));
  // Each dialog button has a down and an up picture; the first argument alone tells them apart.
  add(bmp::kCancelDown, DialogButton(true, "CANCEL"));
  add(bmp::kCancelUp, DialogButton(false, "CANCEL"));
  add(bmp::kOkDown, DialogButton(true, "OK"));
  add(bmp::kOkUp, DialogButton(false, "OK"));
  add(bmp::kResetDown, DialogButton(true, "RESET ALL"));
  add(bmp::kResetUp, DialogButton(false, "RESET ALL"));
}

}  // namespace art
