#pragma once
// Where the code reads the generated artwork: every piece copied from the skin (image 0),
// the main window's picture (image 1) and the sprite sheets, and every swatch pixel read
// back. The generator draws these pieces and a test checks them; a screen that starts
// reading another region adds it here.

#include <array>

namespace skin {

enum class Sheet { Skin, Background, Objects, Knobs, Meters };

// Corners inclusive.
struct Region {
  const char* name;
  Sheet sheet;
  int x1, y1, x2, y2;
  int Width() const { return x2 - x1 + 1; }
  int Height() const { return y2 - y1 + 1; }
};

// Button faces, 156 x 25, by style: 0, 1, 2, 3 and the inactive face.
inline constexpr int kButtonW = 156;
inline constexpr int kButtonH = 25;
inline constexpr std::array<Region, 5> kButtonFaces = {{
    {"button style 0", Sheet::Skin, 586, 527, 586 + kButtonW - 1, 527 + kButtonH - 1},
    {"button style 1", Sheet::Skin, 424, 527, 424 + kButtonW - 1, 527 + kButtonH - 1},
    {"button style 2", Sheet::Skin, 586, 498, 586 + kButtonW - 1, 498 + kButtonH - 1},
    {"button style 3", Sheet::Skin, 586, 469, 586 + kButtonW - 1, 469 + kButtonH - 1},
    {"button inactive", Sheet::Skin, 263, 527, 263 + kButtonW - 1, 527 + kButtonH - 1},
}};

// 12 x 12 button icons.
inline constexpr Region kIconConfirm{"confirm icon", Sheet::Skin, 670, 425, 681, 436};
inline constexpr Region kIconCancel{"cancel icon", Sheet::Skin, 670, 410, 681, 421};

// 14 x 14 check boxes.
inline constexpr Region kCheckDisabled{"check box disabled", Sheet::Skin, 58, 550, 71, 563};
inline constexpr Region kCheckTicked{"check box ticked", Sheet::Skin, 75, 550, 88, 563};
inline constexpr Region kCheckClear{"check box clear", Sheet::Skin, 91, 550, 104, 563};

// List-box scroll bar pieces, 20 wide.
inline constexpr Region kListUp{"list up arrow", Sheet::Skin, 110, 298, 129, 318};
inline constexpr Region kListTrack{"list track", Sheet::Skin, 110, 319, 129, 339};
inline constexpr Region kListDown{"list down arrow", Sheet::Skin, 110, 508, 129, 528};
inline constexpr Region kListThumb{"list thumb", Sheet::Skin, 110, 533, 129, 553};


// The step box face, and the knob value boxes.
inline constexpr Region kStepBox{"step box", Sheet::Skin, 625, 570, 795, 597};
inline constexpr Region kKnobValueOn{"knob value box", Sheet::Skin, 660, 99, 716, 114};
inline constexpr Region kKnobValueOff{"knob value box disabled", Sheet::Skin, 660, 302, 716, 317};

// The status bar's field background, the caption strip, the frame bands and the right
// border of popup frames.
inline constexpr Region kStatusField{"status field", Sheet::Skin, 234, 566, 590, 577};
inline constexpr Region kCaption{"caption strip", Sheet::Skin, 0, 0, 299, 20};
inline constexpr Region kFrameBands{"frame bands", Sheet::Skin, 0, 21, 799, 92};
inline constexpr Region kRightBorder{"right border", Sheet::Skin, 795, 0, 799, 92};

// The knob name background on the main window's picture.
inline constexpr Region kKnobNameBack{"knob name background", Sheet::Background, 130, 200, 190, 210};

// Knob frames, 42 x 35: column 1 disabled, 43 enabled; rows by colour kind.
inline constexpr int kKnobW = 42;
inline constexpr int kKnobH = 35;
inline constexpr std::array<int, 2> kKnobColumns = {1, 43};
inline constexpr std::array<int, 5> kKnobRows = {1, 36, 71, 106, 141};
inline constexpr int kKnobSheetW = 43 + kKnobW + 1;
inline constexpr int kKnobSheetH = 141 + kKnobH + 1;

// Strip-kind swatch pixels (Draw_KindSwatchColour) and the palette colours they carry.
struct Swatch {
  int x, y;
  int palette_index;
};
inline constexpr std::array<Swatch, 6> kKindSwatches = {{
    {70, 200, 3},    // code 0
    {70, 250, 12},   // code 1
    {290, 110, 29},  // codes 2, 56, 58
    {360, 110, 6},   // codes 3, 57, 59
    {440, 110, 21},  // codes 4, 60, 62
    {520, 110, 71},  // codes 5, 61, 63
}};

// The meter picture "METERS": level gradients and peak columns of the strip meters, the
// Kavi columns and the panel meters.
inline constexpr int kMeterSheetW = 800;
inline constexpr int kMeterSheetH = 620;
inline constexpr Region kMeterStripLevel{"strip meter level", Sheet::Meters, 766, 545, 771, 617};
inline constexpr Region kMeterStripPeak{"strip meter peak", Sheet::Meters, 755, 545, 760, 617};
inline constexpr Region kMeterColumnLevel{"column meter level", Sheet::Meters, 761, 452, 769, 530};
inline constexpr Region kMeterColumnPeak{"column meter peak", Sheet::Meters, 781, 452, 789, 530};
inline constexpr Region kMeterPanelLevel{"panel meter level", Sheet::Meters, 10, 10, 18, 261};
inline constexpr Region kMeterPanelPeak{"panel meter peak", Sheet::Meters, 30, 10, 38, 261};
inline constexpr std::array<Region, 6> kMeterPieces = {
    {kMeterStripLevel, kMeterStripPeak, kMeterColumnLevel, kMeterColumnPeak, kMeterPanelLevel, kMeterPanelPeak}};

// ---- Popups and the routing grid ----
// The about box's logo.
inline constexpr Region kAboutLogo{"about logo", Sheet::Skin, 562, 131, 713, 241};
// Rows 30..65 of the skin are one plain band: the request page's name band, the strip
// badges' background (as wide as a grid column, at most 30) and the strip label band.
inline constexpr Region kRequestNameBand{"request name band", Sheet::Skin, 10, 30, 250, 65};
inline constexpr Region kBadgeBackground{"badge background", Sheet::Skin, 30, 30, 60, 45};
inline constexpr Region kStripLabelBand{"strip label band", Sheet::Skin, 0, 30, 799, 39};
// The pan screen's column-head grounds and its header band, pieces of the plain band.
inline constexpr Region kPanHeadGroundShort{"pan head ground short", Sheet::Skin, 20, 30, 50, 45};
inline constexpr Region kPanHeadGroundLong{"pan head ground long", Sheet::Skin, 20, 30, 80, 45};
inline constexpr Region kPanHeaderBand{"pan header band", Sheet::Skin, 10, 30, 700, 55};
// The link screen's title ground, a piece of the frame bands.
inline constexpr Region kLinkTitleGround{"link title ground", Sheet::Skin, 148, 34, 448, 84};
// The EDIT screen: the ground under the show name, and the arrow from the pages on disk to
// the pages in memory.
inline constexpr Region kShowNameGround{"show name ground", Sheet::Skin, 30, 30, 230, 45};
inline constexpr Region kEditArrow{"edit arrow", Sheet::Skin, 80, 430, 100, 439};
// The glyphs of code-31 cells by row flag, keyed on their pixel (1, 1).
inline constexpr Region kRowFlagOff{"row flag 0", Sheet::Skin, 28, 300, 38, 307};
inline constexpr Region kRowFlagOn{"row flag 1", Sheet::Skin, 13, 312, 23, 319};
// The patch windows' side legends, 70 x 48, by display code, left and right of the grid.
struct Legend {
  int code;
  int left_x, left_y, right_x, right_y;
};
inline constexpr int kLegendW = 70;
inline constexpr int kLegendH = 48;
inline constexpr std::array<Legend, 9> kSideLegends = {{
    {21, 11, 195, 133, 361},
    {22, 11, 95, 133, 411},
    {31, 4, 355, 4, 405},
    {65, 11, 145, 586, 416},
    {180, 11, 245, 586, 366},
    {-1, 234, 99, 234, 149},
    {-2, 310, 99, 310, 149},
    {-3, 385, 99, 385, 149},
    {-4, 462, 99, 462, 149},
}};
// The bottom legends, 56 x 42: codes 31 and 22, 21, 180, 65.
inline constexpr int kBottomLegendW = 56;
inline constexpr int kBottomLegendH = 42;
inline constexpr std::array<std::array<int, 3>, 4> kBottomLegends = {{
    {22, 170, 96}, {21, 170, 140}, {180, 170, 185}, {65, 170, 229},
}};
// The legends' background: a palette colour read at this pixel.
inline constexpr int kLegendBackX = 30;
inline constexpr int kLegendBackY = 110;

// ---- Fader strips and the Kavi columns ----
// Fader tracks by colour mode 0..3 (free, current, follower of the current, last selected).
inline constexpr std::array<Region, 4> kFaderTracks = {{
    {"fader track 0", Sheet::Skin, 69, 462, 75, 533},
    {"fader track 1", Sheet::Skin, 78, 462, 84, 533},
    {"fader track 2", Sheet::Skin, 87, 462, 93, 533},
    {"fader track 3", Sheet::Skin, 96, 462, 102, 533},
}};
// Fader caps, 7 x 15, by column: routed input, input, master, aux, speed, kind 15,
// monitor, matrix, group, others; send caps on rows 528..542, level caps on 546..560.
inline constexpr std::array<int, 10> kCapColumns = {150, 158, 166, 174, 182, 190, 198, 206, 214, 222};
inline constexpr int kSendCapTop = 528;
inline constexpr int kLevelCapTop = 546;
// Follower caps, 6 x 11, centred in the caps of these columns.
inline constexpr std::array<int, 4> kFollowerCapColumns = {158, 166, 174, 198};
// Bar colours of the strip kinds by slot 0..8 at x 158 + 8 slot: followers on row 525, own
// strips on row 563, with the palette index each pixel carries.
inline constexpr int kBarFollowerRow = 525;
inline constexpr int kBarOwnRow = 563;
inline constexpr std::array<int, 9> kBarOwnColours = {15, 187, 7, 180, 193, 53, 151, 64, 2};
inline constexpr std::array<int, 9> kBarFollowerColours = {4, 12, 7, 180, 193, 53, 151, 64, 2};
// Strip lamps, 7 x 6: on, cue and assign lit; dark is a plain piece of the frame band.
inline constexpr Region kLampOn{"on lamp", Sheet::Skin, 80, 318, 86, 323};
inline constexpr Region kLampCue{"cue lamp", Sheet::Skin, 80, 296, 86, 301};
inline constexpr Region kLampAssign{"assign lamp", Sheet::Skin, 80, 307, 86, 312};
inline constexpr Region kLampDark{"dark lamp", Sheet::Skin, 80, 73, 86, 78};
// The compact view's marker, a piece of the plain band.
// 8 x 8 unit lamps of the CONFIG tab's slot boxes, lit and unlit; rows: status ok, data
// invalid or no lock, no unit (the patch window's legend explains them).
inline constexpr int kUnitLampLit = 93, kUnitLampUnlit = 67;
inline constexpr int kUnitLampOk = 296, kUnitLampInvalid = 307, kUnitLampNone = 318;
inline constexpr std::array<Region, 6> kUnitLamps = {{
    {"unit lamp ok lit", Sheet::Skin, kUnitLampLit, kUnitLampOk, kUnitLampLit + 7, kUnitLampOk + 7},
    {"unit lamp invalid lit", Sheet::Skin, kUnitLampLit, kUnitLampInvalid, kUnitLampLit + 7, kUnitLampInvalid + 7},
    {"unit lamp none lit", Sheet::Skin, kUnitLampLit, kUnitLampNone, kUnitLampLit + 7, kUnitLampNone + 7},
    {"unit lamp ok unlit", Sheet::Skin, kUnitLampUnlit, kUnitLampOk, kUnitLampUnlit + 7, kUnitLampOk + 7},
    {"unit lamp invalid unlit", Sheet::Skin, kUnitLampUnlit, kUnitLampInvalid, kUnitLampUnlit + 7, kUnitLampInvalid + 7},
    {"unit lamp none unlit", Sheet::Skin, kUnitLampUnlit, kUnitLampNone, kUnitLampUnlit + 7, kUnitLampNone + 7},
}};

inline constexpr Region kCompactMarker{"compact marker", Sheet::Skin, 10, 30, 12, 40};
// Kavi column backgrounds, 24 x 108.
inline constexpr Region kKaviColumn{"Kavi column", Sheet::Skin, 731, 359, 754, 466};
inline constexpr Region kKaviColumnSelected{"Kavi column selected", Sheet::Skin, 773, 359, 796, 466};
// Board header strips, 192 x 16: local board, empty slot, distant board.
inline constexpr std::array<Region, 3> kBoardHeaders = {{
    {"local board header", Sheet::Skin, 1, 582, 192, 597},
    {"empty board header", Sheet::Skin, 200, 582, 391, 597},
    {"distant board header", Sheet::Skin, 399, 582, 590, 597},
}};
// Panel grounds of the main window's picture that the mix screen's panels clear.
inline constexpr std::array<Region, 5> kPanelGrounds = {{
    {"curve ground", Sheet::Background, 234, 49, 363, 122},
    {"EQ curve ground", Sheet::Background, 368, 49, 632, 122},
    {"EQ panel ground", Sheet::Background, 364, 124, 630, 327},
    {"information ground", Sheet::Background, 96, 274, 198, 335},
    {"owner ground", Sheet::Background, 641, 170, 707, 220},
}};

// The EQ panel's button strip for graphic-EQ targets, copied to (362, 123): FLAT, P.EQ ON,
// EQ1/EQ2, G.EQ ON, Edit and Disp, at these screen columns.
inline constexpr Region kEqButtonStrip{"EQ button strip", Sheet::Skin, 263, 507, 533, 523};
inline constexpr int kEqButtonStripX = 362;
inline constexpr int kEqButtonStripY = 123;
inline constexpr std::array<std::array<int, 2>, 6> kEqStripButtons = {{
    {365, 396}, {402, 452}, {456, 481}, {485, 540}, {544, 571}, {573, 631}}};

}  // namespace skin
