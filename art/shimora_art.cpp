// The chorus's skin: main view with knob faces, a readout band alike under every readout,
// the preset selector's dark cells (lit in picture 514), the meter slots; mini view;
// buttons, lamps, bars and the about box.
#include "art/effect_skin.h"
#include "art/picture_set.h"
#include "plugins/shimora/shimora_layout.h"

namespace art {
namespace {

using namespace shimora::layout;
using namespace skin;

constexpr std::uint32_t kViolet = Rgb(0xB080F0);
// Indexed by cell, so the order must match the cells between the entries of kCellEdges, from left
// to right.
const char* const kCellNames[9] = {"CH1", "CH2", "CH3", "FL1", "FL2", "FL3", "MO1", "MO2", "MO3"};

// The selector's cells, dark or lit.
void Cells(Raster& r, int x0, int y0, bool lit) {
  for (int k = 0; k < 9; ++k) {
    // A cell reaches from its own edge to the next one's, so nine cells need ten entries and leave
    // no gap between them.
    const int a = x0 + kCellEdges[k], b = x0 + kCellEdges[k + 1];
    Plate(r, a, y0, b, y0 + kSelectorH, lit ? Rgb(0x5A4A78) : Rgb(0x363C46));
    // A light bar four rows high, set in three pixels from the cell's sides; it takes the violet
    // only in the lit version.
    r.FillRect(a + 3, y0 + 4, b - 3, y0 + 8, lit ? kViolet : Rgb(0x20262C));
    TinyTextCentred(r, (a + b) / 2, y0 + 22, kCellNames[k], lit ? Rgb(0xFFFFFF) : kLabel);
  }
}

Raster Main() {
  Raster r = Panel(kMainWidth, kMainHeight, Rgb(0x323A44), Rgb(0x222830));
  Plate(r, 2, 44, 690, 282, kPanelLight);
  // Adding 0.5 to the centre's pixel index puts the face on the middle of that pixel, where
  // Raster's shapes measure from.
  for (const Knob* k : {&kBalanceLeft, &kBalanceRight, &kDry, &kWet, &kDelay, &kFilter, &kDepth, &kWidth, &kFeedback,
                        &kFrequency})
    KnobFace(r, k->x + k->centre + 0.5, k->y + k->centre + 0.5, k->size);
  // Entry 0 is never read, because the loop counts from 1 and takes readout i - 1: "BAL L" at i =
  // 1 goes over kReadoutX[0], "WET" at i = 10 over kReadoutX[9].
  const char* names[11] = {"", "BAL L", "BAL R", "DELAY", "FILTER", "DEPTH", "FREQ", "WIDTH", "FEEDB", "DRY", "WET"};
  for (int i = 1; i <= 10; ++i) Label(r, kReadoutX[i - 1] + kReadoutW / 2, kReadoutY - 12, names[i]);
  // One flat band under all readouts: every readout erases with the same patch.
  Sunken(r, kReadoutX[0], kReadoutY, kReadoutX[9] + kReadoutW, kReadoutY + kReadoutH, kReadout);
  // The dark state belongs to the view; the lit state is a separate picture made by the same
  // function in MakeShimoraArt, so the cells of both line up.
  Cells(r, kSelectorX, kSelectorY, false);
  // The buttons are 33 pixels wide, so an offset of 38 leaves a gap of five before the text. The
  // rows differ by one because the first two buttons are 22 high and the others 20: 11 - 8 and 10
  // - 7 both start the text three pixels above the middle.
  TinyText(r, kSinus.x + 38, kSinus.y + 8, "SINE", kLabel);
  TinyText(r, kTriangle.x + 38, kTriangle.y + 8, "TRI", kLabel);
  TinyText(r, kCross.x + 38, kCross.y + 7, "CROSS", kLabel);
  TinyText(r, kPhase.x + 38, kPhase.y + 7, "PHASE", kLabel);
  // Slots of 6 x 160 match the bar strips added in MakeShimoraArt and must change with them.
  for (int x : {kBarLeftX, kBarRightX}) Sunken(r, x, kBarTopY, x + 6, kBarTopY + 160, Rgb(0x05080B));
  TinyText(r, kBypass.x - 40, kBypass.y + 12, "BYPASS", kLabel);
  Plate(r, 2, 2, kLogoRight, kLogoBottom, Rgb(0x1A1F25));
  TinyText(r, 14, 10, "SHIMORA", kViolet);
  TinyText(r, 14, 22, "CHORUS - DELAY MODULATION", kLabel);
  return r;
}

Raster Mini() {
  Raster r = Panel(kMiniWidth, kMiniHeight, Rgb(0xC9CED4), Rgb(0xAEB4BC));
  Frame(r, 0, 0, kMiniWidth, kMiniHeight, Rgb(0x6A727C));
  TinyText(r, 8, 8, "CHORUS", Rgb(0x202428));
  TinyText(r, kMiniLampX - 6, kMiniLampY - 11, "CLIP", Rgb(0x202428));
  // One pixel larger than the display on each side, so that the fill after it leaves the frame
  // whole.
  Frame(r, kMiniDisplayX - 1, kMiniDisplayY - 1, kMiniDisplayX + kMiniDisplayW + 1, kMiniDisplayY + kMiniDisplayH + 1,
        Rgb(0x6A727C));
  r.FillRect(kMiniDisplayX, kMiniDisplayY, kMiniDisplayX + kMiniDisplayW, kMiniDisplayY + kMiniDisplayH, Rgb(0xDCE1E6));
  return r;
}

}  // namespace

void MakeShimoraArt(PictureSet& out) {
  MakeControlLibraryArt(out);
  auto add = [&](int n, Raster r) { out.push_back({Kind::Bitmap, n, "", std::move(r)}); };
  Raster picture = Panel(kMainWidth, 50, Rgb(0x3A434E), Rgb(0x1E242B));
  TinyText(picture, 10, 20, "SHIMORA CHORUS", kViolet);
  add(bmp::kPicture, std::move(picture));
  add(bmp::kAbout, AboutBackground());
  add(bmp::kMain, Main());
  add(bmp::kMini, Mini());
  add(bmp::kBypassOn, Switch(32, 30, true, Rgb(0xF04030), "BYP"));
  add(bmp::kBypassOff, Switch(32, 30, false, Rgb(0xF04030), "BYP"));
  add(bmp::kMiniBypassOn, Switch(22, 22, true, Rgb(0xF04030)));
  add(bmp::kMiniBypassOff, Switch(22, 22, false, Rgb(0xF04030)));
  // The lit cells start at the origin here, so a cell's place is its place in the main view less
  // kSelectorX and kSelectorY.
  Raster lit(kSelectorW, kSelectorH);
  Cells(lit, 0, 0, true);
  add(bmp::kSelectorLit, std::move(lit));
  // These faces carry no text, since Main letters the names beside the buttons; the colour sets
  // the two pairs apart, violet here and green for the wave shapes.
  add(bmp::kCrossOn, Switch(33, 20, true, kViolet));
  add(bmp::kCrossOff, Switch(33, 20, false, kViolet));
  add(bmp::kPhaseOn, Switch(33, 20, true, kViolet));
  add(bmp::kPhaseOff, Switch(33, 20, false, kViolet));
  add(bmp::kSinusOn, Switch(33, 22, true, Rgb(0x50D060)));
  add(bmp::kSinusOff, Switch(33, 22, false, Rgb(0x50D060)));
  add(bmp::kTriangleOn, Switch(33, 22, true, Rgb(0x50D060)));
  add(bmp::kTriangleOff, Switch(33, 22, false, Rgb(0x50D060)));
  add(bmp::kLampLit, Lamp(16, true));
  add(bmp::kLampDark, Lamp(16, false));
  add(bmp::kBarLit, MeterStrip(6, 160, true));
  add(bmp::kBarDark, MeterStrip(6, 160, false));
}

}  // namespace art
