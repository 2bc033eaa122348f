/*
 * Checks the lock's flags and how flags 1 and 2, together with the start-file name, decide whether
 * the current show counts as locked.
 */
#include "deskora/model/lock.h"

#include <gtest/gtest.h>

#include <cstring>

#include "model_fixture.h"

namespace {

using Lock = ModelTest;

TEST_F(Lock, FlagsAndTheStartFile) {
  EXPECT_EQ(Lock_GetFlag(0), 0);
  Lock_State().bytes[0] = 1;
  EXPECT_EQ(Lock_GetFlag(0), 1);
  // Indexes outside the flags answer 0.
  EXPECT_EQ(Lock_GetFlag(3), 0);
  EXPECT_EQ(Lock_GetFlag(-1), 0);
  EXPECT_EQ(Lock_IsCurrentShowLocked(), 0);

  State_SetName(StateKey::ShowName, 0, "Concert");
  std::memcpy(Lock_State().bytes.data() + lockstate::kStartFile, "CONCERT", 7);
  EXPECT_EQ(Lock_IsCurrentShowLocked(), 0) << "flag 1 clear";
  Lock_State().bytes[1] = 1;
  EXPECT_EQ(Lock_IsCurrentShowLocked(), 1) << "names compare without regard to case";
  State_SetName(StateKey::ShowName, 0, "OTHER");
  EXPECT_EQ(Lock_IsCurrentShowLocked(), 0);
  // Flag 2 locks whatever show is loaded, even though OTHER does not match the start file.
  Lock_State().bytes[2] = 1;
  EXPECT_EQ(Lock_IsCurrentShowLocked(), 1);

  // A start-file name that fills its field has no terminator: the compare stays inside it.
  std::memset(Lock_State().bytes.data() + lockstate::kStartFile, 'A', 20);
  // Cleared so that the answer depends on the name compare again.
  Lock_State().bytes[2] = 0;
  EXPECT_EQ(Lock_IsCurrentShowLocked(), 0);
}

}  // namespace
