// The controls demo's lists window: the owners' codes in order, and what the panel stack,
// the list and the canvas look like (pictures beside the test program, checked by pixel
// probes).
#include "ctldemo_fixture.h"
#include "platform/ui/menu.h"
#include "platform/ui/scroll_bar.h"
#include "plugins/framework/zr2ctl_lists.h"

namespace ctldemo_test {
namespace {

using plat::gfx::Rgb;

struct Call {
  unsigned code;
  int row;
  std::int64_t extra;
  friend bool operator==(const Call&, const Call&) = default;
};

Rgb Inverse(Rgb c) {
  return Rgb{static_cast<std::uint8_t>(255 - c.r), static_cast<std::uint8_t>(255 - c.g),
             static_cast<std::uint8_t>(255 - c.b)};
}

void Save(const char* name) { EXPECT_TRUE(ui::SaveScreenPng(Artifact(name))); }

class ListsDemo : public DemoHost {
 protected:
  void SetUp() override {
    DemoHost::SetUp();
    ASSERT_NE(TheDemo().open_lists, nullptr);
    TheDemo().clear_list_notes();
    window_ = TheDemo().open_lists(host_, 20, 20);
    ASSERT_NE(window_, ui::kNoWindow);
    panels_ = ui::GetDlgItem(window_, kPanels);
    rows_ = ui::GetDlgItem(window_, kRows);
    canvas_ = ui::GetDlgItem(window_, kCanvas);
    ASSERT_NE(panels_, ui::kNoWindow);
    ASSERT_NE(rows_, ui::kNoWindow);
    ASSERT_NE(canvas_, ui::kNoWindow);
    ui::ProcessMessages();
  }
  // The codes one control's owner received, oldest first; cleared.
  std::vector<Call> Take(unsigned control) {
    int n = 0;
    const CtlDemoListNote* p = TheDemo().list_notes(&n);
    std::vector<Call> out;
    for (int i = 0; i < n; ++i)
      if (p[i].control == control) out.push_back(Call{p[i].code, p[i].row, p[i].extra});
    TheDemo().clear_list_notes();
    return out;
  }
  static std::vector<unsigned> CodesOf(const std::vector<Call>& calls) {
    std::vector<unsigned> out;
    for (const Call& c : calls) out.push_back(c.code);
    return out;
  }
  static Rgb At(ui::WindowId w, int x, int y) { return ScreenAt(plugtest::At(w, x, y)); }

