// The fader, the tab strip and the crosspoint grid.

#include <memory>
#include <string>
#include <vector>

#include "deskora/windows/controls/control_pictures.h"
#include "deskora/windows/controls/fader.h"
#include "deskora/windows/controls/onglet.h"
#include "deskora/windows/controls/string_grid1.h"
#include "tests/windows/windows_fixture.h"

namespace {

using plat::gfx::Rgb;
using plat::ui::Button;
using plat::ui::Point;

// Fixture with a borderless form at (0, 0), so a point in the form is the same point for injected
// mouse events. Tests write such points out as numbers, for example y = 30 + 65 for row 65 of a
// fader placed at (40, 30), so moving the form or giving it a border would shift them.
class FaderOngletTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    form_ = std::make_unique<plat::ui::Form>();
    form_->SetBorderStyle(plat::ui::BorderStyle::None);
    form_->SetBounds(plat::ui::Rect{0, 0, 760, 560});
    form_->SetColor(Rgb{89, 89, 89});
    form_->Show();
  }
  void TearDown() override {
    // The form goes before the base fixture is torn down, the reverse of SetUp. Controls made in a
    // test body are locals, so they are already gone by then.
    form_.reset();
    WindowsTest::TearDown();
  }
  // Runs the pending messages first, so that queued paints reach the picture. The result refers to
  // the window's surface and is not a copy: a test that compares two moments must copy it, and one
  // that checks drawing without a paint message must read WindowSurface directly.
  const plat::gfx::Image& Surface() {
    plat::ui::ProcessMessages();
    return *plat::ui::WindowSurface(form_->Handle());
  }
  std::unique_ptr<plat::ui::Form> form_;
};

// A fader 141 high with the default 8 x 22 knob, at (40, 30).
std::unique_ptr<TFader> MakeFader(plat::ui::Form& form) {
  auto f = std::make_unique<TFader>(&form);
  EXPECT_EQ(f->Width(), 12);
  EXPECT_EQ(f->Height(), 128) << "a fresh fader is the default track's height";
  // The rectangle is 128 high, the track alone. The fader ends up 141 high because 13 rows are
  // added for the label strip.
  f->SetBounds(plat::ui::Rect{40, 30, 52, 158});
  f->Loaded();
  return f;
}

// ---- TFader ----

TEST_F(FaderOngletTest, FaderPlacesItsKnobAndReadsThePointerUnclamped) {
  auto f = MakeFader(*form_);
  ASSERT_EQ(f->Height(), 141);
  ASSERT_EQ(f->NbFaderPos(), 255);
  struct Case {
    int pos, top;
  };
  const plat::gfx::Image& knob = ControlPicture("FADER");
  // The knob travels 128 - 22 = 106 pixels, with the top of the scale at row 0. Position 128 gives
  // (255 - 128) x 106 / 255 = 52.8, cut to 52.
  for (const Case c : {Case{255, 0}, Case{0, 106}, Case{128, 52}}) {
    f->SetFaderPos(c.pos);
    EXPECT_EQ(f->KnobTop(c.pos), c.top) << c.pos;
    // The knob is drawn centred over the track at that height.
    const plat::gfx::Image& s = Surface();
    // An 8 wide knob in a 12 wide fader leaves 2 pixels on each side, hence 42 to 50.
    EXPECT_EQ(s.Crop(plat::ui::Rect{42, 30 + c.top, 50, 30 + c.top + 22}), knob) << c.pos;
  }
  std::vector<int> moves;
  int selects = 0;
  f->on_fader_move = [&](TFader&, int p) { moves.push_back(p); };
  f->on_fader_select = [&](TFader&) { ++selects; };
  // The right button reports the position under the pointer, 10 pixels above the top too.
  plat::ui::InjectMouseDown(Point{46, 30 + 65}, Button::Right);
  // The drag leaves the fader with the button held, and the result is not cut at 255. Both
  // expected values fit 255 x (130 - y) / 130 rounded down: y = 65 gives 127 and y = -10 gives
  // 274. A receiver must therefore expect values beyond the scale.
  plat::ui::InjectMouseMove(Point{46, 30 - 10});
  plat::ui::InjectMouseUp(Point{46, 30 - 10}, Button::Right);
  plat::ui::InjectMouseMove(Point{46, 30 + 5});  // no button held: nothing
  // The knob covers rows 52 to 73 here, so this left click lands on the track above it. Unlike the
  // right button, it reports no move.
  plat::ui::InjectClick(Point{46, 30 + 50});
  plat::ui::ProcessMessages();
  EXPECT_EQ(moves, (std::vector<int>{127, 274}));
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(f->FaderPos(), 128) << "the fader never moves itself";
}

