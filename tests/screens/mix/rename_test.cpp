// Renaming from the mix and Kavi screens through the naming popup, driven by its modal loop.
#include "tests/screens/mix/mix_screen_fixture.h"

namespace {

class Rename : public MixScreenTest {
 protected:
  void SetUp() override {
    MixScreenTest::SetUp();
    // Strip 7's bus is processed by object 7, fed from input 10.
    Page_Set(kPage, PageSection::Buses, 7, PageField::Patch, 0, 0, 7);
  }
};
using plat::ui::ModalContext;

std::string Text(int page, PageSection s, int i, PageField f) { return Page_GetText(page, s, i, f); }

// A dialog answered with names (empty: left as offered) and OK, or cancelled.
void Answer(std::string* title, const char* short_name, const char* long_name, const char* second, bool ok = true) {
  plat::ui::PushModalScript([=](ModalContext& m) {
    if (title != nullptr) *title = FPopupString1().Label1->caption();
    if (*short_name != 0) m.SetText("MaskEdit1", short_name);
    if (*long_name != 0) m.SetText("MaskEdit2", long_name);
    if (*second != 0) m.SetText("MaskEdit3", second);
    m.Click(ok ? "BtnOK" : "BtnCancel");
  });
}

TEST_F(Rename, AnInputStripWithoutASideStripRenamesItsInput) {
  Sel_SetStrip(7, 1);
  const int input = Sel_GetOutput();
  ASSERT_LT(input, 400);
  Page_SetText(kPage, PageSection::IoChannels, input, PageField::LongName, 0, 0, "old");
  std::string title;
  Answer(&title, "KICK", "Kick drum", "");
  ChannelInfo_RenameSelected(0);
  EXPECT_EQ(title, "INPUT  :");
  EXPECT_EQ(Text(kPage, PageSection::IoChannels, input, PageField::ShortName), "KICK");
  EXPECT_EQ(Text(kPage, PageSection::IoChannels, input, PageField::LongName), "Kick drum");
  // The second name was offered empty and left empty: the bus keeps its own.
  EXPECT_EQ(Text(kPage, PageSection::Buses, 7, PageField::LongName), "");
  Answer(nullptr, "", "", "BUS SEVEN");
  ChannelInfo_RenameSelected(0);
  EXPECT_EQ(Text(kPage, PageSection::Buses, 7, PageField::LongName), "BUS SEVEN");
}

TEST_F(Rename, TheCrossfadeStripOffersNoLabelAndStoresNothing) {
  Sel_SetStrip(78, 1);
  const std::string before = Text(kPage, PageSection::Strips, 78, PageField::ShortName);
  std::string title, offered;
  plat::ui::PushModalScript([&](ModalContext& m) {
    title = FPopupString1().Label1->caption();
    offered = FPopupString1().MaskEdit1->Text();
    m.SetText("MaskEdit1", "ZZZZ");
    m.Click("BtnOK");
  });
  ChannelInfo_RenameSelected(0);
  EXPECT_EQ(title, "CHANNEL  :");
  EXPECT_EQ(offered, std::string("No Label").substr(0, offered.size()));
  EXPECT_EQ(Text(kPage, PageSection::Strips, 78, PageField::ShortName), before);
}

TEST_F(Rename, TheSeriesStepsUntilCancelAndWritesToThePageItStartedOn) {
  Sel_SetStrip(7, 1);
  const int input7 = Sel_GetOutput();
  const int other_page = 4;
  // The first dialog sees the page change behind it; its names still go to page 3.
  plat::ui::PushModalScript([&](ModalContext& m) {
    State_Set(StateKey::CurrentPage, other_page);
    m.SetText("MaskEdit1", "AAA");
    m.Click("BtnOK");
  });
  plat::ui::PushModalScript([](ModalContext& m) { m.Click("BtnCancel"); });
  InputEvent_Set(93);
  MixScreen_Run();
  EXPECT_EQ(Text(kPage, PageSection::IoChannels, input7, PageField::ShortName), "AAA");
  EXPECT_NE(Text(other_page, PageSection::IoChannels, input7, PageField::ShortName), "AAA");
  EXPECT_EQ(plat::ui::PendingModalScripts(), 0u);
  EXPECT_EQ(ChannelInfo_IsLabelEditing(), 0);
}

TEST_F(Rename, OnTheKaviScreenTheInputThenTheChannel) {
  Screen_SetStateForTests({kScreenKavi, 1, kScreenKavi});
  KaviScreen_Enter();
  Sel_MoveProcColumn(3, 0);  // processing channel 3, fed from input 10
  ASSERT_EQ(Sel_GetProcChannel(), 3);
  const int input = Sel_GetOutput();
  std::string t1, t2;
  Answer(&t1, "IN", "", "");
  Answer(&t2, "OUT", "", "");
  InputEvent_Set(42);
  KaviScreen_Run();
  EXPECT_EQ(t1, "INPUT  :");
  EXPECT_EQ(t2, "OUTPUT  :");
  ASSERT_EQ(input, 10);
  EXPECT_EQ(Text(kPage, PageSection::IoChannels, input, PageField::ShortName), "IN");
  EXPECT_EQ(Text(kPage, PageSection::ProcChannels, 3, PageField::ShortName), "OUT");
}

}  // namespace
