#include <string>

#include "fixture.h"
#include "plugins/framework/zr2ctl_state.h"

namespace fwtest {
namespace {

class Popups : public ControlLibrary {
 protected:
  void SetUp() override {
    ControlLibrary::SetUp();
    Start();
    Host();
    menu_ = ZR2CTL_MenuCreate();
    ASSERT_NE(menu_, nullptr);
  }
  void TearDown() override {
    ZR2CTL_MenuFree(menu_);
    ControlLibrary::TearDown();
  }
  const ZR2CTL_MenuItem& ItemOf(int command) { return *ZR2CTL_MenuFind(menu_, command); }
  // Tracks the menu and clicks, inside the modal loop, at a point of the item (or of the
  // menu window when the item is null).
  int TrackAndClick(int command, int dx = 60, int dy = 20) {
    ui::PushModalScript([this, command, dx, dy](ui::ModalContext& m) {
      const ui::Rect r = ui::GetWindowRect(m.window());
      const ZR2CTL_MenuItem& it = ItemOf(command);
      ui::InjectClick(ui::Point{r.left + it.x + dx, r.top + it.y + dy});
    });
    return ZR2CTL_MenuTrack(host_, 0, 150, 150, menu_);
  }
  ZR2CTL_Menu* menu_ = nullptr;
};

TEST_F(Popups, MenuColumnsAndSizes) {
  ZR2CTL_MenuAdd(menu_, ZR2CTL_MENU_TITLE, 0, "Title", nullptr, nullptr, 0);
  ZR2CTL_MenuAdd(menu_, 0, 10, "ab", nullptr, nullptr, 0);
  ZR2CTL_MenuAdd(menu_, ZR2CTL_MENU_SEPARATOR, 0, "", nullptr, nullptr, 0);
  const std::string wide = "A rather long item text to measure";
  ZR2CTL_MenuAdd(menu_, 0, 20, wide.c_str(), nullptr, nullptr, 1);
  ZR2CTL_MenuAdd(menu_, 0, 21, nullptr, nullptr, nullptr, 1);
  const plat::gfx::Size size = ZR2CTL_MenuLayout(menu_);
  int tw = 0;
  ZR2CTL_TextExtent(ui::kNoWindow, ZR2CTL_GetFont(9), wide.c_str(), &tw, nullptr);
  // Column 0: a short text makes it 100 wide (the empty separator counts 170).
  const ZR2CTL_MenuItem& title = *static_cast<ZR2CTL_MenuItem*>(ZR2CTL_ArrayGet(&menu_->items, 1));
  EXPECT_EQ(title.width, 170);
  EXPECT_EQ(title.height, 22);
  EXPECT_EQ(ItemOf(10).y, 22);
  EXPECT_EQ(ItemOf(10).height, 40);
  const ZR2CTL_MenuItem& sep = *static_cast<ZR2CTL_MenuItem*>(ZR2CTL_ArrayGet(&menu_->items, 3));
  EXPECT_EQ(sep.height, 16);
  EXPECT_EQ(sep.y, 62);
  // Column 1 starts to the right at the top; text width + 70, and 170 for no text.
  EXPECT_EQ(ItemOf(20).x, 170);
  EXPECT_EQ(ItemOf(20).y, 0);
  EXPECT_EQ(ItemOf(20).width, std::max(tw + 70, 170));
  EXPECT_EQ(ItemOf(21).y, 40);
  EXPECT_EQ(size.width, 170 + ItemOf(20).width + 10);
  EXPECT_EQ(size.height, 80 + 10);
  // A short text alone gives the narrowest column, 100.
  ZR2CTL_MenuClear(menu_);
  ZR2CTL_MenuAdd(menu_, 0, 1, "ab", nullptr, nullptr, 0);
  EXPECT_EQ(ZR2CTL_MenuLayout(menu_).width, 110);
}

TEST_F(Popups, MenuAddRefusesBadHandlesAndCutsLongTexts) {
  ZR2CTL_Menu bogus;
  bogus.magic = 0x12345678;
  EXPECT_EQ(ZR2CTL_MenuAdd(&bogus, 0, 1, "x", nullptr, nullptr, 0), 0);
  EXPECT_EQ(ZR2CTL_MenuAdd(nullptr, 0, 1, "x", nullptr, nullptr, 0), 0);
  EXPECT_EQ(ZR2CTL_MenuTrack(host_, 0, 10, 10, &bogus), -1);
  EXPECT_EQ(ZR2CTL_MenuTrack(host_, 0, 10, 10, menu_), -1);  // empty
  const std::string text(300, 'x');
  ASSERT_EQ(ZR2CTL_MenuAdd(menu_, 0, 5, text.c_str(), nullptr, nullptr, 0), 1);
  EXPECT_EQ(std::string(ItemOf(5).text), std::string(127, 'x'));
  EXPECT_EQ(ItemOf(5).font, &ZR2CTL_GetFont(9));
  EXPECT_EQ(ZR2CTL_MenuCheck(menu_, 5, 1), 1);
  EXPECT_TRUE(ItemOf(5).state & ZR2CTL_MENU_CHECKED);
  EXPECT_EQ(ZR2CTL_MenuCheck(menu_, 5, 0), 1);
  EXPECT_FALSE(ItemOf(5).state & ZR2CTL_MENU_CHECKED);
  EXPECT_EQ(ZR2CTL_MenuCheck(menu_, 6, 1), 0);
  EXPECT_EQ(ZR2CTL_MenuFind(menu_, 6), nullptr);
}

TEST_F(Popups, MenuResults) {
  ZR2CTL_MenuAdd(menu_, ZR2CTL_MENU_TITLE, 1, "Title", nullptr, nullptr, 0);
  ZR2CTL_MenuAdd(menu_, 0, 10, "Ten", nullptr, nullptr, 0);
  ZR2CTL_MenuAdd(menu_, ZR2CTL_MENU_SEPARATOR, 11, "Sep", nullptr, nullptr, 0);
  ZR2CTL_MenuAdd(menu_, 0, 12, "Twelve", nullptr, nullptr, 0);
  ZR2CTL_MenuAdd(menu_, ZR2CTL_MENU_EXIT, 13, "Exit Menu", nullptr, nullptr, 0);
  ZR2CTL_MenuFind(menu_, 12)->state |= ZR2CTL_MENU_DISABLED;
  EXPECT_EQ(TrackAndClick(10), 10);
  EXPECT_EQ(TrackAndClick(13), 0);
  EXPECT_EQ(TrackAndClick(1, 20, 10), 1);  // a title is an item like the others
  // A separator or a disabled item does nothing; Escape then closes with 0.
  for (int command : {11, 12}) {
    ui::PushModalScript([this, command](ui::ModalContext& m) {
      const ui::Rect r = ui::GetWindowRect(m.window());
      const ZR2CTL_MenuItem& it = ItemOf(command);
      ui::InjectClick(ui::Point{r.left + it.x + 60, r.top + it.y + 8});
      ui::InjectKey(ui::key::kEscape);
    });
    EXPECT_EQ(ZR2CTL_MenuTrack(host_, 0, 150, 150, menu_), 0) << command;
  }
  // A click on an item's very edge is not inside it.
  ui::PushModalScript([this](ui::ModalContext& m) {
    const ui::Rect r = ui::GetWindowRect(m.window());
    ui::InjectClick(ui::Point{r.left + ItemOf(10).x, r.top + ItemOf(10).y + 20});
    ui::InjectKey(ui::key::kEscape);
  });
  EXPECT_EQ(ZR2CTL_MenuTrack(host_, 0, 150, 150, menu_), 0);
  // A right click closes with 0; with option 1 a choice is also posted to the owner.
  ui::PushModalScript([](ui::ModalContext& m) {
    ui::InjectClick(ui::Point{ui::GetWindowRect(m.window()).left + 30, ui::GetWindowRect(m.window()).top + 30},
                    ui::Button::Right);
  });
  EXPECT_EQ(ZR2CTL_MenuTrack(host_, ZR2CTL_MENU_POST_COMMAND, 150, 150, menu_), 0);
  ui::PushModalScript([this](ui::ModalContext& m) {
    // A second menu while this one is open is refused.
    EXPECT_EQ(ZR2CTL_MenuTrack(host_, 0, 10, 10, menu_), -1);
    const ui::Rect r = ui::GetWindowRect(m.window());
    ui::InjectClick(ui::Point{r.left + ItemOf(10).x + 60, r.top + ItemOf(10).y + 20});
  });
  g_commands.clear();
  EXPECT_EQ(ZR2CTL_MenuTrack(host_, ZR2CTL_MENU_POST_COMMAND, 150, 150, menu_), 10);
  ui::ProcessMessages();
  EXPECT_EQ(g_commands, (std::vector<Note>{{10, 0.0f, 0}}));
  EXPECT_EQ(ZR2CTL_MenuWindow(), ui::kNoWindow);
}

TEST_F(Popups, InfoBoxHidesTwoSecondsAfterTheLastUpdate) {
  ui::WindowId box = ZR2CTL_InfoWindow();
  ASSERT_NE(box, ui::kNoWindow);
  EXPECT_FALSE(ui::IsWindowVisible(box));
  ui::WindowId b = ZR2CTL_CreateButton(host_, 3, 40, 50, 0);
  ui::SetFocus(b);
  EXPECT_FALSE(ui::KillTimer(box, zr2ctl::kTimerInfo)) << "no ticks while hidden";
  // Timer ticks fall every 100 ms from the show.
  ZR2CTL_InfoShow(b, 5, 6, "+1.0 dB");
  EXPECT_TRUE(ui::IsWindowVisible(box));
  EXPECT_EQ(ui::GetFocus(), b);  // the box never takes the focus
  EXPECT_EQ(ui::GetWindowRect(box), (ui::Rect{145, 156, 225, 176}));
  EXPECT_EQ(ui::GetWindowText(box), "+1.0 dB");
  ZR2CTL_InfoRelease();
  ui::AdvanceTime(2099);
  EXPECT_TRUE(ui::IsWindowVisible(box));
  ui::AdvanceTime(1);
  EXPECT_FALSE(ui::IsWindowVisible(box));
  EXPECT_FALSE(ui::KillTimer(box, zr2ctl::kTimerInfo)) << "hidden again, no ticks";
  // Hidden, it ignores text and release.
  ZR2CTL_InfoSetText("x");
  EXPECT_EQ(ui::GetWindowText(box), "+1.0 dB");
  // Updates that keep coming keep it up, whatever the releases in between.
  for (int i = 0; i < 10; ++i) {
    ZR2CTL_InfoShow(b, 5, 6, std::to_string(i).c_str());
    ZR2CTL_InfoRelease();
    ui::AdvanceTime(500);
    EXPECT_TRUE(ui::IsWindowVisible(box)) << i;
  }
  ZR2CTL_InfoSetText("final");
  EXPECT_EQ(ui::GetWindowText(box), "final");
  ui::AdvanceTime(1600);
  EXPECT_FALSE(ui::IsWindowVisible(box));
  // Not released, it stays.
  ZR2CTL_InfoShow(b, 0, 0, "held");
  ui::AdvanceTime(5000);
  EXPECT_TRUE(ui::IsWindowVisible(box));
  // A text longer than the box's record is cut, not overrun.
  ZR2CTL_InfoShow(b, 0, 0, std::string(400, 'y').c_str());
  EXPECT_EQ(ui::GetWindowText(box).size(), 255u);
  ZR2CTL_End();
  EXPECT_FALSE(ui::IsWindow(box));
}

}  // namespace
}  // namespace fwtest