TEST_F(FaderOngletTest, FaderIgnoresPositionsOutsideItsScaleAndLowersToANewScale) {
  auto f = MakeFader(*form_);
  f->SetFaderPos(200);
  // Positions outside 0..255 are dropped, not clamped: clamping would leave 255 after this call
  // and 0 after the next, instead of 200.
  f->SetFaderPos(256);
  f->SetFaderPos(-1);
  EXPECT_EQ(f->FaderPos(), 200);
  // A scale of 0 is refused and the old one stays.
  f->SetFaderScale(0);
  EXPECT_EQ(f->NbFaderPos(), 255);
  // The stored 200 does not fit a scale of 100, so it is lowered along with the scale.
  f->SetFaderScale(100);
  EXPECT_EQ(f->NbFaderPos(), 100);
  EXPECT_EQ(f->FaderPos(), 100);
  // Layouts cannot resize it; they may move it.
  f->SetBounds(plat::ui::Rect{60, 40, 90, 90});
  // Left and top come from the request, the size from the fader itself: 60 + 12 = 72 and 40 + 141
  // = 181.
  EXPECT_EQ(f->bounds(), (plat::ui::Rect{60, 40, 72, 181}));
}

TEST_F(FaderOngletTest, FaderMoveRedrawsOnlyTheTwoKnobPlaces) {
  auto f = MakeFader(*form_);
  f->SetLabel("EQ 1");
  f->SetFaderPos(50);
  // A copy, because the surface behind the reference changes as soon as the fader moves.
  const plat::gfx::Image before = Surface();
  // KnobRect is relative to the fader, so it is shifted by the fader's place to compare with form
  // pixels.
  const plat::ui::Rect was = f->KnobRect(50).Offset(40, 30), now = f->KnobRect(180).Offset(40, 30);
  f->SetFaderPos(180);
  // Drawn at once, without a paint message.
  const plat::gfx::Image after = *plat::ui::WindowSurface(form_->Handle());
  int changed = 0;
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x) {
      if (before.At(x, y) == after.At(x, y)) continue;
      ++changed;
      ASSERT_TRUE(was.Contains(Point{x, y}) || now.Contains(Point{x, y})) << x << "," << y;
    }
  // Without this the loop would also pass for a fader that drew nothing.
  EXPECT_GT(changed, 0);
  EXPECT_EQ(after.Crop(now), ControlPicture("FADER"));
  // A full repaint draws the same picture.
  f->Invalidate();
  EXPECT_TRUE(Surface() == after);
}

TEST_F(FaderOngletTest, FaderLabelStripIsDrawnAtOnce) {
  auto f = MakeFader(*form_);
  // Paints the fader before it has a label, so the label pixels found below come from SetLabel
  // itself.
  Surface();
  f->SetLabel("BASS");
  const plat::gfx::Image& s = *plat::ui::WindowSurface(form_->Handle());
  EXPECT_EQ(Rgb::FromPixel(s.At(40, 30 + 135)), (Rgb{0, 0, 0})) << "outline";
  int ink = 0, grey = 0;
  // The strip takes rows 128 to 140, below the track. The loop stays inside its one pixel outline,
  // 11 x 10 = 110 pixels, so the black it counts is lettering and not the frame.
  for (int y = 129; y < 140; ++y)
    for (int x = 41; x < 51; ++x) {
      const Rgb p = Rgb::FromPixel(s.At(x, 30 + y));
      ink += p == Rgb{0, 0, 0};
      grey += p == Rgb{128, 128, 128};
    }
  EXPECT_GT(ink, 3) << "the label";
  EXPECT_GT(grey, 40);
  EXPECT_EQ(f->GetLabel(), "BASS");
}

