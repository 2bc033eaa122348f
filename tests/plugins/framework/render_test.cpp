/*
 * Paints buttons and a popup menu and compares single pixels of the composed screen with the
 * expected colours. A test creates its controls, lets ProcessMessages paint them, turns a point of
 * a control into a screen point with At and reads it through ScreenAt. The menu can be seen only
 * while its modal loop runs, so its checks sit in a script queued before MenuTrack.
 */
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/ui/screen.h"

namespace fwtest {
namespace {

// Each call composes the whole screen anew, so it shows what has been painted so far; a pending
// repaint must be processed first.
plat::gfx::Rgb ScreenAt(int x, int y) {
  return plat::gfx::Rgb::FromPixel(ui::ComposeScreen().At(x, y));
}

// Flips each channel, so 192 becomes 63. The casts are needed because 255 minus a byte is an int,
// which braces do not narrow.
plat::gfx::Rgb Inverted(plat::gfx::Rgb c) {
  return plat::gfx::Rgb{static_cast<std::uint8_t>(255 - c.r), static_cast<std::uint8_t>(255 - c.g),
                        static_cast<std::uint8_t>(255 - c.b)};
}

using Render = ControlLibrary;

TEST_F(Render, ControlsAndMenuOnTheScreen) {
  Start();
  Host();
  const plat::gfx::Rgb blue{0, 0, 255}, green{0, 255, 0};
  ui::WindowId toggle = ZR2CTL_CreateI2p(host_, 1, 10, 10, ZR2CTL_I2P_TOGGLE | ZR2CTL_I2P_NO_FOCUS_MARK,
                                         TestBitmap(900), TestBitmap(901), nullptr, Record, nullptr);
  ui::ProcessMessages();
  const ui::Point t = At(toggle, 10, 8);
  EXPECT_EQ(ScreenAt(t.x, t.y), blue);
  Click(toggle);
  EXPECT_EQ(ScreenAt(t.x, t.y), green);  // the second picture after a click

  // An inactive button without an inactive picture gets the bevel in white.
  ui::WindowId inactive = ZR2CTL_CreateI2p(host_, 2, 40, 10, ZR2CTL_I2P_TOGGLE, TestBitmap(900), TestBitmap(901),
                                           nullptr, Record, nullptr);
  ZR2CTL_SetHighlight(inactive, 0);
  ui::ProcessMessages();
  // Counts white pixels in the top left 8 x 8 square, each match adding 1. More than 4 of the 64
  // is enough, so the exact shape of the bevel is not fixed here.
  int white = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const ui::Point p = At(inactive, x, y);
      white += ScreenAt(p.x, p.y) == plat::gfx::kWhite;
    }
  EXPECT_GT(white, 4);
  // A focused active button shows the red corner mark.
  ui::WindowId focused = ZR2CTL_CreateI2p(host_, 3, 70, 10, ZR2CTL_I2P_TOGGLE, TestBitmap(900), TestBitmap(901),
                                          nullptr, Record, nullptr);
  ui::SetFocus(focused);
  ui::ProcessMessages();
  const ui::Point mark = At(focused, 1, 1);
  EXPECT_EQ(ScreenAt(mark.x, mark.y), ZR2CTL_GetColor(2));
  // A round button shows the background outside its circle.
  ui::WindowId round = ZR2CTL_CreateI2p(host_, 4, 100, 10, ZR2CTL_I2P_TOGGLE, TestBitmap(910), TestBitmap(911),
                                        nullptr, Record, nullptr);
  ZR2CTL_I2pSetRound(round, true);
  ui::ProcessMessages();
  // (1, 1) lies about 19.8 pixels from (15, 15), outside any circle around that centre that stays
  // within the button's edges.
  const ui::Point centre = At(round, 15, 15), outside = At(round, 1, 1);
  EXPECT_EQ(ScreenAt(centre.x, centre.y), (plat::gfx::Rgb{0x10, 0x10, 0x10}));
  EXPECT_NE(ScreenAt(outside.x, outside.y), (plat::gfx::Rgb{0x10, 0x10, 0x10}));

