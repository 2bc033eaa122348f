/*
 * Checks which creation records the panel list, the row list and the grid accept, and that their
 * windows go away again when closed or destroyed. Three builders return a record that is valid as
 * it stands, so a case copies one and spoils a single field, and a refusal can be put down to that
 * field. Creation goes through the fixture's Make, where a refused record shows as kNoWindow. The
 * records are locals passed by address, so each must live through its Make call.
 */
#include <functional>
#include <string>

#include "lists_fixture.h"

namespace fwtest {
namespace {

// Stands in for an owner that keeps no record. It answers 1, as the fixture's Owner does when no
// answer_ is set.
int Silent(void*, unsigned, ZR2CTL_ListItemInfo*) { return 1; }
int SilentGrid(ZR2CTL_VgridInfo*, unsigned) { return 1; }

ZR2CTL_3DListRecord Panels(ui::WindowId host) {
  ZR2CTL_3DListRecord r;
  r.parent = host;
  r.width = 300;
  r.height = 200;
  r.row_count = 10;
  r.label_width = 20;
  r.header_height = 20;
  r.panel_width = 100;
  r.row_height = 12;
  r.panel_count = 3;
  r.panel_offset = 8;
  r.callback = Silent;
  return r;
}

ZR2CTL_2DListRecord Rows(ui::WindowId host) {
  ZR2CTL_2DListRecord r;
  r.parent = host;
  r.row_count = 10;
  r.row_height = 12;
  r.callback = Silent;
  return r;
}

ZR2CTL_VgridRecord Canvas(ui::WindowId host) {
  ZR2CTL_VgridRecord r;
  r.parent = host;
  r.callback = SilentGrid;
  r.canvas_width = 300;
  r.canvas_height = 200;
  ZR2CTL_ArrayInit(&r.objects, sizeof(ZR2CTL_VgridObject));
  // One element is appended with no source data, so the grid starts with a single entry of the
  // size given to ArrayInit.
  ZR2CTL_ArrayAppend(&r.objects, nullptr);
  return r;
}

using CreationTest = ListsTest;

TEST_F(CreationTest, BadRecordsAreRefusedOrLimited) {
  const ui::Rect at{0, 0, 300, 200};
  struct Case {
    std::string what;
    // Creation is deferred, so the windows are made one by one in the loop below, where c.what
    // names the case that failed.
    std::function<ui::WindowId()> make;
    bool made;
  };
  const std::vector<Case> cases = {
      {"3DList row height 0", [&] { auto r = Panels(host_); r.row_height = 0; return Make(ZR2CTL_kClass3DList, &r, at); }, false},
      {"3DList no panel", [&] { auto r = Panels(host_); r.panel_count = 0; return Make(ZR2CTL_kClass3DList, &r, at); }, false},
      {"3DList no callback", [&] { auto r = Panels(host_); r.callback = nullptr; return Make(ZR2CTL_kClass3DList, &r, at); }, false},
      {"3DList no size", [&] { auto r = Panels(host_); r.width = 0; return Make(ZR2CTL_kClass3DList, &r, at); }, false},
      {"2DList row height 0", [&] { auto r = Rows(host_); r.row_height = 0; return Make(ZR2CTL_kClass2DList, &r, at); }, false},
      {"2DList row height -4", [&] { auto r = Rows(host_); r.row_height = -4; return Make(ZR2CTL_kClass2DList, &r, at); }, false},
      {"2DList no callback", [&] { auto r = Rows(host_); r.callback = nullptr; return Make(ZR2CTL_kClass2DList, &r, at); }, false},
      {"Vgrid canvas width 0", [&] { auto r = Canvas(host_); r.canvas_width = 0; return Make(ZR2CTL_kClassVgrid, &r, at); }, false},
      {"Vgrid canvas height -1", [&] { auto r = Canvas(host_); r.canvas_height = -1; return Make(ZR2CTL_kClassVgrid, &r, at); }, false},
      {"Vgrid no callback", [&] { auto r = Canvas(host_); r.callback = nullptr; return Make(ZR2CTL_kClassVgrid, &r, at); }, false},
      {"Vgrid elements of another size",
       [&] {
         auto r = Canvas(host_);
         // Only the declared element size changes; the array was set up for ZR2CTL_VgridObject,
         // and the mismatch alone must refuse the window.
         r.objects.element_size = 8;
         return Make(ZR2CTL_kClassVgrid, &r, at);
       },
       false},
      {"no record", [&] { return Make(ZR2CTL_kClass2DList, nullptr, at); }, false},
      {"Vgrid without objects",
       [&] {
         // Built without Canvas, so objects stays as the record's own initialisation leaves it. An
         // array that was never set up is accepted, unlike one with a wrong element size.
         ZR2CTL_VgridRecord r;
         r.callback = SilentGrid;
         r.canvas_width = r.canvas_height = 10;
         return Make(ZR2CTL_kClassVgrid, &r, at);
       },
       true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.make() != ui::kNoWindow, c.made) << c.what;

  // Seventeen panels are sixteen; a header taller than the control leaves no row on view.
  auto r = Panels(host_);
  r.panel_count = 17;
  // Sixteen panels make fifteen steps: at 2 pixels they take 30 of the 200 in height, at the
  // builder's 8 they would take 120.
  r.panel_offset = 2;
  const ui::WindowId many = Make(ZR2CTL_kClass3DList, &r, at);
  ASSERT_NE(many, ui::kNoWindow);
  EXPECT_EQ(ZR2CTL_3DListGet(many)->panel_count, 16);
  r = Panels(host_);
  // Two steps of 8 and this header leave 200 - 16 - 500 = -316 pixels for rows, so the count on
  // view has to stop at 0 instead of going negative.
  r.header_height = 500;
  const ui::WindowId tall = Make(ZR2CTL_kClass3DList, &r, at);
  ASSERT_NE(tall, ui::kNoWindow);
  EXPECT_EQ(ZR2CTL_3DListGet(tall)->visible_rows, 0);
  // Key names no window, so the list needs the focus before the keys below.
  ui::SetFocus(tall);
  ClickAt(tall, 150, 100);
  Key(ui::key::kPageDown);
  Key(ui::key::kDown);
  EXPECT_EQ(ZR2CTL_3DListGet(tall)->current_row, 2);
  ui::ProcessMessages();
}

TEST_F(CreationTest, ControlsMadeAndDestroyedAThousandTimes) {
  const ui::Rect at{0, 0, 300, 200};
  for (int i = 0; i < 1000; ++i) {
    auto a = Panels(host_);
    auto b = Rows(host_);
    auto c = Canvas(host_);
    ui::WindowId made[] = {Make(ZR2CTL_kClass3DList, &a, at), Make(ZR2CTL_kClass2DList, &b, at, ui::style::kVScroll),
                           Make(ZR2CTL_kClassVgrid, &c, at, ui::style::kHScroll)};
    for (ui::WindowId w : made) {
      ASSERT_NE(w, ui::kNoWindow);
      // Odd rounds destroy the window directly and even rounds send it a close message. Both ways
      // must remove it at once, before messages are processed again.
      if (i % 2) ui::DestroyWindow(w);
      else ui::SendMessage(w, ui::msg::kClose);
      EXPECT_FALSE(ui::IsWindow(w));
    }
  }
  // After 3000 windows the host must have no child left.
  EXPECT_TRUE(ui::GetChildren(host_).empty());
}

}  // namespace
}  // namespace fwtest
