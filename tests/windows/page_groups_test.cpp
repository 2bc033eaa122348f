// Page groups on three pages of the full console: choosing a new page's group, and an
// operator's session in PAGE GROUP SETTINGS (a page dragged onto a group, a group renamed).

#include "deskora/windows/page_groups.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "deskora/model/files.h"
#include "deskora/model/page_defaults.h"
#include "deskora/model/page_files.h"
#include "deskora/model/show_file.h"
#include "tests/model/console_fixture.h"
#include "tests/windows/windows_fixture.h"
#include "tests/support/temp_data_folder.h"

namespace {

using plat::ui::ModalContext;
using plat::ui::Point;

constexpr int kGroupOfTwo = 5;     // pages 0 and 1
constexpr int kTarget = 3;         // the group the pages are dragged to
constexpr int kFreeStrips[] = {1, 2, 64, 65};
constexpr int kFlaggedBuses[] = {10, 104};
constexpr int kKeyPageGroups = cs::kPageGroups;
constexpr int kPageGroupsSize = 101 * 491;

// Pages 0..2 copies of the console's page: 0 "ONE" and 1 "TWO" in group 5, 2 "THREE" in
// the common entry (100). FADER FREE strips 1, 2 (inputs) and 64, 65 (auxes); buses 10 and
// 104 flagged. Group 3 is not set up yet; its bus table names strip 1 with side strip 4.
class PageGroupTest : public ConsoleTest, protected WindowsHarness {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ASSERT_TRUE(folder_.Enter("dkgroups"));
    root_ = folder_.root();
    ASSERT_TRUE(Files_CreateDataFolder());

    const char* names[] = {"ONE", "TWO", "THREE"};
    for (int p = 0; p < 3; ++p) {
      Rec(p) = Rec(kPage);
      PageObj_SetText(p, objgroup::kHeaderText, 0, 0, names[p]);
      PageObj_Init(p, objgroup::kPageGroupNumber, p < 2 ? kGroupOfTwo : 100, 0);
    }
    State_Set(StateKey::PageCount, 3);
    State_Set(StateKey::CurrentPage, 1);
    for (int g = 0; g < 100; ++g)
      ShowCfg_AccessText(AccessMode::Set, ShowCfgKey::PageGroups, g, pgitem::kName, "GROUP " + std::to_string(g));
    for (int g : {kGroupOfTwo, kTarget}) {
      for (int j = 0; j < 105; ++j) {
        GroupSet(g, pgitem::kBusOwner, j, 255);
        GroupSet(g, pgitem::kBusSubIndex, j, 255);
      }
    }
    for (int s : kFreeStrips) {
      State_SetAt(StateKey::FaderFree, s, 0, 0, 1);
      GroupSet(kGroupOfTwo, pgitem::kStripKind, s, s < 64 ? 0 : 3);
      GroupSet(kGroupOfTwo, pgitem::kStereoMember, s, 255);
    }
    GroupSet(kGroupOfTwo, pgitem::kConfigured, 0, 1);
    GroupSet(kTarget, pgitem::kBusOwner, 7, 1);
    GroupSet(kTarget, pgitem::kBusSubIndex, 7, 4);
    for (int b : kFlaggedBuses) State_SetAt(StateKey::BusFlag, b, 0, 0, 1);
    for (int p = 0; p < 3; ++p) Rec(p).bytes[page::kHdrModified] = 0;
    StartWindows();
  }
  void TearDown() override {
    StopWindows();
    folder_.Leave();
    ConsoleTest::TearDown();
  }

  static void GroupSet(int group, int item, int index, int value) {
    if (item == pgitem::kConfigured) {
      ShowCfg_Set(ShowCfgKey::PageGroups, group, item, value);
    } else {
      ShowCfg_Set(ShowCfgKey::PageGroups, group, item, index, value);
    }
  }
  static int GroupGet(int group, int item, int index = 0) {
    return ShowCfg_Get(ShowCfgKey::PageGroups, group, item, index);
  }
  static std::vector<uint8_t> PageGroupBytes() {
    return {State_Block().bytes.begin() + kKeyPageGroups, State_Block().bytes.begin() + kKeyPageGroups + kPageGroupsSize};
  }

