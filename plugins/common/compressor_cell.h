// The compressor cell's building blocks, shared by the compressor, the de-esser and the
// four-band compressor. Levels are linear amplitudes (1.0 full scale); fixed-point levels
// are amplitudes times 262143 (an 18-bit full scale).
#pragma once

#include <cstdint>

namespace fx {

inline constexpr double kFixedFullScale = 262143.0;

// Envelope coefficients and slopes from the release and attack lengths in samples
// (nr = SR x release, na = SR x attack x 0.5).
struct EnvelopeWords {
  float release_coefficient, release_slope;
  float attack_coefficient, attack_slope;
};
EnvelopeWords CompressorEnvelope(double nr, double na);

// G = 10^((T - T / (R + 0.000001)) x 0.05): the output level a full-scale input reaches.
double CompressorFullScaleOutput(double threshold_db, double ratio);

// The soft knee from its start L, the inverse slope M, the threshold I and the slope J.
struct KneeWords {
  std::int32_t knee_end_fixed;
  std::int32_t knee_start_fixed;
  double curvature;
};
KneeWords CompressorSoftKnee(double L, double M, double I, double J);

// Auto make-up from G: 1 / G, softened to 1 + 0.7 (1/G - 1) when it is above 1.
double CompressorMakeUp(double G);

}  // namespace fx
