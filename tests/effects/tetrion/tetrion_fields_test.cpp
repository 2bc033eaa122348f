// The value fields as pure functions: texts, limits that keep the crossovers in order,
// links, position bars and the band pointers' rows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugins/tetrion/tetrion_fields.h"

namespace {

using namespace tetrion;

// Overwrites each band's flags instead of adding to them, so the links set in DefaultContext
// cannot leak into a case. The layout word holds the band count in its low byte and the link mode
// in its top byte: mode 2 gives 0x02000004.
Context WithLinks(int mode, std::initializer_list<int> linked) {
  Context c = DefaultContext();
  c.SetU32(ctx::kLayout, 4u | (std::uint32_t(mode) << 24));
  for (int b = 0; b < kBands; ++b) c.SetU32(ctx::Band(b) + ctx::kFlags, flag::kCompressor | flag::kLimiter);
  for (int b : linked) c.SetU32(ctx::Band(b) + ctx::kFlags, flag::kCompressor | flag::kLimiter | flag::kLinked);
  return c;
}

float Threshold(const Context& c, int b) { return c.F32(ctx::Band(b) + ctx::kThreshold); }

TEST(TetrionFields, TableAndCrossoverTexts) {
  EXPECT_EQ(FieldOfRow(5), 0);
  EXPECT_EQ(FieldOfRow(12), 3);
  EXPECT_EQ(FieldOfRow(47), 30);
  EXPECT_EQ(FieldOfRow(8), -1);  // a switch row
  EXPECT_EQ(FieldOf(FieldKind::Limit, 2), 25);
  EXPECT_EQ(kValueFields[25].offset, ctx::Band(2) + ctx::kLimit);
  const Settings s = ComputingCopy(DefaultContext());
  // A crossover is stored as a divisor and shown as rate / (2 * divisor): 48000 / 512 is 93.75,
  // shown as 93.8. A larger divisor is therefore a lower frequency.
  EXPECT_EQ(FieldText(s, 0, 48000), "93.8");
  EXPECT_EQ(FieldText(s, 1, 48000), "375.0");
  EXPECT_EQ(FieldText(s, 2, 48000), "1500");
  EXPECT_EQ(FieldText(s, FieldOf(FieldKind::Knee, 0), 48000), "50 %");
  EXPECT_EQ(FieldText(s, FieldOf(FieldKind::Ratio, 3), 48000), "1.6");
}

TEST(TetrionFields, CrossoversKeepTheirOrder) {
  const Settings s = ComputingCopy(DefaultContext());  // 256, 64, 16
  const struct {
    int row;
    float lo, hi;
  } limits[] = {{0, 65, 1024}, {1, 17, 255}, {2, 2, 63}};
  for (const auto& l : limits) {
    // A limit stays one unit clear of the neighbouring divisor: crossover 1 lies between 16 + 1
    // and 256 - 1.
    EXPECT_EQ(FieldLimits(s, l.row).lo, l.lo) << l.row;
    EXPECT_EQ(FieldLimits(s, l.row).hi, l.hi) << l.row;
  }
  // Typed frequencies become divisors: 20000 Hz (1.2) lies below crossover 1's limits.
  EXPECT_FLOAT_EQ(DivisorOfFrequency(20000, 48000), 1.2f);
  EXPECT_EQ(DivisorOfFrequency(150, 48000), 160.0f);
  EXPECT_EQ(DivisorOfFrequency(1000, 48000), 24.0f);
  EXPECT_EQ(DivisorOfFrequency(0, 48000), 24000.0f);  // limited to 1 Hz
  // Crossing limits from a hostile context: the lower one wins, the position stays finite.
  Context c = DefaultContext();
  // 1024 is a legal divisor, so the copy keeps it and crossover 0 gets a lower limit of 1025,
  // above its upper limit of 1024. The position cannot be taken as a plain share of that negative
  // span.
  c.SetF32(ctx::kCrossover[1], 1024.0f);
  const Settings h = ComputingCopy(c);
  EXPECT_EQ(FieldValue(h, 0), 1025.0f);
  EXPECT_EQ(FieldPosition(h, 0), 0.0);
  EXPECT_EQ(Limit(std::numeric_limits<float>::quiet_NaN(), Limits{2, 10}), 2.0f);
}

TEST(TetrionFields, LinksAsATable) {
  const int field = FieldOf(FieldKind::Threshold, 0);
  const struct {
    const char* name;
    int mode;
    std::initializer_list<int> linked;
    float expected[4];
  } cases[] = {
      {"relative: the same change", 2, {0, 2}, {-5, -6, -5, -6}},
      {"absolute: the same value", 1, {0, 1, 3}, {-5, -5, -6, -5}},
      {"none: the flags do nothing", 0, {0, 1, 2, 3}, {-5, -6, -6, -6}},
      {"an unlinked band alone", 2, {1, 2}, {-5, -6, -6, -6}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Context c = WithLinks(k.mode, k.linked);
    ApplyFieldChange(c, field, -5.0f);
    for (int b = 0; b < kBands; ++b) EXPECT_EQ(Threshold(c, b), k.expected[b]) << b;
  }
  // Relative changes are not limited: the stored value may leave the range, the copy not.
  Context c = WithLinks(2, {0, 1});
  c.SetF32(ctx::Band(1) + ctx::kThreshold, -4.0f);
  // Band 0 rises by 3 dB, so band 1 goes from -4 to -1. The result is a mask of the changed bands,
  // bit 0 for band 0.
  EXPECT_EQ(ApplyFieldChange(c, field, -3.0f), 0b11u);
  EXPECT_EQ(Threshold(c, 1), -1.0f);
  EXPECT_EQ(ComputingCopy(c).band[1].threshold, -3.0f);
  // Had the stored value been limited to -3, this step of -1 dB would leave band 1 at -4 and lose
  // its 2 dB lead over band 0.
  EXPECT_EQ(ApplyFieldChange(c, field, -4.0f), 0b11u);  // the offset is kept
  EXPECT_EQ(Threshold(c, 1), -2.0f);
  c.SetF32(ctx::Band(1) + ctx::kThreshold, std::numeric_limits<float>::quiet_NaN());
  ApplyFieldChange(c, field, -5.0f);  // a stored NaN counts as the copy's default, -6
  EXPECT_EQ(Threshold(c, 1), -7.0f);
  // A crossover takes its divisor, links or not.
  EXPECT_EQ(ApplyFieldChange(c, 1, 100.0f), 0u);
  EXPECT_EQ(c.F32(ctx::kCrossover[1]), 100.0f);
}

TEST(TetrionFields, PointerRowsAndPositionBars) {
  const struct {
    float value;
    bool threshold;
    int row;
  } rows[] = {{-6, true, 34}, {-30, true, 120}, {-40, true, 120}, {-3, true, 23}, {0, true, 23},
              {0, false, 13}, {-12, false, 56}, {-20, false, 56}, {std::numeric_limits<float>::quiet_NaN(), false, 56}};
  // Both kinds fit one scale: row 13 at 0 dB and about 3.58 rows per dB below it, cut to whole
  // rows. So -6 gives 13 + 21.5, row 34. Values outside the range stop at its end rows.
  for (const auto& r : rows) EXPECT_EQ(PointerRow(r.value, r.threshold), r.row) << r.value;
  const int threshold = FieldOf(FieldKind::Threshold, 1), release = FieldOf(FieldKind::Release, 0);
  EXPECT_EQ(FieldBarX(threshold, -30), 4);
  EXPECT_EQ(FieldBarX(threshold, -3), 66);
  // Halfway between -30 and -3, so halfway along the 62 pixels from x 4 to 66: 4 + 31.
  EXPECT_EQ(FieldBarX(threshold, -16.5f), 35);
  EXPECT_EQ(FieldBarX(release, 60), 11);
}

TEST(TetrionFields, ActiveAndSilencedBands) {
  Context c = DefaultContext();
  // With two bands, 2 and 3 are the active ones and only crossover 2 divides them.
  c.SetU32(ctx::kLayout, 2u);
  c.SetU32(ctx::Band(2) + ctx::kFlags, flag::kSolo);
  c.SetU32(ctx::Band(3) + ctx::kFlags, flag::kMute | flag::kSolo);
  const Settings s = ComputingCopy(c);
  EXPECT_TRUE(CrossoverInactive(s, 0));
  EXPECT_TRUE(CrossoverInactive(s, 1));
  EXPECT_FALSE(CrossoverInactive(s, 2));
  EXPECT_EQ(s.link_mode, 0);
  const bool inactive[4] = {true, true, false, true};  // 0, 1 not active; 3 muted
  for (int b = 0; b < kBands; ++b) EXPECT_EQ(PointerInactive(s, b), inactive[b]) << b;
  EXPECT_TRUE(BandSilenced(s, 1));  // another band's solo
  // An unknown link mode falls back to 0, no links, not to the nearest legal mode.
  c.SetU32(ctx::kLayout, 7u | (9u << 24));
  EXPECT_EQ(ComputingCopy(c).band_count, 4);
  EXPECT_EQ(ComputingCopy(c).link_mode, 0);
}

}  // namespace