  // Shows PAGE GROUP SETTINGS; `script` acts in it, and the popup closes once the loop is
  // idle with the popup enabled again (no question open).
  void Session(std::function<void(TFPopupEditGroup&)> script) {
    TFPopupEditGroup& f = FPopupEditGroup();
    plat::ui::PushModalScript([&f, script](ModalContext&) { script(f); });
    WhenIdle([&f] {
      if (!plat::ui::IsWindowEnabled(f.Handle())) return false;
      f.SetModalResult(plat::ui::modal_result::kOk);
      return true;
    });
    f.ShowModal();
    ForgetIdleSteps();
  }

  // Drags row `page_row` of the page list onto row `group_row` of the group list.
  static void Drag(TFPopupEditGroup& f, int page_row, int group_row) {
    const plat::ui::Rect from = f.ListPage->ItemRect(page_row);
    const plat::ui::Rect to = f.ListGroup->ItemRect(group_row);
    const Point a = At(*f.ListPage, Point{from.left + 20, (from.top + from.bottom) / 2});
    const Point b = At(*f.ListGroup, Point{to.left + 20, (to.top + to.bottom) / 2});
    plat::ui::InjectMouseDown(a);
    plat::ui::InjectMouseMove(Point{a.x, a.y + 8});
    plat::ui::InjectMouseMove(Point{(a.x + b.x) / 2, b.y});
    plat::ui::InjectMouseMove(b);
    plat::ui::InjectMouseUp(b);
  }

  TempDataFolder folder_;
  std::filesystem::path root_;
};

TEST_F(PageGroupTest, ChooserOpensOnTheCurrentPagesGroup) {
  std::int8_t group = 2;  // not used
  plat::ui::PushModalScript([](ModalContext& m) {
    EXPECT_EQ(FPopupGroup().ListGroup->item_index(), kGroupOfTwo);
    m.Click("BtnCancel");
  });
  EXPECT_EQ(Group_Choose(group), 0);
  EXPECT_EQ(group, kGroupOfTwo);
  EXPECT_EQ(FPopupGroup().ListGroup->items.size(), 100u);
  EXPECT_EQ(FPopupGroup().ListGroup->items[7], "GROUP 7");

  plat::ui::PushModalScript([](ModalContext& m) {
    FPopupGroup().ListGroup->SetItemIndex(7);
    m.Click("BtnOK");
  });
  EXPECT_EQ(Group_Choose(group), 1);
  EXPECT_EQ(group, 7);

  // A page of the common entry has no row: OK stores nothing.
  State_Set(StateKey::CurrentPage, 2);
  plat::ui::PushModalScript([](ModalContext& m) {
    EXPECT_EQ(FPopupGroup().ListGroup->item_index(), -1);
    m.Click("BtnOK");
  });
  EXPECT_EQ(Group_Choose(group), 0);
  EXPECT_EQ(group, 100);
}

TEST_F(PageGroupTest, SettingsListTheCurrentGroupsPages) {
  Session([](TFPopupEditGroup& f) {
    EXPECT_EQ(f.ListGroup->item_index(), kGroupOfTwo);
    EXPECT_EQ(f.ListPage->items, (std::vector<std::string>{"ONE", "TWO"}));
    EXPECT_EQ(f.page_map()[0], 0);
    EXPECT_EQ(f.page_map()[1], 1);
  });
  TFPopupEditGroup& f = FPopupEditGroup();
  f.ListPages(100);
  EXPECT_EQ(f.ListPage->items, std::vector<std::string>{"THREE"});
  EXPECT_EQ(f.page_map()[0], 2);
  EXPECT_EQ(f.page_map()[1], 0);
}

TEST_F(PageGroupTest, DroppingAPageOnAGroupAsksAndCancelChangesNothing) {
  const PageRecord before = Rec(0);
  const std::vector<uint8_t> groups = PageGroupBytes();
  msgbox_seam::QueueAnswers({0});
  Session([](TFPopupEditGroup& f) { Drag(f, 0, kTarget); });
  EXPECT_EQ(msgbox_seam::TakeAskedTexts(),
            std::vector<std::string>{"Modify group attribute on page (All processings free will be reset)"});
  EXPECT_TRUE(Rec(0).bytes == before.bytes);
  EXPECT_TRUE(PageGroupBytes() == groups);
}

