#include <cmath>
#include <limits>

#include "lists_fixture.h"

namespace fwtest {
namespace {

// 400 x 300 at (10, 10): a 40-pixel label column, 4 panels of 200 pixels, 10 apart, a
// 20-pixel header, rows of 12: 20 rows on view, default steps of 53.
class List3D : public ListsTest {
 protected:
  ZR2CTL_3DListRecord Record(int panels = 4) {
    ZR2CTL_3DListRecord r;
    r.parent = host_;
    r.width = 400;
    r.height = 300;
    r.id = 5;
    r.row_count = 50;
    r.label_width = 40;
    r.header_height = 20;
    r.panel_width = 200;
    r.row_height = 12;
    r.panel_count = panels;
    r.panel_offset = 10;
    r.callback = Owner;
    r.user = this;
    return r;
  }
  ui::WindowId Make(const ZR2CTL_3DListRecord& r) {
    return ListsTest::Make(ZR2CTL_kClass3DList, &r, ui::Rect{10, 10, 10 + r.width, 10 + r.height});
  }
  ui::WindowId MakeList() {
    list_ = Make(Record());
    EXPECT_NE(list_, ui::kNoWindow);
    ui::SetFocus(list_);
    ui::ProcessMessages();
    calls_.clear();
    return list_;
  }
  const ZR2CTL_3DListRecord& Rec() const { return *ZR2CTL_3DListGet(list_); }
  // Panel numbers by layer, back first.
  std::vector<int> Order() const {
    std::vector<int> out;
    for (int n = 0; n < Rec().panel_count; ++n) out.push_back(Rec().panels[n].number);
    return out;
  }
  std::vector<int> Offsets() const {
    std::vector<int> out;
    for (int n = 0; n < Rec().panel_count; ++n) out.push_back(Rec().panels[n].x_offset);
    return out;
  }
  // The front panel's row k on view (its header at y 30..50).
  void ClickFrontRow(int k, ui::Button b = ui::Button::Left) { ClickAt(list_, 300, 50 + 12 * k + 5, b); }

