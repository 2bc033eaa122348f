// The meter bars, the master and selected-dynamics meters and the scales, drawn on a test
// canvas that is written as a PNG; sampled pixels check the lit heights and the colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "deskora/engine/meters.h"
#include "deskora/model/console_state.h"
#include "deskora/model/system_config.h"
#include "deskora/toolkit/draw.h"
#include "deskora/toolkit/palette.h"
#include "deskora/toolkit/skin_regions.h"
#include "platform/gfx/image_file.h"
#include "platform/gfx/pictures.h"
#include "tests/support/autohide_probe.h"
#include "tests/support/drawing_state.h"

namespace {

using plat::gfx::Image;

class MeterDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drawing_state::Reset());
    Back().Fill(Colour(88).ToPixel());
    Meter_ResetForTest();
    auto picture = plat::gfx::LoadPicture(plat::sys::ThisModule(), kPictureMeters);
    ASSERT_TRUE(picture.ok());
    meters_ = std::move(picture).value();
  }
  static Image& Back() { return Draw_Image(kImageBackBuffer); }
  static plat::gfx::Rgb Colour(int index) { return *Palette_Colour(index); }
  static std::uint32_t Px(int x, int y) { return Back().At(x, y) | 0xFF000000u; }
  static MeterRecord& Rec(int table, int index) {
    static constexpr int kFirst[4] = {kMeterFirstStrip, 0, kMeterFirstOutput, kMeterFirstPanel};
    return Meter_TablesForTest().meters[static_cast<std::size_t>(kFirst[table] + index)];
  }
  // Rows from the bottom of a bar that show the level piece's own pixels.
  int LitRows(const skin::Region& level, int dx, int dy) const {
    const int h = level.Height();
    int n = 0;
    for (int row = h - 1; row >= 0; --row) {
      if (Px(dx + 1, dy + row) != (meters_.At(level.x1 + 1, level.y1 + row) | 0xFF000000u)) break;
      ++n;
    }
    return n;
  }
  static bool RowsAre(int x, int y1, int y2, int colour) {
    for (int y = y1; y < y2; ++y)
      if (Px(x, y) != Colour(colour).ToPixel()) return false;
    return true;
  }
  static bool TextIn(int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x)
        if (Px(x, y) == Colour(colour).ToPixel()) return true;
    return false;
  }
  static std::string OutPath(const std::string& name) { return std::string(DK_DIST) + "/../" + name; }

  Image meters_;
};

