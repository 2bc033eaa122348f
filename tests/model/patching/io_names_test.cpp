// The six texts and the grid code of every kind of patch point.
#include "deskora/model/io_names.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "deskora/model/console_state.h"
#include "deskora/model/show_config.h"
#include "tests/model/model_fixture.h"

namespace {

using Texts = std::array<std::string, 6>;

// Boards: engine 0 slot 0 PW8, slot 1 GN8; engine 1 slot 1 JQ8 and slot 2 KX8; engine 2
// (Core1) slot 0 RK8; engine 5 (Core4) slot 1 KX8. Units named as a new show names them.
class IoNames : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    const char* units[] = {"LOCAL", "DISTANT", "CORE1", "CORE2", "CORE3", "CORE4"};
    for (int e = 0; e < 6; ++e) ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::UnitNames, e, 0, units[e]);
    // Each row is slot, engine, board kind: {2, 1, 5} puts a KX8 in slot 2 of engine 1.
    const int boards[][3] = {{0, 0, 1}, {1, 0, 2}, {1, 1, 4}, {2, 1, 5}, {0, 2, 7}, {1, 5, 5}};
    for (const auto& b : boards) State_SetAt(StateKey::BoardTable, b[0], b[1], 0, b[2]);
    // The style can only be toggled, so it is read first; a blind toggle could leave the wrong
    // style on.
    if (IoName_GetNumberStyle() != 0) IoName_ToggleNumberStyle();
  }
  void TearDown() override {
    // The number style outlives a test body, so one that stops between its two toggles would
    // otherwise pass plain numbers on to the next test.
    if (IoName_GetNumberStyle() != 0) IoName_ToggleNumberStyle();
    ModelTest::TearDown();
  }
  static Texts All(int group, int index) {
    Texts t;
    for (int w = 0; w < 6; ++w) t[static_cast<std::size_t>(w)] = IoName_PatchPointText(group, index, w);
    return t;
  }
};

TEST_F(IoNames, SixTextsOfEveryPatchPoint) {
  // An index holds slot and channel, eight channels to a slot: 11 is slot 1, channel 4, hence B4,
  // and 17 is slot 2, channel 2, hence C2.
  const struct {
    const char* name;
    int group, index;
    Texts texts;
  } cases[] = {
      {"local analog output", 0, 11, {"LOCAL", "GN8", "LOCAL B4", "Analog output", "Local", "LOCAL"}},
      {"distant output when the local slot is empty", 0, 17,
       {"DISTANT", "KX8", "DISTANT C2", "Qolt output", "Distant", "DISTANT"}},
      {"kavi output without a board", 0, 30, {"No", "Board", "Kavi D7", "No output board", "No", "Kavi"}},
      {"local analog input", 4, 3, {"LOCAL", "PW8", "LOCAL A4", "Analog input", "Local", "LOCAL"}},
      {"an output board is no input board", 4, 9, {"No", "Board", "Kavi B2", "No input board", "No", "Kavi"}},
      {"line output", 1, 4, {"Local", "LO", "Dsp 05", "Line output", "Local", "Line output"}},
      {"line input", 5, 0, {"Local", "LI", "Dsp 01", "Line input", "Local", "Line input"}},
      {"dio output", 2, 9, {"", "ES", "DioCh 10", "Es output", "", "Es output"}},
      {"dio input", 6, 63, {"", "ES", "DioCh 64", "Es input", "", "Es input"}},
      {"core input", 56, 0, {"CORE1", "RK8", "CORE1 A1", "RK-8 Processed", "Core1", "CORE1"}},
      {"core output", 63, 9, {"CORE4", "KX8", "CORE4 B2", "Qolt output", "Core4", "CORE4"}},
      {"core output without a board", 59, 0, {"No", "Board", "CORE2 A1", "No output board", "No", "CORE2"}},
      {"not a channel group", 3, 0, {"", "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(All(c.group, c.index), c.texts);
    // The last call made by All asked for text 5, so finding text 2 here shows that a call keeps
    // the whole set and not just the text it returns.
    EXPECT_EQ(IoName_Text(2), c.texts[2]) << "kept until the next call";
  }
  // Valid text numbers run from 0 to 5; the ones just outside give an empty string.
  EXPECT_EQ(IoName_PatchPointText(0, 11, 6), "");
  EXPECT_EQ(IoName_PatchPointText(0, 11, -1), "");

  IoName_ToggleNumberStyle();
  // The plain style counts channels from 1 across all slots, so index 11 reads 12.
  EXPECT_EQ(IoName_Number(11), "12");
  EXPECT_EQ(All(0, 11)[2], "LOCAL 12");
  // Slot 1 is emptied on both engine 0 and engine 1, because an empty local slot hands the lookup
  // to the distant one, as index 17 shows above.
  State_SetAt(StateKey::BoardTable, 1, 0, 0, 0);
  State_SetAt(StateKey::BoardTable, 1, 1, 0, 0);
  EXPECT_EQ(All(0, 11), (Texts{"No", "Board", "Kavi 12", "No output board", "No", "Kavi"}));
  IoName_ToggleNumberStyle();
  EXPECT_EQ(IoName_Number(11), "B4");
}

TEST_F(IoNames, BoardKindsEngineNamesAndGridCodes) {
  // The arguments are channel index and engine: index 11 falls in slot 1 of engine 0, which holds
  // the GN8, kind 2.
  EXPECT_EQ(IoName_OutputBoardKind(11, 0), 2);
  EXPECT_EQ(IoName_OutputBoardKind(3, 0), 0) << "a PW8 takes no output";
  EXPECT_EQ(IoName_InputBoardKind(3, 0), 1);
  EXPECT_EQ(IoName_InputBoardKind(0, 2), 7);
  EXPECT_EQ(IoName_OutputBoardKind(8, 5), 5);
  // The engine name is fixed text, while the label is the unit name stored in the show by SetUp;
  // both are empty outside engines 0 to 5.
  EXPECT_EQ(IoName_EngineName(3), "Core2");
  EXPECT_EQ(IoName_EngineName(6), "");
  EXPECT_EQ(IoName_EngineLabel(1), "DISTANT");
  EXPECT_EQ(IoName_EngineLabel(-1), "");

  // The board kind is passed in directly, so the boards placed by SetUp play no part. The group
  // decides how it is read: kind 1 gives 21 in group 0 but 22 in group 4, while both line groups
  // give 65.
  const struct {
    int group, board, code;
  } codes[] = {{0, 1, 21},  {0, 2, 180}, {0, 3, 22}, {0, 0, 22}, {4, 0, 21}, {4, 1, 22}, {1, 0, 65},
               {5, 1, 65},  {56, 0, 31}, {56, 1, 22}, {63, 1, 31}, {62, 1, 22}, {2, 0, 22}, {6, 0, 22}};
  for (const auto& c : codes) EXPECT_EQ(IoName_PatchPointCode(c.group, c.board), c.code) << c.group << " " << c.board;
}

}  // namespace
