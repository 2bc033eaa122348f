// The model's questions answered by the scripted operator alone: this program links no
// message box, so each answer is the operator's own.
#include "deskora/model/operator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/scripted_operator.h"

namespace {

class ScriptedOperator : public ::testing::Test {
 protected:
  void SetUp() override { msgbox_seam::Reset(); }
  void TearDown() override { msgbox_seam::Reset(); }
};

TEST_F(ScriptedOperator, AnswersInOrderAsTheBoxesButtonsWould) {
  // Answers a box's buttons do not give close it: 0.
  msgbox_seam::QueueAnswers({0, 1, 7, 2, 3, 4, 0, 9, 1});
  EXPECT_EQ(Operator_Ok("Ok closed", 3), 0);
  EXPECT_EQ(Operator_Ok("Ok", 3), 1);
  EXPECT_EQ(Operator_OkCancel("Closed", 1), 0);
  EXPECT_EQ(Operator_SaveAll("Yes", 1), 2);
  EXPECT_EQ(Operator_SaveAll("No", 1), 3);
  EXPECT_EQ(Operator_SaveAll("No all", 1), 4);
  EXPECT_EQ(Operator_SaveAll("Cancel", 1), 0);
  EXPECT_EQ(Operator_SaveAll("Closed", 1), 0);
  EXPECT_EQ(Operator_ListOkCancel({"A", "B"}, 1), 1);
  EXPECT_EQ(msgbox_seam::PendingAnswers(), 0u);
  // Without an answer: the default button, OK or "Yes all".
  EXPECT_EQ(Operator_OkCancel("Default", 1), 1);
  EXPECT_EQ(Operator_SaveAll("Default", 1), 1);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(),
            (std::vector<std::string>{"Ok closed", "Ok", "Closed", "Yes", "No", "No all", "Cancel", "Closed", "A\nB",
                                      "Default", "Default"}));
}

// The start's notices wait until the console runs, then come in their order, each once;
// a notice with none held is shown at once.
TEST_F(ScriptedOperator, HeldNoticesComeInOrderWhenShown) {
  Operator_HoldNotices();
  EXPECT_TRUE(Operator_NoticesHeld());
  Operator_Notice("recovered", 2);
  // A plain message before the console runs waits as well.
  EXPECT_EQ(Operator_Ok("File write error", 3), 1);
  Operator_Notice("lock lost", 0);
  EXPECT_TRUE(msgbox_seam::TakeAskedTexts().empty());
  Operator_ShowHeldNotices();
  EXPECT_FALSE(Operator_NoticesHeld());
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), (std::vector<std::string>{"recovered", "File write error", "lock lost"}));
  Operator_ShowHeldNotices();
  Operator_Notice("at once", 2);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"at once"});
}

// A box runs main-loop passes, which show the held notices again: the next notice waits for
// the box before it (the boxes share one form), and so does one given meanwhile.
TEST_F(ScriptedOperator, HeldNoticesStandOneAfterTheOther) {
  static std::vector<std::string> shown;
  static int depth = 0, deepest = 0;
  shown.clear();
  depth = deepest = 0;
  OperatorBoxes boxes = *Operator_Boxes();
  boxes.ok = [](const std::string& text, int) {
    deepest = std::max(deepest, ++depth);
    shown.push_back(text);
    Operator_ShowHeldNotices();  // a pass behind the box
    if (text == "settings") Operator_Notice("meanwhile", 0);
    --depth;
    return 1;
  };
  const OperatorBoxes* before = Operator_Boxes();
  Operator_SetBoxes(&boxes);
  Operator_HoldNotices();
  Operator_Notice("settings", 0);
  Operator_Notice("access words", 0);
  Operator_ShowHeldNotices();
  Operator_SetBoxes(before);
  EXPECT_EQ(shown, (std::vector<std::string>{"settings", "access words", "meanwhile"}));
  EXPECT_EQ(deepest, 1);
}

}  // namespace
