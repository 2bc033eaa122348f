/*
 * Creates a scrolling, zooming canvas of value objects and checks its drawing, scrolling, panning,
 * value drags and modal editing. The callbacks log into the shared g_grid, so a test can compare
 * which ones ran, in what order and with which value. Apart from the refusal test, each test
 * starts with MakeGrid, which hands the object array to the grid and empties the log after the
 * first paint. Two units are in play: mouse points and viewport origins are zoomed pixels, while
 * object rectangles and scroll bar positions are canvas units.
 */
#include <cmath>

#include "lists_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/scroll_bar.h"

namespace fwtest {
namespace {

// A snapshot of one callback. The value is copied at the time of the call, so later changes to the
// object do not alter the log.
struct GridCall {
  unsigned code;
  int object_id;  // 0 for the grid's own codes
  bool own;       // through the object's own callback
  float value;
  ui::Rect rect;
};

std::vector<GridCall> g_grid;
// Setting this to 0 before creation makes the owner refuse the grid.
int g_created_answer = 1;

// A null value pointer is logged as 0. Only the answer to ZR2CTL_VG_CREATED can vary; other codes
// get 1.
int Record(ZR2CTL_VgridInfo* i, unsigned code, bool own) {
  g_grid.push_back(GridCall{code, i->object_id, own, i->value ? *i->value : 0.0f,
                            ui::Rect{i->left, i->top, i->right, i->bottom}});
  return code == ZR2CTL_VG_CREATED ? g_created_answer : 1;
}
int GridOwner(ZR2CTL_VgridInfo* i, unsigned code) { return Record(i, code, false); }
int ObjectOwner(ZR2CTL_VgridInfo* i, unsigned code) { return Record(i, code, true); }

// Starts at 1 because 0 marks the grid's own calls in the log.
enum Id { kInert = 1, kLinear, kTime, kToggle, kMultiply, kFar };

// A 600 x 400 canvas in a client of 300 x 200 with both scroll bars, at (10, 10) of the host.
class Vgrid : public ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    // The log and the answer outlive a test, so both are put back before each one.
    g_grid.clear();
    g_created_answer = 1;
  }
  // left and right are the factors for a drag with that mouse button: an amount added per pixel
  // for linear and time objects, a multiplier per pixel for multiplicative ones.
  static ZR2CTL_VgridObject Obj(int id, int kind, ui::Rect r, float value, float min, float max, float left,
                                float right, bool own = false) {
    ZR2CTL_VgridObject o;
    o.id = id;
    o.kind = kind;
    o.left = r.left;
    o.top = r.top;
    o.right = r.right;
    o.bottom = r.bottom;
    o.value = value;
    o.minimum = min;
    o.maximum = max;
    o.left_factor = left;
    o.right_factor = right;
    // Without a callback of its own an object is still drawn through GridOwner, but a drag that
    // changes it is not reported, as the time object shows.
    o.callback = own ? ObjectOwner : nullptr;
    return o;
  }
  // The returned record owns the array allocated here. Creating a grid takes the array over, or
  // frees it on refusal, and objects.data is null either way, so the tests do not free it
  // themselves.
  ZR2CTL_VgridRecord Record() {
    ZR2CTL_VgridRecord r;
    r.parent = host_;
    r.id = 6;
    r.callback = GridOwner;
    r.canvas_width = 600;
    r.canvas_height = 400;
    ZR2CTL_ArrayInit(&r.objects, sizeof(ZR2CTL_VgridObject));
    // kFar lies outside the 300 x 200 visible at first, so it shows whether drawing is limited to
    // the view. The right factor of 0 on kMultiply serves the infinity case in the drag test.
    const ZR2CTL_VgridObject objects[] = {
        Obj(kInert, ZR2CTL_VG_INERT, {200, 100, 280, 180}, 0, 0, 0, 0, 0),
        Obj(kLinear, ZR2CTL_VG_LINEAR, {20, 20, 80, 60}, 0.5f, 0.0f, 1.0f, 0.01f, 0.001f, true),
        Obj(kTime, ZR2CTL_VG_TIME, {100, 20, 160, 60}, 0.25f, 0.001f, 2.0f, 0.01f, 0.001f),
        Obj(kToggle, ZR2CTL_VG_TOGGLE, {180, 20, 240, 60}, 0.0f, 0.0f, 1.0f, 0, 0, true),
        Obj(kMultiply, ZR2CTL_VG_MULTIPLY, {20, 100, 80, 140}, 100.0f, 20.0f, 20000.0f, 1.01f, 0.0f, true),
        Obj(kFar, ZR2CTL_VG_LINEAR, {500, 300, 560, 340}, 0.0f, 0.0f, 1.0f, 0.01f, 0.01f),
    };
    for (const auto& o : objects) ZR2CTL_ArrayAppend(&r.objects, &o);
    return r;
  }
  ui::WindowId Make(ZR2CTL_VgridRecord& r) {
    // The scroll bar width is added on both axes so that the client area comes out at exactly 300
    // x 200. The base class is named because this Make hides the inherited one.
    return ListsTest::Make(ZR2CTL_kClassVgrid, &r, ui::Rect{10, 10, 10 + 300 + ui::ScrollBarWidth(),
                                                              10 + 200 + ui::ScrollBarWidth()},
                           ui::style::kHScroll | ui::style::kVScroll);
  }
  ui::WindowId MakeGrid() {
    ZR2CTL_VgridRecord r = Record();
    grid_ = Make(r);
    EXPECT_NE(grid_, ui::kNoWindow);
    EXPECT_EQ(r.objects.data, nullptr);  // taken over
    // Lets the first paint happen, so that clearing the log leaves nothing but the calls a test
    // provokes itself.
    ui::ProcessMessages();
    g_grid.clear();
    return grid_;
  }
  // Refers to the grid's live record, so it shows the state after each action, but it needs a grid
  // that exists.
  const ZR2CTL_VgridRecord& Rec() const { return *ZR2CTL_VgridGet(grid_); }
  float Value(int id) const { return ZR2CTL_VgridGetObject(grid_, id)->value; }
  void CtrlClick(int x, int y, ui::Button b, int times = 1) {
    for (int i = 0; i < times; ++i) plugtest::ClickWith(grid_, ui::key::kControl, x, y, b);
  }
  // dy is in screen pixels and negative is up. The whole distance is covered in one move, so the
  // arithmetic is applied once per drag.
  void Drag(int x, int y, int dy, ui::Button b = ui::Button::Left) {
    plugtest::Press(grid_, x, y, b);
    plugtest::MoveTo(grid_, x, y + dy);
    plugtest::Up(grid_, x, y + dy, b);
  }
  std::vector<int> Drawn() const {
    std::vector<int> ids;
    for (const GridCall& c : g_grid)
      if (c.code == ZR2CTL_VG_DRAW) ids.push_back(c.object_id);
    return ids;
  }
  static int Pos(ui::ScrollBarKind bar, ui::WindowId w) { return ui::GetScrollPos(w, bar); }

