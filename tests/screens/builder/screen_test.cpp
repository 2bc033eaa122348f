// The builder screen tried as an operator would: input injected into the main window, the
// passes run as the main loop runs them, every check read back from the model.
#include <filesystem>

#include "deskora/engine/desk_output.h"
#include "deskora/model/page_defaults.h"
#include "deskora/screens/app_message.h"
#include "deskora/toolkit/palette.h"
#include "deskora/windows/objects.h"
#include "platform/gfx/image_file.h"
#include "platform/ui/ui_types.h"
#include "tests/screens/builder/builder_fixture.h"
#include "tests/support/screen_passes.h"

namespace {

namespace ui = plat::ui;

class BuilderScreen : public BuilderTest {
 protected:
  void SetUp() override {
    BuilderTest::SetUp();
    ui::SetMessageHook(AppMessage);
    BuilderScreen_Register();
    Startup_SetConfigLoaded();
    Screen_SetStateForTests({kScreenNone, 0, kScreenBuilder});
  }
  void TearDown() override {
    Screen_Register(kScreenBuilder, {});
    Screen_SetStateForTests({kScreenNone, 0, kScreenMix});
    BuilderTest::TearDown();
  }
  static void Run(int passes) { screen_passes::Run(passes); }
  static ui::Point Screen(int x, int y) { return screen_passes::OnMain(x, y); }
  // A left click on the grid cell of fader c, row r (the cursor goes there), then a right
  // press (the action on the cursor's cell).
  static void RightPress(int c, int r) {
    Click(131 + 8 * c + 4, 340 + 8 * r + 4);
    const ui::Point p = Screen(131 + 8 * c + 4, 340 + 8 * r + 4);
    ui::InjectMouseDown(p, ui::Button::Right);
    Run(1);
    ui::InjectMouseUp(p, ui::Button::Right);
    Run(1);
  }
  static void Click(int x, int y) { screen_passes::Click(x, y); }
  static void Shot(const std::string& name) {
    std::filesystem::create_directories("/tmp/shell5b");
    ASSERT_TRUE(plat::gfx::SavePng("/tmp/shell5b/" + name, Draw_Image(kImageBackBuffer)).ok());
  }
};

TEST_F(BuilderScreen, FadersMadeByRightPressesAndLeftWithOk) {
  Run(2);
  ASSERT_TRUE(Screen_IsCurrent(kScreenBuilder));
  EXPECT_EQ(FObjects().PanelPCB->parent(), MainWindow_Form());
  EXPECT_TRUE(FObjects().PanelPCB->visible());
  RightPress(3, 4);  // fader 3 AUX
  EXPECT_EQ(KindOf(3), 3);
  EXPECT_EQ(Desk_GetLabelText(3), PageInit_StripKindName(3, 3, 255));  // the surface's custom label
  RightPress(4, 6);  // fader 4 the aux CENTER deployment, after the question
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"CREATE DEPLOYMENT FADER CENTER HERE"});
  EXPECT_EQ(KindOf(4), 6);
  RightPress(3, 6);  // fader 3 takes a mix for that side
  EXPECT_EQ(Cell(3, 6), kCellMix);
  Shot("builder_fixture_member_row.png");
  ASSERT_EQ(Builder_State().two_external_meters, 1);
  ui::InjectKey('V');
  Run(1);
  EXPECT_EQ(Builder_State().two_external_meters, 0);
  Click(530, 577);  // OK
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(), std::vector<std::string>{"Modify fader's configuration"});
  Run(1);
  EXPECT_FALSE(Screen_IsCurrent(kScreenBuilder));
  EXPECT_EQ(FObjects().PanelPCB->parent(), &FObjects());
  EXPECT_FALSE(FObjects().PanelPCB->visible());
  EXPECT_EQ(PageKind(3), 3);
  EXPECT_EQ(PageKind(4), 6);
  EXPECT_EQ(PageMember(4), 2);
  EXPECT_GE(FindMix(3, 4), 0);
  // The external meters' mix went with the switch: the monitor strip keeps only 48 and 49.
  for (int m = 0; m < 48; ++m) EXPECT_NE(MixOwner(m), 80) << m;
}

TEST_F(BuilderScreen, AFaderFreeTakesOnlyInputBrskOrVca) {
  ShowCfg_Set(ShowCfgKey::FaderFreeGroups, 1);
  State_SetAt(StateKey::FaderFree, 5, 0, 0, 1);
  Run(2);
  ASSERT_EQ(Builder_State().fader_free[5], 1);
  RightPress(5, 4);
  EXPECT_EQ(PlainTexts(), std::vector<std::string>{"Fader free must be INPUT, Brisko or VCA"});
  EXPECT_EQ(KindOf(5), 0);
  RightPress(5, 17);  // VCA passes
  EXPECT_EQ(KindOf(5), 15);
}

TEST_F(BuilderScreen, TheDefaultLayoutOnAPageWithoutStrips) {
  for (int s = 0; s < 84; ++s) SetKind(s, 255);
  Run(2);
  EXPECT_EQ(CountKind(0), 44);
  EXPECT_EQ(CountKind(5), 16);
  // "Free mix 16/48 ": a third of the 140-pixel gauge free (colour 22), the rest used (253).
  EXPECT_EQ(Draw_GetPixel(629 + 5, 576), *Palette_Colour(22));
  EXPECT_EQ(Draw_GetPixel(629 + 46, 576), *Palette_Colour(22));
  EXPECT_EQ(Draw_GetPixel(629 + 48, 576), *Palette_Colour(253));
  EXPECT_EQ(Draw_GetPixel(629 + 135, 576), *Palette_Colour(253));
  Shot("builder_vr80_default.png");
}

TEST_F(BuilderScreen, APassInsideTheLeaveQuestionDoesNothing) {
  Run(2);
  RightPress(3, 4);
  const int inputs = CountKind(0);
  // While the question is open the main loop runs passes; DEFAULT asked in one is not done.
  bool ran = false;
  ui::PushModalScript([&ran](ui::ModalContext&) {
    ran = true;
    InputEvent_Set(4);
    BuilderScreen_Run();
    ui::InjectKey(ui::key::kEscape);
  });
  EXPECT_EQ(BuilderScreen_Leave(), 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(CountKind(0), inputs);
  EXPECT_EQ(KindOf(3), 3);
  // Out of the question the same event is done.
  InputEvent_Set(4);
  BuilderScreen_Run();
  EXPECT_EQ(CountKind(0), 44);
}

}  // namespace
