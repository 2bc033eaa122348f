#pragma once
// The EQ panel of the mix and Kavi screens: the response curve of the selected channel's
// parametric bands, graphic EQ and low cut, its button strip and its twelve band knobs.
// The curve is display only and computed in single precision, every step rounded to float.
// GUI thread only.
#include <array>
#include <string>
#include <string_view>

// The curve area, drawn 12 pixels to the right of these coordinates.
inline constexpr int kEqCurveLeft = 356;
inline constexpr int kEqCurveTop = 50;
inline constexpr int kEqCurveRight = 620;
inline constexpr int kEqCurveBottom = 122;
inline constexpr int kEqCurveShift = 12;

// Band indexes as the curve reads them.
struct EqCurveBand {
  int freq = 0;  // into the 96 point frequencies
  int q = 0;     // into the 8 Q values
  int gain = 16; // into the 32 band gains
};
struct EqCurveBands {
  std::array<EqCurveBand, 8> bands{};
  std::array<int, 31> graphic{};  // graphic values e, 37 flat
  int low_cut_n = -1;             // low-cut frequency less one, -1 none
};

// The point frequency of index i (27 for 96 and above), the band gain of index i (-0.25 for
// 32 and above), and the low-cut pole radius for n.
int EqCurve_PointFrequency(int i);
float EqCurve_BandGain(int i);
float EqCurve_GraphicGain(int e);
float EqCurve_PoleRadius(int n);

// The three parts of the curve at f Hz over given bands.
float EqCurve_ParametricOf(const EqCurveBands& b, float f, int n);
float EqCurve_GraphicOf(const EqCurveBands& b, float f);
float EqCurve_HighPassOf(int n, float f);
// Their sum by mode (0 parametric, 1 graphic, 2 both; the low cut always), at most 16.5.
float EqCurve_PointOf(const EqCurveBands& b, int point, int n, int mode);
// The bands of the current target as the curve draws them in a display mode.
EqCurveBands EqCurve_PrepareBands(int mode);

// The same over the bands prepared by the last EqCurve_Draw.
float EqCurve_Parametric(float f, int n);
float EqCurve_Graphic(float f);
float EqCurve_HighPass(float f, int section, int index);
float EqCurve_Point(int point, int n, int section, int index, int mode);

// Redraws the curve area (also after a band change in the graphic-EQ window).
void EqCurve_Draw();
// 0 "Disp P", 1 "Disp G", 2 "Disp P+G" when the target can show the graphic EQ, else 0.
int EqCurve_DisplayMode();
// Whether the target is a processing channel of an output with a graphic EQ.
bool EqCurve_TargetHasGraphic();
void EqCurve_DrawPanel(int with_header);
void EqCurve_DrawLabels();
// A panel label centred at (x, 128).
void EqCurve_DrawLabel(int x, std::string_view text);
// The knob name and value text of a band setting (kind 0 Q, 1 frequency, 2 gain); answers
// the knob position.
int EqCurve_FormatBand(int kind, int setting, std::string& name, std::string& text);
void EqCurve_CycleDisplay();

// One pass of the panel; force redraws everything.
void EqCurve_Run(int force);

// What the last pass did (tests).
struct EqCurvePass {
  int curve_draws = 0;
  std::array<bool, 12> knobs_drawn{};  // kind j, band k at 4j + k
};
const EqCurvePass& EqCurve_LastPass();
// Back to the start-up state (tests).
void EqCurve_ResetForTests();
