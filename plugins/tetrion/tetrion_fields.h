// tetrion's value fields as pure functions of the context: the 31-row table (three
// crossovers and seven values per band) that drives their drawing, mouse and typed editing,
// remote steps and remote texts; the crossovers' order; band links; the band pointers'
// geometry and which bands are silenced.
#pragma once

#include <array>
#include <cmath>
#include <string>

#include "plugins/tetrion/tetrion_dsp.h"

namespace tetrion {

struct ValueField {
  int band;  // the crossover (0..2) for rows 0 to 2
  int row;   // remote row, counted from 1
  int x, y, w, h;
  std::size_t offset;  // in the context
  const char* format;
  float min, max, step;  // step per pixel dragged up
  bool indent;           // text from x 70, a position bar on the left
};
inline constexpr int kFields = 31;

namespace fields_detail {
constexpr int kBandX[4] = {72, 262, 452, 642};

constexpr ValueField Crossover(int c, int x) {
  return {c, 5 + c, x, 190, 73, 15, ctx::kCrossover[c], "%0.0f", 2, 1024, -1, false};
}

struct Group {
  int row, y;
  std::size_t offset;
  const char* format;
  float min, max, step;
};
constexpr Group kGroups[7] = {
    {12, 265, ctx::kThreshold, "%0.1f", -30, -3, 0.1f}, {16, 281, ctx::kRatio, "%0.1f", 1, 8, 0.1f},
    {20, 297, ctx::kAttack, "%0.0f", 0, 100, 0.5f},     {24, 313, ctx::kRelease, "%0.0f", 0, 500, 0.5f},
    {28, 329, ctx::kKnee, "%0.0f %%", 0, 100, 0.5f},    {40, 362, ctx::kLimit, "%0.1f", -12, 0, 0.1f},
    {44, 378, ctx::kDistortion, "%0.0f %%", 0.1f, 100, 0.5f}};

constexpr std::array<ValueField, kFields> MakeTable() {
  std::array<ValueField, kFields> t{Crossover(0, 144), Crossover(1, 307), Crossover(2, 465)};
  for (int g = 0; g < 7; ++g)
    for (int b = 0; b < kBands; ++b) {
      const Group& k = kGroups[g];
      t[std::size_t(3 + 4 * g + b)] = {b, k.row + b, kBandX[b], k.y, 105, 15, ctx::Band(b) + k.offset,
                                       k.format, k.min, k.max, k.step, true};
    }
  return t;
}

}  // namespace fields_detail

// Rows 0 to 2 the crossovers, then seven groups (threshold, ratio, attack, release, knee,
// limit, distortion) of bands 0 to 3.
inline constexpr std::array<ValueField, kFields> kValueFields = fields_detail::MakeTable();

// Field groups of rows 3 to 30, four bands each.
enum class FieldKind { Crossover, Threshold, Ratio, Attack, Release, Knee, Limit, Distortion };
FieldKind KindOf(int index);
// The field of a band of the same kind as `index`.
int FieldOf(FieldKind kind, int band);
// The field of a remote row (counted from 1), -1 none.
int FieldOfRow(int row);

struct Limits {
  float lo, hi;
};
// The table's range; crossovers keep their order (crossover 1 > 2 > 3, each 1 apart).
Limits FieldLimits(const Settings& s, int index);
// x limited to lo..hi (lo wins when the limits cross).
float Limit(float x, Limits l);
// The field's value from the computing copy, limited.
float FieldValue(const Settings& s, int index);
// The shown text: a crossover as the frequency SR x 0.5 / max(divisor, 1), "%0.0f" from
// 1000 Hz, else "%0.1f"; the other rows by their format.
std::string FieldText(const Settings& s, int index, int sample_rate);
// The remote position: (x - lo) / (hi - lo), 0 when the limits leave no room.
double FieldPosition(const Settings& s, int index);
// The position bar of an indented row: p = trunc((x - min) / (max - min) x 62) + 4.
int FieldBarX(int index, float x);
// A crossover whose bands are not all active (3 - crossover >= band count) is drawn dim.
bool CrossoverInactive(const Settings& s, int crossover);
// The crossover divisor of a typed frequency u (limited to 1..SR): SR / (2 u).
float DivisorOfFrequency(float u, int sample_rate);

// Band b is active when b >= 4 - band count; silenced when muted or when another band is
// soloed and it is not; its pointers are inactive when either.
bool BandActive(const Settings& s, int b);
bool BandSilenced(const Settings& s, int b);
inline bool PointerInactive(const Settings& s, int b) { return !BandActive(s, b) || BandSilenced(s, b); }
// Linked: the band's link flag and a link mode other than none.
bool Linked(const Settings& s, int b);

// A change of field `index` to x: a crossover takes it as its divisor; a band value goes to
// the band, or, when linked, to every band with the link flag (the same value in "ABS",
// the same change from the field's shown value in "REL", added to each stored value and
// not limited). Returns the bands whose field changed (bit b), or 0 for a crossover.
unsigned ApplyFieldChange(Context& c, int index, float x);
// What a relative change adds to: the stored value, or the computing copy's when the stored
// one is not a number.
inline float RelativeBase(float stored, float copy) { return std::isfinite(stored) ? stored : copy; }

// The pointer's row: m = 141 - trunc((value + 36) x 3.5833333), the value limited to the
// threshold's -30..-3 or the limit's -12..0.
int PointerRow(float value, bool threshold);
inline constexpr float kPointerDbPerPixel = 0.27906978f;

}  // namespace tetrion
