/*
 * Checks the helpers behind the controls' numbers and text, largely through tables of inputs and
 * exact results, without opening a window. The tests cover parsing, rounding and formatting of
 * numbers, conversion between milliseconds and bar, beat and tick, a growable array of fixed-size
 * elements, and the byte form in which a dialog's settings are stored. Much of the input is
 * deliberately bad, and the expected answer is then a defined one such as 0, -1, null or a field's
 * default. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <cstring>
#include <string>

#include "plugins/framework/dial_ctx.h"
#include "plugins/framework/zr2ctl_array.h"
#include "plugins/framework/zr2ctl_value.h"

namespace {

TEST(ControlValues, ParseNumberReadsTheFirstNumber) {
  // Text before the first number is skipped, a comma counts as the decimal point, and reading ends
  // at the first character that cannot continue the number: "1.5.2" gives 1.5. Text without a
  // digit gives 0, even a lone minus sign.
  struct Case {
    const char* text;
    float expected;
  } cases[] = {
      {"12,5 dB", 12.5f}, {"-3", -3.0f},  {"x-0.25", -0.25f}, {".5", 0.5f},   {"abc", 0.0f},
      {"", 0.0f},         {"-", 0.0f},    {"7.", 7.0f},       {"1.5.2", 1.5f}, {"Q 4k", 4.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ZR2CTL_ParseNumber(c.text), c.expected) << c.text;
  EXPECT_EQ(ZR2CTL_ParseNumber(nullptr), 0.0f);
  // A long fraction stops adding digits and stays a number.
  EXPECT_NEAR(ZR2CTL_ParseNumber(("0." + std::string(200, '9')).c_str()), 1.0f, 1e-6f);
}

TEST(ControlValues, RoundTakesHalvesDown) {
  // The results match ceil(x - 0.5), so a half goes towards minus infinity and not towards zero:
  // 2.5 gives 2, but -2.5 gives -3.
  const float cases[][2] = {{2.5f, 2.0f}, {2.51f, 3.0f}, {-2.5f, -3.0f}, {-2.4f, -2.0f}, {0.0f, 0.0f}, {7.0f, 7.0f}};
  for (const auto& c : cases) EXPECT_EQ(ZR2CTL_Round(c[0]), c[1]) << c[0];
}

TEST(ControlValues, FormatValueBuildsItsFormat) {
  // After the value come the decimals, the minimum width filled with zeros, and the switch for a
  // plus sign. The plus is for positive values only, so 0 stays "0.00".
  EXPECT_EQ(ZR2CTL_FormatValue(3.14159f, 2, 0, 1), "+3.14");
  EXPECT_EQ(ZR2CTL_FormatValue(0.0f, 2, 0, 1), "0.00");
  EXPECT_EQ(ZR2CTL_FormatValue(5.0f, 0, 3, 0), "005");
  EXPECT_EQ(ZR2CTL_FormatValue(-1.5f, 1, 0, 1), "-1.5");
  // A negative number of decimals acts as none.
  EXPECT_EQ(ZR2CTL_FormatValue(2.0f, -4, 0, 0), "2");
  // A small buffer is never overrun and stays terminated.
  char small[4];
  // Filled with 'x' so that a missing terminator would spoil the string comparison. The call
  // returns the characters stored, 3 in a buffer of 4, not the length of the full number.
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(ZR2CTL_FormatValue(12345.678f, small, sizeof small, 3, 0, 0), 3);
  EXPECT_STREQ(small, "123");
}

TEST(ControlValues, MulDivKeepsTheWholeProduct) {
  // 10^10 needs 34 bits before the division brings it back to 10^7, so the intermediate product
  // must be wider than an int.
  EXPECT_EQ(ZR2CTL_MulDiv(100000, 100000, 1000), 10000000);  // product above 2^31
  EXPECT_EQ(ZR2CTL_MulDiv(-70000, 70000, 7), -700000000);
  // A divisor of 0 gives 0 instead of a failed division.
  EXPECT_EQ(ZR2CTL_MulDiv(5, 3, 0), 0);
}

TEST(ControlValues, FormatGuidOfTheCompressor) {
  // Each 32-bit word is written as its place in a GUID demands: the second gives its low half
  // first, DEF0 then 9ABC, and the last two give their bytes from the lowest up, so 0x04030201
  // becomes 0102-0304.
  EXPECT_EQ(ZR2CTL_FormatGUID(0x12345678u, 0x9ABCDEF0u, 0x04030201u, 0x08070605u),
            "{12345678-DEF0-9ABC-0102-030405060708}");
  EXPECT_EQ(ZR2CTL_FormatGUID(0, 0, 0, 0), "{00000000-0000-0000-0000-000000000000}");
}

TEST(ControlValues, TextHelpers) {
  EXPECT_EQ(ZR2CTL_HasControlChars("abc"), 0);
  EXPECT_EQ(ZR2CTL_HasControlChars("a\tb"), 1);
  char text[] = "abcd";
  ZR2CTL_DeleteChar(text, 1);
  EXPECT_STREQ(text, "acd");
  // Index 3 is now the terminator of "acd", and deleting there leaves the text alone.
  ZR2CTL_DeleteChar(text, 3);
  EXPECT_STREQ(text, "acd");
  ZR2CTL_DeleteChar(text, 2);
  EXPECT_STREQ(text, "ac");
}

TEST(MusicalTime, FormatsBarBeatAndTick) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  // Bars and beats count from 1, ticks from 0. At tempo 120 a quarter lasts 500 ms, so 2250 ms is
  // 4.5 quarters: four fill bar 1 and the half is 240 of 480 ticks. With unit 16, 650 ms is 5.2
  // sixteenths: a bar of four, one more beat, and 0.2 of 120 ticks, which is 24.
  struct Case {
    float ms, tempo;
    int tpq, bpb, unit;
    const char* expected;
  } cases[] = {
      {0, 120, 480, 4, 4, "     1 /  1 /     0"},
      {2250, 120, 480, 4, 4, "     2 /  1 /   240"},
      {2500, 120, 96, 4, 4, "     2 /  2 /     0"},
      // Whole and half notes count the quarters into the ticks.
      {1500, 120, 480, 4, 1, "     1 /  1 /  1440"},
      {1500, 120, 480, 4, 2, "     1 /  2 /   480"},
      // Eighths and sixteenths split the quarter.
      {750, 120, 480, 4, 8, "     1 /  4 /     0"},
      {650, 120, 480, 4, 16, "     2 /  2 /    24"},
      // Beats per bar 0 count four; a tempo below 1 counts as 1.
      {2000, 120, 480, 0, 4, "     2 /  1 /     0"},
      {60000, 0.5f, 480, 4, 4, "     1 /  2 /     0"},
      // One tick per quarter with eighths or sixteenths must not divide by zero.
      {750, 120, 1, 4, 8, "     1 /  4 /     0"},
      {625, 120, 3, 4, 16, "     2 /  2 /     0"},
      // Times beyond any show stop at the bound; an undefined one reads as 0.
      {kInf, 120, 480, 4, 4, "33554432 /  4 /     0"},
      {3e38f, 120, -480, 4, 1, "8388608 /  4 / -1440"},
      {-kInf, 120, 480, 4, 4, "-33554431 /  1 /     0"},
      {-3e38f, 120, 1, 4, 8, "-67108863 /  1 /     0"},
      {kNaN, 120, 480, 4, 4, "     1 /  1 /     0"},
      {0, kInf, 480, 4, 4, "     1 /  1 /     0"},
      {kInf, 120, INT_MAX, 4, 16, "134217728 /  1 /     0"},
      {1250, 120, INT_MAX, 4, 1, "     1 /  1 / 5368709118"},
  };
  // The extreme rows fit a count of quarters held between -2^27 and 2^27 - 1. The upper bound is
  // 33554431 bars of four plus three quarters, shown as bar 33554432, beat 4. The last row needs
  // ticks wider than 32 bits: 2.5 quarters of INT_MAX ticks come to 5368709118.
  for (const auto& c : cases)
    EXPECT_EQ(ZR2CTL_FormatMusicalTime(c.ms, c.tempo, c.tpq, c.bpb, c.unit), c.expected)
        << c.ms << " ms, unit " << c.unit << ", tpq " << c.tpq;
}

TEST(MusicalTime, ScanIntStepsOverSeparatorsAndRefusesOverflow) {
  // pos carries the reading position from one call to the next, so repeated calls walk through the
  // text until -1 says that no number is left.
  int pos = 0;
  const char* text = "  12 / 3/x45";
  EXPECT_EQ(ZR2CTL_ScanInt(&pos, text), 12);
  EXPECT_EQ(ZR2CTL_ScanInt(&pos, text), 3);
  EXPECT_EQ(ZR2CTL_ScanInt(&pos, text), 45);
  EXPECT_EQ(ZR2CTL_ScanInt(&pos, text), -1);
  pos = 0;
  EXPECT_EQ(ZR2CTL_ScanInt(&pos, "2147483647"), 2147483647);
  pos = 0;
  // One more than the largest int, so it is refused rather than wrapped.
  EXPECT_EQ(ZR2CTL_ScanInt(&pos, "2147483648"), -1);
  pos = 0;
  EXPECT_EQ(ZR2CTL_ScanInt(&pos, "99999999999999999999999999 5"), -1);
  // The refused number was still consumed, so this call moves on to the 5 instead of failing on
  // the same digits again.
  EXPECT_EQ(ZR2CTL_ScanInt(&pos, "99999999999999999999999999 5"), 5);
}

TEST(MusicalTime, ParseReadsOutOfRangePartsAsTheFirst) {
  // Beat 9 of a 4-beat bar reads as beat 1: bar 3 at 120 bpm is 4 s, 100 ticks of 480.
  EXPECT_FLOAT_EQ(ZR2CTL_ParseMusicalTime("3 / 9 / 100", 120, 480, 4, 4), 4000.0f + 100 * 60000.0f / (480 * 120));
  // Bar 0 reads as bar 1, which leaves one beat of 500 ms.
  EXPECT_FLOAT_EQ(ZR2CTL_ParseMusicalTime("0 / 2 / 0", 120, 480, 4, 4), 500.0f);
  // 481 is more than the 480 ticks of a quarter, so the tick part counts as 0.
  EXPECT_FLOAT_EQ(ZR2CTL_ParseMusicalTime("1 / 1 / 481", 120, 480, 4, 4), 0.0f);
  EXPECT_FLOAT_EQ(ZR2CTL_ParseMusicalTime("", 120, 480, 4, 4), 0.0f);
  // One bar of four eighths lies before bar 2, which is two quarters or 1000 ms.
  EXPECT_FLOAT_EQ(ZR2CTL_MusicalTimeToMs(2, 1, 0, 120, 96, 4, 8), 1000.0f);
  EXPECT_FLOAT_EQ(ZR2CTL_MusicalTimeToMs(2, 1, 0, 120, 0, 4, 4), 0.0f);
}

TEST(ControlArray, ElementsAreNumberedFromOneAndSurviveGrowth) {
  ZR2CTL_Array a;
  // 12 is the element size in bytes, matching the int[3] below. ZR2CTL_ArrayAppend is given no
  // size, so its source must hold at least that much.
  ASSERT_EQ(ZR2CTL_ArrayInit(&a, 12), 1);
  EXPECT_EQ(ZR2CTL_ArrayGet(&a, 0), nullptr);
  EXPECT_EQ(ZR2CTL_ArrayGet(&a, 1), nullptr);
  for (int i = 1; i <= 3; ++i) {
    // e lasts for one pass only, so the later reads show that appending copies the bytes.
    int e[3] = {i, i * 2, i * 3};
    ASSERT_NE(ZR2CTL_ArrayAppend(&a, e), nullptr);
  }
  EXPECT_EQ(static_cast<int*>(ZR2CTL_ArrayGet(&a, 3))[2], 9);
  EXPECT_EQ(ZR2CTL_ArrayGet(&a, 4), nullptr);
  // Past 8192 bytes the storage grows and keeps what it held.
  for (int i = 4; i <= 2000; ++i) {
    int e[3] = {i, i * 2, i * 3};
    ASSERT_NE(ZR2CTL_ArrayAppend(&a, e), nullptr);
  }
  EXPECT_EQ(ZR2CTL_ArrayCount(&a), 2000);
  EXPECT_GE(a.capacity, 2000u * 12);
  // 682 elements take 8184 bytes and the 683rd ends at 8196, so these two sit on either side of
  // the first growth.
  for (int i : {1, 682, 683, 2000}) EXPECT_EQ(static_cast<int*>(ZR2CTL_ArrayGet(&a, i))[1], 2 * i) << i;
  EXPECT_EQ(ZR2CTL_ArrayReset(&a), 1);
  EXPECT_EQ(ZR2CTL_ArrayCount(&a), 0);
  EXPECT_EQ(ZR2CTL_ArrayGet(&a, 1), nullptr);
  ZR2CTL_ArrayFree(&a);
  EXPECT_EQ(ZR2CTL_ArrayCount(&a), 0);
  // An element larger than a step grows by enough at once.
  ZR2CTL_Array big;
  ASSERT_EQ(ZR2CTL_ArrayInit(&big, 10000), 1);
  std::string e(10000, 'q');
  ASSERT_NE(ZR2CTL_ArrayAppend(&big, e.data()), nullptr);
  EXPECT_EQ(static_cast<char*>(ZR2CTL_ArrayGet(&big, 1))[9999], 'q');
  ZR2CTL_ArrayFree(&big);
}

TEST(DialContext, EncodesTheStoredLayout) {
  const Dial_tCtx def;
  const Dial_tCtxBytes b = Dial_EncodeCtx(def);
  // Numbers are little-endian: 0x44, 0xAC, 0, 0 is the sample rate 44100. Five 16-bit notes come
  // first, then the 16-bit focus id, then fields of four bytes.
  const std::uint8_t head[] = {2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0, 0, 0,
                               0x00, 0x00, 0xF0, 0x42,  // 120.0f
                               10, 0, 0, 0, 0x44, 0xAC, 0, 0, 96, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0,
                               0x00, 0x00, 0xC8, 0x41};  // 25.0f
  // Compared first because the memcmp below reads b.size() bytes from head.
  ASSERT_EQ(sizeof head, b.size());
  EXPECT_EQ(std::memcmp(head, b.data(), b.size()), 0);
  EXPECT_EQ(Dial_DecodeCtx(b), def);
  // Only the low 16 bits of the focus id are kept.
  Dial_tCtx c;
  c.focus_id = 0x1234000B;
  EXPECT_EQ(Dial_DecodeCtx(Dial_EncodeCtx(c)).focus_id, 0x000Bu);
}

TEST(DialContext, BadStoredFieldsFallBackToTheirDefaults) {
  const Dial_tCtx def;
  struct Case {
    const char* what;
    // spoil damages one field and kept_default checks that it came back as its default. Both are
    // plain function pointers, so the lambdas in the table cannot capture.
    void (*spoil)(Dial_tCtx&);
    bool (*kept_default)(const Dial_tCtx&);
  } cases[] = {
      {"note past the table", [](Dial_tCtx& c) { c.notes = {1, 15, 0xFFFF, 0xFFFF, 0xFFFF}; },
       [](const Dial_tCtx& c) { return c.notes == Dial_tCtx{}.notes; }},
      {"negative fps", [](Dial_tCtx& c) { c.fps = -1.0f; }, [](const Dial_tCtx& c) { return c.fps == 25.0f; }},
      {"infinite fps", [](Dial_tCtx& c) { c.fps = INFINITY; }, [](const Dial_tCtx& c) { return c.fps == 25.0f; }},
      {"nan tempo", [](Dial_tCtx& c) { c.tempo = NAN; }, [](const Dial_tCtx& c) { return c.tempo == 120.0f; }},
      {"zero tempo", [](Dial_tCtx& c) { c.tempo = 0.0f; }, [](const Dial_tCtx& c) { return c.tempo == 120.0f; }},
      {"zero ticks", [](Dial_tCtx& c) { c.ticks_per_quarter = 0; },
       [](const Dial_tCtx& c) { return c.ticks_per_quarter == 96; }},
      {"zero sample rate", [](Dial_tCtx& c) { c.sample_rate = 0; },
       [](const Dial_tCtx& c) { return c.sample_rate == 44100; }},
      {"denominator 3", [](Dial_tCtx& c) { c.denominator = 3; }, [](const Dial_tCtx& c) { return c.denominator == 4; }},
      {"numerator 65", [](Dial_tCtx& c) { c.numerator = 65; }, [](const Dial_tCtx& c) { return c.numerator == 4; }},
  };
  // The notes are judged as a group: in the first case only 15 is out of range, yet all five
  // return to the default.
  for (const auto& k : cases) {
    Dial_tCtx c;
    // Differs from the default of 1, so the check below can tell a kept field from a record that
    // was reset as a whole.
    c.replace = 0;
    k.spoil(c);
    const Dial_tCtx read = Dial_DecodeCtx(Dial_EncodeCtx(c));
    EXPECT_TRUE(k.kept_default(read)) << k.what;
    EXPECT_EQ(read.replace, 0u) << k.what;  // the good fields stay
  }
  // An fps of 0 and an empty duration are values the dialog itself stores.
  Dial_tCtx c;
  c.fps = 0.0f;
  c.notes = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  // 14 is accepted here and 15 is refused above, which fixes the upper limit of a note.
  c.notes[0] = 14;
  const Dial_tCtx read = Dial_DecodeCtx(Dial_EncodeCtx(c));
  EXPECT_EQ(read.fps, 0.0f);
  EXPECT_EQ(read.notes[0], 14);
  (void)def;
}

}  // namespace
