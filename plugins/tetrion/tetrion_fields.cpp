/*
 * Reads the value fields from a Settings as numbers, texts and positions, and writes edits back
 * into a Context. An index leads to its kValueFields row for offset and range, and through KindOf
 * to the matching BandSettings member. Edits are stored as given; limits apply when the value is
 * next read through ComputingCopy and FieldValue.
 */
#include "plugins/tetrion/tetrion_fields.h"

#include <cmath>
#include <cstdio>

namespace tetrion {

namespace {

float BandField(const BandSettings& b, FieldKind kind) {
  switch (kind) {
    case FieldKind::Threshold: return b.threshold;
    case FieldKind::Ratio: return b.ratio;
    case FieldKind::Attack: return b.attack;
    case FieldKind::Release: return b.release;
    case FieldKind::Knee: return b.knee;
    case FieldKind::Limit: return b.limit;
    default: return b.distortion;
  }
}

}  // namespace

// Rows from 3 on run in fours, in the enum's order. Index 9 gives 1 + 6 / 4 = 2, Ratio, and
// FieldOf(Ratio, 2) leads back to 9.
FieldKind KindOf(int index) { return index < 3 ? FieldKind::Crossover : FieldKind(1 + (index - 3) / 4); }

int FieldOf(FieldKind kind, int band) {
  return kind == FieldKind::Crossover ? band : 3 + 4 * (int(kind) - 1) + band;
}

int FieldOfRow(int row) {
  for (int i = 0; i < kFields; ++i)
    if (kValueFields[std::size_t(i)].row == row) return i;
  return -1;
}

Limits FieldLimits(const Settings& s, int index) {
  const ValueField& f = kValueFields[std::size_t(index)];
  switch (index) {
    // Neighbours bound each crossover: with divisors 256, 64 and 16, crossover 2 may go from 17 to
    // 255.
    case 0: return {s.divisor[1] + 1.0f, 1024.0f};
    case 1: return {s.divisor[2] + 1.0f, s.divisor[0] - 1.0f};
    case 2: return {2.0f, s.divisor[1] - 1.0f};
    default: return {f.min, f.max};
  }
}

float Limit(float x, Limits l) {
  if (x > l.hi) x = l.hi;
  // Tested last, so lo wins when the limits cross; the negated form also sends NaN to lo.
  if (!(x >= l.lo)) x = l.lo;
  return x;
}

float FieldValue(const Settings& s, int index) {
  const float raw = index < 3 ? s.divisor[index] : BandField(s.band[kValueFields[std::size_t(index)].band], KindOf(index));
  return Limit(raw, FieldLimits(s, index));
}

std::string FieldText(const Settings& s, int index, int sample_rate) {
  char text[64];
  const float x = FieldValue(s, index);
  if (index < 3) {
    const double f = double(sample_rate) * 0.5 / std::max(double(x), 1.0);
    std::snprintf(text, sizeof text, f >= 1000.0 ? "%0.0f" : "%0.1f", f);
  } else {
    std::snprintf(text, sizeof text, kValueFields[std::size_t(index)].format, double(x));
  }
  return text;
}

double FieldPosition(const Settings& s, int index) {
  const Limits l = FieldLimits(s, index);
  if (!(l.hi > l.lo)) return 0.0;
  return (double(FieldValue(s, index)) - l.lo) / (double(l.hi) - l.lo);
}

int FieldBarX(int index, float x) {
  const ValueField& f = kValueFields[std::size_t(index)];
  return int(std::trunc((double(x) - f.min) / (double(f.max) - f.min) * 62.0)) + 4;
}

bool CrossoverInactive(const Settings& s, int crossover) { return 3 - crossover >= s.band_count; }

float DivisorOfFrequency(float u, int sample_rate) {
  const float sr = float(sample_rate);
  if (!(u >= 1.0f)) u = 1.0f;
  if (u > sr) u = sr;
  return sr / (2.0f * u);
}

bool BandActive(const Settings& s, int b) { return b >= kBands - s.band_count; }

// Same rule as in ComputeBlock; change both together, or the shown state and the block would
// differ.
bool BandSilenced(const Settings& s, int b) {
  bool any_solo = false;
  for (const BandSettings& band : s.band) any_solo = any_solo || (band.flags & flag::kSolo);
  const std::uint32_t f = s.band[b].flags;
  return (f & flag::kMute) || (any_solo && !(f & flag::kSolo));
}

bool Linked(const Settings& s, int b) { return (s.band[b].flags & flag::kLinked) && s.link_mode != 0; }

unsigned ApplyFieldChange(Context& c, int index, float x) {
  const ValueField& f = kValueFields[std::size_t(index)];
  if (index < 3) {
    c.SetF32(f.offset, x);
    return 0;
  }
  // Taken before any write, so the change is measured from the old shown value.
  const Settings s = ComputingCopy(c);
  const std::size_t within = f.offset - ctx::Band(f.band);
  if (!Linked(s, f.band)) {
    c.SetF32(f.offset, x);
    return 1u << f.band;
  }
  const float change = x - FieldValue(s, index);
  unsigned changed = 0;
  for (int b = 0; b < kBands; ++b) {
    if (!(s.band[b].flags & flag::kLinked)) continue;
    const std::size_t at = ctx::Band(b) + within;
    // In mode 2 a field moved from -6 to -8 adds -2 to each linked band, so a stored -10 becomes
    // -12.
    const float v = s.link_mode == 2 ? RelativeBase(c.F32(at), BandField(s.band[b], KindOf(index))) + change : x;
    c.SetF32(at, v);
    changed |= 1u << b;
  }
  return changed;
}

int PointerRow(float value, bool threshold) {
  const Limits l = threshold ? Limits{-30.0f, -3.0f} : Limits{-12.0f, 0.0f};
  // Higher values sit at smaller rows: threshold -30 gives 141 - 21 = 120, and -3 gives 141 - 118
  // = 23.
  return 141 - int(std::trunc((double(Limit(value, l)) + 36.0) * 3.5833333));
}

}  // namespace tetrion
