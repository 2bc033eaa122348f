// Pictures of the two screens in their main states, written for looking at (under
// /tmp/shell4); each also checks what it shows.
#include "tests/screens/mix/mix_screen_fixture.h"

#include <filesystem>

#include "deskora/model/io_names.h"
#include "platform/gfx/image_file.h"

namespace {

// Puts the mix and Kavi screens into chosen states, lets them draw and saves what they drew as PNG
// files. The pictures are not compared with stored ones: a few checks of state stand beside them,
// and a file that cannot be written fails the test. Strips and page data are set before Mix()
// enters and runs the screen; Shot() then reads the back buffer.
class Pictures : public MixScreenTest {
 protected:
  static void Shot(const std::string& name) {
    std::filesystem::create_directories("/tmp/shell4");
    ASSERT_TRUE(plat::gfx::SavePng("/tmp/shell4/" + name, Draw_Image(kImageBackBuffer)).ok());
  }
  static void Mix(int passes = 2) {
    MixScreen_Enter();
    for (int i = 0; i < passes; ++i) MixScreen_Run();
  }
  static void Kavi() {
    Screen_SetStateForTests({kScreenKavi, 1, kScreenKavi});
    KaviScreen_Enter();
    KaviScreen_Run();
    KaviScreen_Run();
  }
};

TEST_F(Pictures, TheMixScreenInItsStates) {
  Page_Set(kPage, PageSection::Buses, 7, PageField::Patch, 0, 0, 7);
  State_SetAt(StateKey::BoardTable, 1, 0, 0, boardkind::kPw8d);
  for (int s = 0; s < 84; ++s)
    Page_SetText(kPage, PageSection::Strips, s, PageField::ShortName, 0, 0, "S" + std::to_string(s + 1));
  Sel_SetStrip(7, 1);
  Mix();
  EXPECT_EQ(MixPanel_GainView(3, Sel_GetOutput()).name, "Input Gain");
  Shot("mix_input.png");

  Sel_SetStrip(64, 1);
  Mix();
  Shot("mix_aux_mode0.png");
  InputEvent_Set(1);
  MixScreen_Run();
  ASSERT_EQ(MixScreen_GetPanelMode(), 1);
  Mix();
  Shot("mix_aux_mode1.png");
  // The panel mode goes back to 0 by hand, so that the MASTER picture does not start from mode 1.
  MixScreen_SetPanelMode(0);

  Sel_SetStrip(83, 1);
  Mix();
  Shot("mix_master.png");

  SysCfg_Set(0, 1);  // bars in place of caps
  Sel_SetStrip(5, 1);
  Mix();
  Shot("mix_new_design.png");
  SysCfg_Set(0, 0);

  // A compact row with the current strip's caption.
  MixScreen_Enter();
  Strip_SetLayout(1, 400, 0, 80, 800);
  Sel_SetStrip(20, 1);
  Strip_DrawAll();
  Strip_DrawAll();
  Shot("mix_compact_row.png");
}

TEST_F(Pictures, AShowWithoutStrips) {
  // Kind 255 marks a strip as missing, so current strip 0 refers to a strip that does not exist.
  for (int s = 0; s < 84; ++s) SetKindOf(s, 255);
  State_Set(StateKey::CurrentStrip, 0);
  Mix();
  EXPECT_EQ(MixPanel_GainView(255, 400).name, "No Gain");
  Shot("mix_no_strips.png");
}

TEST_F(Pictures, TheKaviScreenWithColumnFiveSelected) {
  Kavi();
  Sel_MoveProcColumn(5, 0);
  KaviScreen_Run();
  EXPECT_EQ(Sel_GetProcChannel(), 5);
  Shot("kavi_column5.png");
}

TEST_F(Pictures, TheRequestPageOverTheMixScreen) {
  Mix();
  Draw_SetPopupImage(&FPopupDraw().canvas());
  // Target 1 sends the drawing to the popup's own canvas. Shot() reads the back buffer, so the
  // picture is taken from Image1 after ShowCanvas().
  Draw_SelectTarget(1);
  RequestPopup_Open();
  RequestPopup_Run();
  FPopupDraw().ShowCanvas();
  std::filesystem::create_directories("/tmp/shell4");
  EXPECT_TRUE(plat::gfx::SavePng("/tmp/shell4/mix_request_page.png", FPopupDraw().Image1->picture()).ok());
  RequestPopup_Close();
  Draw_SelectTarget(0);
}

}  // namespace
