/*
 * Checks how the parameter primitives clamp a value, store it into raw bytes and return what is
 * then held. The byte form runs from a table, each row starting with a fresh byte. The wider forms
 * run as one sequence on a shared four-byte buffer, so many expectations rest on what earlier
 * lines stored and the order matters.
 */
#include "deskora/model/param.h"

#include <gtest/gtest.h>

#include "deskora/model/le_bytes.h"

namespace {

struct ByteCase {
  const char* name;
  AccessMode mode;
  int value;
  // A mask of 0 means the whole byte is the value; otherwise only the mask's bits may change, as
  // 0x81 with mask 0x04 set gives 0x85.
  uint8_t before, mask, max;
  int answer;
  uint8_t after;
};

TEST(Param, ByteClampsAndMasks) {
  const ByteCase cases[] = {
      {"plain set clamps to max", AccessMode::Set, 300, 0, 0, 127, 127, 127},
      {"plain set clamps negatives to 0", AccessMode::Init, -5, 9, 0, 127, 0, 0},
      {"get stores nothing", AccessMode::Get, 50, 9, 0, 127, 9, 9},
      {"mask set keeps other bits", AccessMode::Set, 1, 0x81, 0x04, 1, 1, 0x85},
      {"mask clear keeps other bits", AccessMode::Set, 0, 0x87, 0x04, 1, 0, 0x83},
      {"mask value above max still sets", AccessMode::Set, 9, 0, 0x02, 1, 1, 0x02},
      {"negative value clamps to 0 and clears", AccessMode::Set, -1, 0x02, 0x02, 1, 0, 0},
      {"several mask bits answer 1 only when all set", AccessMode::Get, 0, 0x01, 0x03, 1, 0, 0x01},
  };
  for (const ByteCase& c : cases) {
    uint8_t b = c.before;
    EXPECT_EQ(Param_Byte(c.mode, c.value, &b, c.mask, c.max), c.answer) << c.name;
    EXPECT_EQ(b, c.after) << c.name;
  }
}

TEST(Param, WordPrimitives) {
  uint8_t w[4] = {};

  dk::StoreI16(w, 2000);
  EXPECT_EQ(Param_Short(AccessMode::Get, 0, w, 1058), 1058) << "a get lowers a stored value above max";
  EXPECT_EQ(dk::LoadI16(w), 1058);
  EXPECT_EQ(Param_Short(AccessMode::Set, -5000, w, 1058), -5000) << "no lower bound";
  EXPECT_EQ(Param_Short(AccessMode::Set, 70000, w, 1058), 1058) << "a wide sum never wraps";
  // Below the 16-bit range the value saturates at -32768 instead of wrapping.
  EXPECT_EQ(Param_Short(AccessMode::Set, -70000, w, 1058), -32768);

  dk::StoreU16(w, 0x8005);
  EXPECT_EQ(Param_Level(AccessMode::Set, 500, w, 400), 400);
  EXPECT_EQ(dk::LoadU16(w), 0x8000 | 400) << "bit 15 kept";
  EXPECT_EQ(Param_Level(AccessMode::Get, 3, w, 400), 400);
  EXPECT_EQ(Param_Flag15(AccessMode::Set, 0, w), 0);
  EXPECT_EQ(dk::LoadU16(w), 400);
  // Any nonzero value counts as 1, and the level of 400 in the low bits survives, as the next get
  // shows.
  EXPECT_EQ(Param_Flag15(AccessMode::Init, 7, w), 1);
  EXPECT_EQ(Param_Level(AccessMode::Get, 0, w, 400), 400);

  EXPECT_EQ(Param_Long(AccessMode::Set, 123456789, w, -1), 123456789) << "max -1: no upper bound";
  EXPECT_EQ(Param_Long(AccessMode::Set, -3, w, -1), 0);
  EXPECT_EQ(Param_Long(AccessMode::Set, 20000, w, 9999), 9999);

  // All four bytes are stored, as the next line reads back, but the answer carries only the low
  // half.
  EXPECT_EQ(Param_Int(AccessMode::Set, 0x12345, w, 0x7FFFFFFF), 0x2345) << "low 16 bits";
  EXPECT_EQ(dk::LoadU32(w), 0x12345u);
  EXPECT_EQ(Param_Int(AccessMode::Set, 9000, w, 480), 480);

  uint8_t b = 0x80;
  // 200 is clamped to 95 (0x5F) before it is merged with the kept bit 7, giving 0xDF.
  EXPECT_EQ(Param_MaskedValue(AccessMode::Set, 200, &b, 0x7F, 95), 95);
  EXPECT_EQ(b, 0x80 | 95);
  EXPECT_EQ(Param_MaskedValue(AccessMode::Get, 3, &b, 0x7F, 95), 95);
}

}  // namespace
