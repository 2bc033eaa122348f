// Pictures of both setup sets and of the help screen, written for looking at (under
// /tmp/setup); each also checks what it shows.
#include <filesystem>
#include <set>

#include "platform/gfx/image_file.h"
#include "tests/screens/setup/setup_fixture.h"

namespace {

class Pictures : public SetupTest {
 protected:
  static void Shot(const std::string& name) {
    std::filesystem::create_directories("/tmp/setup");
    ASSERT_TRUE(plat::gfx::SavePng("/tmp/setup/" + name, Draw_Image(kImageBackBuffer)).ok());
  }
  static std::uint32_t At(int x, int y) { return Draw_Image(kImageBackBuffer).At(x, y); }
};

TEST_F(Pictures, BothSetupSetsWithASelectionInEach) {
  SetupScreen_Enter();
  Down(2);
  TypeWord("TAVU");
  Shot("setup_first_set.png");
  // The row boxes stand where the rows are drawn, the second set's too.
  EXPECT_EQ(At(300, 90 + 20 * 2 + 8), At(300, 440 + 8));
  Run(126);
  Down(3);
  Shot("setup_second_set.png");
  EXPECT_EQ(S().second_set, 1);
  EXPECT_EQ(S().selection, 3);
}

TEST_F(Pictures, HelpListsTheHotKeys) {
  HelpScreen_Enter();
  Shot("help.png");
  // Both columns carry text down to their last row.
  for (int x0 : {100, 480}) {
    std::set<std::uint32_t> colours;
    for (int x = x0; x < x0 + 150; ++x)
      for (int y = 60 + 25 * 20; y < 60 + 25 * 20 + 14; ++y) colours.insert(At(x, y));
    EXPECT_GE(colours.size(), 2u) << x0;
  }
}

}  // namespace
