// The strip layout and its stack on the 84-strip console.

#include <cmath>

#include "deskora/model/system_config.h"
#include "tests/screens/popups/console_screens_fixture.h"

namespace {

// Tests change the console by rewriting strip kinds on the page, where 255 means that the strip
// does not exist.
class StripTest : public ConsoleScreensTest {
 protected:
  static void SetKind(int strip, int kind) { PageObj_Set(kPage, objgroup::kStrips, strip, objfield::kStripKind, kind); }
};

TEST_F(StripTest, LayoutSpacesTheExistingStripsEvenly) {
  Strip_SetLayout(20, 580, 1, 90, 800);
  const StripTable& t = Strip_Table();
  EXPECT_EQ(t.count, 84) << "at most 84";
  EXPECT_EQ(t.travel, 71);
  EXPECT_EQ(t.send_bottom, 580 - 186);
  // 78 strips exist (72..76 and 82 do not): 79 gaps over 800 - 40.
  const double s = 760.0 / 79;
  // The spacing is about 9.62, so strip 0 sits at 27 after rounding. Strip 77 takes place 73 and
  // not 78, because the five missing strips 72 to 76 use up no space.
  EXPECT_EQ(Strip_GetX(0), std::lround(s + 20 - 3));
  EXPECT_EQ(Strip_GetX(71), std::lround(72 * s + 20 - 3));
  EXPECT_EQ(Strip_GetX(77), std::lround(73 * s + 20 - 3));
  EXPECT_EQ(Strip_GetX(72), 0) << "a strip that does not exist keeps its x";
  EXPECT_EQ(Strip_GetX(84), 0);

  // With no strip at all the spacing is 0 and nothing moves.
  const std::vector<int> before = [] {
    // Remembers the positions of the first layout, which the empty layout must leave untouched.
    std::vector<int> xs;
    for (int i = 0; i < 84; ++i) xs.push_back(Strip_GetX(i));
    return xs;
  }();
  for (int i = 0; i < 84; ++i) SetKind(i, 255);
  Strip_SetLayout(50, 300, 0, 84, 600);
  for (int i = 0; i < 84; ++i) ASSERT_EQ(Strip_GetX(i), before[static_cast<std::size_t>(i)]) << i;
  // The call is not ignored as a whole: the caption height still follows the new bottom, 300.
  EXPECT_EQ(Strip_Table().caption_y, 300 - 16);
}

TEST_F(StripTest, NumbersFollowTheConsoleType) {
  struct Case {
    int console_type, strip, number;
  };
  // 0 means the strip carries no number. In type 2 there are two runs: strip 20 is 1 and strip 46
  // is 27 (19 less), while strip 60 is 29 and strip 78 is 47 (31 less).
  const Case cases[] = {{0, 0, 1},  {0, 78, 79}, {0, 1, 0},   {0, 80, 0},  {1, 70, 71}, {1, 72, 0},
                        {2, 20, 1}, {2, 46, 27}, {2, 48, 0},  {2, 60, 29}, {2, 78, 47}, {2, 18, 0},
                        {3, 0, 0}};
  for (const Case& c : cases) {
    SysCfg_Set(29, c.console_type);
    // The layout is made again after the type changes, before the number is read.
    Strip_SetLayout(20, 580, 0, 84, 800);
    EXPECT_EQ(Strip_GetNumber(c.strip), c.number) << c.console_type << " " << c.strip;
  }
}

TEST_F(StripTest, TheLayoutStackKeepsFiveAndPopsBackToTheFirst) {
  // The left edges 10 to 15 tell the six layouts apart. The sixth push goes into the full stack's
  // last place, so 14 is lost.
  for (int i = 0; i < 6; ++i) {
    Strip_SetLayout(10 + i, 500, 0, 84, 800);
    Strip_PushLayout();
  }
  EXPECT_EQ(Strip_Table().top, 5);
  EXPECT_EQ(Strip_Table().stack[4].x0, 15) << "the sixth push overwrote the fifth";
  std::vector<int> popped;
  for (int i = 0; i < 6; ++i) {
    Strip_PopLayout();
    popped.push_back(Strip_Table().x0);
  }
  // Popping gives 15, 13, 12, 11 and 10, and the sixth pop finds the stack empty.
  EXPECT_EQ(popped, (std::vector<int>{15, 13, 12, 11, 10, 10})) << "an empty stack re-applies its first entry";
}
}  // namespace