  ui::WindowId list_ = ui::kNoWindow;
};

TEST_F(List3D, DefaultPositionsAndRowsOnView) {
  MakeList();
  EXPECT_EQ(Rec().visible_rows, (300 - 3 * 10 - 20) / 12);
  EXPECT_EQ(Offsets(), (std::vector<int>{0, 53, 106, 159}));
  EXPECT_EQ(Order(), (std::vector<int>{4, 3, 2, 1}));  // panel 1 in front
  EXPECT_EQ(Rec().first_row, 1);
  EXPECT_EQ(Rec().current_row, 1);

  // One panel spreads nothing.
  const ui::WindowId one = Make(Record(1));
  ASSERT_NE(one, ui::kNoWindow);
  EXPECT_EQ(ZR2CTL_3DListGet(one)->panels[0].x_offset, 0);
  EXPECT_EQ(ZR2CTL_3DListGet(one)->panels[0].number, 1);
}

TEST_F(List3D, ComposingDrawsLabelsThenLayersFrontToBackAndEndsWithCode6) {
  MakeList();
  Command(list_, ZR2CTL_3D_CMD_DEFAULT_POSITIONS);
  const std::vector<ListCall> draws = Of(ZR2CTL_3D_DRAW);
  ASSERT_EQ(draws.size(), 20u + 4u * 21u);
  // The label column: panel 0 at x 0, rows 1..20 from y = header.
  EXPECT_EQ(draws[0].panel, 0);
  EXPECT_EQ(draws[0].left, 0);
  EXPECT_EQ(draws[0].top, 20);
  EXPECT_EQ(draws[19].row, 20);
  // Then the front layer (panel 1, layer 4) with its header first, the back one last.
  EXPECT_EQ(draws[20].panel, 1);
  EXPECT_EQ(draws[20].layer, 4);
  EXPECT_EQ(draws[20].row, 0);
  EXPECT_EQ(draws[20].left, 40 + 159);
  EXPECT_EQ(draws[20].top, 30);
  EXPECT_EQ(draws.back().panel, 4);
  EXPECT_EQ(draws.back().layer, 1);
  EXPECT_EQ(calls_.back().code, ZR2CTL_3D_PAINTED);
  EXPECT_EQ(calls_.back().panel, 1);
  EXPECT_EQ(calls_.back().row, 1);
}

TEST_F(List3D, BackPanelsComeForwardKeepingTheOthersInOrder) {
  MakeList();
  // Only the back panel (4) lies at x 60; its row 7.
  ClickAt(list_, 60, 100);
  EXPECT_EQ(Order(), (std::vector<int>{3, 2, 1, 4}));
  EXPECT_EQ(Offsets(), (std::vector<int>{53, 106, 159, 0}));  // each keeps its place
  EXPECT_EQ(Rec().current_row, 7);
  // Hit tests go front first: x 220 lies in all four layers; panel 4 is in front now.
  ClickAt(list_, 220, 50 + 5);
  EXPECT_EQ(Order(), (std::vector<int>{3, 2, 1, 4}));
  EXPECT_EQ(Rec().current_row, 1);
  // Outside every panel: no current row.
  ClickAt(list_, 20, 5);
  EXPECT_EQ(Rec().current_row, 0);

  // Left brings the next higher number forward, Right the next lower; nothing past the ends.
  Key(ui::key::kLeft);
  EXPECT_EQ(Order(), (std::vector<int>{3, 2, 1, 4}));
  Key(ui::key::kRight);
  EXPECT_EQ(Order(), (std::vector<int>{2, 1, 4, 3}));
  Key(ui::key::kBack);
  EXPECT_EQ(Order(), (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(Offsets(), (std::vector<int>{0, 53, 106, 159}));
  Key(ui::key::kRight);
  EXPECT_EQ(Order(), (std::vector<int>{4, 3, 2, 1}));
}

TEST_F(List3D, AHeaderDragMovesTheFrontPanelWithinTheControl) {
  MakeList();
  // The front header at x 199..399, y 30..50: grabbed at (250, 40), pulled far right.
  plugtest::Press(list_, 250, 40);
  EXPECT_TRUE(Rec().drag.active);
  EXPECT_EQ(ui::GetCapture(), list_);
  plugtest::MoveTo(list_, 350, 44);
  EXPECT_EQ(Rec().drag.left, 400 - 200);  // the outline stops at the right edge
  EXPECT_EQ(Rec().drag.top, 30);
  plugtest::Up(list_, 350, 44);
  EXPECT_FALSE(Rec().drag.active);
  EXPECT_EQ(ui::GetCapture(), ui::kNoWindow);
  EXPECT_EQ(Rec().panels[3].x_offset, 200 - 40);
  // Pulled left past the label column.
  plugtest::Press(list_, 250, 40);
  plugtest::MoveTo(list_, 0, 40);
  plugtest::Up(list_, 0, 40);
  EXPECT_EQ(Rec().panels[3].x_offset, 0);
  // A back panel's header brings it forward and drags it.
  plugtest::Press(list_, 60 + 53, 15);
  EXPECT_EQ(Rec().panels[3].number, 3);
  plugtest::MoveTo(list_, 60 + 53 + 20, 15);
  plugtest::Up(list_, 60 + 53 + 20, 15);
  EXPECT_EQ(Rec().panels[3].x_offset, 53 + 20);
}

TEST_F(List3D, ClicksOnTheCurrentRowGoToTheOwner) {
  MakeList();
  answer_ = [](unsigned code, const ZR2CTL_ListItemInfo&) { return code == ZR2CTL_3D_CLICK ? 0 : 1; };
  ClickFrontRow(0);
  EXPECT_EQ(Codes(), (std::vector<unsigned>{ZR2CTL_3D_CLICK}));  // 0: nothing repainted
  EXPECT_EQ(calls_[0].row, 1);
  EXPECT_EQ(calls_[0].panel, 1);
  calls_.clear();
  answer_ = nullptr;  // 1 repaints
  ui::InjectKey(ui::key::kReturn);
  ui::ProcessMessages();
  ASSERT_FALSE(calls_.empty());
  EXPECT_EQ(calls_.front().code, ZR2CTL_3D_CLICK);
  EXPECT_EQ(calls_.back().code, ZR2CTL_3D_PAINTED);
  // Another row becomes current without code 2.
  calls_.clear();
  ClickFrontRow(3);
  EXPECT_EQ(Rec().current_row, 4);
  EXPECT_TRUE(Of(ZR2CTL_3D_CLICK).empty());
}

TEST_F(List3D, MovingKeepsTheCurrentRowOnView) {
  MakeList();
  struct Step {
    int key;
    int current, first;
  };
  const Step steps[] = {
      {ui::key::kEnd, 50, 31},     {ui::key::kHome, 1, 1},      {ui::key::kPageDown, 20, 1},
      {ui::key::kPageDown, 39, 20}, {ui::key::kPageUp, 20, 20}, {ui::key::kUp, 19, 19},
      {ui::key::kDown, 20, 19},    {ui::key::kPageUp, 1, 1},    {ui::key::kUp, 1, 1},
  };
  for (const Step& s : steps) {
    Key(s.key);
    EXPECT_EQ(Rec().current_row, s.current) << s.key;
    EXPECT_EQ(Rec().first_row, s.first) << s.key;
  }
  // Command 5 takes a row within 1..50 only.
  for (float row : {0.0f, 51.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
    Command(list_, ZR2CTL_3D_CMD_ROW, static_cast<ui::LParam>(ZR2CTL_FloatBits(row)));
    EXPECT_EQ(Rec().current_row, 1) << row;
  }
  Command(list_, ZR2CTL_3D_CMD_ROW, static_cast<ui::LParam>(ZR2CTL_FloatBits(30.0f)));
  EXPECT_EQ(Rec().current_row, 30);
  EXPECT_EQ(Rec().first_row, 11);
  Command(list_, ZR2CTL_3D_CMD_DOWN);
  Command(list_, ZR2CTL_3D_CMD_DOWN);
  Command(list_, ZR2CTL_3D_CMD_UP);
  EXPECT_EQ(Rec().current_row, 31);
}

TEST_F(List3D, CtrlCharactersCommandsAndTheMenu) {
  MakeList();
  Key('C', true);
  Key('X', true);
  Key('V', true);
  Key('Q', true);
  EXPECT_EQ(Codes(), (std::vector<unsigned>{ZR2CTL_3D_COPY, ZR2CTL_3D_CUT, ZR2CTL_3D_PASTE, ZR2CTL_3D_OTHER_CTRL}));
  // Commands 1-4 do nothing; other ids go to the owner with the current row and front panel.
  calls_.clear();
  for (unsigned id : {1u, 2u, 3u, 4u}) Command(list_, id);
  EXPECT_TRUE(calls_.empty());
  Command(list_, 42);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].code, 42u);
  EXPECT_EQ(calls_[0].row, 1);
  EXPECT_EQ(calls_[0].panel, 1);

  // The context menu, opened where the right click selects.
  ChooseInMenu("Last line");
  ClickFrontRow(2, ui::Button::Right);
  EXPECT_TRUE(Of(ZR2CTL_3D_CLICK).empty());
  EXPECT_EQ(Rec().current_row, 50);
  Key(ui::key::kLeft);
  ChooseInMenu("First line");
  ClickFrontRow(2, ui::Button::Right);
  EXPECT_EQ(Rec().current_row, 1);
  ChooseInMenu("Default Panel Position");
  ClickFrontRow(2, ui::Button::Right);
  EXPECT_EQ(Order(), (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(ui::PendingModalScripts(), 0u);
}

TEST_F(List3D, TabAndEscGoToTheParentAndAnInactiveLibraryIsDeaf) {
  MakeList();
  Key(ui::key::kDown);
  EXPECT_EQ(Rec().current_row, 2);
  Key(ui::key::kTab);
  EXPECT_EQ(ui::GetFocus(), list_);
  EXPECT_EQ(Rec().current_row, 2);

  ZR2CTL_End();
  calls_.clear();
  Key(ui::key::kDown);
  ClickAt(list_, 60, 100);
  Command(list_, 42);
  ui::Invalidate(list_);
  ui::ProcessMessages();
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Rec().current_row, 2);
}

}  // namespace
}  // namespace fwtest