TEST_F(MeterDraw, BarsOfEveryTableAndStyleWithTheMasterAndSelectedMeters) {
  const skin::Region& sl = skin::kMeterStripLevel;
  const skin::Region& sp = skin::kMeterStripPeak;
  const skin::Region& cl = skin::kMeterColumnLevel;
  const skin::Region& cp = skin::kMeterColumnPeak;
  // Tables 0..3, styles 0..2; codes spread so that each bar differs.
  struct Bar {
    int table, index, style, x, y;
    bool strip_pieces;
  };
  std::vector<Bar> bars;
  for (int table = 0; table < 4; ++table)
    for (int style = 0; style < 3; ++style) {
      const int n = table * 3 + style;
      const int index = table == 3 ? 1 + style : 2 * n;
      MeterRecord& r = Rec(table, index);
      r.level = static_cast<float>(40 + 17 * n);
      r.peak = r.level + 30;
      r.reduction = static_cast<float>(20 + 15 * n);
      bars.push_back({table, index, style, 20 + 16 * n, 60, n % 2 == 0});
    }
  for (const Bar& b : bars) {
    if (b.strip_pieces) {
      Meter_DrawBar(sl.x1, sl.y1, sp.x1, sp.y1, sl.Height(), sl.Width(), b.x, b.y, b.table, b.index, b.style);
    } else {
      Meter_DrawBar(cl.x1, cl.y1, cp.x1, cp.y1, cl.Height(), cl.Width(), b.x, b.y, b.table, b.index, b.style);
    }
  }
  for (const Bar& b : bars) {
    const MeterRecord& r = Rec(b.table, b.index);
    const skin::Region& level = b.strip_pieces ? sl : cl;
    const int h = level.Height();
    const int lit = Meter_BarHeight(static_cast<int>(r.level), h, 3);
    const int red = Meter_BarHeight(static_cast<int>(r.reduction), h, 3);
    const std::string what = "table " + std::to_string(b.table) + " style " + std::to_string(b.style);
    if (b.style == 0) {
      EXPECT_EQ(LitRows(level, b.x, b.y), lit) << what;
      // The peak segment in the peak piece's pixels, one step above the peak's height.
      const skin::Region& peak = b.strip_pieces ? sp : cp;
      const int p = Meter_BarHeight(static_cast<int>(r.peak), h, 3);
      EXPECT_EQ(Px(b.x + 1, b.y + h - p - 1), meters_.At(peak.x1 + 1, peak.y1 + h - p - 1) | 0xFF000000u) << what;
      EXPECT_TRUE(RowsAre(b.x + 1, b.y, b.y + h - p - 3, 25)) << what << ": dark above";
    } else if (b.style == 1) {
      EXPECT_TRUE(RowsAre(b.x + 1, b.y, b.y + red, 72)) << what;
      EXPECT_TRUE(RowsAre(b.x + 1, b.y + red, b.y + h, 60)) << what;
    } else {
      EXPECT_TRUE(RowsAre(b.x + 1, b.y, b.y + red, 214)) << what;
      EXPECT_EQ(LitRows(level, b.x, b.y), std::min(lit, h - red)) << what << ": the reduction over the level";
    }
  }
  // A meter that does not exist shows dark.
  Meter_DrawBar(cl.x1, cl.y1, cp.x1, cp.y1, cl.Height(), cl.Width(), 300, 60, 1, 255, 0);
  EXPECT_TRUE(RowsAre(301, 60, 60 + cl.Height(), 25));

  // Panel meters: the selected channel, LEFT and RIGHT, and the selected dynamics.
  Rec(3, kPanelSelected) = {200, 230, 0, 0};
  Rec(3, kPanelSelected2) = {120, 120, 0, 0};
  Rec(3, kPanelLeft) = {250, 250, 0, 0};
  Rec(3, kPanelRight) = {180, 210, 0, 0};
  Rec(3, kPanelDynamicsB) = {160, 0, 0, 0};
  Rec(3, kPanelDynamicsA) = {0, 0, 140, 0};
  Meter_RequestRedraw();
  Meter_DrawMaster();
  Meter_DrawSelected();
  EXPECT_EQ(Meter_Tables().redraw, 0) << "the static parts are drawn";
  Meter_DrawScale(420, 160, 226, 10);
  Meter_DrawScale(160, 160, 226, 10);
  ASSERT_TRUE(plat::gfx::SavePng(OutPath("engine_meters.png"), Back()).ok());

  // The master's LEFT bar, the tallest: 252 pixels in steps of 4.
  const skin::Region& pl = skin::kMeterPanelLevel;
  EXPECT_EQ(LitRows(pl, 712 + 62, 48 + 30), Meter_BarHeight(250, 252, 4));
  EXPECT_EQ(LitRows(pl, 712 + 2, 48 + 30), Meter_BarHeight(200, 252, 4));
  // The selected dynamics' reduction through the display scale: colour 72 over colour 60.
  const int gr = Meter_BarHeight(Meter_GrDisplayCode(140), 232, 4);
  ASSERT_GT(gr, 0);
  EXPECT_TRUE(RowsAre(4 + 55, 78, 78 + gr, 72));
  EXPECT_TRUE(RowsAre(4 + 55, 78 + gr, 78 + 232, 60));

  // Scales: 8 labels 31.5 apart at x 420, 9 labels 29 apart at x 160.
  for (int i = 0; i < 9; ++i) {
    const int wide = 160 + static_cast<int>(i * 31.5), narrow = 160 + i * 29;
    EXPECT_EQ(TextIn(395, wide - 5, 420, wide + 5, 226), i < 8) << "wide label " << i;
    EXPECT_TRUE(TextIn(135, narrow - 5, 160, narrow + 5, 226)) << "narrow label " << i;
  }
}

