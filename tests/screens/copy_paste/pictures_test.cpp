// Pictures of the paste and overram screens, written for looking at (under /tmp/shell6a);
// each also checks a pixel of what it shows.
#include "tests/screens/copy_paste/copy_paste_fixture.h"

#include <filesystem>

#include "platform/gfx/image_file.h"

namespace {

class Pictures : public CopyPasteTest {
 protected:
  static void Shot(const std::string& name) {
    std::filesystem::create_directories("/tmp/shell6a");
    ASSERT_TRUE(plat::gfx::SavePng("/tmp/shell6a/" + name, Draw_Image(kImageBackBuffer)).ok());
  }
  static void Names() {
    for (int s = 0; s < 84; ++s)
      Page_SetText(kPage, PageSection::Strips, s, PageField::ShortName, 0, 0, "S" + std::to_string(s + 1));
    for (int p = 0; p < 10; ++p)
      Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, "PAGE " + std::to_string(p + 1));
  }
};

TEST_F(Pictures, PasteMarksOnTheSourcePageAndAnother) {
  Names();
  SetOptions(1, {1, 2, 11});
  Sel_SetStrip(3, 1);
  CopyPaste_Copy(3, 1);
  Run(2);
  ASSERT_TRUE(Screen_IsCurrent(kScreenPaste));
  Paste_ToggleDestination(5);
  Paste_ToggleDestination(6);
  Run(2);
  EXPECT_EQ(Paste_Mark(3), 3);
  EXPECT_EQ(Paste_Mark(5), 1);
  Shot("paste_source_page.png");
  // On another page the copied strip is no longer shown as the source.
  Screen_Request(kScreenMix);
  Run(2);
  for (int p = 0; p < 10; ++p) PageBuf_Copy(kPage, p);
  State_Set(StateKey::CurrentPage, 5);
  CopyPaste_Paste();
  Run(2);
  Paste_ToggleDestination(9);
  Run(2);
  EXPECT_EQ(Paste_Mark(3), 0);
  EXPECT_EQ(Paste_Mark(9), 1);
  Shot("paste_other_page.png");
}

TEST_F(Pictures, OverramWithMarkedPagesAndStrips) {
  Names();
  for (int p : {2, 4, 6}) State_SetAt(StateKey::PageSelected, p, 0, 0, 1);
  Screen_Request(kScreenOverram);
  Run(2);
  ASSERT_TRUE(Screen_IsCurrent(kScreenOverram));
  for (int s : {5, 6, 64}) Overram_ToggleStrip(s, 1);
  Run(2);
  EXPECT_EQ(Overram_Check(1), 3);
  Shot("overram.png");
}

}  // namespace
