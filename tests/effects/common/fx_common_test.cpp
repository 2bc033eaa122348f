/*
 * Checks with exact equality, in cases that share no state, the helpers common to the effects:
 * little-endian words in byte blocks, type ids built from four words, flushing of tiny floats, the
 * delta encoder, and clamps that settle NaN and extremes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plugins/common/fx_bytes.h"
#include "plugins/common/fx_dsp_math.h"

namespace {

TEST(FxBytes, WordsAreLittleEndian) {
  fx::Bytes<8> b;
  b.SetU32(0, 0x11223344u);
  b.SetF32(4, 1.0f);
  EXPECT_EQ(b.b[0], 0x44);
  EXPECT_EQ(b.b[3], 0x11);
  EXPECT_EQ(b.b[7], 0x3F);  // 1.0f is 0x3F800000
  EXPECT_EQ(b.b[6], 0x80);
  EXPECT_EQ(b.U32(0), 0x11223344u);
  EXPECT_EQ(b.F32(4), 1.0f);
}

TEST(FxBytes, TypeIdFromWordsStoresEachWordLittleEndian) {
  const auto id = fx::TypeIdFromWords(0x575AD2BC, 0x4A85B03B, 0x1717EA8D, 0x67540161);
  EXPECT_EQ(id.bytes[0], 0xBC);
  EXPECT_EQ(id.bytes[3], 0x57);
  EXPECT_EQ(id.bytes[4], 0x3B);
  EXPECT_EQ(id.bytes[15], 0x67);
  EXPECT_EQ(fx::TypeIdWordsText(id), "575AD2BC 4A85B03B 1717EA8D 67540161");
}

TEST(FlushDenormal, FlushesBelowOneE30Only) {
  EXPECT_EQ(FXPLUG_FlushDenormal(1e-31f), 0.0f);
  EXPECT_EQ(FXPLUG_FlushDenormal(-1e-31f), 0.0f);
  // The threshold itself passes unchanged; only smaller magnitudes become zero.
  EXPECT_EQ(FXPLUG_FlushDenormal(1e-30f), 1e-30f);
  EXPECT_EQ(FXPLUG_FlushDenormal(-0.5f), -0.5f);
}

TEST(EncodeDelta, RecordsChangedWordsInOrder) {
  fx::Bytes<16> a, b;
  std::uint8_t out[16];
  EXPECT_EQ(FXPLUG_EncodeDelta(a.data(), b.data(), out, 4), -1);  // under 8 bytes
  EXPECT_EQ(FXPLUG_EncodeDelta(a.data(), b.data(), out, 16), 0);
  a.SetU32(4, 0xAABBCCDDu);
  a.SetU32(12, 7u);
  // Two records need 12 bytes: they fit a 16-byte buffer.
  ASSERT_EQ(FXPLUG_EncodeDelta(a.data(), b.data(), out, 16), 12);
  // A record is a two-byte offset, low byte first, then the four-byte word, so the second one
  // starts at out[6] and its word at out[8].
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(fx::LoadU32(out + 2), 0xAABBCCDDu);
  EXPECT_EQ(out[6], 12);
  EXPECT_EQ(fx::LoadU32(out + 8), 7u);
  // A third changed word no longer fits: the caller sends the whole block.
  a.SetU32(0, 1u);
  // Three records would take 3 * 6 = 18 bytes of the 16 given.
  EXPECT_EQ(FXPLUG_EncodeDelta(a.data(), b.data(), out, 16), -1);
}

TEST(ComputingCopy, ClampAndTruncHandleNaNAndExtremes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The last argument is the answer for NaN, which compares false with both ends.
  EXPECT_EQ(fx::Clamp(nan, -1.0f, 1.0f, 0.25f), 0.25f);
  EXPECT_EQ(fx::Clamp(5.0f, -1.0f, 1.0f, 0.0f), 1.0f);
  EXPECT_EQ(fx::Clamp(-5.0f, -1.0f, 1.0f, 0.0f), -1.0f);
  EXPECT_EQ(fx::ClampTop(-500.0f, 18.0f, 0.0f), -500.0f);
  EXPECT_EQ(fx::TruncToI32(std::nan("")), 0);
  EXPECT_EQ(fx::TruncToI32(1e300), 2147483647);
  // Written as a subtraction because 2147483648 alone does not fit an int.
  EXPECT_EQ(fx::TruncToI32(-1e300), -2147483647 - 1);
  EXPECT_EQ(fx::TruncToI32(-1919.99), -1919);
}

}  // namespace