  ui::WindowId window_ = ui::kNoWindow, panels_ = ui::kNoWindow, rows_ = ui::kNoWindow, canvas_ = ui::kNoWindow;
};

// 16 rows on view: (280 - 3 x 12 - 20) / 14.
constexpr int kPanelRowsOnView = 16;
// Default steps of (420 - 180 - 24) / 3 = 72: the front panel (1) at x 240, y 36.
constexpr int kFrontLeft = 24 + 3 * 72, kFrontTop = 36;

TEST_F(ListsDemo, OwnersHearTheirCodesInOrder) {
  // Opening: the panel stack composed (1s, then 6), the list painted, the canvas created and
  // painted, its background first.
  ui::Invalidate(rows_);
  ui::Invalidate(canvas_);
  ui::ProcessMessages();
  TheDemo().clear_list_notes();
  Click(panels_, kFrontLeft + 50, kFrontTop + 20 + 5);  // the current row, 1
  const std::vector<unsigned> panels = CodesOf(Take(kPanels));
  ASSERT_EQ(panels.size(), 1u + kPanelRowsOnView + 4 * (kPanelRowsOnView + 1) + 1);
  EXPECT_EQ(panels.front(), ZR2CTL_3D_CLICK);
  EXPECT_EQ(panels[1], ZR2CTL_3D_DRAW);
  EXPECT_EQ(panels.back(), ZR2CTL_3D_PAINTED);

  Click(rows_, 50, 2 * 16 + 4);
  std::vector<Call> rows = Take(kRows);
  ASSERT_EQ(rows.size(), 1u + 18u + 1u);  // 17 rows on view and the part of the 18th
  EXPECT_EQ(rows.front(), (Call{ZR2CTL_2D_CLICK, 3, 0}));
  EXPECT_EQ(rows[1].code, ZR2CTL_2D_DRAW);
  EXPECT_EQ(rows.back().code, ZR2CTL_2D_PAINTED);
  // The owner's menu item comes back as code 9.
  ui::PushModalScript([](ui::ModalContext& m) {
    const ui::Rect item = ui::PopupMenuItemRect(m.window(), "Rename");
    ui::InjectClick(ui::Point{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
  });
  Click(rows_, 50, 5 * 16 + 4, ui::Button::Right);
  rows = Take(kRows);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows.front(), (Call{ZR2CTL_2D_CLICK, 6, 1}));
  EXPECT_EQ(rows[rows.size() - 2].code, ZR2CTL_2D_MENU);
  EXPECT_EQ(rows.back(), (Call{ZR2CTL_2D_MENU_COMMAND, 6, kRenameItem}));

  // A drag of the linear object (canvas 40..100 x 40..140): code 4 to its own callback,
  // then drawn at once.
  Take(kCanvas);
  Press(canvas_, 70, 90);
  MoveTo(canvas_, 70, 80);
  Up(canvas_, 70, 80);
  const std::vector<Call> canvas = Take(kCanvas);
  ASSERT_GE(canvas.size(), 2u);
  EXPECT_EQ(canvas[0], (Call{ZR2CTL_VG_CHANGED, 2, 0}));
  EXPECT_EQ(canvas[1], (Call{ZR2CTL_VG_DRAW, 2, 0}));
}

TEST_F(ListsDemo, PanelStackScreens) {
  Save("ctldemo_panels.png");
  // The back panels show beside the front one: each header in its own colour.
  EXPECT_EQ(At(panels_, 190, 10), kPanelHeaders[3]);  // panel 4, at the back
  EXPECT_EQ(At(panels_, 260, 22), kPanelHeaders[2]);  // panel 3, one layer forward
  EXPECT_EQ(At(panels_, kFrontLeft + 100, kFrontTop + 10), kPanelHeaders[0]);
  EXPECT_EQ(At(panels_, kFrontLeft + 100, kFrontTop + 20 + 7), kCurrentRow);  // row 1 is current
  EXPECT_EQ(At(panels_, 90, 195), kPanelRows[3]);  // the back panel's rows where nothing covers them

  // A header drag shows a dash-dot outline inverting what lies under it.
  Press(panels_, kFrontLeft + 100, kFrontTop + 10);
  MoveTo(panels_, kFrontLeft + 40, kFrontTop + 10);
  Save("ctldemo_panels_drag.png");
  const int outline = kFrontLeft - 60;
  int inverted = 0;
  for (int y = kFrontTop + 1; y < 270; ++y)
    if (At(panels_, outline, y) == Inverse(kPanelRows[1]) || At(panels_, outline, y) == Inverse(kPanelRows[2]))
      ++inverted;
  EXPECT_GT(inverted, 60);
  Up(panels_, kFrontLeft + 40, kFrontTop + 10);
  // The front panel now starts at the outline.
  EXPECT_EQ(At(panels_, outline + 170, kFrontTop + 10), kPanelHeaders[0]);
  EXPECT_EQ(At(panels_, outline + 170, kFrontTop + 100), kPanelRows[0]);
}

TEST_F(ListsDemo, ListScreens) {
  Click(rows_, 50, 1 * 16 + 4);
  ui::SetKeyDown(ui::key::kShift, true);
  Click(rows_, 50, 5 * 16 + 4);
  ui::SetKeyDown(ui::key::kShift, false);
  for (int i = 0; i < 2; ++i) ui::SendMessage(rows_, ui::msg::kVScroll, ui::scroll::kLineDown);
  ui::ProcessMessages();
  Save("ctldemo_rows_range.png");
  // Rows 2..6 selected, two lines scrolled: rows 3..6 are the first four on view.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(At(rows_, 150, k * 16 + 8), kSelectedRow) << k;
  EXPECT_EQ(At(rows_, 150, 4 * 16 + 8), kRow);
  EXPECT_EQ(ui::GetScrollPos(rows_, ui::ScrollBarKind::Vertical), 2 * 1000 / 199);

  bool menu_seen = false;
  ui::PushModalScript([&menu_seen](ui::ModalContext& m) {
    ui::ProcessMessages();
    menu_seen = !ui::PopupMenuItemRect(m.window(), "First line").Empty() &&
                !ui::PopupMenuItemRect(m.window(), "Rename").Empty();
    Save("ctldemo_rows_menu.png");
    m.End(0);
  });
  Click(rows_, 50, 3 * 16 + 4, ui::Button::Right);
  EXPECT_TRUE(menu_seen);
}

TEST_F(ListsDemo, CanvasScreens) {
  Save("ctldemo_canvas_100.png");
  // At 100 the time object (canvas 130..190) lies right of pixel 70; at 50 under it.
  EXPECT_EQ(At(canvas_, 70, 30), kGridBackground);
  EXPECT_EQ(At(canvas_, 55, 50), kObjectFace[1]);
  EXPECT_EQ(At(canvas_, 45, 135), kValueBar);  // the linear object's half-full bar
  for (int i = 0; i < 5; ++i) ClickWith(canvas_, ui::key::kControl, 395, 215);
  ui::ProcessMessages();
  Save("ctldemo_canvas_50.png");
  EXPECT_EQ(At(canvas_, 70, 30), kObjectFace[2]);
  EXPECT_EQ(At(canvas_, 55, 50), kGridBackground);
  EXPECT_EQ(ui::GetScrollInfo(canvas_, ui::ScrollBarKind::Horizontal).max, 600);
  ui::SendMessage(canvas_, ui::msg::kVScroll, ui::scroll::kPageDown);
  EXPECT_EQ(ui::GetScrollPos(canvas_, ui::ScrollBarKind::Vertical), 400);  // 200 pixels, 400 units

  // Back at 100, the linear object pressed: two dotted rectangles around it.
  for (int i = 0; i < 5; ++i) ClickWith(canvas_, ui::key::kControl, 395, 215, ui::Button::Right);
  ui::SendMessage(canvas_, ui::msg::kVScroll, ui::scroll::kTop);
  ui::ProcessMessages();
  const auto inverted = [this](int x) {
    int n = 0;
    for (int y = 40; y < 140; ++y) n += At(canvas_, x, y) == Inverse(kGridBackground);
    return n;
  };
  Press(canvas_, 70, 90);
  Save("ctldemo_canvas_pressed.png");
  EXPECT_GT(inverted(38), 30);  // grown by 2
  EXPECT_GT(inverted(36), 30);  // and by 4
  EXPECT_EQ(inverted(37), 0);
  Up(canvas_, 70, 90);
  EXPECT_EQ(inverted(38), 0);
  EXPECT_EQ(inverted(36), 0);
}

}  // namespace
}  // namespace ctldemo_test