  ui::WindowId grid_ = ui::kNoWindow;
};

TEST_F(Vgrid, TheOwnerDecidesTheCreation) {
  g_created_answer = 0;
  ZR2CTL_VgridRecord r = Record();
  EXPECT_EQ(Make(r), ui::kNoWindow);
  EXPECT_EQ(r.objects.data, nullptr);  // freed by the grid
  // A single entry shows that nothing was drawn or reported after the refusal.
  ASSERT_EQ(g_grid.size(), 1u);
  EXPECT_EQ(g_grid[0].code, ZR2CTL_VG_CREATED);
}

TEST_F(Vgrid, PaintingMapsTheCanvasThroughTheZoom) {
  MakeGrid();
  ui::Invalidate(grid_);
  ui::ProcessMessages();
  ASSERT_FALSE(g_grid.empty());
  EXPECT_EQ(g_grid[0].code, ZR2CTL_VG_BACKGROUND);
  EXPECT_EQ(g_grid[0].rect, (ui::Rect{0, 0, 300, 200}));
  EXPECT_EQ(Drawn(), (std::vector<int>{kInert, kLinear, kTime, kToggle, kMultiply}));  // not the far one
  EXPECT_EQ(ui::GetScrollInfo(grid_, ui::ScrollBarKind::Horizontal).max, 600);
  EXPECT_EQ(ui::GetScrollInfo(grid_, ui::ScrollBarKind::Vertical).max, 400);

  // Ctrl + left on empty canvas zooms out by 10, not below 50.
  CtrlClick(150, 190, ui::Button::Left, 6);
  EXPECT_EQ(Rec().zoom, 50.0f);
  EXPECT_EQ(Rec().viewport.zoomed_width, 300);
  EXPECT_EQ(Rec().viewport.zoomed_height, 200);
  g_grid.clear();
  ui::Invalidate(grid_);
  ui::ProcessMessages();
  // At zoom 50 the whole canvas measures 300 x 200 pixels and fits the client, so kFar is drawn
  // too.
  EXPECT_EQ(Drawn(), (std::vector<int>{kInert, kLinear, kTime, kToggle, kMultiply, kFar}));
  // The scroll bars still count canvas units: a page is 300 pixels, 600 units.
  ui::SendMessage(grid_, ui::msg::kHScroll, ui::scroll::kPageDown);
  EXPECT_EQ(Rec().viewport.origin_x, 300);
  EXPECT_EQ(Pos(ui::ScrollBarKind::Horizontal, grid_), 600);
  ui::SendMessage(grid_, ui::msg::kHScroll, ui::scroll::kTop);
  // Ctrl + right zooms in by 10, not above 200; the origin keeps its canvas point.
  ui::SendMessage(grid_, ui::msg::kVScroll, ui::scroll::kThumbPosition | (100 << 16));
  EXPECT_EQ(Rec().viewport.origin_y, 50);
  // Fifteen clicks go from 50 to 200, and one more tests the limit. The canvas point under the
  // mouse moves from (300, 480) to (75, 195) and misses the objects all the way, which matters
  // because Ctrl + right on an object does not zoom. Canvas row 100 stays at the top, so the
  // origin grows from 50 to 200 pixels while the scroll bar stays at 100.
  CtrlClick(150, 190, ui::Button::Right, 16);
  EXPECT_EQ(Rec().zoom, 200.0f);
  EXPECT_EQ(Rec().viewport.origin_y, 200);
  EXPECT_EQ(Pos(ui::ScrollBarKind::Vertical, grid_), 100);
}

