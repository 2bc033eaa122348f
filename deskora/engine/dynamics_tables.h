#pragma once
// The dynamics' tables: the threshold and ratio of each of the 32 steps of a gate or
// compressor setting, shown by the panels and used by the selected-dynamics meter.
#include <cstdlib>

inline constexpr int kDynamicsThreshold[32] = {-95, -95, -90, -75, -72, -69, -66, -63, -60, -57, -54,
                                               -51, -48, -45, -42, -39, -36, -33, -30, -27, -24, -21,
                                               -18, -15, -12, -9,  -6,  -3,  0,   3,   6,   10};
inline constexpr const char* kDynamicsRatio[32] = {"1.0:1", "1.1:1", "1.2:1", "1.3:1", "1.4:1", "1.5:1", "1.6:1",
                                                   "1.7:1", "1.8:1", "1.9:1", "2.0:1", "2.2:1", "2.4:1", "2.6:1",
                                                   "3.0:1", "3.4:1", "3.8:1", "4.2:1", "4.6:1", "5.0:1", "5.5:1",
                                                   "6.0:1", "6.5:1", "7.0:1", "7.5:1", "8.0:1", "8.5:1", "9.0:1",
                                                   "9.5:1", "10:1",  "20:1",  "oo:1"};

// Threshold in dB of index 0..31 (0 outside), ratio of index 0..31 as a number, oo:1
// counting as 1000 (0 outside).
inline double Dynamics_ThresholdTableValue(int index) { return index >= 0 && index < 32 ? kDynamicsThreshold[index] : 0; }
inline double Dynamics_RatioTableValue(int index) {
  if (index < 0 || index >= 32) return 0;
  return index == 31 ? 1000.0 : std::atof(kDynamicsRatio[index]);
}
