#pragma once
// The window tests' pictures: the screen saved under the build tree (windows_shots/), and,
// for the tests that draw to be looked at, compared with the picture kept under the same name
// in tests/windows/pictures/, so that what a window draws, not only that it draws without a
// crash, is tested. DK_KEEP_PICTURES=1 in the environment keeps the pictures drawn instead
// (to look at them before committing a change of a window's look).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gfx/image_file.h"
#include "platform/ui/test_hooks.h"

namespace windows_pictures {

inline std::string ShotPath(const std::string& name) {
  const std::string folder = std::string(DK_DIST) + "/../windows_shots";
  std::filesystem::create_directories(folder);
  return folder + "/" + name + ".png";
}

inline void Save(const std::string& name) { ASSERT_TRUE(plat::ui::SaveScreenPng(ShotPath(name)).ok()); }

// The screen as it stands against the kept picture NAME.png: same size, same pixels.
inline void ExpectKept(const std::string& name) {
  Save(name);
  const std::string kept = std::string(DK_SOURCE_DIR) + "/tests/windows/pictures/" + name + ".png";
  const char* keep = std::getenv("DK_KEEP_PICTURES");
  if (keep != nullptr && std::string(keep) == "1") {
    std::filesystem::create_directories(std::filesystem::path(kept).parent_path());
    std::filesystem::copy_file(ShotPath(name), kept, std::filesystem::copy_options::overwrite_existing);
    return;
  }
  auto want = plat::gfx::LoadImageFile(kept);
  ASSERT_TRUE(want.ok()) << "no kept picture " << kept << " (DK_KEEP_PICTURES=1 keeps the one drawn)";
  auto drawn = plat::gfx::LoadImageFile(ShotPath(name));
  ASSERT_TRUE(drawn.ok()) << ShotPath(name);
  const plat::gfx::Image& got = drawn.value();
  ASSERT_EQ(got.width(), want.value().width()) << name;
  ASSERT_EQ(got.height(), want.value().height()) << name;
  int differ = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x)
      if ((got.At(x, y) & 0xFFFFFFu) != (want.value().At(x, y) & 0xFFFFFFu)) {
        if (differ++ == 0) first_x = x, first_y = y;
      }
  EXPECT_EQ(differ, 0) << name << " differs from the kept picture in " << differ << " pixels, the first at "
                       << first_x << " " << first_y << ": drawn " << ShotPath(name) << ", kept " << kept;
}

}  // namespace windows_pictures