TEST_F(Vgrid, ScrollingAndPanningStayWithinTheCanvas) {
  MakeGrid();
  struct Step {
    int code, pos;
    int origin;
  };
  // The steps build on each other: a line is 4 and a page is the client height of 200, giving 204.
  // The bottom is the full canvas height of 400, not the height less a page.
  const Step steps[] = {{ui::scroll::kLineDown, 0, 4},   {ui::scroll::kPageDown, 0, 204},
                        {ui::scroll::kBottom, 0, 400},   {ui::scroll::kLineDown, 0, 400},
                        {ui::scroll::kTop, 0, 0},        {ui::scroll::kLineUp, 0, 0},
                        {ui::scroll::kThumbTrack, 150, 150}};
  for (const Step& s : steps) {
    ui::SendMessage(grid_, ui::msg::kVScroll, static_cast<ui::WParam>(s.code | (s.pos << 16)));
    EXPECT_EQ(Rec().viewport.origin_y, s.origin) << s.code;
    EXPECT_EQ(Pos(ui::ScrollBarKind::Vertical, grid_), s.origin) << s.code;
  }
  // The last step left the origin at 150, and the panning sums below count from 0.
  ui::SendMessage(grid_, ui::msg::kVScroll, ui::scroll::kTop);
  ui::SendMessage(grid_, ui::msg::kVScroll, ui::scroll::kTop);
  // Empty canvas dragged up-left shows more of the canvas; no further than its size.
  for (int i = 0; i < 3; ++i) {
    // This point misses the objects at all three origins. Across, the origin goes to 290, 580 and
    // then 600 instead of 870; down, it goes to 190, 380 and then 400 instead of 570.
    plugtest::Press(grid_, 290, 190);
    EXPECT_EQ(ui::GetCapture(), grid_);
    plugtest::MoveTo(grid_, 0, 0);
    plugtest::Up(grid_, 0, 0);
    EXPECT_EQ(Rec().viewport.origin_x, std::min(600, 290 * (i + 1)));
    EXPECT_EQ(Rec().viewport.origin_y, std::min(400, 190 * (i + 1)));
  }
  EXPECT_EQ(Pos(ui::ScrollBarKind::Horizontal, grid_), 600);
  EXPECT_EQ(Pos(ui::ScrollBarKind::Vertical, grid_), 400);
  EXPECT_EQ(ui::GetCapture(), ui::kNoWindow);
  // An inert object pans too.
  ui::SendMessage(grid_, ui::msg::kHScroll, ui::scroll::kThumbPosition | (100 << 16));
  ui::SendMessage(grid_, ui::msg::kVScroll, ui::scroll::kThumbPosition | (100 << 16));
  plugtest::Press(grid_, 140, 40);  // canvas (240, 140)
  plugtest::MoveTo(grid_, 150, 60);
  plugtest::Up(grid_, 150, 60);
  // The canvas follows the mouse, so moving 10 right and 20 down takes the origin from (100, 100)
  // to (90, 80).
  EXPECT_EQ(Rec().viewport.origin_x, 90);
  EXPECT_EQ(Rec().viewport.origin_y, 80);
  EXPECT_EQ(Value(kInert), 0.0f);
}

