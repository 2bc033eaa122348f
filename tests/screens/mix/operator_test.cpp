// The two screens tried as an operator would: input injected into the main window, the
// passes run as the main loop runs them, every check read back from the model.
#include "tests/screens/mix/mix_screen_fixture.h"

#include "deskora/model/io_names.h"
#include "deskora/screens/app_message.h"
#include "platform/ui/ui_types.h"
#include "tests/support/screen_passes.h"

namespace {

namespace ui = plat::ui;

class Operator : public MixScreenTest {
 protected:
  void SetUp() override {
    MixScreenTest::SetUp();
    ui::SetMessageHook(AppMessage);
    MixScreen_Register();
    Screen_SetStateForTests({kScreenNone, 0, kScreenMix});
    // Strip 7's bus is processed by object 7, fed from input 10 on an analog board.
    Page_Set(kPage, PageSection::Buses, 7, PageField::Patch, 0, 0, 7);
    State_SetAt(StateKey::BoardTable, 1, 0, 0, boardkind::kPw8d);
    Sel_SetStrip(0, 1);
    Run(2);
  }
  void TearDown() override {
    Screen_Register(kScreenMix, {});
    Screen_Register(kScreenKavi, {});
    MixScreenTest::TearDown();
  }
  // Passes as the main loop makes them.
  static void Run(int passes) { screen_passes::Run(passes); }
  static ui::Point Screen(int x, int y) { return screen_passes::OnMain(x, y); }
  static void Click(int x, int y) { screen_passes::Click(x, y); }
  static void Key(int vk) {
    ui::InjectKey(vk);
    Run(1);
  }
};

TEST_F(Operator, TheMixScreenByMouseAndKeys) {
  ASSERT_TRUE(Screen_IsCurrent(kScreenMix));
  const StripTable& t = Strip_Table();
  // A click in strip 7's level column selects it; the information area shows its input.
  const auto info = [] { return Draw_Image(kImageBackBuffer).Crop(plat::gfx::Rect{96, 274, 198, 335}); };
  const auto before = info();
  Click(Strip_GetX(7) + 3, t.bottom - 30);
  EXPECT_EQ(Current(), 7);
  EXPECT_EQ(Sel_GetOutput(), 10);
  EXPECT_FALSE(info() == before);

  // A right-drag of 20 pixels up on strip 7; strip 8 is linked with it.
  State_SetAt(StateKey::StripLinkOptions, 4, 20, 3, 1);
  Page_Set(kPage, PageSection::Strips, 7, PageField::LinkGroup, 0, 0, 3);
  Page_Set(kPage, PageSection::Strips, 8, PageField::LinkGroup, 0, 0, 3);
  const int x = Strip_GetX(7) + 3, y0 = t.bottom - 20;
  ui::InjectMouseMove(Screen(x, y0));
  ui::InjectMouseDown(Screen(x, y0), ui::Button::Right);
  Run(2);
  const int eight = Page_Get(kPage, PageSection::Strips, 8, PageField::Level);
  const int seven = Page_Get(kPage, PageSection::Strips, 7, PageField::Level);
  ui::InjectMouseMove(Screen(x, y0 - 20));
  Run(2);
  ui::InjectMouseUp(Screen(x, y0 - 20), ui::Button::Right);
  Run(1);
  const int want = Gain_StepToDb((t.bottom - (y0 - 20) - 7) * 127 / (t.travel - 14));
  EXPECT_EQ(Page_Get(kPage, PageSection::Strips, 7, PageField::Level), want);
  EXPECT_EQ(Page_Get(kPage, PageSection::Strips, 8, PageField::Level), eight + want - seven);

  // A click on strip 9's on button inverts its mute.
  const int mute = Page_Get(kPage, PageSection::Strips, 9, PageField::Mute);
  Click(Strip_GetX(9) + 3, t.on_y + 3);
  EXPECT_NE(Page_Get(kPage, PageSection::Strips, 9, PageField::Mute), mute);

  // F5 and F6 step the input gain by 2; F8 mutes.
  Page_Set(kPage, PageSection::IoChannels, 10, PageField::Gain, 0, 0, 60);
  Key(ui::key::kF1 + 4);
  EXPECT_EQ(Page_Get(kPage, PageSection::IoChannels, 10, PageField::Gain), 58);
  Key(ui::key::kF1 + 5);
  Key(ui::key::kF1 + 5);
  EXPECT_EQ(Page_Get(kPage, PageSection::IoChannels, 10, PageField::Gain), 62);
  const int own = Page_Get(kPage, PageSection::Strips, 7, PageField::Mute);
  Key(ui::key::kF1 + 7);
  EXPECT_NE(Page_Get(kPage, PageSection::Strips, 7, PageField::Mute), own);

  // F3 renames through the naming popup.
  ui::PushModalScript([](ui::ModalContext& m) {
    m.SetText("MaskEdit1", "VOX");
    m.Click("BtnOK");
  });
  Key(ui::key::kF1 + 2);
  EXPECT_EQ(Page_GetText(kPage, PageSection::IoChannels, 10, PageField::ShortName), "VOX");

  // 'A' on the AUX moves the panel mode on.
  Sel_SetStrip(64, 1);
  Run(1);
  Key('A');
  EXPECT_EQ(MixScreen_GetPanelMode(), 1);
}

TEST_F(Operator, TheKaviScreenByArrowsAndMouse) {
  Screen_Request(kScreenKavi);
  Run(2);
  ASSERT_TRUE(Screen_IsCurrent(kScreenKavi));
  Sel_MoveProcColumn(5, 0);
  Key(ui::key::kDown);
  EXPECT_EQ(Sel_GetProcChannel(), 37);
  const KaviColumn& c = Kavi_Column(40);
  Click(c.x + 10, c.y + 50);
  EXPECT_EQ(Sel_GetProcChannel(), 40);
}

}  // namespace
