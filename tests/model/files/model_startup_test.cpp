#include "deskora/model/model_startup.h"

#include <gtest/gtest.h>

#include "deskora/model/last_cfg.h"
#include "show_fixture.h"

namespace {

class ModelStartupTest : public ShowModelTest {};

TEST_F(ModelStartupTest, LastShowNameIsReadAndWrittenUnlessTheStartFileLockHolds) {
  WriteAll(root_ / "FILES12J/LAST.CFG", {'S', 'H', 'O', 'W', '2', '\r', '\n'});
  Files_ReadLastShow();
  EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "SHOW2");

  State_SetName(StateKey::ShowName, 0, "SHOW3");
  Lock_State().bytes[lockstate::kFlags + 1] = 1;
  Files_WriteLastShow();
  EXPECT_EQ(LastCfg_Read(), "SHOW2");
  Lock_State().bytes[lockstate::kFlags + 1] = 0;
  Files_WriteLastShow();
  EXPECT_EQ(LastCfg_Read(), "SHOW3");
}

TEST_F(ModelStartupTest, StartupReadsTheLastShowAndExitWritesIt) {
  WriteAll(root_ / "FILES12J/LAST.CFG", {'S', 'H', 'O', 'W', '2', '\n'});
  // In a child, so that the exit hook runs for real.
  EXPECT_EXIT(
      {
        PageBuf_Free();
        Model_Startup();
        if (State_GetName(StateKey::ShowName, 0) != "SHOW2" || PageBuf_Get(0) == nullptr ||
            pending_show::CallsNamed("MidiMute_Init").size() != 1) {
          std::exit(2);
        }
        State_SetName(StateKey::ShowName, 0, "SHOW9");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(LastCfg_Read(), "SHOW9");
}

TEST_F(ModelStartupTest, OutOfMemoryShowsTheMessageAndEndsWithCodeOne) {
  EXPECT_EXIT(Fatal_OutOfMemory(), ::testing::ExitedWithCode(1), "Memory Allocation Error");
}

}  // namespace
