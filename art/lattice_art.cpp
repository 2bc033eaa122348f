// The graphic equaliser's skin: main view with the fader bay, meter slots, the switch row
// and the maker's plate; the four band tracks whose scale rows match the scale labels,
// thumbs, output fader, meter bars, buttons, link selector states, mini view, about box.
#include "art/effect_skin.h"
#include "art/picture_set.h"
#include "plugins/lattice/lattice_layout.h"

namespace art {
namespace {

using namespace lattice::layout;
using namespace skin;

constexpr std::uint32_t kAmber = Rgb(0xF0A028);
constexpr std::uint32_t kSlot = Rgb(0x05080B);

// A band track: the groove, a tick at each scale mark's row, a brighter one at 0 dB.
Raster Track(std::uint32_t options) {
  // The ground is kPanelLight, the colour Main gives the plate the tracks lie on, so a track
  // picture shows no box around it.
  Raster r(kTrackW, kTrackH, kPanelLight);
  // The groove runs from two pixels above the thumb's middle at its top position to two pixels
  // below it at the bottom, because a thumb of height kThumbH can't bring its middle nearer to
  // either end.
  r.FillRect(kTrackW / 2 - 1, kThumbH / 2 - 2, kTrackW / 2 + 1, kTrackH - kThumbH / 2 + 2, kEdgeDark);
  // Only the low two bits of options count, so the index stays within 0 to 3 whatever else is set.
  const ScaleColumn& column = kScaleColumns[options & 3u];
  for (int i = 0; i < column.count; ++i) {
    // ScaleMarkRow answers in the main view's rows; taking off kBandY turns that into a row of
    // this picture, which keeps ticks and scale labels level.
    const int y = ScaleMarkRow(column, column.marks[i]) - kBandY;
    // Drawn after the groove, so each tick crosses it. The comparison is exact: only a mark stored
    // as zero gets the brighter colour.
    r.FillRect(1, y, kTrackW - 1, y + 1, column.marks[i] == 0.0f ? Rgb(0xA8B4C0) : kEdgeLight);
  }
  return r;
}

Raster Thumb(bool second) {
  Raster r(kThumbW, kThumbH, second ? kAmber : kEdgeDark);
  r.FillRect(1, 1, kThumbW - 1, kThumbH - 1, second ? Rgb(0x6A4A18) : Rgb(0xC8CED6));
  // The grip line sits on row kThumbH / 2, the same middle from which Track measures its groove.
  r.FillRect(1, kThumbH / 2, kThumbW - 1, kThumbH / 2 + 1, second ? kAmber : Rgb(0x202428));
  return r;
}

Raster LinkState(const char* text) {
  Raster r(60, 22);
  Plate(r, 0, 0, 60, 22, Rgb(0x4A545F));
  TinyTextCentred(r, 30, 8, text, Rgb(0xFFFFFF));
  return r;
}

Raster Main() {
  Raster r = Panel(kMainWidth, kMainHeight, Rgb(0x323A44), Rgb(0x222830));
  Plate(r, 2, 8, 530, 266, kPanelLight);
  // Each slot is kMeterW x kMeterH, the size of the two meter strips added in MakeLatticeArt;
  // change them together.
  for (int x : kMeterX) Sunken(r, x, kMeterY, x + kMeterW, kMeterY + kMeterH, kSlot);
  Label(r, kMeterX[0] + 5, kMeterY + kMeterH + 4, "L");
  Label(r, kMeterX[1] + 5, kMeterY + kMeterH + 4, "R");
  Label(r, kOutputX + 13, 20, "OUT");
  TinyText(r, kBypass.x, kBypass.y - 10, "BYPASS", kLabel);
  TinyText(r, kFlat.x, kFlat.y - 10, "FLAT", kLabel);
  TinyText(r, kLinkX, kLinkY - 10, "LINK", kLabel);
  TinyText(r, kScale15.x, kScale15.y - 10, "15 DB", kLabel);
  TinyText(r, kBottom24.x, kBottom24.y - 10, "-24 DB", kLabel);
  // The logo's right and bottom are its last pixels, while Plate takes ends that lie one past,
  // hence the + 1.
  Plate(r, kLogoLeft, kLogoTop, kLogoRight + 1, kLogoBottom + 1, Rgb(0x1A1F25));
  TinyTextCentred(r, (kLogoLeft + kLogoRight) / 2, kLogoTop + 16, "LATT-31", kAmber);
  TinyTextCentred(r, (kLogoLeft + kLogoRight) / 2, kLogoTop + 30, "GRAPHIC EQ", kLabel);
  return r;
}

Raster Mini() {
  Raster r = Panel(kMiniWidth, kMiniHeight, Rgb(0xC9CED4), Rgb(0xAEB4BC));
  Frame(r, 0, 0, kMiniWidth, kMiniHeight, Rgb(0x6A727C));
  TinyText(r, 8, 8, "GEQ", Rgb(0x202428));
  // The frame's rectangle is one pixel larger on each side, so the fill below covers the display
  // area exactly and leaves the frame standing.
  Frame(r, kMiniDisplayX - 1, kMiniDisplayY - 1, kMiniDisplayX + kMiniDisplayW + 1, kMiniDisplayY + kMiniDisplayH + 1,
        Rgb(0x6A727C));
  r.FillRect(kMiniDisplayX, kMiniDisplayY, kMiniDisplayX + kMiniDisplayW, kMiniDisplayY + kMiniDisplayH, Rgb(0xCEDDC6));
  Frame(r, kMiniBarX0 - 1, kMiniBarTop - 1, kMiniBarX1 + 1, kMiniBarBottom + 1, Rgb(0x6A727C));
  return r;
}

}  // namespace

void MakeLatticeArt(PictureSet& out) {
  MakeControlLibraryArt(out);
  // Pictures added here have an empty name, so they are found by number only; the raster is moved
  // into the set, not copied.
  auto add = [&](int n, Raster r) { out.push_back({Kind::Bitmap, n, "", std::move(r)}); };
  Raster picture = Panel(64, 32, Rgb(0x3A434E), Rgb(0x1E242B));
  TinyText(picture, 6, 12, "G.EQ", kAmber);
  add(bmp::kPicture, std::move(picture));
  add(bmp::kAbout, AboutBackground());
  add(bmp::kMain, Main());
  add(bmp::kMini, Mini());
  add(bmp::kSwitchOn, Switch(40, 20, true, kAmber));
  add(bmp::kSwitchOff, Switch(40, 20, false, kAmber));
  // The argument is the index into kScaleColumns, with bit 0 for the 15 dB top and bit 1 for the
  // -24 dB bottom: 3 sets both and gives the -24 to 15 track, 0 sets neither.
  add(bmp::kTrack15, Track(1));
  add(bmp::kTrack24To15, Track(3));
  add(bmp::kTrack24To6, Track(2));
  add(bmp::kTrack6, Track(0));
  add(bmp::kThumb, Thumb(false));
  add(bmp::kThumb2, Thumb(true));
  add(bmp::kMiniBypassOn, Switch(24, 18, true, Rgb(0xF04030)));
  add(bmp::kMiniBypassOff, Switch(24, 18, false, Rgb(0xF04030)));
  add(bmp::kMeterLit, MeterStrip(kMeterW, kMeterH, true));
  add(bmp::kMeterDark, MeterStrip(kMeterW, kMeterH, false));
  add(bmp::kLampLit, Lamp(14, true));
  add(bmp::kLampDark, Lamp(14, false));
  add(bmp::kBypassOn, Switch(48, 22, true, Rgb(0xF04030), "BYPASS"));
  add(bmp::kBypassOff, Switch(48, 22, false, Rgb(0xF04030), "BYPASS"));
  add(bmp::kOutputTrack, FaderTrack(26, 200));
  add(bmp::kOutputThumb, FaderThumb(26, 14));
  add(bmp::kScale15Off, Switch(40, 20, false, kAmber));
  add(bmp::kScale15On, Switch(40, 20, true, kAmber));
  add(bmp::kLinkLeft, LinkState("LEFT"));
  add(bmp::kLinkBoth, LinkState("L + R"));
  add(bmp::kLinkRight, LinkState("RIGHT"));
}

}  // namespace art
