/*
 * Tests a scrolling list whose owner draws the rows and answers through one callback. Mouse, key
 * and scroll input goes to the list; the fixture records the callbacks in calls_, and tests
 * compare their sequence with the selection and first row in the list's live record. Rows count
 * from 1, and a selection is a first and a last row. Through answer_ a test plays the owner; like
 * a scripted menu choice, it must be set before the click that needs it.
 */
#include "lists_fixture.h"
#include "platform/ui/menu.h"
#include "platform/ui/scroll_bar.h"

namespace fwtest {
namespace {

// A client of 200 x 126 beside its scroll bar, rows of 12: 10 rows on view and a part.
class List2D : public ListsTest {
 protected:
  // Makes a list and gives it the focus. The outer width includes the scroll bar so that the
  // client stays 200 wide. Calls are cleared after pumping, so creation, focus and first paint
  // stay out of a test's sequence. Calling it again points list_ and the helpers at the newer
  // list.
  ui::WindowId MakeList(int rows, std::uint32_t options = 0) {
    ZR2CTL_2DListRecord r;
    r.parent = host_;
    r.id = 5;
    r.options = options;
    r.row_count = rows;
    r.row_height = 12;
    r.callback = Owner;
    r.user = this;
    list_ = Make(ZR2CTL_kClass2DList, &r, ui::Rect{10, 10, 10 + 200 + ui::ScrollBarWidth(), 10 + 126},
                 ui::style::kVScroll);
    EXPECT_NE(list_, ui::kNoWindow);
    ui::SetFocus(list_);
    ui::ProcessMessages();
    calls_.clear();
    return list_;
  }
  const ZR2CTL_2DListRecord& Rec() const { return *ZR2CTL_2DListGet(list_); }
  std::pair<int, int> Selection() const { return {Rec().selection_first, Rec().selection_last}; }
  // k counts from 0 at the top of the view: on an unscrolled list k = 4 clicks at y = 51, in row
  // 5. The modifiers are set as key state for the click and released afterwards, or they would
  // affect the next one.
  void ClickRow(int k, ui::WParam keys = 0, ui::Button b = ui::Button::Left) {
    if (keys & ui::mouse_flags::kControl) ui::SetKeyDown(ui::key::kControl, true);
    if (keys & ui::mouse_flags::kShift) ui::SetKeyDown(ui::key::kShift, true);
    ClickAt(list_, 50, 12 * k + 3, b);
    ui::SetKeyDown(ui::key::kControl, false);
    ui::SetKeyDown(ui::key::kShift, false);
  }
  void Scroll(int code, int pos = 0) {
    // The scroll code goes into the low 16 bits and the thumb position above them.
    ui::SendMessage(list_, ui::msg::kVScroll, static_cast<ui::WParam>(code | (pos << 16)));
    ui::ProcessMessages();
  }
  int Thumb() const { return ui::GetScrollPos(list_, ui::ScrollBarKind::Vertical); }

