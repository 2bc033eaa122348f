// Pictures of the four grids and both faces of the pan screen, written for looking at
// (under /tmp/shell6b); each also checks what it shows.
#include <filesystem>

#include "platform/gfx/image_file.h"
#include "tests/screens/grid_screens/grid_screens_fixture.h"

namespace {

// Draws each screen into the back buffer and saves it as a PNG, with a few checks on what is
// visible. The test sets up model data and the selected strip first, since entering a screen reads
// them, then Show enters it, runs it and takes the shot. Show does not leave the screen, so the
// test calls the Leave functions itself where they are needed.
class Pictures : public GridScreensTest {
 protected:
  void SetUp() override {
    GridScreensTest::SetUp();
    for (int s = 0; s < 84; ++s)
      Page_SetText(kPage, PageSection::Strips, s, PageField::ShortName, 0, 0, "S" + std::to_string(s + 1));
  }
  static void Shot(const std::string& name) {
    std::filesystem::create_directories("/tmp/shell6b");
    ASSERT_TRUE(plat::gfx::SavePng("/tmp/shell6b/" + name, Draw_Image(kImageBackBuffer)).ok());
  }
  // Buttons and check boxes are invalidated after entering so that they are painted in full, and
  // three passes run before the shot.
  static void Show(void (*enter)(), void (*run)(), const std::string& name) {
    enter();
    Button_InvalidateAll();
    CheckBox_InvalidateAll();
    for (int i = 0; i < 3; ++i) Pass(run);
    Shot(name);
  }
};

TEST_F(Pictures, TheGridsAndThePanScreen) {
  Page_Set(kPage, PageSection::Strips, 3, PageField::LinkGroup, 0, 0, 2);
  State_SetAt(StateKey::StripLinkOptions, 4, 20, 2, 1);
  SelectStrip(3);
  Show(LinkScreen_Enter, LinkScreen_Run, "link_input.png");
  // The panel belongs to the AUX face of the link screen, so it is hidden for input 3 and shown
  // for strip 64.
  EXPECT_FALSE(FWindowPATCH().Panel3->visible());
  SelectStrip(64);
  Show(LinkScreen_Enter, LinkScreen_Run, "link_aux.png");
  EXPECT_TRUE(FWindowPATCH().Panel3->visible());
  LinkScreen_Leave();
  State_SetAt(StateKey::MidiMuteMatrix, 1, 0, 4, 1);
  SelectStrip(4);
  Show(MuteMidiScreen_Enter, MuteMidiScreen_Run, "mute_midi.png");
  State_SetAt(StateKey::RelaxStripsWork, 4, 11, 0, 1);
  Show(RelaxScreen_Enter, RelaxScreen_Run, "relax.png");
  RelaxScreen_Leave();
  FaderStart_Load(2);
  State_SetAt(StateKey::FaderStartMatrix, 0, 2, 49, 1);
  Show(FaderStartScreen_Enter, FaderStartScreen_Run, "fader_start.png");
  SelectStrip(0);
  Show(PanScreen_Enter, PanScreen_Run, "pan_destinations.png");
  EXPECT_EQ(PanScreen_State().row_count, 5);
  PanScreen_Leave();
  SelectStrip(64);
  Show(PanScreen_Enter, PanScreen_Run, "pan_sources.png");
  EXPECT_EQ(PanScreen_State().x_offset, 10);
  PanScreen_Leave();
}

}  // namespace
