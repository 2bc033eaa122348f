// The paste tried as an operator would: the surface's copy key, its strip keys, a click on
// PASTE, every check read back from the model.
#include "tests/screens/copy_paste/copy_paste_fixture.h"

#include "deskora/engine/desk_input.h"
#include "deskora/engine/desk_output.h"
#include "platform/sys/clock.h"
#include "tests/engine/desk/surface_rig.h"

namespace {

// Sends key presses from the emulated surface through the input event into the screen step, then
// reads the result from the page, the paste marks and the lamp state. The source strip is selected
// and named before the copy key goes down, and the paste screen must be current before strip keys
// count as destinations.
class PasteOperator : public CopyPasteTest {};

TEST_F(PasteOperator, CopyKeyStripKeysAndPaste) {
  plat::sys::VirtualClock clock;
  plat::sys::ScopedTime time{clock};
  desk_test::SurfaceRig rig;
  ASSERT_TRUE(rig.Connect());
  Screen_Request(kScreenMix);
  Run(2);
  Sel_SetStrip(3, 1);
  Page_SetText(kPage, PageSection::Strips, 3, PageField::ShortName, 0, 0, "KICK");
  Page_Set(kPage, PageSection::IoChannels, 3, PageField::Gain, 0, 0, 33);
  SetOptions(1, {copyflag::kNames});
  // One turn of the main loop: the surface is pumped, its event becomes the input event, the
  // screen runs once, and the event is cleared so that the next turn does not act on it again.
  const auto pass = [&] {
    clock.Advance(std::chrono::milliseconds(200));
    rig.surface().Pump();
    const InputEvent e = rig.Events();
    InputEvent_Set(e.code, e.value1, e.value2);
    Screen_Run();
    InputEvent_Clear();
  };
  // Press and release each get a pass of their own, so neither edge is lost.
  const auto press = [&](auto key) {
    key(true);
    pass();
    key(false);
    pass();
  };
  press([&](bool down) { rig.surface().FunctionKey(3, down); });
  Run(1);
  ASSERT_TRUE(Screen_IsCurrent(kScreenPaste));
  for (int strip : {5, 6}) press([&](bool down) { rig.surface().Key(strip, down); });
  EXPECT_TRUE(Selected(5));
  EXPECT_TRUE(Selected(6));
  EXPECT_FALSE(Selected(7));
  // The marked strips' fader lamps show the marks.
  EXPECT_EQ(Desk_OutputState().custom_leds_on, 1);
  EXPECT_EQ(Desk_OutputState().custom_leds[5], 1);
  EXPECT_EQ(Desk_OutputState().custom_leds[7], 0);
  Click(540, 572);
  Run(2);
  EXPECT_TRUE(Screen_IsCurrent(kScreenMix));
  for (int s : {5, 6}) EXPECT_EQ(Page_GetText(kPage, PageSection::Strips, s, PageField::ShortName), "KICK") << s;
  EXPECT_NE(Page_GetText(kPage, PageSection::Strips, 7, PageField::ShortName), "KICK");
  EXPECT_EQ(Rec(kPage).bytes[page::kHdrModified], 1);
  EXPECT_EQ(Desk_OutputState().custom_leds_on, 0);
}

}  // namespace
