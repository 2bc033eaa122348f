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
  std::filesystem::create_directories(root_ / "FILES12J/SHOW9");
  WriteAll(root_ / "FILES12J/SHOW9/SHOW9.CFG", {1});
  // In a child, so that the exit hook runs for real. A show without its file (never saved)
  // leaves LAST.CFG as it was.
  const struct {
    const char* show;
    const char* last;
  } cases[] = {{"SHOW8", "SHOW2"}, {"SHOW9", "SHOW9"}};
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          PageBuf_Free();
          Model_Startup();
          if (State_GetName(StateKey::ShowName, 0) != "SHOW2" || PageBuf_Get(0) == nullptr ||
              pending_show::CallsNamed("MidiMute_Init").size() != 1) {
            std::exit(2);
          }
          State_SetName(StateKey::ShowName, 0, c.show);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(LastCfg_Read(), c.last) << c.show;
  }
}

TEST_F(ModelStartupTest, OutOfMemoryShowsTheMessageAndEndsWithCodeOne) {
  EXPECT_EXIT(Fatal_OutOfMemory(), ::testing::ExitedWithCode(1), "Memory Allocation Error");
}

}  // namespace
