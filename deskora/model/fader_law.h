#pragma once
// The fader law and the level arithmetic of the console: fader steps, levels in 0.1 dB,
// linear gains and the DSP's gain codes.
//
// Linear gains are kept in double precision from the first conversion to the gain code,
// so that exact decibel values and products of them (two -3 dB factors) land on the code
// they stand for.
#include <array>
#include <cstdint>

// Levels in 0.1 dB; -960 is minus infinity, -9999 means no level.
constexpr int kLevelMinusInfinity = -960;
constexpr int kNoLevel = -9999;
constexpr int kStepZeroDb = 102;
constexpr int kNoStep = 255;

// Gain codes: 0.5 dB a code, 180 = 0 dB, 240 = +30 dB, 0 = -90 dB and below.
constexpr int kGainCodeZeroDb = 180;
constexpr int kGainCodeMax = 240;

// Level of each fader step, strictly increasing; step 102 is 0 dB.
extern const std::array<int32_t, 128> FaderLawTable;

// The table level of a step; -960 for steps 128 and above.
int Gain_StepToDb(int step);
// 255 for -9999; else the highest step whose level is at or below the level (0 below
// step 1), at most 127.
int Gain_DbToStep(int level);

// 10^(db / 20).
double Gain_DbToLinear(double db);
// 0.0 for exactly -960; else 10^(level / 200).
double Gain_TenthDbToLinear(int level);
// 0.0 for step 0 and steps outside 1..127; else the linear gain of the step's level.
double Gain_StepToLinear(int step);
// The whole part of 40 log10(gain) + 180, clamped to 0..240; 0 for a gain of 0 or less.
// A gain within a millionth of a code below a code boundary counts as on it, so that
// rounding noise in the gain chain never drops a whole-code value to the code below.
int Gain_LinearToDspCode(double gain);
