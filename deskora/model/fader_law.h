#pragma once
// The fader law: the 128 fader steps and their levels in 0.1 dB.
#include <array>
#include <cstdint>

// Levels in 0.1 dB; -960 is minus infinity, -9999 means no level.
constexpr int kLevelMinusInfinity = -960;
constexpr int kNoLevel = -9999;
constexpr int kStepZeroDb = 102;
constexpr int kNoStep = 255;

// Level of each fader step, strictly increasing; step 102 is 0 dB.
extern const std::array<int32_t, 128> FaderLawTable;

// The table level of a step; -960 for steps 128 and above.
int Gain_StepToDb(int step);
// 255 for -9999; else the highest step whose level is at or below the level (0 below
// step 1), at most 127.
int Gain_DbToStep(int level);
