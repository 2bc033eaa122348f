/*
 * Turns fader steps into levels in tenths of a dB, levels into linear gains, and linear gains into
 * the DSP's half-dB codes. Gain_StepToLinear chains the first two conversions.
 * Gain_LinearToDspCode ends the path, so rounding to a whole code happens once.
 */
#include "deskora/model/fader_law.h"

#include <cmath>

const std::array<int32_t, 128> FaderLawTable = {
    -960, -880, -750, -600, -530, -495, -485, -475, -465, -455, -445, -435, -425, -415, -405, -395,
    -385, -375, -365, -355, -345, -335, -325, -315, -305, -300, -296, -292, -288, -284, -281, -277,
    -273, -269, -265, -261, -257, -253, -249, -245, -242, -238, -234, -230, -226, -222, -218, -214,
    -210, -206, -203, -199, -195, -191, -187, -183, -179, -175, -171, -167, -164, -160, -156, -152,
    -148, -144, -140, -136, -132, -128, -125, -121, -117, -113, -109, -105, -101, -97,  -93,  -89,
    -86,  -82,  -78,  -74,  -70,  -66,  -62,  -58,  -54,  -50,  -47,  -43,  -39,  -35,  -31,  -27,
    -23,  -19,  -15,  -11,  -8,   -4,   0,    4,    8,    12,   16,   20,   24,   28,   31,   35,
    39,   43,   47,   51,   55,   59,   63,   67,   70,   74,   78,   82,   86,   90,   94,   98,
};

int Gain_StepToDb(int step) {
  return step >= 0 && step < 128 ? FaderLawTable[step] : kLevelMinusInfinity;
}

// Scans upward and stops at the first step above the level, which relies on the table rising
// strictly. A level of -3 passes step 101 (-4), stops at step 102 (0) and gives 101.
int Gain_DbToStep(int level) {
  if (level == kNoLevel) return kNoStep;
  int step = 0;
  for (int s = 1; s < 128 && FaderLawTable[s] <= level; ++s) step = s;
  return step;
}

double Gain_DbToLinear(double db) { return std::pow(10.0, db * 0.05); }

double Gain_TenthDbToLinear(int level) {
  if (level == kLevelMinusInfinity) return 0.0;
  return std::pow(10.0, level * 0.005);
}

double Gain_StepToLinear(int step) {
  if (step <= 0 || step >= 128) return 0.0;
  return Gain_TenthDbToLinear(Gain_StepToDb(step));
}

int Gain_LinearToDspCode(double gain) {
  // NaN and negative gains are silence too.
  if (!(gain > 0.0)) return 0;
  constexpr double kBoundarySlack = 1e-6;
  const double code = 40.0 * std::log10(gain) + kGainCodeZeroDb + kBoundarySlack;
  // Clamped while still a double, since casting an infinite or out-of-range value to int is
  // undefined.
  if (code <= 0.0) return 0;
  if (code >= kGainCodeMax) return kGainCodeMax;
  return static_cast<int>(code);
}