// The bars write the target's rows themselves: at the screen's edges they leave exactly the
// pixels that the canvas's fills and copies leave, row for row.
TEST_F(MeterDraw, BarsCutAtTheScreenEdgesAsTheCanvasCutsThem) {
  const skin::Region& l = skin::kMeterStripLevel;
  const skin::Region& pk = skin::kMeterStripPeak;
  const int h = l.Height(), w = l.Width(), step = Meter_BarStep(h);
  MeterRecord& r = Rec(kMeterTableStrips, 0);
  r = {150, 200, 90, 0};
  const int lit = Meter_BarHeight(150, h, step), p = Meter_BarHeight(200, h, step), red = Meter_BarHeight(90, h, step);
  const struct {
    int x, y;
  } places[] = {{-3, 100}, {kScreenWidth - 2, 100}, {200, -20}, {300, kScreenHeight - 30}, {-w - 1, 100}};
  for (int style = 0; style < 3; ++style)
    for (const auto& at : places) {
      Back().Fill(Colour(88).ToPixel());
      Image expected = Back();
      plat::gfx::Canvas c(expected);
      const auto fill = [&](int y1, int y2, int colour) {
        if (y2 >= y1) c.FillRect({at.x, at.y + y1, at.x + w, at.y + y2 + 1}, Colour(colour));
      };
      if (style != 1) {
        fill(0, h - lit - 1, 25);
        c.Copy({at.x, at.y + h - lit}, meters_, {l.x1, l.y1 + h - lit, l.x1 + w, l.y1 + h});
        c.Copy({at.x, at.y + h - p - step}, meters_, {pk.x1, pk.y1 + h - p - step, pk.x1 + w, pk.y1 + h - p});
      }
      if (style == 1) fill(0, red - 1, 72), fill(red, h - 1, 60);
      if (style == 2) fill(0, red - 1, 214);
      Meter_DrawBar(l.x1, l.y1, pk.x1, pk.y1, h, w, at.x, at.y, kMeterTableStrips, 0, style);
      EXPECT_TRUE(Back() == expected) << "style " << style << " at " << at.x << ", " << at.y;
    }
}

// A bar drawn again with the same values writes nothing (so nothing is shown again), in
// every style: the reduction band and the peak mark do not fight the level over their rows.
TEST_F(MeterDraw, ABarThatDidNotMoveIsNotWrittenAgain) {
  const skin::Region& l = skin::kMeterStripLevel;
  const skin::Region& pk = skin::kMeterStripPeak;
  Rec(kMeterTableStrips, 0) = {150, 200, 90, 0};
  Rec(kMeterTableStrips, 1) = {150, 160, 20, 0};
  for (int index = 0; index < 2; ++index)
    for (int style = 0; style < 3; ++style) {
      const auto draw = [&] {
        Meter_DrawBar(l.x1, l.y1, pk.x1, pk.y1, l.Height(), l.Width(), 200, 100, kMeterTableStrips, index, style);
      };
      draw();
      (void)Back().TakeChanged();
      draw();
      EXPECT_TRUE(Back().TakeChanged().Empty()) << "bar " << index << " style " << style;
    }
}

TEST_F(MeterDraw, StaticPartsOnlyOnARedrawRequest) {
  Meter_DrawMaster();
  Meter_DrawSelected();
  EXPECT_TRUE(RowsAre(738, 88, 98, 88)) << "no panel box without a request";
  Meter_RequestRedraw();
  Meter_DrawMaster();
  EXPECT_TRUE(RowsAre(738, 88, 98, 25));
}

// Meters repaint every pass: they never hide the floating play list over them, and a guard
// nested in another (the status bar's) leaves the outer one in force.
TEST_F(MeterDraw, MetersDoNotHideThePlayList) {
  const skin::Region& cl = skin::kMeterStripLevel;
  const skin::Region& cp = skin::kMeterStripPeak;
  AutoHideProbe probe;
  EXPECT_FALSE(probe.DrawsAnything([&] {
    Meter_RequestRedraw();
    Meter_DrawMaster();
    Meter_DrawSelected();
    Meter_DrawBar(cl.x1, cl.y1, cp.x1, cp.y1, cl.Height(), cl.Width(), 300, 60, 1, 0, 0);
  }));
  EXPECT_FALSE(probe.DrawsAnything([&] {
    const PlaylistAutoHideSuspended outer;
    Meter_DrawMaster();
    Draw_Pixel(300, 20, 4);
  }));
  EXPECT_TRUE(probe.DrawsAnything([] { Draw_Pixel(300, 20, 4); }));
}

}  // namespace
