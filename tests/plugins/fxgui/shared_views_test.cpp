// The view rules that several effects share: current display, peak meter bars, gain marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <filesystem>
#include <ostream>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "plugins/framework/fxplug.h"
#include "plugins/framework/fxplug_displays.h"
#include "plugins/framework/fxplug_meters.h"
#include "plugins/framework/zr2ctl.h"
#include "tests/plugins/test_env.h"

namespace {

namespace ui = plat::ui;
using plat::gfx::Rgb;

ui::LResult HostProc(ui::WindowId w, unsigned m, ui::WParam wp, ui::LParam lp) {
  return ui::DefaultWindowProc(w, m, wp, lp);
}

// Which display painted, in which colour.
struct Painted {
  int index;
  unsigned colour;
  // One defaulted operator serves both uses: ordering by index and then colour for the sort, and
  // equality for EXPECT_EQ.
  friend auto operator<=>(const Painted&, const Painted&) = default;
};
// GoogleTest finds this by its name and argument type, and prints readable pairs when a comparison
// fails.
void PrintTo(const Painted& p, std::ostream* os) { *os << "{" << p.index << ", " << p.colour << "}"; }
std::vector<Painted> g_painted;

// What painted since the last call, in index order (windows repaint in their own order).
std::vector<Painted> TakePainted() {
  // Runs the outstanding repaints first; without this the list would lack the paints that the last
  // call caused.
  ui::ProcessMessages();
  std::vector<Painted> p = std::move(g_painted);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  g_painted.clear();
  std::sort(p.begin(), p.end());
  return p;
}

// Notes the colour that the object gives the control at the moment of painting. The control id
// doubles as the display index.
ui::LResult DisplayProc(ZR2CTL_Window w, unsigned m, ui::WParam wp, ui::LParam lp, void* user) {
  if (m != ui::msg::kPaint) return ui::DefaultWindowProc(w, m, wp, lp);
  const auto* o = static_cast<const FxObject*>(user);
  const int index = ZR2CTL_GetControlId(w);
  ui::BeginPaint(w);
  g_painted.push_back({index, FXPLUG_DisplayColour(*o, index)});
  ui::EndPaint(w);
  return 0;
}

// Opens both views of one object before each test. No host callback is passed, as these tests look
// at pixels and object state.
class SharedViews : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = plugtest::StartHeadless("fxshared_");
    ASSERT_TRUE(ui::RegisterWindowClass(ui::WindowClass{"Host", HostProc, 0}));
    host_ = ui::CreateWindow(ui::CreateParams{"Host", "host", ui::style::kVisible, ui::Rect{0, 0, 640, 480}, ui::kNoWindow, 0});
    ASSERT_EQ(FXGUI_Init(nullptr), 0);
    o_ = static_cast<FxObject*>(FXGUI_Create(2, nullptr, nullptr));
    ASSERT_NE(o_, nullptr);
    void* parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(host_));
    ASSERT_EQ(FXGUI_OpenMainView(o_, parent, 0, 0, 200, 120), 0);
    ASSERT_EQ(FXGUI_OpenMiniView(o_, parent, 0, 300, 297, 59), 0);
    ui::ProcessMessages();
    // Drops whatever was painted while the views opened.
    g_painted.clear();
  }
  void TearDown() override {
    FXGUI_Destroy(o_);
    FXGUI_End();
    plugtest::StopHeadless(root_);
  }
  Rgb MainAt(int x, int y) const { return Rgb::FromPixel(ui::WindowSurface(o_->main_view)->At(x, y)); }
  Rgb MiniAt(int x, int y) const { return Rgb::FromPixel(ui::WindowSurface(o_->mini_view)->At(x, y)); }
  // The top-left pixel stands for the whole picture when a view's pixel is compared with it.
  static Rgb PictureAt(int number) { return Rgb::FromPixel(FXPLUG_Bitmap(number)->At(0, 0)); }

  std::filesystem::path root_;
  ui::WindowId host_ = ui::kNoWindow;
  FxObject* o_ = nullptr;
};

TEST_F(SharedViews, CurrentDisplayRedrawsOnlyWhatChanges) {
  for (int i = 1; i <= 3; ++i)
    FXPLUG_SetDisplayArea(*o_, i, ZR2CTL_CreateFree(o_->main_view, i, 10 * i, 10, 8, 8, DisplayProc, o_));
  ui::ProcessMessages();
  g_painted.clear();
  FXPLUG_SetCurrentDisplay(*o_, 2);
  // No display was current before, so the new one alone repaints.
  EXPECT_EQ(TakePainted(), (std::vector<Painted>{{2, 1}}));
  FXPLUG_SetCurrentDisplay(*o_, 2);  // already current
  EXPECT_TRUE(TakePainted().empty());
  FXPLUG_SetCurrentDisplay(*o_, 3);
  // A change repaints two areas: the old one, now in colour 0, and the new one in colour 1.
  EXPECT_EQ(TakePainted(), (std::vector<Painted>{{2, 0}, {3, 1}}));
  FXPLUG_SetCurrentDisplay(*o_, 0);
  // Index 0 means that no display is current, so the old area is repainted and nothing takes its
  // place.
  EXPECT_EQ(TakePainted(), (std::vector<Painted>{{3, 0}}));
  EXPECT_EQ(FXPLUG_DisplayColour(*o_, 0), 0u);
  // The areas go with the main view; the index stays with the object.
  FXPLUG_SetCurrentDisplay(*o_, 1);
  EXPECT_EQ(FXGUI_CloseMainView(o_), 0);
  EXPECT_TRUE(o_->displays.empty());
  EXPECT_EQ(o_->current_display, 1);
  FXPLUG_SetCurrentDisplay(*o_, 2);  // no area to redraw: harmless
}

