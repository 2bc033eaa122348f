// The four-band compressor limiter's skin: main view with its four band panels, meter and
// pointer slots, the dark patches under the value fields, readout patches, knob faces and
// the horizontal output fader; mini view with its meter area; buttons, meters (8 x 129 band
// meters, 8 x 143 level meters, 32-high mini meters), lamps and the about box.
#include <string>

#include "art/effect_skin.h"
#include "art/picture_set.h"
#include "plugins/tetrion/tetrion_fields.h"
#include "plugins/tetrion/tetrion_layout.h"

namespace art {
namespace {

using namespace tetrion::layout;
using namespace skin;

constexpr std::uint32_t kOrangeArt = Rgb(0xF0A028);
// Darker ground for the value fields; the gain, output and link patches use kReadout instead.
constexpr std::uint32_t kFieldPatch = Rgb(0x141A20);
// Each band has a column over the meters (159 apart) and one over its fields (190 apart).
constexpr int kMeterPanelX[4] = {28, 187, 346, 504};
constexpr int kFieldPanelX[4] = {30, 220, 410, 600};

// Paints the main view in layers: background, band panels, slots, then fields, knob faces and
// names. A panel painted later than its contents would wipe them out, so new plates belong near
// the top.
Raster Main() {
  Raster r = Panel(kMainWidth, kMainHeight, Rgb(0x323A44), Rgb(0x222830));
  Plate(r, kLogoLeft, kLogoTop, kLogoRight, kLogoBottom, Rgb(0x1A1F25));
  TinyTextCentred(r, (kLogoLeft + kLogoRight) / 2, 8, "TETRION", kOrangeArt);
  TinyTextCentred(r, (kLogoLeft + kLogoRight) / 2, 20, "MULTIBAND COMPRESSOR LIMITER", kLabel);
  for (int b = 0; b < 4; ++b) {
    // The upper and lower panels of a band have separate x tables, so the two are not in line:
    // band 1 has its meters from 187 and its fields from 220.
    Plate(r, kMeterPanelX[b], 38, kMeterPanelX[b] + 153, 188, kPanelLight);
    // Panels 178 wide at a step of 190 leave 12 columns between bands: the first ends at 208 and
    // the next starts at 220.
    Plate(r, kFieldPanelX[b], 220, kFieldPanelX[b] + 178, 440, kPanelLight);
    // Bands count from 0 in the code and from 1 on the skin.
    TinyText(r, kFieldPanelX[b] + 130, 232, "BAND " + std::to_string(b + 1), kLabel);
  }
  // Pointer strips beside the band meters, and the slots of the meters.
  for (int x : kPointerX) Sunken(r, x, kPointerY, x + kPointerW, kPointerY + kPointerH, Rgb(0x1A2027));
  for (int x : kBandMeterX) Sunken(r, x, kMeterTop, x + kMeterW, kMeterTop + kBandMeterH, Rgb(0x05080B));
  for (int x : kReductionX) Sunken(r, x, kMeterTop, x + kMeterW, kMeterTop + kBandMeterH, Rgb(0x05080B));
  // Has to precede the level slots and the LEVELS text, which lie on this plate.
  Plate(r, 672, 40, 748, 210, kPanelLight);
  for (int x : kLevelX) Sunken(r, x, kMeterTop, x + kMeterW, kMeterTop + kLevelH, Rgb(0x05080B));
  TinyText(r, kLevelX[0], 44, "LEVELS", kLabel);
  // The value fields: a dark patch each, the names of the rows on the left of band 0.
  for (const tetrion::ValueField& f : tetrion::kValueFields) Sunken(r, f.x, f.y, f.x + f.w, f.y + f.h, kFieldPatch);
  // One name for each row of fields, from top to bottom. The order must match that of
  // kValueFields, since the loop below finds a row's height by index.
  const char* rows[7] = {"THR", "RAT", "ATK", "REL", "KNEE", "LIM", "DIST"};
  // Skips the first three fields, then steps by four, one field per band: g = 0 reads entry 3 for
  // THR and g = 6 reads entry 27 for DIST. The table therefore needs at least 28 entries, and a
  // field inserted before these shifts every name.
  for (int g = 0; g < 7; ++g)
    TinyText(r, 36, tetrion::kValueFields[std::size_t(3 + 4 * g)].y + 4, rows[g], kLabel);
  TinyText(r, 100, 194, "XOVER", kLabel);
  for (int b = 0; b < 4; ++b) {
    // The knob's place is worked out for each band by GainKnob, whereas the readout below takes
    // its own x and y from tables; moving one does not move the other.
    const FxKnobSpec k = GainKnob(b);
    KnobFace(r, k.x + k.centre + 0.5, k.y + k.centre + 0.5, k.size - 2);
    Sunken(r, kGainReadoutX[b], kGainReadoutY[b], kGainReadoutX[b] + kGainReadoutW,
           kGainReadoutY[b] + kGainReadoutH, kReadout);
    TinyText(r, kFieldPanelX[b] + 4, 400, "IN", kLabel);
  }
  Sunken(r, kOutputReadoutX, kOutputReadoutY, kOutputReadoutX + kReadoutW, kOutputReadoutY + kReadoutH, kReadout);
  // Borrows the output readout's width and height, so a change to kReadoutW or kReadoutH resizes
  // this field as well.
  Sunken(r, kLinkFieldX, kLinkFieldY, kLinkFieldX + kReadoutW, kLinkFieldY + kReadoutH, kReadout);
  TinyText(r, kLinkFieldX - 28, kLinkFieldY + 7, "LINK", kLabel);
  TinyText(r, kSliderX, kSliderY - 10, "OUTPUT", kLabel);
  TinyText(r, 63, 477, "BANDS", kLabel);
  TinyText(r, kBypass.x, kBypass.y - 10, "BYPASS", kLabel);
  TinyText(r, kReset.x + 30, kReset.y + 6, "RESET", kLabel);
  return r;
}

Raster Mini() {
  Raster r = Panel(kMiniWidth, kMiniHeight, Rgb(0xC9CED4), Rgb(0xAEB4BC));
  Frame(r, 0, 0, kMiniWidth, kMiniHeight, Rgb(0x6A727C));
  TinyText(r, 8, 8, "TETRION", Rgb(0x202428));
  TinyText(r, kMiniLampX - 4, kMiniLampY - 11, "OVER", Rgb(0x202428));
  Frame(r, kMiniAreaX - 1, kMiniAreaY - 1, kMiniAreaX + kMiniAreaW + 1, kMiniAreaY + kMiniAreaH + 1, Rgb(0x6A727C));
  // Painted before the captions, which start one row below the meters and would be lost under a
  // later fill.
  r.FillRect(kMiniAreaX, kMiniAreaY, kMiniAreaX + kMiniAreaW, kMiniAreaY + kMiniAreaH, Rgb(0x2A3038));
  TinyText(r, kMiniReductionX[3], kMiniTop + kMiniMeterH + 1, "GR", kLabel);
  TinyText(r, kMiniLevelX[0], kMiniTop + kMiniMeterH + 1, "OUT", kLabel);
  return r;
}

// The output fader's groove, with 4 columns free at each end of the 156. The ticks above it run
// from column 6 to 150 in steps of 12, thirteen in all.
Raster Track() {
  Raster r(156, 20, kPanel);
  r.FillRect(4, 8, 152, 12, kEdgeDark);
  for (int x = 6; x < 152; x += 12) r.FillRect(x, 2, x + 1, 6, kEdgeLight);
  return r;
}

// As high as the track. The raster starts in the edge colour and the light body is inset by one
// pixel, which leaves a dark border; the line at column 4 marks the position.
Raster Thumb() {
  Raster r(10, 20, kEdgeDark);
  r.FillRect(1, 1, 9, 19, Rgb(0xC8CED6));
  r.FillRect(4, 1, 5, 19, Rgb(0x202428));
  return r;
}

}  // namespace

// Appends the shared control pictures first, then this skin's own. Each picture is filed under its
// bmp number, and the two faces of a button are made with equal size so that swapping them leaves
// no remains of the other.
void MakeTetrionArt(PictureSet& out) {
  MakeControlLibraryArt(out);
  auto add = [&](int n, Raster r) { out.push_back({Kind::Bitmap, n, "", std::move(r)}); };
  Raster picture = Panel(64, 32, Rgb(0x3A434E), Rgb(0x1E242B));
  TinyText(picture, 8, 12, "4-BAND", kOrangeArt);
  add(bmp::kPicture, std::move(picture));
  add(bmp::kAbout, AboutBackground());
  add(bmp::kMain, Main());
  add(bmp::kMini, Mini());
  add(bmp::kCompressorOn, Switch(30, 16, true, kOrangeArt, "CMP"));
  add(bmp::kCompressorOff, Switch(30, 16, false, kOrangeArt, "CMP"));
  add(bmp::kLimiterOn, Switch(30, 16, true, Rgb(0xF04030), "LIM"));
  add(bmp::kLimiterOff, Switch(30, 16, false, Rgb(0xF04030), "LIM"));
  add(bmp::kMiniBypassOn, Switch(40, 18, true, Rgb(0xF04030), "BYP"));
  add(bmp::kMiniBypassOff, Switch(40, 18, false, Rgb(0xF04030), "BYP"));
  // 26 wide, so the RESET text that Main paints 30 to the right of kReset.x stands 4 clear of it.
  add(bmp::kResetDown, Switch(26, 16, true, kLabel));
  add(bmp::kResetUp, Switch(26, 16, false, kLabel));
  add(bmp::kSliderTrack, Track());
  add(bmp::kSliderThumb, Thumb());
  add(bmp::kLampLit, Lamp(14, true));
  add(bmp::kLampDark, Lamp(14, false));
  add(bmp::kBandMeterLit, MeterStrip(kMeterW, kBandMeterH, true));
  add(bmp::kBandMeterDark, MeterStrip(kMeterW, kBandMeterH, false));
  add(bmp::kBypassOn, Switch(40, 22, true, Rgb(0xF04030)));
  add(bmp::kBypassOff, Switch(40, 22, false, Rgb(0xF04030)));
  // Each band gets its own number for the same picture. The four numbers from kAutoOn and the four
  // from kAutoOff must be kept free for this, or two pictures would share one number.
  for (int b = 0; b < 4; ++b) {
    add(bmp::kAutoOn + b, Switch(34, 16, true, Rgb(0x50D060), "AUTO"));
    add(bmp::kAutoOff + b, Switch(34, 16, false, Rgb(0x50D060), "AUTO"));
  }
  for (int k = 0; k < 3; ++k) {
    // The face shows the band count, two more than the index: kCountOn + 0 reads 2 and kCountOn +
    // 2 reads 4.
    add(bmp::kCountOn + k, Switch(26, 22, true, kOrangeArt, std::to_string(k + 2)));
    add(bmp::kCountOff + k, Switch(26, 22, false, kOrangeArt, std::to_string(k + 2)));
  }
  add(bmp::kSoloOn, Switch(24, 16, true, Rgb(0xF0E040), "S"));
  add(bmp::kSoloOff, Switch(24, 16, false, Rgb(0xF0E040), "S"));
  add(bmp::kMuteOn, Switch(24, 16, true, Rgb(0xF04030), "M"));
  add(bmp::kMuteOff, Switch(24, 16, false, Rgb(0xF04030), "M"));
  add(bmp::kLinkOn, Switch(24, 16, true, Rgb(0x40C8E0), "L"));
  add(bmp::kLinkOff, Switch(24, 16, false, Rgb(0x40C8E0), "L"));
  add(bmp::kLevelLit, MeterStrip(kMeterW, kLevelH, true));
  add(bmp::kLevelDark, MeterStrip(kMeterW, kLevelH, false));
  // The first and second meters of a band light in blue; a silenced band's in grey.
  Raster blue(kMeterW, kBandMeterH, Rgb(0x101418)), grey(kMeterW, kBandMeterH, Rgb(0x101418));
  // Two coloured rows, then one left dark, give the bar its segments. A height of 129 makes 43
  // full groups, with row 128 dark.
  for (int y = 0; y < kBandMeterH; ++y)
    if (y % 3 != 2) {
      blue.FillRect(0, y, kMeterW, y + 1, Rgb(0x3C8CF0));
      grey.FillRect(0, y, kMeterW, y + 1, Rgb(0x707880));
    }
  // Moved out only after the loop has painted both; neither raster may be used from here on.
  add(bmp::kBandMeterLitB, std::move(blue));
  add(bmp::kBandMeterSilenced, std::move(grey));
  add(bmp::kMiniLevelLit, MeterStrip(kMeterW, kMiniMeterH, true));
  add(bmp::kMiniLevelDark, MeterStrip(kMeterW, kMiniMeterH, false));
}

}  // namespace art
