// Pictures of the fader form, saved beside the test program (faders_*.png), with probes of
// the pixels that carry meaning.
#include "tests/tools/faders/faders_fixture.h"

namespace {

using namespace fadertest;

// Saves pictures of the form at rest, during a test and under the binding message, and compares
// cells with the records they are drawn from. The tests share the fixture's form, clock and fake
// surface.
TEST_F(FadersTest, PictureAtStartAndDuringATest) {
  Save("start");
  EXPECT_EQ(Cell(0, 0), kUntestedColour);
  EXPECT_EQ(Cell(79, 127), kUntestedColour);
  EXPECT_EQ(Pixel(Form1->IGrid, {1, 1}), kUntestedColour);

  BindFake();
  fakedesk::S().offsets[3] = 4;
  ASSERT_TRUE(Start(80, "8"));
  for (int i = 0; i < 4; ++i) plat::ui::AdvanceTime(1000);
  Save("during");
  auto& rec = FaderRecords();
  int checked = 0;
  for (int p = 0; p < kPositions; ++p) {
    // p ^ 1 is the other position of the cell, such as 21 for 20; its failure would colour both.
    if (rec[0].Result(p) == kPassed && rec[0].Result(p ^ 1) != kFailed) {
      EXPECT_EQ(Cell(0, p / 2), kPassedColour) << p;
      ++checked;
    }
    if (rec[3].Result(p) == kFailed) {
      EXPECT_EQ(Cell(3, p / 2), kFailedColour) << p;
    }
  }
  EXPECT_EQ(checked, 3);  // three ticks evaluated
  EXPECT_EQ(Form1->tbar->position(), 50);
  EXPECT_FALSE(Form1->percent_labels[0]->visible());
}

TEST_F(FadersTest, PictureOfTheBindingMessage) {
  // Queued before the click, because the box is modal and the script has to close it.
  plat::ui::PushModalScript([](plat::ui::ModalContext& box) {
    Save("binding");
    box.End(static_cast<int>(plat::ui::MsgResult::Ok));
  });
  Form1->confirmbtnClick();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"desk.dll not found"});
  EXPECT_EQ(plat::ui::PendingModalScripts(), 0u);
}

}  // namespace