  ui::WindowId list_ = ui::kNoWindow;
};

TEST_F(List2D, EveryRowOnViewIsDrawnEvenPastTheLast) {
  MakeList(2);
  ui::Invalidate(list_);
  ui::ProcessMessages();
  const std::vector<ListCall> draws = Of(ZR2CTL_2D_DRAW);
  // Ten full rows and the cut one make 11 draws although just 2 rows exist, so an owner has to
  // cope with row numbers past its count. The last is 126 - 120 = 6 pixels high.
  ASSERT_EQ(draws.size(), 11u);
  EXPECT_EQ(calls_.back().code, ZR2CTL_2D_PAINTED);
  EXPECT_EQ(draws[0].row, 1);
  EXPECT_EQ(draws[10].row, 11);
  EXPECT_EQ(draws[9].height, 12);
  EXPECT_EQ(draws[10].height, 6);  // clipped to the window
  EXPECT_EQ(ui::GetScrollInfo(list_, ui::ScrollBarKind::Vertical).max, 1000);
}

TEST_F(List2D, ClicksSelectRowsAndTellTheOwner) {
  MakeList(30, ZR2CTL_2D_OPTION_SHIFT_RANGE);
  ClickRow(4);
  EXPECT_EQ(Selection(), (std::pair{5, 5}));
  ASSERT_FALSE(calls_.empty());
  EXPECT_EQ(calls_[0].code, ZR2CTL_2D_CLICK);
  EXPECT_EQ(calls_[0].extra, 0);
  EXPECT_EQ(calls_[0].row, 5);
  EXPECT_EQ(calls_.back().code, ZR2CTL_2D_PAINTED);  // then repainted
  EXPECT_EQ(Of(ZR2CTL_2D_DRAW)[4].selected, 1);
  calls_.clear();
  ClickRow(2, ui::mouse_flags::kControl);
  EXPECT_EQ(Selection(), (std::pair{3, 3}));
  EXPECT_EQ(calls_[0].extra, ZR2CTL_2D_CLICK_CTRL);
  // Shift: above the selection moves its first row, elsewhere its last.
  ClickRow(0, ui::mouse_flags::kShift);
  // Row 1 lies above the selection 3..3, so it becomes the first row and 3 stays the last. Row 8
  // is not above, so it moves the end and gives 1..8.
  EXPECT_EQ(Selection(), (std::pair{1, 3}));
  ClickRow(7, ui::mouse_flags::kShift);
  EXPECT_EQ(Selection(), (std::pair{1, 8}));
  // Below the last row on view: nothing.
  calls_.clear();
  ClickAt(list_, 50, 125);  // row 11, partly on view, exists
  EXPECT_EQ(Selection(), (std::pair{11, 11}));
  MakeList(3);
  ClickRow(1);
  ClickRow(2, ui::mouse_flags::kShift);  // without option bit 0, the row alone
  EXPECT_EQ(Selection(), (std::pair{3, 3}));
  calls_.clear();
  ClickRow(5);  // past the last row
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(Selection(), (std::pair{3, 3}));
}

TEST_F(List2D, TheContextMenuTakesTheOwnersItems) {
  MakeList(30);
  answer_ = [](unsigned code, const ZR2CTL_ListItemInfo& i) {
    // For the menu call, extra holds the address of the popup, which lets the owner add items
    // before it opens. For the command call that follows, it holds the chosen id, here 150.
    if (code == ZR2CTL_2D_MENU) reinterpret_cast<ui::PopupMenu*>(i.extra)->Add("Rename", 150);
    return 1;
  };
  ChooseInMenu("Rename");
  ClickRow(3, 0, ui::Button::Right);
  std::vector<unsigned> codes = Codes();
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes.front(), ZR2CTL_2D_CLICK);
  EXPECT_EQ(calls_.front().extra, 1);
  EXPECT_EQ(Selection(), (std::pair{4, 4}));
  const std::vector<unsigned> tail(codes.end() - 3, codes.end());
  EXPECT_EQ(tail, (std::vector<unsigned>{ZR2CTL_2D_PAINTED, ZR2CTL_2D_MENU, ZR2CTL_2D_MENU_COMMAND}));
  EXPECT_EQ(calls_.back().extra, 150);
  // The owner's items of the last time are not there again; the list's own ones are.
  std::size_t items = 0;
  answer_ = [&items](unsigned code, const ZR2CTL_ListItemInfo& i) {
    if (code == ZR2CTL_2D_MENU) items = reinterpret_cast<ui::PopupMenu*>(i.extra)->items().size();
    return 1;
  };
  ChooseInMenu("Last line");
  ClickRow(3, 0, ui::Button::Right);
  EXPECT_EQ(items, 2u);
  EXPECT_EQ(Selection(), (std::pair{30, 30}));
  // A 0 keeps it closed (an unscripted menu would fail the test).
  answer_ = [](unsigned code, const ZR2CTL_ListItemInfo&) { return code == ZR2CTL_2D_MENU ? 0 : 1; };
  ClickRow(3, 0, ui::Button::Right);
  // Out-of-range commands do nothing.
  calls_.clear();
  for (unsigned id : {99u, 1000u, 1003u}) Command(list_, id);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(List2D, TheMenuLinesAreGreyedBelowTwoRows) {
  for (int rows : {1, 2}) {
    MakeList(rows);
    std::vector<bool> enabled;
    answer_ = [&enabled](unsigned code, const ZR2CTL_ListItemInfo& i) {
      if (code != ZR2CTL_2D_MENU) return 1;
      for (const auto& item : reinterpret_cast<ui::PopupMenu*>(i.extra)->items()) enabled.push_back(item.enabled);
      // Answering 0 after looking at the items keeps the menu closed, so no choice has to be
      // scripted.
      return 0;
    };
    ClickRow(0, 0, ui::Button::Right);
    EXPECT_EQ(enabled, (std::vector<bool>(2, rows >= 2))) << rows;
  }
}

TEST_F(List2D, KeysMoveTheSelectionOrGoToTheOwner) {
  MakeList(30);
  struct Case {
    int key;
    bool ctrl;
    std::vector<unsigned> codes;
  };
  const Case cases[] = {
      {ui::key::kDown, false, {ZR2CTL_2D_MOVED}},
      {'A', true, {ZR2CTL_2D_SELECT_ALL, ZR2CTL_2D_OTHER_CTRL}},
      {'K', false, {ZR2CTL_2D_KEY}},
      {'C', true, {ZR2CTL_2D_KEY, ZR2CTL_2D_COPY}},
      {'X', true, {ZR2CTL_2D_KEY, ZR2CTL_2D_CUT}},
      {'V', true, {ZR2CTL_2D_KEY, ZR2CTL_2D_PASTE}},
  };
  for (const Case& c : cases) {
    calls_.clear();
    Key(c.key, c.ctrl);
    std::vector<unsigned> codes;
    // Repaint calls are dropped, since the expected sequences cover the key's own effects.
    for (unsigned code : Codes())
      if (code != ZR2CTL_2D_DRAW && code != ZR2CTL_2D_PAINTED) codes.push_back(code);
    EXPECT_EQ(codes, c.codes) << c.key;
  }
  // The moves: a single row, kept in 1..30 and on view.
  struct Move {
    int key;
    int row, first;
  };
  // The moves build on one another. A page is 9 rows, one less than fit: 30 to 21 to 12. End
  // places row 30 last of ten full rows, so 21 comes first; the next page up stays on view and the
  // one after scrolls until 12 is on top.
  const Move moves[] = {{ui::key::kEnd, 30, 21}, {ui::key::kPageUp, 21, 21}, {ui::key::kPageUp, 12, 12},
                        {ui::key::kHome, 1, 1},  {ui::key::kUp, 1, 1},       {ui::key::kPageDown, 10, 1}};
  for (const Move& m : moves) {
    Key(m.key);
    EXPECT_EQ(Selection(), (std::pair{m.row, m.row})) << m.key;
    EXPECT_EQ(Rec().first_row, m.first) << m.key;
  }
  EXPECT_EQ(Of(ZR2CTL_2D_MOVED).back().extra, ui::key::kPageDown);
}

TEST_F(List2D, TheScrollBarMovesTheFirstRowWithinTheRows) {
  MakeList(100);
  struct Step {
    int code, pos;
    int first, thumb;
  };
  const Step steps[] = {
      {ui::scroll::kLineDown, 0, 2, 10},       {ui::scroll::kPageDown, 0, 12, 111},
      {ui::scroll::kBottom, 0, 90, 898},       {ui::scroll::kPageDown, 0, 100, 1000},
      {ui::scroll::kLineDown, 0, 100, 1000},   {ui::scroll::kTop, 0, 1, 0},
      {ui::scroll::kLineUp, 0, 1, 0},          {ui::scroll::kThumbTrack, 500, 50, 494},
      {ui::scroll::kThumbPosition, 1000, 100, 1000},
  };
  // The thumb is (first - 1) * 1000 / (rows - 1), cut to a whole number: row 90 gives 89000 / 99 =
  // 898. Dragging to 500 gives row 1 + 500 * 99 / 1000 = 50, and the thumb settles on 494, the
  // place of that row. Paging moves ten rows here, and the first row stops at 100.
  for (const Step& s : steps) {
    Scroll(s.code, s.pos);
    EXPECT_EQ(Rec().first_row, s.first) << s.code;
    EXPECT_EQ(Thumb(), s.thumb) << s.code;
  }
  // The rows drawn follow the first row.
  Scroll(ui::scroll::kTop);
  calls_.clear();
  Scroll(ui::scroll::kLineDown);
  EXPECT_EQ(Of(ZR2CTL_2D_DRAW).front().row, 2);
  // Below 3 rows the thumb stays at 0.
  MakeList(2);
  Scroll(ui::scroll::kLineDown);
  EXPECT_EQ(Rec().first_row, 2);
  // With two rows the usual formula would put the thumb at 1000.
  EXPECT_EQ(Thumb(), 0);
}

}  // namespace
}  // namespace fwtest
