// The main window's menus: which items each state offers, what the items open, and the
// shortcuts, driven by keys and clicks injected into the main window.
#include <fstream>
#include <set>

#include "deskora/model/show_config.h"
#include "deskora/windows/playlist.h"
#include "deskora/windows/playlist_settings.h"
#include "deskora/model/proclib.h"
#include "deskora/model/show_file.h"
#include "tests/support/scripted_operator.h"
#include "deskora/screens/pan_screen.h"
#include "deskora/windows/page_groups.h"

#include "deskora/model/lock.h"
#include "deskora/model/show_config.h"
#include "deskora/app/main_menu.h"
#include "deskora/windows/synchro.h"
#include "deskora/app/main_window.h"
#include "deskora/screens/popups.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "tests/engine/kavi_link/recording_kavi.h"
#include "tests/screens/mix/mix_screen_fixture.h"
#include "tests/support/call_record.h"

namespace {

// The helpers read and write globals: the menus, Screen_State() and Lock_State(). A test that
// depends on one of them sets it just before the action, so that what it finds afterwards comes
// from that action.
class Menus : public MixScreenTest {
 protected:
  // The base fixture goes first, since the main window's form is used right after it. The main
  // window is then made active because a plain shortcut such as F12 is refused while another form
  // is active.
  void SetUp() override {
    MixScreenTest::SetUp();
    recording_kavi::Install(kKaviLocal);
    plat::ui::SetActiveWindow(MainWindow_Form()->Handle());
  }
  void TearDown() override {
    Lock_State() = LockState{};
    MixScreenTest::TearDown();
  }
  // Writes the lock byte directly, with no notice to the menus, so a menu has to be prepared again
  // before its items are read. In these tests flag 0 turns "Lock" into "Unlock" and flag 2 bars
  // editing.
  static void SetFlag(int n, int on) { Lock_State().bytes[static_cast<std::size_t>(lockstate::kFlags + n)] = static_cast<uint8_t>(on); }
  // The enabled, shown items of menu m by their commands.
  static std::set<MenuItem> Offered(int m) {
    MainMenu_Prepare(m);
    std::set<MenuItem> out;
    for (const auto& i : MainMenu_Menu(m)->items())
      if (!i.separator && !i.submenu && i.enabled && i.visible) out.insert(static_cast<MenuItem>(i.command));
    return out;
  }
  // Looks at visibility alone, so a disabled item still counts as shown. A command that is not in
  // the menu gives false, just as a hidden one does.
  static bool Shown(int m, MenuItem item) {
    MainMenu_Prepare(m);
    for (const auto& i : MainMenu_Menu(m)->items())
      if (!i.separator && !i.submenu && i.command == static_cast<unsigned>(item)) return i.visible;
    return false;
  }
  static bool DefaultShown() {
    MainMenu_Prepare(2);
    for (const auto& i : MainMenu_Menu(2)->items())
      if (i.submenu) return i.visible;
    return false;
  }
  static int Wanted() { return Screen_State().wanted; }
  // Sets the field that Wanted() reads, so that the screen found after an action is not one left
  // over from an earlier request.
  static void Want(int screen) { Screen_SetStateForTests({kScreenMix, 0, screen}); }
  // Alt+letter typed into the main window: whether the menu it drops shows `item`; Escape
  // then closes it.
  static bool AltDropsMenuShowing(int letter, const char* item) {
    bool shown = false;
    // The script is queued before the keys because the dropped menu holds the message loop until
    // it closes. If no menu drops, the script does not run: `shown` stays false and the script
    // stays pending, which callers can see in PendingModalScripts().
    plat::ui::PushModalScript([&](plat::ui::ModalContext& ctx) {
      const plat::ui::Rect r = plat::ui::PopupMenuItemRect(ctx.window(), item);
      shown = r.right > r.left;
      plat::ui::InjectKey(27);
    });
    plat::ui::InjectKeyDown(18);
    plat::ui::InjectKeyDown(letter);
    plat::ui::InjectKeyUp(letter);
    plat::ui::InjectKeyUp(18);
    plat::ui::ProcessMessages();
    return shown;
  }
  static plat::ui::Point ButtonPoint(int m) {
    return MainMenu_ToolBar()->buttons()[static_cast<std::size_t>(m)]->ClientToScreenPoint(plat::ui::Point{5, 5});
  }
  static plat::ui::Point Centre(plat::ui::Rect r) { return plat::ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
};

using M = MenuItem;

// Compares the whole set of offered items, so an item too many fails as well as one missing. The
// link status changes FILE alone, while a bar on editing changes both menus.
TEST_F(Menus, FileAndPageFollowTheOnlineAndEditRules) {
  struct Case {
    int status, flag2, flag1_on_show;
    std::set<MenuItem> file, page;
  };
  const std::set<MenuItem> all_file = {M::MenuFileSave, M::MenuFileSaveAs, M::MenuFileEdit,   M::MenuFileNew,
                                       M::MenuFileLoad, M::MenuFileDelete, M::MenuFileExport, M::MenuFileImport,
                                       M::Explorer1};
  const std::set<MenuItem> all_page = {M::MenuPageSave, M::MenuPageSaveAs, M::MenuPageInsertNew,
                                       M::MenuPageInsertNextAs, M::MenuPageLoad, M::MenuPageGoto};
  const std::set<MenuItem> page_ro = {M::MenuPageLoad, M::MenuPageGoto};
  const Case cases[] = {
      {0, 0, 0, all_file, all_page},
      // OFF LINE: what needs the link goes.
      {4, 0, 0, {M::MenuFileSave, M::MenuFileSaveAs, M::MenuFileEdit, M::MenuFileExport, M::Explorer1}, all_page},
      // Cannot modify file or page: only Export and Explorer stay.
      {0, 1, 0, {M::MenuFileExport, M::Explorer1}, page_ro},
      // The start file locked and loaded: not editable, still online.
      {0, 0, 1, {M::MenuFileNew, M::MenuFileLoad, M::MenuFileExport, M::Explorer1}, page_ro},
  };
  for (const Case& c : cases) {
    recording_kavi::status = c.status == 4 ? kKaviOffLine : kKaviLocal;
    SetFlag(2, c.flag2);
    SetFlag(1, c.flag1_on_show);
    // Flag 1 concerns the start file, so for this case the start-file field has to name the show
    // that is loaded.
    if (c.flag1_on_show) {
      const std::string show = State_GetName(StateKey::ShowName, 0);
      std::copy(show.begin(), show.end(), Lock_State().bytes.begin() + lockstate::kStartFile);
    }
    EXPECT_EQ(Offered(0), c.file) << c.status << c.flag2 << c.flag1_on_show;
    auto page = Offered(1);
    // The group item follows the FaderFreeGroups setting, not the rules tried here, so it is taken
    // out before the comparison. The next test covers it.
    page.erase(M::MenuPageGroup);
    EXPECT_EQ(page, c.page) << c.status << c.flag2 << c.flag1_on_show;
    // Clears the start-file name as well as the flags; SetFlag() in the next round would rewrite
    // the flags but leave the name behind.
    Lock_State() = LockState{};
  }
}

TEST_F(Menus, BankOnlyOnTheMixViewsAndShownItemsFollowTheirState) {
  const std::set<MenuItem> bank = {M::MenuBankSave, M::MenuBankLoad, M::MenuBankDelete, M::MenuBankexport,
                                   M::MenuBankImport};
  for (int screen : {kScreenMix, kScreenKavi}) {
    Screen_SetStateForTests({screen, 0, screen});
    EXPECT_EQ(Offered(3), bank) << screen;
  }
  Screen_SetStateForTests({kScreenPatchInput, 0, kScreenPatchInput});
  EXPECT_TRUE(Offered(3).empty());
  EXPECT_TRUE(DefaultShown());
  // A BANK action reached by other means checks its rule again.
  for (const auto& e : std::filesystem::recursive_directory_iterator(root()))
    ASSERT_NE(e.path().filename(), "LIBRARY.LIB");
  // The click is sent although BANK offers nothing on this screen, so the action itself has to
  // refuse. The tree was searched beforehand, so a library file found afterwards could only come
  // from this click.
  MainMenu_Click(M::MenuBankSave);
  for (const auto& e : std::filesystem::recursive_directory_iterator(root()))
    EXPECT_NE(e.path().filename(), "LIBRARY.LIB");
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  EXPECT_FALSE(DefaultShown());
  // What opens: hidden items left out, and no separator left at the end.
  const plat::ui::PopupMenu grid = MainMenu_Menu(2)->Shown();
  // Stops the test on an empty menu, since back() on an empty list is undefined. Default is hidden
  // at this point, so the last entry must be an ordinary item.
  ASSERT_FALSE(grid.empty());
  EXPECT_FALSE(grid.items().back().separator);
  EXPECT_FALSE(grid.items().back().submenu);

  ShowCfg_Set(ShowCfgKey::FaderFreeGroups, 0);
  EXPECT_FALSE(Shown(1, M::MenuPageGroup));
  ShowCfg_Set(ShowCfgKey::FaderFreeGroups, 1);
  EXPECT_TRUE(Shown(1, M::MenuPageGroup));

  MainMenu_Prepare(4);
  EXPECT_EQ(MainMenu_Caption(M::MenuUtilLock), "Lock");
  SetFlag(0, 1);
  MainMenu_Prepare(4);
  EXPECT_EQ(MainMenu_Caption(M::MenuUtilLock), "Unlock");
}

TEST_F(Menus, ItemsOpenTheirScreensAndRefusedOnesDoNothing) {
  struct Case {
    MenuItem item;
    int screen;
  };
  const Case cases[] = {
      {M::MenuFileEdit, kScreenEdit},           {M::MenuGridDIO, kScreenPatchDirect},
      {M::MenuGridPatchIn, kScreenPatchInput},  {M::MenuGridPatchOut, kScreenPatchOutput},
      {M::MenuGridLinkChannel, kScreenLink},    {M::MenuGridLinkIO, kScreenLinkIo},
      {M::MenuGridRelaxChannel, kScreenRelax},  {M::MenuGridFaderStart, kScreenFaderStart},
      {M::MenuGridMuteMidi, kScreenMuteMidi},   {M::MenuUtilConfig, kScreenBuilder},
      {M::MenuUtilOverram, kScreenOverram},     {M::MenuUtilHelp, kScreenHelp},
      {M::MenuUtilKaviMix, kScreenKavi},
  };
  for (const Case& c : cases) {
    // None of the cases expects the mix screen, so starting from it means that a click which does
    // nothing fails its case.
    Want(kScreenMix);
    MainMenu_Click(c.item);
    EXPECT_EQ(Wanted(), c.screen) << static_cast<int>(c.item);
  }
  // This item works as a switch: in the table above it led from the mix view to kScreenKavi, and
  // from kScreenKavi it leads back to the mix view.
  Screen_SetStateForTests({kScreenKavi, 1, kScreenKavi});
  MainMenu_Click(M::MenuUtilKaviMix);
  EXPECT_EQ(Wanted(), kScreenMix);
  // Edit with its rule false: nothing.
  SetFlag(2, 1);
  Want(kScreenMix);
  MainMenu_Click(M::MenuFileEdit);
  EXPECT_EQ(Wanted(), kScreenMix);
  // The windows behind the UTIL entries are reached.
  call_record::calls.clear();
  MainMenu_Click(M::Synchro1);
  EXPECT_TRUE(Synchro_Form()->visible());
  EXPECT_FALSE(Synchro_Form()->Modal());
  const bool shown = ShowCfg_Get(ShowCfgKey::PlaylistShow) != 0;
  MainMenu_Click(M::MenuUtilAutomation);
  EXPECT_EQ(ShowCfg_Get(ShowCfgKey::PlaylistShow) != 0, !shown) << "the play list toggles";
  bool settings = false;
  // The settings form is modal, so the script that closes it is queued before the click, which
  // would otherwise wait on the open dialog. The script also notes which window it was given.
  plat::ui::PushModalScript([&](plat::ui::ModalContext& c) {
    settings = c.window() == FPopupSettings().Handle();
    c.Click("BtnCancel");
  });
  MainMenu_Click(M::MenuUtilSettings);
  EXPECT_TRUE(settings) << "PLAYLIST SETTINGS opens";
  PlaylistSettings_DestroyForm();
  Playlist_DestroyForm();
}

// Passes Windows key codes and shift bits straight to MainMenu_ShortCut(). The return value says
// whether the key was taken and is checked apart from the screen it led to.
TEST_F(Menus, ShortcutsReachTheirItemsOnlyFromTheMainWindow) {
  struct Case {
    int key, shift;
    bool handled;
    int screen;
  };
  constexpr int kCtrl = 2, kAlt = 4;
  const Case cases[] = {
      {123, 0, true, kScreenPatchOutput}, {123, kCtrl, true, kScreenPatchOutput}, {112, 0, true, kScreenHelp},
      {'M', kAlt, true, kScreenKavi},     {'E', kAlt, true, kScreenEdit},          {121, 0, true, kScreenPatchDirect},
      {116, 0, false, kScreenMix},        {'A', kAlt, false, kScreenMix},
  };
  for (const Case& c : cases) {
    // A key that is not taken must leave the mix screen wanted, as F5 (116) and Alt+A do. F12
    // (123) leads to the output patch with or without Ctrl.
    Want(kScreenMix);
    EXPECT_EQ(MainMenu_ShortCut(c.key, c.shift), c.handled) << c.key << "/" << c.shift;
    EXPECT_EQ(Wanted(), c.screen) << c.key << "/" << c.shift;
  }
  // Another form active: F12 does nothing, Ctrl+F12 still lands on the output patch.
  plat::ui::Form other;
  other.Show();
  // From here the main window is no longer the active one. Key 123 alone, taken in the loop above,
  // now returns false and must not move the wanted screen.
  plat::ui::SetActiveWindow(other.Handle());
  Want(kScreenMix);
  EXPECT_FALSE(MainMenu_ShortCut(123, 0));
  EXPECT_EQ(Wanted(), kScreenMix);
  EXPECT_TRUE(MainMenu_ShortCut(123, kCtrl));
  EXPECT_EQ(Wanted(), kScreenPatchOutput);
}

TEST_F(Menus, AnOperatorDropsMenusByMouseAndAltKeys) {
  // FILE by mouse, then "Edit".
  Want(kScreenMix);
  plat::ui::PushModalScript([](plat::ui::ModalContext& ctx) {
    plat::ui::InjectClick(Centre(plat::ui::PopupMenuItemRect(ctx.window(), "Edit")));
  });
  plat::ui::InjectClick(ButtonPoint(0));
  plat::ui::ProcessMessages();
  EXPECT_EQ(Wanted(), kScreenEdit);

  // Alt+U with a lock set: UTIL reads "Unlock"; Escape closes it and nothing runs.
  SetFlag(0, 1);
  Want(kScreenMix);
  EXPECT_TRUE(AltDropsMenuShowing('U', "Unlock"));
  // No script left over shows that the menu really dropped and its script ran.
  EXPECT_EQ(plat::ui::PendingModalScripts(), 0u);
  EXPECT_EQ(Wanted(), kScreenMix);

  // F1 typed into the main window asks for help; F5 goes on to the keyboard translation.
  plat::ui::InjectKey(112);
  plat::ui::ProcessMessages();
  EXPECT_EQ(Wanted(), kScreenHelp);
}

// Every tool-bar caption stays clear of its button's drop arrow (its last ten columns).
TEST_F(Menus, EachCaptionStaysLeftOfItsDropArrow) {
  // Finds the caption's pixels by painting the button twice, with its caption and with an empty
  // one. The rest of the button is the same in both images, so what differs is the text.
  for (plat::ui::ToolButton* b : MainMenu_ToolBar()->buttons()) {
    const auto paint = [b] {
      plat::gfx::Image image(b->Width(), b->Height());
      plat::gfx::Canvas canvas(image);
      b->Paint(canvas);
      return image;
    };
    const std::string caption = b->caption();
    const plat::gfx::Image with = paint();
    b->SetCaption("");
    const plat::gfx::Image without = paint();
    b->SetCaption(caption);
    int ink = 0, under_arrow = 0;
    for (int y = 0; y < with.height(); ++y)
      for (int x = 0; x < with.width(); ++x)
        if (with.At(x, y) != without.At(x, y)) {
          ++ink;
          // The last ten columns: in an image 60 wide these are x = 50 to 59.
          if (x >= with.width() - 10) ++under_arrow;
        }
    // Without this check a caption that painted nothing would pass the arrow check with zero
    // pixels.
    EXPECT_GT(ink, 0) << caption;
    EXPECT_EQ(under_arrow, 0) << caption;
  }
}

TEST_F(Menus, AltFAloneDropsFile) {
  Want(kScreenMix);
  EXPECT_TRUE(AltDropsMenuShowing('F', "Export"));
  EXPECT_EQ(plat::ui::PendingModalScripts(), 0u);
  EXPECT_EQ(Wanted(), kScreenMix) << "Escape runs nothing";
}

TEST_F(Menus, ImportListsTheShowExtensionsFiles) {
  for (const char* name : {"SHOW.12J", "OLD.11J", "NOTES.TXT"}) std::ofstream(root() / name) << "x";
  std::vector<std::string> listed;
  std::string proposed;
  // Copies the dialog's contents into the test's own variables while its controls exist. Cancel
  // then ends it without importing, and the click below returns.
  plat::ui::PushModalScript([&](plat::ui::ModalContext& ctx) {
    const plat::ui::WindowId files = plat::ui::FindChild(ctx.window(), "Files");
    for (int i = 0; i < plat::ui::ListBoxCount(files); ++i) listed.push_back(plat::ui::ListBoxText(files, i));
    proposed = plat::ui::GetWindowText(plat::ui::FindChild(ctx.window(), "FileName"));
    ctx.Click("Cancel");
  });
  ASSERT_EQ(Show_FileExtension(), "12J");
  MainMenu_Click(M::MenuFileImport);
  // The show's own file, which its name alone would not open.
  EXPECT_EQ(proposed, State_GetName(StateKey::ShowName, 0) + ".12J");
  // Both the 12J and the 11J file are listed, so the filter takes more than the current extension,
  // while TXT is left out. The order of the list is not checked.
  EXPECT_NE(std::find(listed.begin(), listed.end(), "SHOW.12J"), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "OLD.11J"), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), "NOTES.TXT"), listed.end());
}