TEST_F(Vgrid, DragsFollowTheirKindsArithmeticAndClamp) {
  MakeGrid();
  Drag(50, 40, -10);  // linear, left: + 10 x 0.01
  EXPECT_FLOAT_EQ(Value(kLinear), 0.6f);
  Drag(50, 40, -10, ui::Button::Right);  // the right button's 0.001
  EXPECT_FLOAT_EQ(Value(kLinear), 0.61f);
  // 100 pixels would add 1.0 to 0.61, so the value stops at the maximum.
  Drag(50, 40, -100);
  EXPECT_EQ(Value(kLinear), 1.0f);
  Drag(130, 40, 10, ui::Button::Right);  // time
  EXPECT_FLOAT_EQ(Value(kTime), 0.24f);
  Drag(50, 120, -2);  // multiplicative: x 1.01 per pixel up
  EXPECT_FLOAT_EQ(Value(kMultiply), 100.0f * std::pow(1.01f, 2.0f));
  // 102.01 / 1.01^300 is about 5, below the minimum of 20.
  Drag(50, 120, 300);  // far down: limited to the minimum
  EXPECT_EQ(Value(kMultiply), 20.0f);
  // A factor of 0 gives infinity moving down: the value stays.
  const float before = Value(kMultiply);
  Drag(50, 120, 1, ui::Button::Right);
  // The infinite result is discarded and not clamped, which would have given 20000.
  EXPECT_EQ(Value(kMultiply), before);
  // A toggle does not drag; released outside itself it keeps its value, over itself it flips.
  Drag(210, 40, 50);
  EXPECT_EQ(Value(kToggle), 0.0f);
  Drag(210, 40, 5);
  EXPECT_EQ(Value(kToggle), 1.0f);
  Drag(210, 40, 0, ui::Button::Right);
  EXPECT_EQ(Value(kToggle), 0.0f);
  // Code 4 reaches the object's own callback only.
  std::vector<int> changed;
  for (const GridCall& c : g_grid)
    if (c.code == ZR2CTL_VG_CHANGED) {
      EXPECT_TRUE(c.own);
      changed.push_back(c.object_id);
    }
  // Absent are the time object, which has no callback of its own, and the two drags that left
  // their value alone: the one with factor 0 and the toggle released outside.
  EXPECT_EQ(changed, (std::vector<int>{kLinear, kLinear, kLinear, kMultiply, kMultiply, kToggle, kToggle}));
  EXPECT_EQ(ui::GetCapture(), ui::kNoWindow);
  EXPECT_FALSE(Rec().pressed);
}