TEST_F(PageGroupTest, DroppingAPageOnItsOwnGroupAsksNothing) {
  const PageRecord before = Rec(0);
  Session([](TFPopupEditGroup& f) { Drag(f, 0, kGroupOfTwo); });
  EXPECT_TRUE(msgbox_seam::TakeAskedTexts().empty());
  EXPECT_TRUE(Rec(0).bytes == before.bytes);
}

TEST_F(PageGroupTest, OkMovesThePageAndResetsWhatTheGroupsDisagreeOn) {
  struct Case {
    const char* what;
    int target_configured;
    int target_kinds[4];  // of the free strips, when configured
    std::vector<int> reset_strips;
  };
  const Case cases[] = {
      // A new group takes the page's kinds: only input 1, whose bus the group's table
      // gives a side strip, is reset.
      {"new group", 0, {}, {1}},
      // A set-up group: aux 64 becomes an input (reset), aux 65 stays an aux (left alone).
      {"set-up group", 1, {0, 0, 0, 4}, {1, 64}},
  };
  const PageRecord page0 = Rec(0);
  const ConsoleState state = State_Block();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rec(0) = page0;
    State_Block() = state;
    GroupSet(kTarget, pgitem::kConfigured, 0, c.target_configured);
    if (c.target_configured != 0)
      for (int i = 0; i < 4; ++i) GroupSet(kTarget, pgitem::kStripKind, kFreeStrips[i], c.target_kinds[i]);
    // What the move must give: the page with exactly those resets, in the target group.
    Rec(4) = Rec(0);
    for (int b : kFlaggedBuses) PageInit_ProcessDefaults(4, b);
    for (int s : c.reset_strips) PageInit_ChannelDefaults(4, s);
    PageObj_Set(4, objgroup::kPageGroupNumber, kTarget, 0);

    msgbox_seam::QueueAnswers({1});
    Session([](TFPopupEditGroup& f) { Drag(f, 0, kTarget); });
    EXPECT_EQ(msgbox_seam::TakeAskedTexts().size(), 1u);
    EXPECT_EQ(PageObj_Get(0, objgroup::kPageGroupNumber, 0, 0), kTarget);
    EXPECT_EQ(Rec(0).bytes[page::kHdrModified], 1);
    EXPECT_TRUE(Rec(0).bytes == Rec(4).bytes) << "other resets than expected";
    EXPECT_EQ(GroupGet(kTarget, pgitem::kConfigured), 1);
    for (int i = 0; i < 4; ++i) {
      const int s = kFreeStrips[i];
      const int kind = c.target_configured != 0 ? c.target_kinds[i] : (s < 64 ? 0 : 3);
      EXPECT_EQ(GroupGet(kTarget, pgitem::kStripKind, s), kind) << s;
      EXPECT_EQ(GroupGet(kTarget, pgitem::kStereoMember, s), c.target_configured != 0 ? 0 : 255) << s;
    }
    // The list shows the group's pages at once: page 0 left group 5.
    EXPECT_EQ(FPopupEditGroup().ListPage->items, std::vector<std::string>{"TWO"});
  }
}

TEST_F(PageGroupTest, DoubleClickRenamesTheGroupAtOnce) {
  // A double click on group 3, and the name typed in the popup it opens.
  auto rename = [](std::string typed) {
    return [typed](TFPopupEditGroup& f) {
      plat::ui::PushModalScript([typed](ModalContext& m) {
        m.Type(typed);
        m.Click("BtnOK");
      });
      const plat::ui::Rect r = f.ListGroup->ItemRect(kTarget);
      const Point p = At(*f.ListGroup, Point{r.left + 10, (r.top + r.bottom) / 2});
      plat::ui::InjectClick(p);
      plat::ui::InjectClick(p);
    };
  };
  Session(rename("DRUMS"));
  EXPECT_EQ(FPopupEditGroup().ListGroup->items[kTarget], "DRUMS");
  EXPECT_EQ(ShowCfg_AccessText(AccessMode::Get, ShowCfgKey::PageGroups, kTarget, pgitem::kName, ""), "DRUMS");
  EXPECT_EQ(FPopupString().Label1->caption(), "Enter group name :");

  // A name that is no file name is refused: the group keeps "DRUMS".
  msgbox_seam::QueueAnswers({1});
  Session(rename("A/B"));
  EXPECT_EQ(msgbox_seam::TakeAskedTexts().size(), 1u);
  EXPECT_EQ(FPopupEditGroup().ListGroup->items[kTarget], "DRUMS");
  EXPECT_EQ(ShowCfg_AccessText(AccessMode::Get, ShowCfgKey::PageGroups, kTarget, pgitem::kName, ""), "DRUMS");
}

