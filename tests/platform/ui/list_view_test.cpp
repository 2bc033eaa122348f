// The report-style list view driven by injected input on the headless screen.

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/pie_chart.h"
#include "platform/ui/screen.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

namespace plat::ui {
namespace {

// Puts a five-column list view with three rows through injected mouse and key input, then checks
// the row order, the selection and the screen pixels that result. SetUp resets the window system
// and selects the virtual clock before it builds any window, then shows the form and handles the
// messages this causes. Tests aim clicks at the screen points Header and Row work out, run
// ProcessMessages to have them handled, and read the rows back through Column or the view itself.
class ListViews : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem();
    UseVirtualClock(true);
    // A stall reported by the window system fails the running test with its text.
    SetStallHandler([](const std::string& what) { ADD_FAILURE() << what; });
    form_ = std::make_unique<Form>();
    form_->SetBorderStyle(BorderStyle::None);
    form_->SetBounds(Rect{0, 0, 640, 300});
    view_ = std::make_unique<ListView>(form_.get());
    view_->SetBounds(Rect{0, 0, 620, 200});
    view_->columns = {{"Name", 120}, {"Type", 170}, {"IP Address", 100}, {"ID", 120}, {"Interface", 100}};
    view_->Changed();
    images_ = std::make_unique<ImageList>(16, 16);
    gfx::Image red(16, 16);
    red.Fill(gfx::Rgb{255, 0, 0}.ToPixel());
    images_->Add(red);
    // The view gets a raw pointer, so images_ must stay alive as long as the view does.
    view_->small_images = images_.get();
    // The last argument picks the row's picture: -1 for none, 0 for the red square.
    view_->AddItem("mixer", {"Stage box", "192.168.0.12", "00:0C", "eth0"}, -1);
    view_->AddItem("Amp", {"Remote", "192.168.0.3", "00:0A", "eth0"}, 0);
    view_->AddItem("booth", {"Stage box", "10.0.0.1", "00:0B", "eth1"}, -1);
    form_->Show();
    ProcessMessages();
  }
  // The view goes first: it was built on the form and points into images_, which would otherwise
  // be destroyed before it, being declared later.
  void TearDown() override {
    view_.reset();
    form_.reset();
    Form::SetMainForm(nullptr);
    ResetWindowSystem();
  }
  // Reads the cells in the view's present order, so the result shows any sorting. Column 0 is the
  // caption, and the strings given to AddItem follow from 1.
  std::vector<std::string> Column(int col) const {
    std::vector<std::string> out;
    for (int i = 0; i < view_->Count(); ++i) out.push_back(view_->Item(i).Text(col));
    return out;
  }
  // Adds up the widths to the left and steps 10 pixels into the column: Header(2) lies at 120 +
  // 170 + 10 = 300 in the view.
  Point Header(int col) const {
    int x = 0;
    for (int i = 0; i < col; ++i) x += view_->columns[static_cast<std::size_t>(i)].width;
    return ClientToScreen(view_->Handle(), Point{x + 10, view_->HeaderHeight() / 2});
  }
  // The index is a place in the present order, so after a sort the same number can mean another
  // item.
  Point Row(int i) const {
    const Rect r = view_->ItemRect(i);
    return ClientToScreen(view_->Handle(), Point{r.left + 40, r.top + r.Height() / 2});
  }

  std::unique_ptr<Form> form_;
  std::unique_ptr<ListView> view_;
  std::unique_ptr<ImageList> images_;
};