TEST_F(Vgrid, AnObjectsEdgeIsNotInside) {
  MakeGrid();
  Drag(20, 40, -10);  // on the linear object's left edge: pans instead
  EXPECT_EQ(Value(kLinear), 0.5f);
  EXPECT_EQ(Rec().viewport.origin_y, 10);
  // The pan left the origin at 10, so y 40 is now canvas row 50, still within the object's 20 to
  // 60. One pixel further right is enough to hit it.
  Drag(21, 40, -10);
  EXPECT_FLOAT_EQ(Value(kLinear), 0.6f);
}

TEST_F(Vgrid, CtrlClicksOpenTheEditorOrTheTimeEntry) {
  MakeGrid();
  std::string shown;
  // Queued before the click because CtrlClick returns only after the modal editor has closed. That
  // also makes capturing shown by reference sound, since the script runs while shown exists.
  ui::PushModalScript([&shown](ui::ModalContext& m) {
    shown = ui::GetWindowText(ui::GetChildren(m.window()).front());
    EXPECT_EQ(ui::GetWindowRect(ui::GetChildren(m.window()).front()).Width(), 150);
    ui::InjectText("0.75");
    ui::InjectKey(ui::key::kReturn);
  });
  CtrlClick(50, 40, ui::Button::Left);
  EXPECT_EQ(shown, "0.50000");
  EXPECT_EQ(Value(kLinear), 0.75f);
  EXPECT_EQ(g_grid.back().code, ZR2CTL_VG_DRAW);  // redrawn at once
  // A typed value out of range is limited; an abandoned edit changes nothing.
  ui::PushModalScript([](ui::ModalContext&) {
    ui::InjectText("50000");
    ui::InjectKey(ui::key::kReturn);
  });
  CtrlClick(50, 120, ui::Button::Left);
  EXPECT_EQ(Value(kMultiply), 20000.0f);
  ui::PushModalScript([](ui::ModalContext&) { ui::InjectKey(ui::key::kEscape); });
  CtrlClick(50, 40, ui::Button::Left);
  EXPECT_EQ(Value(kLinear), 0.75f);
  // The time object: 500 ms through the time-entry dialog.
  ui::PushModalScript([](ui::ModalContext& m) {
    EXPECT_EQ(ui::GetDlgItemText(m.window(), ZR2CTL_TIME_SECONDS), "0.250000");
    const ui::WindowId ms = ui::GetDlgItem(m.window(), ZR2CTL_TIME_MS);
    ui::SetFocus(ms);
    // Selecting the whole text makes the typed 500 replace it instead of joining it.
    ui::EditSetSelection(ms, 0, -1);
    ui::InjectText("500");
    // Lets the typed text be handled before OK is clicked.
    ui::ProcessMessages();
    m.Click("OK");
  });
  CtrlClick(130, 40, ui::Button::Left);
  // The object holds seconds: its 0.25 fills the seconds field, and 500 ms comes back as 0.5.
  EXPECT_FLOAT_EQ(Value(kTime), 0.5f);
  // Ctrl on a toggle, or Ctrl + right on an object: nothing opens, nothing zooms.
  CtrlClick(210, 40, ui::Button::Left);
  CtrlClick(50, 40, ui::Button::Right);
  EXPECT_EQ(Rec().zoom, 100.0f);
  // The queued scripts were all used up by the edits above, so none is left waiting for an editor
  // that failed to open.
  EXPECT_EQ(ui::PendingModalScripts(), 0u);
}

}  // namespace
}  // namespace fwtest