TEST_F(FaderOngletTest, FaderTakesItsPicturesFromAListByIndex) {
  auto f = std::make_unique<TFader>(form_.get());
  plat::ui::ImageList knobs(16, 10), tracks(20, 60);
  knobs.Add(plat::gfx::Image(16, 10, 0xFFFF0000u));
  tracks.Add(plat::gfx::Image(20, 60, 0xFF0000FFu));
  f->SetFaderList(&knobs);
  f->SetQueueList(&tracks);
  f->SetFaderIndex(0);  // stored only while the form is being built
  f->SetQueueIndex(0);
  EXPECT_EQ(f->GetFaderIndex(), 0);
  f->Loaded();
  // The 20 wide track sets the width, being wider than the 16 wide knob. The height is 60 + 13 for
  // the label strip.
  EXPECT_EQ(f->Width(), 20);
  EXPECT_EQ(f->Height(), 73);
  f->SetQueueIndex(5);  // not in the list
  EXPECT_EQ(f->GetQueueIndex(), 0);
  // Without a list the index becomes -1. The width stays 20 because the track list is still in
  // place.
  f->SetFaderList(nullptr);
  EXPECT_EQ(f->GetFaderIndex(), -1);
  EXPECT_EQ(f->Width(), 20);
}

// ---- TOnglet ----

TEST_F(FaderOngletTest, TabStripClampsItsCountAndPitchAndSizesItself) {
  TOnglet t(form_.get());
  t.SetLeft(10);
  t.SetTop(10);
  // The count is held to 2..19, so 20 becomes 19 and 1 becomes 2.
  t.SetNbOnglet(20);
  EXPECT_EQ(t.NbOnglet(), 19);
  t.SetNbOnglet(1);
  EXPECT_EQ(t.NbOnglet(), 2);
  t.SetNbOnglet(6);
  t.SetLarg(110);
  // The length is count x pitch plus 15 at each end: 6 x 110 + 30 = 690. The thickness is 26, and
  // a vertical strip swaps the two.
  EXPECT_EQ(t.Width(), 690);
  EXPECT_EQ(t.Height(), 26);
  // A pitch outside 40..170 is not taken, but the tabs are made again: labels renumbered.
  t.SetOngletLabel(0, "IN");
  t.SetLarg(30);
  EXPECT_EQ(t.Largeur(), 110);
  EXPECT_EQ(t.OngletLabel(0), "1");
  EXPECT_EQ(t.OngletLabel(5), "6");
  t.SetVertical(true);
  EXPECT_EQ(t.Width(), 26);
  EXPECT_EQ(t.Height(), 690);
  // Per-tab readers outside 0..19.
  EXPECT_EQ(t.OngletLabel(25), "");
  EXPECT_EQ(t.OngletLabel(-1), "");
  EXPECT_FALSE(t.OngletEnabled(20));
  EXPECT_FALSE(t.OngletAllume(25));
  EXPECT_FALSE(t.ColorLabelEnabled(25));
  EXPECT_FALSE(t.ColorLabel(25).has_value());
  // Writers ignore a bad index as well. Tab 19 is read afterwards to show that 25 was not clamped
  // to the last slot.
  t.SetOngletLabel(25, "X");
  t.SetAllume(-1, true);
  EXPECT_EQ(t.OngletLabel(19), "");
}

TEST_F(FaderOngletTest, TabClicksSelectEnabledTabsAndABoundarySelectsBoth) {
  TOnglet t(form_.get());
  t.SetLeft(10);
  t.SetTop(10);
  t.SetNbOnglet(4);
  t.SetLarg(100);
  t.SetOngletEnabled(3, false);
  std::vector<int> clicks;
  t.on_onglet_click = [&](TOnglet&, int tab) { clicks.push_back(tab); };
  // Clicks a point of the strip and then lets a second pass, so that clicks in a row do not pair
  // into a double click.
  auto click = [&](int x, int y) {
    plat::ui::InjectClick(At(t, Point{x, y}));
    plat::ui::AdvanceTime(1000);
    plat::ui::ProcessMessages();
  };
  // With a margin of 15 and a pitch of 100, tab i covers x from 15 + 100 i to 115 + 100 i. So 50
  // is in tab 0, 150 in tab 1 and 360 in tab 3.
  click(50, 10);  // tab 0, already selected
  EXPECT_TRUE(clicks.empty());
  click(150, 10);
  EXPECT_EQ(clicks, std::vector<int>{1});
  click(360, 10);  // tab 3, disabled
  EXPECT_EQ(clicks, std::vector<int>{1});
  // x = 215 is the boundary of tabs 1 and 2: tab 1 is selected, so only 2 ... then 0 and 1.
  clicks.clear();
  // A click on the selected tab reports nothing, so tab 0 is selected again to let both neighbours
  // of the boundary report.
  t.SetOngletSelect(0);
  EXPECT_EQ(t.ReadOngletSelect(), 0);
  EXPECT_TRUE(clicks.empty()) << "selecting from code reports nothing";
  click(215, 10);
  // Both tabs accept x = 215 and report in rising order, so the later one, 2, stays selected.
  EXPECT_EQ(clicks, (std::vector<int>{1, 2}));
  EXPECT_EQ(t.ReadOngletSelect(), 2);
  t.SetOngletSelect(9);  // no such tab
  EXPECT_EQ(t.ReadOngletSelect(), 2);
}

