#include "deskora/model/midi_mutes.h"
#include "deskora/model/model_startup.h"

#include <gtest/gtest.h>

#include <functional>

#include "deskora/model/last_cfg.h"
#include "deskora/model/operator.h"
#include "deskora/model/page_files.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_file.h"
#include "deskora/model/show_quit.h"
#include "show_fixture.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/show_replacement.h"

namespace {

// LAST.CFG written as the quit writes it.
void WriteLastShow() {
  const fileio::Operation op(fileio::Op::LastShow);
  Files_WriteLastShow();
}

class ModelStartupTest : public ShowModelTest {
 protected:
  // Show SHOW1 on disk with its page file.
  void BuildAShow() {
    PageFile_SetFreeMegabytesForTests(1000);
    Show_NewFromName(GoAnsweringNo(), "SHOW1", "SHOW1");
    PageFile_SetFreeMegabytesForTests(std::nullopt);
    ASSERT_TRUE(std::filesystem::exists(root_ / "FILES12J/SHOW1/SHOW1.PGE"));
  }
};

TEST_F(ModelStartupTest, LastShowNameIsReadAndWrittenUnlessTheStartFileLockHolds) {
  WriteAll(root_ / "FILES12J/LAST.CFG", {'S', 'H', 'O', 'W', '2', '\r', '\n'});
  Files_ReadLastShow();
  EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "SHOW2");

  State_SetName(StateKey::ShowName, 0, "SHOW3");
  Lock_State().bytes[lockstate::kFlags + 1] = 1;
  WriteLastShow();
  EXPECT_EQ(LastCfg_Read(), "SHOW2");
  Lock_State().bytes[lockstate::kFlags + 1] = 0;
  WriteLastShow();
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
              MidiMute_GetName(7) != "07" || MidiMute_IsUsed(79) != 1 || MidiMute_GetState(0) != 255) {
            std::exit(2);
          }
          State_SetName(StateKey::ShowName, 0, c.show);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(LastCfg_Read(), c.last) << c.show;
  }
}

// The show LAST.CFG names cannot be read at the start: a blank show stands in, one notice
// says so, and LAST.CFG keeps naming the show through the state saves and the quit, until
// the operator saves (or loads) a show. Its folder is left as it is.
TEST_F(ModelStartupTest, AStandInShowLeavesLastCfgNamingTheShowItStandsFor) {
  BuildAShow();
  ASSERT_EQ(LastCfg_Read(), "SHOW1");
  std::filesystem::resize_file(root_ / "FILES12J/SHOW1/SHOW1.CFG", 1000);
  const auto page = ReadAll(root_ / "FILES12J/SHOW1/SHOW1.PGE");
  msgbox_seam::Reset();
  Operator_HoldNotices();
  Files_ReadLastShow();
  EXPECT_EQ(Show_LoadFile(ReplaceGo(), State_GetName(StateKey::ShowName, 0), 0), 0);
  EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "CALVOR");
  EXPECT_TRUE(LastCfg_KeepsNaming());
  Show_SaveState(kRootProgram);
  WriteLastShow();
  Operator_ShowHeldNotices();
  const auto told = msgbox_seam::CallsNamed("MsgBox_Ok");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind("MsgBox_Ok Show SHOW1 cannot be opened: its show file SHOW1.CFG cannot be read. A blank "
                          "show, CALVOR, is open in its place; LAST.CFG names SHOW1 until a show is loaded or saved. "
                          "The folder SHOW1 is left as it is",
                          0),
            0u)
      << told[0];
  EXPECT_EQ(LastCfg_Read(), "SHOW1");
  EXPECT_EQ(std::filesystem::file_size(root_ / "FILES12J/SHOW1/SHOW1.CFG"), 1000u);
  EXPECT_EQ(ReadAll(root_ / "FILES12J/SHOW1/SHOW1.PGE"), page);
  Show_SaveAllPages(kRootProgram, 0);
  EXPECT_FALSE(LastCfg_KeepsNaming());
  EXPECT_EQ(LastCfg_Read(), "CALVOR");
}

// A LAST.CFG that names no show is kept aside and told; a missing one is a first start.
TEST_F(ModelStartupTest, ALastCfgNamingNoShowIsKeptAsideAndTold) {
  const std::pair<std::string, std::string> cases[] = {{"", "it is empty"},
                                                       {"../..\n", "its first line is no show name"}};
  for (const auto& [text, why] : cases) {
    SCOPED_TRACE(why);
    std::filesystem::remove(root_ / "FILES12J/LAST.BAD");
    WriteAll(root_ / "FILES12J/LAST.CFG", std::vector<std::uint8_t>(text.begin(), text.end()));
    msgbox_seam::Reset();
    Files_ReadLastShow();
    EXPECT_EQ(State_GetName(StateKey::ShowName, 0), "CALVOR");
    EXPECT_FALSE(LastCfg_NamesOpenedShow());
    EXPECT_FALSE(std::filesystem::exists(root_ / "FILES12J/LAST.CFG"));
    EXPECT_EQ(ReadAll(root_ / "FILES12J/LAST.BAD").size(), text.size());
    EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"),
              std::vector<std::string>{"MsgBox_Ok LAST.CFG names no show (" + why +
                                       "): it is kept as LAST.BAD, and show CALVOR is opened in its place"});
  }
  msgbox_seam::Reset();
  Files_ReadLastShow();
  EXPECT_TRUE(msgbox_seam::CallsNamed("MsgBox_Ok").empty());
}

TEST_F(ModelStartupTest, OutOfMemoryShowsTheMessageAndEndsWithCodeOne) {
  EXPECT_EXIT(Fatal_OutOfMemory(), ::testing::ExitedWithCode(1), "Memory Allocation Error");
}

// Every large allocation of the model that finds no memory ends through the message.
TEST_F(ModelStartupTest, AFailedLargeAllocationIsReported) {
  BuildAShow();
  const struct {
    const char* what;
    std::function<void()> allocate;
  } cases[] = {
      {"page records at start", [] {
         PageBuf_Free();
         Model_Startup();
       }},
      {"effect blocks", [] {
         State_SetAt(StateKey::BoardTable, 0, 0, 0, 7);
         PageBuf_Allocate();
       }},
      {"the show's record", [] { Show_LoadState(2); }},
      {"a page file's staging", [] { PageFile_Load(1, 2, "SHOW1", "SHOW1"); }},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          Model_SetAllocationHookForTests([](std::size_t) { return false; });
          c.allocate();
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), "Memory Allocation Error")
        << c.what;
  }
}

}  // namespace
