// The model's questions answered by the scripted operator alone: this program links no
// message box, so each answer is the operator's own.
#include "deskora/model/operator.h"

#include <gtest/gtest.h>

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
  Operator_Notice("lock lost", 0);
  EXPECT_TRUE(msgbox_seam::TakeAskedTexts().empty());
  Operator_ShowHeldNotices();
  EXPECT_FALSE(Operator_NoticesHeld());
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), (std::vector<std::string>{"recovered", "lock lost"}));
  Operator_ShowHeldNotices();
  Operator_Notice("at once", 2);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"at once"});
}

}  // namespace