  ZR2CTL_Menu* menu = ZR2CTL_SharedMenu();
  // The menu is shared, so items left by an earlier user have to go before new ones are added.
  ZR2CTL_MenuClear(menu);
  ZR2CTL_MenuAdd(menu, ZR2CTL_MENU_TITLE, 0, "Mouse Control mode", nullptr, nullptr, 0);
  ZR2CTL_MenuAdd(menu, 0, 30, "Sequential moves", nullptr, ZR2CTL_LibraryIcon(1617), 0);
  ZR2CTL_MenuAdd(menu, 0, 31, "Set By Position", nullptr, ZR2CTL_LibraryIcon(1618), 0);
  ZR2CTL_MenuAdd(menu, 0, 32, "Grap and Move", nullptr, ZR2CTL_LibraryIcon(1619), 0);
  // The last argument puts this item and the exit item in a second column, shorter than the first,
  // which leaves room to look at the shadow beside it.
  ZR2CTL_MenuAdd(menu, 0, 40, "Two\nlines", nullptr, nullptr, 1);
  ZR2CTL_MenuAdd(menu, ZR2CTL_MENU_EXIT, 0, "Exit Menu", nullptr, ZR2CTL_LibraryIcon(1612), 1);
  ZR2CTL_MenuCheck(menu, 31, 1);
  // Item 32 is disabled but not checked, so the face under its hatching is colour 14, not colour
  // 5.
  ZR2CTL_MenuFind(menu, 32)->state |= ZR2CTL_MENU_DISABLED;
  // Runs inside the MenuTrack call at the end of the test, while the locals it captures by
  // reference still exist.
  ui::PushModalScript([&](ui::ModalContext& m) {
    // The menu has to be painted before its pixels are read.
    ui::ProcessMessages();
    const ui::Rect r = ui::GetWindowRect(m.window());
    const ZR2CTL_MenuItem& checked = *ZR2CTL_MenuFind(menu, 31);
    const ZR2CTL_MenuItem& disabled = *ZR2CTL_MenuFind(menu, 32);
    const ZR2CTL_MenuItem& normal = *ZR2CTL_MenuFind(menu, 30);
    const ZR2CTL_MenuItem& two = *ZR2CTL_MenuFind(menu, 40);
    // The checked item is filled with colour 5, a plain one with colour 14, inside the
    // raised edge (white at the top left, colour 11 at the bottom right).
    EXPECT_EQ(ScreenAt(r.left + checked.x + 45, r.top + checked.y + 3), ZR2CTL_GetColor(5));
    EXPECT_EQ(ScreenAt(r.left + normal.x + 45, r.top + normal.y + 3), ZR2CTL_GetColor(14));
    EXPECT_EQ(ScreenAt(r.left + normal.x + 45, r.top + normal.y + 1), plat::gfx::kWhite);
    EXPECT_EQ(ScreenAt(r.left + normal.x + 45, r.top + normal.y + normal.height - 2), ZR2CTL_GetColor(11));
    EXPECT_EQ(ScreenAt(r.left + normal.x + 45, r.top + normal.y), plat::gfx::kBlack);  // outline
    // The disabled item is hatched: white where x + y is even, the face inverted elsewhere.
    for (int dx = 40; dx < 42; ++dx) {
      // The parity is taken in menu window coordinates, not from the item's corner or the
      // screen's. Two neighbouring columns give one pixel of each kind.
      const int x = disabled.x + dx, y = disabled.y + 3;
      EXPECT_EQ(ScreenAt(r.left + x, r.top + y), (x + y) % 2 == 0 ? plat::gfx::kWhite : Inverted(ZR2CTL_GetColor(14)))
          << x << "," << y;
    }
    // The shadow: 11 pixels right and down, black, and only there.
    const int sx = r.left + two.x + two.width + 5, sy = r.top + two.y + 20;
    EXPECT_EQ(ScreenAt(sx, sy), plat::gfx::kBlack);
    // Same column as the shadow point but only 5 pixels below the window's top, so the desktop
    // must still show through.
    const ui::Point desk{r.left + two.x + two.width + 5, r.top + 5};
    EXPECT_NE(ScreenAt(desk.x, desk.y), plat::gfx::kBlack);  // above the shadow's start
    // The window is 10 pixels wider than its last column, the strip in which the shadow falls.
    EXPECT_EQ(ui::GetWindowRect(m.window()).Width(), two.x + two.width + 10);
    const std::string path = std::string(DK_ARTIFACT_DIR) + "/framework_render.png";
    // Saved from within the script, while the menu is still on the screen.
    EXPECT_TRUE(ui::SaveScreenPng(path));
    // Ends the modal loop without a choice, which MenuTrack reports as 0.
    m.End(0);
  });
  EXPECT_EQ(ZR2CTL_MenuTrack(host_, 0, 200, 150, menu), 0);
}


// Gives each of 33 buttons its own width, from 10 to 42, and paints them all before the first
// check, so a mask pushed out of the cache by a later width would show.
TEST_F(Render, RoundButtonsOfManyWidthsAllGetTheirMask) {
  Start();
  Host();
  // The last button starts at (100, 225) and is 42 wide, so the grid needs a host at least 267
  // high. The steps of 50 and 45 exceed the widest button, so none overlap.
  ui::MoveWindow(host_, ui::Rect{0, 0, 400, 320});
  // 33 widths: beyond the 31 the mask cache holds, each still draws round.
  std::vector<plat::gfx::Image> faces;
  // The buttons are given addresses of elements, so all the pictures are built first and the
  // vector must not grow after that.
  faces.reserve(33);
  for (int i = 0; i < 33; ++i) faces.emplace_back(10 + i, 10 + i, 0xFF102030u);
  std::vector<ui::WindowId> buttons;
  for (int i = 0; i < 33; ++i) {
    const int x = (i % 6) * 50, y = (i / 6) * 45;
    ui::WindowId b = ZR2CTL_CreateI2p(host_, 10 + i, x, y, ZR2CTL_I2P_TOGGLE | ZR2CTL_I2P_NO_FOCUS_MARK, &faces[i],
                                      &faces[i], nullptr, Record, nullptr);
    ASSERT_NE(b, ui::kNoWindow);
    ZR2CTL_I2pSetRound(b, true);
    buttons.push_back(b);
  }
  ui::ProcessMessages();
  for (int i = 0; i < 33; ++i) {
    const int w = 10 + i;
    const ui::Point centre = At(buttons[i], w / 2, w / 2), corner = At(buttons[i], 0, 0);
    // The fill 0xFF102030 without its alpha byte. The corner must differ from it, or the button
    // was drawn square.
    EXPECT_EQ(ScreenAt(centre.x, centre.y), (plat::gfx::Rgb{0x10, 0x20, 0x30})) << w;
    EXPECT_NE(ScreenAt(corner.x, corner.y), (plat::gfx::Rgb{0x10, 0x20, 0x30})) << w;
  }
}

}  // namespace
}  // namespace fwtest
