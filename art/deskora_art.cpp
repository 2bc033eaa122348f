// Pictures of deskora: the skin "COMP", the main window's picture, and the sprite sheets
// "IMAGE11" (objects) and "ROTATIFS" (knob frames). Every pixel is a palette colour, so
// that reading a pixel back as a palette index is exact. The regions the program reads
// are in deskora/toolkit/skin_regions.h.
#include <cmath>

#include "art/picture_set.h"
#include "art/tiny_font.h"
#include "deskora/toolkit/palette.h"
#include "deskora/toolkit/skin_regions.h"

namespace art {
namespace {

std::uint32_t P(int index) { return Rgb(kPaletteHex[static_cast<std::size_t>(index)]); }

// Palette indexes of the look.
constexpr int kInk = 25;        // 07080A
constexpr int kNight = 83;      // 1A1E2F
constexpr int kNavy = 88;       // 22253B
constexpr int kSlate = 1;       // 282B45
constexpr int kSlate2 = 8;      // 2D304C
constexpr int kSlate3 = 96;     // 3C3F5B
constexpr int kSlate4 = 80;     // 474963
constexpr int kSteel = 18;      // 7C7C7C
constexpr int kSteelHi = 41;    // 828282
constexpr int kSteelLo = 13;    // 646464
constexpr int kGrey = 2;        // A7A7A7
constexpr int kLight = 4;       // D6D6D6
constexpr int kPale = 27;       // E1E1E1
constexpr int kWhite = 226;     // FDFDFD
constexpr int kDark = 58;       // 292929
constexpr int kDark2 = 206;     // 303030
constexpr int kAmber = 37;      // F9D36A
constexpr int kAmberLo = 6;     // CDAC5B
constexpr int kGreen = 29;      // 649F64
constexpr int kGreenHi = 40;    // 96BD98
constexpr int kBlue = 248;      // 5388D8
constexpr int kBlueHi = 42;     // BBC7DB
constexpr int kRed = 66;        // FE0E08
constexpr int kRedLo = 63;      // 993333
constexpr int kLcd = 102;       // 1B2D18
constexpr int kLcdEdge = 154;   // 213B24
constexpr int kKey = 214;       // 5502EF: the knob sheet's transparent colour

void Fill(Raster& r, int x1, int y1, int x2, int y2, int c) { r.FillRect(x1, y1, x2 + 1, y2 + 1, P(c)); }

// A raised bevel: light top and left, dark bottom and right.
void Bevel(Raster& r, int x1, int y1, int x2, int y2, int hi, int lo) {
  Fill(r, x1, y1, x2, y1, hi);
  Fill(r, x1, y1, x1, y2, hi);
  Fill(r, x1, y2, x2, y2, lo);
  Fill(r, x2, y1, x2, y2, lo);
}

// A vertical blend of palette colours, top to bottom, in equal bands.
void Bands(Raster& r, int x1, int y1, int x2, int y2, std::initializer_list<int> colours) {
  const int n = static_cast<int>(colours.size());
  const int h = y2 - y1 + 1;
  int i = 0;
  for (int c : colours) {
    const int a = y1 + h * i / n, b = y1 + h * (i + 1) / n - 1;
    Fill(r, x1, a, x2, b, c);
    ++i;
  }
}

void ButtonFace(Raster& r, const skin::Region& g, std::initializer_list<int> body, int hi, int lo) {
  Fill(r, g.x1, g.y1, g.x2, g.y2, kInk);
  Bands(r, g.x1 + 1, g.y1 + 1, g.x2 - 1, g.y2 - 1, body);
  Bevel(r, g.x1 + 1, g.y1 + 1, g.x2 - 1, g.y2 - 1, hi, lo);
}

void CheckBox(Raster& r, const skin::Region& g, int face, int mark) {
  Fill(r, g.x1, g.y1, g.x2, g.y2, kInk);
  Fill(r, g.x1 + 1, g.y1 + 1, g.x2 - 1, g.y2 - 1, face);
  Bevel(r, g.x1 + 1, g.y1 + 1, g.x2 - 1, g.y2 - 1, kSteelLo, kWhite);
  if (mark < 0) return;
  // A tick: down-right from (3, 6) to (5, 9), then up to (10, 3).
  for (int t = 0; t < 2; ++t) {
    for (int i = 0; i <= 3; ++i) r.Set(g.x1 + 3 + i, g.y1 + 6 + i - t, P(mark));
    for (int i = 0; i <= 5; ++i) r.Set(g.x1 + 6 + i, g.y1 + 8 - i - t, P(mark));
  }
}

void Arrow(Raster& r, const skin::Region& g, bool up) {
  Fill(r, g.x1, g.y1, g.x2, g.y2, kSlate3);
  Bevel(r, g.x1, g.y1, g.x2, g.y2, kSlate4, kNight);
  const double cx = (g.x1 + g.x2 + 1) / 2.0, cy = (g.y1 + g.y2 + 1) / 2.0;
  if (up) {
    r.Triangle(cx, cy - 4, cx - 5, cy + 3, cx + 5, cy + 3, P(kLight));
  } else {
    r.Triangle(cx, cy + 4, cx - 5, cy - 3, cx + 5, cy - 3, P(kLight));
  }
}

// The code's colour on the legends: the display colour of its cells.
int LegendAccent(int code) {
  switch (code) {
    case -1: return 29;
    case -2: return 6;
    case -3: return 21;
    case -4: return 71;
    default: return code;
  }
}

// A legend: the background colour with a rule and a band in the code's colour.
void LegendPiece(Raster& r, int x, int y, int w, int h, int code) {
  Fill(r, x, y, x + w - 1, y + h - 1, kSlate2);
  Fill(r, x, y, x + w - 1, y, kSlate4);
  Fill(r, x, y + h - 1, x + w - 1, y + h - 1, kInk);
  Fill(r, x + 2, y + 3, x + 5, y + h - 4, LegendAccent(code));
}

// Our emblem: three faders and a knob ring on a dark plate.
void Logo(Raster& r, const skin::Region& g) {
  Fill(r, g.x1, g.y1, g.x2, g.y2, kNight);
  Bevel(r, g.x1, g.y1, g.x2, g.y2, kSlate4, kInk);
  for (int i = 0; i < 3; ++i) {
    const int x = g.x1 + 18 + 22 * i;
    Fill(r, x, g.y1 + 14, x + 3, g.y2 - 14, kInk);
    const int cap = g.y1 + 30 + 22 * i;
    Fill(r, x - 5, cap, x + 8, cap + 8, i == 1 ? kAmber : kLight);
    Fill(r, x - 5, cap + 4, x + 8, cap + 4, kInk);
  }
  const double cx = g.x2 - 40, cy = (g.y1 + g.y2) / 2.0;
  for (int y = g.y1; y <= g.y2; ++y)
    for (int x = g.x1; x <= g.x2; ++x) {
      const double d = std::hypot(x - cx, y - cy);
      if (d >= 22 && d <= 27) r.Set(x, y, P(kBlue));
      if (d < 6) r.Set(x, y, P(kAmber));
    }
}

// A row-flag glyph: the key colour around a small mark, open (flag 0) or filled (1).
void RowFlag(Raster& r, const skin::Region& g, bool filled) {
  Fill(r, g.x1, g.y1, g.x2, g.y2, kKey);
  Fill(r, g.x1 + 3, g.y1 + 2, g.x2 - 3, g.y2 - 1, kInk);
  if (!filled) Fill(r, g.x1 + 4, g.y1 + 3, g.x2 - 4, g.y2 - 2, kWhite);
}

// A fader track: a dark slot with a groove down its middle in the mode's colour.
void Track(Raster& r, const skin::Region& g, int groove) {
  Fill(r, g.x1, g.y1, g.x2, g.y2, kInk);
  Fill(r, g.x1, g.y1, g.x1, g.y2, kDark2);
  Fill(r, g.x2, g.y1, g.x2, g.y2, kSlate4);
  Fill(r, g.x1 + 3, g.y1 + 2, g.x1 + 3, g.y2 - 2, groove);
  // Scale ticks every eighth of the travel.
  for (int y = g.y2 - 4; y > g.y1; y -= 8) Fill(r, g.x1 + 1, y, g.x1 + 1, y, kSteelLo);
}

// A fader cap, 7 x 15: a body in the kind's colour, bevelled, with a white index line
// across its middle (dark on the send caps).
void Cap(Raster& r, int x, int y, int body, bool send) {
  Fill(r, x, y, x + 6, y + 14, body);
  Bevel(r, x, y, x + 6, y + 14, kPale, kInk);
  Fill(r, x + 1, y + 3, x + 5, y + 3, kDark2);
  Fill(r, x + 1, y + 11, x + 5, y + 11, kDark2);
  Fill(r, x + 1, y + 7, x + 5, y + 7, send ? kInk : kWhite);
}

// A lamp, 7 x 6: a lit lens in a dark bezel.
void Lamp(Raster& r, const skin::Region& g, int lens, int glow) {
  Fill(r, g.x1, g.y1, g.x2, g.y2, kInk);
  Fill(r, g.x1 + 1, g.y1 + 1, g.x2 - 1, g.y2 - 1, lens);
  Fill(r, g.x1 + 2, g.y1 + 1, g.x1 + 3, g.y1 + 2, glow);
}

// A Kavi column: a dark well with a name band at the top and the bottom, a slot for the
// meter; the selected one framed in amber.
void KaviColumn(Raster& r, const skin::Region& g, bool selected) {
  Fill(r, g.x1, g.y1, g.x2, g.y2, selected ? kSlate3 : kNavy);
  Bevel(r, g.x1, g.y1, g.x2, g.y2, selected ? kAmber : kSlate4, selected ? kAmberLo : kInk);
  Fill(r, g.x1 + 1, g.y1 + 1, g.x2 - 1, g.y1 + 12, selected ? kSlate4 : kSlate2);
  Fill(r, g.x1 + 1, g.y2 - 13, g.x2 - 1, g.y2 - 1, selected ? kSlate4 : kSlate2);
  Fill(r, g.x1 + 7, g.y1 + 16, g.x1 + 17, g.y2 - 16, kInk);
}

void DrawStripPieces(Raster& r) {
  const int grooves[4] = {kSteelLo, kAmber, kGreen, kBlue};
  for (std::size_t c = 0; c < skin::kFaderTracks.size(); ++c) Track(r, skin::kFaderTracks[c], grooves[c]);
  // Routed inputs are pale, the other caps take their kind's colour.
  const int bodies[10] = {kPale, 15, 187, 7, 180, 193, 53, 151, 64, kGrey};
  for (std::size_t i = 0; i < skin::kCapColumns.size(); ++i) {
    Cap(r, skin::kCapColumns[i], skin::kSendCapTop, bodies[i], true);
    Cap(r, skin::kCapColumns[i], skin::kLevelCapTop, bodies[i], false);
  }
  for (std::size_t slot = 0; slot < 9; ++slot) {
    const int x = 158 + 8 * static_cast<int>(slot);
    Fill(r, x, skin::kBarFollowerRow, x, skin::kBarFollowerRow, skin::kBarFollowerColours[slot]);
    Fill(r, x, skin::kBarOwnRow, x, skin::kBarOwnRow, skin::kBarOwnColours[slot]);
  }
  Lamp(r, skin::kLampOn, kGreen, kGreenHi);
  Lamp(r, skin::kLampCue, kAmber, kPale);
  Lamp(r, skin::kLampAssign, kRed, kPale);
  const int unit_lenses[3][2] = {{kGreen, kGreenHi}, {kAmber, kPale}, {kRed, kPale}};
  for (std::size_t i = 0; i < 3; ++i) {
    Lamp(r, skin::kUnitLamps[i], unit_lenses[i][0], unit_lenses[i][1]);
    Lamp(r, skin::kUnitLamps[i + 3], i == 0 ? kLcdEdge : i == 1 ? kAmberLo : kRedLo, kSlate3);
  }
  KaviColumn(r, skin::kKaviColumn, false);
  KaviColumn(r, skin::kKaviColumnSelected, true);
  const int header[3] = {kGreen, kSlate2, kBlue};
  for (std::size_t i = 0; i < skin::kBoardHeaders.size(); ++i) {
    const skin::Region& g = skin::kBoardHeaders[i];
    Fill(r, g.x1, g.y1, g.x2, g.y2, kNavy);
    Fill(r, g.x1, g.y1 + 2, g.x2, g.y2 - 2, header[i]);
    Fill(r, g.x1, g.y1, g.x2, g.y1, kSlate4);
    Fill(r, g.x1, g.y2, g.x2, g.y2, kInk);
  }
}

void DrawSkin(Raster& r) {
  // The body: dark slate, with a faint grid of panels.
  Fill(r, 0, 0, 799, 599, kNight);
  for (int x = 0; x < 800; x += 100) Fill(r, x, 93, x, 599, kNavy);
  for (int y = 93; y < 600; y += 100) Fill(r, 0, y, 799, y, kNavy);

  // Frame bands: a steel panel, the same on every row between its edges, so that bands
  // tile; a light edge on top, a shadow at the bottom.
  Fill(r, 0, 21, 799, 92, kSteel);
  Fill(r, 0, 21, 799, 23, kSteelHi);
  Fill(r, 0, 89, 799, 92, kSteelLo);
  Fill(r, 0, 91, 799, 92, kDark2);
  Fill(r, 0, 21, 2, 92, kSteelHi);
  // The caption strip: dark with an amber rule.
  Bands(r, 0, 0, 799, 20, {kSlate2, kSlate, kNavy, kNight});
  Fill(r, 0, 19, 299, 20, kAmberLo);
  Fill(r, 0, 0, 299, 0, kSlate4);
  // The right border.
  Fill(r, 795, 0, 799, 92, kDark2);
  Fill(r, 795, 0, 795, 92, kSteelHi);
  Fill(r, 797, 0, 797, 92, kSteelLo);

  // The grid's legends and glyphs and the about logo; the swatches lie on some legends.
  for (const auto& l : skin::kSideLegends) {
    LegendPiece(r, l.left_x, l.left_y, skin::kLegendW, skin::kLegendH, l.code);
    LegendPiece(r, l.right_x, l.right_y, skin::kLegendW, skin::kLegendH, l.code);
  }
  for (const auto& l : skin::kBottomLegends) LegendPiece(r, l[1], l[2], skin::kBottomLegendW, skin::kBottomLegendH, l[0]);
  RowFlag(r, skin::kRowFlagOff, false);
  RowFlag(r, skin::kRowFlagOn, true);
  Logo(r, skin::kAboutLogo);

  DrawStripPieces(r);

  // The EDIT screen's arrow: a light arrow pointing right on the dark body.
  {
    const auto& g = skin::kEditArrow;
    Fill(r, g.x1, g.y1, g.x2, g.y2, kNight);
    const double cy = (g.y1 + g.y2 + 1) / 2.0;
    Fill(r, g.x1 + 2, g.y1 + 4, g.x2 - 7, g.y2 - 4, kLight);
    r.Triangle(g.x2 - 8, g.y1 + 0.5, g.x2 - 8, g.y2 + 0.5, g.x2 - 1, cy, P(kLight));
  }

  // Swatches of the strip kinds.
  for (const auto& s : skin::kKindSwatches) {
    Fill(r, s.x - 7, s.y - 7, s.x + 7, s.y + 7, kInk);
    Fill(r, s.x - 6, s.y - 6, s.x + 6, s.y + 6, s.palette_index);
  }

  // Buttons.
  ButtonFace(r, skin::kButtonFaces[0], {kPale, kLight, kLight, 15, kGrey}, kWhite, kSteelLo);
  ButtonFace(r, skin::kButtonFaces[1], {163, kAmber, kAmber, kAmberLo, 28}, 131, 103);
  ButtonFace(r, skin::kButtonFaces[2], {183, 149, kGreenHi, kGreenHi, kGreen}, 183, 177);
  ButtonFace(r, skin::kButtonFaces[3], {97, 69, kBlueHi, kBlueHi, 95}, kWhite, 105);
  ButtonFace(r, skin::kButtonFaces[4], {kGrey, 0, 0, 11, kSteelHi}, kLight, kSteelLo);

  // Icons: a green tick and a red cross on the dark body.
  {
    const auto& g = skin::kIconConfirm;
    Fill(r, g.x1, g.y1, g.x2, g.y2, kNight);
    for (int t = 0; t < 2; ++t) {
      for (int i = 0; i <= 3; ++i) r.Set(g.x1 + 1 + i, g.y1 + 6 + i - t, P(45));
      for (int i = 0; i <= 6; ++i) r.Set(g.x1 + 4 + i, g.y1 + 9 - i - t, P(45));
    }
  }
  {
    const auto& g = skin::kIconCancel;
    Fill(r, g.x1, g.y1, g.x2, g.y2, kNight);
    for (int i = 1; i <= 10; ++i) {
      r.Set(g.x1 + i, g.y1 + i, P(kRed));
      r.Set(g.x1 + i + 1, g.y1 + i, P(kRed));
      r.Set(g.x1 + 11 - i, g.y1 + i, P(kRed));
      r.Set(g.x1 + 10 - i, g.y1 + i, P(kRed));
    }
  }

  // Check boxes.
  CheckBox(r, skin::kCheckDisabled, kSteel, -1);
  CheckBox(r, skin::kCheckTicked, kPale, 45);
  CheckBox(r, skin::kCheckClear, kPale, -1);

  // List scroll bar.
  Arrow(r, skin::kListUp, true);
  Arrow(r, skin::kListDown, false);
  {
    const auto& g = skin::kListTrack;
    Fill(r, g.x1, g.y1, g.x2, g.y2, kSlate);
    Fill(r, g.x1 + 9, g.y1, g.x1 + 10, g.y2, kNight);
  }
  {
    const auto& g = skin::kListThumb;
    Fill(r, g.x1, g.y1, g.x2, g.y2, kSlate);
    Fill(r, g.x1 + 2, g.y1 + 2, g.x2 - 2, g.y2 - 2, kGrey);
    Bevel(r, g.x1 + 2, g.y1 + 2, g.x2 - 2, g.y2 - 2, kPale, kSteelLo);
    for (int y = g.y1 + 7; y <= g.y1 + 13; y += 3) Fill(r, g.x1 + 6, y, g.x2 - 6, y, kSteelLo);
  }

  // The step box: a dark well with a light rim.
  {
    const auto& g = skin::kStepBox;
    Fill(r, g.x1, g.y1, g.x2, g.y2, kInk);
    Bands(r, g.x1 + 1, g.y1 + 1, g.x2 - 1, g.y2 - 1, {kSlate4, kSlate3, kSlate2, kSlate2});
    Bevel(r, g.x1 + 1, g.y1 + 1, g.x2 - 1, g.y2 - 1, 59, kNight);
  }
  // Knob value boxes: a green display, dimmed when disabled.
  {
    const auto& g = skin::kKnobValueOn;
    Fill(r, g.x1, g.y1, g.x2, g.y2, kLcdEdge);
    Fill(r, g.x1 + 1, g.y1 + 1, g.x2 - 1, g.y2 - 1, kLcd);
    Bevel(r, g.x1, g.y1, g.x2, g.y2, kInk, 47);
  }
  {
    const auto& g = skin::kKnobValueOff;
    Fill(r, g.x1, g.y1, g.x2, g.y2, kDark2);
    Fill(r, g.x1 + 1, g.y1 + 1, g.x2 - 1, g.y2 - 1, kDark);
    Bevel(r, g.x1, g.y1, g.x2, g.y2, kInk, 185);
  }
  // The EQ panel's button strip: raised light faces on a dark rail.
  {
    const auto& g = skin::kEqButtonStrip;
    Fill(r, g.x1, g.y1, g.x2, g.y2, kSlate);
    const int dx = g.x1 - skin::kEqButtonStripX;
    for (const auto& b : skin::kEqStripButtons) {
      Fill(r, b[0] + dx, g.y1 + 1, b[1] + dx, g.y2 - 1, kGrey);
      Bevel(r, b[0] + dx, g.y1 + 1, b[1] + dx, g.y2 - 1, kPale, kSteelLo);
    }
  }
  // The status field: a recessed dark display.
  {
    const auto& g = skin::kStatusField;
    Fill(r, g.x1, g.y1, g.x2, g.y2, kNight);
    Fill(r, g.x1, g.y1, g.x2, g.y1, kInk);
    Fill(r, g.x1, g.y2, g.x2, g.y2, kSlate3);
  }
}

void DrawBackground(Raster& r) {
  // The mix view: dark channel columns under a caption area.
  Fill(r, 0, 0, 799, 599, kNight);
  Bands(r, 0, 0, 799, 44, {kSlate2, kSlate, kNavy, kNight});
  Fill(r, 0, 44, 799, 44, kInk);
  for (int x = 4; x < 796; x += 66) {
    Fill(r, x, 50, x + 61, 594, kNavy);
    Bevel(r, x, 50, x + 61, 594, kSlate, kInk);
    Fill(r, x + 4, 56, x + 57, 66, kSlate2);
  }
  // A name row across the columns; the knob name background is a piece of it.
  const auto& n = skin::kKnobNameBack;
  Fill(r, 0, n.y1, 799, n.y2, kSlate2);
  Fill(r, 0, n.y2, 799, n.y2, kInk);
  // The panels' grounds: plain, inside a thin frame.
  for (const auto& g : skin::kPanelGrounds) {
    Fill(r, g.x1 - 1, g.y1 - 1, g.x2 + 1, g.y2 + 1, kInk);
    Fill(r, g.x1, g.y1, g.x2, g.y2, kNavy);
  }
}

// The graphic-EQ window, 702 x 180: a silver panel with the button row on top, a dark bay
// under the 31 faders with the scale's rules, and the scale column on the right.
void DrawEquBack(Raster& r) {
  const std::uint32_t silver = Rgb(0xC0C0C0), light = Rgb(0xE8E8E8), shade = Rgb(0x808080), ink = Rgb(0x202020);
  r.FillRect(0, 0, 702, 180, silver);
  r.FillRect(0, 0, 702, 1, light);
  r.FillRect(0, 179, 702, 180, shade);
  // The button groups.
  for (const auto& g : {std::array<int, 4>{6, 17, 254, 47}, std::array<int, 4>{509, 18, 687, 46}}) {
    r.FillRect(g[0], g[1], g[2], g[1] + 1, shade);
    r.FillRect(g[0], g[1], g[0] + 1, g[3], shade);
    r.FillRect(g[0], g[3] - 1, g[2], g[3], light);
    r.FillRect(g[2] - 1, g[1], g[2], g[3], light);
  }
  // The faders' bay and the scale's rules at the labels' middles.
  r.FillRect(3, 64, 657, 178, Rgb(0x4A4A4A));
  r.FillRect(3, 64, 657, 65, shade);
  for (int y : {77, 97, 117, 136, 156}) r.FillRect(657, y, 667, y + 1, ink);
  r.FillRect(657, 117, 667, 118, Rgb(0xF9D36A));
}

// The window's fader knobs, 12 x 19 side by side: 0 unused, 1 selected, 2 normal.
void DrawEquKnobs(Raster& r) {
  for (int i = 1; i <= 2; ++i) {
    const int x = 12 * i;
    const std::uint32_t body = i == 1 ? Rgb(0xF9D36A) : Rgb(0x9A9A9A);
    r.FillRect(x, 0, x + 12, 19, Rgb(0x202020));
    r.FillRect(x + 1, 1, x + 11, 18, body);
    r.FillRect(x + 1, 1, x + 11, 2, Rgb(0xF0F0F0));
    r.FillRect(x + 1, 9, x + 11, 10, Rgb(0x101010));
  }
}

// The window's fader tracks, 20 x 98 side by side: 2 band 0, 3 the other bands, 4 and 5
// the same selected; band 0 carries the scale's ticks on its left.
void DrawEquTracks(Raster& r) {
  for (int i = 2; i <= 5; ++i) {
    const int x = 20 * i;
    const bool selected = i >= 4;
    const bool first = i == 2 || i == 4;
    r.FillRect(x, 0, x + 20, 98, selected ? Rgb(0x5E5A48) : Rgb(0x4A4A4A));
    r.FillRect(x + 9, 4, x + 11, 94, Rgb(0x101010));
    r.FillRect(x + 11, 4, x + 12, 94, selected ? Rgb(0xF9D36A) : Rgb(0x8A8A8A));
    r.FillRect(x + 6, 48, x + 14, 49, Rgb(0xC0C0C0));
    if (first)
      for (int y = 9; y < 94; y += 20) r.FillRect(x, y, x + 4, y + 1, Rgb(0xC0C0C0));
  }
}

void DrawObjects(Raster& r) {
  // The patch view background.
  Fill(r, 0, 0, 799, 599, kNight);
  for (int y = 45; y < 600; y += 20) Fill(r, 0, y, 799, y, kNavy);
  for (int x = 0; x < 800; x += 20) Fill(r, x, 45, x, 599, kNavy);
}

void DrawKnob(Raster& r, int fx, int fy, int ring, bool enabled) {
  Fill(r, fx, fy, fx + skin::kKnobW - 1, fy + skin::kKnobH - 1, kKey);
  // The knob's centre lies at (16, 15) of its frame, where the pointer starts.
  const double cx = fx + 16.5, cy = fy + 15.5;
  // Scale ticks around the 270-degree sweep.
  for (int i = 0; i <= 10; ++i) {
    const double a = (i * 27.0 - 225.0) * M_PI / 180.0;
    r.Set(static_cast<int>(std::floor(cx + 15.0 * std::cos(a))), static_cast<int>(std::floor(cy + 15.0 * std::sin(a))),
          P(enabled ? kGrey : kSteelLo));
  }
  r.Disc(cx, cy, 13.0, P(kInk));
  r.Disc(cx, cy, 12.0, P(enabled ? ring : kSteelLo));
  r.Disc(cx, cy, 9.5, P(kInk));
  r.Disc(cx, cy, 8.5, P(enabled ? kSlate3 : kDark2));
  r.Disc(cx - 2, cy - 2, 4.0, P(enabled ? kSlate4 : kDark2));
}

// The four pictures of the message boxes side by side, 50 x 50 each: warning, question,
// information, error. The box shows a 41 x 45 window of each, so the symbols sit in it;
// the key colour around them is not drawn.
void DrawMsgIcons(Raster& r) {
  // A block letter from rectangles, relative to the cell.
  auto block = [&r](int cell, int x1, int y1, int x2, int y2, int c) { Fill(r, cell + x1, y1, cell + x2, y2, c); };
  auto bubble = [&r](int cell, int fill) {
    r.Disc(cell + 20.5, 21.5, 19.0, P(kInk));
    r.Disc(cell + 20.5, 21.5, 17.5, P(fill));
    r.Triangle(cell + 8, 33, cell + 18, 38, cell + 4, 44, P(kInk));
    r.Triangle(cell + 9.5, 34, cell + 16, 37.5, cell + 6.5, 41.5, P(fill));
  };
  // Warning: a yellow triangle with an exclamation mark.
  r.Triangle(20.5, 1, 40.5, 41, 0.5, 41, P(kInk));
  r.Triangle(20.5, 4.5, 37.5, 39, 3.5, 39, P(kAmber));
  block(0, 19, 14, 22, 29, kInk);
  block(0, 19, 32, 22, 35, kInk);
  // Question: a blue bubble with a question mark.
  bubble(50, kBlue);
  block(50, 14, 9, 26, 11, kWhite);
  block(50, 12, 11, 15, 15, kWhite);
  block(50, 25, 11, 28, 19, kWhite);
  block(50, 19, 19, 26, 21, kWhite);
  block(50, 19, 21, 22, 25, kWhite);
  block(50, 19, 28, 22, 31, kWhite);
  // Information: a blue bubble with the letter i.
  bubble(100, kBlue);
  block(100, 19, 8, 22, 11, kWhite);
  block(100, 17, 15, 22, 17, kWhite);
  block(100, 19, 17, 22, 30, kWhite);
  block(100, 16, 31, 25, 33, kWhite);
  // Error: a red disc with a white cross.
  r.Disc(150 + 20.5, 21.5, 19.0, P(kRedLo));
  r.Disc(150 + 20.5, 21.5, 17.5, P(kRed));
  for (int i = 0; i < 17; ++i) {
    for (int t = -2; t <= 2; ++t) {
      r.Set(150 + 12 + i + t, 13 + i, P(kWhite));
      r.Set(150 + 28 - i + t, 13 + i, P(kWhite));
    }
  }
}

// The calibration wizard's picture, 120 x 200: a motorised fader in its slot beside a
// scale whose two marks, -15 dB and 0 dB, are the points the operator sets it to.
void DrawCalibration(Raster& r) {
  Fill(r, 0, 0, 119, 199, kSlate);
  Bevel(r, 0, 0, 119, 199, kSlate3, kNight);
  constexpr int kTop = 18, kBottom = 186, kSlot = 44;
  // The slot.
  Fill(r, kSlot - 2, kTop, kSlot + 2, kBottom, kInk);
  Fill(r, kSlot - 1, kTop + 1, kSlot + 1, kBottom - 1, kDark);
  // The scale: a tick every twelfth of the travel, the two marks long and lit.
  const int y_zero = kTop + (kBottom - kTop) * 51 / 255;
  const int y_m15 = kTop + (kBottom - kTop) * 127 / 255;
  for (int y = kTop; y <= kBottom; y += (kBottom - kTop) / 12) Fill(r, kSlot + 12, y, kSlot + 18, y, kSteel);
  Fill(r, kSlot + 10, y_zero, kSlot + 26, y_zero + 1, kGreenHi);
  Fill(r, kSlot + 10, y_m15, kSlot + 26, y_m15 + 1, kAmber);
  TinyText(r, kSlot + 30, y_zero - 3, "0", kGreenHi);
  TinyText(r, kSlot + 30, y_m15 - 3, "-15", kAmber);
  TinyTextCentred(r, 60, 5, "DB", kLight);
  // The knob, on its way to the -15 dB mark, with an arrow pointing there.
  const int knob = y_m15 + 34;
  Fill(r, kSlot - 12, knob - 8, kSlot + 12, knob + 8, kSteelLo);
  Bevel(r, kSlot - 12, knob - 8, kSlot + 12, knob + 8, kPale, kDark);
  Fill(r, kSlot - 10, knob, kSlot + 10, knob, kWhite);
  r.Triangle(kSlot - 24, y_m15 + 1, kSlot - 31, y_m15 + 11, kSlot - 17, y_m15 + 11, P(kAmber));
  Fill(r, kSlot - 25, y_m15 + 11, kSlot - 23, knob, kAmber);
}

// The meter picture: each level piece a gradient from green at the bottom to red at the top,
// each peak piece the same in light tones, on the dark body.
void DrawMeters(Raster& r) {
  Fill(r, 0, 0, skin::kMeterSheetW - 1, skin::kMeterSheetH - 1, kInk);
  for (const auto& g : {skin::kMeterStripLevel, skin::kMeterColumnLevel, skin::kMeterPanelLevel})
    Bands(r, g.x1, g.y1, g.x2, g.y2, {kRed, 53, kAmber, 62, 60, 60, 45, 45});
  for (const auto& g : {skin::kMeterStripPeak, skin::kMeterColumnPeak, skin::kMeterPanelPeak})
    Bands(r, g.x1, g.y1, g.x2, g.y2, {kWhite, kPale, kPale, kLight, kLight, kLight});
}

}  // namespace

void MakeDeskoraArt(PictureSet& out) {
  {
    Raster r(800, 600);
    DrawSkin(r);
    out.push_back({Kind::Bitmap, -1, "COMP", std::move(r)});
  }
  {
    Raster r(800, 600);
    DrawBackground(r);
    out.push_back({Kind::Bitmap, -1, "MAINBACK", std::move(r)});
  }
  {
    Raster r(800, 600);
    DrawObjects(r);
    out.push_back({Kind::Bitmap, -1, "IMAGE11", std::move(r)});
  }
  {
    Raster r(skin::kKnobSheetW, skin::kKnobSheetH, P(kKey));
    // Rows by colour kind: 31, 180, 217, 66, others.
    const int rings[5] = {31, 180, 217, 66, kGrey};
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 2; ++col)
        DrawKnob(r, skin::kKnobColumns[static_cast<std::size_t>(col)], skin::kKnobRows[static_cast<std::size_t>(row)],
                 rings[row], col == 1);
    out.push_back({Kind::Bitmap, -1, "ROTATIFS", std::move(r)});
  }
  {
    Raster r(skin::kMeterSheetW, skin::kMeterSheetH);
    DrawMeters(r);
    out.push_back({Kind::Bitmap, -1, "METERS", std::move(r)});
  }
  {
    Raster r(200, 50, P(kKey));
    DrawMsgIcons(r);
    out.push_back({Kind::Bitmap, -1, "MSGICONS", std::move(r)});
  }
  {
    Raster r(120, 200);
    DrawCalibration(r);
    out.push_back({Kind::Bitmap, -1, "CALWIZ", std::move(r)});
  }
  {
    Raster r(702, 180);
    DrawEquBack(r);
    out.push_back({Kind::Bitmap, -1, "EQUBACK", std::move(r)});
  }
  {
    Raster r(36, 19, Rgb(0x4A4A4A));
    DrawEquKnobs(r);
    out.push_back({Kind::Bitmap, -1, "EQUKNOBS", std::move(r)});
  }
  {
    Raster r(120, 98, Rgb(0x4A4A4A));
    DrawEquTracks(r);
    out.push_back({Kind::Bitmap, -1, "EQUTRACKS", std::move(r)});
  }
  MakeDeskoraControlArt(out);
  MakeDeskoraWindowArt(out);
}

}  // namespace art
