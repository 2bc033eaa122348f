#pragma once
// The constant tables of the EQ response curve: point frequencies, Q values, band gains and
// the graphic equaliser's centres and gains. Each gain g is stored so that 4g + 1 is the
// band's linear amplitude at its centre.
#include <array>

namespace Eq_Curve_Tables {

inline constexpr int kPoints = 96;
inline constexpr int kQValues = 8;
inline constexpr int kBandGains = 32;
inline constexpr int kGraphicBands = 31;
inline constexpr int kGraphicValues = 74;  // e = 0 (notch) .. 73 (+18 dB); 37 is flat
inline constexpr int kGraphicFlat = 37;

// Hz, ten points per octave, 1000 Hz at index 52.
inline constexpr std::array<int, kPoints> kPointHz = {
    27,    29,    31,    33,    36,    39,    41,    44,    47,    51,    55,    58,    62,    67,
    72,    77,    83,    88,    95,    102,   109,   117,   125,   134,   144,   154,   165,   177,
    190,   203,   217,   233,   250,   267,   287,   307,   329,   353,   378,   406,   435,   466,
    500,   535,   574,   615,   659,   707,   757,   812,   870,   933,   1000,  1071,  1148,  1231,
    1319,  1414,  1515,  1624,  1741,  1866,  2000,  2143,  2297,  2462,  2639,  2828,  3031,  3249,
    3482,  3732,  4000,  4287,  4594,  4924,  5278,  5656,  6062,  6498,  6964,  7464,  8000,  8574,
    9189,  9849,  10556, 11313, 12125, 12996, 13928, 14928, 16000, 17148, 18379, 19698};

inline constexpr std::array<float, kQValues> kQ = {11.31f, 5.65f, 2.82f, 1.41f, 0.7f, 0.35f, 0.17f, 0.08f};

// Index 0 is a notch, 16 is 0 dB; index i lies close to i - 16 dB.
inline constexpr std::array<float, kBandGains> kBandGain = {
    -0.25f,    -0.20599f, -0.19998f, -0.19397f, -0.18698f, -0.17947f, -0.17099f, -0.16098f,
    -0.15048f, -0.13797f, -0.125f,   -0.10898f, -0.09198f, -0.073f,   -0.05099f, -0.02698f,
    0.0f,      0.03f,     0.06497f,  0.103f,    0.146f,    0.19498f,  0.25f,     0.31f,
    0.37799f,  0.45499f,  0.53998f,  0.63998f,  0.75f,     0.866f,    0.99997f,  0.99997f};

inline constexpr std::array<float, kGraphicBands> kGraphicHz = {
    20,   25,   31,   39,   50,   62,   80,    99,    125,   157,   198,  250,  315,  396,  500, 630,
    794,  1000, 1260, 1590, 2000, 2520, 3170, 4000, 5040, 6350, 8000, 10100, 12700, 16000, 20200};

// g(0) = -0.25 (a notch); g(e) = (10^(0.5 |e - 37| / 20) - 1) / 4, 0.5 dB per step.
const std::array<float, kGraphicValues>& GraphicGains();

}  // namespace Eq_Curve_Tables
