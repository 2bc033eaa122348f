// Pictures of the settings popups and the file screens, written for looking at (under
// /tmp/shell5a); each also checks what it shows.
#include <filesystem>

#include "deskora/model/show_build.h"
#include "deskora/model/show_file.h"
#include "deskora/screens/file_screens.h"
#include "deskora/toolkit/palette.h"
#include "deskora/toolkit/skin_regions.h"
#include "platform/gfx/image_file.h"
#include "tests/engine/kavi_link/recording_kavi.h"
#include "tests/screens/settings_files/settings_files_fixture.h"

namespace {

class Pictures : public SettingsFilesTest {
 protected:
  // The file screens keep their state between tests, so it is cleared here and again in TearDown.
  // The recording link is installed so that a test can set the link status itself.
  void SetUp() override {
    SettingsFilesTest::SetUp();
    std::filesystem::create_directories("/tmp/shell5a");
    FileScreens_ResetForTests();
    recording_kavi::Install(kKaviLocal);
  }
  void TearDown() override {
    FileScreens_ResetForTests();
    SettingsFilesTest::TearDown();
  }
  // Pushes popup `type`, opens it and runs it twice on the popup canvas, and saves it.
  static void PopupShot(int type, void (*open)(), void (*run)(), const std::string& name) {
    Popup_PushForTests(type);
    // Target 1 is the popup's canvas and has to be selected before the open routine runs, as that
    // may already draw. Target 0 is selected again afterwards, so that later screen passes draw to
    // the back buffer.
    Draw_SetPopupImage(&FPopupDraw().canvas());
    Draw_SelectTarget(1);
    open();
    Button_InvalidateAll();  // as the stack does after an open
    CheckBox_InvalidateAll();
    run();
    run();
    Draw_SelectTarget(0);
    FPopupDraw().ShowCanvas();
    EXPECT_TRUE(plat::gfx::SavePng("/tmp/shell5a/" + name, FPopupDraw().Image1->picture()).ok());
  }
  // A failed assertion leaves only this helper; the calling test goes on to its next picture.
  static void Shot(const std::string& name) {
    ASSERT_TRUE(plat::gfx::SavePng("/tmp/shell5a/" + name, Draw_Image(kImageBackBuffer)).ok());
  }
  // Pages are named after the first three letters of the show and their index, so "ALPHA" gives
  // "ALP0", "ALP1" and so on, and the two shows can be told apart in the pictures.
  static void SaveShow(const std::string& name) {
    State_SetName(StateKey::ShowName, 0, name);
    for (int p = 0; p < State_Get(StateKey::PageCount); ++p)
      Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, name.substr(0, 3) + std::to_string(p));
    ASSERT_NE(Show_SaveState(2), 0);
    Show_SaveAllPages(2, 0);
  }
};

TEST_F(Pictures, SettingsPopups) {
  Sel_SetStrip(0, 1);
  PopupShot(kPopupFlat, FlatPopup_Open, FlatPopup_Run, "flat.png");
  // Setting 12 chooses the height of the preferences popup: 555 with 0, 500 with 1.
  SysCfg_Set(12, 0);
  PopupShot(kPopupPreferences, PrefsPopup_Open, PrefsPopup_Run, "prefs_tall.png");
  EXPECT_EQ(FPopupDraw().Image1->picture().size().height, 555);
  SysCfg_Set(12, 1);
  PopupShot(kPopupPreferences, PrefsPopup_Open, PrefsPopup_Run, "prefs_short.png");
  EXPECT_EQ(FPopupDraw().Image1->picture().size().height, 500);
  PopupShot(kPopupTest, TestPopup_Open, TestPopup_Run, "test.png");
  Sel_SetStrip(79, 1);  // a VCA: no processing object
  PopupShot(kPopupTest, TestPopup_Open, TestPopup_Run, "test_no_processing.png");
  EXPECT_EQ(TestPopup_State(), 255);
  Sel_SetStrip(64, 1);
  PopupShot(kPopupInsert, InsertPopup_Open, InsertPopup_Run, "insert.png");
  EXPECT_GE(InsertPopup_Rows().size(), 3u);
  State_Set(StateKey::TalkbackSet, 0);
  PopupShot(kPopupTalkback, TalkbackPopup_Open, TalkbackPopup_Run, "talkback.png");
  // PopupShot never closes what it opened. Closing by hand ends talkback, which would otherwise
  // keep its set and strip layout.
  TalkbackPopup_Close();
}

TEST_F(Pictures, FileScreens) {
  SaveShow("ALPHA");
  SaveShow("BETA");
  EditScreen_Enter();
  EditScreen_Run();
  EditScreen_Run();
  Shot("edit.png");
  // The show name sits on its ground; the arrows are copied between the lists.
  const auto& back = Draw_Image(kImageBackBuffer);
  const auto& skin = Draw_Image(kImageSkin);
  // A pixel 10 across and 4 down in the skin's arrow must reappear on the screen, which shows that
  // the arrow was copied to its place.
  EXPECT_EQ(back.At(370, 176), skin.At(skin::kEditArrow.x1 + 10, skin::kEditArrow.y1 + 4));
  EXPECT_EQ(List_GetProperty(kListCount, 2), 2);
  recording_kavi::status = kKaviOffLine;
  EditScreen_Run();
  EditScreen_Run();
  Shot("edit_offline.png");
  // NEW, LOAD and DELETE wear the inactive face.
  const auto& inactive = skin::kButtonFaces[4];
  EXPECT_EQ(back.At(52, 357), skin.At(inactive.x1 + 2, inactive.y1 + 2));
  // The same skin pixel must differ at x = 202, a button that stays active off line. Without this
  // the check above would also pass if all buttons wore the inactive face.
  EXPECT_NE(back.At(202, 357), skin.At(inactive.x1 + 2, inactive.y1 + 2));
  EditScreen_Leave();
  PopupShot(kPopupFileLoad, FileLoadPopup_Open, FileLoadPopup_Run, "file_load.png");
  PopupShot(kPopupFileDelete, FileDeletePopup_Open, FileDeletePopup_Run, "file_delete.png");
  PopupShot(kPopupPageLoad, PageLoadPopup_Open, PageLoadPopup_Run, "page_load.png");
  PageLoadPopup_Close();
  PopupShot(kPopupPageGoto, PageGotoPopup_Open, PageGotoPopup_Run, "page_goto.png");
  PageGotoPopup_Close();
}

}  // namespace