TEST_F(ListViews, HeaderClicksSortByTheColumnBothWaysAndTheSelectionFollowsItsRow) {
  EXPECT_EQ(Column(0), (std::vector<std::string>{"mixer", "Amp", "booth"}));  // order added
  InjectClick(Row(1));
  ProcessMessages();
  ASSERT_NE(view_->Selected(), nullptr);
  EXPECT_EQ(view_->Selected()->caption, "Amp");

  std::vector<int> clicked;
  view_->on_column_click = [&](int c) { clicked.push_back(c); };
  InjectClick(Header(0));
  ProcessMessages();
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Amp", "booth", "mixer"}));  // without regard to case
  InjectClick(Header(0));
  ProcessMessages();
  EXPECT_EQ(Column(0), (std::vector<std::string>{"mixer", "booth", "Amp"}));
  InjectClick(Header(2));
  ProcessMessages();
  EXPECT_EQ(Column(2), (std::vector<std::string>{"10.0.0.1", "192.168.0.12", "192.168.0.3"}));
  EXPECT_EQ(clicked, (std::vector<int>{0, 0, 2}));
  EXPECT_EQ(view_->Selected()->caption, "Amp");
  EXPECT_EQ(view_->selected_index(), 2);

  // Rows added while sorted take their place; equal keys keep the order they came in.
  view_->AddItem("desk", {"Stage box", "10.0.0.1", "00:0D", "eth0"});
  // "desk" has the same address as "booth" and goes right after it, which pushes the selected
  // "Amp" from 2 to 3.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"booth", "desk", "mixer", "Amp"}));
  EXPECT_EQ(view_->selected_index(), 3);
}

TEST_F(ListViews, KeysMoveTheSelectionAndDeletingItClearsIt) {
  int changes = 0, dbl = 0;
  view_->on_change = [&] { ++changes; };
  view_->on_dbl_click = [&] { ++dbl; };
  InjectClick(Row(0));
  InjectKey(key::kDown);
  InjectKey(key::kDown);
  InjectKey(key::kDown);  // stays on the last row
  ProcessMessages();
  EXPECT_EQ(view_->selected_index(), 2);
  // One change for the click and one for each of the first two Downs; the third moves nothing.
  EXPECT_EQ(changes, 3);
  InjectClick(Row(1));
  // A second press at the same point, with no virtual time advanced since the click, makes the
  // double click.
  InjectMouseDown(Row(1));
  InjectMouseUp(Row(1));
  ProcessMessages();
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(view_->selected_index(), 1);
  // A click below the rows keeps the selection.
  InjectClick(ClientToScreen(view_->Handle(), Point{50, 190}));
  ProcessMessages();
  EXPECT_EQ(view_->selected_index(), 1);

  view_->DeleteItem(1);
  EXPECT_EQ(view_->Selected(), nullptr);
  EXPECT_EQ(view_->Count(), 2);
  view_->DeleteItem(7);  // out of range: nothing
  EXPECT_EQ(view_->Count(), 2);
}

TEST_F(ListViews, RowPicturesShowInTheFirstColumn) {
  ProcessMessages();
  const gfx::Image& screen = ComposeScreen();
  const Rect row = view_->ItemRect(1);  // "Amp", picture 0
  // Eight pixels in is half the width of a 16-pixel picture.
  const Point at = ClientToScreen(view_->Handle(), Point{row.left + 8, row.top + row.Height() / 2});
  EXPECT_EQ(screen.At(at.x, at.y), (gfx::Rgb{255, 0, 0}.ToPixel()));
  const Rect other = view_->ItemRect(0);  // no picture
  const Point at0 = ClientToScreen(view_->Handle(), Point{other.left + 8, other.top + other.Height() / 2});
  EXPECT_NE(screen.At(at0.x, at0.y), (gfx::Rgb{255, 0, 0}.ToPixel()));
}

TEST_F(ListViews, DemoFormIsSavedAsPicture) {
  view_->SortBy(0, true);
  view_->SetSelected(1);
  // Being local, the chart is destroyed before TearDown destroys the form it was built on.
  PieChart pie(form_.get());
  pie.SetBounds(Rect{10, 205, 100, 295});
  pie.SetSlices({{2, gfx::Rgb{200, 40, 40}}, {3, gfx::Rgb{40, 80, 200}}, {1, gfx::Rgb{40, 160, 60}}});
  ProcessMessages();
  // On Linux this link names the running program, so the picture lands beside the test binary
  // whatever the working directory.
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  EXPECT_TRUE(SaveScreenPng((dir / "ui_list_view_demo.png").string()));
}

}  // namespace
}  // namespace plat::ui
