/*
 * Converts the context's four cells into the block's all-pass words and output gain, and computes
 * the matching phase response for the views. Both paths read a cell through CellOf and split its
 * frequency into two centre angles with CentresOf. ComputeBlock then stores one section per
 * channel, while AllPassPhaseResponse evaluates the phase of the same sections. No state is kept
 * between calls.
 */
#include "plugins/meridel/meridel_dsp.h"

#include <cmath>

#include "plugins/common/fx_dsp_math.h"

namespace meridel {

const fx::PlugInInfo kInfo = {
    "Meridel", "Stereo Phase EQ", "Merid",
    fx::TypeIdFromWords(0x4DCA2A6D, 0x43E7D200, 0x254409AA, 0xFB192DFC),
    {0x05, 0x00, 0x00, 0x01}, "1.0.0.5", {2, 2, 2}, 720, 516,
    fx::SettingsRoot::kQandor, 1368, kContextSize, kBlockSize,
    8, 2, 19};

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kDefaultFrequency[kCells] = {50, 200, 800, 3200};
constexpr float kDefaultBandwidth = 12.0f;
const double kHalfLn2 = std::log(2.0) / 2.0;

}  // namespace

Cell CellOf(const Context& c, int k) {
  Cell cell;
  cell.on = c.U32(ctx::On(k)) != 0;
  cell.f = fx::Clamp(c.F32(ctx::Frequency(k)), 20.0f, 5000.0f, kDefaultFrequency[k]);
  cell.b = fx::Clamp(c.F32(ctx::Bandwidth(k)), 1.0f, 24.0f, kDefaultBandwidth);
  cell.p = fx::Clamp(c.F32(ctx::Phase(k)), -180.0f, 180.0f, 0.0f);
  // Snaps small phases to exactly 0, which the tests for 0.0 in ComputeBlock and
  // AllPassPhaseResponse rely on to skip the cell.
  if (std::fabs(cell.p) < 0.1) cell.p = 0.0;
  return cell;
}

float OutputOf(const Context& c) { return fx::Clamp(c.F32(ctx::kOutputGain), -18.0f, 18.0f, 0.0f); }

namespace {

// The two centre angles of a cell: tan(t1/2) tan(t2/2) = tan^2(w0/2), spread by the phase.
struct Centres {
  double lead, trail, D;
};

Centres CentresOf(double w0, double b, double F) {
  const double D = b * 0.08333333333333333;
  const double E = std::sinh(kHalfLn2 * D * w0 / std::sin(w0));
  const double I = std::tan(w0 / 2.0);
  const double H = 1.0 / std::tan(F / 2.0);
  const double s = F < 0.0 ? -1.0 : 1.0;
  const double K = (s * std::sqrt(H * H + 1.0) - H) * E * I;
  const double L = std::sqrt(K * K + I * I);
  return {2.0 * std::atan(L - K), 2.0 * std::atan(L + K), D};
}

double Alpha(double t, double D) { return std::sin(t) * std::sinh(kHalfLn2 * D * t / std::sin(t)); }

void StoreSection(Block& out, int k, int ch, double t, double D) {
  const double alpha = Alpha(t, D);
  const double r = 1.0 / (1.0 + alpha);
  const double b0 = (1.0 - alpha) * r;
  // Everything is divided by a0 = 1 + alpha. An all-pass numerator is the denominator reversed, so
  // -a1 is b1 negated, -a2 is b0 negated, and b2 comes out as 1.
  const double words[5] = {b0, -2.0 * std::cos(t) * r, 2.0 * std::cos(t) * r, -b0, (1.0 + alpha) * r};
  for (int i = 0; i < 5; ++i) out.SetF32(blk::Word(k, i, ch), FXPLUG_FlushDenormal(float(words[i])));
}

void StorePassThrough(Block& out, int k) {
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < 5; ++i) out.SetF32(blk::Word(k, i, ch), i == 0 ? 1.0f : 0.0f);
}

// Phase of one display section (alpha, q = -2 cos u) at w, in degrees, at most 0.
double SectionPhase(double alpha, double q, double w) {
  const double aN = std::atan2(q * std::sin(w) + (1.0 - alpha) * std::sin(2.0 * w),
                               q * std::cos(w) + (1.0 - alpha) * std::cos(2.0 * w) + (1.0 + alpha));
  const double aD = std::atan2(q * std::sin(w) + (1.0 + alpha) * std::sin(2.0 * w),
                               q * std::cos(w) + (1.0 + alpha) * std::cos(2.0 * w) + (1.0 - alpha));
  double P = (aD - aN) * 57.29577951308238;
  // The difference of two atan2 angles can fall on either side of 0. Moving positive ones down a
  // turn, 90 to -270, puts the sections on one branch so that they can be subtracted.
  if (P > 0.0) P -= 360.0;
  return P;
}

}  // namespace

Context DefaultContext() {
  Context c;
  for (int k = 0; k < kCells; ++k) {
    c.SetU32(ctx::On(k), 1);
    c.SetF32(ctx::Frequency(k), kDefaultFrequency[k]);
    c.SetF32(ctx::Bandwidth(k), kDefaultBandwidth);
    c.SetF32(ctx::Phase(k), 0.0f);
  }
  c.SetF32(ctx::kOutputGain, 0.0f);
  return c;
}

void ComputeBlock(const Context& c, int sample_rate, Block& out) {
  const double fs = double(sample_rate);
  const bool bypassed = c.U32(ctx::kBypass) & 1u;
  for (int k = 0; k < kCells; ++k) {
    const Cell cell = CellOf(c, k);
    // A zero phase has to take this path, because CentresOf cannot handle it.
    if (!cell.on || bypassed || cell.p == 0.0) {
      StorePassThrough(out, k);
      continue;
    }
    const double w0 = cell.f * kTwoPi / fs;
    // The factor is -pi/180. The reversed sign gives channel 1 the higher centre angle for a
    // positive phase, which makes it lead.
    const Centres t = CentresOf(w0, cell.b, cell.p * -0.017453292519943295);
    StoreSection(out, k, 0, t.lead, t.D);
    StoreSection(out, k, 1, t.trail, t.D);
  }
  float gain = 1.0f;
  if (!bypassed) {
    const float g = fx::ClampTop(c.F32(ctx::kOutputGain), 18.0f, 0.0f);
    // Below -100 dB the output is fully silent; above that the gain is converted to linear, 0 dB
    // giving 1.
    gain = g < -100.0f ? 0.0f : float(fx::DbToGain(g));
  }
  out.SetPairF32(blk::kOutput, gain);
}

double AllPassPhaseResponse(const Context& c, double F) {
  // The factor is 2 pi / 48000, so 12000 Hz becomes a quarter turn.
  const double w = F * 0.00013089969389958332;
  double sum = 0.0;
  for (int k = 0; k < kCells; ++k) {
    const Cell cell = CellOf(c, k);
    if (!cell.on || cell.p == 0.0) continue;
    const double w0 = cell.f * kTwoPi * 0.000020833333333333333;
    // The views design with the phase's sign reversed and swap the roots, which gives the
    // block's channel 1 and channel 2 angles.
    const Centres t = CentresOf(w0, cell.b, cell.p * 0.017453292519943295);
    const double u1 = t.trail, u2 = t.lead;
    const double p1 = SectionPhase(Alpha(u1, t.D), -2.0 * std::cos(u1), w);
    const double p2 = SectionPhase(Alpha(u2, t.D), -2.0 * std::cos(u2), w);
    sum += p2 - p1;
  }
  return sum;
}

}  // namespace meridel