TEST_F(FaderOngletTest, VerticalTabsCountFromTheBottom) {
  TOnglet t(form_.get());
  t.SetLeft(10);
  t.SetTop(10);
  t.SetVertical(true);
  t.SetNbOnglet(3);
  t.SetLarg(60);
  ASSERT_EQ(t.Height(), 210);
  std::vector<int> clicks;
  t.on_onglet_click = [&](TOnglet&, int tab) { clicks.push_back(tab); };
  struct Case {
    int y, tab;
  };
  // Tab i lies between y = H - (i + 1) x 60 - 15 and H - i x 60 - 15.
  for (const Case c : {Case{100, 1}, Case{30, 2}, Case{170, 0}}) {
    // With H = 210, tab 1 covers y from 75 to 135, tab 2 from 15 to 75 and tab 0 from 135 to 195.
    // Tab 0 comes last because it starts out selected and would not report a click.
    clicks.clear();
    plat::ui::InjectClick(At(t, Point{10, c.y}));
    plat::ui::AdvanceTime(1000);
    plat::ui::ProcessMessages();
    EXPECT_EQ(clicks, std::vector<int>{c.tab}) << c.y;
  }
}

TEST_F(FaderOngletTest, TabStripDrawsItsTabsLabelsAndMarks) {
  TOnglet t(form_.get());
  t.SetLeft(10);
  t.SetTop(10);
  t.SetNbOnglet(3);
  t.SetLarg(110);
  t.SetColorLabelEnabled(1, true);
  t.SetColorLabel(1, Rgb{0, 200, 0});
  Surface();
  // The strip has a window of its own, so the points below are relative to the strip: tab 1 starts
  // at 15 + 110 = 125 and tab 2 at 235. The reference is read again after the second Surface call,
  // which repaints the same picture.
  const plat::gfx::Image& s = *plat::ui::WindowSurface(t.Handle());
  // The colour mark's bar of tab 1.
  EXPECT_EQ(Rgb::FromPixel(s.At(110 + 60, 19)), (Rgb{0, 200, 0}));
  // Under a tab that is not selected (22 deep) the band shows.
  const plat::gfx::Image& tab = ControlPicture("ENABLE_H");
  EXPECT_EQ(s.At(300, 24), tab.At(138, 24));
  EXPECT_NE(Rgb::FromPixel(s.At(300, 24)), (Rgb{89, 89, 89}));
  // A disabled tab shows no mark.
  t.SetOngletEnabled(1, false);
  Surface();
  EXPECT_NE(Rgb::FromPixel(s.At(110 + 60, 19)), (Rgb{0, 200, 0}));
}

// ---- TStringGrid1 ----

