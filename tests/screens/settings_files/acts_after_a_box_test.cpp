// An act asked in a box lands on the page the box was opened on: under each box another page
// becomes current (as a program change, a cue or a page key makes it), and the act still
// touches the page it was asked on, never the one current at the answer; a page gone
// meanwhile is refused in words.
#include <functional>
#include <optional>

#include "deskora/engine/kavi_link.h"
#include "deskora/model/page_buffers.h"
#include "deskora/model/page_files.h"
#include "deskora/model/proclib.h"
#include "deskora/model/show_build.h"
#include "deskora/model/show_file.h"
#include "deskora/screens/file_screens.h"
#include "deskora/screens/popups.h"
#include "deskora/screens/proclib_popups.h"
#include "platform/ui/test_hooks.h"
#include "tests/engine/kavi_link/recording_kavi.h"
#include "tests/screens/settings_files/settings_files_fixture.h"
#include "tests/support/text_entry_seam.h"

namespace {

constexpr int kOther = ConsoleTest::kPage + 1;  // the page recalled under the box

class ActsAfterABox : public SettingsFilesTest {
 protected:
  void SetUp() override {
    SettingsFilesTest::SetUp();
    FileScreens_ResetForTests();
    msgbox_seam::Reset();
    text_entry_seam::Reset();
    recording_kavi::Install(kKaviLocal);
    ProcLib_Init();
    State_SetName(StateKey::ShowName, 0, "SHOW");
    for (int p = 0; p < State_Get(StateKey::PageCount); ++p)
      Page_SetText(p, PageSection::Header, 0, PageField::PageName, 0, 0, "P" + std::to_string(p));
    ASSERT_NE(Show_SaveState(2), 0);
    Show_SaveAllPages(2, 0);
    // The other page is this one with KICK's first EQ band turned down further.
    Sel_SetStrip(0, 1);
    SetEqGain(kPage, 40);
    PageBuf_Copy(kPage, kOther);
    Page_SetText(kOther, PageSection::Header, 0, PageField::PageName, 0, 0, "OTHER");
    SetEqGain(kOther, 30);
  }
  void TearDown() override {
    FileScreens_ResetForTests();
    SettingsFilesTest::TearDown();
  }
  static PageSection Sec() { return static_cast<PageSection>(Sel_GetTarget(0)); }
  static int EqGain(int page) { return Page_Get(page, Sec(), Sel_GetTarget(1), PageField::Eq, 0, eqcode::kGain); }
  static void SetEqGain(int page, int gain) {
    Page_Set(page, Sec(), Sel_GetTarget(1), PageField::Eq, 0, eqcode::kGain, gain);
  }
  static std::string Name(int page) { return Page_GetText(page, PageSection::Header, 0, PageField::PageName); }
  // What a recall does to the current page while the box stands.
  static void Recall() { State_Set(StateKey::CurrentPage, kOther); }
  // The next name entry: another page is recalled under it, then `name` is typed and OK.
  static void NameUnderARecall(const std::string& name, const std::function<void()>& meanwhile = Recall) {
    plat::ui::PushModalScript([name, meanwhile](plat::ui::ModalContext& m) {
      meanwhile();
      m.SetText("MaskEdit1", name);
      m.Click("BtnOK");
    });
  }
  // A popup run pass by pass: opened on the page, a recall, then its OK.
  static void PopupUnderARecall(int type, void (*open)(), void (*run)(), const std::function<void()>& choose) {
    Popup_PushForTests(type);
    open();
    choose();
    Recall();
    Event(kOk, run);
  }
};

struct Case {
  const char* name;
  std::function<void()> ask;             // the act, its box answered under a recall
  std::function<void()> touched_its_own;  // checks the page it was asked on took the act
};

TEST_F(ActsAfterABox, EachActTouchesThePageItsBoxOpenedOn) {
  const Case cases[] = {
      {"FLAT resets the channel of its page",
       [] {
         PopupUnderARecall(kPopupFlat, FlatPopup_Open, FlatPopup_Run, [] { Event(170, FlatPopup_Run); });
         if (Popup_IsOnTop(kPopupFlat)) {
           FlatPopup_State().result = 1;
           FlatPopup_Run();
         }
       },
       [] {
         EXPECT_EQ(EqGain(kPage), 48);
         EXPECT_EQ(Page_Get(kPage, PageSection::Header, 0, PageField::Modified), 1);
       }},
      {"BANK Save stores the channel of its page",
       [] {
         NameUnderARecall("P1");
         ASSERT_EQ(ProcLib_StorePreset(), 1);
       },
       [] {
         ASSERT_EQ(ProcLib_PresetName(proclib::kInputBank, 1), "P1");
         const ProcLibPreset& p = ProcLib_Library().banks[proclib::kInputBank].presets[1];
         EXPECT_EQ(p[proclib::kInBands + 8], 40);  // the first band's gain
       }},
      {"F2 copies its page after it",
       [] {
         NameUnderARecall("COPY");
         Page_InsertNextAs(std::nullopt, 0);
       },
       [] {
         EXPECT_EQ(Name(kPage + 1), "COPY");
         EXPECT_EQ(EqGain(kPage + 1), 40);
       }},
      {"Insert New follows its page",
       [] {
         NameUnderARecall("NEWP");
         Page_InsertNew(std::nullopt, 0);
       },
       [] { EXPECT_EQ(Name(kPage + 1), "NEWP"); }},
      {"PAGE Save As names its page",
       [] {
         NameUnderARecall("SAVED");
         Page_SaveAs();
       },
       [] { EXPECT_EQ(Name(kPage), "SAVED"); }},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    const auto other = PageBytes(kOther);
    c.ask();
    ASSERT_EQ(Name(Sel_GetPage()), "OTHER") << "the recall under the box stands";
    EXPECT_EQ(EqGain(Sel_GetPage()), 30) << "the page recalled meanwhile is untouched";
    if (State_Get(StateKey::PageCount) == 10) {
      EXPECT_EQ(PageBytes(kOther), other);
    }
    c.touched_its_own();
  }
}

// The page asked on is removed while the box stands: the act is refused in words, and
// nothing lands on another page.
TEST_F(ActsAfterABox, AnActWhosePageLeftTheShowIsRefusedInWords) {
  const auto gone = [] { PageBuf_DeletePage(kPage, 0); };
  NameUnderARecall("COPY", gone);
  Page_InsertNextAs(std::nullopt, 0);
  EXPECT_EQ(State_Get(StateKey::PageCount), 9);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"),
            (std::vector<std::string>{"MsgBox_Ok P3 left the show while the question stood: no page is inserted"}));

  msgbox_seam::Reset();
  State_Set(StateKey::CurrentPage, kPage);
  const std::string asked = Name(kPage);
  NameUnderARecall("P1", gone);
  EXPECT_EQ(ProcLib_StorePreset(), 0);
  EXPECT_EQ(ProcLib_PresetCount(proclib::kInputBank), 1);
  EXPECT_EQ(msgbox_seam::CallsNamed("MsgBox_Ok"),
            (std::vector<std::string>{"MsgBox_Ok " + asked + " left the show while the question stood: nothing is stored"}));
}

}  // namespace
