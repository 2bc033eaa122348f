/*
 * Checks the fader table against the conversions between steps and levels, then the crossfade
 * speed factor. The table and conversion tests call free functions, while the crossfade test runs
 * on ModelTest because its input goes through State_Set.
 */
#include "deskora/model/fader_law.h"

#include <gtest/gtest.h>

#include "deskora/model/crossfade.h"
#include "model_fixture.h"

namespace {

TEST(FaderLaw, TableShape) {
  for (int s = 1; s < 128; ++s) ASSERT_LT(FaderLawTable[s - 1], FaderLawTable[s]) << s;
  EXPECT_EQ(FaderLawTable[102], 0);
  EXPECT_EQ(FaderLawTable[25], -300);
  // With entry 25 at -300, the last gap of 5 puts entry 24 at -305, and nineteen gaps of 10 put
  // entry 5 at -495.
  for (int s = 6; s <= 25; ++s) EXPECT_EQ(FaderLawTable[s] - FaderLawTable[s - 1], s == 25 ? 5 : 10) << s;
}

TEST(FaderLaw, StepsAndLevels) {
  const int to_db[][2] = {{0, -960}, {102, 0}, {127, 98}, {128, -960}, {-1, -960}, {255, -960}};
  for (const auto& c : to_db) EXPECT_EQ(Gain_StepToDb(c[0]), c[1]) << c[0];
  const int to_step[][2] = {{-9999, 255}, {-1000, 0}, {-880, 1}, {-881, 0}, {97, 126}, {98, 127}, {5000, 127}, {0, 102}, {-1, 101}};
  for (const auto& c : to_step) EXPECT_EQ(Gain_DbToStep(c[0]), c[1]) << c[0];
  // Holds only while no two steps share a level.
  for (int s = 0; s < 128; ++s) ASSERT_EQ(Gain_DbToStep(Gain_StepToDb(s)), s);
}

using Crossfade = ModelTest;

TEST_F(Crossfade, SpeedFactor) {
  const std::pair<int, double> cases[] = {{64, 1.0}, {7, 0.1}, {6, 0.0001}, {0, 0.0001}, {255, 28.28}, {128, 10.14}, {32, 0.5}};
  for (const auto& [t, f] : cases) {
    State_Set(StateKey::CrossfadeTime, t);
    EXPECT_NEAR(Xfade_GetSpeedFactor(), f, 1e-9) << t;
  }
  State_Set(StateKey::CrossfadeTime, 256 + 64);
  EXPECT_NEAR(Xfade_GetSpeedFactor(), 1.0, 1e-9) << "read as an unsigned byte";
}

}  // namespace
