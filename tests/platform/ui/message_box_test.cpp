#include "platform/ui/message_box_script.h"

#include <gtest/gtest.h>

namespace {

using plat::ui::MsgButtons;
using plat::ui::MsgResult;

TEST(MessageBox, ScriptedAnswersComeInOrderThenTheFirstButton) {
  plat::ui::ScriptMessageBoxAnswers({MsgResult::No, MsgResult::Cancel});
  EXPECT_EQ(plat::ui::MessageBox("one", "Q", MsgButtons::YesNo), MsgResult::No);
  EXPECT_EQ(plat::ui::MessageBox("two", "Q", MsgButtons::OkCancel), MsgResult::Cancel);
  EXPECT_EQ(plat::ui::MessageBox("three", "Q", MsgButtons::RetryCancel), MsgResult::Retry);

  const auto shown = plat::ui::TakeShownMessageBoxes();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "one");
  EXPECT_EQ(shown[2].answer, MsgResult::Retry);
  EXPECT_TRUE(plat::ui::TakeShownMessageBoxes().empty());
}

}  // namespace
