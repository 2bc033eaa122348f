/*
 * Checks message boxes with no user present: answers are queued beforehand or a modal script acts
 * while the box stands, and the record of shown boxes is read afterwards. Queue, quit state and
 * record outlive a single call, so the tests that touch them use them up or reset them before
 * ending. The word-breaking test shows no box and works on measured text alone.
 */
#include "platform/ui/message_box_script.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/canvas.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/test_hooks.h"

namespace {

using plat::ui::MsgButtons;
using plat::ui::MsgResult;

TEST(MessageBox, ScriptedAnswersComeInOrderThenTheFirstButton) {
  plat::ui::ScriptMessageBoxAnswers({MsgResult::No, MsgResult::Cancel});
  EXPECT_EQ(plat::ui::MessageBox("one", "Q", MsgButtons::YesNo), MsgResult::No);
  EXPECT_EQ(plat::ui::MessageBox("two", "Q", MsgButtons::OkCancel), MsgResult::Cancel);
  // Both queued answers are used up, so the box gives its first button.
  EXPECT_EQ(plat::ui::MessageBox("three", "Q", MsgButtons::RetryCancel), MsgResult::Retry);

  const auto shown = plat::ui::TakeShownMessageBoxes();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "one");
  EXPECT_EQ(shown[2].answer, MsgResult::Retry);
  // Taking the record also empties it.
  EXPECT_TRUE(plat::ui::TakeShownMessageBoxes().empty());
}

// A box that a quit ends, standing or asked once the quit is pending (even with nobody to
// ask), answers the way that changes nothing: Cancel, else No; OK alone, OK. It takes no
// queued answer meanwhile.
TEST(MessageBox, AQuitAnswersCancelElseNo) {
  struct Case {
    MsgButtons buttons;
    MsgResult answer;
  };
  for (const Case c : {Case{MsgButtons::YesNo, MsgResult::No}, Case{MsgButtons::YesNoCancel, MsgResult::Cancel},
                       Case{MsgButtons::OkCancel, MsgResult::Cancel}, Case{MsgButtons::RetryCancel, MsgResult::Cancel},
                       Case{MsgButtons::Ok, MsgResult::Ok}}) {
    // The script runs inside the "standing" box and raises the quit, which stays pending for the
    // "asked" one.
    plat::ui::PushModalScript([](plat::ui::ModalContext&) { plat::ui::CancelModalLoops(true); });
    EXPECT_EQ(plat::ui::MessageBox("standing", "Q", c.buttons), c.answer);
    // Retry is none of the expected answers, so a box that took it from the queue would fail the
    // next check.
    plat::ui::ScriptMessageBoxAnswers({MsgResult::Retry});
    EXPECT_EQ(plat::ui::MessageBox("asked", "Q", c.buttons), c.answer);
    EXPECT_EQ(plat::ui::PendingModalScripts(), 0u);
    // The quit has to be lifted here, or "after" and the next case's first box would meet it still
    // pending.
    plat::ui::CancelModalLoops(false);
    EXPECT_EQ(plat::ui::MessageBox("after", "Q", MsgButtons::RetryCancel), MsgResult::Retry);
  }
  for (const auto& box : plat::ui::TakeShownMessageBoxes()) {
    if (box.text != "after") {
      EXPECT_NE(box.answer, MsgResult::Yes) << box.text;
    }
  }
}

// A path wider than the box's line is broken after its separators (between characters
// where a piece has none), onto lines that each fit; nothing else of the text changes.
TEST(MessageBox, AWordWiderThanTheLineBreaksAfterItsSeparators) {
  const plat::gfx::Font font = plat::ui::DefaultControlFont();
  // A canvas needs an image to stand on; one pixel is enough, since text is only measured.
  plat::gfx::Image scratch(1, 1);
  plat::gfx::Canvas measure(scratch);
  measure.SetFont(font);
  const std::string path = "/home/operator/consoles/front-of-house/DESKORA/FILES12J/LAST.CFG";
  const std::string text = "File read error :\n" + path;
  // At a third of its width the path needs at least three lines, four with the heading.
  const int width = measure.TextWidth(path) / 3;
  const std::string broken = plat::ui::BreakWideWords(font, text, width);
  std::vector<std::string> lines;
  std::istringstream in(broken);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "File read error :");
  std::string joined;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_LE(measure.TextWidth(lines[i]), width) << lines[i];
    // The last piece ends with the file name, so only the earlier ones must end in a separator.
    if (i + 1 < lines.size()) {
      EXPECT_EQ(lines[i].back(), '/') << lines[i];
    }
    joined += lines[i];
  }
  EXPECT_EQ(joined, path);

  // No single word is too wide, so the text returns unchanged and its spaces do not become line
  // ends.
  EXPECT_EQ(plat::ui::BreakWideWords(font, "Boot on new CALVOR show ?", 100), "Boot on new CALVOR show ?");
  const std::string word(40, 'W');
  // Forty letters without a separator at half their width must be cut between characters.
  const std::string split = plat::ui::BreakWideWords(font, "a " + word, measure.TextWidth(word) / 2);
  EXPECT_EQ(split.substr(0, 2), "a ");
  EXPECT_NE(split.find('\n'), std::string::npos);
  std::string letters;
  // Skips "a " and drops the inserted line ends; the forty letters must remain.
  for (char c : split.substr(2))
    if (c != '\n') letters += c;
  EXPECT_EQ(letters, word);
}

}  // namespace
