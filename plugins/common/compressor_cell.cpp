/*
 * Derives a compressor cell's envelope, knee and gain words from lengths in samples and linear
 * levels. The functions are independent and keep no state; CompressorMakeUp takes the G that
 * CompressorFullScaleOutput returns.
 */
#include "plugins/common/compressor_cell.h"

#include <cmath>

#include "plugins/common/fx_dsp_math.h"

namespace fx {

EnvelopeWords CompressorEnvelope(double nr, double na) {
  EnvelopeWords w{};
  // Lengths under one sample act at once, which also avoids dividing by zero.
  if (nr < 1.0) {
    w.release_coefficient = 0.0f;
    w.release_slope = float(-kFixedFullScale);
  } else {
    // Multiplying by this nr times gives 0.25; the attack coefficient likewise reaches 16 after na
    // times.
    w.release_coefficient = float(std::pow(0.25, 1.0 / nr));
    w.release_slope = float(-kFixedFullScale / (4.0 * nr));
  }
  if (na < 1.0) {
    w.attack_coefficient = 0.0f;
    w.attack_slope = 0.0f;
  } else {
    w.attack_coefficient = float(std::pow(16.0, 1.0 / na));
    w.attack_slope = float(kFixedFullScale / (2.0 * na));
  }
  return w;
}

double CompressorFullScaleOutput(double threshold_db, double ratio) {
  // The small addend keeps a ratio of 0 from dividing by zero. -20 dB at ratio 4 gives -15 dB,
  // about 0.178.
  return std::pow(10.0, (threshold_db - threshold_db / (ratio + 0.000001)) * 0.05);
}

KneeWords CompressorSoftKnee(double L, double M, double I, double J) {
  KneeWords k{};
  k.knee_start_fixed = TruncToI32(L * kFixedFullScale);
  // A slope of 1 would make 1 - J zero below, so the knee is left out.
  if (J >= 1.0) {
    k.knee_end_fixed = 0;
    k.curvature = 0.0;
    return k;
  }
  k.curvature = J * (M - 1.0) * (M - 1.0) / ((L - I) * (1.0 - J) * 4.0);
  // The end is the level x where M + 2 * curvature * (x - L) equals 1.
  k.knee_end_fixed =
      TruncToI32((2.0 * k.curvature * L + 1.0 - M) / (2.0 * k.curvature) * kFixedFullScale);
  return k;
}

double CompressorMakeUp(double G) {
  double m = 1.0 / G;
  // G = 0.5 gives 2, softened to 1.7.
  if (m > 1.0) m = 1.0 + 0.7 * (m - 1.0);
  return m;
}

}  // namespace fx