TEST_F(FaderOngletTest, GridHeadersColoursAndIndexChecks) {
  // Rows and columns 0 and 1 are headers, so output n is in column n + 1 and input n in row n + 1:
  // number 64 sits at index 65.
  TStringGrid1 g(form_.get());
  EXPECT_EQ(g.Width(), 594);
  EXPECT_EQ(g.Height(), 500);
  EXPECT_EQ(g.col_count(), 66);
  EXPECT_EQ(g.Cell(2, 0), "Ou01");
  EXPECT_EQ(g.Cell(65, 1), "64");
  EXPECT_EQ(g.Cell(0, 65), "In64");
  EXPECT_EQ(g.GetCellColor(0, 10), g.fixed_color);
  EXPECT_EQ(g.GetCellColor(10, 10), (Rgb{255, 255, 255}));
  // Outside 0..65 at either end: nothing stored, white read.
  for (const auto& [c, r] : std::vector<std::pair<int, int>>{{-1, 5}, {5, -1}, {66, 5}, {5, 70}, {-100000, 3}}) {
    // Column and row each need their own check. In a table stored row by row, column 66 of row 5
    // would otherwise land on column 0 of row 6.
    g.SetCellColor(c, r, Rgb{255, 0, 0});
    g.SetCellLabel(c, r, "X");
    EXPECT_EQ(g.GetCellColor(c, r), (Rgb{255, 255, 255})) << c << "," << r;
  }
  g.SetCellColor(4, 4, Rgb{200, 0, 0});
  g.SetCellLabel(4, 4, "UP");
  EXPECT_EQ(g.GetCellColor(4, 4), (Rgb{200, 0, 0}));
  g.SetCell(10, 10);
  // The triangle of "UP" is filled in the cell's colour near its bottom middle.
  const plat::ui::Rect r = g.CellRect(4, 4);
  Surface();
  const plat::gfx::Image& s = *plat::ui::WindowSurface(g.Handle());
  EXPECT_EQ(Rgb::FromPixel(s.At((r.left + r.right) / 2, r.bottom - 3)), (Rgb{200, 0, 0}));
}

// ---- Screenshots (build/windows_shots) ----

TEST_F(FaderOngletTest, Screenshots) {
  // Produces pictures to look at and asserts nothing itself. The vector keeps the faders alive
  // until the form has been painted.
  std::vector<std::unique_ptr<TFader>> faders;
  const int positions[] = {0, 128, 255};
  const char* labels[] = {"-inf", "0dB", "+10"};
  for (int i = 0; i < 3; ++i) {
    auto f = std::make_unique<TFader>(form_.get());
    f->SetLeft(20 + 30 * i);
    f->SetTop(20);
    f->Loaded();
    f->SetFaderPos(positions[i]);
    f->SetLabel(labels[i]);
    faders.push_back(std::move(f));
  }
  TOnglet across(form_.get());
  across.SetLeft(10);
  across.SetTop(200);
  across.SetNbOnglet(6);
  across.SetLarg(110);
  const char* names[] = {"INPUT", "OUTPUT", "DIRECT", "CORE 1", "CORE 2", "DIO"};
  for (int i = 0; i < 6; ++i) across.SetOngletLabel(i, names[i]);
  across.SetAllume(1, true);
  across.SetAllume(2, true);
  across.SetColorLabelEnabled(0, true);
  across.SetColorLabel(0, Rgb{0, 200, 0});
  across.SetColorLabelEnabled(3, true);
  across.SetColorLabel(3, Rgb{255, 120, 0});
  across.SetOngletEnabled(5, false);
  across.SetOngletSelect(2);
  TOnglet up(form_.get());
  up.SetLeft(150);
  up.SetTop(20);
  up.SetVertical(true);
  up.SetNbOnglet(3);
  up.SetLarg(60);
  up.SetOngletLabel(0, "MIX");
  up.SetOngletLabel(1, "KAVI");
  up.SetOngletLabel(2, "FX");
  up.SetAllume(1, true);
  Surface();
  Kept("faders_and_tabs");

  // The grid goes to (10, 10), over the same area, so the earlier controls are hidden to keep them
  // out of its picture.
  across.SetVisible(false);
  up.SetVisible(false);
  for (auto& f : faders) f->SetVisible(false);
  TStringGrid1 grid(form_.get());
  grid.SetLeft(10);
  grid.SetTop(10);
  // The marks run down the diagonal from (2, 2), just past the two header rows and columns.
  for (int i = 0; i < 8; ++i) {
    grid.SetCellLabel(2 + i, 2 + i, i % 2 == 0 ? "UP" : "DN");
    grid.SetCellColor(2 + i, 2 + i, i % 2 == 0 ? Rgb{0, 160, 0} : Rgb{200, 0, 0});
  }
  grid.SetCell(5, 7);
  Surface();
  Kept("string_grid");
}

}  // namespace