TEST_F(Menus, DialogsWriteWhatIsChosenAndACancelChangesNothing) {
  msgbox_seam::Reset();
  // Export: a scripted name writes the file; Cancel writes nothing and shows no box.
  plat::ui::PushModalScript([](plat::ui::ModalContext& ctx) {
    ctx.SetText("FileName", "OUT");
    ctx.Click("OK");
  });
  MainMenu_Click(M::MenuFileExport);
  const auto out = root() / ("OUT." + Show_FileExtension());
  EXPECT_TRUE(std::filesystem::exists(out));
  // Removed so that the existence check after the cancelled export can only find a file written by
  // that export.
  std::filesystem::remove(out);
  msgbox_seam::Reset();
  plat::ui::PushModalScript([](plat::ui::ModalContext& ctx) { ctx.Click("Cancel"); });
  MainMenu_Click(M::MenuFileExport);
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_TRUE(msgbox_seam::Calls().empty());

  // Import: the confirmation's Cancel imports nothing.
  {
    std::ofstream(root() / ("IN." + Show_FileExtension())) << "not an export";
  }
  plat::ui::PushModalScript([](plat::ui::ModalContext& ctx) {
    ctx.SetText("FileName", "IN." + Show_FileExtension());
    ctx.Click("OK");
  });
  msgbox_seam::QueueAnswers({0});
  call_record::calls.clear();
  const std::string show = State_GetName(StateKey::ShowName, 0);
  MainMenu_Click(M::MenuFileImport);
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(),
            std::vector<std::string>{"Pages have to be checked carefully, some parameters may be lost"});
  EXPECT_EQ(State_GetName(StateKey::ShowName, 0), show);

  // BANK works on the mix views, so the screen is set before its items are clicked; on the input
  // patch they are not offered.
  Screen_SetStateForTests({kScreenMix, 0, kScreenMix});
  // BANK Import of an unreadable file keeps the library file and does not beep; Cancel of
  // either dialog changes nothing.
  ASSERT_EQ(ProcLib_Save(""), 1);
  std::filesystem::path lib;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root()))
    if (e.path().filename() == "LIBRARY.LIB") lib = e.path();
  // An unset path would make both readings empty and therefore equal, so the test stops if the
  // file was not found.
  ASSERT_FALSE(lib.empty());
  auto bytes = [&] {
    std::ifstream f(lib, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  const std::string before = bytes();
  {
    std::ofstream(root() / "BAD.lib") << "short";
  }
  const int beeps = Util_BeepCount();
  plat::ui::PushModalScript([](plat::ui::ModalContext& ctx) {
    ctx.SetText("FileName", "BAD.lib");
    ctx.Click("OK");
  });
  MainMenu_Click(M::MenuBankImport);
  plat::ui::PushModalScript([](plat::ui::ModalContext& ctx) { ctx.Click("Cancel"); });
  MainMenu_Click(M::MenuBankImport);
  plat::ui::PushModalScript([](plat::ui::ModalContext& ctx) { ctx.Click("Cancel"); });
  MainMenu_Click(M::MenuBankexport);
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(Util_BeepCount(), beeps);
  EXPECT_EQ(plat::ui::PendingModalScripts(), 0u);
}

TEST_F(Menus, AltNInsertsANamedPageAfterTheCurrentOne) {
  recording_kavi::Install(kKaviLocal);
  const int pages = State_Get(StateKey::PageCount);
  const int current = State_Get(StateKey::CurrentPage);
  // The name is queued before the shortcut because the action asks for it while
  // MainMenu_ShortCut() is still running.
  text_entry_seam::QueueAnswers({std::string("ADDED")});
  EXPECT_TRUE(MainMenu_ShortCut('N', 4));
  EXPECT_EQ(State_Get(StateKey::PageCount), pages + 1);
  // The new page takes the index after the current one: with current page 3 it is page 4.
  // `current` was read before the insertion.
  EXPECT_EQ(Page_GetText(current + 1, PageSection::Header, 0, PageField::PageName), "ADDED");
  // Not editable: the shortcut is taken, the action refuses silently.
  SetFlag(2, 1);
  text_entry_seam::QueueAnswers({std::string("REFUSED")});
  EXPECT_TRUE(MainMenu_ShortCut('N', 4));
  EXPECT_EQ(State_Get(StateKey::PageCount), pages + 1);
  // The answer is still waiting, so the action refused before it asked for a name. Reset() then
  // drops it, or a later text entry would receive it.
  EXPECT_EQ(text_entry_seam::PendingAnswers(), 1u);
  text_entry_seam::Reset();
}

// The script compares the modal window's handle with the form's, then closes it so that the click
// can return. Afterwards the form must be hidden.
TEST_F(Menus, PageGroupShowsThePageGroupEditorModally) {
  bool shown = false;
  plat::ui::PushModalScript([&](plat::ui::ModalContext& ctx) {
    shown = ctx.window() == FPopupEditGroup().Handle();
    ctx.Close();
  });
  MainMenu_Click(M::MenuPageGroup);
  EXPECT_TRUE(shown);
  EXPECT_EQ(plat::ui::PendingModalScripts(), 0u);
  EXPECT_FALSE(FPopupEditGroup().visible());
  PageGroups_DestroyForms();
}

// Both refusals depend on the state the fixture leaves, so each is tried only when its condition
// holds. A recorded call is the function's name followed by its text, and the exact list means one
// box and no more.
TEST_F(Menus, PanAndBankLoadRefuseWithTheirMessages) {
  msgbox_seam::Reset();
  Want(kScreenMix);
  if (PanScreen_IsAvailable() == 0) {
    MainMenu_Click(M::MenuGridPanScreen);
    EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"), std::vector<std::string>{"MsgBox_Ok NO PAN TO EDIT"});
    EXPECT_EQ(Wanted(), kScreenMix);
  }
  msgbox_seam::Reset();
  if (Sel_GetTarget(2) != 1) {
    MainMenu_Click(M::MenuBankLoad);
    EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"), std::vector<std::string>{"MsgBox_Ok No processing on channel"});
  }
}

}  // namespace