TEST_F(PageGroupTest, AMovedPageKeepsItsGroupThroughTheShowFiles) {
  msgbox_seam::QueueAnswers({1});
  Session([](TFPopupEditGroup& f) { Drag(f, 0, kTarget); });
  ASSERT_EQ(PageObj_Get(0, objgroup::kPageGroupNumber, 0, 0), kTarget);
  State_SetName(StateKey::ShowName, 0, "SHOW1");
  std::filesystem::create_directories(root_ / "FILES12J" / "SHOW1");
  PageFile_SetFreeMegabytesForTests(1000);
  ASSERT_EQ(PageFile_Save(0, 2, "SHOW1", "ONE"), 1);
  Show_SaveState(2);
  const PageRecord page = Rec(0);
  const std::vector<uint8_t> groups = PageGroupBytes();

  Rec(0).bytes.fill(0);
  for (int g = 0; g < 101; ++g) GroupSet(g, pgitem::kConfigured, 0, 0);
  // The page first: loading it into a cleared record sets up that record's group.
  ASSERT_EQ(PageFile_Load(0, 2, "SHOW1", "ONE"), 1);
  ASSERT_EQ(Show_LoadState(2), 1);
  PageFile_SetFreeMegabytesForTests(std::nullopt);
  EXPECT_TRUE(PageGroupBytes() == groups);
  EXPECT_EQ(PageObj_Get(0, objgroup::kPageGroupNumber, 0, 0), kTarget);
  EXPECT_EQ(Rec(0).bytes[page::kPageGroup], page.bytes[page::kPageGroup]);
}

// ---- Screenshots (build/windows_shots) ----

TEST_F(PageGroupTest, Screenshots) {
  // The chooser with its list dropped down.
  plat::ui::PushModalScript([](ModalContext&) {});
  WhenIdle([] {
    plat::ui::PushModalScript([](ModalContext&) {
      plat::ui::ProcessMessages();
      Shot("popup_group_dropped");
      plat::ui::InjectKey(plat::ui::key::kEscape);
    });
    FPopupGroup().ListGroup->DropDown();
    FPopupGroup().SetModalResult(plat::ui::modal_result::kCancel);
    return true;
  });
  std::int8_t group = 0;
  EXPECT_EQ(Group_Choose(group), 0);
  ForgetIdleSteps();

  // The settings while a page is dragged over group 3: the dashed mark around the row.
  TFPopupEditGroup& f = FPopupEditGroup();
  plat::ui::PushModalScript([&f](ModalContext&) {
    const plat::ui::Rect from = f.ListPage->ItemRect(0);
    const plat::ui::Rect to = f.ListGroup->ItemRect(kTarget);
    const Point a = At(*f.ListPage, Point{from.left + 20, (from.top + from.bottom) / 2});
    const Point b = At(*f.ListGroup, Point{to.left + 20, (to.top + to.bottom) / 2});
    plat::ui::InjectMouseDown(a);
    plat::ui::InjectMouseMove(Point{a.x, a.y + 8});
    plat::ui::InjectMouseMove(b);
  });
  WhenIdle([&f] {
    Shot("popup_edit_group_drag");
    // The mark: black dashes along the top edge of group 3's row.
    const plat::ui::Rect row = f.ListGroup->ItemRect(kTarget);
    const plat::gfx::Image& list = *plat::ui::WindowSurface(f.ListGroup->Handle());
    int black = 0;
    for (int x = row.left; x < row.right; ++x) black += list.At(x, row.top) == 0xFF000000u;
    EXPECT_GT(black, 10);
    EXPECT_LT(black, row.Width()) << "dashed";
    plat::ui::InjectMouseUp(At(*f.ListGroup, Point{row.left + 20, row.top + 3}));
    return true;
  });
  msgbox_seam::QueueAnswers({0});
  WhenIdle([&f] {
    if (!plat::ui::IsWindowEnabled(f.Handle()) || msgbox_seam::PendingAnswers() != 0) return false;
    f.SetModalResult(plat::ui::modal_result::kOk);
    return true;
  });
  f.ShowModal();
  EXPECT_EQ(msgbox_seam::TakeAskedTexts().size(), 1u);
}

}  // namespace
