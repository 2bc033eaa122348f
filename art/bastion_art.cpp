// The compressor's skin: main view with its knob faces, readout patches, the transfer-curve
// display and the meter slots; mini view; buttons, fader, meters, lamps, the side-chain
// display's background and the about box.
#include "art/effect_skin.h"
#include "art/picture_set.h"
#include "plugins/bastion/bastion_layout.h"

namespace art {
namespace {

using namespace bastion::layout;
using namespace skin;

// Paints the pictures of one plug-in window in memory and appends them to a PictureSet under the
// numbers in bmp. MakeBastionArt adds the shared library pictures first, then its own; Main and
// Mini each build and return a finished raster, working from back to front because later calls
// paint over earlier ones. Controls are placed from the layout constants, and both faces of an
// on/off or lit/dark pair share one size, so either can replace the other.
constexpr std::uint32_t kAmber = Rgb(0xF0A028);

void Knob(Raster& r, const Knob& k, std::string_view label) {
  // The layout gives the centre as a pixel index inside the knob's square; 0.5 more is the middle
  // of that pixel, not its corner.
  KnobFace(r, k.x + k.centre + 0.5, k.y + k.centre + 0.5, k.size);
  Label(r, k.x + k.size / 2, k.y - 10, label);
}

// The transfer-curve display: a grid every 15 dB over 148 x 154 pixels (0 dB at x 148 and
// y 18), slots for the meters drawn over it, and the rest of the display dark.
void TransferDisplay(Raster& r) {
  const int x0 = kDisplay.x, y0 = kDisplay.y;
  Sunken(r, x0, y0, x0 + kDisplay.w, y0 + kDisplay.h, kScreen);
  // Three pixels stand for 1 dB, so 15 dB is 45 pixels: columns fall at 13, 58, 103 and 148, rows
  // at 18, 63, 108 and 153, with -45 dB at the left and bottom. FillRect leaves out its right and
  // lower edges, hence the ends at 149 and 154.
  for (int i = 0; i < 4; ++i) {
    r.FillRect(x0 + 13 + 45 * i, y0 + 18, x0 + 14 + 45 * i, y0 + 154, kGrid);
    r.FillRect(x0 + 13, y0 + 18 + 45 * i, x0 + 149, y0 + 19 + 45 * i, kGrid);
  }
  // One dot per dB where output equals input: i runs from 0 to 135, from (13, 153) up to (148,
  // 18), the 0 dB corner. Drawn before the grid, the dots on its crossings would be lost.
  for (int i = 0; i < 136; i += 3) r.Set(x0 + 13 + i, y0 + 153 - i, Rgb(0x33414E));  // unity
  r.FillRect(kDetectorBarX, kDetectorBarY0, kDetectorBarEnd, kDetectorBarY1, Rgb(0x05080B));
  // One rectangle spans both output bars and the gap between them, so kOutputBarX[0] has to be the
  // left one.
  r.FillRect(kOutputBarX[0], kOutputBarTop, kOutputBarX[1] + kOutputBarWidth, kOutputBarBottom, Rgb(0x05080B));
}

Raster Main() {
  Raster r = Panel(kMainWidth, kMainHeight, Rgb(0x323A44), Rgb(0x222830));
  // Sections: dynamics, side chain, outputs.
  Plate(r, 8, 8, 246, 450, kPanelLight);
  Plate(r, 252, 300, 450, 450, kPanelLight);
  Plate(r, 486, 8, 705, 450, kPanelLight);
  TinyText(r, 16, 14, "DYNAMICS", kLabel);
  TinyText(r, 260, 306, "SIDE CHAIN", kLabel);
  TinyText(r, 494, 14, "GAIN REDUCTION", kLabel);
  TinyText(r, kSliderX - 2, 14, "OUTPUT", kLabel);
  Knob(r, kThreshold, "THRESHOLD");
  Knob(r, kRatio, "RATIO");
  Knob(r, kInput, "INPUT");
  Knob(r, kKnee, "KNEE");
  Knob(r, kAttack, "ATTACK");
  Knob(r, kRelease, "RELEASE");
  Knob(r, kLowPass, "LPF");
  Knob(r, kHighPass, "HPF");
  Knob(r, kSideChainGain, "GAIN");
  // Readout patches, all alike.
  for (int n = 1; n <= 9; ++n) {
    // Counting starts at 1, so entry 0 gets no patch and the table needs at least ten entries.
    const Place& p = kReadouts[n];
    Sunken(r, p.x, p.y, p.x + p.w, p.y + p.h, kReadout);
  }
  TinyText(r, kExternal.x + 34, kExternal.y + 4, "EXT", kLabel);
  TinyText(r, kListen.x + 34, kListen.y + 4, "LISTEN", kLabel);
  TinyText(r, kEnvelope.x + 34, kEnvelope.y + 4, "SOFT", kLabel);
  TinyText(r, kAutoMakeUp.x, kAutoMakeUp.y - 10, "AUTO GAIN", kLabel);
  TinyText(r, kLimiter.x, kLimiter.y - 10, "LIMITER", kLabel);
  TinyText(r, kHighPassOn.x + 4, kHighPassOn.y - 10, "ON", kLabel);
  TinyText(r, kLowPassOn.x + 4, kLowPassOn.y - 10, "ON", kLabel);
  TinyText(r, kDisplayMode.x + 42, kDisplayMode.y + 5, "DISPLAY", kLabel);
  TransferDisplay(r);
  // Meter slots.
  Sunken(r, kReductionX0, kReductionTop, kReductionX1, kReductionBottom, Rgb(0x05080B));
  Sunken(r, kDetectorX, kDetectorY, kDetectorX + kDetectorW, kDetectorY + kDetectorH, Rgb(0x05080B));
  TinyTextCentred(r, kDetectorX + 4, kDetectorY + kDetectorH + 4, "DET", kLabel);
  // The strips under kOutputLit and kOutputDark are made with the same width and height, so slot
  // and strip stay matched when the layout changes.
  for (int x : kOutputX) Sunken(r, x, kOutputY, x + kOutputW, kOutputY + kOutputH, Rgb(0x05080B));
  // The maker's plate, where a click opens the about box.
  Plate(r, kLogoLeft, kLogoTop, kLogoRight + 1, kLogoBottom + 1, Rgb(0x1A1F25));
  TinyTextCentred(r, (kLogoLeft + kLogoRight) / 2, kLogoTop + 9, "COMPRESSOR", Rgb(0xF0A028));
  TinyTextCentred(r, (kLogoLeft + kLogoRight) / 2, kLogoTop + 21, "DYNAMICS", kLabel);
  return r;
}

Raster Mini() {
  Raster r = Panel(kMiniWidth, kMiniHeight, Rgb(0xC9CED4), Rgb(0xAEB4BC));
  Frame(r, 0, 0, kMiniWidth, kMiniHeight, Rgb(0x6A727C));
  TinyText(r, 8, 8, "COMP", Rgb(0x202428));
  TinyText(r, kMiniLampX - 4, kMiniLampY - 12, "OVER", Rgb(0x202428));
  // The display area and the gain-reduction bar's place in it.
  Frame(r, kMiniDisplay.x, kMiniDisplay.y, kMiniWidth - 1, kMiniDisplay.y + kMiniDisplay.h, Rgb(0x6A727C));
  r.FillRect(kMiniDisplay.x + 1, kMiniDisplay.y + 1, kMiniWidth - 2, kMiniDisplay.y + kMiniDisplay.h - 1,
             Rgb(0xDCE1E6));
  return r;
}

Raster ResponseBackground() {
  Raster r(kDisplay.w, kDisplay.h, Rgb(0x0A1216));
  Frame(r, 0, 0, kDisplay.w, kDisplay.h, kEdgeDark);
  return r;
}

}  // namespace

void MakeBastionArt(PictureSet& out) {
  // Appends bitmaps 1500 to 1518 and icons 1600 to 1621. Nothing here checks for duplicates, so
  // the bitmap numbers in bmp must keep clear of that range.
  MakeControlLibraryArt(out);
  // Takes the raster by value and moves it into the set; a named raster is passed with std::move
  // to avoid a copy and must not be read afterwards.
  auto add = [&](int n, Raster r) { out.push_back({Kind::Bitmap, n, "", std::move(r)}); };
  Raster picture = Panel(64, 32, Rgb(0x3A434E), Rgb(0x1E242B));
  TinyText(picture, 6, 12, "COMP", kAmber);
  add(bmp::kPicture, std::move(picture));
  add(bmp::kAbout, AboutBackground());
  add(bmp::kMain, Main());
  add(bmp::kMini, Mini());
  add(bmp::kSwitchOn, Switch(28, 16, true, kAmber));
  add(bmp::kSwitchOff, Switch(28, 16, false, kAmber));
  add(bmp::kAutoOn, Switch(48, 18, true, Rgb(0x50D060)));
  add(bmp::kAutoOff, Switch(48, 18, false, Rgb(0x50D060)));
  add(bmp::kLimiterOn, Switch(48, 18, true, Rgb(0xF04030)));
  add(bmp::kLimiterOff, Switch(48, 18, false, Rgb(0xF04030)));
  add(bmp::kMiniBypassOn, Switch(40, 20, true, Rgb(0xF04030), "BYP"));
  add(bmp::kMiniBypassOff, Switch(40, 20, false, Rgb(0xF04030), "BYP"));
  add(bmp::kSliderThumb, FaderThumb(30, 14));
  add(bmp::kSliderTrack, FaderTrack(30, 420));
  add(bmp::kLampLit, Lamp(14, true));
  add(bmp::kLampDark, Lamp(14, false));
  add(bmp::kOutputLit, MeterStrip(kOutputW, kOutputH, true));
  add(bmp::kOutputDark, MeterStrip(kOutputW, kOutputH, false));
  add(bmp::kBypassOn, Switch(48, 22, true, Rgb(0xF04030), "BYPASS"));
  add(bmp::kBypassOff, Switch(48, 22, false, Rgb(0xF04030), "BYPASS"));
  add(bmp::kFilterOn, Switch(28, 16, true, Rgb(0x40B8D0)));
  add(bmp::kFilterOff, Switch(28, 16, false, Rgb(0x40B8D0)));
  add(bmp::kModeOn, Switch(40, 18, true, Rgb(0x40B8D0)));
  add(bmp::kModeOff, Switch(40, 18, false, Rgb(0x40B8D0)));
  add(bmp::kResponse, ResponseBackground());
  add(bmp::kDetectorLit, MeterStrip(kDetectorW, kDetectorH, true));
  add(bmp::kDetectorDark, MeterStrip(kDetectorW, kDetectorH, false));
}

}  // namespace art
