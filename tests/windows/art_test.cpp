// deskora's pictures of its own controls: the sizes and key pixels the controls rely on.

#include <gtest/gtest.h>

#include <string>

#include "deskora/windows/controls/control_pictures.h"

namespace {

using plat::gfx::Rgb;

TEST(ControlArt, PicturesHaveTheirSizesAndKeys) {
  struct Case {
    std::string name;
    int width, height;
    int key_x, key_y;  // the pixel the control keys the picture by; -1: drawn opaque
    Rgb key;
  };
  std::vector<Case> cases;
  for (const char* cap : {"RED", "GREEN", "BLUE", "YELLOW", "GRAY"})
    for (const char* state : {"1", "2"}) cases.push_back({std::string(cap) + state, 41, 34, 0, 33, {0, 255, 0}});
  cases.push_back({"LABEL1", 57, 16, -1, -1, {}});
  cases.push_back({"LABEL2", 57, 16, -1, -1, {}});
  cases.push_back({"BOUTTON", 157, 50, 0, 49, {255, 0, 255}});
  cases.push_back({"FADER", 8, 22, -1, -1, {}});
  cases.push_back({"QUEUE", 12, 128, -1, -1, {}});
  for (const char* tab : {"ENABLE_H", "DISABLE_H"}) cases.push_back({tab, 140, 26, 0, 0, {255, 0, 0}});
  for (const char* tab : {"ENABLE_V", "DISABLE_V"}) cases.push_back({tab, 26, 140, 0, 0, {255, 0, 0}});
  for (const Case& c : cases) {
    const plat::gfx::Image& p = ControlPicture(c.name);
    ASSERT_EQ(p.width(), c.width) << c.name;
    ASSERT_EQ(p.height(), c.height) << c.name;
    if (c.key_x < 0) continue;
    EXPECT_EQ(Rgb::FromPixel(p.At(c.key_x, c.key_y)), c.key) << c.name;
  }
  // The button's face is white where the lit tint shows, and the caps differ when dimmed.
  EXPECT_EQ(Rgb::FromPixel(ControlPicture("BOUTTON").At(78, 25)), (Rgb{255, 255, 255}));
  EXPECT_FALSE(ControlPicture("RED1") == ControlPicture("RED2"));
  // The tabs' base, which the strip's band is made of, is the tab's body.
  const plat::gfx::Image& tab = ControlPicture("ENABLE_H");
  EXPECT_EQ(tab.At(138, 24), tab.At(70, 24));
  EXPECT_NE(Rgb::FromPixel(tab.At(138, 24)), (Rgb{255, 0, 0}));
  EXPECT_EQ(ControlPicture("ENABLE_V").At(24, 1), tab.At(138, 24));
}

}  // namespace