TEST_F(SharedViews, PeakBarRowsFollowTheLevel) {
  struct Case {
    const char* what;
    // A linear amplitude where 1.0 is full scale, not a value in decibels.
    float hold;
    int rows;
  } cases[] = {
      {"full scale is 0 dB", 1.0f, 148},       {"+6 dB and above fill the bar", 2.0f, 160},
      {"-74 dB is the bottom", 0.0001995f, 0}, {"below -74 dB but above -80 shows 2", 0.00015f, 2},
      {"-80 dB and below show nothing", 0.0001f, 0}, {"silence", 0.0f, 0},
  };
  // The bar spans 80 dB, from -74 to +6, on 160 rows, which makes two rows per dB: 0 dB lies 74 dB
  // above the bottom and lights 148. The value 0.00015 is about -76.5 dB, under the scale but
  // still shown with 2 rows.
  for (const Case& c : cases) EXPECT_EQ(FXPLUG_PeakBarRows(c.hold), c.rows) << c.what;
}

TEST_F(SharedViews, PeakMeterBarsDrawHoldLightTheLampAndDecay) {
  // The left bar starts at x 10 and the right one at x 20, both at the top of the view; picture
  // 552 is the lit part and 553 the dark part.
  const FxPeakBars bars{10, 20, 0, 552, 553};
  FxPeakHolds holds;
  const float full[2] = {2147483647.0f, 0.0f};
  const std::uint8_t fresh[2] = {1, 1};
  PeakMeterBars(*o_, bars, holds, full, fresh, 2);
  // 148 lit rows from the bottom of a 160-row bar: rows 12 and below lit (the view is 120 high).
  EXPECT_EQ(MainAt(10, 11), PictureAt(553));
  EXPECT_EQ(MainAt(15, 12), PictureAt(552));
  // Row 119 is the lowest visible row and would be the first to show a lit bar.
  EXPECT_EQ(MainAt(20, 119), PictureAt(553));  // the right channel is silent
  EXPECT_FALSE(o_->overload);
  EXPECT_FLOAT_EQ(holds.hold[0], 0.9f);
  // Above full scale the lamp lights; it is blitted at once and again only on a change.
  const float over[2] = {0.0f, 1.2f * 2147483647.0f};
  PeakMeterBars(*o_, bars, holds, over, fresh, 2);
  EXPECT_TRUE(o_->overload);
  EXPECT_EQ(MiniAt(FXPLUG_Definition().mini_lamp.x, FXPLUG_Definition().mini_lamp.y), PictureAt(530));
  // A marker pixel over the lamp: a further blit would wipe it out, so its survival proves that an
  // unchanged overload state draws nothing.
  ui::WindowCanvas(o_->mini_view).SetPixel(FXPLUG_Definition().mini_lamp.x, FXPLUG_Definition().mini_lamp.y, Rgb{1, 2, 3});
  PeakMeterBars(*o_, bars, holds, over, fresh, 2);
  EXPECT_EQ(MiniAt(FXPLUG_Definition().mini_lamp.x, FXPLUG_Definition().mini_lamp.y), (Rgb{1, 2, 3}));
  // A stale value (not fresh) raises nothing; the holds fall back below full scale.
  const std::uint8_t stale[2] = {0, 0};
  // The hold of 1.2 has decayed to 1.08 after the last fresh call. The stale calls take it to
  // 0.972 and lower, so three are enough to put the lamp out.
  for (int i = 0; i < 3; ++i) PeakMeterBars(*o_, bars, holds, over, stale, 2);
  EXPECT_FALSE(o_->overload);
  // Picture 530 is the lit lamp and 531 the dark one.
  EXPECT_EQ(MiniAt(FXPLUG_Definition().mini_lamp.x, FXPLUG_Definition().mini_lamp.y), PictureAt(531));
}

TEST_F(SharedViews, GainKnobsCarryTheFourMarksInOrder) {
  const ZR2CTL_Window knob = ZR2CTL_CreateRotatif(o_->main_view, 8, 0, 0, 40, 40, 0x414000A0, FXPLUG_Bitmap(500), 19,
                                                  19, 235, 305, 10, 2, 5, 2.5118864e-26f, 1.9952623f, 0.5f, 0.01f,
                                                  nullptr, nullptr);
  FXPLUG_AddGainMarks(knob);
  const ZR2CTL_RotatifRecord* r = ZR2CTL_RotatifGet(knob);
  // Both assertions stop the test before the loop could read through a null record or past the
  // last mark.
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->predefined_count, 4);
  const char* labels[] = {"+3 db", "0 db", "-3 db", "-24 db"};
  // The factors are 10 to the power of dB/20, so +3 dB is 1.4125 and -24 dB is 0.0631. They are
  // compared exactly, with no tolerance.
  const float values[] = {1.4125376f, 1.0f, 0.70794576f, 0.06309573f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(r->predefined[i].label, labels[i]);
    EXPECT_EQ(r->predefined[i].value, values[i]);
  }
}

}  // namespace
