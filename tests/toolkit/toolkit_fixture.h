#pragma once
// A clean toolkit for every test: the screen images loaded from this program's pictures,
// the back buffer selected and a zeroed model.
#include <gtest/gtest.h>

#include <string>

#include "deskora/model/console_state.h"
#include "deskora/model/system_config.h"
#include "deskora/toolkit/draw.h"
#include "deskora/toolkit/palette.h"
#include "tests/support/drawing_state.h"

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drawing_state::Reset());
  }

  static plat::gfx::Image& Back() { return Draw_Image(kImageBackBuffer); }
  static plat::gfx::Rgb Colour(int index) { return *Palette_Colour(index); }
  static plat::gfx::Rgb At(int x, int y) { return plat::gfx::Rgb::FromPixel(Back().At(x, y)); }
  // Paints the whole back buffer in one palette colour, without a report.
  static void Clear(int index = 25) { Back().Fill(Colour(index).ToPixel()); }
  static std::string OutPath(const std::string& name) { return std::string(DK_DIST) + "/../" + name; }
};
